#include "CheckDigit.h"

namespace zvtool {
namespace {

bool AllDigits(const std::string& text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

// Weights 3, 1, 3, ... from the rightmost digit; the digit that brings the sum to a multiple
// of 10.
char Mod10Weight3(const std::string& digits) {
  int sum = 0;
  int weight = 3;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += (*it - '0') * weight;
    weight = weight == 3 ? 1 : 3;
  }
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// The UPC-A digits (number system, 10 digits) that a number-system-0 UPC-E body of six digits
// stands for; its check digit is theirs.
std::string ExpandUpcE(const std::string& d) {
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

}  // namespace

bool CheckDigitMatches(const std::string& type, const std::string& data, char& expected) {
  if (!AllDigits(data)) return true;
  std::string body;
  if ((type == "ean13" && data.size() == 13) || (type == "upca" && data.size() == 12) ||
      (type == "ean8" && data.size() == 8)) {
    body = data.substr(0, data.size() - 1);
  } else if (type == "upce" && data.size() == 8 && data[0] == '0') {
    body = ExpandUpcE(data.substr(1, 6));
  } else {
    return true;
  }
  expected = Mod10Weight3(body);
  return data.back() == expected;
}

}  // namespace zvtool
