#include "io/linux/PortEnumerators_linux.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <tuple>
#include <vector>

#include "io/enum/NameList.h"

namespace zorvane {
namespace {

namespace fs = std::filesystem;

std::mutex& RootMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::string& Root() {
  static auto* root = new std::string;
  return *root;
}

fs::path SysfsPath(const char* path) {
  std::lock_guard<std::mutex> lock(RootMutex());
  return fs::path(Root() + path);
}

// The entry names of a sysfs class folder; none when it cannot be read.
std::vector<std::string> ClassEntries(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  return names;
}

// Name order with the trailing number compared as a number: ttyS2 before ttyS10.
bool NaturalLess(const std::string& a, const std::string& b) {
  auto split = [](const std::string& name) {
    size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])) != 0)
      --digits;
    const std::string number = name.substr(digits);
    // Leading zeros and lengths beyond any port number: compare by length, then text.
    return std::make_tuple(name.substr(0, digits), number.size(), number);
  };
  auto sa = split(a);
  auto sb = split(b);
  const auto& [prefixA, lengthA, numberA] = sa;
  const auto& [prefixB, lengthB, numberB] = sb;
  if (prefixA != prefixB) return prefixA < prefixB;
  if (lengthA != lengthB) return lengthA < lengthB;
  return numberA < numberB;
}

int32_t WriteList(std::vector<std::string> names, char* nameList, int32_t listSize,
                  int32_t* neededSize) {
  std::sort(names.begin(), names.end(), NaturalLess);
  NameListWriter writer(nameList, listSize);
  for (const std::string& name : names)
    writer.Add("/dev/" + name);
  return writer.Finish(neededSize);
}

// The serial core's UART type of a tty; -1 when it has none (not a serial-core port).
int UartType(const fs::path& entry) {
  std::ifstream in(entry / "type");
  int type = -1;
  if (!(in >> type)) return -1;
  return type;
}

}  // namespace

void SetSysfsRootForTesting(const std::string& root) {
  std::lock_guard<std::mutex> lock(RootMutex());
  Root() = root;
}

int32_t KTComEnumerator_linux::Enumerate(char* nameList, int32_t listSize, int32_t* neededSize) {
  const fs::path folder = SysfsPath("/sys/class/tty");
  std::vector<std::string> present;
  for (const std::string& name : ClassEntries(folder)) {
    const fs::path entry = folder / name;
    std::error_code error;
    if (!fs::exists(entry / "device", error)) continue;  // virtual terminals, ptmx, console
    if (UartType(entry) == 0) continue;                  // no UART behind this port
    present.push_back(name);
  }
  return WriteList(std::move(present), nameList, listSize, neededSize);
}

int32_t KTLptEnumerator_linux::Enumerate(char* nameList, int32_t listSize, int32_t* neededSize) {
  std::vector<std::string> present;
  for (const std::string& name : ClassEntries(SysfsPath("/sys/class/printer"))) {
    if (name.compare(0, 2, "lp") == 0) present.push_back(name);
  }
  return WriteList(std::move(present), nameList, listSize, neededSize);
}

}  // namespace zorvane
