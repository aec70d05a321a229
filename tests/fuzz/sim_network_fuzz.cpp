// What the network sends the simulated printer, as the simulator's own code takes it (it
// links only the simulator's sources): datagrams of both broadcast families on one printer,
// whose settings the family A commands change, the datagram lengths its AirKiss decoder
// reads, and the address texts it parses. Beyond "no fault" it checks that
//  - an answer comes exactly for a request taken, in the form and size of its kind, carrying
//    the printer's name as it stands, and a name never grows past its field;
//  - a decoded AirKiss network name and password fit the length a magic field can give;
//  - a parsed address formats to a text that parses to the same address, and the printable
//    form of any text is printable ASCII.
//
// Input: a selector byte, then
//  0: datagrams, each a byte (even: family A, odd: family B), a length byte and its bytes;
//  1: AirKiss datagram lengths, two bytes each (the low byte, then bit 0 as the ninth bit);
//  2: a text, parsed as an IPv4 address and as a MAC address.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AirKissDecoder.h"
#include "NetAddress.h"
#include "NetworkPackets.h"

using namespace zorvane::sim;

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "sim_network_fuzz: %s\n", what);
  std::abort();
}

size_t AnswerSize(NetworkRequestResult::Kind kind, bool familyA) {
  switch (kind) {
    case NetworkRequestResult::kSearch:
      return familyA ? 184 : 302;
    case NetworkRequestResult::kSetAddress:
      return 37;
    case NetworkRequestResult::kSetName:
      return 148;
    case NetworkRequestResult::kConfirm:
      return 25;
    case NetworkRequestResult::kIgnored:
      break;
  }
  return 0;
}

// The name as a zero-terminated field of `size` bytes at `at` holds it.
bool NameAt(const std::vector<uint8_t>& answer, size_t at, size_t size, const std::string& name) {
  const size_t shown = std::min(name.size(), size - 1);
  if (std::memcmp(answer.data() + at, name.data(), shown) != 0) return false;
  for (size_t k = at + shown; k < at + size; ++k)
    if (answer[k] != 0) return false;
  return true;
}

void Datagrams(const uint8_t* data, size_t size) {
  NetworkIdentity identity;
  size_t at = 0;
  while (at + 2 <= size) {
    const bool familyA = (data[at] & 1) == 0;
    const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
    const uint8_t* datagram = data + at + 2;
    at += 2 + length;
    const int confirmations = identity.confirmations;
    const NetworkRequestResult result = familyA ? HandleFamilyA(datagram, length, identity)
                                                : HandleFamilyB(datagram, length, identity);
    if (result.answer.size() != AnswerSize(result.kind, familyA)) {
      Fail("answer of the wrong size for its kind");
    }
    if (identity.name.size() > kLongestName || identity.name.find('\0') != std::string::npos) {
      Fail("name past its field");
    }
    if ((result.kind == NetworkRequestResult::kConfirm) !=
        (identity.confirmations != confirmations)) {
      Fail("confirmation counted wrongly");
    }
    if (result.kind == NetworkRequestResult::kIgnored) continue;
    const char* magic = familyA ? "EPSON" : "STR_BCAS";
    if (std::memcmp(result.answer.data(), magic, std::strlen(magic)) != 0) Fail("answer's magic");
    if (familyA && result.answer[5] != (result.kind == NetworkRequestResult::kSearch ? 'q' : 's')) {
      Fail("answer's type");
    }
    if (result.kind == NetworkRequestResult::kSearch &&
        !(familyA ? NameAt(result.answer, 56, 128, identity.name)
                  : NameAt(result.answer, 28, 32, identity.name))) {
      Fail("search answer does not carry the name");
    }
    if (result.kind == NetworkRequestResult::kSetName &&
        !NameAt(result.answer, 20, 128, identity.name)) {
      Fail("name answer does not carry the name taken");
    }
  }
}

void AirKiss(const uint8_t* data, size_t size) {
  AirKissDecoder decoder;
  for (size_t at = 0; at + 2 <= size; at += 2) {
    const size_t length = data[at] | (data[at + 1] & 1u) << 8;
    if (!decoder.Feed(length)) continue;
    // The magic field gives the total length in a byte: password, random byte and name fit.
    if (decoder.Password().size() + 1 + decoder.Ssid().size() > 0xFF) Fail("AirKiss too long");
  }
}

void Texts(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Ipv4 address{};
  if (ParseIpv4(text, address)) {
    Ipv4 again{};
    if (!ParseIpv4(FormatIpv4(address), again) || again != address) Fail("IPv4 round trip");
  }
  MacAddress mac{};
  if (ParseMac(text, mac)) {
    MacAddress again{};
    if (!ParseMac(FormatMac(mac), again) || again != mac) Fail("MAC round trip");
  }
  for (const char c : Printable(text))
    if (c < 0x20 || c >= 0x7F) Fail("unprintable byte in the printable form");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size == 0) return 0;
  switch (input[0] % 3) {
    case 0:
      Datagrams(input + 1, size - 1);
      break;
    case 1:
      AirKiss(input + 1, size - 1);
      break;
    default:
      Texts(input + 1, size - 1);
      break;
  }
  return 0;
}
