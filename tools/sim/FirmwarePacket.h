// The firmware-update packet as the printer sees it: framing, checks and the receiver that cuts
// packets out of a byte stream.
// This mirrors the library's host-side packet code on purpose: the simulator is written
// separately from the byte layout, so a mistake shared by both sides cannot pass the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorvane::sim {

namespace firmware {

constexpr uint8_t kStartByte = 0x03;
constexpr size_t kHeaderSize = 12;
constexpr uint8_t kDeviceSendhead = 0xFF;  // the head byte this device puts on its replies

// Command codes.
constexpr uint16_t kIdentify = 0x0020;
constexpr uint16_t kSetBaudrate = 0x002B;
constexpr uint16_t kReadFlash = 0x002C;
constexpr uint16_t kWriteProgram = 0x002E;
constexpr uint16_t kProgramBeginEnd = 0x002F;
constexpr uint16_t kQuery = 0x003F;
constexpr uint16_t kSetBasicParameters = 0x0060;
constexpr uint16_t kSetBluetoothName = 0x0061;
constexpr uint16_t kSetSystemName = 0x0064;
constexpr uint16_t kClearParameters = 0x00FD;

constexpr uint32_t kParaBegin = 0;
constexpr uint32_t kParaEnd = 0xFFFFFFFF;
constexpr uint32_t kQueryBattery = 'V';
constexpr uint32_t kQuerySerial = 'N';

}  // namespace firmware

// The XOR of `count` bytes: the header and data checks of a packet.
uint8_t XorBytes(const uint8_t* bytes, size_t count);

// 03, head, cmd (LE16), para (LE32), data length (LE16), XOR of bytes 0..9, XOR of the data,
// the data.
std::vector<uint8_t> BuildFirmwarePacket(uint8_t sendhead, uint16_t cmd, uint32_t para,
                                         const uint8_t* data = nullptr, uint16_t length = 0);

// Takes received bytes one at a time. A packet starts at a 0x03 byte; a header whose check
// fails is searched for a later start byte (a partly received header may hide there), and a
// packet whose data check fails is dropped.
class FirmwarePacketReceiver {
 public:
  // True when `byte` completed a packet; its fields are readable until the next Push.
  bool Push(uint8_t byte);
  void Reset() { headerCount_ = 0; }

  uint16_t Cmd() const { return static_cast<uint16_t>(header_[2] | header_[3] << 8); }
  uint32_t Para() const;
  uint16_t DataLength() const { return static_cast<uint16_t>(header_[8] | header_[9] << 8); }
  const uint8_t* Data() const { return data_.data(); }

 private:
  bool HeaderComplete();
  void Resynchronise();

  uint8_t header_[firmware::kHeaderSize] = {};
  size_t headerCount_ = 0;
  std::vector<uint8_t> data_;
  size_t dataCount_ = 0;
};

}  // namespace zorvane::sim
