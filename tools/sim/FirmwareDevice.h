// The firmware side of a simulated printer: takes the bytes the host sends, answers the
// firmware-update protocol like a printer would, keeps a flash image and the program image
// being downloaded. Pure logic without I/O, so the simulator program and in-process tests
// share it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DeviceOutput.h"
#include "FirmwarePacket.h"

namespace zorvane::sim {

struct FirmwareSettings {
  std::string identification = "Model:ZV-SIM58 Firmware:2.4.1 PaketSize:1024";
  std::string batteryText = "87%";
  std::string serialNumber = "ZV2026000042";
  // Where an ended program download is written; empty keeps it in memory only.
  std::string programOutputPath;
  // Where an ended program download is stored in the flash image (so that a flash read there
  // reads it back); a negative value keeps it out of the flash.
  int64_t programAddress = -1;
  // With programAddress: this byte of the stored image is changed (a flash that took the
  // program badly); negative for none.
  int64_t damagedStoredByte = -1;
  // Answers a raw 'a' with 'a', as a device waiting in its boot loader does.
  bool bootLoader = false;
};

// A packet the device took without answering (settings).
struct RecordedPacket {
  uint16_t cmd;
  uint32_t para;
  std::vector<uint8_t> data;
};

class FirmwareDevice {
 public:
  using Output = DeviceOutput;

  explicit FirmwareDevice(FirmwareSettings settings);

  // Bytes from the device's own line (the serial port).
  Output Receive(const uint8_t* data, size_t length) { return Receive(line_, data, length); }
  // The host closed the device's own line: a packet begun in the last session (or a false
  // start, such as the 0x03 connection type inside a status-report challenge, whose header
  // happened to check out) must not swallow the next host's requests.
  void HostGone() { line_.Reset(); }
  // Bytes from another line with its own packet receiver (a TCP connection, a datagram).
  Output Receive(FirmwarePacketReceiver& line, const uint8_t* data, size_t length);

  // Flash contents; reads beyond the image give 0xFF like erased flash.
  void SetFlashImage(std::vector<uint8_t> image) { flash_ = std::move(image); }
  const std::vector<uint8_t>& FlashImage() const { return flash_; }

  const std::vector<uint8_t>& ProgramImage() const { return program_; }
  int CompletedDownloads() const { return completedDownloads_; }
  const std::vector<RecordedPacket>& Recorded() const { return recorded_; }
  FirmwareSettings& Settings() { return settings_; }

  // A generated flash image: byte i is (i * 7 + i / 256) & 0xFF.
  static std::vector<uint8_t> PatternImage(size_t size);

  // Called with a line of text for every notable event (download finished, settings taken).
  std::function<void(const std::string&)> log;

 private:
  void Packet(uint16_t cmd, uint32_t para, const uint8_t* data, uint16_t length);
  void Reply(uint16_t cmd, uint32_t para, const uint8_t* data = nullptr, uint16_t length = 0);
  void FinishDownload();
  void Log(const std::string& line);

  FirmwareSettings settings_;
  FirmwarePacketReceiver line_;
  Output pending_;
  std::vector<uint8_t> flash_;
  std::vector<uint8_t> program_;
  int completedDownloads_ = 0;
  std::vector<RecordedPacket> recorded_;
};

}  // namespace zorvane::sim
