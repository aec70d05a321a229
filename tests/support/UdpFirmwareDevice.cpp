/*
 * Runs simulated firmware behind a UDP socket on a thread of its own. Serve passes each datagram
 * to the device and sends the replies to its sender, bent on the way by the behaviour's hooks. The
 * mutex covers the device and the reply counter, so a test may query results while the thread
 * serves.
 */
#include "support/UdpFirmwareDevice.h"

#include <string>
#include <utility>

namespace zorvane::test {

namespace {

// The command and parameter of a reply packet: 03, head, cmd (LE16), para (LE32), ...
bool ReplyIs(const std::vector<uint8_t>& reply,
             const std::function<bool(uint16_t, uint32_t)>& match) {
  if (!match || reply.size() < sim::firmware::kHeaderSize) return false;
  // Low byte first: reply[2] = 0x34 and reply[3] = 0x12 give 0x1234.
  const auto cmd = static_cast<uint16_t>(reply[2] | reply[3] << 8);
  const uint32_t para = static_cast<uint32_t>(reply[4]) | static_cast<uint32_t>(reply[5]) << 8 |
                        static_cast<uint32_t>(reply[6]) << 16 |
                        static_cast<uint32_t>(reply[7]) << 24;
  return match(cmd, para);
}

}  // namespace

UdpFirmwareDevice::UdpFirmwareDevice(UdpFirmwareBehaviour behaviour)
    : behaviour_(std::move(behaviour)),
      socket_(BindUdp("127.0.0.1")),
      device_(sim::FirmwareSettings{}) {
  device_.SetFlashImage(behaviour_.flash);
  // Started last, since Serve uses the socket and the device, and the flash is set above without
  // the lock.
  thread_ = std::thread([this] { Serve(); });
}

int UdpFirmwareDevice::CompletedDownloads() {
  std::lock_guard<std::mutex> lock(mutex_);
  return device_.CompletedDownloads();
}

UdpFirmwareDevice::~UdpFirmwareDevice() {
  // Serve sees the flag after at most one 20 ms wait and the datagram in hand; the join keeps the
  // members alive until then.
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
    for (const auto& reply : out.replies) {
      // The device has already acted on the request, and the withheld reply does not advance the
      // counter that `damage` receives.
      if (ReplyIs(reply, behaviour_.unanswered)) continue;
      if (replies_ == 0) {
        for (const auto& stray : behaviour_.strayBeforeFirstReply)
          socket_.SendTo(stray, from, fromPort);
      }
      std::vector<uint8_t> sent = reply;
      if (behaviour_.damage) behaviour_.damage(replies_, sent);
      ++replies_;
      socket_.SendTo(sent, from, fromPort);
    }
  }
}

}  // namespace zorvane::test
