#include "io/win/WinError.h"

#include <utility>

#include "util/debug_log.h"
#include "util/last_error.h"
#include "util/wide_text.h"

namespace zorvane {

std::string SystemMessage(DWORD code) {
  // In the user's language, as UTF-8 whatever the code page is.
  wchar_t buffer[512];
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       buffer, static_cast<DWORD>(sizeof buffer / sizeof buffer[0]), nullptr);
  std::string text = Utf8FromWide(buffer, length);
  // The system's texts end in "\r\n" (sometimes after a space); the caller places line ends.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
}

void ReportWinError(const char* call, const std::string& target, DWORD code) {
  std::string text = call;
  if (!target.empty()) text += " " + target;
  text += ": " + std::to_string(code) + " " + SystemMessage(code);
  debug::Printf("%s\n", text.c_str());
  last_error::Set(ErrorCodeOfWindowsError(code), std::move(text), static_cast<int>(code));
}

}  // namespace zorvane
