// The base of ports that receive at any time: a background reader thread calls Read in a loop,
// so the received callback sees every chunk as it arrives. That callback is the one receive
// path: the port keeps no input of its own. When a read fails, the reader has the port closed
// on a close thread of its own.
//
// Every wait here is on an event: the reader waits on its device (in the transport's read or in
// WaitForInput), bounded only by the quiet call that the receive path may ask for, and the
// starting, stopping and destroying threads wait on a condition variable.
//
// Destruction: the reader and close threads call the port's overrides, so the most-derived
// port stops them (StopThreads) in its own destructor, before its parts are gone. The base
// destructor waits once more, so no such thread ever outlives the object: each is joined, not
// only counted, so none is still running the library's code when the port is gone.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "io/KTIO.h"
#include "util/library_thread.h"

namespace zorvane {

class KTThreadIO : public virtual KTIO {
 public:
  static constexpr int32_t kInitialReadChunk = 64;
  static constexpr int32_t kMaxReadChunk = 1024;
  // The time-out the reader passes to each Read.
  static constexpr uint32_t kReaderReadTimeoutMs = 100;

  KTThreadIO() = default;
  ~KTThreadIO() override;

  // Received bytes go to the received callback only; there is nothing to read here. -1.
  int32_t ReadBuffered(uint8_t* buffer, int32_t length, uint32_t timeoutMs) override;
  // The reader calls the quiet callback once `quietMs` ms pass without a chunk.
  bool CallWhenQuiet(uint32_t quietMs) override;

  // True while the calling thread is the reader or a close thread of some port. Such a thread
  // must not wait for that port's threads to end (it would wait for itself).
  static bool OnPortThread();
  // True while the calling thread is the reader or a close thread of this port.
  bool OnOwnThread() const;
  // Why the reader had the port closed ("read /dev/ttyUSB0: EIO Input/output error"); empty
  // while it has not.
  std::string FailureCause() const;

 protected:
  // Starts the reader with `chunk` bytes per Read (1..1024) and waits until its loop runs.
  // False when no thread could be started.
  bool StartReader(int32_t chunk);
  // Asks the reader to end and waits until it has; on the reader thread itself (a received
  // callback closing the port) it only asks, and the reader ends when the callback returns.
  void StopReader();
  // Stops the reader and waits for every reader and close thread of this port.
  void StopThreads();
  // True once the reader was asked to stop.
  bool StopRequested() const { return stop_; }

  // The reader calls this after a Read that brought nothing. It returns when input may have
  // arrived, the port's state changed, WakeReader was called or ReaderWaitMs ran out. This
  // default waits up to the reader's read time-out; transports with a device to wait on
  // override it.
  virtual void WaitForInput();
  // How long a wait of the reader on its device may last: -1 for no limit, else the ms until
  // the quiet call is due. Other threads get -1.
  int ReaderWaitMs() const;
  // Ends a WaitForInput in progress (and any wait that a transport's reads do).
  virtual void WakeReader();

 private:
  void ReaderLoop();
  // Runs the quiet callback when it is due; true when it ran.
  bool RunQuietCallIfDue();
  // Keeps the reader's last-error text as the cause of the close that follows.
  void NoteFailureCause();
  void StartCloseThread();
  void RunCloseThread();
  // Joins `threads` (whose work the counts say is done), except the calling thread. Called
  // with threadsMutex_ held in `lock`; releases it while joining (a thread ends by taking it).
  void JoinEnded(std::vector<LibraryThread>& threads, std::unique_lock<std::mutex>& lock);

  std::atomic<int32_t> readChunk_{kInitialReadChunk};
  std::atomic<bool> stop_{false};
  // Monotonic ms at which the quiet callback is due; 0 while none is asked for.
  std::atomic<uint64_t> quietDueMs_{0};

  // Reader and close threads: counts that only grow; a reader runs while requested differs
  // from finished. Changed under threadsMutex_; the reader counts are also read without it.
  mutable std::mutex threadsMutex_;
  std::condition_variable threadsChanged_;
  std::string failureCause_;  // under threadsMutex_
  std::atomic<uint32_t> readerRequested_{0};
  std::atomic<uint32_t> readerRunning_{0};
  std::atomic<uint32_t> readerFinished_{0};
  uint32_t closeRequested_ = 0;
  uint32_t closeRunning_ = 0;
  uint32_t closeFinished_ = 0;
  // The reader and close threads started and not yet joined; each is joined once the counts
  // say its work is done, before the next reader starts and before the port goes.
  std::vector<LibraryThread> readers_;
  std::vector<LibraryThread> closers_;
};

}  // namespace zorvane
