// This machine's IPv4 addresses, read with getifaddrs: the addresses of interfaces that are
// up, loopback left out, in the order the system lists them, each once.
#pragma once

#include "io/enum/KTHostIPEnumerator.h"

namespace zorvane {

class KTHostIPEnumerator_linux : public KTHostIPEnumerator {
 public:
  int32_t Enumerate(char* nameList, int32_t listSize, int32_t* neededSize) override;
};

}  // namespace zorvane
