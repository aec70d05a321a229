// The open path shared by every transport.
#pragma once

#include <cstdint>
#include <functional>

#include "handle/KTPortHandle.h"
#include "zorvane/zorvane.h"

namespace zorvane {

// Opens the handle's embedded port for one transport, records the open arguments in the
// handle's configuration and returns the opened port with its type; a null port on failure.
struct OpenedPort {
  KTIO* port = nullptr;
  PortType type = kPortTypeNone;
};
using PortOpener = std::function<OpenedPort(KTPortHandle& handle)>;

// Creates a handle, opens its port, registers it and sets it up. Returns the registered handle,
// or null with nothing left registered. No events; no automatic close.
RB_HANDLE OpenPortHandle(const PortOpener& openPort, int32_t statusReportMode);

// OpenPortHandle, then what the RB_Port_Open* exports add: the automatic close, and the
// announcement of the result through the port-opened or port-open-failed event on a thread of
// its own (started before this returns).
RB_HANDLE OpenAndAnnounce(const char* name, const PortOpener& openPort, int32_t statusReportMode);

}  // namespace zorvane
