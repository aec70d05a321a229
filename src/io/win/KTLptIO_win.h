// The parallel port on Windows: a write-only device ("LPT1", or any device path) opened
// exclusively for overlapped writes. Reads are blocked; no background reader runs.
#pragma once

#include "io/KTLptIO.h"
#include "io/win/AsyncFileIOBase_win.h"

namespace zorvane {

class KTLptIO_win : public AsyncFileIOBase_win, public KTLptIO {
 public:
  KTLptIO_win() = default;
  ~KTLptIO_win() override;

  using KTLptIO::Open;
  // Opens the device named exactly `name`; one attempt.
  bool Open(const char* name) override;
};

}  // namespace zorvane
