// The one place where the rest of the library gets what depends on the operating system: the
// transports, the port and printer listings and this machine's addresses. Each platform folder
// (io/linux/) implements these functions; everything above io/ reaches a platform only through
// them and the platform-neutral bases they return.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "io/KTComIO.h"
#include "io/KTLptIO.h"
#include "io/KTTcpClientIO.h"
#include "io/KTUdpClientIO.h"
#include "io/KTUsbIO.h"
#include "io/KTWirelessIO.h"
#include "io/enum/KTEnumerator.h"
#include "io/enum/KTHostIPEnumerator.h"
#include "io/enum/KTUsbVidPidEnumerator.h"

namespace zorvane::platform {

// Transports. Each call makes one closed port.
std::unique_ptr<KTComIO> NewSerialPort();
std::unique_ptr<KTLptIO> NewParallelPort();
std::unique_ptr<KTTcpClientIO> NewTcpPort();
std::unique_ptr<KTUdpClientIO> NewUdpPort();
// USB printers by device path, by vendor and product identifiers, by product and serial strings.
std::unique_ptr<KTUsbIO> NewUsbPathPort();
std::unique_ptr<KTUsbBaseOnVidPidIO> NewUsbVidPidPort();
std::unique_ptr<KTUsbProductSerialNumberIO> NewUsbProductSerialPort();
std::unique_ptr<KTBtSppBaseIO> NewBtSppPort();
std::unique_ptr<KTBleBaseIO> NewBlePort();

// Listings.
std::unique_ptr<KTEnumerator> NewComEnumerator();
std::unique_ptr<KTEnumerator> NewLptEnumerator();
std::unique_ptr<KTUsbVidPidEnumerator> NewUsbVidPidEnumerator();
std::unique_ptr<KTHostIPEnumerator> NewHostIPEnumerator();
// Device paths of the present USB printer interfaces, as a name list.
int32_t EnumerateUsbPrinterPaths(char* nameList, int32_t listSize, int32_t* neededSize);
// The present USB printer interfaces whose product string can be read, each as its
// FormatUsbPrinterDetails line, as a name list.
int32_t EnumerateUsbPrinterDetails(char* nameList, int32_t listSize, int32_t* neededSize);
// True when `devicePath` is a present printer interface that `name` would choose; a remembered
// path can go stale when printers are replugged.
bool UsbPathLeadsToPrinter(const std::string& devicePath, const std::string& name);

}  // namespace zorvane::platform
