// A write-only port that collects everything written to it in a fixed-size buffer, so that a
// caller can render printer commands into memory and send them by its own means.
#pragma once

#include <cstdint>
#include <mutex>

#include "io/KTIO.h"

namespace zorvane {

class KTMemoryIO : public virtual KTIO {
 public:
  KTMemoryIO() = default;
  ~KTMemoryIO() override;

  using KTIO::Open;
  // Opens with a buffer of `capacity` bytes; fails for 0 or when memory runs out.
  bool Open(uint32_t capacity);
  // The name is a decimal capacity ("4096").
  bool Open(const char* name) override;

  // The buffer (null while closed); valid until the port closes.
  const uint8_t* GetData() const;
  int32_t GetLength() const;
  // Forgets the collected bytes; the buffer stays.
  void Clear();

  void DoClose() override;
  // Appends the data when all of it fits, else writes nothing and fails.
  int32_t WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs) override;

 private:
  void FreeBuffer();

  // Writers, readers of the buffer and a concurrent close meet here.
  mutable std::mutex mutex_;
  uint32_t capacity_ = 0;
  uint8_t* buffer_ = nullptr;
  int32_t length_ = 0;
};

}  // namespace zorvane
