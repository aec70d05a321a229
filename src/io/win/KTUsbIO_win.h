// The USB printer ports on Windows. A printer interface of the USB printing class is reached
// through its device path, opened for reading and writing, not shared, in overlapped mode;
// reads and writes go through AsyncFileIOBase_win, and the background reader takes 64-byte
// chunks.
#pragma once

#include <cstdint>
#include <string>

#include "io/KTUsbIO.h"
#include "io/win/AsyncFileIOBase_win.h"

namespace zorvane {

// The open shared by the three ports.
class UsbDeviceIO_win : public AsyncFileIOBase_win {
 public:
  static constexpr int32_t kReadChunk = 64;

 protected:
  // Opens the device at `path` (one attempt) and starts the reader. The state flags are reset
  // first; the result is the opened flag.
  bool OpenDevicePath(const std::string& path);
};

// Named by the device path itself.
class KTUsbIO_win : public UsbDeviceIO_win, public KTUsbIO {
 public:
  KTUsbIO_win() = default;
  ~KTUsbIO_win() override;

  using KTIO::Open;
  bool Open(const char* devicePath) override;
};

// Named "VID:0x0483,PID:0x5720" or "VID:0x0483,PID:0x5720,MI:01": the first present printer
// interface whose path holds vid_0483 and pid_5720 (and mi_01).
class KTUsbBaseOnVidPidIO_win : public UsbDeviceIO_win, public KTUsbBaseOnVidPidIO {
 public:
  // The zeroed list the paths are read into.
  static constexpr int32_t kPathListSize = 1000;

  KTUsbBaseOnVidPidIO_win() = default;
  ~KTUsbBaseOnVidPidIO_win() override;

  using KTUsbBaseOnVidPidIO::Open;
  using KTUsbBaseOnVidPidIO::OpenVidPid;
  bool OpenVidPid(int32_t vid, int32_t pid, int32_t mi) override;
};

// Named by the device's strings (KTUsbProductSerialNumberIO); opens the path it resolves to.
class KTUsbProductSerialNumberIO_win : public UsbDeviceIO_win, public KTUsbProductSerialNumberIO {
 public:
  KTUsbProductSerialNumberIO_win() = default;
  ~KTUsbProductSerialNumberIO_win() override;

  using KTUsbProductSerialNumberIO::Open;

 protected:
  bool OpenResolvedPath(const std::string& path) override;
};

}  // namespace zorvane
