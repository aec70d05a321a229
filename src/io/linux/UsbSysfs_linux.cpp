/*
 * Finds USB printer interfaces by walking sysfs and reports their node paths, folders, identifiers
 * and interface numbers. A search can start from the usbmisc class folder, from a device path or
 * from the folder of one USB device; the first two end in Describe, which rejects an interface
 * that is not of the printer class. Attribute files are read through ReadAttribute, which bounds
 * their size, and the text and number readers check the contents on top of that. Nothing is
 * cached: roots, folders and attributes are read again on each call, so a device unplugged midway
 * simply drops out.
 */
#include "io/linux/UsbSysfs_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace zorvane::usb_sysfs {
namespace {

namespace fs = std::filesystem;

// The character-device major of the kernel's USB class drivers, usblp among them.
constexpr unsigned kUsbMajor = 180;
// Longest attribute read; string descriptors are far shorter.
constexpr size_t kAttributeLimit = 4096;
// The USB class code for printers, compared with bInterfaceClass, which sysfs writes in
// hexadecimal.
constexpr uint32_t kPrinterClass = 0x07;

// An unset or empty variable gives the standard root, and so does a set-user-ID program, where
// secure_getenv returns null. Trailing slashes are dropped because callers append "/usb/" and
// compare prefixes: "/tmp/dev//" becomes "/tmp/dev", while a lone "/" stays.
std::string RootFromEnvironment(const char* variable, const char* standard) {
  const char* value = secure_getenv(variable);
  std::string root = value != nullptr && *value != '\0' ? value : standard;
  while (root.size() > 1 && root.back() == '/')
    root.pop_back();
  return root;
}

// "lp" followed by 1 to 9 digits; its number.
bool ParseNodeName(const std::string& name, uint32_t& number) {
  // At most 9 digits keeps the number at 999999999 or below, so the sum in the loop cannot
  // overflow 32 bits. "lp10" gives 10; "lp" and "lp1a" are refused.
  if (name.size() < 3 || name.size() > 11 || name.compare(0, 2, "lp") != 0) return false;
  number = 0;
  for (size_t i = 2; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    number = number * 10 + static_cast<uint32_t>(name[i] - '0');
  }
  return true;
}

// Uses the error-code overloads, so nothing is thrown: a missing folder gives an empty list, and a
// failure midway gives the names read so far. The order is whatever the file system returns, hence
// the sorting in the callers.
std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  return names;
}

// The whole attribute, up to the limit; false when it cannot be read or is longer.
bool ReadAttribute(const std::string& path, std::string& contents, bool& absent) {
  absent = false;
  // O_NONBLOCK keeps the open from hanging should the path be a FIFO; the check below then turns
  // away anything but a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Only a missing file or folder counts as absent; a permission error, for one, does not, and
    // ReadText reports the two differently.
    absent = errno == ENOENT || errno == ENOTDIR;
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  contents.clear();
  char buffer[512];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    contents.append(buffer, static_cast<size_t>(n));
    // Tested after the append, so exactly 4096 bytes still pass and the string never grows more
    // than one buffer beyond the limit.
    if (contents.size() > kAttributeLimit) {
      ok = false;
      break;
    }
  }
  ::close(fd);
  return ok;
}

// Length of the UTF-8 sequence starting at `at`, or 0 when it is not a valid one.
size_t Utf8SequenceLength(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t code = 0;
  // The lead byte ranges already exclude 0xC0 and 0xC1, which could only start overlong forms, and
  // those above 0xF4, which lie beyond Unicode. For C3 A9 the lead leaves 3, and the loop below
  // makes it (3 << 6) | 0x29 = 0xE9.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(at + i) & 0x3Fu);
  }
  // Catches what the lead byte alone cannot: E0 80 80 has the right shape but decodes to 0, which
  // is below 0x800 and so overlong.
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (overlong || surrogate || code > 0x10FFFF) return 0;
  return length;
}

// Control characters fail too, tab and newline included, so ReadText has to cut the text at the
// line end before calling this.
bool IsCleanUtf8(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x20 || c == 0x7F) return false;
    const size_t length = Utf8SequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// Accepts one number with blanks around it and nothing else; `value` changes only on success. In
// base 16 "04b8\n" gives 1208, in base 10 " 2\n" gives 2.
bool ParseNumber(const std::string& path, int base, uint32_t& value) {
  std::string text;
  bool absent = false;
  if (!ReadAttribute(path, text, absent)) return false;
  const size_t first = text.find_first_not_of(" \t");
  const size_t last = text.find_last_not_of(" \t\n");
  if (first == std::string::npos || last < first) return false;
  const std::string digits = text.substr(first, last - first + 1);
  // Ten characters are enough for the largest 32-bit value, 4294967295. Signs are refused here
  // because strtoull would accept "-1" and wrap it to a huge number.
  if (digits.size() > 10 || digits[0] == '-' || digits[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long parsed = std::strtoull(digits.c_str(), &end, base);
  if (errno != 0 || end == digits.c_str() || *end != '\0' || parsed > UINT32_MAX) return false;
  value = static_cast<uint32_t>(parsed);
  return true;
}

// Counts the interface folders ("1-1:1.0") of a device, for sysfs trees without
// bNumInterfaces.
uint32_t CountInterfaces(const fs::path& deviceDir) {
  // The colon matters: it keeps out devices plugged in below this one, so for "1-1" the folder
  // "1-1:1.0" counts and "1-1.2" does not.
  const std::string prefix = deviceDir.filename().string() + ":";
  uint32_t count = 0;
  for (const std::string& name : FolderEntries(deviceDir)) {
    if (name.compare(0, prefix.size(), prefix) == 0) ++count;
  }
  return count;
}

// Builds its answer in a local record and moves it to `info` at the end, so a false return leaves
// `info` as it was. A missing link or another interface class fails the call; unreadable
// identifiers only leave hasIds unset.
bool Describe(const std::string& nodeName, PrinterInterface& info) {
  const fs::path entry = fs::path(SysfsRoot()) / "class" / "usbmisc" / nodeName;
  std::error_code error;
  // "device" is a link to the interface's folder. It has to be resolved before parent_path is
  // taken, since the parent of the link itself would be the class entry, not the USB device.
  const fs::path interfaceDir = fs::canonical(entry / "device", error);
  if (error) return false;
  uint32_t interfaceClass = 0;
  if (!ReadHex((interfaceDir / "bInterfaceClass").string(), interfaceClass) ||
      interfaceClass != kPrinterClass) {
    return false;
  }
  const fs::path deviceDir = interfaceDir.parent_path();
  PrinterInterface result;
  result.nodeName = nodeName;
  result.nodePath = DevRoot() + "/usb/" + nodeName;
  result.interfaceDir = interfaceDir.string();
  result.deviceDir = deviceDir.string();
  uint32_t vid = 0;
  uint32_t pid = 0;
  if (ReadHex((deviceDir / "idVendor").string(), vid) &&
      ReadHex((deviceDir / "idProduct").string(), pid) && vid <= 0xFFFF && pid <= 0xFFFF) {
    result.hasIds = true;
    result.vid = static_cast<uint16_t>(vid);
    result.pid = static_cast<uint16_t>(pid);
  }
  uint32_t interfaces = 0;
  if (!ReadDecimal((deviceDir / "bNumInterfaces").string(), interfaces)) {
    interfaces = CountInterfaces(deviceDir);
  }
  uint32_t number = 0;
  // The interface number is stored just for devices with more than one interface: of two
  // interfaces, the one whose bInterfaceNumber reads "01" gets mi 1, while a sole interface keeps
  // the default.
  if (interfaces > 1 && ReadHex((interfaceDir / "bInterfaceNumber").string(), number) &&
      number <= 0xFF) {
    result.mi = static_cast<int32_t>(number);
  }
  info = std::move(result);
  return true;
}

}  // namespace

std::string SysfsRoot() {
  return RootFromEnvironment("ZORVANE_SYSFS_ROOT", "/sys");
}

std::string DevRoot() {
  return RootFromEnvironment("ZORVANE_DEV_ROOT", "/dev");
}

// Takes the first line only, and sets `value` only when the result is kValid. Text that is too
// long, unreadable or not UTF-8 is kMalformed; kAbsent is kept for a file that is not there.
Text ReadText(const std::string& path, std::string& value) {
  std::string contents;
  bool absent = false;
  if (!ReadAttribute(path, contents, absent)) return absent ? Text::kAbsent : Text::kMalformed;
  const size_t end = contents.find('\n');
  if (end != std::string::npos) contents.resize(end);
  if (!IsCleanUtf8(contents)) return Text::kMalformed;
  value = std::move(contents);
  return Text::kValid;
}

bool ReadHex(const std::string& path, uint32_t& value) {
  return ParseNumber(path, 16, value);
}

bool ReadDecimal(const std::string& path, uint32_t& value) {
  return ParseNumber(path, 10, value);
}

std::vector<PrinterInterface> ListPrinterInterfaces() {
  std::vector<std::pair<uint32_t, std::string>> nodes;
  for (std::string& name : FolderEntries(fs::path(SysfsRoot()) / "class" / "usbmisc")) {
    uint32_t number = 0;
    if (ParseNodeName(name, number)) nodes.emplace_back(number, std::move(name));
  }
  // Pairs compare by number first, so lp2 comes before lp10, which sorting by name would reverse.
  std::sort(nodes.begin(), nodes.end());
  std::vector<PrinterInterface> found;
  for (const auto& node : nodes) {
    PrinterInterface info;
    if (Describe(node.second, info)) found.push_back(std::move(info));
  }
  return found;
}

// A path of the form DevRoot()/usb/lpN is answered from sysfs by its name alone, without looking
// at the node. Other paths go by device number, so `nodePath` in the result is the usual node
// path, not the alias passed in.
bool FindPrinterInterface(const std::string& devicePath, PrinterInterface& found) {
  const std::string folder = DevRoot() + "/usb/";
  uint32_t number = 0;
  if (devicePath.compare(0, folder.size(), folder) == 0) {
    const std::string nodeName = devicePath.substr(folder.size());
    if (ParseNodeName(nodeName, number)) return Describe(nodeName, found);
  }
  // Another name of a usblp node (a link to it): match the device number.
  struct stat info {};
  // stat follows links, so an alias yields the numbers of the node it points to. The major is
  // checked before the scan to turn away other character devices early.
  if (::stat(devicePath.c_str(), &info) != 0 || !S_ISCHR(info.st_mode) ||
      major(info.st_rdev) != kUsbMajor) {
    return false;
  }
  // Sysfs writes "dev" as major:minor in decimal, so a node with major 180 and minor 0 is looked
  // up as "180:0".
  const std::string wanted =
      std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev));
  const fs::path classDir = fs::path(SysfsRoot()) / "class" / "usbmisc";
  for (const std::string& name : FolderEntries(classDir)) {
    std::string dev;
    if (!ParseNodeName(name, number) ||
        ReadText((classDir / name / "dev").string(), dev) != Text::kValid) {
      continue;
    }
    if (dev == wanted) return Describe(name, found);
  }
  return false;
}

// Goes from a device down to its nodes, the reverse of Describe. `deviceName` must be the name
// sysfs uses for the device, such as "1-1", because it forms the prefix of the interface folders.
std::vector<PrinterNode> PrinterNodesOfDevice(const std::string& deviceDir,
                                              const std::string& deviceName, size_t limit) {
  const std::string prefix = deviceName + ":";
  uint32_t interfaces = 0;
  if (!ReadDecimal(deviceDir + "/bNumInterfaces", interfaces)) {
    interfaces = CountInterfaces(deviceDir);
  }
  std::vector<std::pair<uint32_t, std::string>> nodes;
  for (const std::string& name : FolderEntries(deviceDir)) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const fs::path interfaceDir = fs::path(deviceDir) / name;
    uint32_t interfaceClass = 0;
    uint32_t number = 0;
    // Unlike in Describe, an unreadable interface number drops the interface here, as the nodes
    // are sorted by it.
    if (!ReadHex((interfaceDir / "bInterfaceClass").string(), interfaceClass) ||
        interfaceClass != kPrinterClass ||
        !ReadHex((interfaceDir / "bInterfaceNumber").string(), number) || number > 0xFF) {
      continue;
    }
    for (const std::string& node : FolderEntries(interfaceDir / "usbmisc")) {
      uint32_t nodeNumber = 0;
      if (ParseNodeName(node, nodeNumber)) nodes.emplace_back(number, DevRoot() + "/usb/" + node);
    }
  }
  std::sort(nodes.begin(), nodes.end());
  std::vector<PrinterNode> found;
  for (auto& node : nodes) {
    // The limit is applied after sorting, so the nodes with the lowest interface numbers are the
    // ones kept; a limit of 0 gives an empty list.
    if (found.size() == limit) break;
    PrinterNode printer;
    printer.path = std::move(node.second);
    printer.mi = interfaces > 1 ? static_cast<int32_t>(node.first) : -1;
    found.push_back(std::move(printer));
  }
  return found;
}

}  // namespace zorvane::usb_sysfs
