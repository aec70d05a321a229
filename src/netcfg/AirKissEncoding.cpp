/*
 * Turns a network name and password into a list of datagram lengths, to be sent in order. The
 * kinds of value are told apart by range: guide values and the first magic value lie below 0x10,
 * the other nibble fields carry their field number in bits 4 to 6, a block's check and index have
 * bit 7 set, and data bytes start at 0x100. The largest length is therefore 511.
 */
#include "netcfg/AirKissEncoding.h"

namespace zorvane::airkiss {

// Takes each byte from its low bit up. The single byte 0x01 gives 0x5E, and an empty input gives
// 0.
uint8_t Crc8(const uint8_t* data, size_t length) {
  uint8_t crc = 0;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit)
      crc =
          (crc & 1) != 0 ? static_cast<uint8_t>((crc >> 1) ^ 0x8C) : static_cast<uint8_t>(crc >> 1);
  }
  return crc;
}

std::vector<uint16_t> EncodeLengths(const std::string& ssid, const std::string& password,
                                    uint8_t random) {
  std::vector<uint16_t> lengths;
  if (ssid.empty() || ssid.size() > kMaxSsidLength || password.size() > kMaxPasswordLength) {
    return lengths;
  }
  // The data: password, the random byte, network name.
  std::vector<uint8_t> data(password.begin(), password.end());
  data.push_back(random);
  data.insert(data.end(), ssid.begin(), ssid.end());
  const auto total = static_cast<uint16_t>(data.size());  // at most 97

  for (int i = 0; i < kGuideRepetitions; ++i)
    lengths.insert(lengths.end(), {1, 2, 3, 4});

  const uint8_t ssidCrc = Crc8(reinterpret_cast<const uint8_t*>(ssid.data()), ssid.size());
  const uint16_t high = (total >> 4) & 0x0F;
  for (int i = 0; i < kMagicRepetitions; ++i) {
    // A zero high nibble goes out as 8, which no real total produces, since 97 >> 4 is 6. For 13
    // data bytes the first two values are 8 and 0x1D.
    lengths.insert(lengths.end(), {static_cast<uint16_t>(high == 0 ? 8 : high),
                                   static_cast<uint16_t>(0x10 | (total & 0x0F)),
                                   static_cast<uint16_t>(0x20 | (ssidCrc >> 4)),
                                   static_cast<uint16_t>(0x30 | (ssidCrc & 0x0F))});
  }

  const auto passwordLength = static_cast<uint8_t>(password.size());
  const uint8_t passwordCrc = Crc8(&passwordLength, 1);
  std::vector<uint16_t> sequence = {static_cast<uint16_t>(0x40 | ((passwordLength >> 4) & 0x0F)),
                                    static_cast<uint16_t>(0x50 | (passwordLength & 0x0F)),
                                    static_cast<uint16_t>(0x60 | (passwordCrc >> 4)),
                                    static_cast<uint16_t>(0x70 | (passwordCrc & 0x0F))};
  // The check covers the index as well as the bytes, which ties a block to its place. The last
  // block may hold fewer than 4 bytes. At most 97 bytes make 25 blocks, so the index ends at 24
  // and stays clear of bit 7.
  for (size_t at = 0, index = 0; at < data.size(); at += 4, ++index) {
    const size_t count = data.size() - at < 4 ? data.size() - at : 4;
    std::vector<uint8_t> checked = {static_cast<uint8_t>(index)};
    checked.insert(checked.end(), data.begin() + static_cast<long>(at),
                   data.begin() + static_cast<long>(at + count));
    sequence.push_back(static_cast<uint16_t>(0x80 | (Crc8(checked.data(), checked.size()) & 0x7F)));
    sequence.push_back(static_cast<uint16_t>(0x80 | index));
    for (size_t k = 0; k < count; ++k)
      sequence.push_back(static_cast<uint16_t>(0x100 + data[at + k]));
  }
  for (int i = 0; i < kDataRepetitions; ++i)
    lengths.insert(lengths.end(), sequence.begin(), sequence.end());
  return lengths;
}

}  // namespace zorvane::airkiss
