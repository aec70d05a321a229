// Only the kernel's termios2 definitions here: <termios.h> would clash with them.
#include "io/linux/SerialLine.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include "io/KTComIO.h"
#include "util/debug_log.h"
#include "util/os_error.h"

namespace zorvane::serial_line {
namespace {

// FromOpenCodes has already narrowed the value to 5..8, so the default branch stands for 8; any
// other value passed to Compose directly would also give CS8.
tcflag_t SizeFlag(int32_t dataBits) {
  switch (dataBits) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    default:
      return CS8;
  }
}

// Shared by Compose and SetSpeed. The old rate codes must go first, because BOTHER is one value
// within the CBAUD field and leftover bits would form another code. CIBAUD holds the same code for
// input, shifted by IBSHIFT. With BOTHER in both places the kernel takes the rates from ispeed and
// ospeed, so 250000 is stored as plain 250000 in each.
void SetAnySpeed(LineFlags& line, int32_t baudrate) {
  line.cflag &= ~(CBAUD | CIBAUD);
  line.cflag |= BOTHER | (BOTHER << IBSHIFT);
  line.ispeed = static_cast<uint32_t>(baudrate);
  line.ospeed = static_cast<uint32_t>(baudrate);
}

LineFlags FromKernel(const termios2& kernel) {
  LineFlags line;
  line.iflag = kernel.c_iflag;
  line.oflag = kernel.c_oflag;
  line.cflag = kernel.c_cflag;
  line.lflag = kernel.c_lflag;
  line.ispeed = kernel.c_ispeed;
  line.ospeed = kernel.c_ospeed;
  line.vmin = kernel.c_cc[VMIN];
  line.vtime = kernel.c_cc[VTIME];
  line.vstart = kernel.c_cc[VSTART];
  line.vstop = kernel.c_cc[VSTOP];
  return line;
}

// Overwrites just the fields LineFlags carries. The line discipline and the other control
// characters keep what `kernel` already holds, so callers pass the record they read with TCGETS2,
// not a blank one.
void ToKernel(const LineFlags& line, termios2& kernel) {
  kernel.c_iflag = line.iflag;
  kernel.c_oflag = line.oflag;
  kernel.c_cflag = line.cflag;
  kernel.c_lflag = line.lflag;
  kernel.c_ispeed = line.ispeed;
  kernel.c_ospeed = line.ospeed;
  kernel.c_cc[VMIN] = line.vmin;
  kernel.c_cc[VTIME] = line.vtime;
  kernel.c_cc[VSTART] = line.vstart;
  kernel.c_cc[VSTOP] = line.vstop;
}

}  // namespace

// Fills `settings` as the checks go, so a refusal can leave it half written: flow control 3 is
// refused after the speed, size, parity and stop bits are stored. Callers use it only after true.
bool FromOpenCodes(int32_t baudrate, int32_t dataBits, int32_t parity, int32_t stopBits,
                   int32_t flowControl, Settings& settings) {
  // A mode the kernel lacks is refused rather than imitated: the line would be framed or paced
  // otherwise than the printer expects.
  if (baudrate <= 0) {
    ReportFailure(ErrorCode::kBadArgument, "KTComIO_linux Open",
                  "baud rate " + std::to_string(baudrate) + " is not valid");
    return false;
  }
  settings.baudrate = baudrate;

  if (dataBits == 4) {
    ReportFailure(ErrorCode::kNotSupported, "KTComIO_linux Open",
                  "4 data bits are not supported on Linux");
    return false;
  }
  // The refusal above covers 4 alone; other values outside the range fall back, so 7 stays 7 while
  // 0 or 9 becomes 8.
  settings.dataBits = dataBits >= 5 && dataBits <= 8 ? dataBits : 8;

  settings.parity = parity >= kComParityNone && parity <= kComParitySpace ? parity : 0;

  if (stopBits == kComStopBitsOneAndHalf) {
    debug::Printf(
        "KTComIO_linux Open: one and a half stop bits are not supported on Linux, "
        "using two\n");
  }
  settings.twoStopBits = stopBits == kComStopBitsOneAndHalf || stopBits == kComStopBitsTwo;

  if (flowControl == kComFlowDsr) {
    ReportFailure(ErrorCode::kNotSupported, "KTComIO_linux Open",
                  "flow control 3 (output paced by DSR) is not supported on Linux");
    return false;
  }
  settings.flowControl =
      flowControl == kComFlowXonXoff || flowControl == kComFlowCts ? flowControl : kComFlowNone;
  return true;
}

// Clears every bit it decides on before setting any, since `line` starts with whatever the last
// user of the device left there: a stale PARODD would turn even parity into odd, a stale CRTSCTS
// would hold output back. Bits outside the masks survive.
void Compose(const Settings& settings, LineFlags& line) {
  line.iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IXON | IXOFF |
                  IXANY | IMAXBEL | INPCK | IGNPAR);
  line.oflag &= ~OPOST;
  line.lflag &= ~(ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN);
  line.cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | HUPCL);
  line.cflag |= CREAD | CLOCAL | SizeFlag(settings.dataBits);
  // With both at 0 a read on an empty queue returns 0 bytes instead of waiting, so a result of 0
  // does not mean the device is gone.
  line.vmin = 0;
  line.vtime = 0;

  switch (settings.parity) {
    case kComParityOdd:
      line.cflag |= PARENB | PARODD;
      break;
    case kComParityEven:
      line.cflag |= PARENB;
      break;
    // CMSPAR makes the parity bit constant, and PARODD then picks its value: 1 with it (mark), 0
    // without it (space).
    case kComParityMark:
      line.cflag |= PARENB | CMSPAR | PARODD;
      break;
    case kComParitySpace:
      line.cflag |= PARENB | CMSPAR;
      break;
    default:
      break;
  }
  if (settings.parity != kComParityNone) line.iflag |= INPCK;
  if (settings.twoStopBits) line.cflag |= CSTOPB;

  if (settings.flowControl == kComFlowXonXoff) {
    line.iflag |= IXON;
    // The XON and XOFF characters are set here because the device may have been given others
    // earlier; without XON/XOFF flow control they stay as read.
    line.vstart = 0x11;
    line.vstop = 0x13;
  } else if (settings.flowControl == kComFlowCts) {
    line.cflag |= CRTSCTS;
  }

  SetAnySpeed(line, settings.baudrate);
}

bool Read(int fd, LineFlags& line) {
  termios2 kernel{};
  if (::ioctl(fd, TCGETS2, &kernel) != 0) return false;
  line = FromKernel(kernel);
  return true;
}

// Works on a single record from read to write, so fields outside LineFlags return to the device
// unchanged. TCSETS2 takes effect at once, without waiting for queued output to be sent.
bool Apply(int fd, const Settings& settings) {
  termios2 kernel{};
  if (::ioctl(fd, TCGETS2, &kernel) != 0) return false;
  LineFlags line = FromKernel(kernel);
  Compose(settings, line);
  ToKernel(line, kernel);
  return ::ioctl(fd, TCSETS2, &kernel) == 0;
}

// TIOCMBIC clears the lines named in the mask and leaves the rest, so under CTS flow control the
// mask is DTR alone and RTS remains with the driver.
void DropModemLines(int fd, int32_t flowControl) {
  int lines = TIOCM_DTR;
  if (flowControl != kComFlowCts) lines |= TIOCM_RTS;
  ::ioctl(fd, TIOCMBIC, &lines);  // ptys have no modem lines: nothing to drop
}

bool SetSpeed(int fd, int32_t baudrate) {
  termios2 kernel{};
  if (::ioctl(fd, TCGETS2, &kernel) != 0) return false;
  LineFlags line = FromKernel(kernel);
  SetAnySpeed(line, baudrate);
  ToKernel(line, kernel);
  return ::ioctl(fd, TCSETS2, &kernel) == 0;
}

}  // namespace zorvane::serial_line
