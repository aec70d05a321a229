// Strict UTF-8 and UTF-16 decoding to code points, and UTF-8 encoding: the text exports that
// take UTF-8 refuse what is not UTF-8 rather than guessing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorvane {

// False for malformed, overlong or surrogate sequences, with `offset` the byte where the bad
// sequence starts.
bool DecodeUtf8(std::string_view text, std::u32string& out, size_t& offset);

// The zero-terminated UTF-16 `text` as code points; false for an unpaired surrogate, with
// `offset` its unit.
bool DecodeUtf16(const char16_t* text, std::u32string& out, size_t& offset);

// Zero-terminated UTF-16 for the code points; none of them may be 0.
std::u16string EncodeUtf16(const std::u32string& codes);

void AppendUtf8(std::string& out, char32_t code);

}  // namespace zorvane
