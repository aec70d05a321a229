// The library's failure codes: one small set on every platform, so that a program can choose
// what to do without reading the text. The numbers are the public header's RB_ERROR_* values
// and never change.
#pragma once

namespace zorvane {

enum class ErrorCode : int {
  kNone = 0,
  kBadArgument = 1,       // the call's arguments were refused before anything was done
  kBadHandle = 2,         // null, never valid, or closed by RB_Port_Close
  kConnectionLost = 3,    // the port closed by itself: device gone, peer closed, read failed
  kTimeout = 4,           // a write or an exchange ran out of time
  kWriteFailed = 5,       // the port refused a write or took only part of it
  kNotSupported = 6,      // not possible on this port, platform or build
  kNoAnswer = 7,          // the printer did not answer in time
  kBadReply = 8,          // the printer answered, but not as expected
  kConversionFailed = 9,  // a text or image could not be converted for the printer
  kOutOfMemory = 10,
  kOsError = 11,   // another failure of the operating system (see the OS error)
  kNotFound = 12,  // no such device, file or host
  kAccessDenied = 13,
  kBusy = 14,  // another program or call holds the device
  kConnectionRefused = 15,
  kCancelled = 16,
  kBadData = 17,       // data that cannot be used: not an image, truncated, too large
  kPortClosed = 18,    // the port is closed (RB_Port_Close from another thread included)
  kLimitReached = 19,  // a fixed limit of the library (100 open handles)
  kInternal = 20,
  kPrinterNotReady = 21,  // the printer reports that it is off-line or in error
};
// One more than the highest code.
constexpr int kErrorCodeCount = 22;

// The code's name as the header spells it ("RB_ERROR_TIMEOUT"); "RB_ERROR_UNKNOWN" for a
// number outside the set.
const char* ErrorCodeName(int code);

// The code an errno value belongs to.
ErrorCode ErrorCodeOfErrno(int error);

#if defined(_WIN32)
// The code a GetLastError or WSAGetLastError value belongs to.
ErrorCode ErrorCodeOfWindowsError(unsigned long error);
#endif

}  // namespace zorvane
