// The open path shared by every transport.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "handle/KTPortHandle.h"
#include "zorvane/zorvane.h"

namespace zorvane {

// Makes and opens the one port of one transport, records the open arguments in the handle's
// configuration and returns the opened port with its type; a null port on failure.
struct OpenedPort {
  OpenedPort() = default;
  OpenedPort(std::shared_ptr<KTIO> opened, PortType openedType,
             std::unique_ptr<KTFilter> filter = nullptr)
      : port(std::move(opened)), type(openedType), writeFilter(std::move(filter)) {}

  std::shared_ptr<KTIO> port;
  PortType type = kPortTypeNone;
  // Every write goes through it; it lives as long as the port.
  std::unique_ptr<KTFilter> writeFilter;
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
