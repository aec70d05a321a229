// The exported transfer primitives and the work-enabled switch.
#include <algorithm>
#include <cstring>

#include "exports/ExportGuard.h"
#include "proto/ProtoOperations.h"
#include "proto/ProtoTransfer.h"

using namespace zorvane;

extern "C" {

// Any non-zero value of enabled turns the flag on, since the int is reduced to a bool before it
// reaches the receiver.
int RB_Proto_SetWorkEnabled(RB_HANDLE handle, int enabled) {
  // Reports 0 also when the flag was set: callers written against this rely on nothing else.
  WithHandle(handle, 0, [enabled](KTPortHandle& h) {
    h.Receiver().SetWorkEnabled(enabled != 0);
    return 0;
  });
  // The lambda's result is dropped, so an unusable handle and a successful change look the same to
  // the caller.
  return 0;
}

// A result of 0 is ambiguous: it is both the answer for a cleared flag and the fallback handed to
// WithHandle.
int RB_Proto_IsWorkEnabled(RB_HANDLE handle) {
  return WithHandle(handle, 0,
                    [](KTPortHandle& h) { return h.Receiver().IsWorkEnabled() ? 1 : 0; });
}

// The reply is cut to the caller's buffer, and reply_length tells the bytes copied, not the bytes
// received. With reply_size 16 and a 40-byte reply, 16 bytes are copied, reply_length becomes 16
// and the call still returns 1.
int RB_Proto_SendPackageAndRecvResponseWithRetry(RB_HANDLE handle, uint8_t sendhead, uint16_t cmd,
                                                 uint32_t para, uint16_t data_length,
                                                 const uint8_t* data, uint32_t sendtimeout,
                                                 uint32_t recvtimeout, int32_t reply_size,
                                                 uint8_t* reply, int32_t* reply_length,
                                                 int32_t maxretry) {
  // A null pointer is fine for a command without payload; only a length without data is refused,
  // before the handle is touched.
  if (data == nullptr && data_length > 0) return Refused(0, "data is null");
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    // The reply is collected here first, so a failed exchange leaves both reply and reply_length
    // untouched.
    std::vector<uint8_t> replyData;
    if (!proto::Explain(h,
                        ExchangeWithRetry(h, sendhead, cmd, para, data, data_length, sendtimeout,
                                          recvtimeout, maxretry, &replyData),
                        "exchange")) {
      return 0;
    }
    int32_t copied = 0;
    // A negative reply_size must be excluded before the cast to size_t, where it would turn into a
    // huge capacity.
    if (reply != nullptr && reply_size > 0 && !replyData.empty()) {
      copied =
          static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(reply_size), replyData.size()));
      std::memcpy(reply, replyData.data(), static_cast<size_t>(copied));
    }
    if (reply_length != nullptr) *reply_length = copied;
    return 1;
  });
}

int RB_Proto_SendDataWithRetry(RB_HANDLE handle, uint8_t sendhead, uint16_t cmd, uint32_t para,
                               uint32_t data_length, const uint8_t* data, uint16_t pktsize,
                               uint32_t pktsendtimeout, uint32_t pktrecvtimeout,
                               int32_t pktmaxretry) {
  // An empty block passes even with null data and a packet size of 0; both matter only when there
  // are bytes to split into packets.
  if (data_length > 0 && (data == nullptr || pktsize == 0)) {
    return Refused(0, "data is null or the packet size 0");
  }
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    return proto::Explain(h,
                          SendBlockWithRetry(h, sendhead, cmd, para, data, data_length, pktsize,
                                             pktsendtimeout, pktrecvtimeout, pktmaxretry),
                          "block write")
               ? 1
               : 0;
  });
}

int RB_Proto_RecvDataWithRetry(RB_HANDLE handle, uint8_t sendhead, uint16_t cmd, uint32_t para,
                               uint32_t pktsendtimeout, uint32_t pktrecvtimeout,
                               uint32_t data_length, uint8_t* buffer, uint32_t* received,
                               int32_t pktmaxretry) {
  if (buffer == nullptr && data_length > 0) return Refused(0, "buffer is null");
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    std::vector<uint8_t> data;
    if (!proto::Explain(h,
                        RecvBlockWithRetry(h, sendhead, cmd, para, pktsendtimeout, pktrecvtimeout,
                                           data_length, data, pktmaxretry),
                        "block read")) {
      return 0;
    }
    // The emptiness test keeps memcpy away from a null buffer, which is accepted when data_length
    // is 0.
    if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
    // Written only on success, so the caller must look at the return value before reading the
    // count.
    if (received != nullptr) *received = static_cast<uint32_t>(data.size());
    return 1;
  });
}

}  // extern "C"
