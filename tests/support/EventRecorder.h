// Records every library event while it lives (one recorder at a time).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zorvane/zorvane.h"

namespace zorvane::test {

struct RecordedEvent {
  std::string kind;  // "opened", "openFailed", "closed", "received", "written",
                     // "status", "printerReceived", "printed"
  RB_HANDLE handle = nullptr;
  std::string name;
  std::vector<uint8_t> data;
  uint64_t first = 0;   // error status / count
  uint64_t second = 0;  // info status
  std::thread::id thread;
};

class EventRecorder {
 public:
  EventRecorder();
  ~EventRecorder();

  std::vector<RecordedEvent> Events() const;
  std::vector<RecordedEvent> Events(const std::string& kind) const;
  // Waits up to `timeoutMs` until `count` events of `kind` were recorded.
  bool WaitFor(const std::string& kind, size_t count = 1, int timeoutMs = 5000) const;

  void Add(RecordedEvent event);

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<RecordedEvent> events_;
};

}  // namespace zorvane::test
