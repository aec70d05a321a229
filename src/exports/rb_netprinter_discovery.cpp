// RB_Port_EnumNetPrinter: the network printer search.
#include "exports/ExportGuard.h"
#include "netcfg/NetPrinterDiscovery.h"
#include "zorvane/zorvane.h"

using namespace zorvane;

extern "C" {

// Passes the caller's timeout, cancel pointer and callback to DiscoverNetPrinters; the 0 returned
// inside only gives Guarded a value, which is dropped.
void RB_Port_EnumNetPrinter(uint32_t timeout_ms, const int32_t* cancel,
                            NetPrinterFoundCallback on_found, void* private_data) {
  Guarded(0, [&] {
    DiscoverNetPrinters(timeout_ms, cancel, on_found, private_data);
    return 0;
  });
}

}  // extern "C"
