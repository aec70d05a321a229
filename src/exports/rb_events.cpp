// The sixteen exports that add handlers to and remove them from the event lists.
#include "exports/ExportGuard.h"
#include "handle/PortEvents.h"

using namespace zorvane;

extern "C" {

#define ZV_EVENT_EXPORTS(AddName, RemoveName, HandlerType, list)                            \
  int AddName(HandlerType handler, void* user_data) {                                       \
    return Guarded(0, [&] {                                                                 \
      return Outcome(PortEvents().list.Add(handler, user_data),                             \
                     "the handler is null or registered already", ErrorCode::kBadArgument); \
    });                                                                                     \
  }                                                                                         \
  int RemoveName(HandlerType handler) {                                                     \
    return Guarded(0, [&] {                                                                 \
      return Outcome(PortEvents().list.Remove(handler), "the handler is not registered",    \
                     ErrorCode::kBadArgument);                                              \
    });                                                                                     \
  }

// Expands to two functions that both use PortEvents().opened. No semicolon follows the uses of the
// macro, because the expansion ends with the closing brace of a function.
ZV_EVENT_EXPORTS(RB_Port_AddOnPortOpenedEvent, RB_Port_RemoveOnPortOpenedEvent,
                 RB_OnPortOpenedEvent, opened)
ZV_EVENT_EXPORTS(RB_Port_AddOnPortOpenFailedEvent, RB_Port_RemoveOnPortOpenFailedEvent,
                 RB_OnPortOpenFailedEvent, openFailed)
ZV_EVENT_EXPORTS(RB_Port_AddOnPortClosedEvent, RB_Port_RemoveOnPortClosedEvent,
                 RB_OnPortClosedEvent, closed)
ZV_EVENT_EXPORTS(RB_Port_AddOnPortReceivedEvent, RB_Port_RemoveOnPortReceivedEvent,
                 RB_OnPortReceivedEvent, received)
ZV_EVENT_EXPORTS(RB_Port_AddOnPortWrittenEvent, RB_Port_RemoveOnPortWrittenEvent,
                 RB_OnPortWrittenEvent, written)
ZV_EVENT_EXPORTS(RB_Printer_AddOnPrinterStatusEvent, RB_Printer_RemoveOnPrinterStatusEvent,
                 RB_OnPrinterStatusEvent, printerStatus)
ZV_EVENT_EXPORTS(RB_Printer_AddOnPrinterReceivedEvent, RB_Printer_RemoveOnPrinterReceivedEvent,
                 RB_OnPrinterReceivedEvent, printerReceived)
ZV_EVENT_EXPORTS(RB_Printer_AddOnPrinterPrintedEvent, RB_Printer_RemoveOnPrinterPrintedEvent,
                 RB_OnPrinterPrintedEvent, printerPrinted)

#undef ZV_EVENT_EXPORTS

}  // extern "C"
