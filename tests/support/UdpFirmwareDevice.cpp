#include "support/UdpFirmwareDevice.h"

#include <string>

namespace zorvane::test {

UdpFirmwareDevice::UdpFirmwareDevice()
    : socket_(BindUdp("127.0.0.1")), device_(sim::FirmwareSettings{}) {
  thread_ = std::thread([this] { Serve(); });
}

UdpFirmwareDevice::~UdpFirmwareDevice() {
  stop_ = true;
  thread_.join();
}

std::vector<uint8_t> UdpFirmwareDevice::Program() {
  std::lock_guard<std::mutex> lock(mutex_);
  return device_.ProgramImage();
}

void UdpFirmwareDevice::Serve() {
  while (!stop_) {
    std::vector<uint8_t> datagram;
    std::string from;
    uint16_t fromPort = 0;
    if (!socket_.ReceiveFrom(datagram, &from, &fromPort, 20)) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    const sim::DeviceOutput out = device_.Receive(datagram.data(), datagram.size());
    for (const auto& reply : out.replies)
      socket_.SendTo(reply, from, fromPort);
  }
}

}  // namespace zorvane::test
