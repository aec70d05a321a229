// Cuts firmware-update packets out of a received byte stream, one byte at a time. Bytes before
// a start byte are skipped; a header whose check fails is resynchronised on a later start byte;
// a packet whose data check fails is dropped. Used by the receiving thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace zorvane {

class KTProtoPacketParser {
 public:
  // Receives each complete packet; `data` is valid during the call only.
  using PacketSink =
      std::function<void(uint16_t cmd, uint32_t para, const uint8_t* data, uint16_t length)>;

  explicit KTProtoPacketParser(PacketSink sink);

  void PushByte(uint8_t byte);

  // Both checks are on for a new parser; datagram transports turn them off.
  void SetHeaderCheck(bool on) { headerCheck_ = on; }
  void SetDataCheck(bool on) { dataCheck_ = on; }

  // How many header bytes are held (0..12); 12 while data is being collected.
  int HeaderCount() const { return headerCount_; }

 private:
  void HeaderCompleted();
  void Resynchronise();
  void Complete();
  uint16_t DataLength() const;

  PacketSink sink_;
  uint8_t header_[12] = {};
  int headerCount_ = 0;
  std::unique_ptr<uint8_t[]> data_;  // 65536 bytes: the largest data length fits
  uint32_t dataCount_ = 0;
  bool headerCheck_ = true;
  bool dataCheck_ = true;
};

}  // namespace zorvane
