#include "io/win/KTComIO_win.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "io/win/WinError.h"
#include "util/debug_log.h"
#include "util/os_error.h"

namespace zorvane {
namespace {

constexpr char kDevicePrefix[] = "\\\\.\\";

}  // namespace

// Shutdown has to run here: once this destructor ends, a reader thread could no longer reach the
// ReadRaw and WaitForInput overrides.
KTComIO_win::~KTComIO_win() {
  Shutdown();
}

// snprintf returns the length it wanted to write, so a result of 200 or more means the path was
// cut off. "COM3" gives 8 characters; a bare name may have up to 195, leaving room for the
// four-character prefix and the terminator.
bool KTComIO_win::DevicePathOf(const char* name, char (&path)[kDevicePathSize]) {
  const bool prefixed = std::strncmp(name, kDevicePrefix, std::strlen(kDevicePrefix)) == 0;
  const int length = prefixed ? std::snprintf(path, sizeof path, "%s", name)
                              : std::snprintf(path, sizeof path, "%s%s", kDevicePrefix, name);
  return length >= 0 && static_cast<size_t>(length) < sizeof path;
}

DCB KTComIO_win::LineSettings(int32_t baudrate, int32_t dataBits, int32_t parity, int32_t stopBits,
                              int32_t flowControl) {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  dcb.fBinary = TRUE;
  dcb.fParity = TRUE;
  // After a line error the driver refuses further transfers until ClearCommError is called, which
  // ReadRaw does before each read.
  dcb.fAbortOnError = TRUE;
  dcb.fDtrControl = DTR_CONTROL_DISABLE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  dcb.fDsrSensitivity = FALSE;
  dcb.XonLim = 0;
  dcb.XoffLim = 0;
  dcb.BaudRate = static_cast<DWORD>(baudrate);
  // 7 stays 7, while 3 or 9 becomes 8.
  dcb.ByteSize = static_cast<BYTE>(dataBits >= 4 && dataBits <= 8 ? dataBits : 8);
  // The open's parity and stop-bit codes are the device's own numbers.
  dcb.Parity = static_cast<BYTE>(
      parity >= kComParityNone && parity <= kComParitySpace ? parity : kComParityNone);
  dcb.StopBits = static_cast<BYTE>(
      stopBits >= kComStopBitsOne && stopBits <= kComStopBitsTwo ? stopBits : kComStopBitsOne);
  // The cases throttle output alone; DTR and RTS stay disabled whichever is chosen.
  switch (flowControl) {
    case kComFlowXonXoff:
      dcb.fOutX = TRUE;  // the printer's XOFF pauses output; the port never sends XON/XOFF
      dcb.XonChar = 0x11;
      dcb.XoffChar = 0x13;
      break;
    case kComFlowCts:
      dcb.fOutxCtsFlow = TRUE;
      break;
    case kComFlowDsr:
      dcb.fOutxDsrFlow = TRUE;
      break;
    default:
      break;
  }
  return dcb;
}

// Leaves the handle open on failure; Open closes it.
bool KTComIO_win::Configure(HANDLE device, const std::string& path, const DCB& settings,
                            int32_t baudrate) {
  DWORD errors = 0;
  COMSTAT status{};
  if (!::ClearCommError(device, &errors, &status)) {
    ReportWinError("ClearCommError", path, ::GetLastError());
    return false;
  }
  if (!::SetupComm(device, kQueueSize, kQueueSize)) {
    ReportWinError("SetupComm", path, ::GetLastError());
    return false;
  }
  // The two total read time-outs must stay zero, since MAXDWORD makes a read return at once only
  // in combination with them.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;  // a read returns at once with what is queued
  // The driver allows the constant plus this value times the byte count: with 2000 ms and 2 ms per
  // byte, 500 bytes get 3000 ms.
  timeouts.WriteTotalTimeoutMultiplier = WriteMsPerByte(baudrate);
  timeouts.WriteTotalTimeoutConstant = kWriteTimeoutConstantMs;
  if (!::SetCommTimeouts(device, &timeouts)) {
    ReportWinError("SetCommTimeouts", path, ::GetLastError());
    return false;
  }
  DCB dcb = settings;
  if (!::SetCommState(device, &dcb)) {
    ReportWinError("SetCommState", path, ::GetLastError());
    return false;
  }
  // Discards input that was queued before the new line settings took effect, so the reader does
  // not start with it.
  if (!::PurgeComm(device, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR)) {
    ReportWinError("PurgeComm", path, ::GetLastError());
    return false;
  }
  // WaitCommEvent reports only events in this mask, so it must be set before the reader starts.
  if (!::SetCommMask(device, kLineEvents)) {
    ReportWinError("SetCommMask", path, ::GetLastError());
    return false;
  }
  return true;
}

bool KTComIO_win::Open(const char* name, int32_t baudrate, int32_t dataBits, int32_t parity,
                       int32_t stopBits, int32_t flowControl) {
  ResetStateFlags();
  if (name == nullptr || *name == '\0') {
    ReportFailure(ErrorCode::kBadArgument, "KTComIO_win Open", "no port name given");
    return false;
  }
  char path[kDevicePathSize] = {};
  if (!DevicePathOf(name, path)) {
    ReportFailure(ErrorCode::kBadArgument, "KTComIO_win Open",
                  "the port name is too long (" + std::to_string(std::strlen(name)) + " bytes)");
    return false;
  }
  if (!PrepareWakeups()) return false;

  HANDLE device = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < kOpenAttempts && device == INVALID_HANDLE_VALUE; ++attempt) {
    device = OpenDevice(path);
    if (device == INVALID_HANDLE_VALUE) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kOpenRetryWaitMs));
    }
  }
  if (device == INVALID_HANDLE_VALUE) return false;

  if (!Configure(device, path, LineSettings(baudrate, dataBits, parity, stopBits, flowControl),
                 baudrate)) {
    ::CloseHandle(device);
    return false;
  }
  writeMsPerByte_ = WriteMsPerByte(baudrate);
  lineEventsRefused_ = false;
  AttachDevice(device, path);
  SetOpened(true);
  return StartReaderOrRelease(kReadChunk);
}

bool KTComIO_win::SetBaudrate(int32_t baudrate) {
  if (baudrate <= 0) return false;
  DeviceUse use(*this);
  if (!use) return false;
  // Starts from the settings in force, so that data bits, parity, stop bits and flow control
  // survive the change of rate.
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!::GetCommState(use.handle(), &dcb)) {
    ReportWinError("GetCommState", DevicePath(), ::GetLastError());
    return false;
  }
  dcb.BaudRate = static_cast<DWORD>(baudrate);
  if (!::SetCommState(use.handle(), &dcb)) {
    ReportWinError(("SetCommState " + std::to_string(baudrate) + " baud").c_str(), DevicePath(),
                   ::GetLastError());
    return false;
  }
  return true;
}

// With 10 bytes queued and room for 1024 it reads 10; with 3000 queued it reads 1024 and leaves
// the rest for the next call.
int32_t KTComIO_win::ReadRaw(uint8_t* buffer, int32_t length, uint32_t timeoutMs) {
  DWORD queued = 0;
  {
    DeviceUse use(*this);
    if (!use) return 0;  // being closed: the reader's checks end it
    DWORD errors = 0;
    COMSTAT status{};
    // Does two jobs: it lifts the stop that a line error causes and delivers the queue count.
    if (!::ClearCommError(use.handle(), &errors, &status)) {
      ReportWinError("ClearCommError", DevicePath(), ::GetLastError());
      SetError(true);
      return 0;
    }
    queued = status.cbInQue;
  }
  const int32_t wanted = static_cast<int32_t>(std::min<DWORD>(queued, static_cast<DWORD>(length)));
  if (wanted <= 0) return 0;
  return AsyncFileIOBase_win::ReadRaw(buffer, wanted, timeoutMs);
}

int32_t KTComIO_win::WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs) {
  return AsyncFileIOBase_win::WriteRaw(data, length,
                                       WriteTimeoutMs(writeMsPerByte_, length, timeoutMs));
}

void KTComIO_win::WaitForInput() {
  if (lineEventsRefused_ || WaitForLineEvent() != LineWait::kReadNow) WaitPolling();
}

KTComIO_win::LineWait KTComIO_win::WaitForLineEvent() {
  DeviceUse use(*this);
  if (!use) return LineWait::kPoll;  // being closed: the wake-up is set, the wait ends at once
  const HANDLE device = use.handle();
  OVERLAPPED ov{};
  ov.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (ov.hEvent == nullptr) return LineWait::kPoll;
  DWORD events = 0;
  LineWait result = LineWait::kPoll;
  if (::WaitCommEvent(device, &events, &ov)) {
    // Completed at once: only a received character is worth reading again for.
    if ((events & (EV_RXCHAR | EV_RXFLAG)) != 0) result = LineWait::kReadNow;
  } else if (const DWORD error = ::GetLastError(); error != ERROR_IO_PENDING) {
    // Wine's driver refuses the modem-line events on a pseudo-terminal (error 50); a device
    // that is gone fails the next queue query, which closes the port.
    lineEventsRefused_ = true;
    debug::Printf(
        "KTComIO_win %s: the driver cannot wait for line events (WaitCommEvent: %lu %s); "
        "polling the input queue instead\n",
        DevicePath().c_str(), static_cast<unsigned long>(error), SystemMessage(error).c_str());
    result = LineWait::kRefused;
  } else {
    // A character that arrived before the wait began raises no event: look at the queue.
    DWORD errors = 0;
    COMSTAT status{};
    const bool queued = ::ClearCommError(device, &errors, &status) && status.cbInQue > 0;
    DWORD transferred = 0;
    DWORD waitError = 0;
    const int limit = ReaderWaitMs();
    const Wait wait = queued ? Wait::kWoken
                             : AwaitTransfer(device, ov, ReadWake(),
                                             limit < 0 ? INFINITE : static_cast<DWORD>(limit),
                                             transferred, waitError);
    if (wait != Wait::kCompleted) CancelTransfer(device, ov);
    if (queued || (wait == Wait::kCompleted && (events & (EV_RXCHAR | EV_RXFLAG)) != 0)) {
      result = LineWait::kReadNow;
    } else if (wait == Wait::kWoken || wait == Wait::kTimedOut) {
      // Woken or the quiet call due: the reader decides at once, without a poll wait. A
      // wake-up that ends no wait (a new quiet-call limit, a cleared cancel flag) is reset;
      // one that does stays set for the reader's checks and the next reads.
      if (wait == Wait::kWoken && !StopRequested() && !IsReadCancel() && !Closing() && IsOpened()) {
        ::ResetEvent(ReadWake());
      }
      result = LineWait::kReadNow;
    }
  }
  ::CloseHandle(ov.hEvent);
  return result;
}

}  // namespace zorvane
