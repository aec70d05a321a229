// Lists USB printer interfaces in the vendor/product name form, optionally only those with
// given identifiers. The platform's enumerator walks the printers.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "io/enum/KTEnumerator.h"

namespace zorvane {

class KTUsbVidPidEnumerator : public KTEnumerator {
 public:
  // Lists only printers matching one of the added pairs. An identifier outside 0..0xFFFE
  // matches any value.
  void AddFilter(int32_t vid, int32_t pid) { filter_.emplace_back(vid, pid); }
  void ClearFilter() { filter_.clear(); }

 protected:
  // True when no filter is set or some pair matches.
  bool PassesFilter(uint16_t vid, uint16_t pid) const {
    if (filter_.empty()) return true;
    for (const auto& pair : filter_) {
      if ((IsAny(pair.first) || pair.first == vid) && (IsAny(pair.second) || pair.second == pid)) {
        return true;
      }
    }
    return false;
  }

 private:
  static bool IsAny(int32_t id) { return id < 0 || id > 0xFFFE; }

  std::vector<std::pair<int32_t, int32_t>> filter_;
};

}  // namespace zorvane
