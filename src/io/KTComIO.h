// The serial port as the port handle sees it: opening with line settings and changing the baud
// rate. In this class the operations report failure; the platform's serial port implements them.
#pragma once

#include <atomic>
#include <cstdint>

#include "io/KTThreadIO.h"

namespace zorvane {

// Parity codes of the serial open.
enum ComParity : int32_t {
  kComParityNone = 0,
  kComParityOdd = 1,
  kComParityEven = 2,
  kComParityMark = 3,
  kComParitySpace = 4,
};

// Stop-bit codes of the serial open.
enum ComStopBits : int32_t {
  kComStopBitsOne = 0,
  kComStopBitsOneAndHalf = 1,
  kComStopBitsTwo = 2,
};

// Flow-control codes of the serial open. Input flow control is never asked for.
enum ComFlowControl : int32_t {
  kComFlowNone = 0,
  kComFlowXonXoff = 1,  // output paused by XOFF (0x13) and resumed by XON (0x11) from the printer
  kComFlowCts = 2,      // output paced by CTS
  kComFlowDsr = 3,      // output paced by DSR
};

class KTComIO : public virtual KTThreadIO {
 public:
  static constexpr int32_t kDefaultBaudrate = 9600;
  static constexpr int32_t kDefaultDataBits = 8;

  using KTIO::Open;
  // The port interface's open: 9600 baud, 8 data bits, no parity, one stop bit, no flow control.
  bool Open(const char* name) override;
  // Opens with the given line settings; codes outside the accepted values mean 8 data bits, no
  // parity, one stop bit and no flow control. In this class: resets the state flags, false.
  virtual bool Open(const char* name, int32_t baudrate, int32_t dataBits, int32_t parity,
                    int32_t stopBits, int32_t flowControl);
  // The same with a UTF-16 name.
  bool Open(const char16_t* wideName, int32_t baudrate, int32_t dataBits, int32_t parity,
            int32_t stopBits, int32_t flowControl);
  // Changes only the baud rate of the open port. In this class: false.
  virtual bool SetBaudrate(int32_t baudrate);

  // The line as received bytes arrive on it: its rate (0 while unknown) and the longest pause
  // the device itself may put between the bytes of one burst the printer sent (a USB adapter
  // hands its bytes on when its latency timer runs out). What waits for the rest of a status
  // packet waits that long.
  int32_t LineRate() const { return lineRate_; }
  uint32_t BurstGapMs() const { return burstGapMs_; }

  // The time-out of a serial write, as the platforms' serial ports apply it: 2000 ms plus a
  // per-byte allowance from the baud rate set at open.
  static constexpr uint32_t kWriteTimeoutConstantMs = 2000;
  // Milliseconds per byte that a write may take at `baudrate`, on top of the constant.
  static uint32_t WriteMsPerByte(int32_t baudrate);
  // The time-out of one write: the constant plus the per-byte allowance, or the caller's
  // time-out when that is earlier.
  static uint32_t WriteTimeoutMs(uint32_t msPerByte, int32_t length, uint32_t callerTimeoutMs);

 protected:
  void NoteLineRate(int32_t rate) { lineRate_ = rate; }
  void NoteBurstGap(uint32_t ms) { burstGapMs_ = ms; }

 private:
  std::atomic<int32_t> lineRate_{0};
  std::atomic<uint32_t> burstGapMs_{0};
};

}  // namespace zorvane
