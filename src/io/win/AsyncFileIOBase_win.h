// Reading and writing a Windows device handle (serial, parallel, USB printer) for ports with a
// background reader. The handle is opened for overlapped I/O: each read or write starts the
// transfer and waits on its completion event together with a wake-up event of the port, so
// that a close, a read-cancel or a write-cancel ends the wait at once (the transfer is then
// cancelled and the count it reached is the result), and a write also ends at its time-out.
//
// Each wake-up event is set only for a condition that ends every wait on it (closing,
// read-cancel or a stopping reader; closing or write-cancel), or to make the reader take up a
// new quiet-call limit or, while it polls, look for the reply to a write; a waiter woken
// without such a condition resets it and waits again.
//
// DoClose sets read-cancel, stops the reader and closes the handle once no read or write is
// inside it any more, so a concurrent write never touches a closed (and perhaps reused) handle.
//
// A reader whose device gives it nothing to wait on this time (a read that completes at once
// with no bytes, a line-event wait that the driver refuses or ends without an event) waits on
// its wake-up event for a poll interval instead of trying again at once: the interval starts
// short after input or a write and doubles while nothing comes, up to kMaxPollMs, so an idle
// port costs next to nothing and a reply that follows a request is still seen within a few
// milliseconds. Closing and cancelling end that wait at once, as they end every other.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "io/DeviceSlot.h"
#include "io/KTThreadIO.h"

namespace zorvane {

class AsyncFileIOBase_win : public virtual KTThreadIO {
 public:
  static constexpr DWORD kMinPollMs = 1;
  static constexpr DWORD kMaxPollMs = 20;

  AsyncFileIOBase_win() = default;
  ~AsyncFileIOBase_win() override;

  void DoClose() override;
  // Reads what the device delivers, waiting for at least one byte unless the read is cancelled,
  // the port closes or the reader's quiet call is due (then the count read so far; the time-out
  // is not used). A failed read returns -1 and sets the error flag, which makes the reader close
  // the port.
  int32_t ReadRaw(uint8_t* buffer, int32_t length, uint32_t timeoutMs) override;
  // One overlapped write, waiting at most `timeoutMs` ms. Returns the count written (short after
  // the time-out or a write-cancel), or -1 when the port closed or the device failed. A failed
  // write does not set the error flag.
  int32_t WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs) override;

 protected:
  // A read, write or wait on the device: holds the handle open while it lives. Converts to
  // false when the port has no device or is closing it.
  class DeviceUse : public DeviceSlot<HANDLE>::Use {
   public:
    explicit DeviceUse(AsyncFileIOBase_win& port) : Use(port.device_) {}
  };

  // Opens `path` (UTF-8) for reading and writing, not shared, existing device only,
  // overlapped. INVALID_HANDLE_VALUE on failure, which is reported.
  static HANDLE OpenDevice(const std::string& path);
  // Makes the wake-up events ready for a new opening (created on first use). False when they
  // cannot be created; the opening then fails.
  bool PrepareWakeups();
  // From now on reads and writes use `handle` (opened for overlapped I/O); `path` names it in
  // failure reports.
  void AttachDevice(HANDLE handle, const std::string& path);
  std::string DevicePath();
  // Stops the reader, then closes the device once nothing is inside it.
  void ReleaseDevice();
  // Starts the reader of the device just attached; when it cannot start, the device is
  // released and the port marked closed. Returns whether the port is open.
  bool StartReaderOrRelease(int32_t chunk);
  // For the most-derived port's destructor: stops every thread of the port and closes the
  // device while the port's overrides still exist.
  void Shutdown();

  // The reads themselves wait for input (or for the quiet call); a read that came back empty
  // without waiting is followed by one poll wait (WaitPolling). The serial port, whose reads
  // never wait, waits for a line event instead.
  void WaitForInput() override;
  void WakeReader() override;
  // One bounded wait of the reader on its wake-up event: the current poll interval, or less
  // when the quiet call is due sooner. Returns early when woken.
  void WaitPolling();
  void CancelRequested() override;

  // Waits for the overlapped transfer `ov` on `device` to complete, for `wake` or for
  // `timeoutMs` (INFINITE: no limit). kCompleted: `transferred` holds its count; kWoken and
  // kTimedOut leave the transfer running; kFailed: the wait itself failed (reported).
  enum class Wait { kCompleted, kWoken, kTimedOut, kFailed };
  static Wait AwaitTransfer(HANDLE device, OVERLAPPED& ov, HANDLE wake, DWORD timeoutMs,
                            DWORD& transferred, DWORD& error);
  // Cancels the transfer `ov` and waits until it has ended; the count it reached.
  static DWORD CancelTransfer(HANDLE device, OVERLAPPED& ov);
  HANDLE ReadWake() const { return readWake_; }
  bool Closing() const { return device_.Closing(); }

 private:
  DeviceSlot<HANDLE> device_{INVALID_HANDLE_VALUE};
  // Manual-reset events, created by the first opening, kept until destruction.
  // set: closing, read-cancel, the reader stopping, a new limit, a write while polling
  HANDLE readWake_ = nullptr;
  HANDLE writeWake_ = nullptr;  // set: closing or write-cancel
  // The reader's next poll interval, and whether it is in a poll wait now (a write then wakes
  // it, so that the reply is looked for soon).
  std::atomic<DWORD> pollMs_{kMinPollMs};
  std::atomic<bool> polling_{false};
};

}  // namespace zorvane
