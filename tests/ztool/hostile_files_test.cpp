// Files that would block, mislead or be overwritten: outputs that are not regular files (a
// device node, a folder, a FIFO, a symbolic link planted at the target or beside it), inputs
// that are FIFOs, devices or folders, files far larger than any input (sparse, so they take no
// disk), empty files and a picture of 0 x 0 pixels. Each is refused with a text at once, and
// nothing outside the temporary folder is touched: the device nodes are scratch nodes made
// with mknod in the test's folder (the numbers of /dev/full and /dev/zero), which needs root.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "ToolProcess.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"

namespace zorvane::test {
namespace {

// A captured receipt, for the preview command to draw.
std::string CaptureReceipt(const TempDir& dir) {
  const std::string capture = dir.File("capture.bin");
  const ToolResult result =
      RunTool({"print", "--port", "file:" + capture, "--text", "hostile", "--cut"});
  EXPECT_EQ(result.status, 0) << result.err;
  return capture;
}

// What is at `path`: 'c' character device, 'd' folder, 'p' FIFO, 'l' link, '-' regular file,
// 0 for nothing.
char KindAt(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return 0;
  if (S_ISCHR(status.st_mode)) return 'c';
  if (S_ISDIR(status.st_mode)) return 'd';
  if (S_ISFIFO(status.st_mode)) return 'p';
  if (S_ISLNK(status.st_mode)) return 'l';
  return S_ISREG(status.st_mode) ? '-' : '?';
}

// Makes at `path` what `kind` names ('c' a character device with the numbers major:minor);
// an empty string, or why it could not.
std::string Make(char kind, const std::string& path, const std::string& linkTarget = "",
                 unsigned major = 1, unsigned minor = 7) {
  int result = 0;
  switch (kind) {
    case 'c':
      result = mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor));
      break;
    case 'd':
      result = mkdir(path.c_str(), 0755);
      break;
    case 'p':
      result = mkfifo(path.c_str(), 0644);
      break;
    default:
      result = symlink(linkTarget.c_str(), path.c_str());
      break;
  }
  if (result == 0) return {};
  return std::string(kind == 'c'   ? "mknod"
                     : kind == 'd' ? "mkdir"
                     : kind == 'p' ? "mkfifo"
                                   : "symlink") +
         " " + path + ": " + std::strerror(errno) +
         (kind == 'c' ? " (the scratch device nodes need the tests to run as root)" : "");
}

struct OutputCase {
  char kind;
  const char* said;
};

// As root, -o naming a device node replaced the node with a PNG; a link at OUT was followed.
TEST(HostileFilesTest, PreviewRefusesAnOutputThatIsNotARegularFile) {
  const OutputCase cases[] = {{'c', "is a device, not a regular file"},
                              {'d', "is a folder, not a regular file"},
                              {'p', "is a FIFO, not a regular file"},
                              {'l', "is a symbolic link, not a regular file"}};
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.kind);
    TempDir dir;
    const std::string capture = CaptureReceipt(dir);
    const std::string victim = dir.File("victim.txt");
    WriteWholeFile(victim, "keep me");
    const std::string target = dir.File("out.png");
    const std::string made = Make(c.kind, target, victim);
    ASSERT_TRUE(made.empty()) << made;
    const ToolResult result = RunTool({"preview", capture, "-o", target});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    EXPECT_EQ(KindAt(target), c.kind);
    EXPECT_EQ(ReadWholeFile(victim), "keep me");
    EXPECT_EQ(FolderEntries(dir.Path()),
              (std::vector<std::string>{"capture.bin", "out.png", "victim.txt"}));
  }
}

// The temporary names were predictable (OUT.sheet-N.tmp): a link planted there was followed
// and another file overwritten. Now each sheet is written to a file made under a new name.
TEST(HostileFilesTest, PreviewNeverFollowsALinkPlantedBesideTheOutput) {
  TempDir dir;
  const std::string capture = CaptureReceipt(dir);
  const std::string victim = dir.File("victim.txt");
  WriteWholeFile(victim, "keep me");
  for (const char* planted : {"out.png.sheet-1.tmp", ".out.png.tmp", ".writing-out.png"}) {
    const std::string made = Make('l', dir.File(planted), victim);
    ASSERT_TRUE(made.empty()) << made;
  }
  const ToolResult result = RunTool({"preview", capture, "-o", dir.File("out.png")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(KindAt(dir.File("out.png")), '-');
  EXPECT_EQ(ReadWholeFile(victim), "keep me");
  EXPECT_EQ(FolderEntries(dir.Path()),
            (std::vector<std::string>{".out.png.tmp", ".writing-out.png", "capture.bin", "out.png",
                                      "out.png.sheet-1.tmp", "victim.txt"}));
}

struct InputCase {
  std::vector<std::string> arguments;  // {} stands for the input's path
  const char* said;                    // after the input's path
};

// Inputs that are not regular files made the tool wait for ever (a FIFO) or read without end
// (a device); a folder aborted it as a font. Each is refused at once, whatever the command.
TEST(HostileFilesTest, InputsThatAreNotRegularFilesAreRefusedUpFront) {
  const struct {
    char kind;
    const char* said;
  } kinds[] = {{'p', " is a FIFO, not a regular file"},
               {'c', " is a device, not a regular file"},
               {'d', " is a folder, not a regular file"}};
  for (const auto& kind : kinds) {
    TempDir dir;
    const std::string capture = CaptureReceipt(dir);
    const std::string input = dir.File("input");
    // The numbers of /dev/zero: a device that never ends.
    const std::string made = Make(kind.kind, input, "", 1, 5);
    ASSERT_TRUE(made.empty()) << made;
    const std::vector<std::vector<std::string>> commands = {
        {"print", "--port", "file:" + dir.File("out.bin"), "--file", input},
        {"print", "--port", "file:" + dir.File("out.bin"), "--image", input},
        {"preview", input, "-o", dir.File("out.png")},
        {"preview", capture, "-o", dir.File("out.png"), "--font", input},
    };
    for (const auto& command : commands) {
      SCOPED_TRACE(kind.kind + (" " + command[0] + " " + command[command.size() - 2]));
      const ToolResult result = RunTool(command, "", 20000);
      EXPECT_EQ(result.status, 1) << result.err;
      EXPECT_NE(result.err.find(input + kind.said), std::string::npos) << result.err;
    }
    EXPECT_EQ(KindAt(dir.File("out.png")), 0);
  }
}

// A 4 GiB sparse file was partly read before it was refused, and an empty file printed
// nothing with exit status 0. Sizes are checked before reading; empty inputs fail.
TEST(HostileFilesTest, HugeAndEmptyInputsAreRefusedByTheirSize) {
  TempDir dir;
  const std::string capture = CaptureReceipt(dir);
  const std::string huge = dir.File("huge.bin");
  ASSERT_TRUE(MakeSparseFile(huge, uint64_t{4} << 30)) << "cannot make the sparse file " << huge;
  const std::string font = dir.File("font.hex");
  ASSERT_TRUE(MakeSparseFile(font, uint64_t{17} << 20)) << "cannot make the sparse file " << font;
  const std::string empty = dir.File("empty.bin");
  WriteWholeFile(empty, "");
  const std::string out = "file:" + dir.File("out.bin");
  const InputCase cases[] = {
      {{"preview", huge, "-o", dir.File("x.png")},
       " is 4294967296 bytes, more than the 256 MiB it may have"},
      {{"print", "--port", out, "--file", huge}, " is 4294967296 bytes, more than the 16 MiB"},
      {{"print", "--port", out, "--image", huge},
       " is 4294967296 bytes, more than the 2147483647 an image may have"},
      {{"preview", capture, "-o", dir.File("x.png"), "--font", font},
       " is 17825792 bytes, more than the 16 MiB it may have"},
      {{"print", "--port", out, "--file", empty}, " is empty"},
      {{"print", "--port", out, "--image", empty}, " is empty"},
      {{"preview", empty, "-o", dir.File("x.png")}, " is empty"},
  };
  for (const InputCase& c : cases) {
    const std::string& input = c.arguments[0] == "preview" && c.arguments.size() == 4
                                   ? c.arguments[1]
                                   : c.arguments.back();
    SCOPED_TRACE(c.arguments[0] + " " + input);
    const ToolResult result = RunTool(c.arguments, "", 20000);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find(input + c.said), std::string::npos) << result.err;
  }
  EXPECT_EQ(ReadWholeFile(dir.File("out.bin")), "");
  EXPECT_EQ(KindAt(dir.File("x.png")), 0);
}

// A PNG of 0 x 0 pixels was called "too large"; it is a picture with no pixels.
TEST(HostileFilesTest, APictureOfNoPixelsIsCalledThat) {
  TempDir dir;
  // Signature, IHDR of 0 x 0 grey pixels, an empty zlib stream, IEND.
  const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0,    0,    0,
                               13,   'I', 'H', 'D', 'R',  0,    0,    0,    0,    0,    0,
                               0,    0,   8,   0,   0,    0,    0,    0x0B, 0x3C, 0xC9, 0x2C,
                               0,    0,   0,   8,   'I',  'D',  'A',  'T',  0x78, 0x9C, 3,
                               0,    0,   0,   0,   1,    0x9A, 0x60, 0xE1, 0xD5, 0,    0,
                               0,    0,   'I', 'E', 'N',  'D',  0xAE, 0x42, 0x60, 0x82};
  const std::string path = dir.File("zero.png");
  WriteWholeFile(path, std::string(reinterpret_cast<const char*>(png), sizeof png));
  const ToolResult result =
      RunTool({"print", "--port", "file:" + dir.File("out.bin"), "--image", path});
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("0-pixel image"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("too large"), std::string::npos) << result.err;
}

// The simulator's previews: a link planted in the preview folder, under a receipt's name or the
// temporary name it used to write under, is never followed.
TEST(HostileFilesTest, TheSimulatorNeverFollowsALinkInItsPreviewFolder) {
  TempDir dir;
  const std::string victim = dir.File("victim.txt");
  WriteWholeFile(victim, "keep me");
  const std::string previews = dir.File("previews");
  ASSERT_TRUE(Make('d', previews).empty());
  for (const char* planted : {"receipt-0001.png", ".writing-receipt-0002.png"}) {
    const std::string made = Make('l', previews + "/" + planted, victim);
    ASSERT_TRUE(made.empty()) << made;
  }
  SimProcess sim({"--preview-dir", previews});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  ASSERT_EQ(RunTool({"print", "--port", "serial:" + sim.Link(), "--text", "x", "--cut"}).status, 0);
  EXPECT_EQ(sim.OutputAfter("preview ", 20000), previews + "/receipt-0002.png") << sim.Log();
  EXPECT_EQ(KindAt(previews + "/receipt-0002.png"), '-');
  EXPECT_EQ(KindAt(previews + "/receipt-0001.png"), 'l');
  EXPECT_EQ(ReadWholeFile(victim), "keep me");
}

}  // namespace
}  // namespace zorvane::test
