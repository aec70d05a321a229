/*
 * Builds a firmware-update packet in wire order: BuildProtoPacket appends the header fields low
 * byte first, then the two checks computed by XorOf, then the data.
 */
#include "proto/KTProtoPackage.h"

namespace zorvane {

uint8_t XorOf(const uint8_t* bytes, size_t count) {
  uint8_t x = 0;
  for (size_t i = 0; i < count; ++i)
    x ^= bytes[i];
  return x;
}

std::vector<uint8_t> BuildProtoPacket(uint8_t sendhead, uint16_t cmd, uint32_t para,
                                      const uint8_t* data, uint16_t dataLength) {
  std::vector<uint8_t> packet;
  packet.reserve(kProtoHeaderSize + dataLength);
  packet.push_back(kProtoStartByte);
  packet.push_back(sendhead);
  packet.push_back(static_cast<uint8_t>(cmd));
  packet.push_back(static_cast<uint8_t>(cmd >> 8));
  for (int shift = 0; shift < 32; shift += 8)
    packet.push_back(static_cast<uint8_t>(para >> shift));
  packet.push_back(static_cast<uint8_t>(dataLength));
  packet.push_back(static_cast<uint8_t>(dataLength >> 8));
  // Needs exactly bytes 0 to 9 in place, so it must follow the length; XOR over all 11 bytes then
  // gives 0.
  packet.push_back(XorOf(packet.data(), 10));
  packet.push_back(dataLength > 0 ? XorOf(data, dataLength) : 0);
  // With dataLength 0, data is not touched and may be null.
  if (dataLength > 0) packet.insert(packet.end(), data, data + dataLength);
  return packet;
}

}  // namespace zorvane
