/*
 * Joins a simulated printer to a scripted port, so that a handle gets its replies without real
 * hardware. Each write recorded by the port reaches Answer, which runs it through device and
 * status, filters the replies and delivers them back through the same port on the writing thread.
 */
#include "support/SimulatedDevice.h"

#include "handle/PortOpen.h"
#include "proto/KTProtoPacketParser.h"
#include "support/ScriptedHandle.h"
#include "util/background_threads.h"
#include "util/clock.h"

namespace zorvane::test {

SimulatedDevice::SimulatedDevice(sim::FirmwareSettings settings) : device(std::move(settings)) {
  port.OnWrite([this](const std::vector<uint8_t>& written) { Answer(written); });
}

SimulatedDevice::~SimulatedDevice() {
  // The handle only borrows port, so it is closed and background work is waited for before the
  // members are destroyed.
  if (handle_ != nullptr) RB_Port_Close(handle_);
  background::WaitIdle();
}

RB_HANDLE SimulatedDevice::Open(int32_t statusReportMode) {
  handle_ = OpenPortHandle(
      [this](KTPortHandle&) {
        return port.Open("simulated") ? OpenedPort{LendPort(port), kPortTypeSerial} : OpenedPort{};
      },
      statusReportMode);
  return handle_;
}

void SimulatedDevice::DropRepliesWhen(std::function<bool(std::vector<uint8_t>&)> drop) {
  std::lock_guard<std::mutex> lock(mutex_);
  drop_ = std::move(drop);
}

void SimulatedDevice::Answer(const std::vector<uint8_t>& written) {
  // Returns before the device sees the bytes, so its state does not advance either; the port has
  // still recorded them.
  if (silent_) return;
  std::vector<std::vector<uint8_t>> replies;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sim::DeviceOutput output = device.Receive(written.data(), written.size());
    output.Append(status.Receive(written.data(), written.size(), static_cast<int64_t>(NowMs())));
    for (auto& reply : output.replies) {
      // drop_ runs under mutex_, so it must not call DropRepliesWhen. It gets the reply by
      // reference and may alter one it lets through.
      if (!drop_ || !drop_(reply)) replies.push_back(std::move(reply));
    }
  }
  // Delivered with mutex_ released, since a write made in response to a reply comes back into
  // Answer and locks it again.
  for (const auto& reply : replies)
    port.Deliver(reply);
}

std::vector<KTProtoPackage> SimulatedDevice::Requests() const {
  std::vector<KTProtoPackage> packets;
  KTProtoPacketParser parser([&](uint16_t cmd, uint32_t para, const uint8_t* data, uint16_t n) {
    packets.push_back({cmd, para, std::vector<uint8_t>(data, data + n)});
  });
  // A new parser goes over the whole record, so each call lists the requests from the first write
  // on.
  for (uint8_t byte : port.Written())
    parser.PushByte(byte);
  return packets;
}

}  // namespace zorvane::test
