#include "io/KTUsbIO.h"

#include <memory>
#include <string>

#include "io/UsbDeviceList.h"
#include "io/UsbNames.h"
#include "util/text.h"

namespace zorvane {

void KTUsbResolvedPath::SetOpenedDevicePath(const char* path) {
  CopyBounded(openedDevicePath_, path);
}

bool KTUsbBaseOnVidPidIO::Open(const char* name) {
  ResetStateFlags();
  SetTriedResolvedPath(false);
  VidPidName parsed;
  if (name == nullptr || !ParseVidPidName(name, parsed)) return false;
  return OpenVidPid(parsed.vid, parsed.pid, parsed.mi);
}

bool KTUsbBaseOnVidPidIO::OpenVidPid(int32_t /*vid*/, int32_t /*pid*/, int32_t /*mi*/) {
  ResetStateFlags();
  return false;
}

bool KTUsbProductSerialNumberIO::Open(const char* name) {
  ResetStateFlags();
  SetTriedResolvedPath(false);
  if (name == nullptr || *name == '\0') return false;
  const std::string wanted = name;
  auto list = std::make_unique<KTUsbDeviceList>();  // large entries: not on the stack
  BuildUsbDeviceList(*list);
  const UsbDeviceEntry* chosen = ChooseProductSerialEntry(list->Entries(), wanted);
  const std::string path = chosen != nullptr ? std::string(chosen->devicePath) : wanted;
  SetTriedResolvedPath(chosen != nullptr);
  // The open's own result: once open, the port's reader may already have seen the device end
  // and closed it again on its own thread.
  const bool opened = OpenResolvedPath(path);
  if (opened) SetOpenedDevicePath(chosen != nullptr ? path.c_str() : "");
  return opened;
}

bool KTUsbProductSerialNumberIO::OpenProductSerial(const char* product, const char* serial,
                                                   int32_t mi) {
  ResetStateFlags();
  if (product == nullptr || serial == nullptr) return false;
  return Open(ProductSerialName(product, serial, mi).c_str());
}

bool KTUsbProductSerialNumberIO::OpenResolvedPath(const std::string& /*path*/) {
  ResetStateFlags();
  return false;
}

}  // namespace zorvane
