// The firmware-protocol operations: identification, queries, write-only settings, holding a
// device in its boot loader, reading flash and downloading a program image.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exports/ExportGuard.h"
#include "proto/KTProtoPackage.h"
#include "proto/ProtoTransfer.h"

using namespace zorvane;

namespace {

// Block transfers of the read and the download: one 256-byte packet per burst.
constexpr uint32_t kBlockSize = 256;
constexpr uint32_t kBlockTimeoutMs = 1000;
constexpr int32_t kBlockAttempts = 6;
constexpr uint32_t kSettingWriteTimeoutMs = 10000;
constexpr size_t kNameAndSecretLimit = 256;

class Progress {
 public:
  Progress(RB_ProgressCallback callback, void* privateData, const char* operation)
      : callback_(callback), privateData_(privateData), operation_(operation) {}

  void Percent(uint32_t done, uint32_t total) const {
    if (callback_ == nullptr) return;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", done * 100.0 / total);
    callback_(operation_, text, privateData_);
  }

  void Canceled() const {
    if (callback_ != nullptr) callback_(operation_, "Canceled", privateData_);
  }

 private:
  RB_ProgressCallback callback_;
  void* privateData_;
  const char* operation_;
};

// The caller sets the flag from another thread.
bool CancelRequested(const int* cancelFlag) {
  return cancelFlag != nullptr && __atomic_load_n(cancelFlag, __ATOMIC_ACQUIRE) != 0;
}

// The leading decimal number of a reply's text (blanks and a sign allowed), 0 without one.
int32_t LeadingNumber(const std::vector<uint8_t>& data) {
  std::string text(data.begin(), data.begin() + std::min<size_t>(data.size(), 300));
  text = text.c_str();  // up to the first zero byte
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// name, 0x00, second, 0x00 — refused (empty) when longer than the device takes.
std::vector<uint8_t> TwoTexts(const char* name, const char* second) {
  const size_t nameLength = std::strlen(name);
  const size_t secondLength = std::strlen(second);
  if (nameLength + secondLength + 2 > kNameAndSecretLimit) return {};
  std::vector<uint8_t> data(name, name + nameLength);
  data.push_back(0);
  data.insert(data.end(), second, second + secondLength);
  data.push_back(0);
  return data;
}

int SendSetting(RB_HANDLE handle, uint16_t cmd, const std::vector<uint8_t>& data) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    if (data.empty()) return 0;
    return SendPacket(h, kProtoDefaultSendhead, cmd, 0, data.data(),
                      static_cast<uint16_t>(data.size()), kSettingWriteTimeoutMs)
               ? 1
               : 0;
  });
}

bool WriteProgram(KTPortHandle& h, const uint8_t* image, uint32_t length, const int* cancelFlag,
                  const Progress& progress) {
  uint32_t offset = 0;
  if (length == 0) return true;
  while (CanWork(h)) {
    if (offset == length) {
      progress.Percent(offset, length);
      break;
    }
    if (CancelRequested(cancelFlag)) {
      progress.Canceled();
      break;
    }
    progress.Percent(offset, length);
    const uint32_t chunk = std::min(kBlockSize, length - offset);
    if (!SendBlockWithRetry(h, kProtoDefaultSendhead, kProtoCmdWriteProgram, offset, image + offset,
                            chunk, kBlockSize, kBlockTimeoutMs, kBlockTimeoutMs, kBlockAttempts)) {
      break;
    }
    offset += chunk;
  }
  return offset == length;
}

}  // namespace

extern "C" {

int RB_Proto_CommunicationTest(RB_HANDLE handle, uint8_t sendhead, uint32_t sendtimeout,
                               uint32_t recvtimeout, int32_t reply_size, uint8_t* reply,
                               int32_t* reply_length, int32_t maxretry) {
  const auto* request = reinterpret_cast<const uint8_t*>(kProtoIdentifyRequest);
  return RB_Proto_SendPackageAndRecvResponseWithRetry(
      handle, sendhead, kProtoCmdIdentify, 0, sizeof kProtoIdentifyRequest - 1, request,
      sendtimeout, recvtimeout, reply_size, reply, reply_length, maxretry);
}

int RB_Proto_ClearParameters(RB_HANDLE handle, uint8_t sendhead, uint32_t sendtimeout,
                             uint32_t recvtimeout, int32_t maxretry) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    return ExchangeWithRetry(h, sendhead, kProtoCmdClearParameters, 0, nullptr, 0, sendtimeout,
                             recvtimeout, maxretry, nullptr)
               ? 1
               : 0;
  });
}

int32_t RB_Proto_QueryBatteryLevel(RB_HANDLE handle, uint32_t timeout) {
  return WithHandle(handle, -1, [&](KTPortHandle& h) {
    h.Receiver().SetWorkEnabled(true);
    std::vector<uint8_t> reply;
    if (!ExchangeWithRetry(h, kProtoDefaultSendhead, kProtoCmdQuery, kProtoQueryBattery, nullptr, 0,
                           timeout, timeout, 1, &reply)) {
      return -1;
    }
    return LeadingNumber(reply);
  });
}

int32_t RB_Proto_QuerySerialNumber(RB_HANDLE handle, uint8_t* buffer, int32_t buffer_size,
                                   uint32_t timeout) {
  return WithHandle(handle, -1, [&](KTPortHandle& h) {
    if (buffer_size < 0 || (buffer == nullptr && buffer_size > 0)) return -1;
    h.Receiver().SetWorkEnabled(true);
    std::vector<uint8_t> reply;
    if (!ExchangeWithRetry(h, kProtoDefaultSendhead, kProtoCmdQuery, kProtoQuerySerial, nullptr, 0,
                           timeout, timeout, 1, &reply)) {
      return -1;
    }
    const size_t stored = std::min(reply.size(), static_cast<size_t>(buffer_size));
    if (stored > 0) std::memcpy(buffer, reply.data(), stored);
    return static_cast<int32_t>(stored);
  });
}

int RB_Proto_SetBluetoothNameAndPassword(RB_HANDLE handle, const char* name, const char* password) {
  if (name == nullptr || password == nullptr) return Refused(0, "name or password is null");
  return Guarded(
      0, [&] { return SendSetting(handle, kProtoCmdSetBluetoothName, TwoTexts(name, password)); });
}

int RB_Proto_SetSystemNameAndSerialNumber(RB_HANDLE handle, const char* name,
                                          const char* serial_number) {
  if (name == nullptr || serial_number == nullptr)
    return Refused(0, "name or serial number is null");
  return Guarded(0, [&] {
    return SendSetting(handle, kProtoCmdSetSystemName, TwoTexts(name, serial_number));
  });
}

int RB_Proto_SetPTPBasicParameters(RB_HANDLE handle, uint32_t value, uint8_t b1, uint8_t b2,
                                   uint8_t b3, uint8_t b4, uint16_t w1, uint16_t w2, uint16_t w3,
                                   uint16_t w4) {
  return Guarded(0, [&] {
    std::vector<uint8_t> data = {static_cast<uint8_t>(value >> 24),
                                 static_cast<uint8_t>(value >> 16),
                                 static_cast<uint8_t>(value >> 8),
                                 static_cast<uint8_t>(value),
                                 b1,
                                 b2,
                                 b3,
                                 b4};
    for (uint16_t w : {w1, w2, w3, w4}) {
      data.push_back(static_cast<uint8_t>(w));
      data.push_back(static_cast<uint8_t>(w >> 8));
    }
    return SendSetting(handle, kProtoCmdSetBasicParameters, data);
  });
}

int RB_Proto_StopAtBootBySenda(RB_HANDLE handle) {
  return WithHandle(handle, 0, [](KTPortHandle& h) {
    static const uint8_t kA = 'a';
    h.Input().DiscardUnread();
    const auto canWork = [&h] { return CanWork(h); };
    while (canWork()) {
      uint8_t byte = 0;
      if (h.Input().Available() > 0 && h.Input().Read(&byte, 1, 1000, canWork) == 1 && byte == kA) {
        return 1;
      }
      h.Write(&kA, 1, kSettingWriteTimeoutMs);
      // Ten milliseconds between attempts, cut short when something arrives.
      h.Input().WaitForData(1, 10, canWork);
    }
    return 0;
  });
}

int RB_Proto_ReadFlash(RB_HANDLE handle, uint32_t address, uint8_t* buffer, uint32_t length,
                       const int* cancel_flag, RB_ProgressCallback progress_callback,
                       void* private_data) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    if (!h.IsActivePortOpen() || (buffer == nullptr && length > 0)) return 0;
    h.Receiver().SetWorkEnabled(true);
    if (length == 0) return 1;
    const Progress progress(progress_callback, private_data, "ReadData");
    std::vector<uint8_t> collected;
    while (CanWork(h)) {
      const auto offset = static_cast<uint32_t>(collected.size());
      if (offset == length) {
        progress.Percent(offset, length);
        break;
      }
      if (CancelRequested(cancel_flag)) {
        progress.Canceled();
        break;
      }
      progress.Percent(offset, length);
      std::vector<uint8_t> block;
      if (!RecvBlockWithRetry(h, kProtoDefaultSendhead, kProtoCmdReadFlash, address + offset,
                              kBlockTimeoutMs, kBlockTimeoutMs,
                              std::min(kBlockSize, length - offset), block, kBlockAttempts) ||
          block.empty()) {
        break;
      }
      collected.insert(collected.end(), block.begin(), block.end());
    }
    if (collected.size() != length) return 0;
    std::memcpy(buffer, collected.data(), length);
    return 1;
  });
}

int RB_Proto_UpdateProgramFromData(RB_HANDLE handle, const uint8_t* data, uint32_t length,
                                   const int* cancel_flag, RB_ProgressCallback progress_callback,
                                   void* private_data) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    if (!h.IsActivePortOpen() || (data == nullptr && length > 0)) return 0;
    h.Receiver().SetWorkEnabled(true);
    const auto exchange = [&h](uint32_t para) {
      return ExchangeWithRetry(h, kProtoDefaultSendhead, kProtoCmdProgramBeginEnd, para, nullptr, 0,
                               kBlockTimeoutMs, kBlockTimeoutMs, kBlockAttempts, nullptr);
    };
    if (!exchange(kProtoParaBegin)) return 0;
    const Progress progress(progress_callback, private_data, "WriteData");
    if (!WriteProgram(h, data, length, cancel_flag, progress)) return 0;
    exchange(kProtoParaEnd);  // the image is complete; the end reply changes nothing
    return 1;
  });
}

int RB_Proto_UpdateProgramFromFile(RB_HANDLE handle, const char* path, const int* cancel_flag,
                                   RB_ProgressCallback progress_callback, void* private_data) {
  if (path == nullptr) return Refused(0, "path is null");
  return Guarded(0, [&] {
    std::ifstream file(path, std::ios::binary);
    if (!file) return 0;
    const std::vector<uint8_t> image((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    if (image.empty() || image.size() > UINT32_MAX) return 0;
    return RB_Proto_UpdateProgramFromData(handle, image.data(), static_cast<uint32_t>(image.size()),
                                          cancel_flag, progress_callback, private_data);
  });
}

}  // extern "C"
