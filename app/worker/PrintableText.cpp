/*
 * Walks text one character at a time and writes control characters as visible escapes. The byte
 * form decodes strict UTF-8 first and escapes what does not decode; the QString form is decoded
 * already. Both end in AppendCharacter(), so they escape the same characters.
 */
#include "PrintableText.h"

#include <QVector>

namespace {

void AppendHexByte(QString* out, unsigned byte) {
  *out += QString::asprintf("\\x%02X", byte & 0xFFu);
}

// Appends one decoded character, escaped when it is a control character.
void AppendCharacter(QString* out, char32_t c) {
  switch (c) {
    case U'\n':
      *out += QStringLiteral("\\n");
      return;
    case U'\r':
      *out += QStringLiteral("\\r");
      return;
    case U'\t':
      *out += QStringLiteral("\\t");
      return;
    default:
      break;
  }
  if (c < 0x20 || c == 0x7F) {
    AppendHexByte(out, static_cast<unsigned>(c));
  } else if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
    *out += QString::asprintf("\\u%04X", static_cast<unsigned>(c));
  } else {
    const char32_t one[1] = {c};
    *out += QString::fromUcs4(one, 1);
  }
}

// The length of the UTF-8 sequence starting at `at` and its character; 0 when the bytes there
// are no valid sequence (overlong forms, surrogates and values above U+10FFFF included).
int DecodeUtf8(const QByteArray& bytes, int at, char32_t* c) {
  const auto byte = [&](int i) { return static_cast<unsigned char>(bytes.at(i)); };
  const unsigned lead = byte(at);
  int length = 0;
  char32_t value = 0;
  char32_t lowest = 0;
  // Bytes 80 to BF can only continue a sequence, C0 and C1 could only start overlong forms, and F5
  // and above would pass U+10FFFF; all of them end in the last branch.
  if (lead < 0x80) {
    *c = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    lowest = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the input is invalid; without this test the loop would read
  // past the array.
  if (at + length > bytes.size()) return 0;
  for (int i = 1; i < length; ++i) {
    const unsigned next = byte(at + i);
    if ((next & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
    value = (value << 6) | (next & 0x3F);
  }
  // E0 80 80 passes the byte tests but yields 0, below the 0x800 a three-byte form must reach.
  if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *c = value;
  return length;
}

}  // namespace

QString PrintableText(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  for (int at = 0; at < bytes.size();) {
    char32_t c = 0;
    const int length = DecodeUtf8(bytes, at, &c);
    if (length == 0) {
      AppendHexByte(&out, static_cast<unsigned char>(bytes.at(at)));
      // Skipping a single byte keeps a valid character behind a broken lead: C3 41 becomes
      // "\xC3A".
      ++at;
      continue;
    }
    AppendCharacter(&out, c);
    at += length;
  }
  return out;
}

QString PrintableText(const QString& text) {
  QString out;
  out.reserve(text.size());
  // toUcs4() joins surrogate pairs, which a walk over the 16-bit units would split.
  for (const char32_t c : text.toUcs4())
    AppendCharacter(&out, c);
  return out;
}
