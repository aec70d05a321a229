#include "ZorvaneDevice.h"

#include <pappl/pappl.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "DeviceUri.h"
#include "PrinterLink.h"

namespace zorvane::printerapp {
namespace {

using cups::DeviceUri;
using cups::PrinterLink;
using cups::PrinterState;

constexpr uint32_t kWriteTimeoutMs = 60000;

// The links this scheme opened: a device of another scheme carries data of its own, so a link
// is taken from a device only when it is one of these.
std::mutex linksMutex;
std::set<PrinterLink*> links;

PrinterLink* LinkOf(pappl_device_t* device) {
  auto* link = static_cast<PrinterLink*>(papplDeviceGetData(device));
  std::lock_guard<std::mutex> lock(linksMutex);
  return links.count(link) != 0 ? link : nullptr;
}

bool OpenDevice(pappl_device_t* device, const char* uriText, const char* name) {
  (void)name;
  DeviceUri uri;
  std::string error;
  if (!cups::ParseDeviceUri(uriText, uri, error)) {
    papplDeviceError(device, "Bad device URI \"%s\": %s", uriText, error.c_str());
    return false;
  }
  auto* link = new PrinterLink();
  if (!link->Open(uri, error)) {
    papplDeviceError(device, "Cannot open %s: %s", uriText, error.c_str());
    delete link;
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(linksMutex);
    links.insert(link);
  }
  papplDeviceSetData(device, link);
  return true;
}

void CloseDevice(pappl_device_t* device) {
  PrinterLink* link = LinkOf(device);
  if (link == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(linksMutex);
    links.erase(link);
  }
  link->Close();
  delete link;
  papplDeviceSetData(device, nullptr);
}

ssize_t ReadDevice(pappl_device_t*, void*, size_t) {
  return 0;  // the printer's answers are read by the library (status)
}

ssize_t WriteDevice(pappl_device_t* device, const void* buffer, size_t bytes) {
  PrinterLink* link = LinkOf(device);
  if (link == nullptr ||
      !link->WriteAll(static_cast<const uint8_t*>(buffer), bytes, kWriteTimeoutMs)) {
    return -1;
  }
  return static_cast<ssize_t>(bytes);
}

pappl_preason_t StatusOf(const PrinterState& state) {
  int reasons = PAPPL_PREASON_NONE;
  for (const std::string& reason : state.reasons) {
    if (reason == "media-empty-error") reasons |= PAPPL_PREASON_MEDIA_EMPTY;
    if (reason == "cover-open-error") reasons |= PAPPL_PREASON_COVER_OPEN;
    if (reason == "media-jam-error") reasons |= PAPPL_PREASON_MEDIA_JAM;
    if (reason == "media-low-report") reasons |= PAPPL_PREASON_MEDIA_LOW;
    if (reason == "other-error") reasons |= PAPPL_PREASON_OTHER;
    if (reason == "offline-report") reasons |= PAPPL_PREASON_OFFLINE;
  }
  return static_cast<pappl_preason_t>(reasons);
}

pappl_preason_t DeviceStatus(pappl_device_t* device) {
  PrinterLink* link = LinkOf(device);
  if (link == nullptr) return PAPPL_PREASON_OTHER;
  return StatusOf(link->Query());
}

bool ListDevices(pappl_device_cb_t cb, void* data, pappl_deverror_cb_t, void*) {
  int32_t needed = 0;
  RB_Port_EnumUsb(nullptr, 0, &needed);
  if (needed <= 0) return false;
  std::vector<char> names(static_cast<size_t>(needed) + 1, '\0');
  RB_Port_EnumUsb(names.data(), needed + 1, &needed);
  for (const char* at = names.data(); *at != '\0'; at += std::strlen(at) + 1) {
    if (std::strncmp(at, "VID:", 4) != 0) continue;
    const std::string uri = "zorvane://usb/" + cups::PercentEncode(at);
    const std::string info = std::string("Zorvane USB printer ") + at;
    if (cb(info.c_str(), uri.c_str(), "MFG:Zorvane;MDL:Receipt;CMD:ESC/POS;", data)) return true;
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
  PrinterLink* link = LinkOf(device);
  if (link == nullptr) return true;
  // Closing is where the library learns whether the printer took everything (a TCP printer
  // that reset the connection or left bytes in the queue); PAPPL closes the device right after
  // the job anyway.
  if (!link->Finish(kWriteTimeoutMs) || !link->Close()) {
    error = link->Error();
    return false;
  }
  return true;
}

std::string DeviceError(pappl_device_t* device) {
  PrinterLink* link = LinkOf(device);
  return link != nullptr ? link->Error() : std::string();
}

void AddZorvaneScheme() {
  papplDeviceAddScheme("zorvane", PAPPL_DEVTYPE_CUSTOM_LOCAL, ListDevices, OpenDevice, CloseDevice,
                       ReadDevice, WriteDevice, DeviceStatus, DeviceId);
}

}  // namespace zorvane::printerapp
