// Version, logger, failure and diagnostic-channel exports.
#include <new>

#include "util/debug_log.h"
#include "util/last_error.h"
#include "zorvane/zorvane.h"

namespace {

using zorvane::ErrorCode;

// The header's numbers are the library's codes.
constexpr bool Same(int header, ErrorCode code) {
  return header == static_cast<int>(code);
}
static_assert(Same(RB_ERROR_NONE, ErrorCode::kNone) &&
                  Same(RB_ERROR_BAD_ARGUMENT, ErrorCode::kBadArgument) &&
                  Same(RB_ERROR_BAD_HANDLE, ErrorCode::kBadHandle) &&
                  Same(RB_ERROR_CONNECTION_LOST, ErrorCode::kConnectionLost) &&
                  Same(RB_ERROR_TIMEOUT, ErrorCode::kTimeout) &&
                  Same(RB_ERROR_WRITE_FAILED, ErrorCode::kWriteFailed) &&
                  Same(RB_ERROR_NOT_SUPPORTED, ErrorCode::kNotSupported) &&
                  Same(RB_ERROR_NO_ANSWER, ErrorCode::kNoAnswer) &&
                  Same(RB_ERROR_BAD_REPLY, ErrorCode::kBadReply) &&
                  Same(RB_ERROR_CONVERSION_FAILED, ErrorCode::kConversionFailed) &&
                  Same(RB_ERROR_OUT_OF_MEMORY, ErrorCode::kOutOfMemory) &&
                  Same(RB_ERROR_OS, ErrorCode::kOsError) &&
                  Same(RB_ERROR_NOT_FOUND, ErrorCode::kNotFound) &&
                  Same(RB_ERROR_ACCESS_DENIED, ErrorCode::kAccessDenied) &&
                  Same(RB_ERROR_BUSY, ErrorCode::kBusy) &&
                  Same(RB_ERROR_CONNECTION_REFUSED, ErrorCode::kConnectionRefused) &&
                  Same(RB_ERROR_CANCELLED, ErrorCode::kCancelled) &&
                  Same(RB_ERROR_BAD_DATA, ErrorCode::kBadData) &&
                  Same(RB_ERROR_PORT_CLOSED, ErrorCode::kPortClosed) &&
                  Same(RB_ERROR_LIMIT_REACHED, ErrorCode::kLimitReached) &&
                  Same(RB_ERROR_INTERNAL, ErrorCode::kInternal) &&
                  Same(RB_ERROR_PRINTER_NOT_READY, ErrorCode::kPrinterNotReady),
              "RB_ERROR_* in the header match ErrorCode");

}  // namespace

extern "C" {

// Returns a fixed version string and the last error text; the other exports clear that error, but
// the getter must not, or it would erase what it reports.
const char* RB_Library_Version(void) {
  zorvane::last_error::Clear();
  static const char kVersion[] = "1.0.7.20210716.01";
  return kVersion;
}

void RB_Logger_SetDebugEnabled(int /*enabled*/) {
  zorvane::last_error::Clear();
}

void RB_Logger_SetLogToFile(int /*enabled*/) {
  zorvane::last_error::Clear();
}

const char* RB_Library_GetLastErrorText(void) {
  return zorvane::last_error::Text();
}

int RB_Library_GetLastErrorCode(void) {
  return static_cast<int>(zorvane::last_error::Code());
}

int RB_Library_GetLastOsError(void) {
  return zorvane::last_error::OsError();
}

int RB_Library_SetDebugHandler(RB_DebugHandler handler, void* user_data) {
  zorvane::last_error::Clear();
  try {
    if (handler == nullptr) {
      zorvane::debug::SetHandler(nullptr);
    } else {
      zorvane::debug::SetHandler([handler, user_data](const char* line) {
        // A C++ exception from the program's handler must not unwind through the library; it
        // cannot be said on the channel it came from, so the line is dropped.
        try {
          handler(line, user_data);
        } catch (...) {
        }
      });
    }
  } catch (const std::bad_alloc&) {
    zorvane::last_error::Set(zorvane::ErrorCode::kOutOfMemory, "out of memory");
    return 0;
  }
  return 1;
}

const char* RB_Library_GetErrorName(int code) {
  return zorvane::ErrorCodeName(code);
}

}  // extern "C"
