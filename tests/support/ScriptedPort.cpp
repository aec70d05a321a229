/*
 * Stands in for a device with plain memory: Feed queues input, ReadRaw takes it out in order, and
 * WriteRaw records output and hands it to the reaction set by OnWrite. One mutex guards the queue,
 * the record and the call counters, and fed_ wakes a waiting reader. The reaction runs on the
 * writing thread, so it can queue an answer before the write returns.
 */
#include "support/ScriptedPort.h"

#include <algorithm>
#include <chrono>

namespace zorvane::test {

bool ScriptedPort::Open(const char* /*name*/) {
  ResetStateFlags();
  SetOpened(true);
  return true;
}

void ScriptedPort::Feed(const std::vector<uint8_t>& bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    input_.insert(input_.end(), bytes.begin(), bytes.end());
  }
  fed_.notify_all();
}

int32_t ScriptedPort::Deliver(const std::vector<uint8_t>& bytes) {
  Feed(bytes);
  std::vector<uint8_t> chunk(bytes.size());
  return Read(chunk.data(), static_cast<int32_t>(chunk.size()), 0);
}

void ScriptedPort::OnWrite(std::function<void(const std::vector<uint8_t>&)> reaction) {
  std::lock_guard<std::mutex> lock(mutex_);
  reaction_ = std::move(reaction);
}

std::vector<uint8_t> ScriptedPort::Written() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return written_;
}

int ScriptedPort::WriteCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return writeCalls_;
}

int ScriptedPort::DoCloseCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return doCloseCalls_;
}

void ScriptedPort::DoClose() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++doCloseCalls_;
}

void ScriptedPort::SkipAvailable() {
  std::lock_guard<std::mutex> lock(mutex_);
  input_.clear();
}

int32_t ScriptedPort::ReadRaw(uint8_t* buffer, int32_t length, uint32_t /*timeoutMs*/) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The caller's timeout is ignored in favour of readWaitMs_; at its default of 0, an empty queue
  // returns 0 at once.
  fed_.wait_for(lock, std::chrono::milliseconds(readWaitMs_), [this] { return !input_.empty(); });
  const auto count = std::min<size_t>(input_.size(), static_cast<size_t>(length));
  std::copy_n(input_.begin(), count, buffer);
  input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(count));
  return static_cast<int32_t>(count);
}

int32_t ScriptedPort::WriteRaw(const uint8_t* data, int32_t length, uint32_t /*timeoutMs*/) {
  std::function<void(const std::vector<uint8_t>&)> reaction;
  std::vector<uint8_t> bytes;
  int32_t accepted;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++writeCalls_;
    if (writeResult_ < 0 && writeResult_ != -2) return writeResult_;
    // For a length of 10, a writeResult_ of 4 records and returns 4, while -2 takes all 10. Other
    // negatives have already returned, counted but not recorded.
    accepted = writeResult_ == -2 ? length : std::min(length, writeResult_);
    bytes.assign(data, data + accepted);
    written_.insert(written_.end(), bytes.begin(), bytes.end());
    // Copied so that it can run after the lock is released; a reaction that calls Feed locks the
    // same mutex and would deadlock.
    reaction = reaction_;
  }
  if (reaction) reaction(bytes);
  return accepted;
}

}  // namespace zorvane::test
