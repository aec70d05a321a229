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

#include "support/Hex.h"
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

// A memory-buffer handle that lives as long as the object.
class MemoryBufferHandle {
 public:
  explicit MemoryBufferHandle(int32_t capacity = 1 << 16)
      : handle_(RB_Port_OpenMemoryBuffer(capacity)) {}
  ~MemoryBufferHandle() { RB_Port_Close(handle_); }
  MemoryBufferHandle(const MemoryBufferHandle&) = delete;
  MemoryBufferHandle& operator=(const MemoryBufferHandle&) = delete;

  RB_HANDLE get() const { return handle_; }
  std::vector<uint8_t> Bytes() const {
    const uint8_t* data = RB_Port_GetMemoryBufferDataPointer(handle_);
    const int32_t length = RB_Port_GetMemoryBufferDataLength(handle_);
    if (data == nullptr || length <= 0) return {};
    return std::vector<uint8_t>(data, data + length);
  }
  std::string Hex() const { return ToHex(Bytes()); }

 private:
  RB_HANDLE handle_;
};

}  // namespace zorvane::test
