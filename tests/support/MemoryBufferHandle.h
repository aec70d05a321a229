// A memory-buffer port opened through the public interface that lives as long as the object,
// with what was written to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/Hex.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {

class MemoryBufferHandle {
 public:
  explicit MemoryBufferHandle(int32_t capacity = 1 << 20)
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
  void Clear() const { RB_Port_ClearMemoryBufferData(handle_); }

 private:
  RB_HANDLE handle_;
};

}  // namespace zorvane::test
