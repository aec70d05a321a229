#include "TextInput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "InputFile.h"

namespace zvtool {

bool ReadWholeFile(const std::string& path, size_t limit, std::string& contents,
                   std::string& error) {
  if (path != "-") {
    if (!zvrender::ReadRegularFile(path, limit, zvrender::Larger::kRefuse, contents, error))
      return false;
    if (contents.empty()) {
      error = path + " is empty";
      return false;
    }
    return true;
  }
  // Standard input is whatever the caller connected: a pipe is read as it comes, to the limit.
  contents.clear();
  char buffer[65536];
  while (true) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot read standard input: ") + std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    if (contents.size() + static_cast<size_t>(n) > limit) {
      error = "standard input holds more than " + zvrender::ByteCount(limit);
      return false;
    }
    contents.append(buffer, static_cast<size_t>(n));
  }
  if (contents.empty()) {
    error = "standard input is empty";
    return false;
  }
  return true;
}

bool Utf8ToCodePoints(const std::string& text, std::u32string& out, size_t& offset) {
  out.clear();
  size_t i = 0;
  while (i < text.size()) {
    // Set at the start of each character, so a failure anywhere inside it reports its lead byte.
    offset = i;
    const auto lead = static_cast<unsigned char>(text[i]);
    uint32_t code = 0;
    size_t extra = 0;
    uint32_t lowest = 0;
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
    // Guards the reads below against a character cut off by the end of the text.
    if (text.size() - i - 1 < extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    // `lowest` catches overlong forms: C0 80 decodes to 0, below 0x80. ED A0 80 decodes to 0xD800,
    // a surrogate, and fails too.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    out.push_back(static_cast<char32_t>(code));
    i += extra + 1;
  }
  offset = text.size();
  return true;
}

bool Utf8ToUtf16(const std::string& text, std::u16string& out, size_t& offset) {
  out.clear();
  std::u32string codes;
  if (!Utf8ToCodePoints(text, codes, offset)) return false;
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) {
    offset = zero;
    return false;
  }
  for (char32_t code : codes) {
    if (code >= 0x10000) {
      // U+1F600 leaves 0xF600: its upper bits 0x3D give D83D, its lower ten bits 0x200 give DE00.
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 | code >> 10));
      out.push_back(static_cast<char16_t>(0xDC00 | (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return true;
}

// Expects a valid code point, as Utf8ToCodePoints delivers, and does not check it. U+20AC becomes
// E2 82 AC.
std::string CodePointToUtf8(char32_t code) {
  std::string out;
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | code >> 6));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | code >> 12));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | code >> 18));
    out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
  return out;
}

}  // namespace zvtool
