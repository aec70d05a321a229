// Shared pieces of the page- and label-mode tests: a memory-buffer handle and a table of every
// export of a family, each called once with ordinary arguments.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/FailureReason.h"
#include "support/Hex.h"
#include "support/MemoryBufferHandle.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {

inline std::string Normal(const std::string& hex) {
  return ToHex(FromHex(hex));
}

struct ExportCall {
  std::string name;
  std::function<int(RB_HANDLE)> call;
};

}  // namespace zorvane::test
