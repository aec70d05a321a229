// Text and files as the print command takes them: whole files read with a size limit, and
// UTF-8 turned into the UTF-16 the library's encoding functions take.
#pragma once

#include <cstdint>
#include <string>

namespace zvtool {

// Reads all of `path` ("-" is standard input) into `contents`. False with `error` (naming the
// file and the reason) when it cannot be read or holds more than `limit` bytes.
bool ReadWholeFile(const std::string& path, size_t limit, std::string& contents,
                   std::string& error);

// Strict UTF-8 to UTF-16: false for malformed, overlong or surrogate sequences and for a zero
// byte (the library's UTF-16 text ends at the first zero); `offset` is then where.
bool Utf8ToUtf16(const std::string& text, std::u16string& out, size_t& offset);

}  // namespace zvtool
