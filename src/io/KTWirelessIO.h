// The Bluetooth ports: serial port profile (SPP), Bluetooth LE and two LE variants with a
// packet protocol. There is no Bluetooth transport: every open fails at once (the state flags
// reset) and no device is contacted. Reads and writes of these never-opened ports fail with -1.
#pragma once

#include <cstdint>

#include "io/KTThreadIO.h"

namespace zorvane {

class KTBtSppBaseIO : public virtual KTThreadIO {
 public:
  // The standard service identifier of the serial port profile.
  static constexpr char kSerialPortServiceUuid[] = "00001101-0000-1000-8000-00805F9B34FB";

  // OpenSpp(name, serial port profile).
  bool Open(const char* name) override;
  using KTIO::Open;
  // Resets the state flags; false.
  virtual bool OpenSpp(const char* address, const char* serviceUuid);
  // The same with UTF-16 texts.
  bool OpenSpp(const char16_t* address, const char16_t* serviceUuid);
};

class KTBleBaseIO : public virtual KTThreadIO {
 public:
  // Resets the state flags; false.
  virtual bool OpenBle(const char* address);
  // No effect.
  virtual void SetConnectionParameters(int32_t a, int32_t b, int32_t c, int32_t d);
};

class KTBleProtoV2IO : public virtual KTThreadIO {
 public:
  // Resets the state flags; false.
  virtual bool OpenBle(const char* address);
  // No effect.
  virtual void ClearPacketSendTimesList();
  // 0: nothing was ever sent.
  virtual int32_t GetPacketSendTimesListLength();
  // 0; `values` is not touched.
  virtual int32_t GetPacketSendTimesListValue(uint64_t* values, int32_t count);
};

class KTBleProtoV3IO : public virtual KTThreadIO {
 public:
  // Resets the state flags; false.
  virtual bool OpenBle(const char* address);
};

}  // namespace zorvane
