#include "io/KTUdpClientIO.h"

#include <string>

#include "util/text.h"

namespace zorvane {
namespace {

// Converts a UTF-16 address; null when absent.
const char* Narrowed(const char16_t* wide, std::string& storage) {
  return WideToNarrow(wide, storage) ? storage.c_str() : nullptr;
}

}  // namespace

bool KTUdpClientIO::Open(const char* name) {
  return Open(nullptr, 0, name, kDefaultPort);
}

bool KTUdpClientIO::Open(const char* /*localAddress*/, uint16_t /*localPort*/,
                         const char* /*destination*/, uint16_t /*destinationPort*/) {
  ResetStateFlags();
  return false;
}

bool KTUdpClientIO::Open(const char16_t* localAddress, uint16_t localPort,
                         const char16_t* destination, uint16_t destinationPort) {
  std::string local;
  std::string remote;
  return Open(Narrowed(localAddress, local), localPort, Narrowed(destination, remote),
              destinationPort);
}

bool KTUdpClientIO::OpenWithoutReader(const char* /*localAddress*/, uint16_t /*localPort*/,
                                      const char* /*destination*/, uint16_t /*destinationPort*/) {
  ResetStateFlags();
  return false;
}

bool KTUdpClientIO::OpenWithoutReader(const char16_t* localAddress, uint16_t localPort,
                                      const char16_t* destination, uint16_t destinationPort) {
  std::string local;
  std::string remote;
  return OpenWithoutReader(Narrowed(localAddress, local), localPort, Narrowed(destination, remote),
                           destinationPort);
}

int32_t KTUdpClientIO::SendTo(const uint8_t* /*data*/, int32_t /*length*/, uint32_t /*address*/,
                              uint16_t /*port*/) {
  return -1;
}

int32_t KTUdpClientIO::RecvFrom(uint8_t* /*buffer*/, int32_t /*size*/, uint32_t* /*addressOut*/,
                                uint16_t* /*portOut*/) {
  return -1;
}

void KTUdpClientIO::SetRefusedCallback(RefusedCallback function, void* context) {
  std::lock_guard<std::mutex> lock(refusedMutex_);
  refused_ = function;
  refusedContext_ = context;
}

void KTUdpClientIO::ReportRefused() {
  RefusedCallback function = nullptr;
  void* context = nullptr;
  {
    std::lock_guard<std::mutex> lock(refusedMutex_);
    function = refused_;
    context = refusedContext_;
  }
  if (function != nullptr) function(context);
}

bool KTUdpClientIO::SetBroadcast(bool /*on*/) {
  return false;
}

}  // namespace zorvane
