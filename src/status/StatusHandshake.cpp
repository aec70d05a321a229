/*
 * Sends a random challenge and waits until the status store shows the matching answer and a
 * sufficient report level. The replies are not read here, so the receive path must be filling the
 * store meanwhile. The challenge is drawn once for all attempts, which lets a late answer to one
 * attempt satisfy the next.
 */
#include "status/StatusHandshake.h"

#include <chrono>
#include <random>
#include <vector>

#include "status/StatusLink.h"

namespace zorvane {
namespace {

constexpr int kAttempts = 6;
constexpr auto kAttemptWait = std::chrono::milliseconds(1000);
constexpr uint16_t kMinimumReportLevel = 2;
constexpr uint32_t kWriteTimeoutMs = 10000;
const std::vector<uint8_t> kClearBuffer = {0x10, 0x05, 0xFF, 0x01, 0x02};

// A failed write is not reported; the attempt then simply runs into its wait, which alone decides
// the outcome.
void WriteIgnoringResult(StatusLink& link, const std::vector<uint8_t>& bytes) {
  link.WriteAll(bytes.data(), static_cast<int32_t>(bytes.size()), kWriteTimeoutMs);
}

}  // namespace

uint16_t ChallengeAnswer(const uint8_t challenge[4]) {
  uint16_t crc = 0;
  for (int i = 0; i < 4; ++i) {
    // Each byte enters at the top of the register. For the challenge 00 00 00 01 the result is
    // 0x1021.
    crc ^= static_cast<uint16_t>(challenge[i] << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) ? static_cast<uint16_t>(crc << 1 ^ 0x1021)
                           : static_cast<uint16_t>(crc << 1);
    }
  }
  return crc;
}

bool RunStatusReportHandshake(StatusLink& link, uint8_t connectionType,
                              const std::vector<uint8_t>& identificationRequest) {
  uint8_t c[4];
  std::random_device random;
  for (uint8_t& byte : c)
    byte = static_cast<uint8_t>(random());
  const uint32_t expected = ChallengeAnswer(c);
  const std::vector<uint8_t> challenge = {0x1F, 0x28,           0x63, 0x0A, 0x00, 0x1B, 0x40, c[0],
                                          c[1], connectionType, 0x00, c[2], c[3], 0x1B, 0x40};

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    WriteIgnoringResult(link, kClearBuffer);
    WriteIgnoringResult(link, kClearBuffer);
    WriteIgnoringResult(link, identificationRequest);
    link.Status().SetExpectedAnswer(expected);
    WriteIgnoringResult(link, challenge);
    const bool accepted = link.Status().WaitFor(
        kAttemptWait,
        [expected](const PrinterStatusValues& v) {
          // The answer comes in a type 1 packet and the level in a type 0 packet; the store keeps
          // both, so either may arrive first.
          return v.reportedAnswer == expected && v.reportLevel >= kMinimumReportLevel;
        },
        [&link] { return link.IsOpen(); });
    if (accepted) return true;
    if (!link.IsOpen()) return false;
  }
  return false;
}

}  // namespace zorvane
