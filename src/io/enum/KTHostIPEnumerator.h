// The local IPv4 addresses from which network discovery broadcasts, as a name list of
// dotted-quad texts: the addresses of interfaces that are up, loopback left out, in the order
// the system lists them, each once.
#pragma once

#include "io/enum/KTEnumerator.h"

namespace zorvane {

class KTHostIPEnumerator : public KTEnumerator {
 public:
  int32_t Enumerate(char* nameList, int32_t listSize, int32_t* neededSize) override;
};

}  // namespace zorvane
