// A printer's firmware reached over UDP, for tests: a UDP socket on 127.0.0.1 (in the network
// namespace of the thread that builds it) whose datagrams go to the simulator's firmware logic,
// each reply sent back as one datagram.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "FirmwareDevice.h"
#include "support/TestSockets.h"

namespace zorvane::test {

// How a UdpFirmwareDevice departs from a well-behaved printer.
struct UdpFirmwareBehaviour {
  // Requests (cmd, para) the device takes but never answers, such as the end of a download.
  std::function<bool(uint16_t cmd, uint32_t para)> unanswered;
  // The flash contents it starts with; empty reads as erased (0xFF).
  std::vector<uint8_t> flash;
  // Datagrams sent once, just before the first reply (noise on the network, a broken reply).
  std::vector<std::vector<uint8_t>> strayBeforeFirstReply;
  // Applied to the n-th reply (counted from 0) before it is sent, to damage some of them.
  std::function<void(int n, std::vector<uint8_t>& reply)> damage;
};

class UdpFirmwareDevice {
 public:
  UdpFirmwareDevice() : UdpFirmwareDevice(UdpFirmwareBehaviour{}) {}
  explicit UdpFirmwareDevice(UdpFirmwareBehaviour behaviour);
  ~UdpFirmwareDevice();
  UdpFirmwareDevice(const UdpFirmwareDevice&) = delete;
  UdpFirmwareDevice& operator=(const UdpFirmwareDevice&) = delete;

  uint16_t Port() const { return socket_.Port(); }
  std::vector<uint8_t> Program();
  // Downloads that ended with an end request (answered or not).
  int CompletedDownloads();

 private:
  void Serve();

  UdpFirmwareBehaviour behaviour_;
  TestSocket socket_;
  std::mutex mutex_;
  sim::FirmwareDevice device_;
  int replies_ = 0;  // under mutex_
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace zorvane::test
