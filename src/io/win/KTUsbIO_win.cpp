#include "io/win/KTUsbIO_win.h"

#include <memory>
#include <vector>

#include "io/UsbDeviceList.h"
#include "io/UsbNames.h"
#include "io/win/UsbEnumerators_win.h"
#include "io/win/UsbPathRules.h"

namespace zorvane {

bool UsbDeviceIO_win::OpenDevicePath(const std::string& path) {
  // The flags are reset before the first check, so a refused path does not leave the state of an
  // earlier open behind.
  ResetStateFlags();
  if (path.empty() || !PrepareWakeups()) return false;
  const HANDLE device = OpenDevice(path);
  if (device == INVALID_HANDLE_VALUE) return false;
  AttachDevice(device, path);
  // The reader starts last, when the device is attached and the port marked open; its start
  // decides the result.
  SetOpened(true);
  return StartReaderOrRelease(kReadChunk);
}

KTUsbIO_win::~KTUsbIO_win() {
  // Shutdown runs here, while the whole object still exists, and not after its members have begun
  // to go.
  Shutdown();
}

bool KTUsbIO_win::Open(const char* devicePath) {
  return OpenDevicePath(devicePath != nullptr ? devicePath : "");
}

KTUsbBaseOnVidPidIO_win::~KTUsbBaseOnVidPidIO_win() {
  Shutdown();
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
  // The open's own result (the reader may already have closed the port again).
  const bool opened = OpenDevicePath(path);
  if (opened) SetOpenedDevicePath(path.c_str());
  return opened;
}

KTUsbProductSerialNumberIO_win::~KTUsbProductSerialNumberIO_win() {
  Shutdown();
}

bool KTUsbProductSerialNumberIO_win::OpenResolvedPath(const std::string& path) {
  return OpenDevicePath(path);
}

}  // namespace zorvane
