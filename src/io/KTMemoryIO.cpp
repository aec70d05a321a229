#include "io/KTMemoryIO.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "util/last_error.h"

namespace zorvane {

KTMemoryIO::~KTMemoryIO() {
  FreeBuffer();
}

bool KTMemoryIO::Open(uint32_t capacity) {
  ResetStateFlags();
  if (capacity != 0) {
    auto* buffer = static_cast<uint8_t*>(std::malloc(capacity));
    if (buffer != nullptr) {
      // FreeBuffer locks the mutex itself, and std::mutex is not recursive, so this call must come
      // before the lock below.
      FreeBuffer();
      std::lock_guard<std::mutex> lock(mutex_);
      buffer_ = buffer;
      capacity_ = capacity;
      length_ = 0;
      SetWriteOnlyOpenedFlags();
    }
  }
  return IsOpened();
}

bool KTMemoryIO::Open(const char* name) {
  ResetStateFlags();
  const long value = name != nullptr ? std::strtol(name, nullptr, 10) : 0;
  // Null or non-numeric text gives 0 and is rejected here, while "4096" passes 4096 on.
  if (value > 0 && static_cast<unsigned long>(value) <= UINT32_MAX) {
    Open(static_cast<uint32_t>(value));
  }
  return IsOpened();
}

const uint8_t* KTMemoryIO::GetData() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return buffer_;
}

int32_t KTMemoryIO::GetLength() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return length_;
}

void KTMemoryIO::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  length_ = 0;
}

void KTMemoryIO::DoClose() {
  FreeBuffer();
}

int32_t KTMemoryIO::WriteRaw(const uint8_t* data, int32_t length, uint32_t /*timeoutMs*/) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (buffer_ == nullptr || length < 0) return -1;
  const uint32_t used = static_cast<uint32_t>(length_);
  if (static_cast<uint64_t>(used) + static_cast<uint32_t>(length) > capacity_) {
    last_error::Set(ErrorCode::kWriteFailed, "memory buffer full: " + std::to_string(length) +
                                                 " more bytes do not fit (" + std::to_string(used) +
                                                 " of " + std::to_string(capacity_) + " used)");
    return -1;
  }
  if (length > 0) std::memcpy(buffer_ + used, data, static_cast<size_t>(length));
  length_ = static_cast<int32_t>(used + static_cast<uint32_t>(length));
  return length;
}

void KTMemoryIO::FreeBuffer() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::free(buffer_);
  buffer_ = nullptr;
  capacity_ = 0;
  length_ = 0;
}

}  // namespace zorvane
