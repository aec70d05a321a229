// The serial and parallel ports present on this machine: the devices of the Ports class whose
// friendly name holds the port name in parentheses ("USB Serial Port (COM7)"). The list
// entries are the port names ("COM7", "LPT1"), which the serial and parallel opens take.
#pragma once

#include "io/enum/KTEnumerator.h"

namespace zorvane {

class KTComEnumerator_win : public KTEnumerator {
 public:
  int32_t Enumerate(char* nameList, int32_t listSize, int32_t* neededSize) override;
};

class KTLptEnumerator_win : public KTEnumerator {
 public:
  int32_t Enumerate(char* nameList, int32_t listSize, int32_t* neededSize) override;
};

}  // namespace zorvane
