#include "io/KTIOBase.h"

#include <algorithm>

#include "io/KTFilter.h"
#include "util/last_error.h"

namespace zorvane {

void KTIOBase::SetReceivedCallback(ReceivedCallback function, void* context) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  received_ = {function, context};
}

void KTIOBase::SetWrittenCallback(WrittenCallback function, void* context) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  written_ = {function, context};
}

void KTIOBase::SetClosedCallback(ClosedCallback function, void* context) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  closed_ = {function, context};
}

void KTIOBase::SetQuietCallback(QuietCallback function, void* context) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  quiet_ = {function, context};
}

bool KTIOBase::CallWhenQuiet(uint32_t /*quietMs*/) {
  return false;
}

void KTIOBase::CallQuietCallback() {
  CallbackSlot<QuietCallback> quiet;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    quiet = quiet_;
  }
  if (quiet.function != nullptr) quiet.function(quiet.context);
}

void KTIOBase::SetWriteFilter(KTFilter* filter) {
  writeFilter_ = filter;
}

KTFilter* KTIOBase::GetWriteFilter() const {
  return writeFilter_;
}

bool KTIOBase::Open(const char* /*name*/) {
  ResetStateFlags();
  // The reset has just cleared the opened flag, so a port that does not override this reports
  // false.
  return IsOpened();
}

void KTIOBase::DoClose() {}

void KTIOBase::Close() {
  int32_t runningBefore;
  {
    std::lock_guard<std::recursive_mutex> lock(closeMutex_);
    runningBefore = closeNesting_++;
  }
  if (runningBefore == 0 && IsOpened()) {
    closeDelivered_ = true;
    DoClose();
    SetOpened(false);
    CallbackSlot<ClosedCallback> closed;
    {
      std::lock_guard<std::mutex> lock(callbackMutex_);
      closed = closed_;
    }
    if (closed.function != nullptr) closed.function(closed.context);
  }
  std::lock_guard<std::recursive_mutex> lock(closeMutex_);
  --closeNesting_;
}

void KTIOBase::NoteLostAtClose(const std::string& reason) {
  closeDelivered_ = false;
  last_error::Set(ErrorCode::kWriteFailed, reason);
}

void KTIOBase::SkipAvailable() {}

int32_t KTIOBase::WriteRaw(const uint8_t*, int32_t, uint32_t) {
  return -1;
}

int32_t KTIOBase::Write(const uint8_t* data, int32_t length, uint32_t timeoutMs) {
  if (WriteRefused()) {
    last_error::Set(ErrorCode::kPortClosed,
                    opened_ ? "write: the port refuses writes after an error or a cancel"
                            : "write: the port is not open");
    return -1;
  }
  if (length < 0 || (data == nullptr && length > 0)) return -1;

  int32_t result;
  KTFilter* filter = writeFilter_;
  if (filter == nullptr) {
    result = WriteRaw(data, length, timeoutMs);
  } else {
    int32_t outLength = 0;
    FilteredBuffer out = filter->Transform(data, length, &outLength);
    if (!out) return 0;
    if (outLength == 0) {
      result = 0;
    } else {
      const int32_t written = WriteRaw(out.get(), outLength, timeoutMs);
      result = written == outLength ? length : std::min(written, length);
    }
  }

  if (result > 0) {
    CallbackSlot<WrittenCallback> written;
    {
      std::lock_guard<std::mutex> lock(callbackMutex_);
      written = written_;
    }
    if (written.function != nullptr) written.function(data, result, written.context);
  }
  return result;
}

int32_t KTIOBase::ReadRaw(uint8_t*, int32_t, uint32_t) {
  return -1;
}

int32_t KTIOBase::Read(uint8_t* buffer, int32_t length, uint32_t timeoutMs) {
  if (ReadRefused()) return -1;
  if (length < 0 || (buffer == nullptr && length > 0)) return -1;
  const int32_t count = ReadRaw(buffer, length, timeoutMs);
  // The received callback is not called for an error or an empty read.
  if (count > 0) {
    CallbackSlot<ReceivedCallback> received;
    {
      std::lock_guard<std::mutex> lock(callbackMutex_);
      received = received_;
    }
    if (received.function != nullptr) received.function(buffer, count, received.context);
  }
  return count;
}

int32_t KTIOBase::ReadBuffered(uint8_t* buffer, int32_t length, uint32_t timeoutMs) {
  // Without an input buffer this is a plain Read, so ReadWithTimeout also passes the flag checks
  // and the received callback.
  return Read(buffer, length, timeoutMs);
}

int32_t KTIOBase::ReadWithTimeout(uint8_t* buffer, int32_t length, uint32_t timeoutMs) {
  return ReadBuffered(buffer, length, timeoutMs);
}

void KTIOBase::ResetStateFlags() {
  opened_ = false;
  error_ = false;
  readBlocked_ = false;
  writeBlocked_ = false;
  readCancel_ = false;
  writeCancel_ = false;
}

void KTIOBase::SetWriteOnlyOpenedFlags() {
  error_ = false;
  // Read-blocked and read-cancel are both set, and either one alone makes Read return -1.
  readBlocked_ = true;
  writeBlocked_ = false;
  readCancel_ = true;
  writeCancel_ = false;
  // Set last, so that a thread that sees the port open also finds the other flags in place.
  opened_ = true;
}

bool KTIOBase::ReadRefused() const {
  return !opened_ || error_ || readBlocked_ || readCancel_;
}

bool KTIOBase::WriteRefused() const {
  return !opened_ || error_ || writeBlocked_ || writeCancel_;
}

}  // namespace zorvane
