#include "FirmwarePacket.h"

#include <cstring>

namespace zorvane::sim {

uint8_t XorBytes(const uint8_t* bytes, size_t count) {
  uint8_t sum = 0;
  for (size_t i = 0; i < count; ++i)
    sum ^= bytes[i];
  return sum;
}

std::vector<uint8_t> BuildFirmwarePacket(uint8_t sendhead, uint16_t cmd, uint32_t para,
                                         const uint8_t* data, uint16_t length) {
  std::vector<uint8_t> packet = {firmware::kStartByte,
                                 sendhead,
                                 static_cast<uint8_t>(cmd),
                                 static_cast<uint8_t>(cmd >> 8),
                                 static_cast<uint8_t>(para),
                                 static_cast<uint8_t>(para >> 8),
                                 static_cast<uint8_t>(para >> 16),
                                 static_cast<uint8_t>(para >> 24),
                                 static_cast<uint8_t>(length),
                                 static_cast<uint8_t>(length >> 8)};
  packet.push_back(XorBytes(packet.data(), packet.size()));
  packet.push_back(length == 0 ? 0 : XorBytes(data, length));
  if (length != 0) packet.insert(packet.end(), data, data + length);
  return packet;
}

uint32_t FirmwarePacketReceiver::Para() const {
  return static_cast<uint32_t>(header_[4]) | static_cast<uint32_t>(header_[5]) << 8 |
         static_cast<uint32_t>(header_[6]) << 16 | static_cast<uint32_t>(header_[7]) << 24;
}

bool FirmwarePacketReceiver::Push(uint8_t byte) {
  if (headerCount_ == 0) {
    if (byte == firmware::kStartByte) header_[headerCount_++] = byte;
    return false;
  }
  if (headerCount_ < firmware::kHeaderSize) {
    header_[headerCount_++] = byte;
    return headerCount_ == firmware::kHeaderSize && HeaderComplete();
  }
  data_[dataCount_++] = byte;
  if (dataCount_ < DataLength()) return false;
  headerCount_ = 0;
  return XorBytes(data_.data(), dataCount_) == header_[11];
}

bool FirmwarePacketReceiver::HeaderComplete() {
  dataCount_ = 0;
  if (XorBytes(header_, 10) != header_[10]) {
    Resynchronise();
    return false;
  }
  if (DataLength() != 0) {
    if (data_.size() < DataLength()) data_.resize(DataLength());
    return false;
  }
  headerCount_ = 0;
  return true;  // no data: the data check byte is not looked at
}

void FirmwarePacketReceiver::Resynchronise() {
  // A later start byte may begin the real header: at position 1 only if the eleven bytes from
  // there already form a header with a correct check (its data check byte is still to come);
  // further on there are too few bytes to judge, so they are kept and judged when complete.
  for (size_t i = 1; i < firmware::kHeaderSize; ++i) {
    if (header_[i] != firmware::kStartByte) continue;
    const size_t left = firmware::kHeaderSize - i;
    if (left < 11 || XorBytes(header_ + i, 11) == 0) {
      std::memmove(header_, header_ + i, left);
      headerCount_ = left;
      return;
    }
  }
  headerCount_ = 0;
}

}  // namespace zorvane::sim
