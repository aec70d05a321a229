// Text and files as the print command takes them: whole files read with a size limit, and
// UTF-8 turned into the UTF-16 the library's encoding functions take.
#pragma once

#include <cstdint>
#include <string>

namespace zvtool {

// Reads all of `path` ("-" is standard input) into `contents`. False with `error` (naming the
// file and the reason) when it cannot be read, is empty or holds more than `limit` bytes; a
// path that is not a regular file (a FIFO, a device, a folder) is refused before it is opened
// for reading, and a file's size is checked before it is read.
bool ReadWholeFile(const std::string& path, size_t limit, std::string& contents,
                   std::string& error);

// Strict UTF-8 to UTF-16: false for malformed, overlong or surrogate sequences and for a zero
// byte (the library's UTF-16 text ends at the first zero); `offset` is then where.
bool Utf8ToUtf16(const std::string& text, std::u16string& out, size_t& offset);

// Strict UTF-8 to code points: false for malformed, overlong or surrogate sequences; `offset`
// is then where. Zero bytes are characters like any other.
bool Utf8ToCodePoints(const std::string& text, std::u32string& out, size_t& offset);

// One code point as UTF-8.
std::string CodePointToUtf8(char32_t code);

}  // namespace zvtool
