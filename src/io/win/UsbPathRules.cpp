#include "io/win/UsbPathRules.h"

#include <cstdio>

#include "io/UsbNames.h"

namespace zorvane {
namespace {

// The digit's value from 0 to 15, or -1 for any other character; 'c' gives 12.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The number in base `base` (10 or 16) right after the first `key` of `path`. False when `key`
// is missing, no digit follows it or the number exceeds `limit`.
bool NumberAfter(const std::string& path, const char* key, int base, uint32_t limit,
                 uint32_t& value) {
  const size_t at = path.find(key);
  if (at == std::string::npos) return false;
  size_t i = at + std::char_traits<char>::length(key);
  value = 0;
  bool digits = false;
  for (; i < path.size(); ++i) {
    const int digit = HexValue(path[i]);
    // The first character that is no digit of the base ends the number: "mi_01#6" gives 1, and in
    // base 10 a letter ends it as well.
    if (digit < 0 || digit >= base) break;
    value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
    // Checked after every digit, so the value is at most the limit before the next multiplication
    // and cannot wrap with the limits used here.
    if (value > limit) return false;
    digits = true;
  }
  return digits;
}

std::string Format(const char* format, uint32_t value) {
  char text[24];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string VidSearchText(int32_t vid) {
  // Four is the least width: 0x483 becomes "vid_0483".
  return Format("vid_%04x", static_cast<uint32_t>(vid));
}

std::string PidSearchText(int32_t pid) {
  return Format("pid_%04x", static_cast<uint32_t>(pid));
}

std::string MiSearchText(int32_t mi) {
  char text[24];
  std::snprintf(text, sizeof text, "mi_%02d", static_cast<int>(mi));
  return text;
}

bool PathMatchesVidPid(const std::string& path, int32_t vid, int32_t pid, int32_t mi) {
  if (path.find(VidSearchText(vid)) == std::string::npos) return false;
  if (path.find(PidSearchText(pid)) == std::string::npos) return false;
  // A negative mi accepts any interface, including a path that has no number.
  return mi < 0 || path.find(MiSearchText(mi)) != std::string::npos;
}

std::string FirstPathWithIds(const std::vector<std::string>& paths, int32_t vid, int32_t pid,
                             int32_t mi) {
  for (const std::string& path : paths) {
    if (PathMatchesVidPid(path, vid, pid, mi)) return path;
  }
  return std::string();
}

bool ReadPathIds(const std::string& path, UsbPathIds& ids) {
  uint32_t vid = 0;
  uint32_t pid = 0;
  if (!NumberAfter(path, "vid_", 16, 0xFFFF, vid) || !NumberAfter(path, "pid_", 16, 0xFFFF, pid)) {
    return false;
  }
  int32_t mi = -1;
  // Looked for separately, so that a path without "mi_" succeeds with -1 while one with an
  // unusable number fails.
  if (path.find("mi_") != std::string::npos) {
    uint32_t number = 0;
    if (!NumberAfter(path, "mi_", 10, 99, number)) return false;
    mi = static_cast<int32_t>(number);
  }
  // Stored after all the numbers have been read, so a failure leaves ids unchanged.
  ids.vid = static_cast<uint16_t>(vid);
  ids.pid = static_cast<uint16_t>(pid);
  ids.mi = mi;
  return true;
}

int32_t PathInterfaceNumber(const std::string& path) {
  uint32_t number = 0;
  // Interface numbers are below 256; a longer run of digits is not one.
  if (!NumberAfter(path, "mi_", 10, 255, number)) return -1;
  return static_cast<int32_t>(number);
}

}  // namespace zorvane
