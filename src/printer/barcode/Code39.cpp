/*
 * Draws Code 39 and Code 93 from the same character table, in which the position of a character is
 * its value. Both encoders first turn the text into a list of values, then append their check
 * values, and only then draw, since the checks are computed from values and not from bars. Code39
 * accepts native characters only, so other ASCII text has to go through Code39FullAscii first.
 * Code93 does that translation itself, with four dedicated shift values in place of the printed
 * shift characters.
 */
#include "printer/barcode/Code39.h"

#include <vector>

namespace zorvane::barcode {
namespace {

// Bars and spaces of each character, '1' wide, in the order of kCode39Characters.
constexpr const char* kCode39Patterns[43] = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000",
    "000100101", "100100100", "001100100", "100001001", "001001001", "101001000", "000011001",
    "100011000", "001011000", "000001101", "100001100", "001001100", "000011100", "100000011",
    "001000011", "101000010", "000010011", "100010010", "001010010", "000000111", "100000110",
    "001000110", "000010110", "110000001", "011000001", "111000000", "010010001", "110010000",
    "011010000", "010000101", "110000100", "011000100", "010101000", "010100010", "010001010",
    "000101010"};
constexpr const char* kCode39StartStop = "010010100";

// Full-ASCII pairs of the bytes 0 to 127 that are not Code 39 characters themselves.
constexpr const char* kFullAscii[128] = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",
    " ",  "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "-",  ".",  "/O",
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T"};

// Code 93: widths of bar, space, bar, space, bar, space for the 47 values (the 43 characters,
// then the shifts ($), (%), (/), (+)), and the start/stop character.
constexpr const char* kCode93Patterns[47] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114",
    "131211", "141111", "211113", "211212", "211311", "221112", "221211", "231111",
    "112113", "112212", "112311", "122112", "132111", "111123", "111222", "111321",
    "121122", "131121", "212112", "212211", "211122", "211221", "221121", "222111",
    "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211"};
constexpr const char* kCode93StartStop = "111141";
constexpr int kCode93ShiftDollar = 43, kCode93ShiftPercent = 44, kCode93ShiftSlash = 45,
              kCode93ShiftPlus = 46;

// Gives -1 for a character outside the set, which callers test before using the value as a table
// index. "A" gives 10 and "$" gives 39.
int Code39Value(char c) {
  const size_t at = kCode39Characters.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

bool IsAscii(char c) {
  return static_cast<unsigned char>(c) < 128;
}

// Code 93 values of one ASCII byte: native characters as they are, the others as a shift
// value and a letter.
void AppendCode93Values(std::vector<int>& values, char c) {
  // The native test must come first: kFullAscii also has pairs for "$", "%", "/" and "+", which
  // Code 93 can draw as single characters.
  if (Code39Value(c) >= 0) {
    values.push_back(Code39Value(c));
    return;
  }
  // Here "a" has the pair "+A" and becomes 46, 10. The table has 128 entries, so the caller
  // rejects higher bytes beforehand.
  const char* pair = kFullAscii[static_cast<unsigned char>(c)];
  switch (pair[0]) {
    case '$':
      values.push_back(kCode93ShiftDollar);
      break;
    case '%':
      values.push_back(kCode93ShiftPercent);
      break;
    case '/':
      values.push_back(kCode93ShiftSlash);
      break;
    // Only "+" pairs get here, because the one-character entries of the table are all native and
    // returned above.
    default:
      values.push_back(kCode93ShiftPlus);
  }
  values.push_back(Code39Value(pair[1]));
}

// A weighted modulo-47 check value: weights 1 to `maxWeight` from the right, repeating.
int Code93Check(const std::vector<int>& values, int maxWeight) {
  int sum = 0;
  int weight = 1;
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    sum += *it * weight;
    // With `maxWeight` 20, the 21st value from the right has weight 1 again.
    weight = weight == maxWeight ? 1 : weight + 1;
  }
  return sum % 47;
}

}  // namespace

// The result holds only characters that Code39 accepts. "$", "%", "/" and "+" are written as pairs
// too ("$" becomes "/D"), which keeps them distinct from the shift characters.
std::optional<std::string> Code39FullAscii(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (!IsAscii(c)) return std::nullopt;
    out += kFullAscii[static_cast<unsigned char>(c)];
  }
  return out;
}

std::optional<Modules> Code39(std::string_view text, bool checkCharacter) {
  std::vector<int> values;
  for (const char c : text) {
    const int value = Code39Value(c);
    if (value < 0) return std::nullopt;
    values.push_back(value);
  }
  // For "AB" the sum is 10 + 11 = 21, so the check character is "L". An empty text passes and gets
  // the check value 0.
  if (checkCharacter) {
    int sum = 0;
    for (const int value : values)
      sum += value;
    values.push_back(sum % 43);
  }
  Modules modules;
  AppendNarrowWide(modules, kCode39StartStop);
  // A pattern has nine elements and so ends in a bar; without this space it would merge with the
  // first bar of the next character.
  AppendNarrowSpace(modules);
  for (const int value : values) {
    AppendNarrowWide(modules, kCode39Patterns[value]);
    AppendNarrowSpace(modules);
  }
  AppendNarrowWide(modules, kCode39StartStop);
  AppendNarrowSpace(modules);
  return modules;
}

std::optional<Modules> Code93(std::string_view text) {
  std::vector<int> values;
  for (const char c : text) {
    if (!IsAscii(c)) return std::nullopt;
    AppendCode93Values(values, c);
  }
  // The order matters, because the second check value also covers the first. For "A" (10) the
  // first is 10 and the second is 10 x 1 + 10 x 2 = 30.
  values.push_back(Code93Check(values, 20));
  values.push_back(Code93Check(values, 15));
  Modules modules;
  AppendWidths(modules, kCode93StartStop);
  for (const int value : values)
    AppendWidths(modules, kCode93Patterns[value]);
  AppendWidths(modules, kCode93StartStop);
  modules.push_back('1');  // termination bar
  return modules;
}

}  // namespace zorvane::barcode
