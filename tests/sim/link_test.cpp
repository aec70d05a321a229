// The simulator publishes its printer end at --link PATH without ever replacing or deleting
// anything it did not make.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/SimProcess.h"
#include "support/TempDir.h"

namespace zorvane {
namespace {

using test::SimProcess;
using test::SimSetup;

SimSetup WithoutLink() {
  SimSetup setup;
  setup.link = false;
  setup.readyTimeoutMs = 3000;
  return setup;
}

// A set makes two listings comparable whatever order the directory is read in.
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// The error_code overload does not throw: a path that is missing or is no link gives an empty
// string. The link itself is read and not followed, so a dangling one still reports its target.
std::string LinkTarget(const std::string& path) {
  std::error_code error;
  return std::filesystem::read_symlink(path, error).string();
}

// The maker is a plain function pointer, so the lambdas below cannot capture; whatever they need
// arrives as the path and its folder.
struct Occupant {
  const char* name;
  void (*make)(const std::string& path, const std::string& folder);
};

class LinkRefusalTest : public testing::TestWithParam<Occupant> {};

TEST_P(LinkRefusalTest, RefusesAPathThatExists) {
  test::TempDir dir;
  const std::string path = dir.File("printer");
  GetParam().make(path, dir.Path());
  // Taken after the occupant is made, so that the extra "data" file of the link case belongs to
  // the expected listing.
  const auto before = Listing(dir.Path());
  const std::string targetBefore = LinkTarget(path);

  SimProcess sim({"--link", path}, WithoutLink());
  EXPECT_FALSE(sim.Ready());
  EXPECT_EQ(sim.Stop(), 2);
  EXPECT_NE(sim.Log().find("exists"), std::string::npos) << sim.Log();
  EXPECT_EQ(Listing(dir.Path()), before);  // nothing made, nothing removed
  EXPECT_EQ(LinkTarget(path), targetBefore);
  // This check follows links, so it holds for the regular file and also for the link to one, whose
  // target must be unchanged. The folder and the terminal device skip it.
  if (std::filesystem::is_regular_file(path)) {
    EXPECT_EQ(test::ReadWholeFile(path), "keep me");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Occupants, LinkRefusalTest,
    testing::Values(Occupant{"RegularFile",
                             [](const std::string& path, const std::string&) {
                               test::WriteWholeFile(path, "keep me");
                             }},
                    Occupant{"Folder", [](const std::string& path,
                                          const std::string&) { mkdir(path.c_str(), 0700); }},
                    Occupant{"LinkToAFile",
                             [](const std::string& path, const std::string& folder) {
                               test::WriteWholeFile(folder + "/data", "keep me");
                               ASSERT_EQ(symlink((folder + "/data").c_str(), path.c_str()), 0);
                             }},
                    // A link into /dev/pts/ whose terminal exists may be someone's live session.
                    Occupant{"LinkToALiveTerminal",
                             [](const std::string& path, const std::string&) {
                               // The devpts file system provides this node itself, so the link
                               // resolves without the test having to open a terminal.
                               ASSERT_EQ(symlink("/dev/pts/ptmx", path.c_str()), 0);
                             }}),
    [](const testing::TestParamInfo<Occupant>& param) { return param.param.name; });

TEST(LinkTest, LeavesNeighbouringFilesAlone) {
  test::TempDir dir;
  const std::string path = dir.File("printer");
  // The name is the link's own path plus a suffix, so a simulator that used it as a temporary
  // would destroy this file.
  test::WriteWholeFile(path + ".new", "not the simulator's");
  {
    SimProcess sim({"--link", path}, WithoutLink());
    ASSERT_TRUE(sim.Ready()) << sim.Log();
    EXPECT_EQ(LinkTarget(path).rfind("/dev/pts/", 0), 0u);
    EXPECT_EQ(sim.Stop(), 0);
  }
  // The link is gone after the stop and the neighbour is the only entry left.
  EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"printer.new"});
  EXPECT_EQ(test::ReadWholeFile(path + ".new"), "not the simulator's");
}

TEST(LinkTest, ReplacesALinkLeftByAKilledSimulator) {
  test::TempDir dir;
  const std::string path = dir.File("printer");
  // The target lies under /dev/pts/ but does not exist. That is the difference from the live
  // terminal above, which must be refused, while this link may be replaced.
  ASSERT_EQ(symlink("/dev/pts/987654321", path.c_str()), 0);
  SimProcess sim({"--link", path}, WithoutLink());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  const std::string target = LinkTarget(path);
  EXPECT_EQ(target.rfind("/dev/pts/", 0), 0u);
  EXPECT_NE(target, "/dev/pts/987654321");
  EXPECT_EQ(sim.Stop(), 0);
  EXPECT_TRUE(Listing(dir.Path()).empty());
}

TEST(LinkTest, KeepsWhatReplacedItsLinkMeanwhile) {
  test::TempDir dir;
  const std::string path = dir.File("printer");
  SimProcess sim({"--link", path}, WithoutLink());
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  // The link has to go first: an ordinary open for writing would follow it to the terminal instead
  // of creating a file here.
  ASSERT_EQ(unlink(path.c_str()), 0);
  test::WriteWholeFile(path, "someone else's");
  // A normal stop removes the simulator's link, so it must notice that the path now holds
  // something else.
  EXPECT_EQ(sim.Stop(), 0);
  EXPECT_EQ(test::ReadWholeFile(path), "someone else's");
}

}  // namespace
}  // namespace zorvane
