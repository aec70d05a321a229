#include "FileChecks.h"

#include <windows.h>

#include <string>

namespace {

std::wstring Wide(const QString& path) {
  return path.toStdWString();
}

}  // namespace

// The attributes and the file type only: a device or a pipe is not read from.
bool IsRegularFile(const QString& path, QString* why) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;  // the job says so
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *why = QStringLiteral("a folder");
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    *why = QStringLiteral("a device");
    return false;
  }
  return true;
}

QString OpenProblem(const QString& path) {
  const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    ::CloseHandle(file);
    return QString();
  }
  const DWORD error = ::GetLastError();
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  QString message = length > 0 ? QString::fromWCharArray(text, static_cast<int>(length)).trimmed()
                               : QStringLiteral("cannot be opened");
  if (text != nullptr) ::LocalFree(text);
  return QStringLiteral("%1 (Windows error %2)").arg(message).arg(error);
}
