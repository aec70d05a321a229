// What the status code needs of the connection it watches: writing a request, the input ring
// that holds the printer's answers, the status store the receive path fills, and whether the
// port is still open. The port handle provides it; the status code never sees the handle.
#pragma once

#include <cstdint>

#include "io/InputRing.h"
#include "status/PrinterStatusStore.h"

namespace zorvane {

class StatusLink {
 public:
  virtual ~StatusLink() = default;
  // Writes all of `data` with one write; true when every byte was accepted.
  virtual bool WriteAll(const uint8_t* data, int32_t length, uint32_t timeoutMs) = 0;
  virtual bool IsOpen() const = 0;
  virtual InputRing& Input() = 0;
  virtual PrinterStatusStore& Status() = 0;
};

}  // namespace zorvane
