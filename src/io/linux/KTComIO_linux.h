// The serial port on Linux: a tty device (/dev/ttyS0, /dev/ttyUSB0, a pty) opened exclusively,
// in raw mode with the caller's line settings, read by the background reader and written with
// a time-out that also grows with the data: 2000 ms plus a per-byte allowance from the baud
// rate, never later than the caller's time-out.
#pragma once

#include <atomic>
#include <cstdint>

#include "io/KTComIO.h"
#include "io/linux/AsyncFileIOBase_linux.h"

namespace zorvane {

class KTComIO_linux : public AsyncFileIOBase_linux, public KTComIO {
 public:
  static constexpr int kOpenAttempts = 3;
  static constexpr int kOpenRetryWaitMs = 500;
  static constexpr size_t kDevicePathSize = 200;
  static constexpr int32_t kReadChunk = 1024;

  KTComIO_linux() = default;
  ~KTComIO_linux() override;

  using KTComIO::Open;
  // A name that does not begin with "/dev/" gets that prefix ("ttyUSB0" opens /dev/ttyUSB0).
  // Up to three attempts, 500 ms apart (and 500 ms after the last failed one). Line settings
  // that Linux cannot provide (4 data bits, output paced by DSR) make the open fail; one and a
  // half stop bits become two. Each refusal and substitution is said on the debug channel.
  bool Open(const char* name, int32_t baudrate, int32_t dataBits, int32_t parity, int32_t stopBits,
            int32_t flowControl) override;
  bool SetBaudrate(int32_t baudrate) override;

  // Takes what the device has queued, never waiting for more (the time-out is not used). A
  // failing queue query (the device is gone) sets the error flag and returns 0.
  int32_t ReadRaw(uint8_t* buffer, int32_t length, uint32_t timeoutMs) override;
  int32_t WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs) override;

 private:
  // Set at open from the baud rate; a later SetBaudrate leaves it as it was.
  std::atomic<uint32_t> writeMsPerByte_{1};
};

}  // namespace zorvane
