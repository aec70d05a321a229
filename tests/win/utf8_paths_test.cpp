// Paths are UTF-8 on every platform: on Windows a path outside the system code page opens.
#include <gtest/gtest.h>

#include <windows.h>

#include <zorvane/zorvane.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace zorvane {
namespace {

// The UTF-16 form of a UTF-8 path, for reading back with the system's wide functions.
std::wstring Wide(const std::string& utf8) {
  const int units = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), units);
  wide.resize(static_cast<size_t>(units - 1));
  return wide;
}

std::vector<uint8_t> ReadWide(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  if (std::FILE* file = ::_wfopen(path.c_str(), L"rb")) {
    int c = 0;
    while ((c = std::fgetc(file)) != EOF)
      bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
  }
  return bytes;
}

TEST(Utf8Paths, AFilePortWritesToAPathOutsideTheCodePage) {
  test::TempDir dir;
  // "收据-reçu.bin": Chinese and a Latin accent, which no single code page holds together.
  const std::string path = dir.Path() + "\\\xE6\x94\xB6\xE6\x8D\xAE-re\xC3\xA7u.bin";
  RB_HANDLE file = RB_Port_OpenFile(path.c_str());
  ASSERT_NE(file, nullptr) << RB_Library_GetLastErrorText();
  ASSERT_EQ(RB_Port_Write(file, reinterpret_cast<const uint8_t*>("ok"), 2, 1000), 2);
  RB_Port_Close(file);
  EXPECT_EQ(ReadWide(Wide(path)), (std::vector<uint8_t>{'o', 'k'}));
}

// The parallel port opens its name as a device path; a file stands in for the device.
TEST(Utf8Paths, AParallelPortOpensANameOutsideTheCodePage) {
  test::TempDir dir;
  // "打印机-imprimante-été": Chinese and French accents.
  const std::string path =
      dir.Path() + "\\\xE6\x89\x93\xE5\x8D\xB0\xE6\x9C\xBA-imprimante-\xC3\xA9t\xC3\xA9";
  RB_HANDLE file = RB_Port_OpenFile(path.c_str());
  ASSERT_NE(file, nullptr) << RB_Library_GetLastErrorText();
  RB_Port_Close(file);

  RB_HANDLE lpt = RB_Port_OpenLpt(path.c_str());
  ASSERT_NE(lpt, nullptr) << RB_Library_GetLastErrorText();
  ASSERT_EQ(RB_Port_Write(lpt, reinterpret_cast<const uint8_t*>("lpt"), 3, 5000), 3);
  RB_Port_Close(lpt);
  EXPECT_EQ(ReadWide(Wide(path)), (std::vector<uint8_t>{'l', 'p', 't'}));
}

TEST(Utf8Paths, AnImageFileOutsideTheCodePageIsRead) {
  test::TempDir dir;
  // A 1 x 1 white BMP (24 bits) named "画像.bmp".
  const std::vector<uint8_t> bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0,   54,  0,   0, 0,  40,
                                    0,   0,   0,  1, 0, 0, 0, 1, 0, 0,   0,   1,   0, 24, 0,
                                    0,   0,   0,  0, 4, 0, 0, 0, 0, 0,   0,   0,   0, 0,  0,
                                    0,   0,   0,  0, 0, 0, 0, 0, 0, 255, 255, 255, 0};
  const std::string path = dir.Path() + "\\\xE7\x94\xBB\xE5\x83\x8F.bmp";
  std::FILE* out = ::_wfopen(Wide(path).c_str(), L"wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(std::fwrite(bmp.data(), 1, bmp.size(), out), bmp.size());
  std::fclose(out);

  RB_HANDLE memory = RB_Port_OpenMemoryBuffer(4096);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(RB_Pos_PrintRasterImageFromFile(memory, 8, 1, path.c_str(), 0, 0), 1)
      << RB_Library_GetLastErrorText();
  EXPECT_GT(RB_Port_GetMemoryBufferDataLength(memory), 0);
  RB_Port_Close(memory);
}

TEST(Utf8Paths, AProgramImageOutsideTheCodePageIsNamedInTheFailure) {
  const std::string missing = "Z:\\nowhere\\\xE5\x9B\xBA\xE4\xBB\xB6.bin";  // "固件.bin"
  RB_HANDLE memory = RB_Port_OpenMemoryBuffer(4096);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(RB_Proto_UpdateProgramFromFile(memory, missing.c_str(), nullptr, nullptr, nullptr), 0);
  EXPECT_NE(std::string(RB_Library_GetLastErrorText()).find(missing), std::string::npos)
      << RB_Library_GetLastErrorText();
  RB_Port_Close(memory);
}

}  // namespace
}  // namespace zorvane
