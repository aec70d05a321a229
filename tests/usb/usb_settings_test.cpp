// zorvane.ini: the remembered device paths of USB names, and the files it refuses to trust.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "UsbTestHelpers.h"
#include "handle/UsbSettingsFile.h"
#include "support/DebugCapture.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {
namespace {

namespace fs = std::filesystem;

// Both printers of the fixture answer to this name.
constexpr char kName[] = "VID:0x0483,PID:0x5720";
// Must differ from the user running the tests. Giving a file to another user takes root rights, so
// the cases that do it fail in an unprivileged run.
constexpr uid_t kOtherUser = 65534;

// Two printers with the same identifiers: a vendor/product name alone resolves to the first
// (lp0), so reaching the second shows that a remembered path was used.
class UsbSettingsTest : public ::testing::Test {
 protected:
  // The folder's mode is set separately because create_directories leaves it to the umask: with
  // 022 it would be 0755 instead of 0700.
  void SetUp() override {
    fixture_.Activate();
    fixture_.AddSimplePrinter("1-1", 0, first_.SlaveName());
    FixtureDevice twin = fixture_.AddSimplePrinter("1-2", 1, second_.SlaveName());
    (void)twin;
    fs::create_directories(fixture_.CacheFolder() + "/zorvane");
    chmod((fixture_.CacheFolder() + "/zorvane").c_str(), 0700);
  }

  // Replaces the whole file with one [Port] entry. Mode 0600 matters: a file others may write is
  // refused, and the entry would then have no effect on the test.
  void Remember(const std::string& name, const std::string& path) {
    WriteWholeFile(fixture_.SettingsFile(), "[Port]\n" + name + "=" + path + "\n");
    chmod(fixture_.SettingsFile().c_str(), 0600);
  }

  // Declared before the terminals, so it is destroyed after them.
  UsbFixture fixture_;
  Pty first_;
  Pty second_;
};

// Covers what the first open by name leaves on disk: the folder, the file, their modes and the
// entry.
TEST_F(UsbSettingsTest, AResolvedPathIsRememberedInAPrivateFile) {
  // Drops the folder made by SetUp, so that the modes checked below are those the library sets
  // itself.
  fs::remove_all(fixture_.CacheFolder());
  RB_HANDLE handle = RB_Proto_OpenUsb(kName);
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(ReachesPrinter(handle, first_, "one"));
  RB_Port_Close(handle);
  EXPECT_EQ(ReadWholeFile(fixture_.SettingsFile()),
            "[Port]\n" + std::string(kName) + "=" + fixture_.NodePath("lp0") + "\n");
  struct stat info {};
  ASSERT_EQ(stat((fixture_.CacheFolder() + "/zorvane").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(fixture_.SettingsFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A device path opens directly and is not remembered; a product/serial name is.
  handle = RB_Proto_OpenUsb(fixture_.NodePath("lp1").c_str());
  ASSERT_NE(handle, nullptr);
  RB_Port_Close(handle);
  handle = RB_Proto_OpenUsb("Receipt Printer\\SN0001");
  ASSERT_NE(handle, nullptr);
  RB_Port_Close(handle);
  // The open of lp1 left no line, and the second name was added after the first, although both
  // lead to the same node.
  EXPECT_EQ(ReadWholeFile(fixture_.SettingsFile()),
            "[Port]\n" + std::string(kName) + "=" + fixture_.NodePath("lp0") +
                "\nReceipt Printer\\SN0001=" + fixture_.NodePath("lp0") + "\n");
}

// Without the entry this name would open lp0, so data arriving at the second terminal proves that
// the file was consulted before the search.
TEST_F(UsbSettingsTest, TheRememberedPathIsTriedFirst) {
  Remember(kName, fixture_.NodePath("lp1"));
  RB_HANDLE handle = RB_Port_OpenUsb(kName, 0);
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(ReachesPrinter(handle, second_, "remembered"));
  RB_Port_Close(handle);
}

// The remembered node is gone, so the open has to fall back to searching by name and then replace
// the stale entry: lp0 becomes lp2 on the same line, with no second entry added.
TEST_F(UsbSettingsTest, AReplugedPrinterIsFoundAgainByItsName) {
  Remember(kName, fixture_.NodePath("lp0"));
  // Both printers unplugged; the first comes back as lp2.
  fixture_.RemoveDevice("1-1");
  fixture_.RemoveDevice("1-2");
  Pty back;
  fixture_.AddSimplePrinter("1-3", 2, back.SlaveName());
  RB_HANDLE handle = RB_Proto_OpenUsb(kName);
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(ReachesPrinter(handle, back, "again"));
  RB_Port_Close(handle);
  EXPECT_EQ(ReadWholeFile(fixture_.SettingsFile()),
            "[Port]\n" + std::string(kName) + "=" + fixture_.NodePath("lp2") + "\n");
}

// Here the remembered node exists and could be opened, so a failed open cannot reveal the mistake.
// The node's device has to be compared with the name: lp1 now belongs to 0x1234/0x0001, not
// 0x0483/0x5720.
TEST_F(UsbSettingsTest, ARememberedPathNowLeadingElsewhereIsNotUsed) {
  // lp1 is now another printer; the name's printer is lp0.
  Remember(kName, fixture_.NodePath("lp1"));
  fixture_.RemoveDevice("1-2");
  Pty stranger;
  FixtureDevice other;
  other.name = "1-2";
  other.vid = 0x1234;
  other.pid = 0x0001;
  other.product = "Someone Else's";
  other.interfaces = {{0, 0x07, "lp1", stranger.SlaveName()}};
  fixture_.AddDevice(other);
  DebugCapture debug;
  RB_HANDLE handle = RB_Proto_OpenUsb(kName);
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(ReachesPrinter(handle, first_, "right one"));
  // Finding the right printer is not enough; nothing may have been sent to the wrong one on the
  // way.
  EXPECT_TRUE(stranger.Receive(1, 200).empty());
  RB_Port_Close(handle);
  EXPECT_TRUE(debug.Contains("no longer leads to the printer"));
  EXPECT_EQ(ReadWholeFile(fixture_.SettingsFile()),
            "[Port]\n" + std::string(kName) + "=" + fixture_.NodePath("lp0") + "\n");
}

// The same key stands in both sections, and only the one under [Port] may change. Its value is
// replaced in place, between A and B, and the blank line and the order of entries stay as they
// were.
TEST_F(UsbSettingsTest, OtherEntriesAndSectionsSurviveAnUpdate) {
  WriteWholeFile(fixture_.SettingsFile(),
                 "[Other]\nVID:0x0483,PID:0x5720=elsewhere\n\n[Port]\nA=1\nVID:0x0483,PID:0x5720="
                 "/nowhere\nB=2\n");
  chmod(fixture_.SettingsFile().c_str(), 0600);
  RB_HANDLE handle = RB_Proto_OpenUsb(kName);
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(ReachesPrinter(handle, first_, "x"));
  RB_Port_Close(handle);
  EXPECT_EQ(ReadWholeFile(fixture_.SettingsFile()),
            "[Other]\nVID:0x0483,PID:0x5720=elsewhere\n\n[Port]\nA=1\nVID:0x0483,PID:0x5720=" +
                fixture_.NodePath("lp0") + "\nB=2\n");
}

// Each case offers an entry for lp1 that would work but for one defect in the file or folder.
// Reaching lp0 therefore shows that the entry was ignored, and the debug text shows that it was
// for the expected reason.
TEST_F(UsbSettingsTest, UntrustedFilesAndFoldersAreIgnored) {
  const std::string folder = fixture_.CacheFolder() + "/zorvane";
  const std::string elsewhere = fixture_.Root() + "/elsewhere.ini";
  const std::string entry = "[Port]\n" + std::string(kName) + "=" + fixture_.NodePath("lp1") + "\n";
  struct Case {
    const char* what;
    // Runs on a fresh, empty folder of mode 0700, so what it changes is the only reason for a
    // refusal.
    std::function<void()> prepare;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"a file of another user",
       [&] {
         Remember(kName, fixture_.NodePath("lp1"));
         ASSERT_EQ(chown(fixture_.SettingsFile().c_str(), kOtherUser, kOtherUser), 0);
       },
       "belongs to another user"},
      {"a file others may write",
       [&] {
         Remember(kName, fixture_.NodePath("lp1"));
         chmod(fixture_.SettingsFile().c_str(), 0666);
       },
       "other users may write"},
      {"a link in the file's place",
       [&] {
         WriteWholeFile(elsewhere, entry);
         // The link's target holds a valid entry, so following the link would open lp1, and
         // storing through it would alter the target.
         fs::create_symlink(elsewhere, fixture_.SettingsFile());
       },
       "symbolic link"},
      {"a folder of another user",
       [&] {
         Remember(kName, fixture_.NodePath("lp1"));
         // The file inside keeps its owner and its 0600 mode; only the folder is at fault.
         ASSERT_EQ(chown(folder.c_str(), kOtherUser, kOtherUser), 0);
       },
       "belongs to another user"},
      {"a link in the folder's place",
       [&] {
         // The real folder has to go first, since a link cannot be created under a name that is
         // taken.
         fs::remove_all(folder);
         fs::create_directories(fixture_.Root() + "/other-folder");
         WriteWholeFile(fixture_.Root() + "/other-folder/zorvane.ini", entry);
         fs::create_symlink(fixture_.Root() + "/other-folder", folder);
       },
       "symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    fs::create_directories(folder);
    chmod(folder.c_str(), 0700);
    c.prepare();
    // fs::exists follows links, so in the link cases too the settings path counts as existing and
    // is the one compared before and after.
    const std::string before =
        ReadWholeFile(fs::exists(fixture_.SettingsFile()) ? fixture_.SettingsFile() : elsewhere);
    DebugCapture debug;
    RB_HANDLE handle = RB_Proto_OpenUsb(kName);
    ASSERT_NE(handle, nullptr);
    // The entry pointing at lp1 was not trusted: the name resolved to lp0 ...
    EXPECT_TRUE(ReachesPrinter(handle, first_, c.what));
    RB_Port_Close(handle);
    EXPECT_TRUE(debug.Contains(c.said)) << ::testing::PrintToString(debug.Lines());
    // ... and nothing was written into the untrusted file.
    EXPECT_EQ(
        ReadWholeFile(fs::exists(fixture_.SettingsFile()) ? fixture_.SettingsFile() : elsewhere),
        before);
    // The file goes first because fs::remove throws on a folder that is not empty. On a link it
    // removes the link itself, not what it points to.
    fs::remove(fixture_.SettingsFile());
    fs::remove(folder);
  }
}

// Changes the environment of the whole test process, so the former value is put back at the end,
// or the variable removed if there was none.
TEST(UsbSettingsFileTest, LocationFollowsTheCacheFolder) {
  TempDir dir;
  const char* saved = getenv("XDG_CACHE_HOME");
  // A copy, because the pointer from getenv may no longer be valid after setenv.
  const std::string savedValue = saved != nullptr ? saved : "";
  setenv("XDG_CACHE_HOME", dir.Path().c_str(), 1);
  EXPECT_EQ(UsbSettingsFile::FolderPath(), dir.Path() + "/zorvane");
  setenv("XDG_CACHE_HOME", "relative/cache", 1);  // not absolute: ignored
  const char* home = getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    EXPECT_EQ(UsbSettingsFile::FolderPath(), std::string(home) + "/.cache/zorvane");
  }
  if (saved != nullptr) {
    setenv("XDG_CACHE_HOME", savedValue.c_str(), 1);
  } else {
    unsetenv("XDG_CACHE_HOME");
  }
}

// Each refused name would read back as something else: "a=b" would split at the wrong place, a
// line break would start a new line, and a leading bracket or semicolon would look like a section
// or a comment.
TEST(UsbSettingsFileTest, NamesTheFormatCannotHoldAreNotStored) {
  UsbFixture fixture;
  fixture.Activate();
  UsbSettingsFile settings;
  ASSERT_TRUE(settings.Usable());
  for (const char* name : {"a=b", "line\nbreak", "[Port]", ";comment", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(settings.Store(name, "/dev/usb/lp0"));
  }
  // The path is checked as well: its line break would put a second section header into the file.
  EXPECT_FALSE(settings.Store("ok", "/dev/usb/lp0\n[Port]"));
  EXPECT_TRUE(settings.Store("Printer\\SN 1,MI:01", "/dev/usb/lp3"));
  EXPECT_EQ(settings.LookUp("Printer\\SN 1,MI:01"), "/dev/usb/lp3");
  // Names are matched whole, so the beginning of a stored name finds nothing, and a miss gives an
  // empty string.
  EXPECT_EQ(settings.LookUp("Printer\\SN 1"), "");
  // One entry only: the refused calls left no trace in the file.
  EXPECT_EQ(ReadWholeFile(fixture.SettingsFile()), "[Port]\nPrinter\\SN 1,MI:01=/dev/usb/lp3\n");
}

}  // namespace
}  // namespace zorvane::test
