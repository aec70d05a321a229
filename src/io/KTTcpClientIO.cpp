/*
 * Funnels the ways of opening a TCP port into the virtual four-argument Open, which here only
 * resets the state flags and fails. An override of that one function therefore serves the
 * name-only and the UTF-16 callers as well.
 */
#include "io/KTTcpClientIO.h"

#include <string>

#include "util/text.h"

namespace zorvane {

bool KTTcpClientIO::Open(const char* name) {
  return Open(nullptr, name, kDefaultPort, kDefaultConnectTimeoutMs);
}

bool KTTcpClientIO::Open(const char* /*localAddress*/, const char* /*destination*/,
                         uint16_t /*port*/, uint32_t /*connectTimeoutMs*/) {
  ResetStateFlags();
  return false;
}

bool KTTcpClientIO::Open(const char16_t* localAddress, const char16_t* destination, uint16_t port,
                         uint32_t connectTimeoutMs) {
  std::string local;
  std::string remote;
  const bool hasLocal = WideToNarrow(localAddress, local);
  // A missing destination is passed on as null instead of returning early, so the virtual Open
  // still runs and the state flags are reset here too. A missing local address is no error.
  if (!WideToNarrow(destination, remote)) {
    return Open(hasLocal ? local.c_str() : nullptr, nullptr, port, connectTimeoutMs);
  }
  return Open(hasLocal ? local.c_str() : nullptr, remote.c_str(), port, connectTimeoutMs);
}

int32_t KTTcpClientIO::Send(const uint8_t* /*data*/, int32_t /*length*/) {
  return -1;
}

int32_t KTTcpClientIO::Recv(uint8_t* /*buffer*/, int32_t /*size*/) {
  return -1;
}

bool KTTcpClientIO::SetKeepAlive(bool /*on*/) {
  return false;
}

bool KTTcpClientIO::SetKeepAliveValues(uint32_t /*on*/, uint32_t /*timeMs*/,
                                       uint32_t /*intervalMs*/, uint32_t /*count*/) {
  return false;
}

}  // namespace zorvane
