// A port for tests: reads return bytes that the test fed in, writes are recorded (and may be
// answered, shortened or refused). It can stand behind a handle through a custom opener.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "io/KTIO.h"

namespace zorvane::test {

class ScriptedPort : public virtual KTIO {
 public:
  using KTIO::Open;
  bool Open(const char* name) override;

  // Bytes that later reads return.
  void Feed(const std::vector<uint8_t>& bytes);
  // Feeds the bytes and reads them through Read, as a background reader would, so the
  // received callback sees them as one chunk.
  int32_t Deliver(const std::vector<uint8_t>& bytes);

  // How long a read waits for fed bytes before it returns 0.
  void SetReadWaitMs(int ms) { readWaitMs_ = ms; }
  // Writes accept at most this many bytes per call (-1: all); a negative result is returned
  // as it is.
  void SetWriteResult(int32_t result) { writeResult_ = result; }
  // Called after each recorded write, e.g. to feed an answer.
  void OnWrite(std::function<void(const std::vector<uint8_t>&)> reaction);

  std::vector<uint8_t> Written() const;
  int WriteCalls() const;
  int DoCloseCalls() const;

  void DoClose() override;
  void SkipAvailable() override;
  int32_t ReadRaw(uint8_t* buffer, int32_t length, uint32_t timeoutMs) override;
  int32_t WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs) override;

 private:
  mutable std::mutex mutex_;
  std::condition_variable fed_;
  std::deque<uint8_t> input_;
  std::vector<uint8_t> written_;
  std::function<void(const std::vector<uint8_t>&)> reaction_;
  int readWaitMs_ = 0;
  int32_t writeResult_ = -2;  // -2: accept everything
  int writeCalls_ = 0;
  int doCloseCalls_ = 0;
};

}  // namespace zorvane::test
