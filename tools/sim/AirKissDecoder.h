// Decodes AirKiss Wi-Fi provisioning from the lengths of the datagrams a phone or PC sends:
// the magic field gives the total length L and the CRC-8 of the network name, the prefix field
// the password's length, the data field 4-byte blocks of password, random byte and network
// name, each block with its index and a 7-bit CRC-8.
// This mirrors the library's host-side AirKiss encoder on purpose: the simulator is written
// separately from the published encoding, so a mistake shared by both sides cannot pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zorvane::sim {

// CRC-8/MAXIM: polynomial 0x31 bit-reflected (0x8C, right shifts), initial value 0.
uint8_t Crc8Maxim(const uint8_t* data, size_t length);

class AirKissDecoder {
 public:
  // Takes the length of the next datagram; true when this completed network name, password
  // and random byte with matching checks. Decoding then starts afresh.
  bool Feed(size_t length);

  const std::string& Ssid() const { return ssid_; }
  const std::string& Password() const { return password_; }
  uint8_t RandomByte() const { return random_; }

 private:
  void FieldOfFour(uint16_t value);
  void DataValue(uint16_t value);
  bool Complete();

  std::vector<uint16_t> recent_;  // the last values below 0x80 (magic and prefix fields)
  int totalLength_ = -1;          // L from the magic field
  int ssidCrc_ = -1;
  int passwordLength_ = -1;          // P from the prefix field
  std::vector<uint16_t> blockHead_;  // a data block's CRC and index values
  std::vector<uint8_t> blockBytes_;
  std::map<int, std::vector<uint8_t>> blocks_;  // by index
  std::string ssid_;
  std::string password_;
  uint8_t random_ = 0;
};

}  // namespace zorvane::sim
