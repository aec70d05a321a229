/*
 * Turns addresses and UTF-16 names into narrow text and fills fixed-size fields; no state is kept
 * between calls.
 */
#include "util/text.h"

#include <cstdio>
#include <cstring>

#include "util/utf8.h"

namespace zorvane {

std::string FormatIPv4(uint32_t address) {
  unsigned char bytes[4];
  // Copied as the bytes lie in memory, so network order survives on any host without a swap.
  std::memcpy(bytes, &address, sizeof bytes);
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
  return text;
}
namespace {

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
    // p[1] is in bounds: *p is not 0, so at worst the terminator follows.
    if (IsHighSurrogate(*p) && IsLowSurrogate(p[1])) {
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
