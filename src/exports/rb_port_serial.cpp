// The RB_Port_* exports that open serial and parallel ports and change the serial baud rate.
#include "exports/ExportGuard.h"
#include "handle/PortOpeners.h"
#include "io/KTComIO.h"

using namespace zorvane;

extern "C" {

RB_HANDLE RB_Port_OpenCom(const char* name, int32_t baudrate, int32_t data_bits, int32_t parity,
                          int32_t stop_bits, int32_t flow_control, int32_t status_report_mode) {
  return Guarded<RB_HANDLE>(nullptr, [&] {
    // A port in status-report mode runs without flow control.
    const int32_t flow = status_report_mode != 0 ? kComFlowNone : flow_control;
    return OpenAndAnnounce(name,
                           SerialPortOpener(name, baudrate, data_bits, parity, stop_bits, flow),
                           status_report_mode);
  });
}

RB_HANDLE RB_Port_OpenLpt(const char* name) {
  return Guarded<RB_HANDLE>(nullptr,
                            [&] { return OpenAndAnnounce(name, ParallelPortOpener(name), 0); });
}

int RB_Port_SetComBaudrate(RB_HANDLE handle, int32_t baudrate) {
  return WithHandle(handle, 0, [baudrate](KTPortHandle& h) {
    return Outcome(h.SetSerialBaudrate(baudrate),
                   "the handle is not a serial port or the rate was refused",
                   ErrorCode::kNotSupported);
  });
}

}  // extern "C"
