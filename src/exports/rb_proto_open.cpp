// Opening ports for the firmware protocol: no open events, no automatic close, no status
// reports; a new handle's work-enabled flag is clear.
#include "exports/ExportGuard.h"
#include "handle/PortOpeners.h"

using namespace zorvane;

extern "C" {

RB_HANDLE RB_Proto_OpenCom(const char* name, int32_t baudrate, int32_t data_bits, int32_t parity,
                           int32_t stop_bits) {
  return Guarded<RB_HANDLE>(nullptr, [&] {
    return OpenPortHandle(SerialPortOpener(name, baudrate, data_bits, parity, stop_bits, 0), 0);
  });
}

int RB_Proto_SetComBaudrate(RB_HANDLE handle, int32_t baudrate) {
  return RB_Port_SetComBaudrate(handle, baudrate);
}

}  // extern "C"
