// Conversion of callers' UTF-16 text into the byte encodings that printers expect. Shared by
// the receipt, label and page-mode text commands.
#pragma once

#include <optional>
#include <string>

namespace zorvane::text {

// Target encoding names, exactly as the converter is asked for them.
inline constexpr const char kGBK[] = "GBK";
inline constexpr const char kBIG5[] = "BIG5";
inline constexpr const char kEUCKR[] = "EUC-KR";
inline constexpr const char kShiftJIS[] = "SHIFT-JIS";
inline constexpr const char kUTF8[] = "UTF-8";

// The source encoding of every conversion: the library's 16-bit wide characters.
inline constexpr const char kSourceEncoding[] = "UTF-16LE";

// Converts the zero-terminated UTF-16 `text` to `targetEncoding` as a whole. Returns the
// converted bytes (no terminator), or nothing when the text is null, the converter does not
// know the target, memory runs out, or any character has no form in the target (nothing is
// replaced or dropped). Conversion failures are reported on the debug channel.
std::optional<std::string> ConvertFromUtf16(const char16_t* text, const char* targetEncoding);

}  // namespace zorvane::text
