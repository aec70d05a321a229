// The ports a port handle embeds, one of every transport on this platform. The handle opens one
// of them and talks to it through KTIO only; this is the one place that names the platform
// classes.
#pragma once

#include "io/KTFileIO.h"
#include "io/KTFilter.h"
#include "io/KTMemoryIO.h"
#include "io/KTWirelessIO.h"
#include "io/linux/KTComIO_linux.h"
#include "io/linux/KTLptIO_linux.h"
#include "io/linux/KTTcpClientIO_linux.h"
#include "io/linux/KTUdpClientIO_linux.h"
#include "io/linux/KTUsbIO_linux.h"

namespace zorvane {

struct Transports {
  KTComIO_linux serial;
  KTTcpClientIO_linux tcp;
  KTUdpClientIO_linux udp;
  KTUsbIO_linux usb;
  KTUsbBaseOnVidPidIO_linux usbVidPid;
  KTUsbProductSerialNumberIO_linux usbProductSerial;
  KTBtSppBaseIO_linux btSpp;
  KTBleBaseIO_linux btBle;
  KTBleProtoV2IO btBleProtoV2;
  KTBleProtoV3IO btBleProtoV3;
  KTLptIO_linux parallel;
  KTFileIO file;
  KTMemoryIO memory;
  // Pads every USB write to whole 64-byte packets.
  KTFilter_ByteAlignment usbAlignment;
};

}  // namespace zorvane
