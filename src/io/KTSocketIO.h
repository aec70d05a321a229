// The base of the network ports: the socket options that the TCP and UDP ports share. In this
// class every operation reports failure; the platform's socket port implements them.
#pragma once

#include <cstdint>

#include "io/KTThreadIO.h"

namespace zorvane {

class KTSocketIO : public virtual KTThreadIO {
 public:
  // Binds the socket to a dotted-quad local address and a port (0: any free port).
  virtual bool Bind(const char* localAddress, uint16_t localPort);
  bool Bind(const char16_t* localAddress, uint16_t localPort);
  // Linger on close: on when `on` is non-zero, for the low 16 bits of `seconds`.
  virtual bool SetLinger(int32_t on, uint32_t seconds);
  virtual bool SetReuseAddress(bool on);
  virtual bool SetSendBufferSize(int32_t bytes);
  virtual bool SetReceiveBufferSize(int32_t bytes);
  // How long one receive or one send may wait, in milliseconds.
  virtual bool SetReceiveTimeout(uint32_t milliseconds);
  virtual bool SetSendTimeout(uint32_t milliseconds);
};

}  // namespace zorvane
