// Opening the handle's serial port and recording the line settings, shared by the receipt and
// the firmware-protocol opens.
#pragma once

#include "handle/PortOpen.h"
#include "util/text.h"

namespace zorvane {

inline PortOpener SerialPortOpener(const char* name, int32_t baudrate, int32_t dataBits,
                                   int32_t parity, int32_t stopBits, int32_t flowControl) {
  return [=](KTPortHandle& handle) {
    KTComIO_linux& port = handle.EmbeddedPorts().serial;
    if (!port.Open(name, baudrate, dataBits, parity, stopBits, flowControl)) return OpenedPort{};
    KTIOPortConfiguration& config = handle.Configuration();
    CopyBounded(config.serialPortName, name);
    config.baudrate = baudrate;
    config.dataBits = dataBits;
    config.parity = parity;
    config.stopBits = stopBits;
    config.flowControl = flowControl;
    return OpenedPort{&port, kPortTypeSerial};
  };
}

}  // namespace zorvane
