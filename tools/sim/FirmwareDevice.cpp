/*
 * Bytes pass one at a time through a packet receiver, and each completed packet is carried out at
 * once by Packet. Replies collect in pending_, which Receive empties at its start and hands over
 * at its end. Each line may bring its own receiver, but all of them act on the same flash image,
 * program image and settings. A program download is built up in program_ between its begin and end
 * commands, then FinishDownload publishes it.
 */
#include "FirmwareDevice.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "Sha256.h"

namespace zorvane::sim {
namespace {

constexpr size_t kFlashReadBlock = 256;
constexpr size_t kLargestImage = 64u << 20;  // refuse writes beyond 64 MiB

// Pads to four digits but does not cut longer values: 0x1F gives 0x001F, 0x12345 stays whole.
std::string Hex32(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

}  // namespace

FirmwareDevice::FirmwareDevice(FirmwareSettings settings) : settings_(std::move(settings)) {}

// Since 256 * 7 is 0 modulo 256, the i / 256 term is what makes neighbouring 256-byte blocks
// differ. Byte 300 is 2100 + 1 = 2101, stored as 0x35.
std::vector<uint8_t> FirmwareDevice::PatternImage(size_t size) {
  std::vector<uint8_t> image(size);
  for (size_t i = 0; i < size; ++i)
    image[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return image;
}

FirmwareDevice::Output FirmwareDevice::Receive(FirmwarePacketReceiver& line, const uint8_t* data,
                                               size_t length) {
  pending_ = Output{};
  for (size_t i = 0; i < length; ++i) {
    // The echo is queued before the byte reaches the packet receiver, so it precedes the reply to
    // any packet that this byte completes.
    if (settings_.bootLoader && data[i] == 'a') pending_.replies.push_back({'a'});
    // A packet cut off by the end of the data stays in the receiver and continues with the next
    // call.
    if (line.Push(data[i])) Packet(line.Cmd(), line.Para(), line.Data(), line.DataLength());
  }
  return std::move(pending_);
}

void FirmwareDevice::Reply(uint16_t cmd, uint32_t para, const uint8_t* data, uint16_t length) {
  pending_.replies.push_back(
      BuildFirmwarePacket(firmware::kDeviceSendhead, cmd, para, data, length));
}

// Replies repeat the command and its parameter. Refused writes, unknown queries and settings get
// no reply at all.
void FirmwareDevice::Packet(uint16_t cmd, uint32_t para, const uint8_t* data, uint16_t length) {
  switch (cmd) {
    case firmware::kIdentify: {
      const std::string& text = settings_.identification;
      Reply(cmd, para, reinterpret_cast<const uint8_t*>(text.data()),
            static_cast<uint16_t>(std::min<size_t>(text.size(), 65535)));
      return;
    }
    case firmware::kSetBaudrate:
      Reply(cmd, para);
      // The new rate takes effect after the queued replies, so the acknowledgement still goes out
      // at the old one.
      pending_.newBaudrate = para;
      Log("baud rate change to " + std::to_string(para));
      return;
    case firmware::kReadFlash: {
      uint8_t block[kFlashReadBlock];
      for (size_t i = 0; i < kFlashReadBlock; ++i) {
        // Added in 64 bits, so a read near the top of the 32-bit range gives 0xFF instead of
        // wrapping round to the start of the flash.
        const uint64_t address = static_cast<uint64_t>(para) + i;
        block[i] = address < flash_.size() ? flash_[address] : 0xFF;
      }
      Reply(cmd, para, block, kFlashReadBlock);
      return;
    }
    case firmware::kWriteProgram:
      // The 64-bit check comes first; once it has passed, the 32-bit sums below cannot wrap.
      if (static_cast<uint64_t>(para) + length > kLargestImage) return;
      // Blocks may come in any order or repeat. A 256-byte block at 0x400 on an empty image grows
      // it to 1280 bytes, the first 1024 being 0xFF.
      if (program_.size() < para + length) program_.resize(para + length, 0xFF);
      std::copy(data, data + length, program_.begin() + para);
      Reply(cmd, para);
      return;
    case firmware::kProgramBeginEnd:
      // Any other parameter is merely acknowledged. The image outlives the end command and is
      // emptied by the next begin.
      if (para == firmware::kParaBegin) {
        program_.clear();
        Log("program download started");
      } else if (para == firmware::kParaEnd) {
        FinishDownload();
      }
      // Sent after FinishDownload, so the file and flash have been dealt with before the host gets
      // its answer.
      Reply(cmd, para);
      return;
    case firmware::kQuery: {
      const std::string& text =
          para == firmware::kQueryBattery ? settings_.batteryText : settings_.serialNumber;
      if (para != firmware::kQueryBattery && para != firmware::kQuerySerial) return;
      Reply(cmd, para, reinterpret_cast<const uint8_t*>(text.data()),
            static_cast<uint16_t>(text.size()));
      return;
    }
    case firmware::kClearParameters:
      Reply(cmd, para);
      Log("parameters cleared");
      return;
    case firmware::kSetBasicParameters:
    case firmware::kSetBluetoothName:
    case firmware::kSetSystemName:
      recorded_.push_back({cmd, para, std::vector<uint8_t>(data, data + length)});
      Log("setting " + Hex32(cmd) + " taken, " + std::to_string(length) + " bytes");
      return;
    // Any other command with data is handled as a flash write at the address in para, with the
    // same limit and filling as program writes.
    default:
      if (length == 0) return;  // nothing this device knows
      if (static_cast<uint64_t>(para) + length > kLargestImage) return;
      if (flash_.size() < para + length) flash_.resize(para + length, 0xFF);
      std::copy(data, data + length, flash_.begin() + para);
      Reply(cmd, para);
      return;
  }
}

void FirmwareDevice::FinishDownload() {
  ++completedDownloads_;
  const std::string digest = Sha256Hex(program_);
  std::string where;
  if (!settings_.programOutputPath.empty()) {
    std::ofstream out(settings_.programOutputPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(program_.data()),
              static_cast<std::streamsize>(program_.size()));
    where = out ? ", written to " + settings_.programOutputPath : ", could not be written";
  }
  if (settings_.programAddress >= 0) {
    const auto at = static_cast<size_t>(settings_.programAddress);
    // The flash only grows here; contents outside the program's range are kept.
    if (flash_.size() < at + program_.size()) flash_.resize(at + program_.size(), 0xFF);
    std::copy(program_.begin(), program_.end(), flash_.begin() + static_cast<std::ptrdiff_t>(at));
    const int64_t damaged = settings_.damagedStoredByte;
    // The offset counts from the start of the program, not of the flash. Flipping all bits
    // guarantees a different value, 0x5A becoming 0xA5, while program_, the digest and the written
    // file keep the good byte.
    if (damaged >= 0 && static_cast<size_t>(damaged) < program_.size()) {
      flash_[at + static_cast<size_t>(damaged)] ^= 0xFF;
    }
    where += ", stored in flash at " + Hex32(static_cast<uint32_t>(at));
  }
  Log("program image received: " + std::to_string(program_.size()) + " bytes, sha256 " + digest +
      where);
}

void FirmwareDevice::Log(const std::string& line) {
  // Calling an empty std::function would throw, so a device without a listener stays silent.
  if (log) log(line);
}

}  // namespace zorvane::sim
