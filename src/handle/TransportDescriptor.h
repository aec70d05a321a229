// What the library knows of one transport (one port type), in one record: the handle and the
// open path ask it instead of deciding by the type code. A new transport is one descriptor in
// BuiltInTransports.cpp and its port class; see "Adding a transport" in ARCHITECTURE.md.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "handle/PortType.h"
#include "io/KTIO.h"
#include "io/enum/KTEnumerator.h"

namespace zorvane {

// How the printer is reached, as the status-report challenge tells it.
enum class HandshakeConnection : uint8_t {
  kOther = 0,  // none of the kinds below
  kUsb = 1,
  kTcp = 2,
  kSerial = 3,
};

// How received bytes are cut into firmware packets.
enum class Framing {
  kStream,     // one byte stream: a packet may arrive over several reads
  kDatagrams,  // each received chunk is one whole packet, checked by the transport itself
};

struct TransportDescriptor {
  PortType type = kPortTypeNone;
  const char* name = "";  // for people: "TCP", "serial"
  HandshakeConnection handshake = HandshakeConnection::kOther;
  Framing framing = Framing::kStream;
  // Makes one closed port of the transport. A port opened by a name alone opens through its
  // KTIO::Open(name); ports with more arguments have openers of their own (PortOpeners.h).
  std::function<std::shared_ptr<KTIO>()> newPort;
  // The listing of the names the transport's ports open by; empty when it has none.
  std::function<std::unique_ptr<KTEnumerator>()> newEnumerator;
};

}  // namespace zorvane
