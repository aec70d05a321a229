/*
 * Compares the start of a file with the signatures of common formats and returns a phrase for
 * messages, or null when none fits. Input shorter than a signature simply does not match.
 */
#include "StreamKind.h"

#include <cstdint>

namespace zvtool {
namespace {

bool StartsWith(const std::string& text, const std::string& prefix, size_t at = 0) {
  // The size test comes first because compare throws when `at` lies beyond the end.
  return text.size() >= at + prefix.size() && text.compare(at, prefix.size(), prefix) == 0;
}

uint32_t Little32(const std::string& text, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i)
    value |= static_cast<uint32_t>(static_cast<unsigned char>(text[at + i])) << (8 * i);
  return value;
}

// "BM" starts text too: a BMP also has one of the known info-header sizes at byte 14.
bool IsBmp(const std::string& head) {
  // The size field takes bytes 14 to 17, hence at least 18 bytes; 28 00 00 00 there reads as 40.
  if (!StartsWith(head, "BM") || head.size() < 18) return false;
  const uint32_t infoSize = Little32(head, 14);
  return infoSize == 12 || infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 ||
         infoSize == 124;
}

}  // namespace

const char* NonStreamFormat(const std::string& head) {
  if (StartsWith(head, std::string("\x89PNG\r\n\x1a\n", 8))) return "a PNG image";
  if (StartsWith(head, "\xff\xd8\xff")) return "a JPEG image";
  if (StartsWith(head, "GIF87a") || StartsWith(head, "GIF89a")) return "a GIF image";
  if (IsBmp(head)) return "a BMP image";
  // The explicit length keeps the zero byte, at which a plain literal would end.
  if (StartsWith(head, std::string("II*\0", 4)) || StartsWith(head, std::string("MM\0*", 4))) {
    return "a TIFF image";
  }
  if (StartsWith(head, "RIFF") && StartsWith(head, "WEBP", 8)) return "a WebP image";
  if (StartsWith(head, "%PDF-")) return "a PDF document";
  if (StartsWith(head, "%!PS")) return "a PostScript document";
  if (StartsWith(head, "PK\x03\x04")) return "a ZIP archive";
  if (StartsWith(head, "\x1f\x8b")) return "a gzip archive";
  // Split because E and F are hex digits and would be read as part of the \x7f escape.
  if (StartsWith(head,
                 "\x7f"
                 "ELF"))
    return "a program";
  return nullptr;
}

}  // namespace zvtool
