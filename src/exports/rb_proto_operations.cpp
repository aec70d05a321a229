// The firmware-protocol operations: identification, queries, write-only settings, holding a
// device in its boot loader, reading flash and downloading a program image. Each runs one
// operation of proto/ on the handle.
#include <algorithm>
#include <cstring>
#include <vector>

#include "exports/ExportGuard.h"
#include "proto/ProtoOperations.h"

using namespace zorvane;

namespace {

// Validates the caller's C arguments, runs one proto operation on the handle and turns its result
// into a return code. Most exports return 1 or 0, but the two queries that return a number use -1
// for failure. Argument errors are refused before the handle is touched, whereas a failed
// operation is reported with this one message whatever its cause. Long transfers also carry a
// cancel flag and a progress callback, which are passed down to the operation.
constexpr char kOperationFailed[] = "the protocol operation failed";

// Pairs the callback with the caller's pointer so that both travel as one value; the callback is
// not tested for null here.
proto::Progress ProgressOf(RB_ProgressCallback callback, void* privateData) {
  return proto::Progress{callback, privateData};
}

}  // namespace

extern "C" {

int RB_Proto_CommunicationTest(RB_HANDLE handle, uint8_t sendhead, uint32_t sendtimeout,
                               uint32_t recvtimeout, int32_t reply_size, uint8_t* reply,
                               int32_t* reply_length, int32_t maxretry) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    std::vector<uint8_t> replyData;
    if (!proto::CommunicationTest(h, sendhead, sendtimeout, recvtimeout, maxretry, replyData)) {
      return Failed(0, kOperationFailed, ErrorCode::kNoAnswer);
    }
    int32_t copied = 0;
    if (reply != nullptr && reply_size > 0 && !replyData.empty()) {
      copied =
          static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(reply_size), replyData.size()));
      std::memcpy(reply, replyData.data(), static_cast<size_t>(copied));
    }
    if (reply_length != nullptr) *reply_length = copied;
    return 1;
  });
}

int RB_Proto_ClearParameters(RB_HANDLE handle, uint8_t sendhead, uint32_t sendtimeout,
                             uint32_t recvtimeout, int32_t maxretry) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    return Outcome(proto::ClearParameters(h, sendhead, sendtimeout, recvtimeout, maxretry),
                   kOperationFailed, ErrorCode::kNoAnswer);
  });
}

int32_t RB_Proto_QueryBatteryLevel(RB_HANDLE handle, uint32_t timeout) {
  return WithHandle(handle, -1, [&](KTPortHandle& h) -> int32_t {
    const auto level = proto::QueryBatteryLevel(h, timeout);
    return level ? *level : Failed(-1, kOperationFailed, ErrorCode::kNoAnswer);
  });
}

int32_t RB_Proto_QuerySerialNumber(RB_HANDLE handle, uint8_t* buffer, int32_t buffer_size,
                                   uint32_t timeout) {
  if (buffer_size < 0 || (buffer == nullptr && buffer_size > 0)) {
    return Refused(-1, "buffer is null or its size negative");
  }
  return WithHandle(handle, -1, [&](KTPortHandle& h) -> int32_t {
    const auto reply = proto::QuerySerialNumber(h, timeout);
    if (!reply) return Failed(-1, kOperationFailed, ErrorCode::kNoAnswer);
    const size_t stored = std::min(reply->size(), static_cast<size_t>(buffer_size));
    if (stored > 0) std::memcpy(buffer, reply->data(), stored);
    return static_cast<int32_t>(stored);
  });
}

int RB_Proto_SetBluetoothNameAndPassword(RB_HANDLE handle, const char* name, const char* password) {
  if (name == nullptr || password == nullptr) return Refused(0, "name or password is null");
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    return Outcome(proto::SetBluetoothNameAndPassword(h, name, password), kOperationFailed,
                   ErrorCode::kWriteFailed);
  });
}

int RB_Proto_SetSystemNameAndSerialNumber(RB_HANDLE handle, const char* name,
                                          const char* serial_number) {
  if (name == nullptr || serial_number == nullptr)
    return Refused(0, "name or serial number is null");
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    return Outcome(proto::SetSystemNameAndSerialNumber(h, name, serial_number), kOperationFailed,
                   ErrorCode::kWriteFailed);
  });
}

int RB_Proto_SetPTPBasicParameters(RB_HANDLE handle, uint32_t value, uint8_t b1, uint8_t b2,
                                   uint8_t b3, uint8_t b4, uint16_t w1, uint16_t w2, uint16_t w3,
                                   uint16_t w4) {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    const proto::BasicParameters parameters{value, {b1, b2, b3, b4}, {w1, w2, w3, w4}};
    return Outcome(proto::SetBasicParameters(h, parameters), kOperationFailed,
                   ErrorCode::kWriteFailed);
  });
}

int RB_Proto_StopAtBootBySenda(RB_HANDLE handle) {
  return WithHandle(handle, 0, [](KTPortHandle& h) {
    return Outcome(proto::StopAtBootBySendingA(h), kOperationFailed, ErrorCode::kNoAnswer);
  });
}

int RB_Proto_ReadFlash(RB_HANDLE handle, uint32_t address, uint8_t* buffer, uint32_t length,
                       const int* cancel_flag, RB_ProgressCallback progress_callback,
                       void* private_data) {
  if (buffer == nullptr && length > 0) return Refused(0, "buffer is null");
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    return Outcome(proto::ReadFlash(h, address, buffer, length, cancel_flag,
                                    ProgressOf(progress_callback, private_data)),
                   kOperationFailed, ErrorCode::kNoAnswer);
  });
}

int RB_Proto_UpdateProgramFromData(RB_HANDLE handle, const uint8_t* data, uint32_t length,
                                   const int* cancel_flag, RB_ProgressCallback progress_callback,
                                   void* private_data) {
  if (data == nullptr && length > 0) return Refused(0, "data is null");
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    return Outcome(proto::UpdateProgram(h, data, length, cancel_flag,
                                        ProgressOf(progress_callback, private_data)),
                   kOperationFailed, ErrorCode::kNoAnswer);
  });
}

int RB_Proto_UpdateProgramFromFile(RB_HANDLE handle, const char* path, const int* cancel_flag,
                                   RB_ProgressCallback progress_callback, void* private_data) {
  if (path == nullptr) return Refused(0, "path is null");
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    const auto image = proto::LoadProgramImage(path);
    if (!image) return Failed(0, kOperationFailed, ErrorCode::kBadData);
    return Outcome(proto::UpdateProgram(h, image->data(), static_cast<uint32_t>(image->size()),
                                        cancel_flag, ProgressOf(progress_callback, private_data)),
                   kOperationFailed, ErrorCode::kNoAnswer);
  });
}

}  // extern "C"
