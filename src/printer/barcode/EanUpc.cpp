/*
 * Draws the EAN/UPC symbols by joining seven-module digit codes between fixed guard patterns. The
 * public functions check the text and settle the digits, including a computed check digit, and the
 * drawing helpers then rely on getting digits only. Parity carries extra information: the first
 * digit of EAN-13, the check digit of UPC-E and the checksum of an add-on are not drawn but select
 * which digits use the even code. The add-on variants split the text, draw the main symbol through
 * the plain function and pass its result to AppendAddon, which also passes on a failure.
 */
#include "printer/barcode/EanUpc.h"

#include <string>

#include "printer/barcode/CheckDigits.h"

namespace zorvane::barcode {
namespace {

// Left-hand odd parity (L) codes; right-hand codes (R) are their complement and even parity
// (G) codes the reversed R codes.
constexpr const char* kOddParity[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                        "0110001", "0101111", "0111011", "0110111", "0001011"};

// The parities of EAN-13's left half, chosen by its first digit ('1' = even).
constexpr const char* kEan13Parity[10] = {"000000", "001011", "001101", "001110", "010011",
                                          "011001", "011100", "010101", "010110", "011010"};

// The parities of the six UPC-E digits of number system 0, chosen by the check digit.
constexpr const char* kUpcEParity[10] = {"111000", "110100", "110010", "110001", "101100",
                                         "100110", "100011", "101010", "101001", "100101"};

// The parities of a 5-digit add-on, chosen by its checksum.
constexpr const char* kAddon5Parity[10] = {"11000", "10100", "10010", "10001", "01100",
                                           "00110", "00011", "01010", "01001", "00101"};

std::string OddCode(char digit) {
  return kOddParity[digit - '0'];
}

// Flips each module: "0" is 0001101 on the left and 1110010 on the right. EvenCode reverses that
// to 0100111.
std::string RightCode(char digit) {
  std::string code = OddCode(digit);
  for (char& module : code)
    module = module == '1' ? '0' : '1';
  return code;
}

std::string EvenCode(char digit) {
  const std::string right = RightCode(digit);
  return std::string(right.rbegin(), right.rend());
}

std::string LeftCode(char digit, bool even) {
  return even ? EvenCode(digit) : OddCode(digit);
}

// Data digits with their check digit: exactly `length` digits get one computed, `length + 1`
// get their last replaced.
std::optional<std::string> WithCheckDigit(std::string_view text, size_t length) {
  // A check digit supplied by the caller is replaced without being compared, so a wrong one does
  // not make the text fail.
  if ((text.size() != length && text.size() != length + 1) || !AllDigits(text)) return std::nullopt;
  std::string digits(text.substr(0, length));
  digits.push_back(Mod10Weight3FromRight(digits));
  return digits;
}

// Needs all 13 digits. The first only selects the parities of the next six, so twelve digits are
// drawn: 3 + 42 + 5 + 42 + 3 = 95 modules.
Modules DrawEan13(const std::string& digits) {
  Modules modules = "101";
  const char* parity = kEan13Parity[digits[0] - '0'];
  for (size_t i = 1; i <= 6; ++i)
    modules += LeftCode(digits[i], parity[i - 1] == '1');
  modules += "01010";
  for (size_t i = 7; i <= 12; ++i)
    modules += RightCode(digits[i]);
  modules += "101";
  return modules;
}

// All four left digits use odd parity, as there is no hidden digit to carry. The symbol has 67
// modules.
Modules DrawEan8(const std::string& digits) {
  Modules modules = "101";
  for (size_t i = 0; i < 4; ++i)
    modules += OddCode(digits[i]);
  modules += "01010";
  for (size_t i = 4; i < 8; ++i)
    modules += RightCode(digits[i]);
  modules += "101";
  return modules;
}

std::optional<std::string> UpcADigits(std::string_view text) {
  if (text.size() < 11 || !AllDigits(text.substr(0, 11))) return std::nullopt;
  // The leading 0 makes this a 13-digit EAN-13 number and selects the parity row without even
  // codes. A twelfth character in the text is ignored and the check digit computed anew.
  std::string digits = "0" + std::string(text.substr(0, 11));
  digits.push_back(Mod10Weight3FromRight(digits));
  return digits;
}

std::optional<Modules> DrawUpcE(std::string_view text) {
  if (text.size() < 6 || !AllDigits(text.substr(0, 6))) return std::nullopt;
  const std::string body(text.substr(0, 6));
  // The check digit belongs to the expanded 11-digit number, not to the six digits drawn, and
  // shows only in their parities.
  const char check = Mod10Weight3FromRight(ExpandUpcE(body));
  const char* parity = kUpcEParity[check - '0'];
  Modules modules = "101";
  for (size_t i = 0; i < 6; ++i)
    modules += LeftCode(body[i], parity[i] == '1');
  modules += "010101";
  return modules;
}

// The gap after the main symbol, the add-on start, and the digits separated by 01.
std::optional<Modules> AppendAddon(std::optional<Modules> main, std::string_view addon) {
  if (!main || (addon.size() != 2 && addon.size() != 5) || !AllDigits(addon)) return std::nullopt;
  std::string parity;
  if (addon.size() == 2) {
    // The value modulo 4 selects the parities: "23" gives 3, so both digits are even.
    const int value = (addon[0] - '0') * 10 + (addon[1] - '0');
    static constexpr const char* kAddon2Parity[4] = {"00", "01", "10", "11"};
    parity = kAddon2Parity[value % 4];
  } else {
    // For "12345" this is 3 x 9 + 9 x 6 = 81, so row 1 applies and the first and third digits are
    // even.
    const int sum = 3 * ((addon[0] - '0') + (addon[2] - '0') + (addon[4] - '0')) +
                    9 * ((addon[1] - '0') + (addon[3] - '0'));
    parity = kAddon5Parity[sum % 10];
  }
  Modules modules = std::move(*main);
  modules.append(10, '0');
  modules += "1011";
  for (size_t i = 0; i < addon.size(); ++i) {
    // The separator goes between digits only; an add-on has no closing guard.
    if (i > 0) modules += "01";
    modules += LeftCode(addon[i], parity[i] == '1');
  }
  return modules;
}

}  // namespace

// Needs at least six digits. The last one tells where zeros were dropped: "123450" expands to
// 01200000345, "123453" to 01230000045, "123454" to 01234000005 and "123457" to 01234500007.
std::string ExpandUpcE(std::string_view body) {
  const std::string d(body);
  switch (d[5]) {
    case '0':
    case '1':
    case '2':
      return "0" + d.substr(0, 2) + d[5] + "0000" + d.substr(2, 3);
    case '3':
      return "0" + d.substr(0, 3) + "00000" + d.substr(3, 2);
    case '4':
      return "0" + d.substr(0, 4) + "00000" + d[4];
    default:
      return "0" + d.substr(0, 5) + "0000" + d[5];
  }
}

std::optional<Modules> Ean13(std::string_view text) {
  const auto digits = WithCheckDigit(text, 12);
  if (!digits) return std::nullopt;
  return DrawEan13(*digits);
}

std::optional<Modules> Ean8(std::string_view text) {
  const auto digits = WithCheckDigit(text, 7);
  if (!digits) return std::nullopt;
  return DrawEan8(*digits);
}

std::optional<Modules> UpcA(std::string_view text) {
  const auto digits = UpcADigits(text);
  if (!digits) return std::nullopt;
  return DrawEan13(*digits);
}

std::optional<Modules> UpcE(std::string_view text) {
  return DrawUpcE(text);
}

std::optional<Modules> Ean13WithAddon(std::string_view text, size_t addonDigits) {
  // Keeps the subtraction below from wrapping around. The add-on is counted from the end, so 15
  // characters with a 2-digit add-on leave 13 for Ean13, which checks that length.
  if (text.size() < addonDigits) return std::nullopt;
  const std::string_view main = text.substr(0, text.size() - addonDigits);
  return AppendAddon(Ean13(main), text.substr(main.size()));
}

std::optional<Modules> Ean8WithAddon(std::string_view text, size_t addonDigits) {
  if (text.size() < addonDigits) return std::nullopt;
  const std::string_view main = text.substr(0, text.size() - addonDigits);
  return AppendAddon(Ean8(main), text.substr(main.size()));
}

std::optional<Modules> UpcAWithAddon(std::string_view text, size_t addonDigits) {
  // The split is at a fixed place from the front. The text must not contain the UPC-A check digit,
  // since a twelfth digit is read as the start of the add-on.
  if (text.size() < 11 + addonDigits) return std::nullopt;
  return AppendAddon(UpcA(text.substr(0, 11)), text.substr(11, addonDigits));
}

std::optional<Modules> UpcEWithAddon(std::string_view text, size_t addonDigits) {
  // As with UPC-A, the add-on starts directly after the body, here at the seventh character.
  if (text.size() < 6 + addonDigits) return std::nullopt;
  return AppendAddon(UpcE(text.substr(0, 6)), text.substr(6, addonDigits));
}

}  // namespace zorvane::barcode
