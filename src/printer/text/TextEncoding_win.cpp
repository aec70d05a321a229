// Windows: the conversions go through the system's code pages (no iconv there).
#include <windows.h>

#include <climits>
#include <cstring>
#include <new>

#include "printer/text/TextEncoding.h"
#include "util/debug_log.h"
#include "util/last_error.h"

namespace zorvane::text {
namespace {

// The code page of each target encoding the library asks for; 0 for an unknown name.
UINT CodePageOf(const char* encoding) {
  struct Entry {
    const char* name;
    UINT codePage;
  };
  static constexpr Entry kCodePages[] = {
      {kGBK, 936}, {kBIG5, 950}, {kEUCKR, 949}, {kShiftJIS, 932}, {kUTF8, CP_UTF8},
  };
  for (const Entry& entry : kCodePages) {
    if (std::strcmp(entry.name, encoding) == 0) return entry.codePage;
  }
  return 0;
}

}  // namespace

std::optional<std::string> ConvertFromUtf16(const char16_t* text, const char* targetEncoding) {
  if (text == nullptr || targetEncoding == nullptr) return std::nullopt;
  const UINT codePage = CodePageOf(targetEncoding);
  if (codePage == 0) {
    last_error::Set(ErrorCode::kNotSupported,
                    std::string("no converter from UTF-16 to ") + targetEncoding);
    return std::nullopt;
  }
  size_t units = 0;
  while (text[units] != 0)
    ++units;
  if (units == 0) return std::string();
  if (units > static_cast<size_t>(INT_MAX / 4)) {
    last_error::Set(ErrorCode::kBadArgument, "the text is too long to convert");
    return std::nullopt;
  }

  // A character with no form in the target fails the conversion as a whole, as on every
  // platform: no best-fit substitutes, no default character, no invalid UTF-16 in UTF-8.
  const bool utf8 = codePage == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  const auto* wide = reinterpret_cast<const wchar_t*>(text);
  const int capacity = static_cast<int>(4 * units);
  std::string output;
  try {
    output.resize(static_cast<size_t>(capacity));
  } catch (const std::bad_alloc&) {
    last_error::Set(ErrorCode::kOutOfMemory, "out of memory");
    return std::nullopt;
  }
  BOOL usedDefault = FALSE;
  const int written =
      ::WideCharToMultiByte(codePage, flags, wide, static_cast<int>(units), output.data(), capacity,
                            nullptr, utf8 ? nullptr : &usedDefault);
  if (written <= 0 || usedDefault) {
    const DWORD error = written <= 0 ? ::GetLastError() : ERROR_NO_UNICODE_TRANSLATION;
    debug::Printf("WideCharToMultiByte failed to convert str to %s. error %lu\r\n", targetEncoding,
                  static_cast<unsigned long>(error));
    last_error::Set(
        ErrorCode::kConversionFailed,
        std::string("the text cannot be converted to ") + targetEncoding +
            (error == ERROR_NO_UNICODE_TRANSLATION ? ": a character has no form in it" : ""));
    return std::nullopt;
  }
  output.resize(static_cast<size_t>(written));
  return output;
}

}  // namespace zorvane::text
