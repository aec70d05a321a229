#include "ZorvaneDevice.h"

#include <pappl/pappl.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "DeviceList.h"
#include "DeviceUri.h"
#include "PrinterLink.h"

namespace zorvane::printerapp {
namespace {

using cups::DeviceUri;
using cups::IppReason;
using cups::PrinterLink;
using cups::PrinterState;

constexpr uint32_t kWriteTimeoutMs = 60000;

// A zorvane:// device as PAPPL holds it. The printer is connected on first use, not when PAPPL
// opens the device: PAPPL may open a device for every job that waits, and only the job that
// passed the job gate should hold a connection (a printer takes few at a time).
//
// PAPPL asks a device's status from its own threads while a job writes to it: one use of the
// link at a time (the mutex); a status request that finds the link busy gets the last answer.
struct Device {
  std::mutex mutex;
  DeviceUri uri;
  PrinterLink link;
  bool connected = false;
  std::string error;  // why connecting failed last
  pappl_preason_t lastStatus = PAPPL_PREASON_NONE;
  std::atomic<pappl_job_t*> job{nullptr};  // the job writing, whose cancel ends a write

  PrinterLink* Link() {
    if (!connected) {
      error.clear();
      connected = link.Open(uri, error);
      if (!connected) return nullptr;
    }
    return &link;
  }
};

// The devices this scheme opened: a device of another scheme carries data of its own, so a
// device is taken from PAPPL's only when it is one of these.
std::mutex devicesMutex;
std::set<Device*> devices;

Device* DeviceOf(pappl_device_t* device) {
  auto* ours = static_cast<Device*>(papplDeviceGetData(device));
  std::lock_guard<std::mutex> lock(devicesMutex);
  return devices.count(ours) != 0 ? ours : nullptr;
}

bool OpenDevice(pappl_device_t* device, const char* uriText, const char* name) {
  (void)name;
  auto ours = std::make_unique<Device>();
  std::string error;
  if (!cups::ParseDeviceUri(uriText, ours->uri, error)) {
    papplDeviceError(device, "Bad device URI \"%s\": %s", uriText, error.c_str());
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(devicesMutex);
    devices.insert(ours.get());
  }
  papplDeviceSetData(device, ours.release());
  return true;
}

void CloseDevice(pappl_device_t* device) {
  Device* ours = DeviceOf(device);
  if (ours == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(devicesMutex);
    devices.erase(ours);
  }
  delete ours;  // the link closes with it
  papplDeviceSetData(device, nullptr);
}

ssize_t ReadDevice(pappl_device_t*, void*, size_t) {
  return 0;  // the printer's answers are read by the library (status)
}

ssize_t WriteDevice(pappl_device_t* device, const void* buffer, size_t bytes) {
  Device* ours = DeviceOf(device);
  if (ours == nullptr) return -1;
  std::lock_guard<std::mutex> lock(ours->mutex);
  PrinterLink* link = ours->Link();
  const PrinterLink::StopTest cancelled = [ours] {
    pappl_job_t* job = ours->job.load();
    return job != nullptr && papplJobIsCanceled(job);
  };
  if (link == nullptr ||
      !link->WriteAll(static_cast<const uint8_t*>(buffer), bytes, kWriteTimeoutMs, cancelled)) {
    return -1;
  }
  return static_cast<ssize_t>(bytes);
}

// PAPPL's bit for an IPP reason of the printer's state.
int PapplReason(IppReason reason) {
  switch (reason) {
    case IppReason::kMediaEmptyError:
      return PAPPL_PREASON_MEDIA_EMPTY;
    case IppReason::kCoverOpenError:
      return PAPPL_PREASON_COVER_OPEN;
    case IppReason::kMediaJamError:
      return PAPPL_PREASON_MEDIA_JAM;
    case IppReason::kMediaLowReport:
      return PAPPL_PREASON_MEDIA_LOW;
    case IppReason::kOtherError:
      return PAPPL_PREASON_OTHER;
    case IppReason::kOfflineReport:
      return PAPPL_PREASON_OFFLINE;
    case IppReason::kNone:
    case IppReason::kConnectingToDevice:  // not a state of the printer
      break;
  }
  return PAPPL_PREASON_NONE;
}

pappl_preason_t StatusOf(const PrinterState& state) {
  int reasons = PAPPL_PREASON_NONE;
  for (IppReason reason : state.Reasons())
    reasons |= PapplReason(reason);
  return static_cast<pappl_preason_t>(reasons);
}

pappl_preason_t DeviceStatus(pappl_device_t* device) {
  Device* ours = DeviceOf(device);
  if (ours == nullptr) return PAPPL_PREASON_OTHER;
  std::unique_lock<std::mutex> lock(ours->mutex, std::try_to_lock);
  if (!lock.owns_lock()) return ours->lastStatus;  // a write is under way
  PrinterLink* link = ours->Link();
  ours->lastStatus =
      link != nullptr ? StatusOf(link->Query()) : pappl_preason_t{PAPPL_PREASON_OTHER};
  return ours->lastStatus;
}

bool ListDevices(pappl_device_cb_t cb, void* data, pappl_deverror_cb_t, void*) {
  for (const cups::FoundDevice& device : cups::FindDevices()) {
    if (cb(device.info.c_str(), device.uri.c_str(), "MFG:Zorvane;MDL:Receipt;CMD:ESC/POS;", data)) {
      return true;
    }
  }
  return false;
}

char* DeviceId(pappl_device_t*, char* buffer, size_t size) {
  std::snprintf(buffer, size, "MFG:Zorvane;MDL:Receipt;CMD:ESC/POS;");
  return buffer;
}

}  // namespace

bool FinishDevice(pappl_device_t* device, std::string& error) {
  papplDeviceFlush(device);
  Device* ours = DeviceOf(device);
  if (ours == nullptr) return true;
  std::lock_guard<std::mutex> lock(ours->mutex);
  PrinterLink* link = ours->Link();
  if (link == nullptr) {
    error = ours->error;
    return false;
  }
  // Closing is where the library learns whether the printer took everything (a TCP printer
  // that reset the connection or left bytes in the queue). A later job on the same device
  // connects again.
  const bool delivered = link->Finish(kWriteTimeoutMs) && link->Close();
  if (!delivered) error = link->Error();
  ours->connected = false;
  ours->job = nullptr;
  return delivered;
}

void WatchJob(pappl_device_t* device, pappl_job_t* job) {
  Device* ours = DeviceOf(device);
  if (ours != nullptr) ours->job = job;
}

std::string DeviceError(pappl_device_t* device) {
  Device* ours = DeviceOf(device);
  if (ours == nullptr) return std::string();
  std::lock_guard<std::mutex> lock(ours->mutex);
  return ours->connected ? ours->link.Error() : ours->error;
}

void AddZorvaneScheme() {
  papplDeviceAddScheme("zorvane", PAPPL_DEVTYPE_CUSTOM_LOCAL, ListDevices, OpenDevice, CloseDevice,
                       ReadDevice, WriteDevice, DeviceStatus, DeviceId);
}

}  // namespace zorvane::printerapp
