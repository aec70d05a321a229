/*
 * Encodes a text in one single-byte printer code page, or explains why it cannot. ToCodePage takes
 * the caller's page or searches the tables in order, and its result goes to CodePageCommand for
 * the bytes to send. The membership tests, the encoding and the page lists in failure texts all
 * rest on the same lookup, ByteOf, so they agree on what a page holds.
 */
#include "printer/text/CodePages.h"

#include <cstdio>

#include "util/last_error.h"
#include "util/utf8.h"

namespace zorvane::text {
namespace {

// The byte of `code` in `page`, or -1 when the page does not hold it.
int ByteOf(const CodePageTable& page, char32_t code) {
  // ASCII must be answered before the search: code 0 would otherwise match the first entry that is
  // 0 because its byte has no character.
  if (code < 0x80) return static_cast<int>(code);
  for (int i = 0; i < 128; ++i) {
    // The index is the offset from 0x80, so a match at index 5 gives byte 0x85.
    if (page.upper[i] == code) return 0x80 + i;
  }
  return -1;
}

bool Holds(const CodePageTable& page, char32_t code) {
  return ByteOf(page, code) >= 0;
}

bool HoldsAll(const CodePageTable& page, const std::u32string& codes) {
  for (const char32_t code : codes) {
    if (!Holds(page, code)) return false;
  }
  return true;
}

// Every code must be held by the page; a missing one would turn ByteOf's -1 into byte 0xFF without
// any error.
std::string Encode(const CodePageTable& page, const std::u32string& codes) {
  std::string bytes;
  bytes.reserve(codes.size());
  for (const char32_t code : codes)
    bytes.push_back(static_cast<char>(ByteOf(page, code)));
  return bytes;
}

// An empty result means that no page has the character, which ToCodePage uses as its test.
std::string PagesHolding(char32_t code) {
  std::string names;
  for (const CodePageTable& page : kCodePageTables) {
    if (!Holds(page, code)) continue;
    if (!names.empty()) names += ", ";
    names += std::to_string(page.number);
  }
  return names;
}

std::optional<CodePageText> Refuse(const std::string& why) {
  last_error::Set(ErrorCode::kConversionFailed, "the text has " + why);
  return std::nullopt;
}

}  // namespace

const CodePageTable* FindCodePage(int32_t number) {
  for (const CodePageTable& page : kCodePageTables) {
    if (page.number == number) return &page;
  }
  return nullptr;
}

std::string CodePageNumbers() {
  std::string names;
  for (const CodePageTable& page : kCodePageTables) {
    if (!names.empty()) names += ", ";
    names += std::to_string(page.number);
  }
  return names;
}

std::string NameCharacter(char32_t code) {
  char number[16];
  // The buffer fits the longest case: "U+", eight hex digits and the terminator take 11 of 16
  // bytes.
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
  // Control characters would be invisible or break the message, so 0x0A gives just U+000A while
  // 0x41 gives 'A' (U+0041).
  if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0)) return number;
  std::string name = "'";
  AppendUtf8(name, code);
  return name + "' (" + number + ")";
}

std::optional<CodePageText> ToCodePage(const std::u32string& codes, const CodePageTable* forced) {
  if (forced != nullptr) {
    for (const char32_t code : codes) {
      if (Holds(*forced, code)) continue;
      const std::string others = PagesHolding(code);
      return Refuse(NameCharacter(code) + ", which code page " + std::to_string(forced->number) +
                    " lacks" +
                    (others.empty() ? std::string(" (no code page has it)")
                                    : " (code page " + others + " has it)"));
    }
    // A forced page is kept in the result even for pure ASCII text, so its selection command is
    // still sent.
    return CodePageText{forced, Encode(*forced, codes)};
  }
  bool ascii = true;
  for (const char32_t code : codes) {
    if (code >= 0x80) ascii = false;
    if (PagesHolding(code).empty()) {
      return Refuse(NameCharacter(code) + ", which none of the printer's code pages (" +
                    CodePageNumbers() + ") holds");
    }
  }
  // Any table gives the same bytes for ASCII, so the first one serves. The null page leaves the
  // printer's selected table alone; empty text also ends here.
  if (ascii) return CodePageText{nullptr, Encode(kCodePageTables[0], codes)};
  for (const CodePageTable& page : kCodePageTables) {
    if (HoldsAll(page, codes)) return CodePageText{&page, Encode(page, codes)};
  }
  // Each character is in some table, but no table has them all: name the first character that
  // no table holding the text's first non-ASCII character has as well.
  char32_t first = 0;
  for (const char32_t code : codes) {
    if (code >= 0x80) {
      first = code;
      break;
    }
  }
  for (const char32_t code : codes) {
    bool together = false;
    for (const CodePageTable& page : kCodePageTables)
      together = together || (Holds(page, first) && Holds(page, code));
    if (together) continue;
    return Refuse(NameCharacter(first) + " (code page " + PagesHolding(first) + ") and " +
                  NameCharacter(code) + " (code page " + PagesHolding(code) +
                  "), which no one code page holds together");
  }
  // Reached when each character shares a page with the first one but no page has them all: say the
  // first is in pages A and B, the second only in A and the third only in B.
  return Refuse("characters that no one code page holds together");
}

std::string CodePageCommand(const CodePageText& text) {
  std::string command;
  if (text.page != nullptr) {
    command = {'\x1B', 't', static_cast<char>(text.page->printerTable)};
  }
  return command + text.bytes;
}

}  // namespace zorvane::text
