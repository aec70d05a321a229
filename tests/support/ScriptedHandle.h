// Opens a port handle in front of a ScriptedPort, through the library's own open path, so that
// tests can drive the receive path and transport failures of a handle.
#pragma once

#include <memory>

#include "handle/PortOpen.h"
#include "support/ScriptedPort.h"

namespace zorvane::test {

// The test keeps its port; the handle only borrows it (a shared pointer that deletes nothing).
// The port must outlive the handle.
inline std::shared_ptr<KTIO> LendPort(KTIO& port) {
  return std::shared_ptr<KTIO>(&port, [](KTIO*) {});
}

// `announce`: open as the RB_Port_Open* exports do (events and automatic close).
inline RB_HANDLE OpenScriptedHandle(ScriptedPort& port, bool announce = false,
                                    const char* name = "scripted") {
  auto opener = [&port](KTPortHandle&) {
    return port.Open("scripted") ? OpenedPort{LendPort(port), kPortTypeSerial} : OpenedPort{};
  };
  return announce ? OpenAndAnnounce(name, opener, 0) : OpenPortHandle(opener, 0);
}

}  // namespace zorvane::test
