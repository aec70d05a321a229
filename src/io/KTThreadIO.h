// The base of ports that receive at any time: a background reader thread calls Read in a loop,
// so the received callback sees every chunk, and keeps the bytes in a 16 KiB input ring from
// which ReadBuffered (and so the blocking operations of KTIO) take them. When a read fails, the
// reader has the port closed on a close thread of its own.
//
// Every wait here is on an event: the reader waits in WaitForInput (a transport waits on its
// device there), the starting, stopping and destroying threads wait on a condition variable,
// and ReadBuffered waits on a condition that the reader signals after adding bytes.
//
// Destruction: the reader and close threads call the port's overrides, so the most-derived
// port stops them (StopThreads) in its own destructor, before its parts are gone. The base
// destructor waits once more, so no such thread ever outlives the object.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "io/ByteRing.h"
#include "io/KTIO.h"

namespace zorvane {

class KTThreadIO : public virtual KTIO {
 public:
  static constexpr int32_t kInitialReadChunk = 64;
  static constexpr int32_t kMaxReadChunk = 1024;
  // The time-out the reader passes to each Read.
  static constexpr uint32_t kReaderReadTimeoutMs = 100;

  KTThreadIO() = default;
  ~KTThreadIO() override;

  // Discards up to `count` bytes of the input ring, stopping early when it is empty.
  virtual void Skip(uint32_t count);
  // Discards every byte of the input ring.
  void SkipAvailable() override;
  // The number of bytes in the input ring.
  uint32_t InputAvailable() const { return input_.Size(); }
  // Takes up to `length` bytes from the input ring, waiting for more until the whole-second
  // deadline of `timeoutMs`. -1 when no reader runs or the port cannot be read; 0 at once when
  // the reader was asked to stop.
  int32_t ReadBuffered(uint8_t* buffer, int32_t length, uint32_t timeoutMs) override;

  // True while the calling thread is the reader or a close thread of some port. Such a thread
  // must not wait for that port's threads to end (it would wait for itself).
  static bool OnPortThread();
  // True while the calling thread is the reader or a close thread of this port.
  bool OnOwnThread() const;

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
  // arrived, the port's state changed, or WakeReader was called. This default waits up to the
  // reader's read time-out; transports with a device to wait on override it.
  virtual void WaitForInput();
  // Ends a WaitForInput in progress (and any wait that a transport's reads do).
  virtual void WakeReader();

 private:
  void ReaderLoop();
  void StartCloseThread();
  void RunCloseThread();
  // Wakes ReadBuffered callers: bytes arrived, or the reader stopped or ended.
  void NotifyInput();

  ByteRing input_;
  std::atomic<int32_t> readChunk_{kInitialReadChunk};
  std::atomic<bool> stop_{false};

  // Reader and close threads: counts that only grow; a reader runs while requested differs
  // from finished. Changed under threadsMutex_; the reader counts are also read without it.
  std::mutex threadsMutex_;
  std::condition_variable threadsChanged_;
  std::atomic<uint32_t> readerRequested_{0};
  std::atomic<uint32_t> readerRunning_{0};
  std::atomic<uint32_t> readerFinished_{0};
  uint32_t closeRequested_ = 0;
  uint32_t closeRunning_ = 0;
  uint32_t closeFinished_ = 0;

  // ReadBuffered waits here; the ring itself needs no lock (one producer).
  std::mutex inputMutex_;
  std::condition_variable inputChanged_;
};

}  // namespace zorvane
