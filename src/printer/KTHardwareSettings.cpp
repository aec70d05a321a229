/*
 * Serialises the settings into one packet with a fixed layout. All sixteen values are written
 * whether or not their flags are set; the mask alone tells which ones count.
 */
#include "printer/KTHardwareSettings.h"

#include "printer/CommandBytes.h"

namespace zorvane {
namespace {

// Mask bit for each flag. Flags 11 and 12 sit in each other's bit; bits 14 to 31 stay 0.
constexpr std::array<int, KTHardwareSettings::kFlagCount> kMaskBitOfFlag = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11, 13};

// Two command bytes, two 4-byte fields and the count byte come first: 2 + 4 + 4 + 1 = 11.
constexpr size_t kFirstValueByte = 11;
constexpr uint8_t kValueByteCount = 19;

// Value 12 travels as a code letter.
uint8_t CodedValue12(int32_t value) {
  switch (value) {
    case 1:
      return 0x68;
    case 2:
      return 0x66;
    case 3:
      return 0x72;
    default:
      return 0x00;
  }
}

}  // namespace

std::vector<uint8_t> KTHardwareSettings::BuildPacket() const {
  uint32_t mask = 0;
  for (int flag = 0; flag < kFlagCount; ++flag) {
    if (flags[flag] != 0) mask |= 1u << kMaskBitOfFlag[flag];
  }

  std::vector<uint8_t> packet{0x1F, 0x53};
  packet.reserve(kPacketSize);
  AppendBE32(packet, mask);
  AppendBE32(packet, 0);
  packet.push_back(kValueByteCount);

  packet.push_back(LowByte(values[0]));
  packet.push_back(LowByte(values[1]));
  // Sent in units of eight with the remainder dropped: 100 goes out as 12.
  packet.push_back(LowByte(values[2] / 8));
  AppendBE16(packet, values[3]);
  AppendBE16(packet, values[4]);
  packet.push_back(LowByte(values[5]));
  packet.push_back(LowByte(values[6]));
  const auto value7 = static_cast<uint32_t>(values[7]);
  const auto value8 = static_cast<uint32_t>(values[8]);
  const auto value9 = static_cast<uint32_t>(values[9]);
  // Three values share 32 bits: seven bits from bit 25, twelve from bit 12 and twelve from bit 0,
  // with bit 24 left at 0. Values 1, 2 and 3 give 0x02002003.
  AppendBE32(packet, (value7 & 0x7Fu) << 25 | (value8 & 0xFFFu) << 12 | (value9 & 0xFFFu));
  packet.push_back(LowByte(values[kPrintSpeedValue]));
  packet.push_back(LowByte(values[11]));
  packet.push_back(CodedValue12(values[12]));
  // Values 13 and 14 go out in reverse order.
  packet.push_back(LowByte(values[14]));
  packet.push_back(LowByte(values[13]));
  packet.push_back(LowByte(values[15]));

  uint8_t checksum = 0;
  // Covers the value bytes only, not the mask or the count.
  for (size_t i = kFirstValueByte; i < packet.size(); ++i)
    checksum ^= packet[i];
  packet.push_back(checksum);
  return packet;
}

}  // namespace zorvane
