// The RB_Port_Enum* exports: lists of the ports present on this machine.
#include "exports/ExportGuard.h"
#include "handle/Transports.h"

using namespace zorvane;

extern "C" {

int32_t RB_Port_EnumCom(char* name_list, int32_t list_size, int32_t* needed_size) {
  return Guarded<int32_t>(
      0, [&] { return ListTransportNames(kPortTypeSerial, name_list, list_size, needed_size); });
}

int32_t RB_Port_EnumLpt(char* name_list, int32_t list_size, int32_t* needed_size) {
  return Guarded<int32_t>(
      0, [&] { return ListTransportNames(kPortTypeParallel, name_list, list_size, needed_size); });
}

}  // extern "C"
