// The frame of the exports that send receipt, page-mode and black-mark commands: validate the
// handle and hold it for the call, run one printer operation on the handle's KTPosPrinter and
// layout settings, and say why when it failed.
#pragma once

#include <utility>

#include "exports/ExportGuard.h"
#include "printer/receipt/ReceiptOperations.h"

namespace zorvane {

inline constexpr char kCommandNotSent[] = "the printer port did not take the whole command";

// `operation(KTPortHandle&)` returns true when the printer port took everything it sent.
template <typename Operation>
int PosOperation(RB_HANDLE value, Operation&& operation) noexcept {
  return WithHandle(value, 0, [&](KTPortHandle& handle) {
    return Outcome(std::forward<Operation>(operation)(handle), kCommandNotSent,
                   ErrorCode::kWriteFailed);
  });
}

// One command of the receipt table (remembering its layout setting, if it has one).
inline int SendReceiptCommand(RB_HANDLE value, receipt::Code code, int32_t parameter = 0) noexcept {
  return PosOperation(value, [&](KTPortHandle& handle) {
    return receipt::Send(handle.PosPrinter(), handle.Layout(), code, parameter);
  });
}

// A command built by the printer layer, sent as it is.
template <typename Build>
int SendPosCommand(RB_HANDLE value, Build&& build) noexcept {
  return PosOperation(value, [&](KTPortHandle& handle) {
    return SendWhole(handle.PosPrinter(), std::forward<Build>(build)());
  });
}

}  // namespace zorvane
