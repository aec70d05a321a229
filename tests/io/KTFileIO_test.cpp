/*
 * Writes through a file port into a temporary folder and compares the file's contents once the
 * port is closed. Reading back only after Close keeps the checks independent of when written bytes
 * reach the file. Failed opens and reads are covered as well, since the port only writes.
 */
#include "io/KTFileIO.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace zorvane {
namespace {

using test::ReadWholeFile;
using test::TempDir;
using test::WriteWholeFile;

TEST(KTFileIOTest, AppendKeepsTheContentsAndCloseFlushes) {
  TempDir dir;
  const std::string path = dir.File("out.bin");
  WriteWholeFile(path, "old|");
  KTFileIO port;
  ASSERT_TRUE(port.OpenAppend(path.c_str()));
  const uint8_t data[3] = {'n', 'e', 'w'};
  EXPECT_EQ(port.Write(data, 3, 0), 3);
  port.Close();
  EXPECT_EQ(ReadWholeFile(path), "old|new");
}

TEST(KTFileIOTest, CreateTruncates) {
  TempDir dir;
  const std::string path = dir.File("out.bin");
  WriteWholeFile(path, "old");
  KTFileIO port;
  ASSERT_TRUE(port.Open(path.c_str()));
  const uint8_t data[2] = {'x', 'y'};
  EXPECT_EQ(port.Write(data, 2, 0), 2);
  port.Close();
  EXPECT_EQ(ReadWholeFile(path), "xy");
}

TEST(KTFileIOTest, WidePathsAreConverted) {
  TempDir dir;
  // Widening the folder path one char at a time is right only for ASCII. The two characters U+4E2D
  // U+6587 have to come out as the UTF-8 bytes E4 B8 AD E6 96 87, the name used to read the file
  // back.
  const std::u16string widePath =
      std::u16string(dir.Path().begin(), dir.Path().end()) + u"/\u4E2D\u6587.bin";
  KTFileIO port;
  ASSERT_TRUE(port.OpenAppendW(widePath.c_str()));
  const uint8_t data[1] = {'!'};
  EXPECT_EQ(port.Write(data, 1, 0), 1);
  port.Close();
  EXPECT_EQ(ReadWholeFile(dir.File("\xE4\xB8\xAD\xE6\x96\x87.bin")), "!");
}

TEST(KTFileIOTest, UnopenableFilesFailWithFlagsClear) {
  KTFileIO port;
  EXPECT_FALSE(port.OpenAppend("/nonexistent-folder/zorvane/out.bin"));
  EXPECT_FALSE(port.OpenAppend(nullptr));
  EXPECT_FALSE(port.IsOpened());
  EXPECT_FALSE(port.IsReadBlocked());
}

TEST(KTFileIOTest, IsWriteOnly) {
  TempDir dir;
  KTFileIO port;
  ASSERT_TRUE(port.OpenCreate(dir.File("f").c_str()));
  uint8_t buffer[1];
  EXPECT_EQ(port.Read(buffer, 1, 0), -1);
}

}  // namespace
}  // namespace zorvane
