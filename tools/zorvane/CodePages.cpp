/*
 * Turns UTF-8 text into the bytes of one single-byte character table and reports which table that
 * is. The text is decoded to code points first; then either the forced page is checked against
 * them, or the pages of kCodePages are tried in order until one holds them all. The membership
 * test and the encoding read the same per-page map, which is built through iconv on first use and
 * kept for the rest of the run.
 */
#include "CodePages.h"

#include <iconv.h>

#include <cstdio>
#include <map>

#include "TextInput.h"

namespace zvtool {
namespace {

using ByteOf = std::map<char32_t, char>;

// The table's characters 0x80 to 0xFF as iconv knows them, keyed by code point. Bytes below
// 0x80 are ASCII in every table and not listed.
const ByteOf& HighHalf(const CodePage& page) {
  static std::map<int, ByteOf> tables;
  auto found = tables.find(page.number);
  if (found != tables.end()) return found->second;
  ByteOf table;
  const iconv_t cd = iconv_open("UTF-32LE", page.iconvName);
  // When iconv does not know the name, the empty map is stored all the same: the page then holds
  // ASCII only, and iconv is not asked again.
  if (cd != reinterpret_cast<iconv_t>(-1)) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      // Puts the converter back in its initial state, so that a byte refused earlier cannot affect
      // this one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      char input = static_cast<char>(byte);
      unsigned char output[8] = {};
      char* in = &input;
      char* out = reinterpret_cast<char*>(output);
      size_t inLeft = 1, outLeft = sizeof output;
      // A byte the table leaves undefined, or one that does not give exactly one 4-byte unit, gets
      // no entry.
      if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) ||
          sizeof output - outLeft != 4) {
        continue;
      }
      const char32_t code =
          output[0] | output[1] << 8 | output[2] << 16 | static_cast<char32_t>(output[3]) << 24;
      table.emplace(code, static_cast<char>(byte));
    }
    iconv_close(cd);
  }
  // Later insertions do not move the nodes of a std::map, so the returned reference stays valid.
  return tables.emplace(page.number, std::move(table)).first->second;
}

bool Holds(const CodePage& page, char32_t code) {
  return code < 0x80 || HighHalf(page).count(code) != 0;
}

// Holds must be true for every code beforehand: at() throws std::out_of_range for a character the
// page lacks.
std::string Encode(const CodePage& page, const std::u32string& codes) {
  std::string bytes;
  bytes.reserve(codes.size());
  const ByteOf& high = HighHalf(page);
  for (const char32_t code : codes)
    bytes.push_back(code < 0x80 ? static_cast<char>(code) : high.at(code));
  return bytes;
}

std::string PagesHolding(char32_t code) {
  std::string names;
  for (const CodePage& page : kCodePages) {
    if (!Holds(page, code)) continue;
    if (!names.empty()) names += ", ";
    names += std::to_string(page.number);
  }
  return names;
}

}  // namespace

// The order settles ties: 'é' is in both 437 and 1252, and text that needs nothing else gets 437.
const std::vector<CodePage> kCodePages = {
    {437, 0, "CP437"},  {850, 2, "CP850"},    {858, 19, "CP858"},
    {860, 3, "CP860"},  {863, 4, "CP863"},    {865, 5, "CP865"},
    {852, 18, "CP852"}, {1252, 16, "CP1252"}, {866, 17, "CP866"},
};

const CodePage* FindCodePage(int number) {
  for (const CodePage& page : kCodePages) {
    if (page.number == number) return &page;
  }
  return nullptr;
}

std::string CodePageNumbers() {
  std::string names;
  for (const CodePage& page : kCodePages) {
    if (!names.empty()) names += ", ";
    names += std::to_string(page.number);
  }
  return names;
}

std::string NameCharacter(char32_t code) {
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
  if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0)) return number;
  return "'" + CodePointToUtf8(code) + "' (" + number + ")";
}

bool ToCodePage(const std::string& text, const CodePage* forced, CodePageText& out,
                std::string& error) {
  out = CodePageText{};
  std::u32string codes;
  size_t offset = 0;
  if (!Utf8ToCodePoints(text, codes, offset)) {
    error = "is not UTF-8 text (at byte " + std::to_string(offset) + ")";
    return false;
  }
  if (forced != nullptr) {
    for (const char32_t code : codes) {
      if (Holds(*forced, code)) continue;
      const std::string others = PagesHolding(code);
      error = "has " + NameCharacter(code) + ", which code page " + std::to_string(forced->number) +
              " lacks" +
              (others.empty() ? std::string(" (no code page has it)")
                              : " (code page " + others + " has it)");
      return false;
    }
    out.page = forced;
    out.bytes = Encode(*forced, codes);
    return true;
  }
  bool ascii = true;
  for (const char32_t code : codes) {
    if (code >= 0x80) ascii = false;
    if (PagesHolding(code).empty()) {
      error = "has " + NameCharacter(code) + ", which none of the printer's code pages (" +
              CodePageNumbers() + ") holds";
      return false;
    }
  }
  if (ascii) {
    out.bytes = text;
    return true;
  }
  for (const CodePage& page : kCodePages) {
    bool all = true;
    for (const char32_t code : codes)
      all = all && Holds(page, code);
    if (!all) continue;
    out.page = &page;
    out.bytes = Encode(page, codes);
    return true;
  }
  // Each character is in some table, but no table has them all: name the first character that
  // the table holding the text's first non-ASCII character lacks.
  char32_t first = 0;
  for (const char32_t code : codes) {
    if (code >= 0x80) {
      first = code;
      break;
    }
  }
  // With "éЖ", first is 'é'. It shares a page with itself, but 866, the page with 'Ж', lacks it,
  // so the message names these two.
  for (const char32_t code : codes) {
    bool together = false;
    for (const CodePage& page : kCodePages)
      together = together || (Holds(page, first) && Holds(page, code));
    if (together) continue;
    error = "has " + NameCharacter(first) + " (code page " + PagesHolding(first) + ") and " +
            NameCharacter(code) + " (code page " + PagesHolding(code) +
            "), which no one code page holds together; give them as separate --text blocks";
    return false;
  }
  // Reached when the first character shares a page with each other one, but not the same page: 'é'
  // meets 'ă' in 852 and '€' in 858, and no page has all three.
  error = "cannot be put into one code page";
  return false;
}

}  // namespace zvtool
