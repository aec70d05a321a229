#include "io/KTThreadIO.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <utility>

#include "util/background_threads.h"
#include "util/clock.h"
#include "util/debug_log.h"
#include "util/last_error.h"
#include "util/no_throw.h"
#include "util/thread_slot.h"

namespace zorvane {
namespace {

// The port whose reader, or whose close thread, the current thread is.
ThreadSlot& ReaderSlot() {
  static auto* slot = new ThreadSlot;  // never destroyed: readers may run during exit
  return *slot;
}
ThreadSlot& CloseThreadSlot() {
  static auto* slot = new ThreadSlot;
  return *slot;
}
const KTThreadIO* ReaderOf() {
  return static_cast<const KTThreadIO*>(ReaderSlot().Get());
}
const KTThreadIO* CloseThreadOf() {
  return static_cast<const KTThreadIO*>(CloseThreadSlot().Get());
}

}  // namespace

KTThreadIO::~KTThreadIO() {
  StopThreads();
}

bool KTThreadIO::OnPortThread() {
  return ReaderOf() != nullptr || CloseThreadOf() != nullptr;
}

bool KTThreadIO::OnOwnThread() const {
  return ReaderOf() == this || CloseThreadOf() == this;
}

int32_t KTThreadIO::ReadBuffered(uint8_t* /*buffer*/, int32_t /*length*/, uint32_t /*timeoutMs*/) {
  return -1;
}

bool KTThreadIO::CallWhenQuiet(uint32_t quietMs) {
  quietDueMs_ = MonotonicMs() + std::max<uint32_t>(quietMs, 1);
  // The reader may be waiting without a limit; it takes up the new one when woken.
  if (ReaderOf() != this) WakeReader();
  return true;
}

int KTThreadIO::ReaderWaitMs() const {
  if (ReaderOf() != this) return -1;
  const uint64_t due = quietDueMs_;
  if (due == 0) return -1;
  const uint64_t now = MonotonicMs();
  return now >= due ? 0 : static_cast<int>(std::min<uint64_t>(due - now, INT_MAX));
}

bool KTThreadIO::RunQuietCallIfDue() {
  uint64_t due = quietDueMs_;
  if (due == 0 || MonotonicMs() < due) return false;
  if (!quietDueMs_.compare_exchange_strong(due, 0)) return false;  // moved meanwhile
  CallQuietCallback();
  return true;
}

bool KTThreadIO::StartReader(int32_t chunk) {
  readChunk_ = std::clamp(chunk, 1, kMaxReadChunk);
  std::unique_lock<std::mutex> lock(threadsMutex_);
  // The reader of an earlier opening may still be leaving its loop when that opening was
  // closed from the reader's own thread; one reader at a time.
  if (ReaderOf() != this) {
    threadsChanged_.wait(lock, [this] { return readerFinished_ == readerRequested_; });
    JoinEnded(readers_, lock);
  }
  ++readerRequested_;
  stop_ = false;
  LibraryThread reader;
  if (!reader.Start([this] { ReaderLoop(); })) {
    ++readerFinished_;
    debug::Printf("KTThreadIO StartReader: no reader thread\n");
    return false;
  }
  readers_.push_back(std::move(reader));
  threadsChanged_.wait(lock, [this] { return readerRunning_ == readerRequested_; });
  return true;
}

void KTThreadIO::StopReader() {
  stop_ = true;
  WakeReader();
  if (ReaderOf() == this) return;
  std::unique_lock<std::mutex> lock(threadsMutex_);
  threadsChanged_.wait(lock, [this] { return readerFinished_ == readerRequested_; });
}

void KTThreadIO::StopThreads() {
  stop_ = true;
  WakeReader();
  std::unique_lock<std::mutex> lock(threadsMutex_);
  threadsChanged_.wait(lock, [this] {
    return readerFinished_ == readerRequested_ && closeFinished_ == closeRequested_;
  });
  JoinEnded(readers_, lock);
  JoinEnded(closers_, lock);
}

void KTThreadIO::JoinEnded(std::vector<LibraryThread>& threads,
                           std::unique_lock<std::mutex>& lock) {
  std::vector<LibraryThread> ended;
  std::vector<LibraryThread> kept;
  for (LibraryThread& thread : threads) {
    (thread.IsCurrent() ? kept : ended).push_back(std::move(thread));
  }
  threads = std::move(kept);
  lock.unlock();
  for (LibraryThread& thread : ended)
    thread.Join();
  lock.lock();
}

void KTThreadIO::WaitForInput() {
  const int limit = ReaderWaitMs();
  const auto wait = std::chrono::milliseconds(
      limit < 0 ? kReaderReadTimeoutMs : std::min<uint32_t>(kReaderReadTimeoutMs, limit));
  std::unique_lock<std::mutex> lock(threadsMutex_);
  threadsChanged_.wait_for(lock, wait, [this] { return stop_.load(); });
}

void KTThreadIO::WakeReader() {
  { std::lock_guard<std::mutex> lock(threadsMutex_); }
  threadsChanged_.notify_all();
}

void KTThreadIO::ReaderLoop() {
  ReaderSlot().Set(this);
  {
    std::lock_guard<std::mutex> lock(threadsMutex_);
    ++readerRunning_;
    threadsChanged_.notify_all();
  }

  uint8_t local[kMaxReadChunk];
  while (!stop_) {
    if (!IsOpened()) break;
    if (IsError()) {
      NoteFailureCause();
      StartCloseThread();
      break;
    }
    if (IsReadBlocked() || IsReadCancel()) break;
    // A chunk goes to the received callback inside Read. n < 0: the checks at the top end the
    // loop when the port cannot be read any more.
    // A callback that throws (an allocation failing in the receive path) loses its chunk; the
    // reader, the port and every lock stay as they were.
    RunCatchingAll("KTThreadIO reader", [&] {
      last_error::Clear();  // what a failing read records is the cause of the close
      const int32_t n = Read(local, readChunk_, kReaderReadTimeoutMs);
      if (n == 0 && !RunQuietCallIfDue()) WaitForInput();
    });
  }

  ReaderSlot().Set(nullptr);
  // The last touch of this object's state; the thread is joined before the port goes.
  std::lock_guard<std::mutex> lock(threadsMutex_);
  ++readerFinished_;
  threadsChanged_.notify_all();
}

std::string KTThreadIO::FailureCause() const {
  std::lock_guard<std::mutex> lock(threadsMutex_);
  return failureCause_;
}

void KTThreadIO::NoteFailureCause() {
  std::string cause = last_error::Text();
  // A failure seen by another thread (a write), or a peer that ended the connection cleanly.
  if (cause.empty()) cause = "the device or the other side ended the connection";
  std::lock_guard<std::mutex> lock(threadsMutex_);
  failureCause_ = std::move(cause);
}

void KTThreadIO::StartCloseThread() {
  std::unique_lock<std::mutex> lock(threadsMutex_);
  const uint32_t request = ++closeRequested_;
  LibraryThread closer;
  if (!background::StartOwned(closer, [this] { RunCloseThread(); })) {
    debug::Printf("KTThreadIO: no thread to close the failed port\n");
    ++closeRunning_;
    ++closeFinished_;
    threadsChanged_.notify_all();
    return;
  }
  closers_.push_back(std::move(closer));
  threadsChanged_.wait(lock, [this, request] { return closeRunning_ >= request; });
}

void KTThreadIO::RunCloseThread() {
  CloseThreadSlot().Set(this);
  {
    std::lock_guard<std::mutex> lock(threadsMutex_);
    ++closeRunning_;
    threadsChanged_.notify_all();
  }
  Close();  // waits for the reader, which ends right after starting this thread
  CloseThreadSlot().Set(nullptr);
  std::lock_guard<std::mutex> lock(threadsMutex_);
  ++closeFinished_;
  threadsChanged_.notify_all();
}

}  // namespace zorvane
