// Writes what the library's text conversion makes of every basic-plane code point, of surrogate
// pairs and broken UTF-16, for each of the five target encodings: one line per text, the bytes
// in hex or the refusal with the error its debug line names. The Linux and the Windows builds of
// this program must write the same file (tests/win/compare_text_plane.sh compares them).
//
//   zorvane-text-plane-dump OUTPUT_FILE
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "printer/text/TextEncoding.h"
#include "util/debug_log.h"

namespace {

using zorvane::text::ConvertFromUtf16;

constexpr char16_t kHighFirst = 0xD800;
constexpr char16_t kLowFirst = 0xDC00;
constexpr char16_t kLowLast = 0xDFFF;

std::u16string Pair(char32_t codePoint) {
  const char32_t offset = codePoint - 0x10000;
  return {static_cast<char16_t>(kHighFirst + (offset >> 10)),
          static_cast<char16_t>(kLowFirst + (offset & 0x3FF))};
}

// The texts besides the single basic-plane code points: supplementary code points as pairs
// (the first and last of every high surrogate's block, every 256th, the tag characters and their
// neighbours), and broken or cut-off pairs alone, after and before other characters.
std::vector<std::u16string> PairTexts() {
  std::vector<std::u16string> texts;
  for (char32_t high = 0; high < 0x400; ++high) {
    texts.push_back(Pair(0x10000 + (high << 10)));
    texts.push_back(Pair(0x10000 + (high << 10) + 0x3FF));
  }
  for (char32_t codePoint = 0x10000; codePoint < 0x110000; codePoint += 0x100)
    texts.push_back(Pair(codePoint + 0x41));
  for (char32_t codePoint = 0xDFFF0; codePoint < 0xE0090; ++codePoint)
    texts.push_back(Pair(codePoint));
  const std::u16string high(1, kHighFirst);
  const std::u16string highLast(1, static_cast<char16_t>(0xDBFF));
  const std::u16string low(1, kLowFirst);
  const std::u16string lowLast(1, kLowLast);
  const std::u16string tag = Pair(0xE0041);
  const std::u16string emoji = Pair(0x1F5A8);
  const std::u16string hangul = u"\uD55C";
  const std::u16string han = u"\u4E2D";
  const std::u16string yen = u"\u00A5";
  for (const std::u16string& other : {std::u16string(u"a"), han, hangul, yen, emoji, tag}) {
    for (const std::u16string& broken : {high, highLast, low, lowLast}) {
      texts.push_back(broken + other);
      texts.push_back(other + broken);
      texts.push_back(other + broken + other);
    }
    texts.push_back(high + high + other);
    texts.push_back(other + emoji + high);
    texts.push_back(other + tag + other);
  }
  texts.push_back(low + high);
  texts.push_back(high + high);
  texts.push_back(std::u16string(3000, u'\u4E2D') + high);
  texts.push_back(std::u16string(3000, u'\uD55C') + high);
  return texts;
}

void AppendHex(std::string& out, const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    out += kDigits[value >> 4];
    out += kDigits[value & 15];
  }
}

void AppendUnits(std::string& out, const std::u16string& text) {
  char unit[8];
  for (size_t i = 0; i < text.size(); ++i) {
    std::snprintf(unit, sizeof unit, i == 0 ? "%04X" : "-%04X", static_cast<unsigned>(text[i]));
    out += unit;
  }
}

// The refusal named by the error of the debug line the conversion wrote, so that both builds'
// lines read alike whatever numbers their C runtimes give the errors.
std::string RefusalOf(const std::vector<std::string>& lines) {
  if (lines.size() != 1) return "!lines:" + std::to_string(lines.size());
  const std::string& line = lines.front();
  const std::string marker = ". errno ";
  const size_t at = line.rfind(marker);
  if (at == std::string::npos) return "!line:" + line.substr(0, line.find_first_of("\r\n"));
  const int error = std::atoi(line.c_str() + at + marker.size());
  if (error == EILSEQ) return "!EILSEQ";
  if (error == EINVAL) return "!EINVAL";
  return "!errno:" + std::to_string(error);
}

// The debug lines of the conversions the current thread runs.
thread_local std::vector<std::string>* tDebugLines = nullptr;

// Appends the line of one converted text and says whether it converted.
bool AppendLine(std::string& out, const char* encoding, const std::u16string& text,
                bool longText = false) {
  std::vector<std::string> lines;
  tDebugLines = &lines;
  const auto converted = ConvertFromUtf16(text.c_str(), encoding);
  tDebugLines = nullptr;
  out += encoding;
  out += ' ';
  if (longText)
    out += "units:" + std::to_string(text.size());
  else
    AppendUnits(out, text);
  out += ' ';
  if (converted)
    AppendHex(out, *converted);
  else
    out += RefusalOf(lines);
  out += '\n';
  return converted.has_value();
}

// The lines of `texts` in order, converted on a few threads: a refusal's debug line is slow
// under Wine (tens of microseconds), and most of the plane is refused by the double-byte
// encodings. `converted[i]` says whether texts[i] converted.
std::string ConvertAll(const char* encoding, const std::vector<std::u16string>& texts,
                       std::vector<char>& converted) {
  constexpr size_t kThreads = 4;
  std::vector<std::string> parts(kThreads);
  converted.assign(texts.size(), 0);
  std::vector<std::thread> threads;
  const size_t share = (texts.size() + kThreads - 1) / kThreads;
  for (size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (size_t i = t * share; i < std::min(texts.size(), (t + 1) * share); ++i)
        converted[i] = AppendLine(parts[t], encoding, texts[i]);
    });
  }
  std::string all;
  for (size_t t = 0; t < kThreads; ++t) {
    threads[t].join();
    all += parts[t];
  }
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FILE\n", argv[0]);
    return 2;
  }
  using namespace zorvane::text;
  const char* const encodings[] = {kGBK, kBIG5, kEUCKR, kShiftJIS, kUTF8};
  std::vector<std::u16string> texts;
  for (char32_t codePoint = 1; codePoint <= 0xFFFF; ++codePoint)
    texts.emplace_back(1, static_cast<char16_t>(codePoint));
  const size_t singles = texts.size();
  for (std::u16string& text : PairTexts())
    texts.push_back(std::move(text));
  zorvane::debug::SetSink([](const std::string& line) {
    if (tDebugLines != nullptr) tDebugLines->push_back(line);
  });
  std::string dump;
  for (const char* encoding : encodings) {
    std::vector<char> converted;
    dump += ConvertAll(encoding, texts, converted);
    // Every code point that has a form, as one text: the forms do not depend on their
    // neighbours.
    std::u16string convertible;
    for (size_t i = 0; i < singles; ++i)
      if (converted[i]) convertible += texts[i];
    AppendLine(dump, encoding, convertible, true);
  }
  zorvane::debug::SetSink(nullptr);
  FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  const bool written = std::fwrite(dump.data(), 1, dump.size(), file) == dump.size();
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
