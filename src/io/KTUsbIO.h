// The three USB printer ports as the port handle sees them. They differ only in how a caller
// names the printer: by its device path (KTUsbIO), by vendor and product identifiers
// (KTUsbBaseOnVidPidIO) or by the device's product and serial-number strings
// (KTUsbProductSerialNumberIO). In these classes the opens report failure; the platform's
// ports implement them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/KTThreadIO.h"

namespace zorvane {

class KTUsbIO : public virtual KTThreadIO {};

// Remembers the device path that the last successful open resolved the name to. It keeps its
// value after the port closes.
class KTUsbResolvedPath {
 public:
  static constexpr size_t kPathSize = 300;

  const char* OpenedDevicePath() const { return openedDevicePath_; }
  // Whether the last open found a present printer for the name and tried its device path,
  // whether or not that path then opened. Its failure is then the one worth reporting: a
  // fallback that opens the name itself can only add "not found".
  bool TriedResolvedPath() const { return triedResolvedPath_; }

 protected:
  void SetOpenedDevicePath(const char* path);
  void SetTriedResolvedPath(bool tried) { triedResolvedPath_ = tried; }

 private:
  char openedDevicePath_[kPathSize] = {};
  bool triedResolvedPath_ = false;
};

class KTUsbBaseOnVidPidIO : public virtual KTThreadIO, public KTUsbResolvedPath {
 public:
  using KTIO::Open;
  // A vendor/product name (UsbNames.h) opened through OpenVidPid. A name of another length,
  // or whose number fields are not numbers, opens nothing.
  bool Open(const char* name) override;
  // Opens the first present printer interface with these identifiers and, when `mi` is 0 or
  // more, this interface number. In this class: resets the state flags, false.
  virtual bool OpenVidPid(int32_t vid, int32_t pid, int32_t mi);
  bool OpenVidPid(int32_t vid, int32_t pid) { return OpenVidPid(vid, pid, -1); }
};

class KTUsbProductSerialNumberIO : public virtual KTThreadIO, public KTUsbResolvedPath {
 public:
  using KTIO::Open;
  // Named "product\serial" or "product\serial,MI:01" by the device's strings: opens the
  // device path of the entry of the USB device list that the name chooses
  // (ChooseProductSerialEntry), or else the name itself as a device path.
  bool Open(const char* name) override;
  bool OpenProductSerial(const char* product, const char* serial, int32_t mi);

 protected:
  // Opens one device path with the platform's calls and starts the reader. In this class:
  // false.
  virtual bool OpenResolvedPath(const std::string& path);
};

}  // namespace zorvane
