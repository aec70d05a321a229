/*
 * Builds Code 128 symbols in two steps. Code128AutoValues or Code128ManualValues turns text into a
 * list of symbol values that begins with the start symbol, tracking the current code set as it
 * goes, because the value of a byte depends on that set. DrawCode128 then looks up the bar widths
 * of the values and adds the check symbol and the stop. Code128Gtin runs both steps on a digit
 * string after appending its check digit. Unusable text ends the first step with nullopt; the
 * drawing step expects a non-empty list of values from 0 to 105.
 */
#include "printer/barcode/Code128Symbol.h"

#include <string>

#include "printer/barcode/CheckDigits.h"

namespace zorvane::barcode {
namespace {

// Widths of bar, space, bar, space, bar, space of the values 0 to 105; the stop has 7.
constexpr const char* kPatterns[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
// The widths add up to 13 modules, against 11 for each entry of kPatterns; DrawCode128 reserves
// space on that basis.
constexpr const char* kStop = "2331112";

// These meanings hold in sets A and B only. In set C the values 96 and 97 are digit pairs, so
// Code128ManualValues accepts the two function bytes only outside C.
constexpr int kFnc3 = 96, kFnc2 = 97;

enum class Set { kA, kB, kC };

bool IsControl(char c) {
  return static_cast<unsigned char>(c) < 32;
}

// Above 95: lower case and the like, only in code set B.
bool IsBOnly(char c) {
  return static_cast<unsigned char>(c) > 95;
}

// Control characters 0 to 31 become 64 to 95, and 32 to 95 become 0 to 63: a tab (9) gives 73, "A"
// (65) gives 33. Callers must keep bytes above 95 out.
int ValueInA(char c) {
  return IsControl(c) ? c + 64 : c - 32;
}

int ValueInB(char c) {
  return c - 32;
}

size_t DigitsAhead(std::string_view text, size_t at) {
  size_t end = at;
  while (end < text.size() && IsDigit(text[end]))
    ++end;
  return end - at;
}

// Needs a non-empty text. With one to three leading digits the character after them decides: "12"
// and a tab starts in A, "12x" in B. If nothing follows, plain text starts in C and GS1 text in B.
Set StartSet(std::string_view text, bool gs1) {
  if (IsControl(text[0])) return Set::kA;
  const size_t digits = DigitsAhead(text, 0);
  if (digits >= 4) return Set::kC;
  if (digits == 0) return Set::kB;
  if (digits == text.size()) return gs1 ? Set::kB : Set::kC;
  return IsControl(text[digits]) ? Set::kA : Set::kB;
}

}  // namespace

std::optional<Code128Values> Code128AutoValues(std::string_view text, bool gs1) {
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) > 127) return std::nullopt;
  }
  Set set = StartSet(text, gs1);
  Code128Values values = {set == Set::kA   ? kCode128StartA
                          : set == Set::kB ? kCode128StartB
                                           : kCode128StartC};
  if (gs1) values.push_back(kCode128Fnc1);
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const bool hasNext = i + 1 < text.size();
    // Leaving C consumes no character: the switch is written and the next pass encodes the same
    // character in the new set. At most one digit can be left at that point, so the loop cannot
    // bounce straight back to C.
    if (set == Set::kC) {
      if (hasNext && IsDigit(c) && IsDigit(text[i + 1])) {
        values.push_back((c - '0') * 10 + (text[i + 1] - '0'));
        i += 2;
        continue;
      }
      // Two control characters in a row are needed to go directly to A. A single one goes to B,
      // where the code below chooses between SHIFT and code A.
      const bool toA = hasNext && IsControl(c) && IsControl(text[i + 1]);
      set = toA ? Set::kA : Set::kB;
      values.push_back(toA ? kCode128CodeA : kCode128CodeB);
      continue;
    }
    const size_t digits = DigitsAhead(text, i);
    if (digits >= 4) {
      // C takes digits in pairs, so an odd run gives up its first digit before the switch:
      // "a12345" in B becomes 65, 17, 99, 23, 45. A run that opens the text is already in C and
      // leaves its last digit over instead.
      if (digits % 2 == 1) {
        values.push_back(set == Set::kA ? ValueInA(c) : ValueInB(c));
        ++i;
      }
      values.push_back(kCode128CodeC);
      set = Set::kC;
      continue;
    }
    if (set == Set::kA && IsBOnly(c)) {
      // SHIFT changes the set for one character, so `set` stays as it is. It pays off only when
      // the next character needs the current set again: in A, "a" and a tab give 98, 65, 73.
      if (hasNext && IsControl(text[i + 1])) {
        values.push_back(kCode128Shift);
      } else {
        values.push_back(kCode128CodeB);
        set = Set::kB;
      }
      values.push_back(ValueInB(c));
    } else if (set == Set::kB && IsControl(c)) {
      if (hasNext && IsBOnly(text[i + 1])) {
        values.push_back(kCode128Shift);
      } else {
        values.push_back(kCode128CodeA);
        set = Set::kA;
      }
      values.push_back(ValueInA(c));
    } else {
      values.push_back(set == Set::kA ? ValueInA(c) : ValueInB(c));
    }
    ++i;
  }
  return values;
}

std::optional<Code128Values> Code128ManualValues(std::string_view text) {
  if (text.empty()) return std::nullopt;
  size_t i = 0;
  Set set = Set::kB;
  const auto first = static_cast<unsigned char>(text[0]);
  // Only the first byte can choose the start set. Later in the text these three bytes reach a
  // default branch and the result is nullopt.
  if (first >= 0x97 && first <= 0x99) {
    set = first == 0x97 ? Set::kA : first == 0x98 ? Set::kB : Set::kC;
    i = 1;
  }
  Code128Values values = {set == Set::kA   ? kCode128StartA
                          : set == Set::kB ? kCode128StartB
                                           : kCode128StartC};
  for (; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (set == Set::kC) {
      if (IsDigit(text[i])) {
        // A digit in C must have its partner directly after it; a function or switch byte between
        // the two makes the text invalid.
        if (i + 1 >= text.size() || !IsDigit(text[i + 1])) return std::nullopt;
        values.push_back((text[i] - '0') * 10 + (text[i + 1] - '0'));
        ++i;
        continue;
      }
      switch (byte) {
        case 0x93:
          values.push_back(kCode128CodeC);  // the value 99 (the digits "99") in set C
          break;
        case 0x94:
          values.push_back(kCode128CodeB);
          set = Set::kB;
          break;
        case 0x95:
          values.push_back(kCode128CodeA);
          set = Set::kA;
          break;
        case 0x96:
          values.push_back(kCode128Fnc1);
          break;
        default:
          return std::nullopt;
      }
      continue;
    }
    // Set A takes bytes 0 to 95 and set B 32 to 127. Anything else fails rather than causing an
    // automatic switch.
    if (byte < 128) {
      if (set == Set::kA) {
        if (byte > 95) return std::nullopt;
        values.push_back(ValueInA(static_cast<char>(byte)));
      } else {
        if (byte < 32) return std::nullopt;
        values.push_back(ValueInB(static_cast<char>(byte)));
      }
      continue;
    }
    switch (byte) {
      case 0x90:
        values.push_back(kFnc3);
        break;
      case 0x91:
        values.push_back(kFnc2);
        break;
      case 0x92:
        // The caller places SHIFT where it wants it; what follows is checked in the current set.
        values.push_back(kCode128Shift);
        break;
      case 0x93:
        values.push_back(kCode128CodeC);
        set = Set::kC;
        break;
      case 0x94:
        // Written as given: in B the value is FNC4, which the caller asked for with this byte.
        values.push_back(kCode128CodeB);
        set = Set::kB;
        break;
      case 0x95:
        values.push_back(kCode128CodeA);
        set = Set::kA;
        break;
      case 0x96:
        values.push_back(kCode128Fnc1);
        break;
      default:
        return std::nullopt;
    }
  }
  return values;
}

// The start value and the first data value both have weight 1: start B (104) and "A" (33) give 137
// % 103 = 34. Reducing each product keeps the running sum small.
int Code128Check(const Code128Values& values) {
  int sum = values[0];
  for (size_t i = 1; i < values.size(); ++i)
    sum += static_cast<int>(i) * values[i] % 103;
  return sum % 103;
}

Modules DrawCode128(const Code128Values& values) {
  Modules modules;
  modules.reserve((values.size() + 1) * 11 + 13);
  for (const int value : values)
    AppendWidths(modules, kPatterns[value]);
  AppendWidths(modules, kPatterns[Code128Check(values)]);
  AppendWidths(modules, kStop);
  return modules;
}

std::optional<Modules> Code128Gtin(std::string_view text) {
  if (text.size() < 13) return std::nullopt;
  std::string digits(text.substr(0, 100));
  if (!AllDigits(digits)) return std::nullopt;
  // The check digit covers the first 13 digits but goes at the very end, after any further digits.
  // Exactly 13 digits become 14, which set C holds as seven pairs.
  digits.push_back(Mod10Weight3FromLeft(std::string_view(digits).substr(0, 13)));
  const auto values = Code128AutoValues(digits, false);
  if (!values) return std::nullopt;
  return DrawCode128(*values);
}

}  // namespace zorvane::barcode
