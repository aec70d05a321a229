/*
 * Has a printer confirm status reporting by sending it a random challenge and waiting until the
 * handle's status store holds the matching checksum. This code only writes and waits, so the
 * handle's receive path must already be connected. It gives up after the last attempt, or sooner
 * once the port is closed.
 */
#include "api/StatusHandshake.h"

#include <chrono>
#include <random>
#include <vector>

#include "api/KTPortHandle.h"
#include "proto/KTProtoPackage.h"

namespace zorvane {
namespace {

constexpr int kAttempts = 6;
constexpr auto kAttemptWait = std::chrono::milliseconds(1000);
constexpr uint16_t kMinimumReportLevel = 2;
constexpr uint32_t kWriteTimeoutMs = 10000;
const std::vector<uint8_t> kClearBuffer = {0x10, 0x05, 0xFF, 0x01, 0x02};

uint8_t ConnectionType(PortType type) {
  switch (type) {
    case kPortTypeUsb:
      return 1;
    case kPortTypeTcp:
      return 2;
    case kPortTypeSerial:
      return 3;
    default:
      return 0;
  }
}

void WriteIgnoringResult(KTIO& port, const std::vector<uint8_t>& bytes) {
  port.Write(bytes.data(), static_cast<int32_t>(bytes.size()), kWriteTimeoutMs);
}

}  // namespace

// Runs a 16-bit CRC over the four bytes, high bit first, starting from 0 with polynomial 0x1021.
// For 00 00 00 01 the zeros leave 0, then 0x0100 reaches 0x8000 after seven shifts and the eighth
// gives 0x1021.
uint16_t ChallengeAnswer(const uint8_t challenge[4]) {
  uint16_t crc = 0;
  for (int i = 0; i < 4; ++i) {
    crc ^= static_cast<uint16_t>(challenge[i] << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) ? static_cast<uint16_t>(crc << 1 ^ 0x1021)
                           : static_cast<uint16_t>(crc << 1);
    }
  }
  return crc;
}

bool RunStatusReportHandshake(KTPortHandle& handle) {
  KTIO* port = handle.ActivePort();
  if (port == nullptr) return false;

  uint8_t c[4];
  std::random_device random;
  for (uint8_t& byte : c)
    byte = static_cast<uint8_t>(random());
  // Drawn once for all attempts, so the expected answer stays the same across retries.
  const uint32_t expected = ChallengeAnswer(c);
  const std::vector<uint8_t> challenge = {0x1F, 0x28, 0x63, 0x0A, 0x00,
                                          0x1B, 0x40, c[0], c[1], ConnectionType(handle.Type()),
                                          0x00, c[2], c[3], 0x1B, 0x40};
  const auto* identify = reinterpret_cast<const uint8_t*>(kProtoIdentifyRequest);
  const std::vector<uint8_t> identification =
      BuildProtoPacket(kProtoDefaultSendhead, kProtoCmdIdentify, 0, identify, 8);

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    WriteIgnoringResult(*port, kClearBuffer);
    WriteIgnoringResult(*port, kClearBuffer);
    WriteIgnoringResult(*port, identification);
    // Must precede the challenge, or a fast reply could arrive before the store knows what to
    // expect.
    handle.status.SetExpectedAnswer(expected);
    WriteIgnoringResult(*port, challenge);
    const bool accepted = handle.status.WaitFor(
        kAttemptWait,
        [expected](const PrinterStatusValues& v) {
          return v.reportedAnswer == expected && v.reportLevel >= kMinimumReportLevel;
        },
        [&handle] { return handle.IsActivePortOpen(); });
    if (accepted) return true;
    if (!handle.IsActivePortOpen()) return false;
  }
  return false;
}

}  // namespace zorvane
