// The USB printer ports on Linux. A printer interface is reached through the kernel's USB
// printer class driver: its node /dev/usb/lpN (the interface's device path) is opened
// read-write, non-blocking and for this port alone, written and read through the fd I/O of
// AsyncFileIOBase_linux, and read by the background reader in 64-byte chunks.
#pragma once

#include <cstdint>
#include <string>

#include "io/KTUsbIO.h"
#include "io/linux/AsyncFileIOBase_linux.h"

namespace zorvane {

// The open shared by the three ports.
class UsbNodeIO_linux : public AsyncFileIOBase_linux {
 public:
  static constexpr int32_t kReadChunk = 64;

 protected:
  // Opens the node at `path` and starts the reader. The state flags are reset first; the
  // result is the opened flag.
  bool OpenNode(const std::string& path, const char* who);
};

// Named by the device path itself ("/dev/usb/lp0").
class KTUsbIO_linux : public UsbNodeIO_linux, public KTUsbIO {
 public:
  KTUsbIO_linux() = default;
  ~KTUsbIO_linux() override;

  using KTIO::Open;
  bool Open(const char* devicePath) override;
};

// Named "VID:0x0483,PID:0x5720" or "VID:0x0483,PID:0x5720,MI:01".
class KTUsbBaseOnVidPidIO_linux : public UsbNodeIO_linux, public KTUsbBaseOnVidPidIO {
 public:
  KTUsbBaseOnVidPidIO_linux() = default;
  ~KTUsbBaseOnVidPidIO_linux() override;

  using KTUsbBaseOnVidPidIO::Open;
  using KTUsbBaseOnVidPidIO::OpenVidPid;
  bool OpenVidPid(int32_t vid, int32_t pid, int32_t mi) override;
};

// Named by the device's strings (KTUsbProductSerialNumberIO); opens the node it resolves to.
class KTUsbProductSerialNumberIO_linux : public UsbNodeIO_linux, public KTUsbProductSerialNumberIO {
 public:
  KTUsbProductSerialNumberIO_linux() = default;
  ~KTUsbProductSerialNumberIO_linux() override;

  using KTUsbProductSerialNumberIO::Open;

 protected:
  bool OpenResolvedPath(const std::string& path) override;
};

}  // namespace zorvane
