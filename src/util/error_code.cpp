#include "util/error_code.h"

#include <cerrno>

namespace zorvane {

const char* ErrorCodeName(int code) {
  static const char* const kNames[] = {
      "RB_ERROR_NONE",          "RB_ERROR_BAD_ARGUMENT",
      "RB_ERROR_BAD_HANDLE",    "RB_ERROR_CONNECTION_LOST",
      "RB_ERROR_TIMEOUT",       "RB_ERROR_WRITE_FAILED",
      "RB_ERROR_NOT_SUPPORTED", "RB_ERROR_NO_ANSWER",
      "RB_ERROR_BAD_REPLY",     "RB_ERROR_CONVERSION_FAILED",
      "RB_ERROR_OUT_OF_MEMORY", "RB_ERROR_OS",
      "RB_ERROR_NOT_FOUND",     "RB_ERROR_ACCESS_DENIED",
      "RB_ERROR_BUSY",          "RB_ERROR_CONNECTION_REFUSED",
      "RB_ERROR_CANCELLED",     "RB_ERROR_BAD_DATA",
      "RB_ERROR_PORT_CLOSED",   "RB_ERROR_LIMIT_REACHED",
      "RB_ERROR_INTERNAL",      "RB_ERROR_PRINTER_NOT_READY",
  };
  constexpr int kCount = static_cast<int>(sizeof kNames / sizeof kNames[0]);
  static_assert(kCount == kErrorCodeCount, "one name per code");
  return code >= 0 && code < kCount ? kNames[code] : "RB_ERROR_UNKNOWN";
}

ErrorCode ErrorCodeOfErrno(int error) {
  switch (error) {
    case 0:
      return ErrorCode::kOsError;
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
    case EHOSTUNREACH:
    case ENETUNREACH:
      return ErrorCode::kNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return ErrorCode::kAccessDenied;
    case EBUSY:
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EADDRINUSE:
      return ErrorCode::kBusy;
    case ETIMEDOUT:
      return ErrorCode::kTimeout;
    case ECONNREFUSED:
      return ErrorCode::kConnectionRefused;
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
    case EIO:
    case ENOTCONN:
      return ErrorCode::kConnectionLost;
    case ENOMEM:
      return ErrorCode::kOutOfMemory;
    case EINVAL:
    case ENAMETOOLONG:
    case EISDIR:
    case ENOTTY:
      return ErrorCode::kBadArgument;
    case ENOTSUP:
#if EOPNOTSUPP != ENOTSUP
    case EOPNOTSUPP:
#endif
    case ENOSYS:
      return ErrorCode::kNotSupported;
    case ECANCELED:
      return ErrorCode::kCancelled;
    default:
      return ErrorCode::kOsError;
  }
}

}  // namespace zorvane
