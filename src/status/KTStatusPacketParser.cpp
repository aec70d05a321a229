/*
 * Separates status packets from other data one byte at a time: a start byte opens a hold, and the
 * eighth held byte decides whether a packet is returned or bytes are released as data. Between
 * calls at most seven bytes are held, and the first of them is a start byte.
 */
#include "status/KTStatusPacketParser.h"

#include <cstring>

namespace zorvane {
namespace {

constexpr uint8_t kStatusStart = 0x53;
constexpr uint8_t kLargestType = 9;

bool IsValid(const uint8_t bytes[8]) {
  uint8_t check = 0;
  for (int i = 0; i < 8; ++i)
    check ^= bytes[i];
  return check == 0 && bytes[6] <= kLargestType;
}

}  // namespace

KTStatusPacketParser::Result KTStatusPacketParser::PushStatusByte(uint8_t byte) {
  Result result;
  if (count_ == 0 && byte != kStatusStart) {
    result.data[result.dataCount++] = byte;
    return result;
  }
  held_[count_++] = byte;
  if (count_ < 8) return result;

  if (IsValid(held_)) {
    StatusPacket packet;
    std::memcpy(packet.bytes.data(), held_, 8);
    result.packet = packet;
    count_ = 0;
    return result;
  }
  // Not a packet: everything before the next start byte is data; keep the rest as a new
  // partial packet.
  int next = 1;
  // With the next start byte at index 3, three bytes are released and five stay held; with none,
  // all eight are released.
  while (next < 8 && held_[next] != kStatusStart)
    ++next;
  std::memcpy(result.data, held_, static_cast<size_t>(next));
  result.dataCount = next;
  count_ = 8 - next;
  std::memmove(held_, held_ + next, static_cast<size_t>(count_));
  return result;
}

int KTStatusPacketParser::TakeHeld(uint8_t out[8]) {
  const int count = count_;
  std::memcpy(out, held_, static_cast<size_t>(count));
  count_ = 0;
  return count;
}

}  // namespace zorvane
