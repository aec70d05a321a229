/*
 * Both decoding paths end in iconv conversions to UTF-32LE, through converters that are opened on
 * first use, kept by encoding name and closed by the destructor. A single byte is looked up in a
 * 256-entry table, built whole the first time its code page number is asked for. A multi-byte
 * character is converted at each call; CharacterLength tells the caller beforehand how many bytes
 * to pass. Whatever cannot be decoded becomes U+FFFD instead of an error. Decoding changes the two
 * maps and the converters' state without a lock, so threads must not share one decoder unguarded.
 */
#include "TextDecoder.h"

#include <iconv.h>

#include <string>

namespace zvrender {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

const char* EncodingName(MultiByteEncoding encoding) {
  switch (encoding) {
    case MultiByteEncoding::kGbk:
      return "GBK";
    case MultiByteEncoding::kUtf8:
      return "UTF-8";
    case MultiByteEncoding::kBig5:
      return "BIG5";
    case MultiByteEncoding::kShiftJis:
      return "SHIFT-JIS";
    case MultiByteEncoding::kEucKr:
      return "EUC-KR";
  }
  // Reached only by a number cast into the enum that matches none of its values.
  return "UTF-8";
}

// The code pages of the code-page command (1B 74 n) by their iconv names: the nine the
// library selects and the others of the common printer table that iconv holds. Page 1
// (katakana) is read through Shift-JIS, whose single bytes A1 to DF are its katakana.
struct CodePageName {
  int number;
  const char* iconvName;
};
constexpr CodePageName kCodePages[] = {
    {0, "CP437"},       {1, "SHIFT_JIS"},    {2, "CP850"},   {3, "CP860"},   {4, "CP863"},
    {5, "CP865"},       {11, "IBM851"},      {13, "IBM857"}, {14, "CP737"},  {15, "ISO-8859-7"},
    {16, "CP1252"},     {17, "CP866"},       {18, "CP852"},  {19, "CP858"},  {33, "CP775"},
    {34, "IBM855"},     {35, "IBM861"},      {36, "IBM862"}, {37, "IBM864"}, {38, "IBM869"},
    {39, "ISO-8859-2"}, {40, "ISO-8859-15"}, {44, "CP1125"}, {45, "CP1250"}, {46, "CP1251"},
    {47, "CP1253"},     {48, "CP1254"},      {49, "CP1255"}, {50, "CP1256"}, {51, "CP1257"},
    {52, "CP1258"},     {53, "RK1048"},
};

// Null marks a number outside the table: KnowsCodePage reports it, and CodePageTable turns it into
// CP437.
const char* IconvName(int number) {
  for (const auto& page : kCodePages) {
    if (page.number == number) return page.iconvName;
  }
  return nullptr;
}

}  // namespace

TextDecoder::TextDecoder() = default;

TextDecoder::~TextDecoder() {
  for (auto& entry : converters_) {
    // Null entries stand for encodings iconv could not open, so there is nothing to close.
    if (entry.second) iconv_close(static_cast<iconv_t>(entry.second));
  }
}

// A failed open is stored as null too, so an encoding that iconv lacks is tried once and not again
// for each character. Callers must check for null.
void* TextDecoder::Converter(const char* name) {
  auto it = converters_.find(name);
  if (it != converters_.end()) return it->second;
  // Naming the byte order keeps iconv from putting a byte order mark before the character and
  // fixes how callers assemble the four bytes on any host.
  iconv_t cd = iconv_open("UTF-32LE", name);
  void* handle = cd == reinterpret_cast<iconv_t>(-1) ? nullptr : static_cast<void*>(cd);
  converters_[name] = handle;
  return handle;
}

// Judges by the lead byte alone; following bytes are left for DecodeMultiByte to check. A byte
// that cannot start a character counts as 1, so a caller stepping by the result always moves on.
std::size_t TextDecoder::CharacterLength(MultiByteEncoding encoding, std::uint8_t lead) {
  if (lead < 0x80) return 1;
  switch (encoding) {
    case MultiByteEncoding::kUtf8:
      // C0 and C1 could only begin overlong forms, and F5 upwards would exceed U+10FFFF, so they
      // fall through to 1 like stray continuation bytes.
      if (lead >= 0xC2 && lead <= 0xDF) return 2;
      if (lead >= 0xE0 && lead <= 0xEF) return 3;
      if (lead >= 0xF0 && lead <= 0xF4) return 4;
      return 1;
    case MultiByteEncoding::kShiftJis:
      if ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) return 2;
      return 1;  // half-width katakana and unassigned bytes
    case MultiByteEncoding::kGbk:
    case MultiByteEncoding::kBig5:
    case MultiByteEncoding::kEucKr:
      return lead >= 0x81 && lead <= 0xFE ? 2 : 1;
  }
  return 1;
}

char32_t TextDecoder::DecodeMultiByte(MultiByteEncoding encoding, const std::uint8_t* bytes,
                                      std::size_t length) {
  // ASCII skips iconv, so 0x5C stays a backslash in every encoding, whatever iconv's Shift-JIS
  // table holds.
  if (length == 1 && bytes[0] < 0x80) return bytes[0];
  void* handle = Converter(EncodingName(encoding));
  if (!handle) return kReplacement;
  auto cd = static_cast<iconv_t>(handle);
  // The converter is reused, so it is put back to its initial state in case an earlier character
  // failed midway.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char input[4] = {};
  for (std::size_t i = 0; i < length && i < sizeof input; ++i)
    input[i] = static_cast<char>(bytes[i]);
  unsigned char output[8] = {};
  char* in = input;
  char* out = reinterpret_cast<char*>(output);
  std::size_t inLeft = length < sizeof input ? length : sizeof input;
  std::size_t outLeft = sizeof output;
  // Only a result of exactly one code point counts: all input used and four bytes written. A
  // length of 0 writes nothing and so gives U+FFFD.
  if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
      sizeof output - outLeft != 4) {
    return kReplacement;
  }
  // UTF-8 bytes E4 B8 AD give output 2D 4E 00 00, hence U+4E2D. The top byte is widened to
  // unsigned first, so the shift by 24 cannot reach a sign bit.
  return static_cast<char32_t>(output[0] | output[1] << 8 | output[2] << 16 |
                               static_cast<std::uint32_t>(output[3]) << 24);
}

bool TextDecoder::KnowsCodePage(int codePage) {
  return IconvName(codePage) != nullptr;
}

// An unknown number gets its own copy of the CP437 table under that number. The returned reference
// stays valid while other pages are added, since std::map does not move its elements.
const std::array<char32_t, 256>& TextDecoder::CodePageTable(int codePage) {
  const char* known = IconvName(codePage);
  const std::string name = known ? known : "CP437";
  auto found = codePages_.find(codePage);
  if (found != codePages_.end()) return found->second;
  std::array<char32_t, 256> table{};
  void* handle = Converter(name.c_str());
  for (int byte = 0; byte < 256; ++byte) {
    // The lower half is plain ASCII on every page. The upper half starts as U+FFFD and keeps it
    // where the converter is missing or the byte alone is no character, such as a Shift-JIS lead
    // byte.
    table[byte] = byte < 0x80 ? static_cast<char32_t>(byte) : kReplacement;
    if (!handle || byte < 0x80) continue;
    auto cd = static_cast<iconv_t>(handle);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char input = static_cast<char>(byte);
    unsigned char output[8] = {};
    char* in = &input;
    char* out = reinterpret_cast<char*>(output);
    std::size_t inLeft = 1, outLeft = sizeof output;
    if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1) &&
        sizeof output - outLeft == 4) {
      table[byte] = static_cast<char32_t>(output[0] | output[1] << 8 | output[2] << 16 |
                                          static_cast<std::uint32_t>(output[3]) << 24);
    }
  }
  return codePages_.emplace(codePage, table).first->second;
}

char32_t TextDecoder::DecodeSingleByte(int codePage, std::uint8_t byte) {
  return CodePageTable(codePage)[byte];
}

}  // namespace zvrender
