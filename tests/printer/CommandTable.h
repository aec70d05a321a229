// Tables of export calls and the exact bytes each must put on the wire. A table file lists its
// cases and instantiates CommandTableTest with them; command_table_test.cpp runs the same
// checks on every case: the bytes through a memory buffer, the number of writes, and failure
// on short, refused and closed-handle writes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/FailureReason.h"
#include "support/Hex.h"
#include "support/MemoryBufferHandle.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {

struct CommandCase {
  std::string name;  // test name suffix: letters, digits and '_'
  std::function<int(RB_HANDLE)> call;
  std::string hex;  // every byte the call writes, in order
  int writes = 1;   // write calls it makes, each of the same size
};

inline void PrintTo(const CommandCase& command, std::ostream* os) {
  *os << command.name << " -> " << command.hex;
}

inline std::string CommandCaseName(const ::testing::TestParamInfo<CommandCase>& info) {
  return info.param.name;
}

class CommandTableTest : public ::testing::TestWithParam<CommandCase> {};

}  // namespace zorvane::test
