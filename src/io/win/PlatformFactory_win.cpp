// The Windows side of the platform factory.
#include <winsock2.h>  // before windows.h, which the ports include

#include "io/PlatformFactory.h"
#include "io/win/KTComIO_win.h"
#include "io/win/KTLptIO_win.h"
#include "io/win/KTTcpClientIO_win.h"
#include "io/win/KTUdpClientIO_win.h"
#include "io/win/KTUsbIO_win.h"
#include "io/win/KTWirelessIO_win.h"
#include "io/win/PortEnumerators_win.h"
#include "io/win/UsbEnumerators_win.h"
#include "io/win/UsbNameMatch_win.h"

namespace zorvane::platform {

// As with every maker here, the caller becomes the sole owner through the platform-neutral type.
// The pointer is never null, because make_unique throws when memory runs out.
std::unique_ptr<KTComIO> NewSerialPort() {
  return std::make_unique<KTComIO_win>();
}

std::unique_ptr<KTLptIO> NewParallelPort() {
  return std::make_unique<KTLptIO_win>();
}

std::unique_ptr<KTTcpClientIO> NewTcpPort() {
  return std::make_unique<KTTcpClientIO_win>();
}

std::unique_ptr<KTUdpClientIO> NewUdpPort() {
  return std::make_unique<KTUdpClientIO_win>();
}

// This port's Open takes a device path as it stands, such as an entry of EnumerateUsbPrinterPaths.
std::unique_ptr<KTUsbIO> NewUsbPathPort() {
  return std::make_unique<KTUsbIO_win>();
}

std::unique_ptr<KTUsbBaseOnVidPidIO> NewUsbVidPidPort() {
  return std::make_unique<KTUsbBaseOnVidPidIO_win>();
}

// Opening this port walks the whole USB tree to resolve the name, so it costs more than opening by
// path.
std::unique_ptr<KTUsbProductSerialNumberIO> NewUsbProductSerialPort() {
  return std::make_unique<KTUsbProductSerialNumberIO_win>();
}

// The caller gets a real object here too, so a missing Bluetooth service shows as a failed open
// and not as a null pointer.
std::unique_ptr<KTBtSppBaseIO> NewBtSppPort() {
  return std::make_unique<KTBtSppBaseIO_win>();
}

std::unique_ptr<KTBleBaseIO> NewBlePort() {
  return std::make_unique<KTBleBaseIO_win>();
}

std::unique_ptr<KTEnumerator> NewComEnumerator() {
  return std::make_unique<KTComEnumerator_win>();
}

std::unique_ptr<KTEnumerator> NewLptEnumerator() {
  return std::make_unique<KTLptEnumerator_win>();
}

// Lists names in the form that the port from NewUsbVidPidPort opens.
std::unique_ptr<KTUsbVidPidEnumerator> NewUsbVidPidEnumerator() {
  return std::make_unique<KTUsbVidPidEnumerator_win>();
}

std::unique_ptr<KTHostIPEnumerator> NewHostIPEnumerator() {
  return std::make_unique<KTHostIPEnumerator>();
}

// The qualified name is needed: a plain call would find this function first and recurse without
// end.
int32_t EnumerateUsbPrinterPaths(char* nameList, int32_t listSize, int32_t* neededSize) {
  return zorvane::EnumerateUsbPrinterPaths(nameList, listSize, neededSize);
}

int32_t EnumerateUsbPrinterDetails(char* nameList, int32_t listSize, int32_t* neededSize) {
  return zorvane::EnumerateUsbPrinterDetails(nameList, listSize, neededSize);
}

// Worked out anew from the devices present at each call; nothing is remembered between calls.
bool UsbPathLeadsToPrinter(const std::string& devicePath, const std::string& name) {
  return PrinterPathMatchesName(devicePath, name);
}

}  // namespace zorvane::platform
