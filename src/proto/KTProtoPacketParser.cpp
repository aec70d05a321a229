#include "proto/KTProtoPacketParser.h"

#include <cstring>

#include "proto/KTProtoPackage.h"

namespace zorvane {

KTProtoPacketParser::KTProtoPacketParser(PacketSink sink, DamagedSink damaged)
    : sink_(std::move(sink)), damaged_(std::move(damaged)), data_(new uint8_t[65536]) {}

void KTProtoPacketParser::PushByte(uint8_t byte) {
  Step(byte);
  ReadAgainQueued();
}

void KTProtoPacketParser::AbandonHeldPacket() {
  // Every held byte is stale: packets complete among them are still taken, but a packet that
  // they only begin is given up as well, until nothing is held.
  while (headerCount_ > 0) {
    ReadHeldBytesAgain();
    ReadAgainQueued();
  }
}

void KTProtoPacketParser::Step(uint8_t byte) {
  if (headerCount_ == 0) {
    if (byte == kProtoStartByte) header_[headerCount_++] = byte;
    return;
  }
  if (headerCount_ < kProtoHeaderSize) {
    header_[headerCount_++] = byte;
    if (headerCount_ == kProtoHeaderSize) HeaderCompleted();
    return;
  }
  data_[dataCount_++] = byte;
  if (dataCount_ < DataLength()) return;
  if (!dataCheck_ || XorOf(data_.get(), dataCount_) == header_[11]) {
    Complete();
  } else {
    // Dropped: the request it answers is sent again. Its start may have been a damaged byte, so
    // the packets it swallowed are looked for in what it held.
    if (damaged_) damaged_(Cmd(), Para());
    ReadHeldBytesAgain();
  }
}

void KTProtoPacketParser::ReadHeldBytesAgain() {
  std::vector<uint8_t> next;
  const size_t dataHeld = headerCount_ == kProtoHeaderSize ? dataCount_ : 0;
  next.reserve(static_cast<size_t>(headerCount_) - 1 + dataHeld + (again_.size() - againAt_));
  next.insert(next.end(), header_ + 1, header_ + headerCount_);
  next.insert(next.end(), data_.get(), data_.get() + dataHeld);
  // Bytes already queued to be read again came after this packet's bytes.
  next.insert(next.end(), again_.begin() + static_cast<std::ptrdiff_t>(againAt_), again_.end());
  again_.swap(next);
  againAt_ = 0;
  headerCount_ = 0;
  dataCount_ = 0;
}

void KTProtoPacketParser::ReadAgainQueued() {
  // Step may queue more (a packet found here can fail its own data check); it restarts the
  // queue with the new bytes in front, so the loop reads on in stream order.
  while (againAt_ < again_.size())
    Step(again_[againAt_++]);
  again_.clear();
  againAt_ = 0;
}

void KTProtoPacketParser::HeaderCompleted() {
  dataCount_ = 0;
  if (headerCheck_ && XorOf(header_, 10) != header_[10]) {
    if (damaged_) damaged_(Cmd(), Para());
    Resynchronise();
  } else if (DataLength() == 0) {
    Complete();
  }
}

// Keeps the held bytes from the first later start byte that can still begin a valid header:
// one with fewer than 11 bytes after it (its check is still to come), or the one at position 1
// whose 11 bytes already check out.
void KTProtoPacketParser::Resynchronise() {
  for (int i = 1; i < kProtoHeaderSize; ++i) {
    if (header_[i] != kProtoStartByte) continue;
    const bool checkStillToCome = kProtoHeaderSize - i < 11;
    if (checkStillToCome || XorOf(header_ + i, 11) == 0) {
      std::memmove(header_, header_ + i, static_cast<size_t>(kProtoHeaderSize - i));
      headerCount_ = kProtoHeaderSize - i;
      return;
    }
  }
  headerCount_ = 0;
}

uint16_t KTProtoPacketParser::Cmd() const {
  return static_cast<uint16_t>(header_[2] | header_[3] << 8);
}

uint32_t KTProtoPacketParser::Para() const {
  return static_cast<uint32_t>(header_[4]) | static_cast<uint32_t>(header_[5]) << 8 |
         static_cast<uint32_t>(header_[6]) << 16 | static_cast<uint32_t>(header_[7]) << 24;
}

void KTProtoPacketParser::Complete() {
  const uint16_t cmd = Cmd();
  const uint32_t para = Para();
  const uint16_t length = DataLength();
  headerCount_ = 0;
  dataCount_ = 0;
  if (sink_) sink_(cmd, para, data_.get(), length);
}

uint16_t KTProtoPacketParser::DataLength() const {
  return static_cast<uint16_t>(header_[8] | header_[9] << 8);
}

}  // namespace zorvane
