// The RB_Port_* exports that open device-less ports, close handles and move raw bytes.
#include <cstring>

#include "exports/ExportGuard.h"
#include "handle/PortOpeners.h"
#include "util/clock.h"
#include "util/text.h"

using namespace zorvane;

namespace {

// Opens memory and file ports, closes handles and moves raw bytes. Writes go to the port through
// the handle, while reads, the available count and skipping work on the handle's Input().
// ValidBuffer guards the byte calls before the handle is used: null with length 0 passes, null
// with length 5 does not. Those calls fail with -1, because 0 is a valid byte count.
bool ValidBuffer(const void* buffer, int32_t length) {
  return length >= 0 && (buffer != nullptr || length == 0);
}

}  // namespace

extern "C" {

RB_HANDLE RB_Port_OpenMemoryBuffer(int32_t capacity) {
  return Guarded<RB_HANDLE>(nullptr, [&] {
    if (capacity <= 0) return Refused(RB_HANDLE{nullptr}, "memory buffer capacity is not positive");
    // Uses OpenPortHandle, not OpenAndAnnounce as for a file, since a memory buffer has no name to
    // announce.
    return OpenPortHandle(MemoryPortOpener(capacity), 0);
  });
}

RB_HANDLE RB_Port_OpenFile(const char* path) {
  return Guarded<RB_HANDLE>(nullptr,
                            [&] { return OpenAndAnnounce(path, FilePortOpener(path), 0); });
}

int RB_Port_Close(RB_HANDLE handle) {
  return WithHandle(handle, 0, [](KTPortHandle& h) {
    // Claim first, so the automatic close that this close sets off leaves the release to us.
    if (!h.ClaimRegistration())
      return Failed(0, "the handle is being closed already", ErrorCode::kBadHandle);
    const bool delivered = h.CloseActivePort();
    h.WaitForAutomaticClose();
    h.ReleaseClaimedRegistration();
    return delivered ? 1
                     : Failed(0, "bytes written to the port were lost", ErrorCode::kWriteFailed);
  });
}

int RB_Port_IsOpened(RB_HANDLE handle) {
  return WithHandle(handle, 0, [](KTPortHandle& h) { return h.IsActivePortOpen() ? 1 : 0; });
}

int32_t RB_Port_Write(RB_HANDLE handle, const void* data, int32_t length, uint32_t timeout) {
  if (!ValidBuffer(data, length)) return Refused(-1, "data is null or its length negative");
  return WithHandle(handle, -1, [&](KTPortHandle& h) -> int32_t {
    const int32_t written = h.Write(static_cast<const uint8_t*>(data), length, timeout);
    return written < 0 ? Failed(-1, "the port refused the write", ErrorCode::kWriteFailed)
                       : written;
  });
}

int32_t RB_Port_Read(RB_HANDLE handle, void* buffer, int32_t length, uint32_t timeout) {
  if (!ValidBuffer(buffer, length)) return Refused(-1, "buffer is null or its length negative");
  return WithHandle(handle, -1, [&](KTPortHandle& h) -> int32_t {
    // The callback lets the read ask whether the port is still open.
    return h.Input().Read(static_cast<uint8_t*>(buffer), length, timeout,
                          [&h] { return h.IsActivePortOpen(); });
  });
}

int32_t RB_Port_ReadUntilByte(RB_HANDLE handle, void* buffer, int32_t length, uint32_t timeout,
                              uint8_t stop_byte) {
  if (!ValidBuffer(buffer, length)) return Refused(-1, "buffer is null or its length negative");
  return WithHandle(handle, -1, [&](KTPortHandle& h) -> int32_t {
    // Passed by address, so a stop byte of 0 differs from having none, as in RB_Port_Read. The int
    // keeps the range 0 to 255.
    const int stop = stop_byte;
    return h.Input().Read(
        static_cast<uint8_t*>(buffer), length, timeout, [&h] { return h.IsActivePortOpen(); },
        &stop);
  });
}

int32_t RB_Port_Available(RB_HANDLE handle) {
  return WithHandle(handle, -1, [](KTPortHandle& h) { return h.Input().Available(); });
}

int RB_Port_SkipAvailable(RB_HANDLE handle) {
  return WithHandle(handle, 0, [](KTPortHandle& h) {
    h.Input().DiscardUnread();
    return 1;
  });
}

int RB_Port_IsConnectionValid(RB_HANDLE handle) {
  return WithHandle(handle, 0, [](KTPortHandle& h) {
    if (!h.IsActivePortOpen()) return 0;
    // Without status reports silence proves nothing, so an open port is enough.
    if (!h.InStatusReportMode()) return 1;
    // A printer in status-report mode reports at least every few seconds. Measured on the
    // monotonic clock: a wall clock set back must not make a live printer look dead.
    constexpr uint64_t kSilenceLimitMs = 6000;
    const uint64_t last = h.Status().Snapshot().statusMonotonicMs;
    // A last time of 0 means no report has come yet and counts as not valid. With last at 10000, a
    // call at 15999 gives 1 and a call at 16000 gives 0.
    return last != 0 && MonotonicMs() - last < kSilenceLimitMs ? 1 : 0;
  });
}

int RB_Port_SetDefaultWriteTimeout(RB_HANDLE handle, uint32_t timeout) {
  return WithHandle(handle, 0, [timeout](KTPortHandle& h) {
    h.SetPrinterWriteTimeout(timeout);
    return 1;
  });
}

int32_t RB_Port_GetMemoryBufferDataLength(RB_HANDLE handle) {
  return WithHandle(handle, 0, [](KTPortHandle& h) { return h.MemoryLength(); });
}

const uint8_t* RB_Port_GetMemoryBufferDataPointer(RB_HANDLE handle) {
  // The cast gives the null fallback the pointer type the lambda returns.
  return WithHandle(handle, static_cast<const uint8_t*>(nullptr),
                    [](KTPortHandle& h) { return h.MemoryData(); });
}

int RB_Port_ClearMemoryBufferData(RB_HANDLE handle) {
  return WithHandle(handle, 0, [](KTPortHandle& h) {
    return Outcome(h.ClearMemory(), "the handle is not a memory buffer", ErrorCode::kNotSupported);
  });
}

}  // extern "C"
