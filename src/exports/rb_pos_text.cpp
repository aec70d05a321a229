// The RB_Pos_PrintTextIn* exports: UTF-16 text converted to the encoding the printer expects
// and sent as it is. Selecting the printer's multi-byte mode and encoding is the caller's job.
#include "exports/PosCommandExport.h"
#include "printer/text/TextEncoding.h"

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

}  // namespace

extern "C" {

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
