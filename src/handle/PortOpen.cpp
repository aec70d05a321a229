#include "handle/PortOpen.h"

#include <future>
#include <memory>
#include <string>

#include "handle/KTHandleRegistry.h"
#include "handle/PortEvents.h"
#include "util/background_threads.h"
#include "util/last_error.h"

namespace zorvane {
namespace {

bool SetupPortHandle(RB_HANDLE value) {
  HandleRef handle(value);
  if (!handle) return false;
  handle->ConnectActivePort();
  if (!handle->InStatusReportMode()) return true;
  return handle->RunStatusHandshake();
}

void AnnounceOpenResult(RB_HANDLE value, const char* name) {
  std::string copy = name != nullptr ? name : "";
  // Shared with the announcing thread: that thread may still be inside set_value (releasing
  // the state's lock) when the opener, woken, returns; the promise must outlive both.
  auto started = std::make_shared<std::promise<void>>();
  std::future<void> startedFuture = started->get_future();
  const bool running = background::Start([value, copy = std::move(copy), started]() mutable {
    const std::string announced = std::move(copy);
    started->set_value();  // everything needed is copied; the opener may return now
    if (value != nullptr) {
      PortEvents().opened.Raise(value, announced.c_str());
    } else {
      PortEvents().openFailed.Raise(nullptr, announced.c_str());
    }
  });
  if (running) startedFuture.wait();
}

}  // namespace

RB_HANDLE OpenPortHandle(const PortOpener& openPort, int32_t statusReportMode) {
  auto handle = std::make_unique<KTPortHandle>();
  OpenedPort opened = openPort(*handle);
  if (opened.port == nullptr) {
    last_error::SetIfEmpty(ErrorCode::kOsError, "the port could not be opened");
    return nullptr;
  }
  handle->SetActivePort(std::move(opened.port), opened.type, std::move(opened.writeFilter));

  const RB_HANDLE value = KTHandleRegistry::Instance().Register(handle.get());
  if (value == nullptr) {  // the handle's destructor closes the port
    last_error::Set(
        ErrorCode::kLimitReached,
        "too many open handles (at most " + std::to_string(KTHandleRegistry::kCapacity) + ")");
    return nullptr;
  }
  KTPortHandle* registered = handle.release();  // owned by the registry from here on
  registered->SetValue(value);
  registered->SetStatusReportMode(statusReportMode != 0);

  if (!SetupPortHandle(value)) {
    last_error::SetIfEmpty(ErrorCode::kNoAnswer,
                           "the printer did not complete the status-report handshake");
    registered->CloseActivePort();
    KTHandleRegistry::Instance().Release(value);
    return nullptr;
  }
  // An open that tried several ways (a stored path, then a look-up) succeeded in the end.
  last_error::Clear();
  return value;
}

RB_HANDLE OpenAndAnnounce(const char* name, const PortOpener& openPort, int32_t statusReportMode) {
  const RB_HANDLE value = OpenPortHandle(openPort, statusReportMode);
  if (value != nullptr) {
    HandleRef handle(value);
    if (handle) handle->EnableAutomaticClose();
  }
  AnnounceOpenResult(value, name);
  return value;
}

}  // namespace zorvane
