// Firmware-update packets: layout, building, and one received packet.
//
//   0  start byte 0x03        8  data length (16-bit LE)
//   1  sendhead               10 header check: XOR of bytes 0..9
//   2  cmd (16-bit LE)        11 data check: XOR of the data (0 without data)
//   4  para (32-bit LE)       12 data
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorvane {

constexpr uint8_t kProtoStartByte = 0x03;
constexpr int kProtoHeaderSize = 12;
constexpr uint8_t kProtoDefaultSendhead = 0xFF;

// Command codes.
enum ProtoCommand : uint16_t {
  kProtoCmdIdentify = 0x0020,
  kProtoCmdSetBaudrate = 0x002B,
  kProtoCmdReadFlash = 0x002C,
  kProtoCmdWriteProgram = 0x002E,
  kProtoCmdProgramBeginEnd = 0x002F,
  kProtoCmdQuery = 0x003F,
  kProtoCmdSetBasicParameters = 0x0060,
  kProtoCmdSetBluetoothName = 0x0061,
  kProtoCmdSetSystemName = 0x0064,
  kProtoCmdClearParameters = 0x00FD,
};

constexpr uint32_t kProtoParaBegin = 0;
constexpr uint32_t kProtoParaEnd = 0xFFFFFFFF;
constexpr uint32_t kProtoQueryBattery = 0x56;  // 'V'
constexpr uint32_t kProtoQuerySerial = 0x4E;   // 'N'
constexpr char kProtoIdentifyRequest[] = "DEVICE??";

// One received packet waiting for the request it answers.
struct KTProtoPackage {
  uint16_t cmd = 0;
  uint32_t para = 0;
  std::vector<uint8_t> data;
};

uint8_t XorOf(const uint8_t* bytes, size_t count);

// The whole packet, ready to write.
std::vector<uint8_t> BuildProtoPacket(uint8_t sendhead, uint16_t cmd, uint32_t para,
                                      const uint8_t* data, uint16_t dataLength);

}  // namespace zorvane
