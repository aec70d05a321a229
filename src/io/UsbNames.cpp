/*
 * Parses and builds the names that stand for USB printers, and joins a printer's details into one
 * tab-separated line. Parsing checks the length first, since the fixed field positions read
 * afterwards depend on it.
 */
#include "io/UsbNames.h"

#include <cstdio>

namespace zorvane {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "0x" and four hexadecimal digits at `at`.
bool ParseHexField(const std::string& name, size_t at, int32_t& value) {
  // Indexes up to at + 5 without a bounds check, so the caller must have checked the name's
  // length.
  if (name[at] != '0' || (name[at + 1] != 'x' && name[at + 1] != 'X')) return false;
  value = 0;
  for (size_t i = at + 2; i < at + 6; ++i) {
    const int digit = HexDigit(name[i]);
    if (digit < 0) return false;
    // "0483" runs through 0, 4 and 72 to 1155.
    value = value * 16 + digit;
  }
  return true;
}

}  // namespace

bool ParseVidPidName(const std::string& name, VidPidName& parsed) {
  if (name.size() != kVidPidNameLength && name.size() != kVidPidMiNameLength) return false;
  VidPidName result;
  // The fields start at 4, after "VID:", and at 15, after the 10-character first part, a separator
  // and "PID:".
  if (!ParseHexField(name, 4, result.vid) || !ParseHexField(name, 15, result.pid)) return false;
  if (name.size() == kVidPidMiNameLength) {
    const char tens = name[25];
    const char ones = name[26];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return false;
    result.mi = (tens - '0') * 10 + (ones - '0');
  }
  // Assigned only after every check, so a failed parse leaves the caller's value unchanged.
  parsed = result;
  return true;
}

std::string FormatVidPidName(uint16_t vid, uint16_t pid, int32_t mi) {
  // The longest result fits: 21 characters, ",MI:", up to 10 digits and the terminator make 36.
  char text[40];
  int length = std::snprintf(text, sizeof text, "VID:0x%04X,PID:0x%04X", vid, pid);
  if (mi >= 0) {
    length += std::snprintf(text + length, sizeof text - static_cast<size_t>(length), ",MI:%02d",
                            static_cast<int>(mi));
  }
  return std::string(text);
}

std::string ProductSerialName(const std::string& product, const std::string& serial, int32_t mi) {
  std::string name = product + "\\" + serial;
  if (mi >= 0) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ",MI:%02d", static_cast<int>(mi));
    name += suffix;
  }
  return name;
}

namespace {

// A device's string as one field: no tab or line end of its own.
std::string Field(const std::string& text) {
  std::string field = text;
  for (char& c : field) {
    // Replacing one character by one keeps the separating tabs unambiguous and the line whole.
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return field;
}

}  // namespace

std::string FormatUsbPrinterDetails(const UsbPrinterDetails& details) {
  return Field(details.productSerialName) + '\t' +
         FormatVidPidName(details.vid, details.pid, details.mi) + '\t' +
         Field(details.manufacturer) + '\t' + Field(details.product) + '\t' +
         Field(details.serial) + '\t' + Field(details.devicePath);
}

}  // namespace zorvane
