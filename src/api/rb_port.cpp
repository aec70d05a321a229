// The RB_Port_* exports that open device-less ports, close handles and move raw bytes.
#include <cstring>

#include "api/ExportGuard.h"
#include "api/PortOpen.h"
#include "util/clock.h"
#include "util/text.h"

using namespace zorvane;

namespace {

// A null buffer passes only with length 0; a negative length never does.
bool ValidBuffer(const void* buffer, int32_t length) {
  return length >= 0 && (buffer != nullptr || length == 0);
}

}  // namespace

extern "C" {

RB_HANDLE RB_Port_OpenMemoryBuffer(int32_t capacity) {
  return Guarded<RB_HANDLE>(nullptr, [&] {
    if (capacity <= 0) return RB_HANDLE{nullptr};
    return OpenPortHandle(
        [capacity](KTPortHandle& handle) {
          // An empty OpenedPort tells the caller of this lambda that opening failed.
          if (!handle.memoryPort.Open(static_cast<uint32_t>(capacity))) return OpenedPort{};
          return OpenedPort{&handle.memoryPort, kPortTypeMemory};
        },
        0);
  });
}

RB_HANDLE RB_Port_OpenFile(const char* path) {
  return Guarded<RB_HANDLE>(nullptr, [&] {
    return OpenAndAnnounce(
        path,
        [path](KTPortHandle& handle) {
          if (!handle.filePort.OpenAppend(path)) return OpenedPort{};
          // Recorded only once the file is open, so a failed open leaves the configuration
          // untouched.
          CopyBounded(handle.config.filePath, path);
          return OpenedPort{&handle.filePort, kPortTypeFile};
        },
        0);
  });
}

// Returns 1 only to the caller that claims the registration; a second close, or one that comes
// after the automatic close has claimed it, gets 0 and leaves the port alone.
int RB_Port_Close(RB_HANDLE handle) {
  return WithHandle(handle, 0, [](KTPortHandle& h) {
    // Claim first, so the automatic close that this close sets off leaves the release to us.
    if (!h.ClaimRegistration()) return 0;
    h.CloseActivePort();
    // Drops the registration's reference, while the one WithHandle holds keeps h alive until this
    // call ends.
    h.ReleaseClaimedRegistration();
    return 1;
  });
}

int RB_Port_IsOpened(RB_HANDLE handle) {
  return WithHandle(handle, 0, [](KTPortHandle& h) { return h.IsActivePortOpen() ? 1 : 0; });
}

int32_t RB_Port_Write(RB_HANDLE handle, const void* data, int32_t length, uint32_t timeout) {
  return WithHandle(handle, -1, [&](KTPortHandle& h) -> int32_t {
    // Bad arguments and a handle without an active port give -1, whereas a length of 0 with a null
    // buffer still goes to the port.
    if (!ValidBuffer(data, length) || h.ActivePort() == nullptr) return -1;
    return h.ActivePort()->Write(static_cast<const uint8_t*>(data), length, timeout);
  });
}

int32_t RB_Port_Read(RB_HANDLE handle, void* buffer, int32_t length, uint32_t timeout) {
  return WithHandle(handle, -1, [&](KTPortHandle& h) -> int32_t {
    if (!ValidBuffer(buffer, length)) return -1;
    // Reads come from the handle's input ring, not from the port; the callback lets the read see
    // that the port has closed.
    return h.input.Read(static_cast<uint8_t*>(buffer), length, timeout,
                        [&h] { return h.IsActivePortOpen(); });
  });
}

int32_t RB_Port_ReadUntilByte(RB_HANDLE handle, void* buffer, int32_t length, uint32_t timeout,
                              uint8_t stop_byte) {
  return WithHandle(handle, -1, [&](KTPortHandle& h) -> int32_t {
    if (!ValidBuffer(buffer, length)) return -1;
    // Passed by address because the plain read gives no stop byte at all; this way every value
    // from 0 to 255, zero included, can be one.
    const int stop = stop_byte;
    return h.input.Read(
        static_cast<uint8_t*>(buffer), length, timeout, [&h] { return h.IsActivePortOpen(); },
        &stop);
  });
}

// 0 means that nothing is waiting, -1 that the handle is null or unknown.
int32_t RB_Port_Available(RB_HANDLE handle) {
  return WithHandle(handle, -1, [](KTPortHandle& h) { return h.input.Available(); });
}

int RB_Port_SkipAvailable(RB_HANDLE handle) {
  return WithHandle(handle, 0, [](KTPortHandle& h) {
    h.input.Clear();
    return 1;
  });
}

int RB_Port_IsConnectionValid(RB_HANDLE handle) {
  return WithHandle(handle, 0, [](KTPortHandle& h) {
    if (!h.IsActivePortOpen()) return 0;
    // Without status reports there is no sign of life to judge by, so an open port is enough.
    if (h.statusReportMode == 0) return 1;
    // A printer in status-report mode reports at least every few seconds.
    constexpr uint64_t kSilenceLimitMs = 6000;
    // With the last status at 10000 ms, the connection counts as valid at 15999 and no longer at
    // 16000.
    return NowMs() - h.status.Snapshot().statusTimeMs < kSilenceLimitMs ? 1 : 0;
  });
}

// Affects what the two printer objects send; RB_Port_Write keeps using the timeout given to it.
int RB_Port_SetDefaultWriteTimeout(RB_HANDLE handle, uint32_t timeout) {
  return WithHandle(handle, 0, [timeout](KTPortHandle& h) {
    h.posPrinter.SetWriteTimeout(timeout);
    h.labelPrinter.SetWriteTimeout(timeout);
    return 1;
  });
}

// Gives 0 both for an empty buffer and for a handle of another port type.
int32_t RB_Port_GetMemoryBufferDataLength(RB_HANDLE handle) {
  return WithHandle(handle, 0, [](KTPortHandle& h) {
    return h.Type() == kPortTypeMemory ? h.memoryPort.GetLength() : 0;
  });
}

// The reference held on the handle ends when this returns, so the caller must keep the handle open
// while using the pointer.
const uint8_t* RB_Port_GetMemoryBufferDataPointer(RB_HANDLE handle) {
  return WithHandle(handle, static_cast<const uint8_t*>(nullptr), [](KTPortHandle& h) {
    return h.Type() == kPortTypeMemory ? h.memoryPort.GetData() : nullptr;
  });
}

int RB_Port_ClearMemoryBufferData(RB_HANDLE handle) {
  return WithHandle(handle, 0, [](KTPortHandle& h) {
    if (h.Type() != kPortTypeMemory) return 0;
    h.memoryPort.Clear();
    return 1;
  });
}

}  // extern "C"
