// Windows: zorvane.ini in the zorvane folder of the user's temporary folder, through the
// private-profile functions. Everything goes through their wide forms, converted from and to
// the library's UTF-8, and the file is kept in UTF-16 (with the byte-order mark, which makes the
// system keep it so): names and paths of any script survive, whatever the code page is.
#include <windows.h>

#include "handle/UsbSettingsFile.h"
#include "util/debug_log.h"
#include "util/wide_text.h"

namespace zorvane {
namespace {

constexpr wchar_t kFileName[] = L"zorvane.ini";
constexpr wchar_t kSection[] = L"Port";

// What a private-profile key or value cannot hold: line breaks, and in a key '=' or a leading
// '[' or ';' (a section header or a comment).
bool StorableName(const std::string& name) {
  return !name.empty() && name.find_first_of("\r\n=") == std::string::npos && name[0] != '[' &&
         name[0] != ';';
}

std::wstring WideFolderPath() {
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) return std::wstring();
  std::wstring folder(temp, length);
  if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return folder + L"zorvane";
}

// Makes the file UTF-16 with its byte-order mark, which the private-profile functions then
// keep: creates it when missing, and converts one that an earlier version wrote in the code
// page (or one without content).
bool MakeUtf16File(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = ::GetFileSizeEx(file, &size) != 0;
  // A settings file of this library is small; a large one is left as it is.
  constexpr LONGLONG kLargestConverted = 1 << 20;
  std::string bytes(ok && size.QuadPart <= kLargestConverted ? size.QuadPart : 0, '\0');
  DWORD read = 0;
  if (ok && !bytes.empty()) {
    ok = ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
         read == bytes.size();
  }
  const bool utf16 = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                     static_cast<unsigned char>(bytes[1]) == 0xFE;
  if (ok && !utf16 && size.QuadPart <= kLargestConverted) {
    std::wstring text;
    const int units = bytes.empty()
                          ? 0
                          : ::MultiByteToWideChar(CP_ACP, 0, bytes.data(),
                                                  static_cast<int>(bytes.size()), nullptr, 0);
    text.resize(static_cast<size_t>(units > 0 ? units : 0));
    if (!text.empty()) {
      ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                            units);
    }
    text.insert(text.begin(), L'\xFEFF');
    const DWORD length = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    DWORD written = 0;
    ok = ::SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 &&
         ::WriteFile(file, text.data(), length, &written, nullptr) && written == length &&
         ::SetEndOfFile(file);
  }
  ::CloseHandle(file);
  return ok;
}

}  // namespace

std::string UsbSettingsFile::FolderPath() {
  return Utf8FromWide(WideFolderPath());
}

UsbSettingsFile::UsbSettingsFile() {
  const std::wstring folder = WideFolderPath();
  if (folder.empty()) {
    debug::Printf("zorvane.ini: no temporary folder; the settings file is not used\n");
    return;
  }
  if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
    debug::Printf("zorvane.ini: cannot create %s (error %lu); the settings file is not used\n",
                  Utf8FromWide(folder).c_str(), static_cast<unsigned long>(::GetLastError()));
    return;
  }
  const std::wstring path = folder + L"\\" + kFileName;
  if (!MakeUtf16File(path)) {
    debug::Printf("zorvane.ini: cannot create %s (error %lu); the settings file is not used\n",
                  Utf8FromWide(path).c_str(), static_cast<unsigned long>(::GetLastError()));
    return;
  }
  path_ = Utf8FromWide(path);
}

UsbSettingsFile::~UsbSettingsFile() = default;

bool UsbSettingsFile::Usable() const {
  return !path_.empty();
}

std::string UsbSettingsFile::LookUp(const std::string& name) const {
  std::wstring key;
  std::wstring file;
  if (path_.empty() || !StorableName(name) || !WideFromUtf8(name.c_str(), key) ||
      !WideFromUtf8(path_.c_str(), file)) {
    return std::string();
  }
  // Room for kMaxValueLength characters, each at most a surrogate pair; a value longer than
  // the device path fields (only a hand-edited file has one) counts as no entry.
  wchar_t value[2 * kMaxValueLength + 1] = {};
  const DWORD length = ::GetPrivateProfileStringW(kSection, key.c_str(), L"", value,
                                                  2 * kMaxValueLength + 1, file.c_str());
  std::string text = Utf8FromWide(value, length);
  return text.size() <= kMaxValueLength ? text : std::string();
}

bool UsbSettingsFile::Store(const std::string& name, const std::string& path) {
  if (path_.empty()) return false;
  std::wstring key;
  std::wstring value;
  std::wstring file;
  if (!StorableName(name) || path.find_first_of("\r\n") != std::string::npos ||
      path.size() > kMaxValueLength || !WideFromUtf8(name.c_str(), key) ||
      !WideFromUtf8(path.c_str(), value) || !WideFromUtf8(path_.c_str(), file)) {
    debug::Printf("zorvane.ini: the name or path cannot be stored in the settings file\n");
    return false;
  }
  return ::WritePrivateProfileStringW(kSection, key.c_str(), value.c_str(), file.c_str()) != 0;
}

}  // namespace zorvane
