// Calls the receipt command exports (text in named encodings with arbitrary UTF-16, automatic
// Code 128, both QR dialects, the double QR code, PDF417, the horizontal line commands) on a
// memory-buffer port with arguments taken from the input, and checks each call against the
// command bytes it must produce:
//  - a call that reports success appended exactly those bytes;
//  - a call that reports failure appended nothing;
//  - a call with valid arguments whose bytes fit the space left succeeds, and one whose bytes do
//    not fit fails.
// The expected bytes come from small models written here: the byte layouts of the commands, the
// Code 128 code-set rules, and for text a conversion made here with iconv (for UTF-8 also a
// converter of our own).
#include <fuzzer/FuzzedDataProvider.h>
#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "zorvane/zorvane.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reports on stderr and aborts, so the fuzzer stops at the first mismatch and keeps the input that
// caused it. Being noreturn, it lets callers go on as if the checked condition held.
[[noreturn]] void Fail(const char* operation, const char* what) {
  std::fprintf(stderr, "commands_fuzz: %s: %s\n", operation, what);
  std::abort();
}

// Low byte first. Only the low 16 bits survive, so 70000 (0x11170) gives 70 11 and -1 gives FF FF;
// the models rely on this for arguments of any int32 value.
void LE16(Bytes& out, int32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// High byte first, used by the double QR command: 300 gives 01 2C. Bits above the low 16 are
// dropped here too.
void BE16(Bytes& out, int32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void Append(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// ---- Text ----

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool HasUnpairedSurrogate(const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // Steps over the low half of a valid pair; otherwise the next round would take it for a lone
      // low surrogate.
      ++i;
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      return true;
    }
  }
  return false;
}

// UTF-8 of well-formed UTF-16; null when a surrogate is unpaired.
std::optional<Bytes> OwnUtf8(const std::u16string& text) {
  // Must come first: the loop below reads text[i + 1] after every high surrogate without a bounds
  // check.
  if (HasUnpairedSurrogate(text)) return std::nullopt;
  Bytes out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (IsHighSurrogate(text[i])) {
      // Each half carries ten bits above the 0x10000 base. D83D DE00 gives 0x10000 + 0xF400 +
      // 0x200 = 0x1F600, which leaves below as F0 9F 98 80.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    }
    if (c < 0x80) {
      out.push_back(static_cast<uint8_t>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<uint8_t>(0xC0 | c >> 6));
      out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // Shifts bind tighter than the bitwise or, so this is 0xE0 | (c >> 12). For 0x20AC the three
      // bytes are E2 82 AC.
      out.push_back(static_cast<uint8_t>(0xE0 | c >> 12));
      out.push_back(static_cast<uint8_t>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<uint8_t>(0xF0 | c >> 18));
      out.push_back(static_cast<uint8_t>(0x80 | (c >> 12 & 0x3F)));
      out.push_back(static_cast<uint8_t>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// The whole text converted by iconv, with room to spare; null when iconv refuses any of it.
std::optional<Bytes> IconvConvert(const std::u16string& text, const char* encoding) {
  // The units are handed over as they lie in memory, so the named byte order has to match the
  // host's: this needs a little-endian machine.
  const iconv_t descriptor = iconv_open(encoding, "UTF-16LE");
  if (descriptor == reinterpret_cast<iconv_t>(-1)) Fail(encoding, "iconv_open failed");
  // iconv takes a pointer to non-const input and advances it, so it works on a copy and the
  // caller's text stays untouched.
  std::u16string source = text;
  // The extra 16 bytes keep the buffer non-empty for an empty text, which converts to zero bytes
  // and counts as success.
  Bytes out(8 * text.size() + 16);
  char* in = reinterpret_cast<char*>(source.data());
  size_t inLeft = 2 * source.size();
  char* outPointer = reinterpret_cast<char*>(out.data());
  size_t outLeft = out.size();
  const size_t result = iconv(descriptor, &in, &inLeft, &outPointer, &outLeft);
  // Saved before iconv_close, which may change errno.
  const int error = errno;
  iconv_close(descriptor);
  if (result == static_cast<size_t>(-1)) {
    // Running out of room would say nothing about the text, so it stops the run instead of passing
    // for a refusal; a null result would demand that the export fail.
    if (error == E2BIG) Fail(encoding, "conversion needs more than 8 bytes per unit");
    return std::nullopt;
  }
  if (inLeft != 0) return std::nullopt;
  // outLeft counts the unused tail, so the remaining length is exactly what iconv wrote.
  out.resize(out.size() - outLeft);
  return out;
}

// ---- Code 128 with automatic code sets ----

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Length of the digit run starting at `at`; 0 on a non-digit or at the end of the data.
size_t DigitsAt(const std::string& data, size_t at) {
  size_t end = at;
  while (end < data.size() && IsDigit(data[end]))
    ++end;
  return end - at;
}

// Runs of four or more digits in code set C, pairs as values 0..99 (an odd run gives its first
// digit to code set B); everything else byte for byte in code set B.
Bytes Code128Stream(const std::string& data) {
  Bytes out;
  size_t at = 0;
  while (at < data.size()) {
    const size_t digits = DigitsAt(data, at);
    if (digits >= 4) {
      out.push_back('{');
      out.push_back('C');
      // Keeps the even part of the run. Only a run at the very start of the data can still be odd
      // here: "12345" gives {C 12 34, and the 5 left over opens a {B segment in the next round.
      // Later runs were already made even by the B branch.
      const size_t end = at + digits - digits % 2;
      for (; at < end; at += 2)
        out.push_back(static_cast<uint8_t>((data[at] - '0') * 10 + (data[at + 1] - '0')));
      continue;
    }
    // This branch starts on a non-digit or on a run shorter than four, so the scan moves at least
    // one byte and the outer loop cannot stall.
    size_t end = at;
    while (end < data.size()) {
      const size_t run = DigitsAt(data, end);
      if (run == 0) {
        ++end;
      } else if (run < 4) {
        // A short run stays in code set B as a whole, so "AB12C" is one segment with no switch.
        end += run;
      } else {
        // Takes the odd digit into this segment so that pairs remain for code set C: "A12345"
        // becomes {B A1 and then {C 23 45.
        if (run % 2 == 1) ++end;
        break;
      }
    }
    out.push_back('{');
    out.push_back('B');
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(end));
    at = end;
  }
  return out;
}

// Reads a stream back when the data held no '{' (then every '{' starts a code-set switch).
std::string DecodeCode128(const Bytes& stream) {
  std::string out;
  // 0 means that no code set has been chosen yet; a symbol met in that state fails below.
  char set = 0;
  for (size_t i = 0; i < stream.size(); ++i) {
    // A code set C value cannot be mistaken for a switch, because '{' is 123 and pairs stop at 99.
    if (stream[i] == '{' && i + 1 < stream.size()) {
      set = static_cast<char>(stream[++i]);
      continue;
    }
    if (set == 'C') {
      if (stream[i] > 99) Fail("Code128Auto", "code set C value above 99");
      // Both digits are written even for small values, so the value 5 reads back as "05" and
      // leading zeros in the data survive.
      out.push_back(static_cast<char>('0' + stream[i] / 10));
      out.push_back(static_cast<char>('0' + stream[i] % 10));
    } else if (set == 'B') {
      out.push_back(static_cast<char>(stream[i]));
    } else {
      Fail("Code128Auto", "stream does not start with a code set");
    }
  }
  return out;
}

// ---- GS ( k ----

void GsParenK(Bytes& out, std::initializer_list<uint8_t> body) {
  out.insert(out.end(), {0x1D, 0x28, 0x6B});
  // The length counts the body only, not the three prefix bytes: a body of three bytes gives 1D 28
  // 6B 03 00 and then the body.
  LE16(out, static_cast<int32_t>(body.size()));
  out.insert(out.end(), body);
}

void GsParenKStore(Bytes& out, uint8_t symbol, const std::string& data) {
  out.insert(out.end(), {0x1D, 0x28, 0x6B});
  // The 3 covers the symbol, 0x50 and 0x30 bytes that come before the data: 400 data bytes give
  // 403, sent as 93 01.
  LE16(out, static_cast<int32_t>(data.size() + 3));
  out.insert(out.end(), {symbol, 0x50, 0x30});
  Append(out, data);
}

void HorizontalLine(Bytes& out, int32_t start, int32_t end) {
  // The third byte is the number of lines, here one. The whole command is 7 bytes, which is where
  // the thickness limit in RunOne comes from.
  out.insert(out.end(), {0x1D, 0x27, 0x01});
  LE16(out, start);
  LE16(out, end);
}

// ---- The session: one memory-buffer port ----

class Session {
 public:
  // The capacity must be the one the port was opened with, since Check works out the free space
  // from it. The handle is borrowed: the caller opens and closes it.
  Session(RB_HANDLE handle, int32_t capacity) : handle_(handle), capacity_(capacity) {}

  // Runs one export and checks it against `expected` (null: the arguments must be refused).
  template <typename Call>
  void Check(const char* operation, const std::optional<Bytes>& expected, Call&& call) {
    // Measured for each call, because earlier calls leave their bytes in the buffer and only the
    // growth belongs to this one.
    const int32_t before = RB_Port_GetMemoryBufferDataLength(handle_);
    const int result = call();
    const int32_t after = RB_Port_GetMemoryBufferDataLength(handle_);
    if (result != 0 && result != 1) Fail(operation, "result is neither 0 nor 1");
    // Together with the growth check below, this catches a success that cannot fit: with 60 of 64
    // bytes used, a 7-byte command would have to end at 67.
    if (after < 0 || after > capacity_) Fail(operation, "buffer length out of range");
    if (result == 0) {
      if (after != before) Fail(operation, "failed but changed the buffer");
      // A refusal is accepted when the arguments are invalid or the space is short. A command that
      // exactly fills the buffer still counts as fitting.
      if (expected && static_cast<size_t>(capacity_ - before) >= expected->size())
        Fail(operation, "failed although the command fits");
      return;
    }
    if (!expected) Fail(operation, "succeeded with arguments it must refuse");
    // A buffer that shrank gives a negative difference, which turns into a huge size_t and fails
    // here as well.
    if (static_cast<size_t>(after - before) != expected->size())
      Fail(operation, "succeeded but the buffer grew by another length");
    const uint8_t* data = RB_Port_GetMemoryBufferDataPointer(handle_);
    if (data == nullptr) Fail(operation, "no buffer pointer");
    // An empty expectation, as from an empty text, skips memcmp, since an empty vector's data
    // pointer may be null.
    if (!expected->empty() && std::memcmp(data + before, expected->data(), expected->size()) != 0)
      Fail(operation, "wrong command bytes");
  }

  RB_HANDLE handle() const { return handle_; }

 private:
  RB_HANDLE handle_;
  int32_t capacity_;
};

std::u16string TakeUtf16(FuzzedDataProvider& input) {
  std::u16string text;
  const size_t count = input.ConsumeIntegralInRange<size_t>(0, 200);
  for (size_t i = 0; i < count && input.remaining_bytes() >= 2; ++i) {
    const auto unit = input.ConsumeIntegral<uint16_t>();
    // The exports get a zero-terminated string, so a zero unit inside would make the model convert
    // more text than the export sees. Unpaired surrogates are kept on purpose, to reach the
    // refusals.
    if (unit == 0) break;
    text.push_back(static_cast<char16_t>(unit));
  }
  return text;
}

// A thickness: mostly small, sometimes large enough not to fit, sometimes out of range.
int32_t TakeThickness(FuzzedDataProvider& input) {
  // The limit follows from 7 bytes a line: 306783378 lines make 2147483646 bytes, which still fits
  // an int32_t, while one line more makes 2147483653.
  static constexpr int32_t kSpecial[] = {0, -1, INT_MIN, 306783379, INT_MAX, 306783380};
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return input.PickValueInArray(kSpecial);
    case 1:
      // Up to 140000 bytes, more than the largest buffer of 65536, so valid calls that must fail
      // for lack of space occur too.
      return input.ConsumeIntegralInRange<int32_t>(1, 20000);
    default:
      return input.ConsumeIntegralInRange<int32_t>(1, 40);
  }
}

void RunText(Session& session, FuzzedDataProvider& input) {
  struct Encoding {
    const char* operation;
    const char* iconvName;
    int (*call)(RB_HANDLE, const char16_t*);
  };
  static constexpr Encoding kEncodings[] = {
      {"PrintTextInGBK", "GBK", RB_Pos_PrintTextInGBK},
      {"PrintTextInBIG5", "BIG5", RB_Pos_PrintTextInBIG5},
      {"PrintTextInEUCKR", "EUC-KR", RB_Pos_PrintTextInEUCKR},
      {"PrintTextInShiftJIS", "SHIFT-JIS", RB_Pos_PrintTextInShiftJIS},
      {"PrintTextInUTF8", "UTF-8", RB_Pos_PrintTextInUTF8},
  };
  const Encoding& encoding = input.PickValueInArray(kEncodings);
  const std::u16string text = TakeUtf16(input);
  // A null result means that the encoding cannot hold the text, and Check then requires the export
  // to refuse it.
  const std::optional<Bytes> expected = IconvConvert(text, encoding.iconvName);
  if (expected && HasUnpairedSurrogate(text))
    Fail(encoding.operation, "iconv took a lone surrogate");
  // Also compares the refusals: both converters must give null for the same texts. This runs
  // before the export is called, so a failure here points at the reference and not at the library.
  if (std::strcmp(encoding.iconvName, "UTF-8") == 0 && expected != OwnUtf8(text))
    Fail(encoding.operation, "iconv's UTF-8 differs from the reference converter");
  session.Check(encoding.operation, expected,
                [&] { return encoding.call(session.handle(), text.c_str()); });
}

void RunOne(Session& session, FuzzedDataProvider& input) {
  const RB_HANDLE handle = session.handle();
  switch (input.ConsumeIntegralInRange(0, 10)) {
    case 0:
      RunText(session, input);
      break;
    case 1: {
      // Going through c_str() cuts the data at its first zero byte, so the model's length is the
      // one the export finds. The other string arguments below are cut the same way.
      const std::string data = input.ConsumeRandomLengthString(300).c_str();
      const Bytes stream = Code128Stream(data);
      if (data.find('{') == std::string::npos && DecodeCode128(stream) != data)
        Fail("Code128Auto", "the stream does not read back as the data");
      Bytes expected{0x1D, 0x6B, 0x49, static_cast<uint8_t>(stream.size())};
      expected.insert(expected.end(), stream.begin(), stream.end());
      session.Check("Code128Auto", expected,
                    [&] { return RB_Pos_PrintBarcode_Code128Auto(handle, data.c_str()); });
      break;
    }
    case 2: {
      const auto version = input.ConsumeIntegral<int32_t>();
      const auto level = input.ConsumeIntegral<int32_t>();
      const std::string data = input.ConsumeRandomLengthString(400).c_str();
      // Version and level go out as their low bytes, whatever their value: a version of 257 is
      // expected as 1 and is not refused.
      Bytes expected{0x1D, 0x6B, 0x61, static_cast<uint8_t>(version), static_cast<uint8_t>(level)};
      LE16(expected, static_cast<int32_t>(data.size()));
      Append(expected, data);
      session.Check("PrintQRCode", expected,
                    [&] { return RB_Pos_PrintQRCode(handle, version, level, data.c_str()); });
      break;
    }
    case 3: {
      const auto module = input.ConsumeIntegral<int32_t>();
      const auto level = input.ConsumeIntegral<int32_t>();
      const std::string data = input.ConsumeRandomLengthString(400).c_str();
      // The four commands are checked as one block, so when only some of them would fit, the
      // export must fail and append none.
      Bytes expected;
      GsParenK(expected, {0x31, 0x43, static_cast<uint8_t>(module)});
      // The sum wraps modulo 256: level 1 gives 48, and level 255 gives 302, sent as 46.
      GsParenK(expected, {0x31, 0x45, static_cast<uint8_t>(static_cast<uint8_t>(level) + 47)});
      GsParenKStore(expected, 0x31, data);
      GsParenK(expected, {0x31, 0x51, 0x30});
      session.Check("PrintQRCodeUseEpsonCmd", expected, [&] {
        return RB_Pos_PrintQRCodeUseEpsonCmd(handle, module, level, data.c_str());
      });
      break;
    }
    case 4: {
      int32_t p[6];
      for (int32_t& value : p)
        value = input.ConsumeIntegral<int32_t>();
      const std::string data = input.ConsumeRandomLengthString(400).c_str();
      Bytes expected;
      GsParenK(expected, {0x30, 0x41, static_cast<uint8_t>(p[0])});
      GsParenK(expected, {0x30, 0x42, static_cast<uint8_t>(p[1])});
      GsParenK(expected, {0x30, 0x43, static_cast<uint8_t>(p[2])});
      GsParenK(expected, {0x30, 0x44, static_cast<uint8_t>(p[3])});
      // This command alone has two bytes after its function byte: a fixed 0x30, then the level
      // with 48 added modulo 256.
      GsParenK(expected, {0x30, 0x45, 0x30, static_cast<uint8_t>(static_cast<uint8_t>(p[4]) + 48)});
      GsParenK(expected, {0x30, 0x46, static_cast<uint8_t>(p[5])});
      GsParenKStore(expected, 0x30, data);
      GsParenK(expected, {0x30, 0x51, 0x30});
      session.Check("PrintPDF417BarcodeUseEpsonCmd", expected, [&] {
        return RB_Pos_PrintPDF417BarcodeUseEpsonCmd(handle, p[0], p[1], p[2], p[3], p[4], p[5],
                                                    data.c_str());
      });
      break;
    }
    case 5: {
      int32_t p[7];
      for (int32_t& value : p)
        value = input.ConsumeIntegral<int32_t>();
      const std::string first = input.ConsumeRandomLengthString(200).c_str();
      const std::string second = input.ConsumeRandomLengthString(200).c_str();
      Bytes expected{0x1F, 0x51, 0x02, static_cast<uint8_t>(p[0])};
      BE16(expected, p[1]);
      BE16(expected, static_cast<int32_t>(first.size()));
      // The command's order differs from the argument order: p[3] is sent before p[2], and
      // likewise p[6] before p[5] for the second code.
      expected.push_back(static_cast<uint8_t>(p[3]));
      expected.push_back(static_cast<uint8_t>(p[2]));
      Append(expected, first);
      BE16(expected, p[4]);
      BE16(expected, static_cast<int32_t>(second.size()));
      expected.push_back(static_cast<uint8_t>(p[6]));
      expected.push_back(static_cast<uint8_t>(p[5]));
      Append(expected, second);
      session.Check("PrintDoubleQRCode", expected, [&] {
        return RB_Pos_PrintDoubleQRCode(handle, p[0], p[1], p[2], p[3], first.c_str(), p[4], p[5],
                                        p[6], second.c_str());
      });
      break;
    }
    case 6: {
      const auto start = input.ConsumeIntegral<int32_t>();
      const auto end = input.ConsumeIntegral<int32_t>();
      Bytes expected;
      HorizontalLine(expected, start, end);
      session.Check("PrintHorizontalLine", expected,
                    [&] { return RB_Pos_PrintHorizontalLine(handle, start, end); });
      break;
    }
    case 7: {
      const auto start = input.ConsumeIntegral<int32_t>();
      const auto end = input.ConsumeIntegral<int32_t>();
      const int32_t thickness = TakeThickness(input);
      std::optional<Bytes> expected;
      // Outside this range the expectation stays null and the call must be refused. TakeThickness
      // yields no valid value above 20000, so the loop stays short.
      if (thickness >= 1 && thickness <= 306783378) {
        expected.emplace();
        for (int32_t i = 0; i < thickness; ++i)
          HorizontalLine(*expected, start, end);
      }
      session.Check("PrintHorizontalLineSpecifyThickness", expected, [&] {
        return RB_Pos_PrintHorizontalLineSpecifyThickness(handle, start, end, thickness);
      });
      break;
    }
    case 8: {
      static constexpr int32_t kCounts[] = {-1, INT_MIN, 0, 255, 256, 257, INT_MAX};
      const int32_t count = input.ConsumeBool() ? input.PickValueInArray(kCounts)
                                                : input.ConsumeIntegralInRange<int32_t>(0, 300);
      // The line count is a single byte, so 256 entries cover every count. Entries the input does
      // not reach stay 0.
      std::vector<int32_t> starts(256), ends(256);
      for (size_t i = 0; i < 256 && input.remaining_bytes() > 0; ++i) {
        starts[i] = input.ConsumeIntegral<int16_t>();
        ends[i] = input.ConsumeIntegral<int32_t>();
      }
      std::optional<Bytes> expected;
      if (count >= 0) {
        // Only the low byte counts: 257 means one line, INT_MAX means 255, and 256 means none,
        // leaving just the three header bytes. Negative counts are refused instead.
        const auto lines = static_cast<uint8_t>(count);
        expected = Bytes{0x1D, 0x27, lines};
        for (size_t i = 0; i < lines; ++i) {
          LE16(*expected, starts[i]);
          LE16(*expected, ends[i]);
        }
      }
      const bool nullArray = input.ConsumeIntegralInRange(0, 15) == 0;
      // A null array must be refused whatever the count, even when no line would be read from it.
      if (nullArray) expected.reset();
      session.Check("PrintMultipleHorizontalLinesAtOneRow", expected, [&] {
        return RB_Pos_PrintMultipleHorizontalLinesAtOneRow(handle, count, starts.data(),
                                                           nullArray ? nullptr : ends.data());
      });
      break;
    }
    case 9: {
      // Null data is refused by every symbol export.
      session.Check("null data", std::nullopt,
                    [&] { return RB_Pos_PrintBarcode_Code128Auto(handle, nullptr); });
      session.Check("null data", std::nullopt,
                    [&] { return RB_Pos_PrintQRCodeUseEpsonCmd(handle, 1, 1, nullptr); });
      session.Check("null text", std::nullopt,
                    [&] { return RB_Pos_PrintTextInUTF8(handle, nullptr); });
      break;
    }
    default:
      // Emptying the buffer lets later calls of the same input succeed again once earlier ones
      // have filled it.
      if (RB_Port_ClearMemoryBufferData(handle) != 1) Fail("ClearMemoryBufferData", "failed");
      if (RB_Port_GetMemoryBufferDataLength(handle) != 0)
        Fail("ClearMemoryBufferData", "data left");
      break;
  }
}

}  // namespace

// Input: two bytes choose the buffer's capacity, the rest drives the calls.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // Half of the inputs get at most 64 bytes, so that commands often meet a nearly full buffer; the
  // others have room for long ones.
  const int32_t capacity = input.ConsumeBool() ? input.ConsumeIntegralInRange<int32_t>(1, 64)
                                               : input.ConsumeIntegralInRange<int32_t>(1, 1 << 16);
  const RB_HANDLE handle = RB_Port_OpenMemoryBuffer(capacity);
  if (handle == nullptr) Fail("OpenMemoryBuffer", "no handle");
  Session session(handle, capacity);
  // The limit of 32 bounds the time for one input. Calls share the buffer, so each starts from
  // what the previous ones left.
  for (int calls = 0; calls < 32 && input.remaining_bytes() > 0; ++calls)
    RunOne(session, input);
  // Each input opens its own port, so it has to be closed here or handles would pile up over the
  // run.
  if (RB_Port_Close(handle) != 1) Fail("Close", "failed");
  return 0;
}
