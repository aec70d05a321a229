#include "io/win/KTUsbIO_win.h"

#include <memory>
#include <vector>

#include "io/UsbNames.h"
#include "io/win/KTUsbDeviceList_win.h"
#include "io/win/UsbEnumerators_win.h"
#include "io/win/UsbPathRules.h"

namespace zorvane {

bool UsbDeviceIO_win::OpenDevicePath(const std::string& path) {
  ResetStateFlags();
  if (path.empty() || !PrepareWakeups()) return false;
  const HANDLE device = OpenDevice(path);
  if (device == INVALID_HANDLE_VALUE) return false;
  AttachDevice(device, path);
  SetOpened(true);
  return StartReaderOrRelease(kReadChunk);
}

KTUsbIO_win::~KTUsbIO_win() {
  Shutdown();
}

bool KTUsbIO_win::Open(const char* devicePath) {
  return OpenDevicePath(devicePath != nullptr ? devicePath : "");
}

KTUsbBaseOnVidPidIO_win::~KTUsbBaseOnVidPidIO_win() {
  Shutdown();
}

bool KTUsbBaseOnVidPidIO_win::Open(const char* name) {
  ResetStateFlags();
  SetTriedResolvedPath(false);
  VidPidName parsed;
  if (name == nullptr || !ParseVidPidName(name, parsed)) return false;
  return OpenVidPid(parsed.vid, parsed.pid, parsed.mi);
}

bool KTUsbBaseOnVidPidIO_win::OpenVidPid(int32_t vid, int32_t pid, int32_t mi) {
  ResetStateFlags();
  SetTriedResolvedPath(false);
  std::vector<char> list(kPathListSize, '\0');
  const int32_t count = EnumerateUsbPrinterPaths(list.data(), kPathListSize, nullptr);
  std::vector<std::string> paths;
  for (const char* path = list.data(); static_cast<int32_t>(paths.size()) < count;
       path += paths.back().size() + 1) {
    paths.emplace_back(path);
  }
  // The first match is the one: a busy printer is not swapped for another.
  const std::string path = FirstPathWithIds(paths, vid, pid, mi);
  if (path.empty()) return false;
  SetTriedResolvedPath(true);
  // The open's own result: the reader may already have closed a device that failed at once,
  // and the opened flag would then call this open a failure.
  const bool opened = OpenDevicePath(path);
  if (opened) SetOpenedDevicePath(path.c_str());
  return opened;
}

KTUsbProductSerialNumberIO_win::~KTUsbProductSerialNumberIO_win() {
  Shutdown();
}

bool KTUsbProductSerialNumberIO_win::Open(const char* name) {
  ResetStateFlags();
  SetTriedResolvedPath(false);
  if (name == nullptr || *name == '\0') return false;
  const std::string wanted = name;
  auto list = std::make_unique<KTUsbDeviceList>();
  BuildUsbDeviceList(*list);
  const UsbDeviceEntry* chosen = ChooseProductSerialEntry(list->Entries(), wanted);
  const std::string path = chosen != nullptr ? std::string(chosen->devicePath) : wanted;
  SetTriedResolvedPath(chosen != nullptr);
  // The open's own result, as in OpenVidPid.
  const bool opened = OpenDevicePath(path);
  if (opened) SetOpenedDevicePath(chosen != nullptr ? path.c_str() : "");
  return opened;
}

bool KTUsbProductSerialNumberIO_win::OpenProductSerial(const char* product, const char* serial,
                                                       int32_t mi) {
  ResetStateFlags();
  if (product == nullptr || serial == nullptr) return false;
  return Open(ProductSerialName(product, serial, mi).c_str());
}

}  // namespace zorvane
