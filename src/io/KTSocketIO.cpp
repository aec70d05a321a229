/*
 * Answers false to each socket option without touching any state, so a port that does not override
 * one reports it as unsupported. The UTF-16 Bind has logic of its own: it converts the address and
 * forwards.
 */
#include "io/KTSocketIO.h"

#include <string>

#include "util/text.h"

namespace zorvane {

bool KTSocketIO::Bind(const char* /*localAddress*/, uint16_t /*localPort*/) {
  return false;
}

bool KTSocketIO::Bind(const char16_t* localAddress, uint16_t localPort) {
  std::string narrow;
  // An address that cannot be converted ends here; otherwise the call below is virtual, so an
  // override of the narrow form serves UTF-16 callers too.
  if (!WideToNarrow(localAddress, narrow)) return false;
  return Bind(narrow.c_str(), localPort);
}

bool KTSocketIO::SetLinger(int32_t /*on*/, uint32_t /*seconds*/) {
  return false;
}

bool KTSocketIO::SetReuseAddress(bool /*on*/) {
  return false;
}

bool KTSocketIO::SetSendBufferSize(int32_t /*bytes*/) {
  return false;
}

bool KTSocketIO::SetReceiveBufferSize(int32_t /*bytes*/) {
  return false;
}

bool KTSocketIO::SetReceiveTimeout(uint32_t /*milliseconds*/) {
  return false;
}

bool KTSocketIO::SetSendTimeout(uint32_t /*milliseconds*/) {
  return false;
}

}  // namespace zorvane
