// The library's eight process-wide event lists.
#pragma once

#include "io/KTEventList.h"
#include "zorvane/zorvane.h"

namespace zorvane {

struct PortEventLists {
  KTEventList<RB_HANDLE, const char*> opened;
  KTEventList<RB_HANDLE, const char*> openFailed;
  // The value may belong to a handle that is already released, so it serves only as an identifier.
  KTEventList<RB_HANDLE> closed;
  KTEventList<RB_HANDLE, const uint8_t*, int32_t> received;
  KTEventList<RB_HANDLE, const uint8_t*, int32_t> written;
  // The error status comes first, then the info status; sharing one type, they could be swapped
  // unnoticed.
  KTEventList<RB_HANDLE, uint64_t, uint64_t> printerStatus;
  KTEventList<RB_HANDLE, uint32_t> printerReceived;
  KTEventList<RB_HANDLE, uint32_t> printerPrinted;
};

PortEventLists& PortEvents();

}  // namespace zorvane
