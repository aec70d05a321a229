// The record of a port configuration, shared by the library and the updater: a handle keeps
// what it opened in it (the port type, which the handle reads back, and the open arguments,
// which it only stores), and the updater describes the port a user chose with it and copies it
// between its threads by value. A plain record with no dependencies, so that both sides may
// include it without either reaching into the other.
//
// Text fields are zero-terminated and hold at most kTextSize - 1 bytes.
#pragma once

#include <cstdint>

struct KTIOPortConfiguration {
  static constexpr int kTextSize = 300;

  char displayName[kTextSize] = {};  // the updater's text for the port; the library leaves it empty
  int32_t portType = 0;              // port type code: 0x0001 serial, 0x0004 USB, 0x0010 UDP, ...
  char serialPortName[kTextSize] = {};  // serial open: the name as given
  int32_t baudrate = 0;
  int32_t dataBits = 0;
  int32_t parity = 0;
  int32_t stopBits = 0;
  int32_t flowControl = 0;              // the flow control actually used
  char networkAddress[kTextSize] = {};  // TCP and UDP opens: the remote address as given
  int32_t tcpPort = 0;
  int32_t udpPort = 0;           // the remote port
  char usbName[kTextSize] = {};  // USB open: the name as given, not the device path
  char parallelPortName[kTextSize] = {};
  char filePath[kTextSize] = {};
  char btSppAddress[kTextSize] = {};
  char btBleAddress[kTextSize] = {};
};
