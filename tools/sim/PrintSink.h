// Where the bytes that reach the simulated printer go besides the device model: each line (the
// serial line, one TCP connection, one UDP sender) is a source of its own, so that data of two
// hosts is never mixed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zorvane::sim {

class PrintSink {
 public:
  virtual ~PrintSink() = default;
  // Bytes that arrived from `source`, as the device takes them.
  virtual void Received(uint64_t source, const uint8_t* data, size_t length, int64_t nowNs) = 0;
  // The host of `source` went away (hung up, closed the connection).
  virtual void Ended(uint64_t source, int64_t nowNs) = 0;
};

// Source numbers: the serial line, TCP connections counted from 1, UDP senders by address.
constexpr uint64_t kSerialSource = 1;
constexpr uint64_t kTcpSourceBase = uint64_t{1} << 32;
constexpr uint64_t kUdpSourceBase = uint64_t{2} << 48;

}  // namespace zorvane::sim
