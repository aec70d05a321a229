/*
 * Builds the search and setting requests and checks the datagrams that come back. A setting
 * request starts from Header, then appends a payload in which PutMac and PutAddress lay the
 * caller's values over template bytes. The SettingRequest it returns also carries the payload
 * length and MAC offsets that IsSettingAnswer later needs to match an answer to it, so the request
 * must be kept until the answer is in. The functions share no changing state.
 */
#include "netcfg/BroadcastPackets.h"

#include <cstdio>
#include <cstring>

#include "util/text.h"

namespace zorvane::broadcast {
namespace {

// Character lists rather than string literals, so there is no terminating zero and sizeof is
// exactly the number of bytes to compare.
constexpr uint8_t kMagicA[5] = {'E', 'P', 'S', 'O', 'N'};
constexpr uint8_t kMagicB[8] = {'S', 'T', 'R', '_', 'B', 'C', 'A', 'S'};

// Each byte is widened before the shift; as a plain int, a first byte of 0x80 or more would be
// shifted into the sign bit.
uint32_t BigEndian32(const uint8_t* bytes) {
  return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
         (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

// Returns -1 for other characters, since 0 is a valid digit value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A family A header: magic, type, request code, payload length.
std::vector<uint8_t> Header(uint8_t type, const uint8_t code[4], uint32_t payloadLength) {
  std::vector<uint8_t> bytes(kMagicA, kMagicA + 5);
  bytes.push_back(type);
  bytes.insert(bytes.end(), code, code + 4);
  // High byte first: a length of 0x86 goes out as 00 00 00 86.
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<uint8_t>(payloadLength >> shift));
  return bytes;
}

// The bytes that stay in a request where the caller's MAC text does not reach. MacTextProblem
// tells a caller beforehand whether the text fills all six.
constexpr Mac kTemplateMac = {0x64, 0xEB, 0x8C, 0x2A, 0x2A, 0xAC};
constexpr Mac kConfirmTemplateMac = {0x64, 0xEB, 0x8C, 0x2A, 0x2C, 0xAC};

// `mac` is a copy of the template, and ParseMac overwrites only the groups it reads. The text
// "00-11" thus keeps the last four template bytes, and a null text keeps all six; six bytes are
// appended in each case.
void PutMac(std::vector<uint8_t>& bytes, Mac mac, const char* text) {
  ParseMac(text, mac.data());
  bytes.insert(bytes.end(), mac.begin(), mac.end());
}

// Works like PutMac: parts that ParseIPv4 does not reach keep the default passed in `address`, and
// four bytes are appended whatever the text.
void PutAddress(std::vector<uint8_t>& bytes, std::array<uint8_t, 4> address, const char* text) {
  ParseIPv4(text, address.data());
  bytes.insert(bytes.end(), address.begin(), address.end());
}

}  // namespace

const std::vector<uint8_t>& FamilyASearchRequest() {
  static const std::vector<uint8_t> request = {0x45, 0x50, 0x53, 0x4F, 0x4E, 0x51, 0x03,
                                               0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
  return request;
}

const std::vector<uint8_t>& FamilyBSearchRequest() {
  static const std::vector<uint8_t> request = {
      0x53, 0x54, 0x52, 0x5F, 0x42, 0x43, 0x41, 0x53, 0x54, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x52, 0x51, 0x31, 0x2E, 0x30, 0x2E, 0x30, 0x00, 0x00, 0x1C, 0x64, 0x31};
  return request;
}

std::string FormatMac(const uint8_t* mac) {
  // Six pairs and five separators make 17 characters, plus the terminating zero.
  char text[18];
  std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3],
                mac[4], mac[5]);
  return text;
}

std::optional<FoundPrinter> ParseSearchAnswer(const uint8_t* data, size_t length, uint32_t sender) {
  if (data == nullptr) return std::nullopt;
  FoundPrinter found;
  // The exact length is tested first, so the magic, type, MAC and name reads that follow all stay
  // inside the datagram.
  if (length == kFamilyAAnswerSize && std::memcmp(data, kMagicA, sizeof kMagicA) == 0 &&
      data[5] == kTypeQueryAnswer) {
    found.mac = FormatMac(data + kHeaderSize);
    found.address = FormatIPv4(sender);
    const auto* name = reinterpret_cast<const char*>(data + kFamilyANameOffset);
    // The name may fill its field without a terminating zero, so the search for one stops at 128
    // bytes, which is the end of the datagram.
    found.name.assign(name, ::strnlen(name, kFamilyANameSize));  // 56 + 128 = 184
    if (found.name.empty()) found.name = found.address;
    return found;
  }
  if (length == kFamilyBAnswerSize && std::memcmp(data, kMagicB, sizeof kMagicB) == 0 &&
      data[8] == 0x54) {
    found.mac = FormatMac(data + kFamilyBMacOffset);
    found.address = FormatIPv4(sender);
    found.name = found.address;
    return found;
  }
  return std::nullopt;
}

int ParseMac(const char* text, uint8_t* mac) {
  if (text == nullptr) return 0;
  const size_t length = std::strlen(text);
  int groups = 0;
  for (; groups < 6; ++groups) {
    const size_t at = static_cast<size_t>(groups) * 3;
    // The group is the run of hexadecimal digits found there, read as one number; it must be
    // two digits, so "001122AABBCC" (one run, far above 255) is not six groups. A separator
    // follows it, and the next group starts three characters on.
    size_t digits = 0;
    // The bound is tested before the character is read, so a group start beyond the end of a short
    // text counts zero digits and stops the parse. "00-11-2" returns 2, because its third group
    // has one digit.
    while (at + digits < length && HexDigit(text[at + digits]) >= 0)
      ++digits;
    if (digits != 2) break;
    mac[groups] = static_cast<uint8_t>(HexDigit(text[at]) * 16 + HexDigit(text[at + 1]));
  }
  return groups;
}

std::string MacTextProblem(const char* text) {
  uint8_t mac[6] = {};
  // Nothing may follow the sixth group: a seventh is not part of any address.
  if (ParseMac(text, mac) == 6 && std::strlen(text) == 17) return {};
  const std::string shown =
      text == nullptr ? std::string("(null)") : "\"" + std::string(text) + "\"";
  return "MAC address " + shown +
         " is not six groups of two hexadecimal digits, such as 00-11-22-AA-BB-CC";
}

int ParseIPv4(const char* text, uint8_t* address) {
  if (text == nullptr) return 0;
  int parts = 0;
  const char* at = text;
  while (parts < 4) {
    int value = 0;
    int digits = 0;
    // Reads up to four digits so that a part such as "1234" is seen to be too long and refused,
    // rather than cut to 123. This also keeps `value` below 10000.
    while (digits < 4 && at[digits] >= '0' && at[digits] <= '9') {
      value = value * 10 + (at[digits] - '0');
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) break;
    const char next = at[digits];
    if (next != '.' && next != '\0') break;
    address[parts++] = static_cast<uint8_t>(value);
    if (next == '\0') break;
    // Reached only when `next` is a dot, so the step never passes the terminating zero.
    at += digits + 1;
  }
  return parts;
}

SettingRequest SetAddressRequest(const char* mac, int32_t modeFlag, const char* address,
                                 const char* mask, const char* gateway) {
  static constexpr uint8_t kCode[4] = {0x00, 0x00, 0x00, 0x10};
  SettingRequest request;
  // The payload length 0x15 is 21: one byte, the MAC (6), two mode bytes and three addresses (12).
  // It is written before the payload exists, so a change to the fields below must change it too.
  request.bytes = Header(kTypeSetting, kCode, 0x15);
  request.bytes.push_back(0x01);
  request.requestMacOffset = request.bytes.size();
  PutMac(request.bytes, kTemplateMac, mac);
  if (modeFlag == 0) {
    request.bytes.insert(request.bytes.end(), {0x80, 0x08});
  } else {
    request.bytes.insert(request.bytes.end(), {0x00, 0x0C});
  }
  PutAddress(request.bytes, {0xC0, 0xA8, 0x0A, 0xD0}, address);
  PutAddress(request.bytes, {0xFF, 0xFF, 0xFF, 0x00}, mask);
  PutAddress(request.bytes, {0x00, 0x00, 0x00, 0x00}, gateway);
  request.answerPayloadLength = 23;
  request.answerMacOffset = 15;
  return request;
}

SettingRequest SetNameRequest(const char* mac, const char* name) {
  static constexpr uint8_t kCode[4] = {0x03, 0x00, 0x00, 0x00};
  static constexpr size_t kNameField = 128;
  SettingRequest request;
  // 0x86 is 134: the MAC (6) and the name field (128).
  request.bytes = Header(kTypeSetting, kCode, 0x86);
  request.requestMacOffset = request.bytes.size();
  PutMac(request.bytes, kTemplateMac, mac);
  const size_t nameAt = request.bytes.size();
  request.bytes.resize(nameAt + kNameField, 0x00);
  if (name != nullptr) {
    // Copies at most 127 bytes into the zeroed field, so at least one zero follows the name. A
    // 200-byte name is cut to its first 127, and a null name leaves the field all zero.
    std::memcpy(request.bytes.data() + nameAt, name, ::strnlen(name, kNameField - 1));
  }
  request.answerPayloadLength = 134;
  request.answerMacOffset = 14;
  return request;
}

SettingRequest ConfirmRequest(const char* mac) {
  static constexpr uint8_t kCode[4] = {0x00, 0x00, 0x01, 0x00};
  SettingRequest request;
  // 0x0B is 11: the MAC (6) and the five fixed bytes appended after it.
  request.bytes = Header(kTypeSetting, kCode, 0x0B);
  request.requestMacOffset = request.bytes.size();
  PutMac(request.bytes, kConfirmTemplateMac, mac);
  request.bytes.insert(request.bytes.end(), {0x01, 0x00, 0x12, 0x00, 0x00});
  request.answerPayloadLength = 11;
  request.answerMacOffset = 14;
  return request;
}

bool IsSettingAnswer(const SettingRequest& request, const uint8_t* data, size_t length) {
  // Makes the header comparisons below stay in bounds on both sides; a default-constructed request
  // has no bytes and matches nothing.
  if (data == nullptr || length < kHeaderSize || request.bytes.size() < kHeaderSize) return false;
  if (std::memcmp(data, kMagicA, sizeof kMagicA) != 0 || data[5] != kTypeSettingAnswer) {
    return false;
  }
  if (std::memcmp(data + 6, request.bytes.data() + 6, 4) != 0) return false;
  const uint32_t payload = BigEndian32(data + 10);
  // The payload length must be the expected one before it is added to the header size. An answer
  // to SetAddressRequest is thus 14 + 23 = 37 bytes.
  if (payload != request.answerPayloadLength || length != kHeaderSize + payload) return false;
  // The offsets come from the request, not from the datagram; both six-byte ranges are checked
  // before they are compared.
  const size_t macEnd = request.answerMacOffset + 6;
  if (macEnd > length || request.requestMacOffset + 6 > request.bytes.size()) return false;
  return std::memcmp(data + request.answerMacOffset,
                     request.bytes.data() + request.requestMacOffset, 6) == 0;
}

}  // namespace zorvane::broadcast
