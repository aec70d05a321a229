// Shared pieces of the page- and label-mode tests: a memory-buffer handle and a table of every
// export of a family, each called once with ordinary arguments.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/Hex.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {

class MemoryHandle {
 public:
  explicit MemoryHandle(int32_t capacity = 1 << 20) : handle_(RB_Port_OpenMemoryBuffer(capacity)) {}
  ~MemoryHandle() { RB_Port_Close(handle_); }
  MemoryHandle(const MemoryHandle&) = delete;
  MemoryHandle& operator=(const MemoryHandle&) = delete;

  RB_HANDLE get() const { return handle_; }
  std::vector<uint8_t> Bytes() const {
    const uint8_t* data = RB_Port_GetMemoryBufferDataPointer(handle_);
    const int32_t length = RB_Port_GetMemoryBufferDataLength(handle_);
    if (data == nullptr || length <= 0) return {};
    return std::vector<uint8_t>(data, data + length);
  }
  std::string Hex() const { return ToHex(Bytes()); }
  void Clear() const { RB_Port_ClearMemoryBufferData(handle_); }

 private:
  RB_HANDLE handle_;
};

inline std::string Normal(const std::string& hex) {
  return ToHex(FromHex(hex));
}

struct ExportCall {
  std::string name;
  std::function<int(RB_HANDLE)> call;
};

}  // namespace zorvane::test
