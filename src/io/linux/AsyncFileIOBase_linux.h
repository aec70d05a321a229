// Reading and writing a device file descriptor (serial, parallel, USB printer) for ports with a
// background reader. The descriptor is non-blocking; a read or write that has to wait polls the
// descriptor together with a wake-up descriptor (an eventfd), so that a close, a read-cancel or
// a write-cancel ends the wait at once, and a write also ends at its time-out with the count
// written so far.
//
// Each wake-up descriptor becomes readable only for a condition that ends every wait on it
// (closing, read-cancel or a stopping reader; closing or write-cancel), and stays readable
// until the next opening: so no waiter can miss it and none spins on it.
//
// DoClose sets read-cancel, stops the reader and closes the descriptor once no read or write is
// inside it any more, so a concurrent write never touches a closed (and perhaps reused) fd.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "io/DeviceSlot.h"
#include "io/KTThreadIO.h"

namespace zorvane {

class AsyncFileIOBase_linux : public virtual KTThreadIO {
 public:
  AsyncFileIOBase_linux() = default;
  ~AsyncFileIOBase_linux() override;

  void DoClose() override;
  // Reads what the device has, waiting for at least one byte unless the read is cancelled, the
  // port closes or the reader's quiet call is due (then 0; the time-out is not used). A failed read
  // returns -1 and sets the error flag, which makes the reader close the port.
  int32_t ReadRaw(uint8_t* buffer, int32_t length, uint32_t timeoutMs) override;
  // Writes, waiting for room at most `timeoutMs` ms in all. Returns the count written (short
  // after the time-out or a write-cancel), or -1 when the port closed or the device failed.
  // A failed write does not set the error flag.
  int32_t WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs) override;

 protected:
  // A read, write or wait on the device: holds the descriptor open while it lives. Converts to
  // false when the port has no device or is closing it.
  class DeviceUse : public DeviceSlot<int>::Use {
   public:
    explicit DeviceUse(AsyncFileIOBase_linux& port) : Use(port.device_) {}
    int fd() const { return handle(); }
  };

  // Makes the wake-up descriptors ready for a new opening (created on first use). False when
  // they cannot be created; the opening then fails.
  bool PrepareWakeups();
  // From now on reads and writes use `fd` (an opened, non-blocking device descriptor); `path`
  // names it in failure reports.
  void AttachDevice(int fd, const std::string& path);
  // The path of the attached device, for failure reports.
  std::string DevicePath();
  // Stops the reader, then closes the device once nothing is inside it.
  void ReleaseDevice();
  // Starts the reader of the device just attached; when it cannot start, the device is
  // released and the port marked closed. Returns whether the port is open.
  bool StartReaderOrRelease(int32_t chunk);
  // For the most-derived port's destructor: stops every thread of the port and closes the
  // device while the port's overrides still exist.
  void Shutdown();

  // Waits until the device has input, hangs up or fails, or the reader is woken. A hang-up or
  // device error with nothing left to read is a device read failure: error flag set.
  void WaitForInput() override;
  void WakeReader() override;
  void CancelRequested() override;

  // For transports that wait on their descriptor in their own way (sockets): the read and
  // write wake-up descriptors, and emptying one after a wake-up that ends no wait.
  int ReadWakeFd() const { return readWake_; }
  int WriteWakeFd() const { return writeWake_; }
  static void Drain(int wakeFd);
  // True when a wait of a read or write must end because the device is being closed.
  bool Closing() const { return device_.Closing(); }

 private:
  static void Signal(int wakeFd);

  DeviceSlot<int> device_{-1};
  // Created by the first opening, kept until destruction.
  std::atomic<int> readWake_{-1};   // readable: closing, read-cancel or the reader stopping
  std::atomic<int> writeWake_{-1};  // readable: closing or write-cancel
};

}  // namespace zorvane
