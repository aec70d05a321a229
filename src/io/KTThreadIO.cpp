#include "io/KTThreadIO.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <system_error>
#include <thread>

#include "util/background_threads.h"
#include "util/clock.h"
#include "util/debug_log.h"
#include "util/last_error.h"
#include "util/no_throw.h"

namespace zorvane {
namespace {

// The port whose reader, or whose close thread, the current thread is.
thread_local const KTThreadIO* tReaderOf = nullptr;
thread_local const KTThreadIO* tCloseThreadOf = nullptr;

}  // namespace

KTThreadIO::~KTThreadIO() {
  StopThreads();
}

bool KTThreadIO::OnPortThread() {
  return tReaderOf != nullptr || tCloseThreadOf != nullptr;
}

bool KTThreadIO::OnOwnThread() const {
  return tReaderOf == this || tCloseThreadOf == this;
}

int32_t KTThreadIO::ReadBuffered(uint8_t* /*buffer*/, int32_t /*length*/, uint32_t /*timeoutMs*/) {
  return -1;
}

bool KTThreadIO::CallWhenQuiet(uint32_t quietMs) {
  quietDueMs_ = MonotonicMs() + std::max<uint32_t>(quietMs, 1);
  // The reader may be waiting without a limit; it takes up the new one when woken.
  if (tReaderOf != this) WakeReader();
  return true;
}

int KTThreadIO::ReaderWaitMs() const {
  if (tReaderOf != this) return -1;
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
  if (tReaderOf != this) {
    threadsChanged_.wait(lock, [this] { return readerFinished_ == readerRequested_; });
  }
  ++readerRequested_;
  stop_ = false;
  try {
    std::thread([this] { ReaderLoop(); }).detach();
  } catch (const std::system_error& error) {
    ++readerFinished_;
    debug::Printf("KTThreadIO StartReader: no reader thread: %s\n", error.what());
    return false;
  }
  threadsChanged_.wait(lock, [this] { return readerRunning_ == readerRequested_; });
  return true;
}

void KTThreadIO::StopReader() {
  stop_ = true;
  WakeReader();
  if (tReaderOf == this) return;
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
  tReaderOf = this;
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

  tReaderOf = nullptr;
  // The last touch of this object: once the count is seen, the port may be destroyed.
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
  lock.unlock();
  if (!background::Start([this] { RunCloseThread(); })) {
    debug::Printf("KTThreadIO: no thread to close the failed port\n");
    lock.lock();
    ++closeRunning_;
    ++closeFinished_;
    threadsChanged_.notify_all();
    return;
  }
  lock.lock();
  threadsChanged_.wait(lock, [this, request] { return closeRunning_ >= request; });
}

void KTThreadIO::RunCloseThread() {
  tCloseThreadOf = this;
  {
    std::lock_guard<std::mutex> lock(threadsMutex_);
    ++closeRunning_;
    threadsChanged_.notify_all();
  }
  Close();  // waits for the reader, which ends right after starting this thread
  tCloseThreadOf = nullptr;
  std::lock_guard<std::mutex> lock(threadsMutex_);
  ++closeFinished_;
  threadsChanged_.notify_all();
}

}  // namespace zorvane
