// The Bluetooth ports of this platform: Linux builds have no Bluetooth transport, so they add
// nothing to the bases, whose opens fail at once.
#pragma once

#include "io/KTWirelessIO.h"

namespace zorvane {

class KTBtSppBaseIO_linux : public KTBtSppBaseIO {};
class KTBleBaseIO_linux : public KTBleBaseIO {};

}  // namespace zorvane
