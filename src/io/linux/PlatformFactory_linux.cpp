// The Linux side of the platform factory.
#include "io/PlatformFactory.h"
#include "io/linux/KTComIO_linux.h"
#include "io/linux/KTLptIO_linux.h"
#include "io/linux/KTTcpClientIO_linux.h"
#include "io/linux/KTUdpClientIO_linux.h"
#include "io/linux/KTUsbIO_linux.h"
#include "io/linux/KTWirelessIO_linux.h"
#include "io/linux/PortEnumerators_linux.h"
#include "io/linux/UsbEnumerators_linux.h"
#include "io/linux/UsbNameMatch_linux.h"

namespace zorvane::platform {

// The caller owns the returned port and sees it only as its base class, so code that uses this
// factory needs no Linux header. The same holds for the other functions here that return a
// pointer.
std::unique_ptr<KTComIO> NewSerialPort() {
  return std::make_unique<KTComIO_linux>();
}

std::unique_ptr<KTLptIO> NewParallelPort() {
  return std::make_unique<KTLptIO_linux>();
}

std::unique_ptr<KTTcpClientIO> NewTcpPort() {
  return std::make_unique<KTTcpClientIO_linux>();
}

std::unique_ptr<KTUdpClientIO> NewUdpPort() {
  return std::make_unique<KTUdpClientIO_linux>();
}

std::unique_ptr<KTUsbIO> NewUsbPathPort() {
  return std::make_unique<KTUsbIO_linux>();
}

std::unique_ptr<KTUsbBaseOnVidPidIO> NewUsbVidPidPort() {
  return std::make_unique<KTUsbBaseOnVidPidIO_linux>();
}

std::unique_ptr<KTUsbProductSerialNumberIO> NewUsbProductSerialPort() {
  return std::make_unique<KTUsbProductSerialNumberIO_linux>();
}

// Gives a real object although its opens fail on this platform: a caller sees a failed open and
// needs no null check of its own for Linux.
std::unique_ptr<KTBtSppBaseIO> NewBtSppPort() {
  return std::make_unique<KTBtSppBaseIO_linux>();
}

std::unique_ptr<KTBleBaseIO> NewBlePort() {
  return std::make_unique<KTBleBaseIO_linux>();
}

std::unique_ptr<KTEnumerator> NewComEnumerator() {
  return std::make_unique<KTComEnumerator_linux>();
}

std::unique_ptr<KTEnumerator> NewLptEnumerator() {
  return std::make_unique<KTLptEnumerator_linux>();
}

std::unique_ptr<KTUsbVidPidEnumerator> NewUsbVidPidEnumerator() {
  return std::make_unique<KTUsbVidPidEnumerator_linux>();
}

std::unique_ptr<KTHostIPEnumerator> NewHostIPEnumerator() {
  return std::make_unique<KTHostIPEnumerator>();
}

// The zorvane:: qualifier matters. Without it the name would find this very function in
// zorvane::platform, and the call would recurse without end.
int32_t EnumerateUsbPrinterPaths(char* nameList, int32_t listSize, int32_t* neededSize) {
  return zorvane::EnumerateUsbPrinterPaths(nameList, listSize, neededSize);
}

int32_t EnumerateUsbPrinterDetails(char* nameList, int32_t listSize, int32_t* neededSize) {
  return zorvane::EnumerateUsbPrinterDetails(nameList, listSize, neededSize);
}

// Asks sysfs at the moment of the call, so a path remembered from before a replug gives false once
// a printer that does not fit the name has taken the node.
bool UsbPathLeadsToPrinter(const std::string& devicePath, const std::string& name) {
  return PrinterNodeMatchesName(devicePath, name);
}

}  // namespace zorvane::platform
