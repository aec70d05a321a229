// Turns the printer's text bytes into Unicode code points: single bytes through the selected
// code page (437 unless told otherwise), multi-byte characters in the encoding that the
// multi-byte encoding command chose. iconv does the decoding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace zvrender {

// The values of the multi-byte encoding command (1B 39 n).
enum class MultiByteEncoding { kGbk = 0, kUtf8 = 1, kBig5 = 2, kShiftJis = 3, kEucKr = 4 };

class TextDecoder {
 public:
  TextDecoder();
  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  // How many bytes the character that starts with `lead` takes in `encoding` (1 to 4).
  static std::size_t CharacterLength(MultiByteEncoding encoding, std::uint8_t lead);

  // The code point of one multi-byte-mode character of `length` bytes; U+FFFD when the bytes
  // are not a character of the encoding.
  char32_t DecodeMultiByte(MultiByteEncoding encoding, const std::uint8_t* bytes,
                           std::size_t length);

  // Whether the code page of 1B 74 n is one this renderer reads.
  static bool KnowsCodePage(int codePage);

  // The code point of a byte in the code page selected by number (1B 74 n); code pages this
  // renderer does not know are read as 437.
  char32_t DecodeSingleByte(int codePage, std::uint8_t byte);

 private:
  void* Converter(const char* name);
  const std::array<char32_t, 256>& CodePageTable(int codePage);

  std::map<std::string, void*> converters_;
  std::map<int, std::array<char32_t, 256>> codePages_;
};

}  // namespace zvrender
