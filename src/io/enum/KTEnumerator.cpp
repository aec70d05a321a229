/*
 * Derives the UTF-16 list from the virtual Enumerate, called first without a buffer for the size,
 * then into a temporary of that size. Each name found there is converted and passed to the wide
 * writer, which alone applies the caller's size limit, so names that do not fit still count as
 * needed.
 */
#include "io/enum/KTEnumerator.h"

#include <cstring>
#include <string>
#include <vector>

#include "io/enum/NameList.h"

namespace zorvane {
namespace {

// UTF-8 to UTF-16; a byte that does not start a valid sequence stands for itself.
std::u16string ToUtf16(const char* text, size_t length) {
  std::u16string out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  while (i < length) {
    const unsigned char lead = bytes[i];
    size_t extra = 0;
    char32_t cp = 0;
    // Smallest value that needs this sequence length; it rejects overlong forms, such as E0 80 80,
    // which decodes to 0, below 0x800.
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      cp = lead & 0x1F;
      minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      cp = lead & 0x0F;
      minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      cp = lead & 0x07;
      minimum = 0x10000;
    }
    bool valid = extra > 0 && i + extra < length;
    for (size_t k = 1; valid && k <= extra; ++k) {
      valid = (bytes[i + k] & 0xC0) == 0x80;
      cp = (cp << 6) | (bytes[i + k] & 0x3F);
    }
    valid = valid && cp >= minimum && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    if (!valid) {
      // Only this one byte is consumed, so a valid sequence starting right after it is still
      // recognised.
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // Surrogate pair: U+1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += extra + 1;
  }
  return out;
}

}  // namespace

int32_t KTEnumerator::EnumerateW(char16_t* nameList, int32_t listSize, int32_t* neededSize) {
  WideNameListWriter writer(nameList, listSize);
  int32_t narrowNeeded = 0;
  Enumerate(nullptr, 0, &narrowNeeded);
  if (narrowNeeded > 0) {
    std::vector<char> narrow(static_cast<size_t>(narrowNeeded), '\0');
    const int32_t count = Enumerate(narrow.data(), narrowNeeded, nullptr);
    const char* name = narrow.data();
    for (int32_t i = 0; i < count; ++i) {
      const size_t length = std::strlen(name);
      writer.Add(ToUtf16(name, length));
      name += length + 1;
    }
  }
  return writer.Finish(neededSize);
}

}  // namespace zorvane
