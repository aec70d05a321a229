// Windows' error numbers in the library's one set of codes, as errno values are on POSIX: a
// program sees the same code for a missing port on both.
#include <windows.h>
#include <winsock2.h>

#include "util/error_code.h"

namespace zorvane {

ErrorCode ErrorCodeOfWindowsError(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED:
    case WSAHOST_NOT_FOUND:
    case WSANO_DATA:
    case WSAEHOSTUNREACH:
    case WSAENETUNREACH:
      return ErrorCode::kNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case WSAEACCES:
      return ErrorCode::kAccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
    case ERROR_PIPE_BUSY:
    case WSAEADDRINUSE:
    case WSAEWOULDBLOCK:
      return ErrorCode::kBusy;
    case WAIT_TIMEOUT:
    case ERROR_SEM_TIMEOUT:
    case ERROR_TIMEOUT:
    case WSAETIMEDOUT:
      return ErrorCode::kTimeout;
    case ERROR_CONNECTION_REFUSED:
    case WSAECONNREFUSED:
      return ErrorCode::kConnectionRefused;
    case ERROR_GEN_FAILURE:
    case ERROR_BROKEN_PIPE:
    case ERROR_NETNAME_DELETED:
    case ERROR_CONNECTION_ABORTED:
    case WSAECONNRESET:
    case WSAECONNABORTED:
    case WSAENOTCONN:
    case WSAESHUTDOWN:
      return ErrorCode::kConnectionLost;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case WSAENOBUFS:
      return ErrorCode::kOutOfMemory;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case WSAEINVAL:
    case WSAEADDRNOTAVAIL:
      return ErrorCode::kBadArgument;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
    case WSAEOPNOTSUPP:
    case WSAEAFNOSUPPORT:
      return ErrorCode::kNotSupported;
    case ERROR_OPERATION_ABORTED:
    case ERROR_CANCELLED:
      return ErrorCode::kCancelled;
    default:
      return ErrorCode::kOsError;
  }
}

}  // namespace zorvane
