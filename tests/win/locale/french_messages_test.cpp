// The library's texts are UTF-8 on a system whose messages are not English and whose code
// page is not UTF-8: run by tests/win/run_in_french_locale.sh in a Wine prefix of its own with
// a French locale (code page 1252, where FormatMessageA gives "\xE9" for "é").
#include <gtest/gtest.h>

#include <windows.h>

#include <zorvane/zorvane.h>

#include <string>

namespace {

bool IsUtf8(const std::string& text) {
  return text.empty() || ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                               static_cast<int>(text.size()), nullptr, 0) > 0;
}

std::wstring WideSystemMessage(DWORD code) {
  wchar_t buffer[512] = {};
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       buffer, sizeof buffer / sizeof buffer[0], nullptr);
  return std::wstring(buffer, length);
}

// The set-up itself: without it the other cases would prove nothing.
TEST(FrenchSystem, WineFormatsSystemMessagesInFrenchWithAnAnsiCodePage) {
  const std::wstring message = WideSystemMessage(ERROR_ACCESS_DENIED);
  EXPECT_NE(message.find(L"refus\u00E9"), std::wstring::npos)
      << "the system's messages are not French: run this program through "
         "tests/win/run_in_french_locale.sh, which makes the locale fr_FR.UTF-8 for Wine";
  EXPECT_NE(::GetACP(), static_cast<UINT>(CP_UTF8)) << "the code page is UTF-8: nothing to test";
}

// A folder opened as a device: "CreateFile Z:\...: 5 Accès refusé."
TEST(FrenchSystem, AFailureTextIsUtf8WithTheAccentsEncoded) {
  char temp[MAX_PATH + 1] = {};
  ASSERT_GT(::GetTempPathA(sizeof temp, temp), 0u);
  const std::string folder = temp;
  EXPECT_EQ(RB_Port_OpenLpt(folder.c_str()), nullptr);
  const std::string text = RB_Library_GetLastErrorText();
  EXPECT_TRUE(IsUtf8(text)) << text;
  EXPECT_NE(text.find(": 5 "), std::string::npos) << text;
  EXPECT_NE(text.find("refus\xC3\xA9"), std::string::npos) << "no UTF-8 \"é\" in: " << text;
  EXPECT_EQ(text.find('\xE9'), std::string::npos) << "a code-page \"é\" in: " << text;
}

// Winsock's texts come from the same tables: "10061 Connexion refusée."
TEST(FrenchSystem, ASocketFailureTextIsUtf8) {
  EXPECT_EQ(RB_Port_OpenTcp(nullptr, "127.0.0.1", 9, 3000, 0), nullptr);
  const std::string text = RB_Library_GetLastErrorText();
  EXPECT_TRUE(IsUtf8(text)) << text;
  EXPECT_NE(text.find("10061"), std::string::npos) << text;
  EXPECT_NE(text.find("\xC3\xA9"), std::string::npos) << "no UTF-8 \"é\" in: " << text;
}

}  // namespace
