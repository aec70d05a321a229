/*
 * Formats addresses, encodes UTF-16 as UTF-8 and fills fixed-size fields. WideToNarrow walks the
 * units, joins surrogate pairs into one code point and hands each result to AppendUtf8, which
 * picks one to four bytes by its size.
 */
#include "util/text.h"

#include <cstdio>
#include <cstring>

namespace zorvane {

std::string FormatIPv4(uint32_t address) {
  unsigned char bytes[4];
  // Copying the memory keeps network order without a byte swap, on either endianness.
  std::memcpy(bytes, &address, sizeof bytes);
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
  return text;
}
namespace {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsHighSurrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

void CopyBounded(char* field, size_t fieldSize, const char* text) {
  if (field == nullptr || fieldSize == 0) return;
  std::snprintf(field, fieldSize, "%s", text != nullptr ? text : "");
}

bool WideToNarrow(const char16_t* wide, std::string& narrow) {
  narrow.clear();
  if (wide == nullptr) return false;
  for (const char16_t* p = wide; *p != 0; ++p) {
    char32_t cp = *p;
    // p[1] can be read because *p is not the terminator; at worst it is the terminator itself.
    if (IsHighSurrogate(*p) && IsLowSurrogate(p[1])) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((static_cast<char32_t>(*p) - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (IsHighSurrogate(*p) || IsLowSurrogate(*p)) {
      cp = 0xFFFD;
    }
    AppendUtf8(narrow, cp);
  }
  return true;
}

}  // namespace zorvane
