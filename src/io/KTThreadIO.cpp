#include "io/KTThreadIO.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "util/background_threads.h"
#include "util/clock.h"
#include "util/debug_log.h"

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

void KTThreadIO::Skip(uint32_t count) {
  std::lock_guard<std::mutex> lock(inputMutex_);
  input_.Skip(count);
}

void KTThreadIO::SkipAvailable() {
  std::lock_guard<std::mutex> lock(inputMutex_);
  input_.Clear();
}

int32_t KTThreadIO::ReadBuffered(uint8_t* buffer, int32_t length, uint32_t timeoutMs) {
  const WholeSecondDeadline deadline(timeoutMs);
  if (stop_) return 0;
  if (length < 0 || (buffer == nullptr && length > 0)) return -1;
  int32_t count = 0;
  std::unique_lock<std::mutex> lock(inputMutex_);
  for (;;) {
    if (readerRequested_ == readerFinished_) return -1;
    if (ReadRefused()) return -1;  // bytes taken in this call are not reported
    if (deadline.Passed()) return count;
    if (count == length) return count;
    uint8_t byte = 0;
    if (input_.Pop(byte)) {
      buffer[count++] = byte;
    } else {
      inputChanged_.wait_until(lock, deadline.Horizon());
    }
    if (stop_) return count;
  }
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
  NotifyInput();
  if (tReaderOf == this) return;
  std::unique_lock<std::mutex> lock(threadsMutex_);
  threadsChanged_.wait(lock, [this] { return readerFinished_ == readerRequested_; });
}

void KTThreadIO::StopThreads() {
  stop_ = true;
  WakeReader();
  NotifyInput();
  std::unique_lock<std::mutex> lock(threadsMutex_);
  threadsChanged_.wait(lock, [this] {
    return readerFinished_ == readerRequested_ && closeFinished_ == closeRequested_;
  });
}

void KTThreadIO::WaitForInput() {
  std::unique_lock<std::mutex> lock(threadsMutex_);
  threadsChanged_.wait_for(lock, std::chrono::milliseconds(kReaderReadTimeoutMs),
                           [this] { return stop_.load(); });
}

void KTThreadIO::WakeReader() {
  { std::lock_guard<std::mutex> lock(threadsMutex_); }
  threadsChanged_.notify_all();
}

void KTThreadIO::NotifyInput() {
  { std::lock_guard<std::mutex> lock(inputMutex_); }
  inputChanged_.notify_all();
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
      StartCloseThread();
      break;
    }
    if (IsReadBlocked() || IsReadCancel()) break;
    const int32_t n = Read(local, readChunk_, kReaderReadTimeoutMs);
    if (n > 0) {
      // The received callback has seen the whole chunk; the ring keeps what fits.
      for (int32_t i = 0; i < n; ++i) {
        if (ReadRefused() || !input_.Push(local[i])) break;
      }
      NotifyInput();
    } else if (n == 0) {
      WaitForInput();
    }
    // n < 0: the checks at the top end the loop when the port cannot be read any more.
  }

  tReaderOf = nullptr;
  // The last touch of this object: once the count is seen, the port may be destroyed.
  std::lock_guard<std::mutex> lock(threadsMutex_);
  ++readerFinished_;
  threadsChanged_.notify_all();
  NotifyInput();  // ReadBuffered callers learn that no reader runs any more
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
