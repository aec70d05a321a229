// A simulated printer's firmware answering a handle in-process: the handle's port is a
// ScriptedPort whose writes go to a FirmwareDevice, and whose replies come back through the
// handle's receive path at once. Replies can be dropped to exercise retries.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "FirmwareDevice.h"
#include "StatusResponder.h"
#include "proto/KTProtoPackage.h"
#include "support/ScriptedPort.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {

class SimulatedDevice {
 public:
  explicit SimulatedDevice(sim::FirmwareSettings settings = {});
  ~SimulatedDevice();

  // Opens a handle as the protocol opens do (no events, no automatic close); with a non-zero
  // status-report mode the open runs the status handshake against `status`.
  RB_HANDLE Open(int32_t statusReportMode = 0);
  RB_HANDLE handle() const { return handle_; }

  // The packets the host sent, in order.
  std::vector<KTProtoPackage> Requests() const;
  // Raw bytes the host sent.
  std::vector<uint8_t> Written() const { return port.Written(); }

  // Decides per reply whether it is lost; counts what it dropped. It may also change the bytes
  // of a reply that it lets through (a damaged line).
  void DropRepliesWhen(std::function<bool(std::vector<uint8_t>& reply)> drop);
  // Stops answering altogether.
  void SetSilent(bool silent) { silent_ = silent; }

  sim::FirmwareDevice device;
  sim::StatusResponder status{sim::StatusSettings{}};
  ScriptedPort port;

 private:
  void Answer(const std::vector<uint8_t>& written);

  RB_HANDLE handle_ = nullptr;
  std::mutex mutex_;  // the device is used by whichever thread writes
  std::function<bool(std::vector<uint8_t>&)> drop_;
  std::atomic<bool> silent_{false};
};

}  // namespace zorvane::test
