// The record of what a handle opened: the port type and the open arguments. The updater uses
// the same record to describe the port a user chose and copies it between its threads.
#pragma once

#include <cstdint>

namespace zorvane {

struct KTIOPortConfiguration {
  static constexpr int kTextSize = 300;

  char displayName[kTextSize] = {};  // written only by the updater
  int32_t portType = 0;              // a PortType code
  char serialPortName[kTextSize] = {};
  int32_t baudrate = 0;
  int32_t dataBits = 0;
  int32_t parity = 0;
  int32_t stopBits = 0;
  int32_t flowControl = 0;  // the flow control actually used
  char networkAddress[kTextSize] = {};
  int32_t tcpPort = 0;
  int32_t udpPort = 0;
  char usbName[kTextSize] = {};
  char parallelPortName[kTextSize] = {};
  char filePath[kTextSize] = {};
  char btSppAddress[kTextSize] = {};
  char btBleAddress[kTextSize] = {};
};

}  // namespace zorvane
