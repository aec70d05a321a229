// A fixed ring of bytes for one producer and one consumer side, without a lock: each index is
// written by one side only. It holds at most capacity - 1 bytes; a full ring refuses bytes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace zorvane {

class ByteRing {
 public:
  static constexpr uint32_t kDefaultCapacity = 16384;

  explicit ByteRing(uint32_t capacity = kDefaultCapacity)
      : capacity_(capacity), bytes_(new uint8_t[capacity]) {}

  // Producer side. False when the ring is full (the byte is not kept).
  bool Push(uint8_t byte) {
    const uint32_t write = write_.load(std::memory_order_relaxed);
    const uint32_t next = (write + 1) % capacity_;
    if (next == read_.load(std::memory_order_acquire)) return false;
    bytes_[write] = byte;
    write_.store(next, std::memory_order_release);
    return true;
  }

  // Consumer side. False when the ring is empty.
  bool Pop(uint8_t& byte) {
    const uint32_t read = read_.load(std::memory_order_relaxed);
    if (read == write_.load(std::memory_order_acquire)) return false;
    byte = bytes_[read];
    read_.store((read + 1) % capacity_, std::memory_order_release);
    return true;
  }

  // Consumer side: discards up to `count` bytes, stopping when empty.
  void Skip(uint32_t count) {
    uint8_t ignored;
    while (count-- > 0 && Pop(ignored)) {
    }
  }

  // Consumer side: discards everything held.
  void Clear() { read_.store(write_.load(std::memory_order_acquire), std::memory_order_release); }

  uint32_t Size() const {
    const uint32_t write = write_.load(std::memory_order_acquire);
    const uint32_t read = read_.load(std::memory_order_acquire);
    return (write - read + capacity_) % capacity_;
  }

  bool Empty() const { return Size() == 0; }
  uint32_t Capacity() const { return capacity_; }

 private:
  const uint32_t capacity_;
  std::unique_ptr<uint8_t[]> bytes_;
  std::atomic<uint32_t> read_{0};
  std::atomic<uint32_t> write_{0};
};

}  // namespace zorvane
