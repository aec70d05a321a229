/*
 * Passes calls on to the held port; without one it reports closed and refuses writes with -1.
 */
#include "io/KTIOHolder.h"

namespace zorvane {

bool KTIOHolder::IsOpened() const {
  KTIO* port = port_;
  return port != nullptr && port->IsOpened();
}

int32_t KTIOHolder::Write(const uint8_t* data, int32_t length, uint32_t timeoutMs) {
  KTIO* port = port_;
  return port != nullptr ? port->Write(data, length, timeoutMs) : -1;
}

}  // namespace zorvane
