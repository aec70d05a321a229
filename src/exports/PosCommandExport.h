// The frame of the receipt-command exports: validate the handle and hold it for the call, build
// the command, write it with one call through the handle's KTPosPrinter, and only when the
// printer port accepted every byte record what was sent in the handle's layout settings.
#pragma once

#include <initializer_list>
#include <utility>

#include "exports/ExportGuard.h"
#include "printer/CommandBytes.h"

namespace zorvane {

// `build()` returns the Command; `onSent(KTPosLayoutSettings&)` runs after a complete write.
// 1 on success; 0 for a bad handle, a short or failed write, or when building throws.
template <typename Build, typename OnSent>
int SendPosCommand(RB_HANDLE value, Build&& build, OnSent&& onSent) noexcept {
  return WithHandle(value, 0, [&](KTPortHandle& handle) {
    const Command command = std::forward<Build>(build)();
    if (!handle.PosPrinter().SendCommand(command)) return 0;
    std::forward<OnSent>(onSent)(handle.Layout());
    return 1;
  });
}

template <typename Build>
int SendPosCommand(RB_HANDLE value, Build&& build) noexcept {
  return SendPosCommand(value, std::forward<Build>(build), [](KTPosLayoutSettings&) {});
}

// A command of fixed bytes, copied inside the frame so that running out of memory gives 0.
inline int SendFixedPosCommand(RB_HANDLE value, std::initializer_list<uint8_t> bytes) noexcept {
  return SendPosCommand(value, [bytes] { return Command(bytes); });
}

}  // namespace zorvane
