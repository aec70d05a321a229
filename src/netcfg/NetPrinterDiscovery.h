// Network printer discovery: broadcasts the two kinds of search request from every local IPv4
// address every 250 ms for the caller's time, and reports every answer.
#pragma once

#include <cstdint>

namespace zorvane {

// One answer: the local address it came in on, the printer's MAC text, address and name.
using NetPrinterFound = void (*)(const char* localAddress, const char* mac, const char* address,
                                 const char* name, void* privateData);

// Searches until `timeoutMs` (whole seconds) passed or `*cancel` (when given) became non-zero;
// `onFound` runs on the endpoints' receive threads.
void DiscoverNetPrinters(uint32_t timeoutMs, const int32_t* cancel, NetPrinterFound onFound,
                         void* privateData);

}  // namespace zorvane
