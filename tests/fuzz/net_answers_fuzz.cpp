// What the network hands the library in discovery and network settings: search answers of
// both packet families, setting answers checked against the request they answer, and the
// address and name texts a caller passes on (MAC, IPv4, AirKiss network name and password).
// Every parser must read only inside what it is given and keep its promises:
//  - a search answer names a MAC of the form AA-BB-CC-DD-EE-FF and the sender's address;
//  - ParseMac and ParseIPv4 report at most 6 and 4 parts, and MacTextProblem is empty only
//    when all six groups were read;
//  - a request's own bytes are never taken for its answer unless they have the answer's form.
//
// Input: one selector byte, then the datagram or text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "netcfg/AirKissEncoding.h"
#include "netcfg/BroadcastPackets.h"

using namespace zorvane;

namespace {

void CheckSearchAnswer(const uint8_t* data, size_t size) {
  const auto found =
      broadcast::ParseSearchAnswer(data, size, 0x026433C6);  // 198.51.100.2 in network byte order
  if (!found) return;
  if (found->mac.size() != 17 || found->address != "198.51.100.2") std::abort();
  for (size_t i = 2; i < 17; i += 3)
    if (found->mac[i] != '-') std::abort();
}

void CheckTexts(const std::string& text) {
  uint8_t mac[6] = {};
  const int groups = broadcast::ParseMac(text.c_str(), mac);
  if (groups < 0 || groups > 6) std::abort();
  if (broadcast::MacTextProblem(text.c_str()).empty() && groups != 6) std::abort();
  uint8_t address[4] = {};
  const int parts = broadcast::ParseIPv4(text.c_str(), address);
  if (parts < 0 || parts > 4) std::abort();
}

// The text up to the first zero byte is the MAC the requests carry, the rest the answer.
void CheckSettingAnswer(const uint8_t* data, size_t size, uint8_t which) {
  const auto* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const std::string mac(reinterpret_cast<const char*>(data),
                        zero ? static_cast<size_t>(zero - data) : size);
  const uint8_t* answer = zero ? zero + 1 : data + size;
  const size_t answerSize = zero ? size - (mac.size() + 1) : 0;
  broadcast::SettingRequest request;
  switch (which % 3) {
    case 0:
      request = broadcast::SetAddressRequest(mac.c_str(), which >> 2, "198.51.100.7",
                                             "255.255.255.0", "198.51.100.1");
      break;
    case 1:
      request = broadcast::SetNameRequest(mac.c_str(), mac.c_str());
      break;
    default:
      request = broadcast::ConfirmRequest(mac.c_str());
      break;
  }
  (void)broadcast::IsSettingAnswer(request, answer, answerSize);
  if (!request.bytes.empty() &&
      broadcast::IsSettingAnswer(request, request.bytes.data(), request.bytes.size()) &&
      request.bytes.size() > broadcast::kHeaderSize && request.bytes[5] == broadcast::kTypeSetting)
    std::abort();
}

void CheckAirKiss(const uint8_t* data, size_t size) {
  const size_t split = size == 0 ? 0 : data[0] % (size + 1);
  const std::string ssid(reinterpret_cast<const char*>(data), split);
  const std::string password(reinterpret_cast<const char*>(data) + split, size - split);
  const auto lengths = airkiss::EncodeLengths(ssid, password, size == 0 ? 0 : data[size - 1]);
  const bool valid = !ssid.empty() && ssid.size() <= airkiss::kMaxSsidLength &&
                     password.size() <= airkiss::kMaxPasswordLength;
  if (lengths.empty() == valid) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size == 0 || size > 4096) return 0;
  const uint8_t selector = input[0];
  const uint8_t* data = input + 1;
  const size_t length = size - 1;
  switch (selector % 4) {
    case 0:
      CheckSearchAnswer(data, length);
      break;
    case 1:
      CheckTexts(std::string(reinterpret_cast<const char*>(data), length).c_str());
      break;
    case 2:
      CheckSettingAnswer(data, length, selector >> 2);
      break;
    default:
      CheckAirKiss(data, length);
      break;
  }
  return 0;
}
