#include "printer/barcode/TwoWidthSymbols.h"

#include <vector>

#include "printer/barcode/CheckDigits.h"

namespace zorvane::barcode {
namespace {

// Interleaved 2 of 5: the five elements of each digit, '1' wide.
constexpr const char* kItfDigits[10] = {"00110", "10001", "01001", "11000", "00101",
                                        "10100", "01100", "00011", "10010", "01010"};

// Codabar: bar, space, bar, space, bar, space, bar of each character, '1' wide.
constexpr std::string_view kCodabarCharacters = "0123456789-$:/.+ABCD";
constexpr const char* kCodabarPatterns[20] = {
    "0000011", "0000110", "0001001", "1100000", "0010010", "1000010", "0100001",
    "0100100", "0110000", "1001000", "0001100", "0011000", "1000101", "1010001",
    "1010100", "0010101", "0011010", "0101001", "0001011", "0001110"};

// Code 11: bar, space, bar, space, bar of the digits, "-" (value 10) and the start/stop.
constexpr const char* kCode11Patterns[11] = {"00001", "10001", "01001", "11000", "00101", "10100",
                                             "01100", "00011", "10010", "10000", "00100"};
constexpr const char* kCode11StartStop = "00110";

bool IsCodabarStartStop(char c) {
  return c >= 'A' && c <= 'D';
}

int Code11Value(char c) {
  return c == '-' ? 10 : c - '0';
}

// A weighted modulo-11 check value: weights 1 to `maxWeight` from the right, repeating.
int Code11Check(const std::vector<int>& values, int maxWeight) {
  int sum = 0;
  int weight = 1;
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    sum += *it * weight;
    weight = weight == maxWeight ? 1 : weight + 1;
  }
  return sum % 11;
}

void AppendMsiDigit(Modules& modules, char digit) {
  const int value = digit - '0';
  for (int bit = 3; bit >= 0; --bit)
    AppendNarrowWide(modules, (value >> bit) & 1 ? "10" : "01");
}

}  // namespace

Modules DrawInterleaved2of5(std::string_view digits) {
  Modules modules;
  AppendNarrowWide(modules, "0000");  // start: narrow bar, space, bar, space
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    const char* bars = kItfDigits[digits[i] - '0'];
    const char* spaces = kItfDigits[digits[i + 1] - '0'];
    for (int k = 0; k < 5; ++k) {
      const char pair[2] = {bars[k], spaces[k]};
      AppendNarrowWide(modules, std::string_view(pair, 2));
    }
  }
  AppendNarrowWide(modules, "1000");  // stop: wide bar, narrow space, narrow bar, narrow space
  return modules;
}

std::optional<Modules> Interleaved2of5(std::string_view text) {
  if (!AllDigits(text)) return std::nullopt;
  std::string digits(text);
  if (digits.size() % 2 == 1) digits.insert(digits.begin(), '0');
  return DrawInterleaved2of5(digits);
}

std::optional<Modules> Interleaved2of5WithCheck(std::string_view text) {
  if (!AllDigits(text)) return std::nullopt;
  std::string digits(text);
  if (digits.size() % 2 == 0) digits.insert(digits.begin(), '0');
  digits.push_back(Mod10Weight3FromRight(digits));
  return DrawInterleaved2of5(digits);
}

// Exactly 13 digits: those and their check digit (14). More: a leading 0, the first 14 digits
// and the check digit of the first 13 (16), so the symbol keeps an even digit count.
std::optional<std::string> Itf14Digits(std::string_view text) {
  if (text.size() < 13 || !AllDigits(text)) return std::nullopt;
  const char check = Mod10Weight3FromRight(text.substr(0, 13));
  if (text.size() == 13) return std::string(text) + check;
  return "0" + std::string(text.substr(0, 14)) + check;
}

std::optional<Modules> Codabar(std::string_view text) {
  for (const char c : text) {
    if (kCodabarCharacters.find(c) == std::string_view::npos) return std::nullopt;
  }
  std::string full(text);
  if (!IsCodabarStartStop(full.front())) full.insert(full.begin(), 'A');
  if (!IsCodabarStartStop(full.back())) full.push_back('A');
  Modules modules;
  for (const char c : full) {
    AppendNarrowWide(modules, kCodabarPatterns[kCodabarCharacters.find(c)]);
    AppendNarrowSpace(modules);
  }
  return modules;
}

std::optional<Modules> Code11(std::string_view text) {
  std::vector<int> values;
  for (const char c : text) {
    if (!IsDigit(c) && c != '-') return std::nullopt;
    values.push_back(Code11Value(c));
  }
  const size_t dataCount = values.size();
  values.push_back(Code11Check(values, 10));
  if (dataCount > 9) values.push_back(Code11Check(values, 9));
  Modules modules;
  AppendNarrowWide(modules, kCode11StartStop);
  AppendNarrowSpace(modules);
  for (const int value : values) {
    AppendNarrowWide(modules, kCode11Patterns[value]);
    AppendNarrowSpace(modules);
  }
  AppendNarrowWide(modules, kCode11StartStop);
  AppendNarrowSpace(modules);
  return modules;
}

std::optional<Modules> Msi(std::string_view text, bool checkDigit) {
  std::string digits(checkDigit ? text.substr(0, 18) : text);
  if (digits.empty() || !AllDigits(digits)) return std::nullopt;
  if (checkDigit) digits.push_back(MsiMod10(digits));
  Modules modules;
  AppendNarrowWide(modules, "10");  // start: wide bar, narrow space
  for (const char digit : digits)
    AppendMsiDigit(modules, digit);
  AppendNarrowWide(modules, "010");  // stop: narrow bar, wide space, narrow bar
  return modules;
}

}  // namespace zorvane::barcode
