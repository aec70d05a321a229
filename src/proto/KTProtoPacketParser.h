// Cuts firmware-update packets out of a received byte stream, one byte at a time. Bytes before
// a start byte are skipped; a header whose check fails is resynchronised on a later start byte;
// a packet whose data check fails is dropped and the bytes it held after its start byte are
// read again, so a packet that a damaged byte hid inside it (a false start or a damaged length)
// is still found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zorvane {

class KTProtoPacketParser {
 public:
  // Receives each complete packet; `data` is valid during the call only.
  using PacketSink =
      std::function<void(uint16_t cmd, uint32_t para, const uint8_t* data, uint16_t length)>;

  // Hears of each packet that failed a check, with the cmd and para its header holds (which a
  // damaged header may itself have changed), so that a request waiting for exactly that reply
  // can send again at once instead of waiting out its time-out.
  using DamagedSink = std::function<void(uint16_t cmd, uint32_t para)>;

  explicit KTProtoPacketParser(PacketSink sink, DamagedSink damaged = nullptr);

  void PushByte(uint8_t byte);

  // Gives up the packet being received, if any: its start byte is dropped and the bytes held
  // after it are read again from the start state, taking any packet complete among them;
  // repeated until nothing is held. For bytes that can no longer begin the awaited answer (its
  // request timed out): a false start whose length field claims more bytes than will ever come
  // would otherwise swallow every later reply.
  void AbandonHeldPacket();

  // Both checks are on for a new parser; datagram transports turn them off.
  void SetHeaderCheck(bool on) { headerCheck_ = on; }
  void SetDataCheck(bool on) { dataCheck_ = on; }

  // How many header bytes are held (0..12); 12 while data is being collected.
  int HeaderCount() const { return headerCount_; }

 private:
  void Step(uint8_t byte);
  void HeaderCompleted();
  void Resynchronise();
  void Complete();
  // Queues the held bytes after the start byte to be read again, ahead of those still queued.
  void ReadHeldBytesAgain();
  void ReadAgainQueued();
  uint16_t DataLength() const;

  uint16_t Cmd() const;
  uint32_t Para() const;

  PacketSink sink_;
  DamagedSink damaged_;
  uint8_t header_[12] = {};
  int headerCount_ = 0;
  std::unique_ptr<uint8_t[]> data_;  // 65536 bytes: the largest data length fits
  uint32_t dataCount_ = 0;
  bool headerCheck_ = true;
  bool dataCheck_ = true;
  std::vector<uint8_t> again_;  // bytes to be read again, from againAt_ on
  size_t againAt_ = 0;
};

}  // namespace zorvane
