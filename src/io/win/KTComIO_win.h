// The serial port on Windows: a communications device ("COM3" opens \\.\COM3, which also
// reaches ports numbered 10 and above) opened exclusively for overlapped I/O, with the caller's
// line settings. Reads take what the device has queued and never wait for more; the background
// reader waits for the device's line events between them (where the driver cannot wait for
// them, as Wine's on a pseudo-terminal, it polls the queue instead). Writes have the device's own
// time-out: 2000 ms plus a per-byte allowance from the baud rate, never later than the caller's.
#pragma once

#include <atomic>
#include <cstdint>

#include "io/KTComIO.h"
#include "io/win/AsyncFileIOBase_win.h"

namespace zorvane {

class KTComIO_win : public AsyncFileIOBase_win, public KTComIO {
 public:
  static constexpr int kOpenAttempts = 3;
  static constexpr int kOpenRetryWaitMs = 500;
  static constexpr size_t kDevicePathSize = 200;
  static constexpr DWORD kQueueSize = 4096;
  static constexpr int32_t kReadChunk = 1024;
  // Every line event: received character, event character, transmit empty, CTS, DSR, RLSD,
  // break, line error, ring.
  static constexpr DWORD kLineEvents = 0x1FF;

  KTComIO_win() = default;
  ~KTComIO_win() override;

  using KTComIO::Open;
  // Up to three attempts, 500 ms apart (and 500 ms after the last failed one).
  bool Open(const char* name, int32_t baudrate, int32_t dataBits, int32_t parity, int32_t stopBits,
            int32_t flowControl) override;
  bool SetBaudrate(int32_t baudrate) override;

  // Takes what the device has queued (the time-out is not used). A failing queue query (the
  // device is gone) sets the error flag and returns 0.
  int32_t ReadRaw(uint8_t* buffer, int32_t length, uint32_t timeoutMs) override;
  int32_t WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs) override;

  // The device path of a port name: the name itself when it starts with \\.\, else the name
  // behind that prefix. False when the path does not fit kDevicePathSize.
  static bool DevicePathOf(const char* name, char (&path)[kDevicePathSize]);
  // The line settings of the open codes (codes outside the accepted values: 8 data bits, no
  // parity, one stop bit, no flow control) on top of a zeroed control block.
  static DCB LineSettings(int32_t baudrate, int32_t dataBits, int32_t parity, int32_t stopBits,
                          int32_t flowControl);

 protected:
  // Waits for a line event (a received character among them), a wake-up or the quiet call.
  // A wait that the driver refuses makes the reader poll (WaitPolling) until the port is
  // opened again, said once; a wait that ends without a received character is followed by
  // one poll wait, so the reader never spins.
  void WaitForInput() override;

 private:
  bool Configure(HANDLE device, const std::string& path, const DCB& settings, int32_t baudrate);
  // How one line-event wait ended: read again at once (input, a wake-up, the quiet call), or
  // poll first (nothing came), or the driver refuses the wait.
  enum class LineWait { kReadNow, kPoll, kRefused };
  LineWait WaitForLineEvent();

  std::atomic<uint32_t> writeMsPerByte_{1};
  std::atomic<bool> lineEventsRefused_{false};
};

}  // namespace zorvane
