// A TCP client connection to a printer's raw-print port, as the port handle sees it. In this
// class the operations fail; the platform's TCP port implements them.
#pragma once

#include <cstdint>

#include "io/KTSocketIO.h"

namespace zorvane {

class KTTcpClientIO : public virtual KTSocketIO {
 public:
  static constexpr uint16_t kDefaultPort = 9100;
  static constexpr uint32_t kDefaultConnectTimeoutMs = 5000;

  using KTIO::Open;
  // The port interface's open: port 9100 of `name`, 5 s to connect, no local address.
  bool Open(const char* name) override;
  // Connects from `localAddress` (null or empty: any) to `destination` (dotted quad or host
  // name) and `port` within `connectTimeoutMs` (0: the default 5 s). In this class: resets the
  // state flags, false.
  virtual bool Open(const char* localAddress, const char* destination, uint16_t port,
                    uint32_t connectTimeoutMs);
  bool Open(const char16_t* localAddress, const char16_t* destination, uint16_t port,
            uint32_t connectTimeoutMs);
  // One send; the count sent or -1.
  virtual int32_t Send(const uint8_t* data, int32_t length);
  // One receive; the count, 0 on a time-out or when the printer closed, or -1.
  virtual int32_t Recv(uint8_t* buffer, int32_t size);
  virtual bool SetKeepAlive(bool on);
  // Keep-alive on (low byte of `on` non-zero) with the idle time before the first probe, the
  // interval between probes and the number of unanswered probes that end the connection.
  virtual bool SetKeepAliveValues(uint32_t on, uint32_t timeMs, uint32_t intervalMs,
                                  uint32_t count);
};

}  // namespace zorvane
