/*
 * Decodes search and setting datagrams of two packet families and builds the printer's answers as
 * byte vectors. Each handler checks size and magic first; family A then picks a helper by type,
 * code and exact length. Setting helpers change the caller's NetworkIdentity, which later search
 * answers of both families report. A datagram that fails a check yields the default result:
 * kIgnored, an empty answer and an unchanged identity.
 */
#include "NetworkPackets.h"

#include <algorithm>
#include <cstring>

namespace zorvane::sim {
namespace {

// Family A: "EPSON", type, 4-byte request code, payload length (32-bit big-endian), payload.
constexpr char kMagicA[] = "EPSON";
// 5 magic + 1 type + 4 code + 4 length bytes = 14.
constexpr size_t kHeaderA = 14;
constexpr uint8_t kQuery = 'Q';
constexpr uint8_t kQueryAnswer = 'q';
constexpr uint8_t kSetting = 'S';
constexpr uint8_t kSettingAnswer = 's';
constexpr uint8_t kSearchCode[4] = {0x03, 0x00, 0x00, 0x01};
constexpr uint8_t kSetAddressCode[4] = {0x00, 0x00, 0x00, 0x10};
constexpr uint8_t kSetNameCode[4] = {0x03, 0x00, 0x00, 0x00};
constexpr uint8_t kConfirmCode[4] = {0x00, 0x00, 0x01, 0x00};
constexpr size_t kSearchAnswerSize = 184;
constexpr size_t kNameField = 56;  // 128 bytes up to the end of the search answer
// 14 header + 1 leading byte + 6 MAC + 2 mode + 3 * 4 address bytes = 35; the answer is two result
// bytes longer.
constexpr size_t kSetAddressSize = 35;
constexpr size_t kSetAddressAnswerSize = 37;
// 14 header + 6 MAC + 128 name bytes = 148.
constexpr size_t kSetNameSize = 148;
constexpr size_t kConfirmSize = 25;

// Family B: "STR_BCAS", 'T', ...; the answer carries the MAC at 78..83.
constexpr char kMagicB[] = "STR_BCAS";
constexpr uint8_t kSearchB[28] = {'S', 'T', 'R', '_',  'B',  'C',  'A', 'S', 'T', 0,
                                  0,   0,   0,   0,    0,    0,    'R', 'Q', '1', '.',
                                  '0', '.', '0', 0x00, 0x00, 0x1C, 'd', '1'};
constexpr size_t kSearchAnswerSizeB = 302;
constexpr size_t kMacFieldB = 78;

uint32_t BigEndian32(const uint8_t* bytes) {
  // Each byte is widened before shifting, because a promoted int would overflow for a first byte
  // of 0x80 or more.
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
         uint32_t{bytes[3]};
}

void PutBigEndian32(uint8_t* bytes, uint32_t value) {
  bytes[0] = static_cast<uint8_t>(value >> 24);
  bytes[1] = static_cast<uint8_t>(value >> 16);
  bytes[2] = static_cast<uint8_t>(value >> 8);
  bytes[3] = static_cast<uint8_t>(value);
}

// totalSize must be at least kHeaderA: a smaller value would make the copies overrun the vector
// and the length subtraction wrap. The payload starts zeroed, so callers write just the fields
// they need; a 184-byte answer states a length of 170.
std::vector<uint8_t> HeaderA(uint8_t type, const uint8_t* code, size_t totalSize) {
  std::vector<uint8_t> packet(totalSize, 0);
  std::memcpy(packet.data(), kMagicA, 5);
  packet[5] = type;
  std::memcpy(packet.data() + 6, code, 4);
  PutBigEndian32(packet.data() + 10, static_cast<uint32_t>(totalSize - kHeaderA));
  return packet;
}

bool IsFor(const NetworkIdentity& identity, const uint8_t* mac) {
  return std::equal(identity.mac.begin(), identity.mac.end(), mac);
}

void PutAddress(uint8_t* at, const Ipv4& address) {
  std::copy(address.begin(), address.end(), at);
}

Ipv4 TakeAddress(const uint8_t* at) {
  return {at[0], at[1], at[2], at[3]};
}

// The search answer: MAC at 14..19, name at 56..183 as the protocol fixes them; in between, as
// this printer's own choice, the address mode (20..21), address (22..25), mask (26..29) and
// gateway (30..33).
std::vector<uint8_t> SearchAnswerA(const uint8_t* code, const NetworkIdentity& identity) {
  std::vector<uint8_t> answer = HeaderA(kQueryAnswer, code, kSearchAnswerSize);
  std::copy(identity.mac.begin(), identity.mac.end(), answer.begin() + 14);
  // High byte first: mode 0x8008 becomes 80 08, the order in which SetAddress reads it back.
  answer[20] = static_cast<uint8_t>(identity.addressMode >> 8);
  answer[21] = static_cast<uint8_t>(identity.addressMode);
  PutAddress(&answer[22], identity.address);
  PutAddress(&answer[26], identity.mask);
  PutAddress(&answer[30], identity.gateway);
  // Clipping to 127 leaves byte 183 zero, so the name stays terminated even if the identity holds
  // a longer one.
  const size_t nameLength = std::min(identity.name.size(), kLongestName);
  std::memcpy(&answer[kNameField], identity.name.data(), nameLength);
  return answer;
}

NetworkRequestResult SetAddress(const uint8_t* request, NetworkIdentity& identity) {
  // Broadcasts reach every printer on the network, so a request carrying another MAC must neither
  // change this identity nor be answered.
  if (request[14] != 0x01 || !IsFor(identity, request + 15)) return {};
  identity.addressMode = static_cast<uint16_t>(request[21] << 8 | request[22]);
  identity.address = TakeAddress(request + 23);
  identity.mask = TakeAddress(request + 27);
  identity.gateway = TakeAddress(request + 31);
  // The answer repeats the request's payload and adds two result bytes (0: taken).
  NetworkRequestResult result{NetworkRequestResult::kSetAddress, {}};
  result.answer = HeaderA(kSettingAnswer, kSetAddressCode, kSetAddressAnswerSize);
  // Copies the 21 payload bytes 14..34; bytes 35 and 36 keep the zeros from HeaderA and serve as
  // the result.
  std::copy(request + kHeaderA, request + kSetAddressSize, result.answer.begin() + kHeaderA);
  return result;
}

NetworkRequestResult SetName(const uint8_t* request, NetworkIdentity& identity) {
  if (!IsFor(identity, request + 14)) return {};
  const uint8_t* field = request + 20;
  // Without a zero in the field, find returns its end and length is 128; the clip below then
  // stores 127 bytes. A field starting with zero gives an empty name.
  const size_t length = std::find(field, field + 128, 0) - field;
  identity.name.assign(reinterpret_cast<const char*>(field), std::min(length, kLongestName));
  NetworkRequestResult result{NetworkRequestResult::kSetName, {}};
  result.answer.assign(request, request + kSetNameSize);
  result.answer[5] = kSettingAnswer;
  // The field is cleared before the stored name goes in, so the answer shows what was kept, not
  // leftover request bytes after the terminator. The length field copied from the request still
  // fits, as the size is unchanged.
  std::fill(result.answer.begin() + 20, result.answer.end(), 0);
  std::memcpy(&result.answer[20], identity.name.data(), identity.name.size());
  return result;
}

NetworkRequestResult Confirm(const uint8_t* request, NetworkIdentity& identity) {
  if (!IsFor(identity, request + 14)) return {};
  // Counted once per accepted datagram, so a repeated confirm counts again.
  ++identity.confirmations;
  NetworkRequestResult result{NetworkRequestResult::kConfirm, {}};
  result.answer.assign(request, request + kConfirmSize);
  result.answer[5] = kSettingAnswer;
  return result;
}

}  // namespace

NetworkRequestResult HandleFamilyA(const uint8_t* datagram, size_t length,
                                   NetworkIdentity& identity) {
  // The length test must come first: it covers the header reads here and keeps length - kHeaderA
  // on the next line from wrapping below zero.
  if (length < kHeaderA || std::memcmp(datagram, kMagicA, 5) != 0) return {};
  if (BigEndian32(datagram + 10) != length - kHeaderA) return {};  // cut short or padded
  const uint8_t type = datagram[5];
  const uint8_t* code = datagram + 6;
  if (type == kQuery && std::memcmp(code, kSearchCode, 4) == 0 && length == kHeaderA) {
    return {NetworkRequestResult::kSearch, SearchAnswerA(code, identity)};
  }
  if (type != kSetting) return {};
  // The exact size match is what lets the helpers read fixed offsets without a length parameter of
  // their own; the same holds for the two commands below.
  if (std::memcmp(code, kSetAddressCode, 4) == 0 && length == kSetAddressSize) {
    return SetAddress(datagram, identity);
  }
  if (std::memcmp(code, kSetNameCode, 4) == 0 && length == kSetNameSize) {
    return SetName(datagram, identity);
  }
  if (std::memcmp(code, kConfirmCode, 4) == 0 && length == kConfirmSize) {
    return Confirm(datagram, identity);
  }
  return {};
}

// The family B answer: magic, 'T' and MAC as the protocol fixes them; the rest is this
// printer's own choice: "RS1.0.0" at 16, the answer's size and "d1" at 24..27 (as the request
// carries its own), the name at 28..59, address, mask and gateway at 60..71.
NetworkRequestResult HandleFamilyB(const uint8_t* datagram, size_t length,
                                   const NetworkIdentity& identity) {
  // Just the first 24 bytes are compared; the last four, the request's size and "d1", may differ.
  if (length != sizeof kSearchB || std::memcmp(datagram, kSearchB, 24) != 0) return {};
  std::vector<uint8_t> answer(kSearchAnswerSizeB, 0);
  std::memcpy(answer.data(), kMagicB, 8);
  answer[8] = 'T';
  std::memcpy(&answer[16], "RS1.0.0", 7);
  // 302 is 0x012E, stored as 01 2E.
  answer[24] = static_cast<uint8_t>(kSearchAnswerSizeB >> 8);
  answer[25] = static_cast<uint8_t>(kSearchAnswerSizeB);
  answer[26] = 'd';
  answer[27] = '1';
  // At most 31 bytes are copied, leaving byte 59 as the terminating zero before the address at 60.
  std::memcpy(&answer[28], identity.name.data(), std::min<size_t>(identity.name.size(), 31));
  PutAddress(&answer[60], identity.address);
  PutAddress(&answer[64], identity.mask);
  PutAddress(&answer[68], identity.gateway);
  std::copy(identity.mac.begin(), identity.mac.end(), answer.begin() + kMacFieldB);
  return {NetworkRequestResult::kSearch, answer};
}

}  // namespace zorvane::sim
