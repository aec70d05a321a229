// The RB_Pos_PrintTextIn* exports: UTF-16 or UTF-8 text converted to the encoding the printer
// expects and sent as it is (selecting the printer's multi-byte mode and encoding is the
// caller's job), and text in the printer's single-byte code pages, which the library selects.
#include <cstring>

#include "exports/PosCommandExport.h"
#include "printer/text/CodePages.h"
#include "printer/text/TextEncoding.h"
#include "util/utf8.h"

using namespace zorvane;

namespace {

// Converts the whole text, then writes all converted bytes (no terminator) in one write. A text
// with a character the encoding lacks sends nothing.
int PrintConverted(RB_HANDLE handle, const char16_t* text, const char* encoding) {
  if (text == nullptr) return Refused(0, "text is null");
  return PosOperation(handle, [&](KTPortHandle& h) {
    const std::optional<std::string> bytes = text::ConvertFromUtf16(text, encoding);
    return bytes && h.PosPrinter().SendCommand(std::string_view(*bytes));
  });
}

// The code points of UTF-8 `text`; nothing, with the failure recorded, for text that is not
// UTF-8.
std::optional<std::u32string> Utf8Codes(const char* text) {
  std::u32string codes;
  size_t offset = 0;
  if (!DecodeUtf8(text, codes, offset)) {
    last_error::Set(ErrorCode::kBadArgument,
                    "the text is not UTF-8 (at byte " + std::to_string(offset) + ")");
    return std::nullopt;
  }
  return codes;
}

std::optional<std::u32string> Utf16Codes(const char16_t* text) {
  std::u32string codes;
  size_t offset = 0;
  if (!DecodeUtf16(text, codes, offset)) {
    last_error::Set(ErrorCode::kBadArgument,
                    "the text has an unpaired surrogate (at unit " + std::to_string(offset) + ")");
    return std::nullopt;
  }
  return codes;
}

// The code page a caller names: 0 for the automatic choice (null), else one of the tables.
bool NamedCodePage(int32_t number, const text::CodePageTable** page) {
  *page = nullptr;
  if (number == 0) return true;
  *page = text::FindCodePage(number);
  if (*page != nullptr) return true;
  last_error::Set(ErrorCode::kBadArgument, "code page " + std::to_string(number) +
                                               " is not one of " + text::CodePageNumbers());
  return false;
}

// Selects the table and prints the text in one write, so that no other thread's command comes
// between the two.
template <typename Decode>
int PrintInCodePage(RB_HANDLE handle, Decode&& decode, const text::CodePageTable* forced) {
  return PosOperation(handle, [&](KTPortHandle& h) {
    const std::optional<std::u32string> codes = decode();
    if (!codes) return false;
    const auto converted = text::ToCodePage(*codes, forced);
    return converted &&
           h.PosPrinter().SendCommand(std::string_view(text::CodePageCommand(*converted)));
  });
}

int PrintUtf8Converted(RB_HANDLE handle, const char* text, const char* encoding) {
  if (text == nullptr) return Refused(0, "text is null");
  return PosOperation(handle, [&](KTPortHandle& h) {
    const auto codes = Utf8Codes(text);
    if (!codes) return false;
    const std::u16string wide = EncodeUtf16(*codes);
    const std::optional<std::string> bytes = text::ConvertFromUtf16(wide.c_str(), encoding);
    return bytes && h.PosPrinter().SendCommand(std::string_view(*bytes));
  });
}

}  // namespace

extern "C" {

int RB_Pos_PrintTextInCodePage(RB_HANDLE handle, const char* text) {
  if (text == nullptr) return Refused(0, "text is null");
  return PrintInCodePage(
      handle, [text] { return Utf8Codes(text); }, nullptr);
}

int RB_Pos_PrintUTF16TextInCodePage(RB_HANDLE handle, const char16_t* text) {
  if (text == nullptr) return Refused(0, "text is null");
  return PrintInCodePage(
      handle, [text] { return Utf16Codes(text); }, nullptr);
}

int RB_Pos_PrintTextInGivenCodePage(RB_HANDLE handle, int32_t code_page, const char* text) {
  if (text == nullptr) return Refused(0, "text is null");
  return Guarded(0, [&] {
    const text::CodePageTable* page = nullptr;
    if (!NamedCodePage(code_page, &page)) return 0;
    return PrintInCodePage(
        handle, [text] { return Utf8Codes(text); }, page);
  });
}

int32_t RB_Pos_ConvertTextToCodePage(const char* text, int32_t code_page, char* buffer,
                                     int32_t buffer_size, int32_t* printer_table) {
  return Guarded<int32_t>(-1, [&]() -> int32_t {
    if (text == nullptr) return Refused(-1, "text is null");
    if (buffer_size < 0 || (buffer == nullptr && buffer_size > 0)) {
      return Refused(-1, "buffer is null or its size negative");
    }
    const text::CodePageTable* page = nullptr;
    if (!NamedCodePage(code_page, &page)) return -1;
    const auto codes = Utf8Codes(text);
    if (!codes) return -1;
    const auto converted = text::ToCodePage(*codes, page);
    if (!converted) return -1;
    if (converted->bytes.size() > static_cast<size_t>(buffer_size)) {
      return Refused(-1, "the buffer is too small for the converted text");
    }
    if (!converted->bytes.empty())
      std::memcpy(buffer, converted->bytes.data(), converted->bytes.size());
    if (printer_table != nullptr) {
      *printer_table = converted->page != nullptr ? converted->page->printerTable : -1;
    }
    return static_cast<int32_t>(converted->bytes.size());
  });
}

int32_t RB_Pos_GetCodePageNumbers(int32_t* numbers, int32_t capacity) {
  return Guarded<int32_t>(0, [&]() -> int32_t {
    for (int32_t i = 0; numbers != nullptr && i < capacity && i < text::kCodePageCount; ++i)
      numbers[i] = text::kCodePageTables[i].number;
    return text::kCodePageCount;
  });
}

int RB_Pos_PrintUTF8TextInGBK(RB_HANDLE handle, const char* text) {
  return PrintUtf8Converted(handle, text, text::kGBK);
}

int RB_Pos_PrintUTF8TextInBIG5(RB_HANDLE handle, const char* text) {
  return PrintUtf8Converted(handle, text, text::kBIG5);
}

int RB_Pos_PrintUTF8TextInEUCKR(RB_HANDLE handle, const char* text) {
  return PrintUtf8Converted(handle, text, text::kEUCKR);
}

int RB_Pos_PrintUTF8TextInShiftJIS(RB_HANDLE handle, const char* text) {
  return PrintUtf8Converted(handle, text, text::kShiftJIS);
}

int RB_Pos_PrintUTF8TextInUTF8(RB_HANDLE handle, const char* text) {
  return PrintUtf8Converted(handle, text, text::kUTF8);
}

int RB_Pos_PrintTextInGBK(RB_HANDLE handle, const char16_t* text) {
  return PrintConverted(handle, text, text::kGBK);
}

int RB_Pos_PrintTextInBIG5(RB_HANDLE handle, const char16_t* text) {
  return PrintConverted(handle, text, text::kBIG5);
}

int RB_Pos_PrintTextInEUCKR(RB_HANDLE handle, const char16_t* text) {
  return PrintConverted(handle, text, text::kEUCKR);
}

int RB_Pos_PrintTextInShiftJIS(RB_HANDLE handle, const char16_t* text) {
  return PrintConverted(handle, text, text::kShiftJIS);
}

int RB_Pos_PrintTextInUTF8(RB_HANDLE handle, const char16_t* text) {
  return PrintConverted(handle, text, text::kUTF8);
}

}  // extern "C"
