// The parallel port on Linux: a printer device (/dev/lp0, /dev/usb/lp0) opened by its exact
// path, once, for writing through the fd I/O of AsyncFileIOBase_linux. It never reads and
// starts no reader: reads are refused with -1.
#pragma once

#include "io/KTLptIO.h"
#include "io/linux/AsyncFileIOBase_linux.h"

namespace zorvane {

class KTLptIO_linux : public AsyncFileIOBase_linux, public KTLptIO {
 public:
  KTLptIO_linux() = default;
  ~KTLptIO_linux() override;

  using KTIO::Open;
  // Opens `name` exactly as given (no prefix), one attempt. The port comes out read-blocked
  // and read-cancelled.
  bool Open(const char* name) override;
};

}  // namespace zorvane
