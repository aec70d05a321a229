// The failure that an open made of several attempts reports. An attempt that found a present
// printer for the name and could not open its device path (busy, access denied) says what the
// user can act on; a later fallback that opens the name itself can only add "not found", so it
// must not hide that. Without such an attempt, the last failure is the one reported.
#pragma once

#include <string>

#include "util/error_code.h"

namespace zorvane {

class MostSpecificFailure {
 public:
  // An attempt failed with `text` (empty when it left none), `code` and the system's
  // `osError`; `resolved`: it tried a device path that was resolved for the name.
  void Note(bool resolved, const std::string& text, ErrorCode code = ErrorCode::kNone,
            int osError = 0);
  // The same with the calling thread's last failure.
  void NoteLastError(bool resolved);
  // The first resolved attempt's text, else the last non-empty one; empty when none left one.
  const std::string& Text() const;
  // Makes the kept failure the thread's last failure (when an attempt left one).
  void Report() const;

 private:
  struct Attempt {
    std::string text;
    ErrorCode code = ErrorCode::kNone;
    int osError = 0;
  };
  const Attempt& Kept() const;

  Attempt resolved_;
  Attempt last_;
};

}  // namespace zorvane
