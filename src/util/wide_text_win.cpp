/*
 * Converts between UTF-8 and the system's UTF-16: towards UTF-16 it asks MultiByteToWideChar for
 * the size and then fills a string of that size, and back it goes through WideToNarrow.
 */
#include "util/wide_text.h"

#include <windows.h>

#include "util/text.h"

namespace zorvane {

bool WideFromUtf8(const char* text, std::wstring& wide) {
  wide.clear();
  if (text == nullptr) return false;
  if (*text == '\0') return true;
  // Length -1 converts the terminator too, so units is one more than the text needs.
  const int units = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (units <= 0) return false;
  wide.resize(static_cast<size_t>(units));
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide.data(), units) != units) {
    wide.clear();
    return false;
  }
  wide.pop_back();  // the terminator, which the string keeps on its own
  return true;
}

std::wstring WideFromUtf8Lenient(const std::string& text) {
  if (text.empty()) return std::wstring();
  // An explicit length leaves the terminator out of the count, so nothing has to be popped here.
  const int length = static_cast<int>(text.size());
  const int units = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  if (units <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), units);
  return wide;
}

std::string Utf8FromWide(const wchar_t* text, size_t units) {
  std::u16string wide(units, u'\0');
  for (size_t i = 0; i < units; ++i)
    wide[i] = static_cast<char16_t>(text[i]);
  std::string narrow;
  // WideToNarrow stops at the first zero unit, so the result ends there even when units is larger.
  WideToNarrow(wide.c_str(), narrow);
  return narrow;
}

std::string Utf8FromWide(const std::wstring& text) {
  return Utf8FromWide(text.c_str(), text.size());
}

}  // namespace zorvane
