#include "proto/ProtoOperations.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "proto/KTProtoPackage.h"
#include "proto/ProtoLink.h"
#include "proto/ProtoTransfer.h"
#include "util/file_open.h"
#include "util/last_error.h"
#include "util/os_error.h"

namespace zorvane::proto {
namespace {

// Block transfers of the read and the download: one 256-byte packet per burst.
constexpr uint32_t kBlockSize = 256;
constexpr uint32_t kBlockTimeoutMs = 1000;
constexpr int32_t kBlockAttempts = 6;
constexpr uint32_t kSettingWriteTimeoutMs = 10000;
// Counts the two zero bytes as well: texts of 200 and 54 bytes just fit, 200 and 55 are refused.
constexpr size_t kNameAndSecretLimit = 256;

// Formats progress for the caller's callback and does nothing when there is none. It keeps a
// reference to the Progress, which must therefore outlive it.
class Reporter {
 public:
  Reporter(const Progress& progress, const char* operation)
      : progress_(progress), operation_(operation) {}

  void Percent(uint32_t done, uint32_t total) const {
    if (progress_.function == nullptr) return;
    char text[32];
    // The 100.0 moves the product to double, so a large `done` cannot overflow 32 bits. 256 of 600
    // gives "42.67%". `total` must not be 0; both transfers return early for an empty length.
    std::snprintf(text, sizeof text, "%.2f%%", done * 100.0 / total);
    progress_.function(operation_, text, progress_.user);
  }

  void Canceled() const {
    if (progress_.function != nullptr) progress_.function(operation_, "Canceled", progress_.user);
  }

 private:
  const Progress& progress_;
  const char* operation_;
};

// The caller sets the flag from another thread.
bool CancelRequested(CancelFlag cancel) {
  // A null flag means the transfer cannot be cancelled. The atomic load reads the caller's current
  // value before each block.
  return cancel != nullptr && __atomic_load_n(cancel, __ATOMIC_ACQUIRE) != 0;
}

// The leading decimal number of a reply's text (blanks and a sign allowed), 0 without one.
int32_t LeadingNumber(const std::vector<uint8_t>& data) {
  std::string text(data.begin(), data.begin() + std::min<size_t>(data.size(), 300));
  text = text.c_str();  // up to the first zero byte
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  // "87%" gives 87, and 5000000000 is clamped to 2147483647 instead of wrapping in the cast.
  return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// name, 0x00, second, 0x00 — refused (empty) when longer than the device takes.
std::vector<uint8_t> TwoTexts(const char* name, const char* second) {
  const size_t nameLength = std::strlen(name);
  const size_t secondLength = std::strlen(second);
  if (nameLength + secondLength + 2 > kNameAndSecretLimit) return {};
  // "AB" and "1" become 41 42 00 31 00.
  std::vector<uint8_t> data(name, name + nameLength);
  data.push_back(0);
  data.insert(data.end(), second, second + secondLength);
  data.push_back(0);
  return data;
}

bool SendSetting(ProtoLink& link, uint16_t cmd, const std::vector<uint8_t>& data) {
  if (!SendPacket(link, kProtoDefaultSendhead, cmd, 0, data.data(),
                  static_cast<uint16_t>(data.size()), kSettingWriteTimeoutMs)) {
    last_error::SetIfEmpty(ErrorCode::kWriteFailed,
                           "the setting packet was not written completely");
    return false;
  }
  return true;
}

bool SendTwoTexts(ProtoLink& link, uint16_t cmd, const char* name, const char* second) {
  const std::vector<uint8_t> data = TwoTexts(name, second);
  if (data.empty()) {
    last_error::Set(ErrorCode::kBadArgument,
                    "the two texts are longer than the device takes (254 bytes together)");
    return false;
  }
  return SendSetting(link, cmd, data);
}

// Stops early on cancel (reported), a closed port or disabled work.
bool WriteProgramBlocks(ProtoLink& link, const uint8_t* image, uint32_t length, CancelFlag cancel,
                        const Reporter& progress) {
  uint32_t offset = 0;
  if (length == 0) return true;
  while (CanWork(link)) {
    if (offset == length) {
      progress.Percent(offset, length);
      break;
    }
    if (CancelRequested(cancel)) {
      progress.Canceled();
      last_error::Set(ErrorCode::kCancelled, "the download was cancelled");
      break;
    }
    progress.Percent(offset, length);
    const uint32_t chunk = std::min(kBlockSize, length - offset);
    if (!SendBlockWithRetry(link, kProtoDefaultSendhead, kProtoCmdWriteProgram, offset,
                            image + offset, chunk, kBlockSize, kBlockTimeoutMs, kBlockTimeoutMs,
                            kBlockAttempts)) {
      break;
    }
    offset += chunk;
  }
  return Explain(link, offset == length, "program download");
}

}  // namespace

bool Explain(ProtoLink& link, bool succeeded, const char* what) {
  if (succeeded) return true;
  if (!link.IsOpen()) {
    last_error::SetIfEmpty(ErrorCode::kPortClosed, std::string(what) + ": the port is closed");
  } else if (!link.Receiver().IsWorkEnabled()) {
    last_error::SetIfEmpty(ErrorCode::kBadArgument,
                           std::string(what) + ": work is not enabled on this handle");
  } else if (link.Receiver().LastWaitEnd() == ReplyWaitEnd::kDamaged) {
    last_error::SetIfEmpty(ErrorCode::kBadReply,
                           std::string(what) + ": damaged reply (it failed its check)");
  } else if (link.Receiver().LastWaitEnd() == ReplyWaitEnd::kRefused) {
    last_error::SetIfEmpty(
        ErrorCode::kConnectionRefused,
        std::string(what) + ": nothing listens at " + link.Receiver().RefusedBy());
  } else {
    last_error::SetIfEmpty(ErrorCode::kNoAnswer,
                           std::string(what) + ": no valid reply within the time-out");
  }
  return false;
}

bool CommunicationTest(ProtoLink& link, uint8_t sendhead, uint32_t sendTimeoutMs,
                       uint32_t recvTimeoutMs, int32_t maxRetry, std::vector<uint8_t>& reply) {
  // Sent without its terminating zero: 8 bytes of data.
  const auto* request = reinterpret_cast<const uint8_t*>(kProtoIdentifyRequest);
  return Explain(link,
                 ExchangeWithRetry(link, sendhead, kProtoCmdIdentify, 0, request,
                                   sizeof kProtoIdentifyRequest - 1, sendTimeoutMs, recvTimeoutMs,
                                   maxRetry, &reply),
                 "communication test");
}

bool ClearParameters(ProtoLink& link, uint8_t sendhead, uint32_t sendTimeoutMs,
                     uint32_t recvTimeoutMs, int32_t maxRetry) {
  return Explain(link,
                 ExchangeWithRetry(link, sendhead, kProtoCmdClearParameters, 0, nullptr, 0,
                                   sendTimeoutMs, recvTimeoutMs, maxRetry, nullptr),
                 "clear parameters");
}

std::optional<int32_t> QueryBatteryLevel(ProtoLink& link, uint32_t timeoutMs) {
  link.Receiver().SetWorkEnabled(true);
  std::vector<uint8_t> reply;
  if (!Explain(link,
               ExchangeWithRetry(link, kProtoDefaultSendhead, kProtoCmdQuery, kProtoQueryBattery,
                                 nullptr, 0, timeoutMs, timeoutMs, 1, &reply),
               "battery query")) {
    return std::nullopt;
  }
  // A reply without a leading number yields 0; nullopt means that the exchange itself failed.
  return LeadingNumber(reply);
}

std::optional<std::vector<uint8_t>> QuerySerialNumber(ProtoLink& link, uint32_t timeoutMs) {
  link.Receiver().SetWorkEnabled(true);
  std::vector<uint8_t> reply;
  if (!Explain(link,
               ExchangeWithRetry(link, kProtoDefaultSendhead, kProtoCmdQuery, kProtoQuerySerial,
                                 nullptr, 0, timeoutMs, timeoutMs, 1, &reply),
               "serial number query")) {
    return std::nullopt;
  }
  // The bytes are returned as received, not cut at a zero byte as the battery text is.
  return reply;
}

bool SetBluetoothNameAndPassword(ProtoLink& link, const char* name, const char* password) {
  return SendTwoTexts(link, kProtoCmdSetBluetoothName, name, password);
}

bool SetSystemNameAndSerialNumber(ProtoLink& link, const char* name, const char* serialNumber) {
  return SendTwoTexts(link, kProtoCmdSetSystemName, name, serialNumber);
}

// The value big-endian, the four bytes, the four words little-endian.
bool SetBasicParameters(ProtoLink& link, const BasicParameters& parameters) {
  const uint32_t value = parameters.value;
  std::vector<uint8_t> data = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                               static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  data.insert(data.end(), std::begin(parameters.bytes), std::end(parameters.bytes));
  // Word 0x1234 goes out as 34 12, whereas value 0x12345678 above goes out as 12 34 56 78.
  for (uint16_t w : parameters.words) {
    data.push_back(static_cast<uint8_t>(w));
    data.push_back(static_cast<uint8_t>(w >> 8));
  }
  return SendSetting(link, kProtoCmdSetBasicParameters, data);
}

bool StopAtBootBySendingA(ProtoLink& link) {
  static const uint8_t kA = 'a';
  InputRing& input = link.Input();
  // An 'a' left over from earlier input would otherwise pass for the boot loader's answer.
  input.DiscardUnread();
  const auto canWork = [&link] { return CanWork(link); };
  // There is no time limit here: without an answer the loop lasts until the port closes or work is
  // disabled.
  while (canWork()) {
    uint8_t byte = 0;
    // Available is asked first so that an empty ring does not hold up the next send. Another byte
    // is consumed and ignored, one per round.
    if (input.Available() > 0 && input.Read(&byte, 1, 1000, canWork) == 1 && byte == kA) {
      last_error::Clear();  // a write of an earlier attempt may have failed
      return true;
    }
    // The result is ignored because the next round sends again.
    link.WriteAll(&kA, 1, kSettingWriteTimeoutMs);
    // Ten milliseconds between attempts, cut short when something arrives.
    input.WaitForData(1, 10, canWork);
  }
  return Explain(link, false, "boot loader");
}

bool ReadFlash(ProtoLink& link, uint32_t address, uint8_t* buffer, uint32_t length,
               CancelFlag cancel, const Progress& progress) {
  if (!link.IsOpen()) return Explain(link, false, "flash read");
  link.Receiver().SetWorkEnabled(true);
  if (length == 0) return true;
  const Reporter reporter(progress, "ReadData");
  std::vector<uint8_t> collected;
  while (CanWork(link)) {
    const auto offset = static_cast<uint32_t>(collected.size());
    if (offset == length) {
      reporter.Percent(offset, length);
      break;
    }
    if (CancelRequested(cancel)) {
      reporter.Canceled();
      last_error::Set(ErrorCode::kCancelled, "the flash read was cancelled");
      break;
    }
    reporter.Percent(offset, length);
    std::vector<uint8_t> block;
    if (!RecvBlockWithRetry(link, kProtoDefaultSendhead, kProtoCmdReadFlash, address + offset,
                            kBlockTimeoutMs, kBlockTimeoutMs, std::min(kBlockSize, length - offset),
                            block, kBlockAttempts) ||
        block.empty()) {
      break;
    }
    collected.insert(collected.end(), block.begin(), block.end());
  }
  if (!Explain(link, collected.size() == length, "flash read")) return false;
  std::memcpy(buffer, collected.data(), length);
  return true;
}

bool UpdateProgram(ProtoLink& link, const uint8_t* image, uint32_t length, CancelFlag cancel,
                   const Progress& progress) {
  if (!link.IsOpen()) return Explain(link, false, "program download");
  link.Receiver().SetWorkEnabled(true);
  // Begin and end share one command and differ only in para.
  const auto exchange = [&link](uint32_t para) {
    return ExchangeWithRetry(link, kProtoDefaultSendhead, kProtoCmdProgramBeginEnd, para, nullptr,
                             0, kBlockTimeoutMs, kBlockTimeoutMs, kBlockAttempts, nullptr);
  };
  if (!Explain(link, exchange(kProtoParaBegin), "program download begin")) return false;
  // A failed or cancelled download returns here, without the end request.
  if (!WriteProgramBlocks(link, image, length, cancel, Reporter(progress, "WriteData"))) {
    return false;
  }
  exchange(kProtoParaEnd);  // the image is complete; the end reply changes nothing
  // Removes any text a failed end exchange left, so that success does not come with an error.
  last_error::Clear();
  return true;
}

std::optional<std::vector<uint8_t>> LoadProgramImage(const char* path) {
  std::FILE* file = OpenFile(path, "rb");
  if (file == nullptr) {
    ReportOsError("open", path, errno);
    return std::nullopt;
  }
  std::vector<uint8_t> image;
  uint8_t chunk[16384];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0 && image.size() <= UINT32_MAX)
    image.insert(image.end(), chunk, chunk + n);
  const bool failed = std::ferror(file) != 0;
  const int readError = errno;
  std::fclose(file);
  if (failed) {
    ReportOsError("read", path, readError);
    return std::nullopt;
  }
  if (image.empty() || image.size() > UINT32_MAX) {
    last_error::Set(ErrorCode::kBadData,
                    std::string("program image ") + path + " is empty or larger than 4 GiB");
    return std::nullopt;
  }
  return image;
}

}  // namespace zorvane::proto
