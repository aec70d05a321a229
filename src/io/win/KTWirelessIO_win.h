// The Bluetooth ports of this platform: the library uses no Bluetooth or Wi-Fi Direct service
// on Windows either, so they add nothing to the bases, whose opens fail at once.
#pragma once

#include "io/KTWirelessIO.h"

namespace zorvane {

class KTBtSppBaseIO_win : public KTBtSppBaseIO {};
class KTBleBaseIO_win : public KTBleBaseIO {};

}  // namespace zorvane
