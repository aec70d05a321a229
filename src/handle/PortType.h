// Codes of the port kinds a handle can hold; stored in its port configuration.
#pragma once

#include <cstdint>

namespace zorvane {

enum PortType : int32_t {
  kPortTypeNone = 0,
  kPortTypeSerial = 0x0001,
  kPortTypeTcp = 0x0002,
  kPortTypeUsb = 0x0004,
  kPortTypeParallel = 0x0008,
  kPortTypeUdp = 0x0010,
  kPortTypeFile = 0x0080,
  kPortTypeMemory = 0x0100,
  kPortTypeBtSpp = 0x0200,
  kPortTypeBtBle = 0x0800,
  kPortTypeBtBleProtoV2 = 0x4000,
  kPortTypeBtBleProtoV3 = 0x8000,
};

}  // namespace zorvane
