// The firmware-protocol operations on a protocol link: the communication test, queries,
// write-only settings, holding a device in its boot loader, reading flash and downloading a
// program image. Each says why when it fails (the thread's last-error text).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorvane {

class ProtoLink;

namespace proto {

// Progress of a block transfer: the operation's name ("ReadData", "WriteData") and the share
// done ("42.67%") or "Canceled". `user` is the caller's.
using ProgressFunction = void (*)(const char* operation, const char* progress, void* user);
struct Progress {
  ProgressFunction function = nullptr;
  void* user = nullptr;
};

// `succeeded`; when false, records why `what` failed (the port closed, work disabled, or no
// valid reply in time) unless a write failure was recorded already.
bool Explain(ProtoLink& link, bool succeeded, const char* what);

// Set from another thread to stop a transfer between blocks; may be null.
using CancelFlag = const int*;

// The identification request ("DEVICE??"), with retries; the reply's data into `reply`.
bool CommunicationTest(ProtoLink& link, uint8_t sendhead, uint32_t sendTimeoutMs,
                       uint32_t recvTimeoutMs, int32_t maxRetry, std::vector<uint8_t>& reply);

bool ClearParameters(ProtoLink& link, uint8_t sendhead, uint32_t sendTimeoutMs,
                     uint32_t recvTimeoutMs, int32_t maxRetry);

// The device's answers to the battery and serial-number queries (one attempt each; work is
// enabled first). The battery level is the leading decimal number of the reply's text.
std::optional<int32_t> QueryBatteryLevel(ProtoLink& link, uint32_t timeoutMs);
std::optional<std::vector<uint8_t>> QuerySerialNumber(ProtoLink& link, uint32_t timeoutMs);

// Write-only settings (no reply is awaited). The two texts go as name, 00, second, 00 and are
// refused when longer than the device takes.
bool SetBluetoothNameAndPassword(ProtoLink& link, const char* name, const char* password);
bool SetSystemNameAndSerialNumber(ProtoLink& link, const char* name, const char* serialNumber);
struct BasicParameters {
  uint32_t value;
  uint8_t bytes[4];
  uint16_t words[4];
};
bool SetBasicParameters(ProtoLink& link, const BasicParameters& parameters);

// Sends 'a' until the boot loader answers with 'a' (the unread input is dropped first); false
// when the port closed or work was disabled first.
bool StopAtBootBySendingA(ProtoLink& link);

// Reads `length` bytes of flash from `address` in 256-byte blocks.
bool ReadFlash(ProtoLink& link, uint32_t address, uint8_t* buffer, uint32_t length,
               CancelFlag cancel, const Progress& progress);

// Begin request, the image in 256-byte blocks, end request.
bool UpdateProgram(ProtoLink& link, const uint8_t* image, uint32_t length, CancelFlag cancel,
                   const Progress& progress);

// The whole file as a program image; nullopt (with the reason) for a missing, empty or too
// large file.
std::optional<std::vector<uint8_t>> LoadProgramImage(const char* path);

}  // namespace proto
}  // namespace zorvane
