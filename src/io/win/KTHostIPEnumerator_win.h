// This machine's IPv4 addresses, read from the adapter list (GetAdaptersAddresses): the
// addresses of adapters that are up, loopback left out, in the order the system lists them,
// each once. Windows Sockets is started for the enumerator's lifetime.
#pragma once

#include "io/enum/KTHostIPEnumerator.h"
#include "io/win/WinsockStartup.h"

namespace zorvane {

class KTHostIPEnumerator_win : public KTHostIPEnumerator {
 public:
  int32_t Enumerate(char* nameList, int32_t listSize, int32_t* neededSize) override;

 private:
  WinsockStartup winsock_;
};

}  // namespace zorvane
