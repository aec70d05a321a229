// The adapter through which the printer command objects reach the port of their handle. Every
// forwarder gives its failure value while no port is attached.
#pragma once

#include <atomic>

#include "io/KTIO.h"

namespace zorvane {

class KTIOHolder {
 public:
  KTIOHolder() = default;
  virtual ~KTIOHolder() = default;
  KTIOHolder(const KTIOHolder&) = delete;
  KTIOHolder& operator=(const KTIOHolder&) = delete;

  void SetIO(KTIO* port) { port_ = port; }
  KTIO* GetIO() const { return port_; }

  bool IsOpened() const;
  // The port's filtered write; -1 without a port.
  int32_t Write(const uint8_t* data, int32_t length, uint32_t timeoutMs);

 private:
  // Attached while the handle sets itself up and read by command exports on caller threads.
  std::atomic<KTIO*> port_{nullptr};
};

}  // namespace zorvane
