// Callers' text on arbitrary bytes: the UTF-8 decoder and the code-page conversion must accept
// or refuse, never read past the text; what they accept must convert back to the same code
// points, one byte per character, and a conversion into a given code page must hold in it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "printer/text/CodePages.h"
#include "util/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zorvane;
  if (size == 0) return 0;
  // The first byte picks the code page (or the automatic choice); the rest is the text.
  const int pick = data[0] % (text::kCodePageCount + 1);
  const text::CodePageTable* forced = pick == 0 ? nullptr : &text::kCodePageTables[pick - 1];
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::u32string codes;
  size_t offset = 0;
  if (!DecodeUtf8(input, codes, offset)) {
    if (offset > input.size()) std::abort();
    return 0;
  }
  std::string again;
  for (const char32_t code : codes)
    AppendUtf8(again, code);
  if (again != input) std::abort();  // strict UTF-8 has one form per text
  const auto converted = text::ToCodePage(codes, forced);
  if (!converted) return 0;
  if (converted->bytes.size() != codes.size()) std::abort();
  if (forced != nullptr && converted->page != forced) std::abort();
  for (size_t i = 0; i < codes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(converted->bytes[i]);
    const char32_t back = byte < 0x80 ? byte : converted->page->upper[byte - 0x80];
    if (back != codes[i]) std::abort();
  }
  return 0;
}
