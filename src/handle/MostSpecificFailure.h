// The failure that an open made of several attempts reports. An attempt that found a present
// printer for the name and could not open its device path (busy, access denied) says what the
// user can act on; a later fallback that opens the name itself can only add "not found", so it
// must not hide that. Without such an attempt, the last failure is the one reported.
#pragma once

#include <string>

namespace zorvane {

class MostSpecificFailure {
 public:
  // An attempt failed with `text` (empty when it left none); `resolved`: it tried a device
  // path that was resolved for the name.
  void Note(bool resolved, const std::string& text);
  // The first resolved attempt's text, else the last non-empty one; empty when none left one.
  const std::string& Text() const;

 private:
  std::string resolved_;
  std::string last_;
};

}  // namespace zorvane
