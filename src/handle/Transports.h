// The table of transports: the library's own (BuiltInTransports.cpp) and any a program that
// links the internals adds (a test's fake transport). Entries are never removed, so a
// descriptor found stays valid for the life of the process.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "handle/TransportDescriptor.h"

namespace zorvane {

// The descriptor of `type`; null when no transport has that code.
const TransportDescriptor* FindTransport(PortType type);

// Adds a transport. False when its type is kPortTypeNone, it has no port maker, or a transport
// of that type exists already.
bool AddTransport(TransportDescriptor descriptor);

// A new closed port of `type` as the class `Port`; null when there is no such transport or its
// ports are not of that class.
template <class Port>
std::shared_ptr<Port> NewTransportPort(PortType type) {
  const TransportDescriptor* transport = FindTransport(type);
  if (transport == nullptr) return nullptr;
  return std::dynamic_pointer_cast<Port>(transport->newPort());
}

// The names the ports of `type` open by, as a name list (io/enum/NameList.h) with the result
// of KTEnumerator::Enumerate; an empty list for a transport without a listing, or no transport.
int32_t ListTransportNames(PortType type, char* nameList, int32_t listSize, int32_t* neededSize);

// The transports the library has of itself (BuiltInTransports.cpp).
std::vector<TransportDescriptor> BuiltInTransports();

}  // namespace zorvane
