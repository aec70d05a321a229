// The printer's hardware settings and the 31-byte packet that carries them. Fourteen presence
// flags say which of the sixteen values the printer should take; a non-zero flag marks its
// setting present. Only the print speed has a known meaning here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorvane {

struct KTHardwareSettings {
  static constexpr int kFlagCount = 14;
  static constexpr int kValueCount = 16;
  static constexpr int kPrintSpeedFlag = 8;
  static constexpr int kPrintSpeedValue = 10;
  static constexpr size_t kPacketSize = 31;

  std::array<int32_t, kFlagCount> flags{};
  std::array<int32_t, kValueCount> values{};

  // 1F 53, the presence mask (32-bit big-endian), four zero bytes, the value byte count (19),
  // the nineteen value bytes and their exclusive-OR checksum.
  std::vector<uint8_t> BuildPacket() const;
};

}  // namespace zorvane
