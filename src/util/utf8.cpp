/*
 * Converts between encoded text and code points in one pass, with no shared state. The decoders
 * clear the output, then stop at the first bad sequence, leaving the code points before it in the
 * output and its position in offset. The encoders check nothing, so the values must be valid code
 * points already.
 */
#include "util/utf8.h"

namespace zorvane {

bool DecodeUtf8(std::string_view text, std::u32string& out, size_t& offset) {
  out.clear();
  size_t i = 0;
  while (i < text.size()) {
    offset = i;
    const auto lead = static_cast<unsigned char>(text[i]);
    char32_t code = 0;
    size_t extra = 0;
    // The smallest value that needs this length: C0 80 decodes to 0, below 0x80, and is refused as
    // overlong.
    char32_t lowest = 0;
    if (lead < 0x80) {
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      code = lead & 0x1F;
      extra = 1;
      lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      code = lead & 0x0F;
      extra = 2;
      lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      code = lead & 0x07;
      extra = 3;
      lowest = 0x10000;
    } else {
      return false;
    }
    for (size_t k = 1; k <= extra; ++k) {
      // A sequence cut off by the end of the text fails here, with offset still at its lead byte.
      if (i + k >= text.size()) return false;
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    if (code < lowest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
    out.push_back(code);
    i += extra + 1;
  }
  offset = text.size();
  return true;
}

bool DecodeUtf16(const char16_t* text, std::u32string& out, size_t& offset) {
  out.clear();
  for (size_t i = 0; text[i] != 0; ++i) {
    offset = i;
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // At worst this reads the terminator, which is no low surrogate, so a high surrogate at the
      // end fails.
      const char16_t low = text[i + 1];
      if (low < 0xDC00 || low > 0xDFFF) return false;
      out.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return false;
    } else {
      out.push_back(unit);
    }
  }
  // Unlike DecodeUtf8, success leaves offset at the start of the last character, and empty text
  // leaves it untouched.
  return true;
}

std::u16string EncodeUtf16(const std::u32string& codes) {
  std::u16string out;
  out.reserve(codes.size());
  for (char32_t code : codes) {
    if (code >= 0x10000) {
      // For 0x1F600 the rest is 0xF600: the upper bits 0x3D give 0xD83D, the low ten bits 0x200
      // give 0xDE00.
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 | code >> 10));
      out.push_back(static_cast<char16_t>(0xDC00 | (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace zorvane
