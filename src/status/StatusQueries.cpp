#include "status/StatusQueries.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "status/StatusLink.h"
#include "util/last_error.h"

namespace zorvane {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kResendIntervalMs = 300;
constexpr uint32_t kAnswerReadTimeoutMs = 1000;
const std::vector<uint8_t> kAllStatusRequests = {0x10, 0x04, 0x01, 0x10, 0x04, 0x02,
                                                 0x10, 0x04, 0x03, 0x10, 0x04, 0x04};

// A query that failed: 0, with why (a failed write keeps the reason its port gave).
int Fail(ErrorCode code, const std::string& text) {
  last_error::SetIfEmpty(code, text);
  return 0;
}

// Why an awaited answer did not come: the port closed, or the time ran out.
int NoAnswer(StatusLink& h, const char* what, uint32_t timeoutMs) {
  if (!h.IsOpen()) return Fail(ErrorCode::kPortClosed, std::string(what) + ": the port closed");
  return Fail(ErrorCode::kNoAnswer, std::string(what) + ": the printer did not answer within " +
                                        std::to_string(timeoutMs) + " ms");
}

std::string HexByte(uint8_t byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 15];
}

int64_t ElapsedMs(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

bool WriteWhole(StatusLink& h, const std::vector<uint8_t>& bytes, uint32_t timeoutMs) {
  return h.WriteAll(bytes.data(), static_cast<int32_t>(bytes.size()), timeoutMs);
}

int32_t ReadInput(StatusLink& h, uint8_t* buffer, int32_t length) {
  return h.Input().Read(buffer, length, kAnswerReadTimeoutMs, [&h] { return h.IsOpen(); });
}

// A request written to the printer at once and again every 300 ms while its answer is awaited
// in the input ring. Waiting wakes when bytes arrive, a resend is due or the port closes.
class RepeatedRequest {
 public:
  // `alreadySent` requests count as sent at the start (1: the first goes out after 300 ms).
  RepeatedRequest(StatusLink& h, std::vector<uint8_t> request, uint32_t timeoutMs,
                  int64_t alreadySent = 0)
      : h_(h), request_(std::move(request)), timeoutMs_(timeoutMs), sent_(alreadySent) {}

  // True once `minimumBytes` are available; false on time-out, a closed port or a failed write.
  bool AwaitBytes(int32_t minimumBytes) {
    while (h_.IsOpen()) {
      const int64_t elapsed = ElapsedMs(start_);
      if (elapsed >= timeoutMs_) return false;
      if (sent_ < elapsed / kResendIntervalMs + 1) {
        if (!WriteWhole(h_, request_, timeoutMs_)) {
          writeFailed_ = true;
          return false;
        }
        ++sent_;
      }
      if (h_.Input().Available() >= minimumBytes) return true;
      const int64_t until = std::min<int64_t>(sent_ * kResendIntervalMs, timeoutMs_);
      const int64_t waitMs = std::max<int64_t>(1, until - elapsed);
      h_.Input().WaitForData(minimumBytes, static_cast<uint32_t>(waitMs),
                             [this] { return h_.IsOpen(); });
    }
    return false;
  }

  // True when the wait ended because a request could not be written.
  bool WriteFailed() const { return writeFailed_; }

 private:
  StatusLink& h_;
  const std::vector<uint8_t> request_;
  const uint32_t timeoutMs_;
  const Clock::time_point start_ = Clock::now();
  int64_t sent_;
  bool writeFailed_ = false;
};

// The printer status byte (DLE EOT n): requests at once and every 300 ms; bytes that are not a
// status byte (bits 1 and 4 set, bit 0 clear) are skipped. 0 on time-out or closed port.
uint8_t StatusByte(StatusLink& h, uint8_t n, uint32_t timeoutMs) {
  h.Input().DiscardUnread();
  RepeatedRequest request(h, {0x10, 0x04, n}, timeoutMs);
  while (request.AwaitBytes(1)) {
    uint8_t byte = 0;
    if (ReadInput(h, &byte, 1) != 1) return 0;
    if ((byte & 0x13) == 0x12) return byte;
  }
  return 0;
}

std::vector<uint8_t> PrintResultRequest(uint32_t id) {
  return {0x1D, 0x28, 0x48, 0x06, 0x00, 0x30, 0x30, static_cast<uint8_t>(id), 0x00, 0x00, 0x00};
}

// After a 0x37 has been read: 22 and the four id bytes (little-endian) follow, then one more.
int ReadPrintResultRest(StatusLink& h, uint32_t id, bool* incomplete) {
  uint8_t rest[6];
  if (ReadInput(h, rest, 6) != 6) {
    *incomplete = true;
    return 0;
  }
  *incomplete = false;
  if (rest[0] != 0x22) {
    return Fail(ErrorCode::kBadReply,
                "print result: the answer 37 " + HexByte(rest[0]) + " is not a print result");
  }
  const uint32_t answered = static_cast<uint32_t>(rest[1]) | static_cast<uint32_t>(rest[2]) << 8 |
                            static_cast<uint32_t>(rest[3]) << 16 |
                            static_cast<uint32_t>(rest[4]) << 24;
  if (answered == id) return 1;
  return Fail(ErrorCode::kBadReply, "print result: the printer confirmed request " +
                                        std::to_string(answered) + ", not " + std::to_string(id));
}

int PrintResultByQuery(StatusLink& h, uint32_t id, uint32_t timeoutMs) {
  const uint8_t status = StatusByte(h, 1, timeoutMs);
  if (status == 0) return NoAnswer(h, "print result: printer status", timeoutMs);
  if ((status & 0x08) != 0) {
    return Fail(ErrorCode::kPrinterNotReady,
                "print result: the printer is off-line (status " + HexByte(status) + ")");
  }

  h.Input().DiscardUnread();
  if (!WriteWhole(h, PrintResultRequest(id), timeoutMs)) {
    return Fail(ErrorCode::kWriteFailed, "print result: the request was not written");
  }
  // While the answer is awaited, the printer status is asked for every 300 ms, so that a printer
  // going off-line ends the wait.
  RepeatedRequest statusQuery(h, {0x10, 0x04, 0x01}, timeoutMs, /*alreadySent=*/1);
  while (statusQuery.AwaitBytes(1)) {
    uint8_t byte = 0;
    if (ReadInput(h, &byte, 1) != 1) continue;
    if (byte == 0x37) {
      bool incomplete = false;
      const int result = ReadPrintResultRest(h, id, &incomplete);
      if (!incomplete) return result;
    } else if ((byte & 0x13) == 0x12 && (byte & 0x08) != 0) {
      return Fail(ErrorCode::kPrinterNotReady,
                  "print result: the printer went off-line (status " + HexByte(byte) + ")");
    }
  }
  return NoAnswer(h, "print result", timeoutMs);
}

int PrintResultInReportMode(StatusLink& h, uint32_t id, uint32_t timeoutMs) {
  h.Input().DiscardUnread();
  if (!WriteWhole(h, PrintResultRequest(id), timeoutMs)) {
    return Fail(ErrorCode::kWriteFailed, "print result: the request was not written");
  }
  const auto start = Clock::now();
  while (h.IsOpen()) {
    const int64_t elapsed = ElapsedMs(start);
    if (elapsed > timeoutMs) break;
    if (const uint64_t error = h.Status().ErrorStatus(); error != 0) {
      return Fail(ErrorCode::kPrinterNotReady,
                  "print result: the printer reports an error (error status " +
                      std::to_string(error) + ")");
    }
    if (h.Input().Available() < 7) {
      // Every received chunk wakes this, status packets included.
      const int64_t rest = static_cast<int64_t>(timeoutMs) - elapsed + 1;
      h.Input().WaitForData(7, static_cast<uint32_t>(std::max<int64_t>(rest, 1)),
                            [&h] { return h.IsOpen() && h.Status().ErrorStatus() == 0; });
      continue;
    }
    uint8_t byte = 0;
    if (ReadInput(h, &byte, 1) != 1) break;
    if (byte != 0x37) continue;
    bool incomplete = false;
    const int result = ReadPrintResultRest(h, id, &incomplete);
    if (incomplete) break;
    return result;
  }
  return NoAnswer(h, "print result", timeoutMs);
}

}  // namespace

uint32_t QueryRealTimeStatus(StatusLink& h, uint32_t timeoutMs) {
  h.Input().DiscardUnread();
  RepeatedRequest request(h, kAllStatusRequests, timeoutMs);
  uint8_t answer[4];
  if (!request.AwaitBytes(4) || ReadInput(h, answer, 4) != 4) {
    if (!h.IsOpen() || !request.WriteFailed()) return NoAnswer(h, "real-time status", timeoutMs);
    return Fail(ErrorCode::kWriteFailed, "real-time status: the requests were not written");
  }
  return static_cast<uint32_t>(answer[0]) | static_cast<uint32_t>(answer[1]) << 8 |
         static_cast<uint32_t>(answer[2]) << 16 | static_cast<uint32_t>(answer[3]) << 24;
}

int QueryPrintResult(StatusLink& h, uint32_t id, bool statusReportMode, uint32_t timeoutMs) {
  return statusReportMode ? PrintResultInReportMode(h, id, timeoutMs)
                          : PrintResultByQuery(h, id, timeoutMs);
}

}  // namespace zorvane
