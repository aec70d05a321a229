#include "io/win/AsyncFileIOBase_win.h"

#include <algorithm>

#include "io/win/WinError.h"
#include "util/clock.h"
#include "util/debug_log.h"
#include "util/last_error.h"
#include "util/wide_text.h"

namespace zorvane {
namespace {

// An overlapped record with its own manual-reset completion event, closed on every path.
struct OverlappedTransfer {
  OVERLAPPED ov{};
  // Manual reset, because the wait and GetOverlappedResult both look at this event: an auto-reset
  // event could be used up by the first and leave the second blocked.
  OverlappedTransfer() { ov.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }
  ~OverlappedTransfer() {
    if (ov.hEvent != nullptr) ::CloseHandle(ov.hEvent);
  }
  OverlappedTransfer(const OverlappedTransfer&) = delete;
  OverlappedTransfer& operator=(const OverlappedTransfer&) = delete;
  explicit operator bool() const { return ov.hEvent != nullptr; }
};

// A negative limit means no limit: -1 becomes INFINITE, 250 stays 250 ms.
DWORD WaitLimit(int limitMs) {
  return limitMs < 0 ? INFINITE : static_cast<DWORD>(limitMs);
}

}  // namespace

AsyncFileIOBase_win::~AsyncFileIOBase_win() {
  // The most-derived port has normally done this already (Shutdown).
  ReleaseDevice();
  // Closed only after ReleaseDevice, since a transfer still inside the device may be waiting on
  // these events.
  for (HANDLE* wake : {&readWake_, &writeWake_}) {
    if (*wake != nullptr) ::CloseHandle(*wake);
    *wake = nullptr;
  }
}

HANDLE AsyncFileIOBase_win::OpenDevice(const std::string& path) {
  std::wstring widePath;
  if (!WideFromUtf8(path.c_str(), widePath)) {
    ReportWinError("CreateFile", path, ERROR_NO_UNICODE_TRANSLATION);
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE handle = ::CreateFileW(widePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) ReportWinError("CreateFile", path, ::GetLastError());
  return handle;
}

// Must succeed before a transfer starts, because AwaitTransfer waits on these handles without a
// null check. Existing events are reset because the last ReleaseDevice left them set. If the
// second creation fails, the first event is kept for the next attempt.
bool AsyncFileIOBase_win::PrepareWakeups() {
  for (HANDLE* wake : {&readWake_, &writeWake_}) {
    if (*wake != nullptr) {
      ::ResetEvent(*wake);
      continue;
    }
    *wake = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (*wake == nullptr) {
      ReportWinError("CreateEvent", "", ::GetLastError());
      return false;
    }
  }
  return true;
}

void AsyncFileIOBase_win::AttachDevice(HANDLE handle, const std::string& path) {
  device_.Attach(handle, path);
}

std::string AsyncFileIOBase_win::DevicePath() {
  return device_.Path();
}

void AsyncFileIOBase_win::ReleaseDevice() {
  StopReader();
  device_.Release(
      [this] {
        if (readWake_ != nullptr) ::SetEvent(readWake_);
        if (writeWake_ != nullptr) ::SetEvent(writeWake_);
      },
      [](HANDLE device) { ::CloseHandle(device); });
}

bool AsyncFileIOBase_win::StartReaderOrRelease(int32_t chunk) {
  if (StartReader(chunk)) return true;
  ReleaseDevice();
  SetOpened(false);
  return false;
}

void AsyncFileIOBase_win::Shutdown() {
  StopThreads();
  ReleaseDevice();
}

void AsyncFileIOBase_win::DoClose() {
  SetReadCancel(true);  // a read waiting in the reader ends at once
  ReleaseDevice();
}

void AsyncFileIOBase_win::WakeReader() {
  if (readWake_ != nullptr) ::SetEvent(readWake_);
}

void AsyncFileIOBase_win::WaitForInput() {
  WaitPolling();
}

void AsyncFileIOBase_win::WaitPolling() {
  if (readWake_ == nullptr) return;
  DWORD wait = pollMs_;
  const int limit = ReaderWaitMs();
  if (limit >= 0) wait = std::min<DWORD>(wait, static_cast<DWORD>(limit));
  polling_ = true;
  const DWORD signalled = ::WaitForSingleObject(readWake_, wait);
  polling_ = false;
  if (signalled == WAIT_TIMEOUT) {
    pollMs_ = std::min<DWORD>(pollMs_ * 2, kMaxPollMs);
  } else if (signalled == WAIT_OBJECT_0 && IsOpened() && !Closing() && !IsReadCancel() &&
             !StopRequested()) {
    // A wake-up that ends no wait (a write, a new quiet-call limit): the reader looks again.
    ::ResetEvent(readWake_);
  }
}

// Acts only on flags that are set. Clearing a flag leaves its event as it was, and the read or
// write loop resets it later. The events are null until the first opening.
void AsyncFileIOBase_win::CancelRequested() {
  if (IsReadCancel() && readWake_ != nullptr) ::SetEvent(readWake_);
  if (IsWriteCancel() && writeWake_ != nullptr) ::SetEvent(writeWake_);
}

AsyncFileIOBase_win::Wait AsyncFileIOBase_win::AwaitTransfer(HANDLE device, OVERLAPPED& ov,
                                                             HANDLE wake, DWORD timeoutMs,
                                                             DWORD& transferred, DWORD& error) {
  // The completion event comes first because the lowest signalled index is reported: a transfer
  // that finishes together with a wake-up counts as completed and keeps its data.
  const HANDLE events[2] = {ov.hEvent, wake};
  const DWORD signalled = ::WaitForMultipleObjects(2, events, FALSE, timeoutMs);
  if (signalled == WAIT_OBJECT_0) {
    // FALSE, as the signalled event already says the transfer has ended; only its count or error
    // is fetched.
    if (::GetOverlappedResult(device, &ov, &transferred, FALSE)) return Wait::kCompleted;
    error = ::GetLastError();
    return Wait::kFailed;
  }
  if (signalled == WAIT_OBJECT_0 + 1) return Wait::kWoken;
  if (signalled == WAIT_TIMEOUT) return Wait::kTimedOut;
  error = ::GetLastError();
  return Wait::kFailed;
}

DWORD AsyncFileIOBase_win::CancelTransfer(HANDLE device, OVERLAPPED& ov) {
  ::CancelIoEx(device, &ov);
  DWORD transferred = 0;
  // Waits for the cancelled transfer: its record and buffer must outlive it. A transfer that
  // completed just before the cancel keeps its count; a cancelled one reports what it moved.
  ::GetOverlappedResult(device, &ov, &transferred, TRUE);
  return transferred;
}

int32_t AsyncFileIOBase_win::ReadRaw(uint8_t* buffer, int32_t length, uint32_t /*timeoutMs*/) {
  if (buffer == nullptr || length <= 0) return 0;
  int32_t result = -1;
  {
    DeviceUse use(*this);
    if (!use) {
      debug::Printf("Read exit on closed\r\n");
    } else {
      OverlappedTransfer transfer;
      if (!transfer) {
        debug::Printf("CreateEvent failed");
        return 0;
      }
      const HANDLE device = use.handle();
      DWORD transferred = 0;
      if (::ReadFile(device, buffer, static_cast<DWORD>(length), &transferred, &transfer.ov)) {
        result = static_cast<int32_t>(transferred);
      } else if (const DWORD started = ::GetLastError(); started != ERROR_IO_PENDING) {
        debug::Printf("Read failed on error %d\r\n", static_cast<int>(started));
        ReportWinError("ReadFile", DevicePath(), started);
      } else {
        for (;;) {
          if (!IsOpened() || Closing()) {
            debug::Printf("Read exit on closed\r\n");
            CancelTransfer(device, transfer.ov);
            result = -1;
            break;
          }
          if (IsReadCancel() || StopRequested()) {
            result = static_cast<int32_t>(CancelTransfer(device, transfer.ov));
            debug::Printf("Read canceled by application. Readed bytes %d.\r\n", result);
            break;
          }
          DWORD error = 0;
          const Wait wait = AwaitTransfer(device, transfer.ov, readWake_, WaitLimit(ReaderWaitMs()),
                                          transferred, error);
          if (wait == Wait::kCompleted) {
            result = static_cast<int32_t>(transferred);
            break;
          }
          if (wait == Wait::kTimedOut) {  // the reader's quiet call is due
            result = static_cast<int32_t>(CancelTransfer(device, transfer.ov));
            break;
          }
          if (wait == Wait::kFailed) {
            debug::Printf("Read failed on error %d\r\n", static_cast<int>(error));
            ReportWinError("ReadFile", DevicePath(), error);
            CancelTransfer(device, transfer.ov);
            break;
          }
          // Woken: the checks above end the read when it must end; otherwise the wake-up was
          // for a new quiet-call limit or left over from a cancel flag cleared again.
          ::ResetEvent(readWake_);
        }
      }
    }
  }
  if (result == -1) SetError(true);
  if (result > 0) pollMs_ = kMinPollMs;
  return result;
}

int32_t AsyncFileIOBase_win::WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs) {
  if (length < 0 || (data == nullptr && length > 0)) return -1;
  if (length == 0) return 0;
  // A reply may follow what is written: a polling reader looks for it soon.
  pollMs_ = kMinPollMs;
  if (polling_) WakeReader();
  DeviceUse use(*this);
  if (!use) {
    debug::Printf("Write exit on closed\r\n");
    last_error::Set(ErrorCode::kPortClosed, "write: the port is closed");
    return -1;
  }
  OverlappedTransfer transfer;
  if (!transfer) {
    debug::Printf("CreateEvent failed");
    return 0;
  }
  const HANDLE device = use.handle();
  DWORD transferred = 0;
  if (::WriteFile(device, data, static_cast<DWORD>(length), &transferred, &transfer.ov)) {
    return static_cast<int32_t>(transferred);
  }
  if (const DWORD started = ::GetLastError(); started != ERROR_IO_PENDING) {
    debug::Printf("Write failed on error %d\r\n", static_cast<int>(started));
    ReportWinError("WriteFile", DevicePath(), started);
    return -1;
  }
  const uint64_t deadline = MonotonicMs() + timeoutMs;
  for (;;) {
    if (!IsOpened() || Closing()) {
      debug::Printf("Write exit on closed\r\n");
      CancelTransfer(device, transfer.ov);
      last_error::Set(ErrorCode::kPortClosed,
                      "write " + DevicePath() + ": the port closed during the write");
      return -1;
    }
    const uint64_t now = MonotonicMs();
    if (now >= deadline) {
      const int32_t written = static_cast<int32_t>(CancelTransfer(device, transfer.ov));
      debug::Printf("Write canceled on timeout %d. Writted bytes %d.\r\n",
                    static_cast<int>(timeoutMs), written);
      last_error::Set(ErrorCode::kTimeout,
                      "write " + DevicePath() + ": timed out after " + std::to_string(timeoutMs) +
                          " ms with " + std::to_string(written) + " of " + std::to_string(length) +
                          " bytes written (the device accepts no more data: flow control, paper "
                          "or cable?)");
      return written;
    }
    if (IsWriteCancel()) {
      const int32_t written = static_cast<int32_t>(CancelTransfer(device, transfer.ov));
      debug::Printf("Write canceled by application. Writted bytes %d.\r\n", written);
      last_error::Set(ErrorCode::kCancelled, "write " + DevicePath() + ": cancelled after " +
                                                 std::to_string(written) + " of " +
                                                 std::to_string(length) + " bytes");
      return written;
    }
    DWORD error = 0;
    const DWORD left = static_cast<DWORD>(std::min<uint64_t>(deadline - now, INFINITE - 1));
    const Wait wait = AwaitTransfer(device, transfer.ov, writeWake_, left, transferred, error);
    if (wait == Wait::kCompleted) return static_cast<int32_t>(transferred);
    if (wait == Wait::kFailed) {
      debug::Printf("Write failed on error %d\r\n", static_cast<int>(error));
      ReportWinError("WriteFile", DevicePath(), error);
      CancelTransfer(device, transfer.ov);
      return -1;
    }
    // Woken or timed out: the checks above decide. A wake-up left over from a cleared
    // write-cancel is reset.
    if (wait == Wait::kWoken) ::ResetEvent(writeWake_);
  }
}

}  // namespace zorvane
