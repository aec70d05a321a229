// A printer's firmware reached over UDP, for tests: a UDP socket on 127.0.0.1 (in the network
// namespace of the thread that builds it) whose datagrams go to the simulator's firmware logic,
// each reply sent back as one datagram.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "FirmwareDevice.h"
#include "support/TestSockets.h"

namespace zorvane::test {

class UdpFirmwareDevice {
 public:
  UdpFirmwareDevice();
  ~UdpFirmwareDevice();
  UdpFirmwareDevice(const UdpFirmwareDevice&) = delete;
  UdpFirmwareDevice& operator=(const UdpFirmwareDevice&) = delete;

  uint16_t Port() const { return socket_.Port(); }
  std::vector<uint8_t> Program();

 private:
  void Serve();

  TestSocket socket_;
  std::mutex mutex_;
  sim::FirmwareDevice device_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace zorvane::test
