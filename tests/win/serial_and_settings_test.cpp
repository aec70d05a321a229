// The Windows serial port's settings and the library's settings file on Windows.
#include <gtest/gtest.h>

#include <windows.h>

#include <zorvane/zorvane.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "handle/UsbSettingsFile.h"
#include "io/win/KTComIO_win.h"
#include "util/wide_text.h"

namespace zorvane {
namespace {

// The prefix is what lets CreateFile reach ports above COM9, so a plain COM12 must get it; a name
// that already carries it comes back unchanged, not prefixed twice.
TEST(ComDevicePath, PrefixesPlainNamesAndKeepsDevicePaths) {
  struct Case {
    const char* name;
    const char* path;
  };
  for (const Case& c : {Case{"COM3", "\\\\.\\COM3"}, Case{"COM12", "\\\\.\\COM12"},
                        Case{"\\\\.\\COM7", "\\\\.\\COM7"}}) {
    char path[KTComIO_win::kDevicePathSize] = {};
    ASSERT_TRUE(KTComIO_win::DevicePathOf(c.name, path)) << c.name;
    EXPECT_STREQ(path, c.path) << c.name;
  }
  char path[KTComIO_win::kDevicePathSize] = {};
  // A name of kDevicePathSize characters cannot fit even without the prefix, because the
  // terminating zero needs one more; the call must report that by returning false.
  const std::string tooLong(KTComIO_win::kDevicePathSize, 'C');
  EXPECT_FALSE(KTComIO_win::DevicePathOf(tooLong.c_str(), path));
}

// Byte size, parity, stop bits and flow control here all differ from the defaults that the next
// test expects, so a code that was ignored would show.
TEST(ComLineSettings, OpenCodesBecomeTheControlBlock) {
  const DCB dcb =
      KTComIO_win::LineSettings(115200, 7, kComParityEven, kComStopBitsTwo, kComFlowXonXoff);
  EXPECT_EQ(dcb.BaudRate, 115200u);
  EXPECT_EQ(dcb.ByteSize, 7);
  EXPECT_EQ(dcb.Parity, EVENPARITY);
  EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);
  EXPECT_TRUE(dcb.fBinary);
  EXPECT_EQ(dcb.fDtrControl, static_cast<DWORD>(DTR_CONTROL_DISABLE));
  EXPECT_EQ(dcb.fRtsControl, static_cast<DWORD>(RTS_CONTROL_DISABLE));
  // XON/XOFF paces output only: the port itself never sends XON or XOFF.
  EXPECT_TRUE(dcb.fOutX);
  EXPECT_FALSE(dcb.fInX);
  EXPECT_EQ(dcb.XonChar, 0x11);
  EXPECT_EQ(dcb.XoffChar, 0x13);

  // Each flow code must switch on its own handshake alone: CTS leaves XON/XOFF off, and DSR leaves
  // CTS off.
  const DCB cts = KTComIO_win::LineSettings(9600, 8, 0, 0, kComFlowCts);
  EXPECT_TRUE(cts.fOutxCtsFlow);
  EXPECT_FALSE(cts.fOutX);
  const DCB dsr = KTComIO_win::LineSettings(9600, 8, 0, 0, kComFlowDsr);
  EXPECT_TRUE(dsr.fOutxDsrFlow);
  EXPECT_FALSE(dsr.fOutxCtsFlow);
}

TEST(ComLineSettings, CodesOutsideTheirRangeMeanTheDefaults) {
  // Byte size 9, parity 7, stop bits 3 and flow 9 all lie outside their ranges. The result is
  // still a usable block, 8 data bits, no parity, one stop bit and no flow control.
  const DCB dcb = KTComIO_win::LineSettings(9600, 9, 7, 3, 9);
  EXPECT_EQ(dcb.ByteSize, 8);
  EXPECT_EQ(dcb.Parity, NOPARITY);
  EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
  EXPECT_FALSE(dcb.fOutX);
  EXPECT_FALSE(dcb.fOutxCtsFlow);
  EXPECT_FALSE(dcb.fOutxDsrFlow);
}

TEST(ComOpen, AMissingPortFailsWithTheSystemsReason) {
  // Three attempts, 500 ms apart; the reason names the device and the system's message.
  EXPECT_EQ(RB_Port_OpenCom("COM77", 9600, 8, 0, 0, 0, 0), nullptr);
  const std::string reason = RB_Library_GetLastErrorText();
  EXPECT_NE(reason.find("COM77"), std::string::npos) << reason;
  EXPECT_NE(reason.find("CreateFile"), std::string::npos) << reason;
  // The system's number is kept, and sorted into the same code a missing port has on Linux.
  EXPECT_STREQ(RB_Library_GetErrorName(RB_Library_GetLastErrorCode()), "RB_ERROR_NOT_FOUND");
  EXPECT_NE(RB_Library_GetLastOsError(), 0);
}

std::wstring Wide(const std::string& utf8) {
  std::wstring wide;
  WideFromUtf8(utf8.c_str(), wide);
  return wide;
}

std::string TempFolder() {
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
  return Utf8FromWide(temp, length);
}

// The settings file's text, as UTF-8: the file is UTF-16 with its byte-order mark.
std::string SettingsFileText() {
  std::string bytes;
  if (std::FILE* in =
          ::_wfopen(Wide(UsbSettingsFile::FolderPath() + "\\zorvane.ini").c_str(), L"rb")) {
    int c = 0;
    while ((c = std::fgetc(in)) != EOF)
      bytes += static_cast<char>(c);
    std::fclose(in);
  }
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
      static_cast<unsigned char>(bytes[1]) != 0xFE) {
    return "not UTF-16 with a byte-order mark: " + bytes;
  }
  std::wstring wide;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    wide += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                 static_cast<unsigned char>(bytes[i + 1]) << 8);
  return Utf8FromWide(wide);
}

TEST(SettingsFile, LivesInTheZorvaneFolderOfTheUsersTemporaryFolder) {
  UsbSettingsFile file;
  ASSERT_TRUE(file.Usable());
  std::string folder = TempFolder();
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  EXPECT_EQ(UsbSettingsFile::FolderPath(), folder + "zorvane");

  const std::string name = "VID:0x0483,PID:0x5720,MI:01";
  const std::string path = "\\\\?\\usb#vid_0483&pid_5720&mi_01#7&1a2b3c4d&0&0001#{28d78fad}";
  ASSERT_TRUE(file.Store(name, path));
  EXPECT_EQ(UsbSettingsFile().LookUp(name), path);
  ASSERT_TRUE(file.Store(name, "\\\\?\\replaced"));
  EXPECT_EQ(UsbSettingsFile().LookUp(name), "\\\\?\\replaced");

  // The file is an ordinary ini file with the section "Port", in UTF-16.
  const std::string text = SettingsFileText();
  EXPECT_NE(text.find("[Port]"), std::string::npos) << text;
  EXPECT_NE(text.find(name + "=\\\\?\\replaced"), std::string::npos) << text;
}

// A file that the code-page functions of an earlier version wrote is taken over in UTF-16.
TEST(SettingsFile, TakesOverAFileWrittenInTheCodePage) {
  ASSERT_TRUE(UsbSettingsFile().Usable());  // the folder exists
  // "café" in the code page, as the code-page functions wrote it.
  char cafe[16] = {};
  ASSERT_GT(::WideCharToMultiByte(CP_ACP, 0, L"caf\u00E9", -1, cafe, sizeof cafe, nullptr, nullptr),
            0);
  const std::string old = std::string("[Port]\r\n") + cafe + "=\\\\?\\old-path\r\n";
  const std::wstring filePath = Wide(UsbSettingsFile::FolderPath() + "\\zorvane.ini");
  std::FILE* out = ::_wfopen(filePath.c_str(), L"wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(std::fwrite(old.data(), 1, old.size(), out), old.size());
  std::fclose(out);

  UsbSettingsFile file;
  ASSERT_TRUE(file.Usable());
  EXPECT_EQ(file.LookUp("caf\xC3\xA9"), "\\\\?\\old-path");
  EXPECT_NE(SettingsFileText().find("caf\xC3\xA9=\\\\?\\old-path"), std::string::npos)
      << SettingsFileText();
}

// Names and paths outside the code page: a product string in Japanese and a path with Greek.
TEST(SettingsFile, KeepsNamesAndPathsOfAnyScript) {
  UsbSettingsFile file;
  ASSERT_TRUE(file.Usable());
  const std::string name = "\xE3\x83\x97\xE3\x83\xAA\xE3\x83\xB3\xE3\x82\xBF\\SN-\xC3\xA9t\xC3\xA9";
  const std::string path = "\\\\?\\usb#vid_0483&pid_5720#\xCE\xB1\xCE\xB2\xCE\xB3#{28d78fad}";
  ASSERT_TRUE(file.Store(name, path));
  EXPECT_EQ(UsbSettingsFile().LookUp(name), path);
  EXPECT_NE(SettingsFileText().find(name + "=" + path), std::string::npos) << SettingsFileText();
}

// In an ini file "=" ends the key, a leading "[" opens a section and a line break ends the entry,
// so such texts could not be read back as stored.
TEST(SettingsFile, RefusesWhatTheFileCannotHold) {
  UsbSettingsFile file;
  ASSERT_TRUE(file.Usable());
  EXPECT_FALSE(file.Store("name=with equals", "path"));
  EXPECT_FALSE(file.Store("[section", "path"));
  EXPECT_FALSE(file.Store("name", "two\nlines"));
  EXPECT_FALSE(file.Store("", "path"));
  // An unknown name is no failure of its own kind: it reads as an empty string.
  EXPECT_EQ(file.LookUp("never stored"), "");
}

}  // namespace
}  // namespace zorvane
