#include "io/KTUdpClientIO.h"

#include <algorithm>
#include <string>

#include "io/SocketAddress.h"
#include "util/debug_log.h"
#include "util/os_error.h"
#include "util/text.h"

namespace zorvane {
namespace {

// Converts a UTF-16 address; null when absent.
const char* Narrowed(const char16_t* wide, std::string& storage) {
  // The pointer refers into `storage`, so the caller's string must outlive its use and stay
  // unchanged meanwhile.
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
  // Each address needs its own string: both pointers are in use during the call, and a shared one
  // would be overwritten by the second conversion. An address that fails to convert arrives as
  // null.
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
  // The buffer and both output parameters stay untouched, so a caller must check the result before
  // reading them.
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

bool KTUdpClientIO::ReadEndpoints(const char* origin, const char* localAddress, uint16_t localPort,
                                  const char* destination, Endpoints* endpoints) {
  if (!socket_address::Resolve(destination, &endpoints->destination)) {
    ReportFailure(ErrorCode::kNotFound, origin,
                  std::string("cannot resolve the address '") +
                      (destination != nullptr ? destination : "") + "'");
    return false;
  }
  endpoints->hasLocalAddress = localAddress != nullptr && *localAddress != '\0';
  endpoints->bindsLocally = endpoints->hasLocalAddress || localPort != 0;
  if (endpoints->bindsLocally &&
      !socket_address::ParseDottedQuad(endpoints->hasLocalAddress ? localAddress : nullptr,
                                       &endpoints->local)) {
    ReportFailure(ErrorCode::kBadArgument, origin,
                  std::string("'") + (endpoints->hasLocalAddress ? localAddress : "") +
                      "' is not a local IPv4 address");
    return false;
  }
  endpoints->reachesMany = socket_address::ReachesMany(endpoints->destination);
  return true;
}

void KTUdpClientIO::Aim(const Endpoints& endpoints, uint16_t destinationPort) {
  destinationAddress_ = endpoints.destination;
  destinationPort_ = destinationPort;
  std::vector<uint32_t> own;
  for (const auto& item : socket_address::InterfaceAddresses())
    own.push_back(item.address);
  std::lock_guard<std::mutex> lock(sendersMutex_);
  aimedAtOne_ = !endpoints.reachesMany;
  ownAddresses_ = std::move(own);
}

bool KTUdpClientIO::AimedAtOne() {
  std::lock_guard<std::mutex> lock(sendersMutex_);
  return aimedAtOne_;
}

bool KTUdpClientIO::Takes(const char* origin, uint32_t from, int64_t length, int32_t size) {
  bool own = false;
  bool stranger = false;
  {
    std::lock_guard<std::mutex> lock(sendersMutex_);
    if (aimedAtOne_) {
      stranger = from != destinationAddress_;
    } else {
      own = std::find(ownAddresses_.begin(), ownAddresses_.end(), from) != ownAddresses_.end();
    }
  }
  if (own) return false;  // this machine's own broadcast coming back: expected, never an answer
  if (stranger) {
    debug::Printf("%s socket_recvfrom: ignored a datagram from %s\n", origin,
                  FormatIPv4(from).c_str());
    return false;
  }
  if (length < 0) {
    debug::Printf("%s socket_recvfrom: dropped a datagram of more than %d bytes from %s\n", origin,
                  size, FormatIPv4(from).c_str());
    return false;
  }
  if (length > size) {
    debug::Printf("%s socket_recvfrom: dropped a datagram of %lld bytes from %s (room for %d)\n",
                  origin, static_cast<long long>(length), FormatIPv4(from).c_str(), size);
    return false;
  }
  return true;
}

bool KTUdpClientIO::SetBroadcast(bool /*on*/) {
  return false;
}

}  // namespace zorvane
