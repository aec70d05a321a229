// Line settings of a serial device through termios2, which takes any baud rate (BOTHER). Kept
// apart because the kernel's termios2 header cannot be used beside <termios.h>.
#pragma once

#include <cstdint>

namespace zorvane::serial_line {

struct Settings {
  int32_t baudrate = 9600;
  int32_t dataBits = 8;  // 5..8
  int32_t parity = 0;    // a ComParity code
  bool twoStopBits = false;
  int32_t flowControl = 0;  // kComFlowNone, kComFlowXonXoff or kComFlowCts
};

// Maps the serial open's codes to settings Linux can apply: unknown codes mean 8 data bits, no
// parity, one stop bit, no flow control; one and a half stop bits become two. False for a
// setting the kernel has no mode for (4 data bits, output paced by DSR) and for a baud rate
// below 1. Refusals and substitutions are said on the debug channel.
bool FromOpenCodes(int32_t baudrate, int32_t dataBits, int32_t parity, int32_t stopBits,
                   int32_t flowControl, Settings& settings);

// The fields of a termios2 record that the settings touch, with the kernel's flag values.
struct LineFlags {
  uint32_t iflag = 0;
  uint32_t oflag = 0;
  uint32_t cflag = 0;
  uint32_t lflag = 0;
  uint32_t ispeed = 0;
  uint32_t ospeed = 0;
  uint8_t vmin = 0;
  uint8_t vtime = 0;
  uint8_t vstart = 0;
  uint8_t vstop = 0;
};

// Turns a device's current flags into raw mode with the settings: no input or output
// processing, no echo, no signals, reads return at once with what is queued; the receiver on
// and modem control lines ignored (CLOCAL); parity checked when there is parity; XON/XOFF
// paces output only (IXON, never IXOFF); CTS flow control is CRTSCTS; the baud rate in both
// directions as a number (BOTHER).
void Compose(const Settings& settings, LineFlags& line);

// Reads the device's current flags. False with errno set when it is not a tty.
bool Read(int fd, LineFlags& line);

// Reads the device's flags, composes, writes them back. False with errno set when the device
// refuses (not a tty, or rejected settings).
bool Apply(int fd, const Settings& settings);

// Drops DTR, and RTS unless CTS flow control (which drives RTS) is on. Devices without modem
// lines (ptys) are left as they are.
void DropModemLines(int fd, int32_t flowControl);

// Changes the baud rate and nothing else. False with errno set on failure.
bool SetSpeed(int fd, int32_t baudrate);

}  // namespace zorvane::serial_line
