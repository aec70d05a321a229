// The two UDP broadcast packet families that network printers answer.
//
// Family A ("EPSON", printer port 3289): a 14-byte header (magic, type, 4-byte request code
// echoed by the answer, big-endian payload length) and the payload. Searches ('Q'/'q') and
// settings ('S'/'s').
// Family B ("STR_BCAS", printer port 22222): a fixed search request and a 302-byte answer.
//
// Every parser here reads only inside the datagram it is given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorvane::broadcast {

constexpr uint16_t kFamilyAPort = 3289;
constexpr uint16_t kFamilyBPort = 22222;
constexpr size_t kHeaderSize = 14;

constexpr uint8_t kTypeQuery = 0x51;
constexpr uint8_t kTypeQueryAnswer = 0x71;
constexpr uint8_t kTypeSetting = 0x53;
constexpr uint8_t kTypeSettingAnswer = 0x73;

constexpr size_t kFamilyAAnswerSize = 184;
constexpr size_t kFamilyANameOffset = 56;
constexpr size_t kFamilyANameSize = 128;
constexpr size_t kFamilyBAnswerSize = 302;
constexpr size_t kFamilyBMacOffset = 78;

using Mac = std::array<uint8_t, 6>;

// The search requests, as sent.
const std::vector<uint8_t>& FamilyASearchRequest();
const std::vector<uint8_t>& FamilyBSearchRequest();

// What a search answer says about a printer.
struct FoundPrinter {
  std::string mac;      // "AA-BB-CC-DD-EE-FF"
  std::string address;  // the sender's address, "198.51.100.2"
  std::string name;     // family A: the name field, or the address when empty; B: the address
};

// A family A answer (exactly 184 bytes, "EPSON", type 'q') or a family B answer (exactly 302
// bytes, "STR_BCAS", 'T' at offset 8) from `sender` (network byte order). Anything else: none.
std::optional<FoundPrinter> ParseSearchAnswer(const uint8_t* data, size_t length, uint32_t sender);

// "%02X-%02X-%02X-%02X-%02X-%02X".
std::string FormatMac(const uint8_t* mac);

// A MAC address text: six groups of two hexadecimal digits starting at every third character
// (one separator between groups, such as "-" or ":"). Fills `mac` group by group and stops at
// the first group that is missing or is not exactly two hexadecimal digits; the bytes not
// reached keep what they had. Returns the number of groups read.
int ParseMac(const char* text, uint8_t* mac);

// Empty when `text` is a whole MAC address (six groups); otherwise why it is not, for the
// caller's failure text. A request must not go out to a MAC half made of default bytes.
std::string MacTextProblem(const char* text);

// An IPv4 address text: dot-separated decimal parts of 1 to 3 digits, each at most 255. Fills
// `address` part by part (at most four) and stops at a malformed part or a fifth one; the
// bytes not reached keep what they had. Returns the number of parts stored.
int ParseIPv4(const char* text, uint8_t* address);

// The setting requests, built from their templates and the caller's values.
struct SettingRequest {
  std::vector<uint8_t> bytes;
  uint32_t answerPayloadLength = 0;  // the answer's payload length
  size_t answerMacOffset = 0;        // where the answer repeats the MAC address
  size_t requestMacOffset = 0;       // where the request carries it
};
SettingRequest SetAddressRequest(const char* mac, int32_t modeFlag, const char* address,
                                 const char* mask, const char* gateway);
SettingRequest SetNameRequest(const char* mac, const char* name);
SettingRequest ConfirmRequest(const char* mac);

// Whether a datagram is the answer to `request`: at least the header, "EPSON", type 's', the
// request's code, a length of exactly the payload length field + 14, the expected payload
// length, and the request's MAC address at the answer's MAC offset.
bool IsSettingAnswer(const SettingRequest& request, const uint8_t* data, size_t length);

}  // namespace zorvane::broadcast
