#include "FirmwarePacketFilter.h"

#include <algorithm>

#include "FirmwarePacket.h"

namespace zorvane::sim {
namespace {

constexpr uint8_t kHostSendhead = 0xFF;

}  // namespace

void FirmwarePacketFilter::Push(const uint8_t* data, size_t length, std::vector<uint8_t>& out) {
  held_.insert(held_.end(), data, data + length);
  Drain(out, false);
}

void FirmwarePacketFilter::Flush(std::vector<uint8_t>& out) {
  Drain(out, true);
}

void FirmwarePacketFilter::Drain(std::vector<uint8_t>& out, bool final) {
  constexpr size_t kHeader = firmware::kHeaderSize;
  size_t at = 0;
  const uint8_t* end = held_.data() + held_.size();
  while (at < held_.size()) {
    const uint8_t* p = held_.data() + at;
    const size_t left = held_.size() - at;
    if (p[0] != firmware::kStartByte) {
      const uint8_t* next = std::find(p + 1, end, firmware::kStartByte);
      out.insert(out.end(), p, next);
      at = static_cast<size_t>(next - held_.data());
      continue;
    }
    // What has been received of the header must still fit one.
    const bool headOk = left < 2 || p[1] == kHostSendhead;
    if (headOk && left < kHeader && !final) break;  // wait for the rest of the header
    if (!headOk || left < kHeader || XorBytes(p, 10) != p[10]) {
      out.push_back(p[0]);  // not a packet: a later start byte may begin one
      ++at;
      continue;
    }
    const size_t dataLength = static_cast<size_t>(p[8] | p[9] << 8);
    if (left < kHeader + dataLength) {
      if (!final) break;  // wait for the data
      out.insert(out.end(), p, p + left);
      at = held_.size();
      continue;
    }
    const uint8_t dataCheck = dataLength == 0 ? 0 : XorBytes(p + kHeader, dataLength);
    if (dataCheck != p[11]) {
      // The device drops such a packet as a whole: its bytes are not searched again.
      out.insert(out.end(), p, p + kHeader + dataLength);
    } else {
      ++removed_;
    }
    at += kHeader + dataLength;
  }
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace zorvane::sim
