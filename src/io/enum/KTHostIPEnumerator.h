// The local IPv4 addresses from which network discovery broadcasts, as a name list of
// dotted-quad texts. In this class the list is empty; the platform's enumerator fills it.
#pragma once

#include "io/enum/KTEnumerator.h"

namespace zorvane {

class KTHostIPEnumerator : public KTEnumerator {
 public:
  int32_t Enumerate(char* nameList, int32_t listSize, int32_t* neededSize) override;
};

}  // namespace zorvane
