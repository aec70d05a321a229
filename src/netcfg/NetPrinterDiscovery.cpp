/*
 * Searches for printers by opening broadcast ports on each local address and repeating two search
 * requests until time runs out, the caller cancels or no port is left open. The calling thread
 * does the sending and pausing, while answers reach the caller's callback from the endpoints'
 * receive threads. Both sides meet in a per-address context that is filled in before receiving
 * starts and not changed afterwards. Repeated answers are not filtered, so one printer can be
 * reported in several cycles or through several local addresses.
 */
#include "netcfg/NetPrinterDiscovery.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "io/PlatformFactory.h"
#include "netcfg/BroadcastPackets.h"
#include "netcfg/KTIOUdpBroadcastHandler.h"
#include "util/clock.h"

namespace zorvane {
namespace {

// Sizes both the enumerated list and each context's copy, so an address taken from the list fits
// the copy with its terminator.
constexpr int32_t kAddressListSize = 100;
constexpr uint32_t kReceiveTimeoutMs = 50;
constexpr auto kCyclePause = std::chrono::milliseconds(250);
// The cancel value is plain memory written by the caller; it is looked at this often while a
// cycle pauses.
constexpr auto kCancelCheck = std::chrono::milliseconds(5);

struct DiscoveryContext {
  char localAddress[kAddressListSize] = {};
  NetPrinterFound onFound = nullptr;
  void* privateData = nullptr;
};

// Turns one datagram into a callback; datagrams that do not parse as a search answer are dropped
// silently. Nothing here serialises the calls, so callbacks for different endpoints can overlap.
void OnAnswer(const uint8_t* data, int32_t length, uint32_t sender, uint16_t /*senderPort*/,
              void* context) {
  const auto* discovery = static_cast<const DiscoveryContext*>(context);
  if (discovery == nullptr || discovery->onFound == nullptr || length <= 0) return;
  const auto found = broadcast::ParseSearchAnswer(data, static_cast<size_t>(length), sender);
  if (!found) return;
  // The MAC, address and name belong to the local result and die with it, so a callback that wants
  // to keep them must copy the text.
  discovery->onFound(discovery->localAddress, found->mac.c_str(), found->address.c_str(),
                     found->name.c_str(), discovery->privateData);
}

// A null pointer means the search cannot be cancelled. The atomic load makes the caller's write
// from another thread visible inside the loops.
bool Cancelled(const int32_t* cancel) {
  return cancel != nullptr && __atomic_load_n(cancel, __ATOMIC_ACQUIRE) != 0;
}

// One local address: its context and its two endpoints (family A and B).
struct LocalEndpoints {
  // Declared before the endpoints and therefore destroyed after them, because both hold a pointer
  // to it.
  DiscoveryContext context;
  std::unique_ptr<KTIOUdpBroadcastHandler> a;
  std::unique_ptr<KTIOUdpBroadcastHandler> b;
};

std::unique_ptr<KTIOUdpBroadcastHandler> OpenEndpoint(const char* local, uint16_t port,
                                                      uint32_t timeoutMs,
                                                      DiscoveryContext* context) {
  auto endpoint = std::make_unique<KTIOUdpBroadcastHandler>();
  KTUdpClientIO& udp = endpoint->Port();
  // A failed open gives null, which the later steps treat as an endpoint to skip, so one unusable
  // address does not end the search.
  if (!udp.OpenWithoutReader(local, 0, "255.255.255.255", port)) return nullptr;
  udp.SetReuseAddress(true);
  // Sockets refuse to send to the broadcast address until this option is set.
  udp.SetBroadcast(true);
  udp.SetSendTimeout(timeoutMs);
  udp.SetReceiveTimeout(kReceiveTimeoutMs);
  // Set before receiving starts, so the first answer already finds its handler.
  endpoint->SetCallback(&OnAnswer, context);
  return endpoint;
}

void Broadcast(KTIOUdpBroadcastHandler* endpoint, const std::vector<uint8_t>& request,
               uint32_t timeoutMs) {
  if (endpoint == nullptr || !endpoint->Port().IsOpened()) return;
  // A request that cannot be sent is skipped; the next cycle tries again.
  endpoint->Port().Write(request.data(), static_cast<int32_t>(request.size()), timeoutMs);
}

}  // namespace

void DiscoverNetPrinters(uint32_t timeoutMs, const int32_t* cancel, NetPrinterFound onFound,
                         void* privateData) {
  std::vector<std::string> locals;
  {
    char list[kAddressListSize] = {};
    const int32_t count = platform::NewHostIPEnumerator()->Enumerate(list, sizeof list, nullptr);
    const char* name = list;
    for (int32_t i = 0; i < count; ++i) {
      locals.emplace_back(name);
      // The names lie one after another, each with its terminator: an eight-character name at
      // offset 0 puts the next one at offset 9.
      name += std::strlen(name) + 1;
    }
  }
  // With no address enumerated, the wildcard address still gives the search one pair of endpoints.
  if (locals.empty()) locals.emplace_back("0.0.0.0");

  std::vector<std::unique_ptr<LocalEndpoints>> endpoints;
  for (const std::string& local : locals) {
    // Allocated separately so that the context's address stays the same when the vector grows or
    // the item is moved into it.
    auto item = std::make_unique<LocalEndpoints>();
    std::snprintf(item->context.localAddress, sizeof item->context.localAddress, "%s",
                  local.c_str());
    item->context.onFound = onFound;
    item->context.privateData = privateData;
    item->a = OpenEndpoint(local.c_str(), broadcast::kFamilyAPort, timeoutMs, &item->context);
    item->b = OpenEndpoint(local.c_str(), broadcast::kFamilyBPort, timeoutMs, &item->context);
    endpoints.push_back(std::move(item));
  }
  const auto anyOpen = [&] {
    for (const auto& item : endpoints) {
      if ((item->a && item->a->Port().IsOpened()) || (item->b && item->b->Port().IsOpened())) {
        return true;
      }
    }
    return false;
  };
  // Receiving starts before the first request goes out, so quick answers are not missed. An
  // endpoint that cannot receive is dropped and sends nothing either.
  for (const auto& item : endpoints) {
    if (item->a && !item->a->StartReceiving()) item->a.reset();
    if (item->b && !item->b->StartReceiving()) item->b.reset();
  }

  const WholeSecondDeadline deadline(timeoutMs);
  while (anyOpen() && !Cancelled(cancel)) {
    // Checked only at the start of a cycle, so a cycle already begun still finishes its sends and
    // its pause.
    if (deadline.Passed()) break;
    for (const auto& item : endpoints) {
      if (Cancelled(cancel)) break;
      Broadcast(item->a.get(), broadcast::FamilyASearchRequest(), timeoutMs);
      Broadcast(item->b.get(), broadcast::FamilyBSearchRequest(), timeoutMs);
    }
    const auto pauseEnd = std::chrono::steady_clock::now() + kCyclePause;
    for (auto now = std::chrono::steady_clock::now(); now < pauseEnd && !Cancelled(cancel);
         now = std::chrono::steady_clock::now()) {
      // The last sleep is shortened to what is left: with 3 ms to go it asks for 3 ms, not 5.
      std::this_thread::sleep_for(
          std::min<std::chrono::steady_clock::duration>(pauseEnd - now, kCancelCheck));
    }
  }
  // Closing each port ends its thread's receive at once; the contexts outlive the threads.
  for (const auto& item : endpoints) {
    if (item->a) item->a->Stop();
    if (item->b) item->b->Stop();
  }
}

}  // namespace zorvane
