// Printer command objects. Each reaches the handle's port through KTIOHolder and writes every
// command with one write call; a command counts as sent only when the port accepted all of it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "io/KTIOHolder.h"
#include "printer/CommandSink.h"

namespace zorvane {

class KTPrinter : public KTIOHolder, public CommandSink {
 public:
  static constexpr uint32_t kConstructedWriteTimeoutMs = 600000;

  void SetWriteTimeout(uint32_t timeoutMs) { writeTimeoutMs_ = timeoutMs; }
  uint32_t GetWriteTimeout() const { return writeTimeoutMs_; }

  // Writes one whole command with the write time-out; true when every byte was accepted.
  bool SendCommand(const uint8_t* data, int32_t length) override;
  bool SendCommand(const std::vector<uint8_t>& command);
  // Text bytes as they are (no terminator is added).
  bool SendCommand(std::string_view bytes);

 private:
  std::atomic<uint32_t> writeTimeoutMs_{kConstructedWriteTimeoutMs};
};

// Receipt commands (ESC/POS style), page mode and black-mark paper.
class KTPosPrinter : public KTPrinter {};

// Label-mode commands.
class KTLabelPrinter : public KTPrinter {};

// The hardware settings packet, always written with a fixed 10-second time-out.
class KTIOSettingPackage : public KTIOHolder {
 public:
  static constexpr uint32_t kWriteTimeoutMs = 10000;

  bool SendCommand(const std::vector<uint8_t>& command);
};

}  // namespace zorvane
