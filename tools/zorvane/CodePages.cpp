#include "CodePages.h"

#include <vector>

#include "zorvane/zorvane.h"

namespace zvtool {
namespace {

std::vector<int32_t> Numbers() {
  std::vector<int32_t> numbers(static_cast<size_t>(RB_Pos_GetCodePageNumbers(nullptr, 0)));
  RB_Pos_GetCodePageNumbers(numbers.data(), static_cast<int32_t>(numbers.size()));
  return numbers;
}

// Whether every character of the UTF-8 `text` is in one of the code pages on its own.
bool EachCharacterConverts(const std::string& text) {
  char bytes[4];
  for (size_t at = 0; at < text.size();) {
    size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
      ++end;
    const std::string character = text.substr(at, end - at);
    if (static_cast<unsigned char>(character[0]) >= 0x80 &&
        RB_Pos_ConvertTextToCodePage(character.c_str(), 0, bytes, sizeof bytes, nullptr) < 0) {
      return false;
    }
    at = end;
  }
  return true;
}

}  // namespace

bool IsCodePage(int number) {
  for (const int32_t known : Numbers()) {
    if (known == number) return true;
  }
  return false;
}

std::string CodePageNumbers() {
  std::string names;
  for (const int32_t number : Numbers()) {
    if (!names.empty()) names += ", ";
    names += std::to_string(number);
  }
  return names;
}

bool HeldOnlyApart(const std::string& text, int forced, int code) {
  return forced == 0 && code == RB_ERROR_CONVERSION_FAILED && EachCharacterConverts(text);
}

bool ToCodePage(const std::string& text, int forced, CodePageText& out, std::string& error,
                int& code) {
  out = CodePageText{};
  code = RB_ERROR_NONE;
  // The library takes zero-terminated text; a zero byte (a file's) is ASCII, the same in every
  // table, so it stands in as a space and is put back where its character went: one byte per
  // character, so at the count of characters before it.
  std::string terminated = text;
  std::vector<size_t> zeros;
  size_t characters = 0;
  for (char& byte : terminated) {
    if (byte == '\0') {
      zeros.push_back(characters);
      byte = ' ';
    }
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++characters;
  }
  // One byte per character: the UTF-8 text is never shorter than its conversion.
  std::string bytes(text.size(), '\0');
  int32_t table = -1;
  const int32_t length = RB_Pos_ConvertTextToCodePage(terminated.c_str(), forced, &bytes[0],
                                                      static_cast<int32_t>(bytes.size()), &table);
  if (length < 0) {
    code = RB_Library_GetLastErrorCode();
    error = RB_Library_GetLastErrorText();
    // The library speaks of "the text"; the command's messages go on from "it".
    const std::string subject = "the text ";
    if (error.compare(0, subject.size(), subject) == 0) error.erase(0, subject.size());
    // Asked after the library's text is kept: each question replaces it.
    if (HeldOnlyApart(terminated, forced, code)) {
      error += "; give them as separate --text blocks";
    }
    return false;
  }
  bytes.resize(static_cast<size_t>(length));
  for (const size_t at : zeros) {
    if (at < bytes.size()) bytes[at] = '\0';
  }
  out.printerTable = table;
  out.bytes = std::move(bytes);
  return true;
}

}  // namespace zvtool
