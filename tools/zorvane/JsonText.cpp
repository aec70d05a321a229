/*
 * Builds the quoted string one character at a time, using the UTF-8 decoder to tell whole
 * characters from stray bytes.
 */
#include "JsonText.h"

#include <cstdio>

#include "TextInput.h"

namespace zvtool {

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  size_t at = 0;
  while (at < text.size()) {
    // The longest well-formed UTF-8 character at `at`, or one bad byte.
    size_t length = 0;
    std::u32string code;
    // Tries 1 to 4 bytes and stops at the first length that decodes to a single character: 'é' (C3
    // A9) is found at 2.
    for (size_t n = 1; n <= 4 && at + n <= text.size(); ++n) {
      size_t offset = 0;
      if (Utf8ToCodePoints(text.substr(at, n), code, offset) && code.size() == 1) {
        length = n;
        break;
      }
    }
    if (length == 0) {
      json += "\\ufffd";
      // Skips only the bad byte, so a good character right after it is kept.
      ++at;
      continue;
    }
    const char32_t c = code[0];
    if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      json += escaped;
    } else {
      json += text.substr(at, length);
    }
    at += length;
  }
  return json + "\"";
}

}  // namespace zvtool
