/*
 * Recovers a password, a random byte and an SSID from a sequence of packet lengths, fed one at a
 * time. Values below 0x80 form the magic and prefix fields, which give the total length, the SSID
 * checksum and the password length; larger values form numbered data blocks. Blocks are kept only
 * once a total length is known, and may arrive in any order. When all are present, they are joined
 * and the SSID checksum decides whether the result is accepted.
 */
#include "AirKissDecoder.h"

#include <algorithm>
#include <cstddef>

namespace zorvane::sim {
namespace {

constexpr size_t kBlockSize = 4;

}  // namespace

uint8_t Crc8Maxim(const uint8_t* data, size_t length) {
  uint8_t crc = 0;
  for (size_t i = 0; i < length; ++i) {
    uint8_t byte = data[i];
    for (int bit = 0; bit < 8; ++bit) {
      // Bits go in lowest first, with 0x8C as the reflected polynomial and a start value of 0; the
      // single byte 0x01 gives 0x5E.
      const bool out = ((crc ^ byte) & 1) != 0;
      crc = static_cast<uint8_t>(crc >> 1);
      if (out) crc ^= 0x8C;
      byte = static_cast<uint8_t>(byte >> 1);
    }
  }
  return crc;
}

bool AirKissDecoder::Feed(size_t length) {
  if (length == 0 || length > 0x1FF) return false;  // no AirKiss value
  const auto value = static_cast<uint16_t>(length);
  if (value < 0x80) {
    // A field value interrupts any block in progress, so its partial bytes are dropped.
    blockHead_.clear();
    blockBytes_.clear();
    FieldOfFour(value);
    return false;
  }
  DataValue(value);
  return Complete();
}

// The magic field: four values whose high nibbles are 0, 1, 2, 3; the prefix field: 4, 5, 6, 7.
void AirKissDecoder::FieldOfFour(uint16_t value) {
  recent_.push_back(value);
  // A sliding window of four lets a field be recognised wherever reception starts.
  if (recent_.size() > 4) recent_.erase(recent_.begin());
  if (recent_.size() < 4) return;
  const int first = recent_[0] >> 4;
  for (int i = 1; i < 4; ++i) {
    if ((recent_[i] >> 4) != first + i) return;
  }
  const int high = recent_[0] & 0x0F, low = recent_[1] & 0x0F;
  const int third = recent_[2] & 0x0F, fourth = recent_[3] & 0x0F;
  if (first == 0) {
    // The length's high nibble is sent as 8 when it is 0 (a length never reaches 128).
    const int length = (high == 8 ? 0 : high) << 4 | low;
    // Another length changes the block count and the size of the last block, so collected blocks
    // no longer fit. Example: 08 15 2A 3C gives length 5 and checksum 0xAC.
    if (length != totalLength_) blocks_.clear();
    totalLength_ = length;
    ssidCrc_ = third << 4 | fourth;
  } else if (first == 4) {
    const uint8_t count = static_cast<uint8_t>(high << 4 | low);
    // The count is taken only if its own checksum agrees: 40 58 6C 72 gives 8, whose checksum is
    // 0xC2.
    if (Crc8Maxim(&count, 1) == (third << 4 | fourth)) passwordLength_ = count;
  }
}

// A data block: 0x80 | CRC, 0x80 | index, then 0x100 + each of its 1 to 4 bytes.
void AirKissDecoder::DataValue(uint16_t value) {
  if (value < 0x100) {
    if (!blockBytes_.empty() || blockHead_.size() == 2) {
      blockHead_.clear();
      blockBytes_.clear();
    }
    blockHead_.push_back(value);
    return;
  }
  if (blockHead_.size() != 2 || totalLength_ <= 0) return;
  blockBytes_.push_back(static_cast<uint8_t>(value - 0x100));
  const int index = blockHead_[1] & 0x7F;
  const int start = index * static_cast<int>(kBlockSize);
  if (start >= totalLength_) {
    blockHead_.clear();
    blockBytes_.clear();
    return;
  }
  // The last block may be short: with a total of 10, block 2 starts at 8 and is complete after 2
  // bytes.
  const size_t size = std::min<size_t>(kBlockSize, static_cast<size_t>(totalLength_ - start));
  if (blockBytes_.size() < size) return;
  std::vector<uint8_t> checked = {static_cast<uint8_t>(index)};
  checked.insert(checked.end(), blockBytes_.begin(), blockBytes_.end());
  // The index is part of the checksum, so bytes paired with a wrong index fail too. Only seven
  // bits are compared because bit 7 marks the value as a block header.
  if ((Crc8Maxim(checked.data(), checked.size()) & 0x7F) == (blockHead_[0] & 0x7F)) {
    blocks_[index] = blockBytes_;
  }
  blockHead_.clear();
  blockBytes_.clear();
}

bool AirKissDecoder::Complete() {
  if (totalLength_ <= 0 || passwordLength_ < 0 || passwordLength_ >= totalLength_) return false;
  const size_t count = (static_cast<size_t>(totalLength_) + kBlockSize - 1) / kBlockSize;
  if (blocks_.size() < count) return false;
  std::vector<uint8_t> data;
  for (size_t i = 0; i < count; ++i) {
    const auto block = blocks_.find(static_cast<int>(i));
    if (block == blocks_.end()) return false;
    data.insert(data.end(), block->second.begin(), block->second.end());
  }
  const size_t p = static_cast<size_t>(passwordLength_);
  // The layout is password, random byte, SSID: a total of 12 with an 8-byte password leaves 3 for
  // the SSID. The check that the password is shorter than the total keeps the random byte inside
  // the data.
  const uint8_t* ssid = data.data() + p + 1;
  const size_t ssidLength = data.size() - p - 1;
  // Cleared before the checksum test, so a mismatch starts a fresh collection and a success is not
  // reported again until all blocks have been received anew.
  blocks_.clear();
  if (Crc8Maxim(ssid, ssidLength) != ssidCrc_) return false;
  password_.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(p));
  random_ = data[p];
  ssid_.assign(reinterpret_cast<const char*>(ssid), ssidLength);
  return true;
}

}  // namespace zorvane::sim
