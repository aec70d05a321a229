// What the firmware protocol needs of the connection it runs on: a way to write a packet, the
// receiver that collects the replies, the input ring (the boot loader answers in plain bytes),
// and whether the port is still open. The port handle
// provides it; the protocol never sees the handle.
#pragma once

#include <cstdint>

#include "io/InputRing.h"
#include "proto/ProtoReceiver.h"

namespace zorvane {

class ProtoLink {
 public:
  virtual ~ProtoLink() = default;
  // Writes all of `data` with one write; true when every byte was accepted.
  virtual bool WriteAll(const uint8_t* data, int32_t length, uint32_t timeoutMs) = 0;
  virtual bool IsOpen() const = 0;
  virtual ProtoReceiver& Receiver() = 0;
  virtual InputRing& Input() = 0;
};

}  // namespace zorvane
