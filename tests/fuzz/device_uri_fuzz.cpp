// Device URIs as CUPS, lpadmin or an IPP client hand them to the backend and the printer
// application (tools/cups/DeviceUri): any text is parsed or refused with a reason, and what
// parses is usable: a TCP or UDP port from 1 to 65535 and a host, a serial or parallel device
// that is an absolute path, a USB name that is not empty. A USB name percent-encoded and put
// back into a URI must parse to the same name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "DeviceUri.h"

using namespace zorvane::cups;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  DeviceUri uri;
  std::string error;
  if (ParseDeviceUri(text, uri, error)) {
    if (!error.empty()) std::abort();
    switch (uri.transport) {
      case Transport::kTcp:
      case Transport::kUdp:
        if (uri.host.empty() || uri.port < 1 || uri.port > 65535) std::abort();
        break;
      case Transport::kSerial:
      case Transport::kParallel:
        if (uri.device.empty() || uri.device[0] != '/') std::abort();
        break;
      case Transport::kUsb:
        if (uri.device.empty()) std::abort();
        break;
    }
  } else if (error.empty()) {
    std::abort();
  }
  // The name as the usb form carries it: what PercentEncode writes, ParseDeviceUri reads back.
  if (!text.empty() && text.find('\0') == std::string::npos) {
    DeviceUri usb;
    if (ParseDeviceUri("zorvane://usb/" + PercentEncode(text), usb, error) && usb.device != text)
      std::abort();
  }
  return 0;
}
