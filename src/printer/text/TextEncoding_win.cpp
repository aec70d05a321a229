// Windows: no iconv there, so the text is converted as iconv converts it on the build machine
// (the Linux build's converter): through tables generated from that iconv for the double-byte
// encodings, and by rule for UTF-8. The system's code pages map thousands of characters
// differently and are not used.
#include <cctype>
#include <cerrno>
#include <new>
#include <stdexcept>

#include "printer/text/CodeTables.h"
#include "printer/text/ConversionReport.h"
#include "printer/text/TextEncoding.h"

namespace zorvane::text {
namespace {

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// iconv takes encoding names in any letter case.
bool SameName(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (std::toupper(static_cast<unsigned char>(*a)) !=
        std::toupper(static_cast<unsigned char>(*b)))
      return false;
  }
  return *a == *b;
}

// The target of a conversion: UTF-8, or a double-byte encoding's table.
struct Target {
  bool utf8 = false;
  const CodeTable* table = nullptr;
};

bool FindTarget(const char* encoding, Target& target) {
  if (SameName(encoding, kUTF8)) {
    target.utf8 = true;
    return true;
  }
  for (size_t i = 0; i < kCodeTableCount; ++i) {
    if (SameName(encoding, kCodeTables[i].encoding)) {
      target.table = &kCodeTables[i];
      return true;
    }
  }
  return false;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// Appends the form of `codePoint` in the table's encoding; false when it has none.
bool AppendForm(std::string& out, const CodeTable& table, char32_t codePoint) {
  if (codePoint >= 0x10000) return IsSilent(table, codePoint);
  const int form = FormOf(table, static_cast<char16_t>(codePoint));
  if (form < 0) return false;
  if (form >= 0x100) out += static_cast<char>(form >> 8);
  out += static_cast<char>(form & 0xFF);
  return true;
}

// Converts the `units` code units of `text` into `out` from the first to the last, stopping at
// the first that iconv stops at; returns 0 or iconv's error number there: EILSEQ for a
// character without a form, a lone low surrogate or a high one followed by anything but a low
// one, EINVAL for a high surrogate that ends the text.
int Convert(const char16_t* text, size_t units, const Target& target, std::string& out) {
  for (size_t i = 0; i < units; ++i) {
    char32_t codePoint = text[i];
    if (IsHighSurrogate(text[i])) {
      if (i + 1 == units) return EINVAL;
      if (!IsLowSurrogate(text[i + 1])) return EILSEQ;
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsLowSurrogate(text[i])) {
      return EILSEQ;
    }
    if (target.utf8)
      AppendUtf8(out, codePoint);
    else if (!AppendForm(out, *target.table, codePoint))
      return EILSEQ;
  }
  return 0;
}

}  // namespace

std::optional<std::string> ConvertFromUtf16(const char16_t* text, const char* targetEncoding) {
  if (text == nullptr || targetEncoding == nullptr) return std::nullopt;
  Target target;
  if (!FindTarget(targetEncoding, target)) {
    ReportNoConverter(targetEncoding);
    return std::nullopt;
  }
  size_t units = 0;
  while (text[units] != 0)
    ++units;
  try {
    std::string output;
    // Three bytes per code unit at most (UTF-8; a surrogate pair gives four for two units).
    output.reserve(target.utf8 ? 3 * units : 2 * units);
    const int error = Convert(text, units, target, output);
    if (error != 0) {
      ReportFailedConversion(targetEncoding, error);
      return std::nullopt;
    }
    return output;
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    return std::nullopt;
  } catch (const std::length_error&) {
    ReportOutOfMemory();
    return std::nullopt;
  }
}

}  // namespace zorvane::text
