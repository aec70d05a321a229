// Windows: zorvane.ini in the zorvane folder of the user's temporary folder, through the
// private-profile functions.
#include <windows.h>

#include "handle/UsbSettingsFile.h"
#include "util/debug_log.h"

namespace zorvane {
namespace {

constexpr char kFileName[] = "zorvane.ini";
constexpr char kSection[] = "Port";

// What a private-profile key or value cannot hold: line breaks, and in a key '=' or a leading
// '[' or ';' (a section header or a comment).
bool StorableName(const std::string& name) {
  return !name.empty() && name.find_first_of("\r\n=") == std::string::npos && name[0] != '[' &&
         name[0] != ';';
}

}  // namespace

// When the buffer is too small, GetTempPathA returns the size it needs, which exceeds MAX_PATH and
// is treated as failure. A separator is added only if the folder lacks one.
std::string UsbSettingsFile::FolderPath() {
  char temp[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathA(sizeof temp, temp);
  if (length == 0 || length > MAX_PATH) return std::string();
  std::string folder(temp, length);
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder + "zorvane";
}

// Setting path_ is the last step, so after a failure it stays empty, which Usable, LookUp and
// Store test. The file itself is not created here; the first successful Store does that.
UsbSettingsFile::UsbSettingsFile() {
  const std::string folder = FolderPath();
  if (folder.empty()) {
    debug::Printf("zorvane.ini: no temporary folder; the settings file is not used\n");
    return;
  }
  if (!::CreateDirectoryA(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
    debug::Printf("zorvane.ini: cannot create %s (error %lu); the settings file is not used\n",
                  folder.c_str(), static_cast<unsigned long>(::GetLastError()));
    return;
  }
  // The full path matters: the private-profile functions look for a bare file name in the Windows
  // folder.
  path_ = folder + "\\" + kFileName;
}

UsbSettingsFile::~UsbSettingsFile() = default;

bool UsbSettingsFile::Usable() const {
  return !path_.empty();
}

std::string UsbSettingsFile::LookUp(const std::string& name) const {
  // Refuses the same names as Store, so only keys that Store could have written are asked for.
  if (path_.empty() || !StorableName(name)) return std::string();
  char value[kMaxValueLength + 1] = {};
  // The length excludes the terminator, so up to 299 characters fit; a missing key gives the empty
  // default.
  const DWORD length =
      ::GetPrivateProfileStringA(kSection, name.c_str(), "", value, sizeof value, path_.c_str());
  return std::string(value, length);
}

bool UsbSettingsFile::Store(const std::string& name, const std::string& path) {
  if (path_.empty()) return false;
  // A longer path would not fit LookUp's buffer and would come back cut.
  if (!StorableName(name) || path.find_first_of("\r\n") != std::string::npos ||
      path.size() > kMaxValueLength) {
    debug::Printf("zorvane.ini: the name or path cannot be stored in the settings file\n");
    return false;
  }
  return ::WritePrivateProfileStringA(kSection, name.c_str(), path.c_str(), path_.c_str()) != 0;
}

}  // namespace zorvane
