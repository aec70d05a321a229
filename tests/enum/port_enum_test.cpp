// RB_Port_EnumCom and RB_Port_EnumLpt over a fixture sysfs tree.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "io/linux/PortEnumerators_linux.h"
#include "support/TempDir.h"
#include "zorvane/zorvane.h"

namespace zorvane {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Builds a small sysfs tree in a temporary folder, points the port enumerators at it and calls the
// public C functions on it. The fixture sets the root before each test and clears it afterwards,
// because the setting outlives the fixture. Tests add entries first and enumerate after that, then
// compare names, counts and needed sizes. The last test leaves the fixture out and reads the
// machine's own tree, so it can check only the form of the list.
constexpr char kUntouched = '#';

class PortEnumTest : public ::testing::Test {
 protected:
  void SetUp() override { SetSysfsRootForTesting(dir.Path()); }
  // Without this the last test, which doesn't use the fixture, would look in a folder that is
  // already gone.
  void TearDown() override { SetSysfsRootForTesting(""); }

  // A tty entry; `device` gives it a device behind it, `type` a serial-core UART type.
  void AddTty(const std::string& name, bool device, const char* type = nullptr) {
    // The root stands for / and not for /sys, hence the sys/class part below it.
    const fs::path entry = fs::path(dir.Path()) / "sys/class/tty" / name;
    fs::create_directories(entry);
    if (device) fs::create_directories(entry / "device");
    if (type != nullptr) test::WriteWholeFile((entry / "type").string(), type);
  }
  void AddPrinter(const std::string& name) {
    fs::create_directories(fs::path(dir.Path()) / "sys/class/printer" / name);
  }

  test::TempDir dir;
};

// Joins the names with semicolons so that a single comparison covers content and order. Use it
// only where at least one name is expected: the walk stops at the empty name, and an empty
// enumeration leaves the buffer without one.
std::string List(int32_t (*enumerate)(char*, int32_t, int32_t*), int32_t* count = nullptr) {
  std::vector<char> buffer(512, kUntouched);
  const int32_t written = enumerate(buffer.data(), static_cast<int32_t>(buffer.size()), nullptr);
  if (count != nullptr) *count = written;
  std::string list;
  for (const char* name = buffer.data(); *name != '\0'; name += std::strlen(name) + 1)
    list += std::string(name) + ";";
  return list;
}

TEST_F(PortEnumTest, PresentSerialPortsAreListedAsDevicePathsInNameOrder) {
  AddTty("tty0", false);
  AddTty("console", false);
  AddTty("ptmx", false);
  // The value carries a newline, as sysfs files do; other tests leave it out, and both must be
  // understood.
  AddTty("ttyS0", true, "4\n");
  AddTty("ttyS1", true, "0\n");  // an 8250 port with no UART
  AddTty("ttyS10", true, "4\n");
  AddTty("ttyS2", true, "4\n");
  AddTty("ttyUSB0", true);
  AddTty("ttyACM0", true);
  int32_t count = 0;
  // Entries without a device are left out, and so is ttyS1 with its type 0, while the USB and ACM
  // ports count without a type file. Numbers sort by value, so ttyS2 comes before ttyS10, which
  // plain text order would reverse.
  EXPECT_EQ(List(&RB_Port_EnumCom, &count),
            "/dev/ttyACM0;/dev/ttyS0;/dev/ttyS2;/dev/ttyS10;/dev/ttyUSB0;");
  EXPECT_EQ(count, 5);
}

TEST_F(PortEnumTest, ParallelPrinterPortsAreListed) {
  // Added in reverse, so the expected order can't come from the order of creation. The serial port
  // must not show up in this list.
  AddPrinter("lp1");
  AddPrinter("lp0");
  AddTty("ttyS0", true, "4");
  int32_t count = 0;
  EXPECT_EQ(List(&RB_Port_EnumLpt, &count), "/dev/lp0;/dev/lp1;");
  EXPECT_EQ(count, 2);
}

// Two ports whose names are L = 10 bytes long: the list needs 2 x (L + 2) = 24 bytes.
struct SizeCase {
  const char* label;
  int32_t size;  // -1: no buffer, size 0
  int32_t count;
  std::string bytes;
};

// Takes WithParamInterface because PortEnumTest is already a gtest Test; TestWithParam would bring
// in a second Test base.
class EnumSizeTest : public PortEnumTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(EnumSizeTest, TheListTakesWhatFitsAndReportsTheWholeSize) {
  AddTty("ttyS1", true, "4");
  AddTty("ttyS3", true, "4");
  const SizeCase& c = GetParam();
  std::vector<char> buffer(40, kUntouched);
  int32_t needed = -1;
  EXPECT_EQ(RB_Port_EnumCom(c.size < 0 ? nullptr : buffer.data(), c.size < 0 ? 0 : c.size, &needed),
            c.count);
  // The needed size is the same in each case, however little of the list fitted.
  EXPECT_EQ(needed, 24);
  EXPECT_EQ(std::string(buffer.data(), c.bytes.size()), c.bytes);
  for (size_t i = c.bytes.size(); i < buffer.size(); ++i)
    ASSERT_EQ(buffer[i], kUntouched) << i;
}

// Each name needs 12 bytes and uses 11. At 24 bytes both fit, and the list with its end takes 23,
// leaving the last byte untouched. At 11 not even the first fits, so nothing is written.
INSTANTIATE_TEST_SUITE_P(
    Sizes, EnumSizeTest,
    ::testing::Values(SizeCase{"NoBuffer", -1, 0, ""},
                      SizeCase{"Whole", 24, 2, "/dev/ttyS1\0/dev/ttyS3\0\0"s},
                      SizeCase{"FirstNamePlusTwoZeros", 12, 1, "/dev/ttyS1\0\0"s},
                      // After the first name 11 bytes remain; the second needs more than 11.
                      SizeCase{"BothNamesWithoutTheEnd", 22, 1, "/dev/ttyS1\0\0"s},
                      SizeCase{"TooSmallForAny", 11, 0, ""}),
    [](const ::testing::TestParamInfo<SizeCase>& param) { return param.param.label; });

// Adds no entries, so the class folders themselves are missing; that has to count as no ports, not
// as a failure.
TEST_F(PortEnumTest, WithoutTheClassFoldersTheListsAreEmptyAndTheBufferUntouched) {
  char buffer[8] = {kUntouched, kUntouched};
  int32_t needed = -1;
  EXPECT_EQ(RB_Port_EnumCom(buffer, sizeof buffer, &needed), 0);
  EXPECT_EQ(needed, 0);
  EXPECT_EQ(RB_Port_EnumLpt(buffer, sizeof buffer, &needed), 0);
  EXPECT_EQ(needed, 0);
  EXPECT_EQ(buffer[0], kUntouched);
  // A null buffer must win over the size of 100 given with it.
  EXPECT_EQ(RB_Port_EnumCom(nullptr, 100, nullptr), 0);  // no buffer, no out-pointer
}

TEST(PortEnumRealSysfsTest, TheMachinesOwnListIsWellFormed) {
  int32_t needed = -1;
  const int32_t none = RB_Port_EnumCom(nullptr, 0, &needed);
  EXPECT_EQ(none, 0);
  ASSERT_GE(needed, 0);
  // The extra byte keeps the buffer non-empty when no port exists and needed is 0.
  std::vector<char> buffer(static_cast<size_t>(needed) + 1, kUntouched);
  // The count comes from this second call, so a port that appears or goes between the two calls
  // doesn't upset the walk below.
  const int32_t count = RB_Port_EnumCom(buffer.data(), needed, nullptr);
  const char* name = buffer.data();
  for (int32_t i = 0; i < count; ++i) {
    EXPECT_EQ(std::string(name).rfind("/dev/", 0), 0u) << name;
    name += std::strlen(name) + 1;
  }
  // With no names nothing is written and the first byte is still the marker, so the closing zero
  // is checked only after a name.
  if (count > 0) {
    EXPECT_EQ(*name, '\0');
  }
}

}  // namespace
}  // namespace zorvane
