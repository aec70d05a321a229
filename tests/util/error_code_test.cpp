// The system's error numbers sorted into the library's codes: the same kind of failure gets
// the same code from errno and from Windows, and every code has its header name.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#include <winsock2.h>
#endif

#include "util/error_code.h"
#include "util/last_error.h"

namespace zorvane {
namespace {

// Checks how system error numbers become library codes, how codes become names, and how the
// last-error record behaves. The translations are tables of a number and its expected code, run
// through one loop each, with the Windows table built only on Windows. The last-error record keeps
// its state between calls, so its test clears it before each new situation and depends on the
// order of its steps.
struct ErrnoCase {
  int error;
  ErrorCode code;
};

TEST(ErrorCode, ErrnoValuesAreSortedByKind) {
  // Several numbers may share one code: EAGAIN counts as busy just like EBUSY. ENOSPC and 0 stand
  // for numbers with no kind of their own, which end as kOsError.
  const ErrnoCase cases[] = {
      {ENOENT, ErrorCode::kNotFound},
      {ENODEV, ErrorCode::kNotFound},
      {ENXIO, ErrorCode::kNotFound},
      {EACCES, ErrorCode::kAccessDenied},
      {EPERM, ErrorCode::kAccessDenied},
      {EBUSY, ErrorCode::kBusy},
      {EAGAIN, ErrorCode::kBusy},
      {ETIMEDOUT, ErrorCode::kTimeout},
      {ECONNREFUSED, ErrorCode::kConnectionRefused},
      {ECONNRESET, ErrorCode::kConnectionLost},
      {EPIPE, ErrorCode::kConnectionLost},
      {EIO, ErrorCode::kConnectionLost},
      {ENOMEM, ErrorCode::kOutOfMemory},
      {ENOTTY, ErrorCode::kBadArgument},
      {ENOSPC, ErrorCode::kOsError},
      {0, ErrorCode::kOsError},
  };
  for (const ErrnoCase& c : cases) {
    // The number is added to the message because the loop's failures would otherwise all point to
    // this same line.
    EXPECT_EQ(ErrorCodeOfErrno(c.error), c.code) << "errno " << c.error;
  }
}

#if defined(_WIN32)
struct WindowsCase {
  unsigned long error;
  ErrorCode code;
};

TEST(ErrorCode, WindowsNumbersGetTheCodesOfTheSameKindOfFailure) {
  // Winsock numbers go through the same function as the Win32 ones, since the two ranges do not
  // overlap. ERROR_DISK_FULL is the counterpart of ENOSPC and likewise gets the general code.
  const WindowsCase cases[] = {
      {ERROR_FILE_NOT_FOUND, ErrorCode::kNotFound},
      {ERROR_PATH_NOT_FOUND, ErrorCode::kNotFound},
      {ERROR_ACCESS_DENIED, ErrorCode::kAccessDenied},
      {ERROR_SHARING_VIOLATION, ErrorCode::kBusy},
      {WSAECONNREFUSED, ErrorCode::kConnectionRefused},
      {WSAETIMEDOUT, ErrorCode::kTimeout},
      {WSAECONNRESET, ErrorCode::kConnectionLost},
      {ERROR_NOT_ENOUGH_MEMORY, ErrorCode::kOutOfMemory},
      {ERROR_OPERATION_ABORTED, ErrorCode::kCancelled},
      {ERROR_DISK_FULL, ErrorCode::kOsError},
  };
  for (const WindowsCase& c : cases) {
    EXPECT_EQ(ErrorCodeOfWindowsError(c.error), c.code) << "Windows error " << c.error;
  }
  // The same failure on both systems: a missing device.
  EXPECT_EQ(ErrorCodeOfWindowsError(ERROR_FILE_NOT_FOUND), ErrorCodeOfErrno(ENOENT));
}
#endif

TEST(ErrorCode, EveryCodeHasItsHeaderName) {
  EXPECT_EQ(std::string(ErrorCodeName(0)), "RB_ERROR_NONE");
  EXPECT_EQ(std::string(ErrorCodeName(static_cast<int>(ErrorCode::kConnectionLost))),
            "RB_ERROR_CONNECTION_LOST");
  // Ties the count to the last name: a code appended to the list makes this fail until the
  // expected name is updated.
  EXPECT_EQ(std::string(ErrorCodeName(kErrorCodeCount - 1)), "RB_ERROR_PRINTER_NOT_READY");
  // The count itself is the first value past the end and -1 the first below the start; both must
  // give the fallback name.
  EXPECT_EQ(std::string(ErrorCodeName(kErrorCodeCount)), "RB_ERROR_UNKNOWN");
  EXPECT_EQ(std::string(ErrorCodeName(-1)), "RB_ERROR_UNKNOWN");
}

TEST(ErrorCode, AFailureAlwaysHasACodeAndAGeneralReasonDoesNotHideAnExactOne) {
  last_error::Clear();
  EXPECT_EQ(last_error::Code(), ErrorCode::kNone);
  // A failure recorded with kNone would look like success to a caller who checks only the code, so
  // it is stored as kInternal.
  last_error::Set(ErrorCode::kNone, "recorded without a code");
  EXPECT_EQ(last_error::Code(), ErrorCode::kInternal);
  last_error::Clear();
  last_error::Set(ErrorCode::kTimeout, "write /dev/ttyS0: timed out", 0);
  // The record already holds the timeout, so this call must change neither its code nor its text.
  last_error::SetIfEmpty(ErrorCode::kWriteFailed, "the port refused the write");
  EXPECT_EQ(last_error::Code(), ErrorCode::kTimeout);
  EXPECT_STREQ(last_error::Text(), "write /dev/ttyS0: timed out");
  last_error::Clear();
  // After clearing, the text is an empty string and not null, which EXPECT_STREQ would tell apart.
  EXPECT_STREQ(last_error::Text(), "");
  EXPECT_EQ(last_error::OsError(), 0);
}

}  // namespace
}  // namespace zorvane
