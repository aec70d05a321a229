// The records' registration, the window's protocol defaults, the time-used text and the
// stored-path rules.
#include <gtest/gtest.h>
#include <QMetaType>

#include "StoredPath.h"
#include "WorkController.h"
#include "WorkObject.h"
#include "WorkRecords.h"
#include "WorkerHarness.h"

namespace duskforge::test {
namespace {

// Queued signals look up their argument types by name, so each name must lead to the same id as
// the C++ type itself.
TEST(WorkRecordsTest, TheControllerRegistersEveryRecordUnderItsName) {
  WorkController controller;
  const std::pair<const char*, int> types[] = {
      {"KTIOPortConfiguration", qMetaTypeId<KTIOPortConfiguration>()},
      {"KTProtoParameters", qMetaTypeId<KTProtoParameters>()},
      {"KTUpdateProgramParameters", qMetaTypeId<KTUpdateProgramParameters>()},
      {"KTReadFlashParameters", qMetaTypeId<KTReadFlashParameters>()},
      {"KTWriteFlashParameters", qMetaTypeId<KTWriteFlashParameters>()},
      {"KTDownloadBootParameters", qMetaTypeId<KTDownloadBootParameters>()},
      {"QList<KTWriteFlashParameters>", qMetaTypeId<QList<KTWriteFlashParameters>>()},
      {"size_t", qMetaTypeId<size_t>()},
  };
  for (const auto& [name, id] : types) {
    SCOPED_TRACE(name);
    EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType);
    // size_t is only an alias of a built-in unsigned type, so its name must resolve to that type's
    // id.
    EXPECT_EQ(QMetaType::type(name), id);
  }
}

// Only the update rate depends on the argument. Proto() in the harness starts from these values,
// so a change to pktsize also changes how the flash write tests expect data to be split.
TEST(WorkRecordsTest, TheWindowsProtocolDefaults) {
  const KTProtoParameters p = DefaultProtoParameters(230400);
  EXPECT_EQ(p.updateBaudrate, 230400);
  EXPECT_EQ(p.sendhead, 0xFF);
  EXPECT_EQ(p.sendhead2, 0xFE);
  EXPECT_EQ(p.pktcount, 1u);
  EXPECT_EQ(p.pktsize, 256u);
  EXPECT_EQ(p.sendtimeout, 60000u);
  EXPECT_EQ(p.recvtimeout, 1100u);
  EXPECT_EQ(p.maxretry, 20u);
  EXPECT_EQ(DefaultProtoParameters().updateBaudrate, 115200);
}

// Milliseconds are cut off, not rounded, so 59999 stays at 00:59. Minutes run on past an hour:
// 6000000 ms is 6000 s, shown as 100:00.
TEST(WorkRecordsTest, UsedTimeText) {
  const std::pair<qint64, const char*> cases[] = {
      {0, "Used Time 00:00"},        {999, "Used Time 00:00"},   {42999, "Used Time 00:42"},
      {59999, "Used Time 00:59"},    {60000, "Used Time 01:00"}, {754000, "Used Time 12:34"},
      {6000000, "Used Time 100:00"},
  };
  for (const auto& [ms, text] : cases)
    EXPECT_EQ(WorkObject::usedTimeText(ms), QString(text)) << ms;
}

// One row for both path tests. When resolving, stored is the input and resolved the full path;
// when storing, stored is the chosen path and resolved the relative text expected for it.
struct PathCase {
  const char* executable;
  const char* stored;
  const char* resolved;
};

// A relative path starts at the executable's folder, and each ".." removes one part. C:/Tools/upd
// has three parts, so three steps up leave just main.bin and a fourth gives an empty result.
// Absolute paths, and any path when the executable is unknown, come back unchanged.
TEST(StoredPathTest, ResolvingAStoredPath) {
  const PathCase cases[] = {
      {"C:/Tools/upd/app.exe", "../fw/main.bin", "C:/Tools/fw/main.bin"},
      {"C:/Tools/upd/app.exe", "fw/main.bin", "C:/Tools/upd/fw/main.bin"},
      {"C:/Tools/upd/app.exe", "..\\fw\\main.bin", "C:/Tools/fw/main.bin"},
      {"C:/Tools/upd/app.exe", "../../../main.bin", "main.bin"},
      {"C:/Tools/upd/app.exe", "../../../../main.bin", ""},  // above the first part
      {"C:/Tools/upd/app.exe", "D:/fw/main.bin", "D:/fw/main.bin"},
      {"C:/Tools/upd/app.exe", "/fw/main.bin", "/fw/main.bin"},
      {"C:/Tools/upd/app.exe", "", ""},
      {"", "../fw/main.bin", "../fw/main.bin"},
      {"/opt/duskforge/bin/duskforge", "../fw/main.bin", "/opt/duskforge/fw/main.bin"},
      {"/opt/duskforge/bin/duskforge", "main.bin", "/opt/duskforge/bin/main.bin"},
      {"/opt/duskforge/bin/duskforge", "/home/me/main.bin", "/home/me/main.bin"},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(ResolveStoredPath(c.stored, c.executable), QString(c.resolved))
        << c.executable << " + " << c.stored;
  }
}

// A path on another drive has no relative form and stays absolute. Otherwise the steps up go to
// the last common folder, even if that is only the drive or the root: from /opt/duskforge/bin to
// /home/me takes three.
TEST(StoredPathTest, StoringAChosenPathAndResolvingItBack) {
  const PathCase cases[] = {
      {"C:/Tools/upd/app.exe", "C:/Tools/fw/main.bin", "../fw/main.bin"},
      {"C:/Tools/upd/app.exe", "D:/fw/main.bin", "D:/fw/main.bin"},
      {"C:/Tools/upd/app.exe", "C:\\Tools\\upd\\main.bin", "main.bin"},
      {"C:/Tools/upd/app.exe", "C:/main.bin", "../../main.bin"},
      {"/opt/duskforge/bin/duskforge", "/home/me/fw.bin", "../../../home/me/fw.bin"},
      {"/opt/duskforge/bin/duskforge", "/opt/duskforge/fw/fw.bin", "../fw/fw.bin"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(std::string(c.executable) + " + " + c.stored);
    const QString stored = MakePathRelativeToApplication(c.stored, c.executable);
    EXPECT_EQ(stored, QString(c.resolved));
    // Resolving must give back the chosen path, except that backslashes have become forward
    // slashes.
    EXPECT_EQ(ResolveStoredPath(stored, c.executable), QString(c.stored).replace('\\', '/'));
  }
}

}  // namespace
}  // namespace duskforge::test
