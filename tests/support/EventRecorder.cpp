/*
 * Turns the library's C callbacks into a list of RecordedEvent that tests can wait on and inspect.
 * The constructor registers one free function per event with the recorder as its user pointer.
 * Each function packs its arguments and goes through Record to Add, which appends under the mutex
 * and wakes WaitFor. Readers get copies, so events arriving later do not change what a test holds.
 */
#include "support/EventRecorder.h"

#include <chrono>

namespace zorvane::test {
namespace {

void Record(void* user, RecordedEvent event) {
  // Add runs on the thread that delivered the callback, so the id has to be taken here.
  event.thread = std::this_thread::get_id();
  static_cast<EventRecorder*>(user)->Add(std::move(event));
}

void OnOpened(RB_HANDLE h, const char* name, void* user) {
  Record(user, {"opened", h, name ? name : "", {}, 0, 0, {}});
}
void OnOpenFailed(RB_HANDLE h, const char* name, void* user) {
  Record(user, {"openFailed", h, name ? name : "", {}, 0, 0, {}});
}
void OnClosed(RB_HANDLE h, void* user) {
  Record(user, {"closed", h, "", {}, 0, 0, {}});
}
void OnReceived(RB_HANDLE h, const uint8_t* data, int32_t count, void* user) {
  // The bytes are copied, so the event does not depend on the library's buffer after the callback
  // returns.
  Record(user, {"received", h, "", std::vector<uint8_t>(data, data + count), 0, 0, {}});
}
void OnWritten(RB_HANDLE h, const uint8_t* data, int32_t count, void* user) {
  Record(user, {"written", h, "", std::vector<uint8_t>(data, data + count), 0, 0, {}});
}
void OnStatus(RB_HANDLE h, uint64_t error, uint64_t info, void* user) {
  Record(user, {"status", h, "", {}, error, info, {}});
}
void OnPrinterReceived(RB_HANDLE h, uint32_t count, void* user) {
  Record(user, {"printerReceived", h, "", {}, count, 0, {}});
}
void OnPrinted(RB_HANDLE h, uint32_t count, void* user) {
  Record(user, {"printed", h, "", {}, count, 0, {}});
}

}  // namespace

EventRecorder::EventRecorder() {
  RB_Port_AddOnPortOpenedEvent(&OnOpened, this);
  RB_Port_AddOnPortOpenFailedEvent(&OnOpenFailed, this);
  RB_Port_AddOnPortClosedEvent(&OnClosed, this);
  RB_Port_AddOnPortReceivedEvent(&OnReceived, this);
  RB_Port_AddOnPortWrittenEvent(&OnWritten, this);
  RB_Printer_AddOnPrinterStatusEvent(&OnStatus, this);
  RB_Printer_AddOnPrinterReceivedEvent(&OnPrinterReceived, this);
  RB_Printer_AddOnPrinterPrintedEvent(&OnPrinted, this);
}

EventRecorder::~EventRecorder() {
  // Removal names only the function, which all recorders share, so it cannot tell two of them
  // apart.
  RB_Port_RemoveOnPortOpenedEvent(&OnOpened);
  RB_Port_RemoveOnPortOpenFailedEvent(&OnOpenFailed);
  RB_Port_RemoveOnPortClosedEvent(&OnClosed);
  RB_Port_RemoveOnPortReceivedEvent(&OnReceived);
  RB_Port_RemoveOnPortWrittenEvent(&OnWritten);
  RB_Printer_RemoveOnPrinterStatusEvent(&OnStatus);
  RB_Printer_RemoveOnPrinterReceivedEvent(&OnPrinterReceived);
  RB_Printer_RemoveOnPrinterPrintedEvent(&OnPrinted);
}

void EventRecorder::Add(RecordedEvent event) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
  }
  // Notified after the lock is released, so a woken waiter can take the mutex at once.
  changed_.notify_all();
}

std::vector<RecordedEvent> EventRecorder::Events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

std::vector<RecordedEvent> EventRecorder::Events(const std::string& kind) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<RecordedEvent> matching;
  for (const RecordedEvent& event : events_) {
    if (event.kind == kind) matching.push_back(event);
  }
  return matching;
}

bool EventRecorder::WaitFor(const std::string& kind, size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition is tested before waiting, and it counts the whole list: events recorded before
  // the call count too.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    size_t seen = 0;
    for (const RecordedEvent& event : events_)
      seen += event.kind == kind ? 1 : 0;
    return seen >= count;
  });
}

}  // namespace zorvane::test
