// The rules by which USB printer interfaces are found and named from their Windows device
// paths: the vid_/pid_/mi_ search of the vendor/product open, the names the listing makes from
// paths, and the choice of the product/serial open. Pure functions: no device needed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "io/UsbNames.h"
#include "io/win/UsbPathRules.h"
#include "util/text.h"

namespace zorvane {
namespace {

const std::string kGuid = "#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
// A single-function printer and the printer function (interface 1) of a composite device.
const std::string kPlain = "\\\\?\\usb#vid_0483&pid_5720#5&2b4a61c&0&1" + kGuid;
const std::string kComposite = "\\\\?\\usb#vid_0483&pid_5720&mi_01#6&1c0e5a4&0&0001" + kGuid;
const std::string kEpson = "\\\\?\\usb#vid_04b8&pid_0e15#j5ck012345" + kGuid;

struct MatchCase {
  const char* what;
  std::string path;
  int32_t vid;
  int32_t pid;
  int32_t mi;
  bool matches;
};

TEST(UsbPathMatch, VidPidAndInterfaceNumberAreSubstringsOfThePath) {
  const MatchCase cases[] = {
      {"ids, any interface", kPlain, 0x0483, 0x5720, -1, true},
      {"ids, any interface, composite", kComposite, 0x0483, 0x5720, -1, true},
      {"interface 1 asked, path has mi_01", kComposite, 0x0483, 0x5720, 1, true},
      {"interface 0 asked, path has mi_01", kComposite, 0x0483, 0x5720, 0, false},
      {"interface asked, path has none", kPlain, 0x0483, 0x5720, 1, false},
      {"other product", kPlain, 0x0483, 0x5721, -1, false},
      {"other vendor", kPlain, 0x0484, 0x5720, -1, false},
      {"hex letters searched in lower case", kEpson, 0x04B8, 0x0E15, -1, true},
      {"upper-case path letters do not match", "\\\\?\\USB#VID_0483&PID_5720#5&2b4a61c&0&1" + kGuid,
       0x0483, 0x5720, -1, false},
      {"upper-case hex digits in the path do not match", "\\\\?\\usb#vid_04B8&pid_0E15#x" + kGuid,
       0x04B8, 0x0E15, -1, false},
      {"short vid is padded to four digits", "\\\\?\\usb#vid_0001&pid_0002#x" + kGuid, 1, 2, -1,
       true},
      {"no vid_ at all (another bus)", "\\\\?\\lpt#printer#1" + kGuid, 0x0483, 0x5720, -1, false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(PathMatchesVidPid(c.path, c.vid, c.pid, c.mi), c.matches) << c.what;
  }
}

TEST(UsbPathMatch, SearchTextsHaveTheirFixedForms) {
  EXPECT_EQ(VidSearchText(0x04B8), "vid_04b8");
  EXPECT_EQ(PidSearchText(0x0E15), "pid_0e15");
  EXPECT_EQ(MiSearchText(1), "mi_01");
  EXPECT_EQ(MiSearchText(12), "mi_12");
}

// A vendor/product name opens the first present path that it matches.
struct NameCase {
  const char* name;
  std::string chosen;  // empty: the name opens nothing
};

TEST(UsbPathMatch, VendorProductNamesChooseTheFirstMatchingPath) {
  // The composite device comes first: a name without interface number takes it.
  const std::vector<std::string> present = {kEpson, kComposite, kPlain};
  const NameCase cases[] = {
      {"VID:0x0483,PID:0x5720", kComposite},        // any interface: the first path
      {"VID:0x0483,PID:0x5720,MI:01", kComposite},  // mi_01 required
      {"VID:0x0483,PID:0x5720,MI:00", ""},          // no path with mi_00
      {"VID:0x04B8,PID:0x0E15", kEpson},            // searched as vid_04b8, pid_0e15
      {"VID:0x04b8,PID:0x0e15", kEpson},            // only the number fields are read
      {"vid:0x04B8;pid:0x0E15", kEpson},            // the other characters are not examined
      {"VID:0x483,PID:0x5720", ""},                 // 20 characters
      {"VID:0x0483,PID:0x5720,MI:1", ""},           // 26 characters
      {"VID:0x0483,PID:0x5720,MI:01 ", ""},         // 28 characters
      {"VID:0x0G83,PID:0x5720", ""},                // not a number
      {"VID:0x0483,PID:0x5720,MI:0x", ""},          // not a decimal number
      {"", ""},                                     // empty
  };
  for (const NameCase& c : cases) {
    VidPidName parsed;
    const std::string chosen = ParseVidPidName(c.name, parsed)
                                   ? FirstPathWithIds(present, parsed.vid, parsed.pid, parsed.mi)
                                   : std::string();
    EXPECT_EQ(chosen, c.chosen) << c.name;
  }
  EXPECT_EQ(std::strlen("VID:0x0483,PID:0x5720"), kVidPidNameLength);
  EXPECT_EQ(std::strlen("VID:0x0483,PID:0x5720,MI:01"), kVidPidMiNameLength);
}

// The names the vendor/product listing makes from paths; empty: the path is not listed.
struct ListingCase {
  std::string path;
  const char* name;
};

TEST(UsbPathNames, ListingNamesComeFromTheIdsInThePath) {
  const ListingCase cases[] = {
      {kPlain, "VID:0x0483,PID:0x5720"},
      {kComposite, "VID:0x0483,PID:0x5720,MI:01"},
      {kEpson, "VID:0x04B8,PID:0x0E15"},  // upper-case hexadecimal in the name
      {"\\\\?\\usb#vid_1fc9&pid_2016&mi_00#7&x" + kGuid, "VID:0x1FC9,PID:0x2016,MI:00"},
      {"\\\\?\\usb#vid_1fc9&pid_2016&mi_12#7&x" + kGuid, "VID:0x1FC9,PID:0x2016,MI:12"},
      {"pid_5720&vid_0483", "VID:0x0483,PID:0x5720"},  // order does not matter
      {"\\\\?\\lpt#printer#1" + kGuid, ""},            // no vid_ and pid_
      {"\\\\?\\usb#vid_0483#x" + kGuid, ""},           // no pid_
      {"\\\\?\\USB#VID_0483&PID_5720#x" + kGuid, ""},  // upper-case keys are not found
      {"\\\\?\\usb#vid_&pid_5720#x", ""},              // no digits
      {"\\\\?\\usb#vid_12345&pid_5720#x", ""},         // beyond four hexadecimal digits
      {"\\\\?\\usb#vid_0483&pid_5720&mi_#x", ""},      // mi_ without a number
      {"\\\\?\\usb#vid_0483&pid_5720&mi_123#x", ""},   // no two-digit form for it
      {"", ""},
  };
  for (const ListingCase& c : cases) {
    UsbPathIds ids;
    const std::string name =
        ReadPathIds(c.path, ids) ? FormatVidPidName(ids.vid, ids.pid, ids.mi) : std::string();
    EXPECT_EQ(name, c.name) << c.path;
  }
}

TEST(UsbPathNames, EveryListedNameOpensItsOwnPath) {
  for (const std::string& path : {kPlain, kComposite, kEpson}) {
    UsbPathIds ids;
    ASSERT_TRUE(ReadPathIds(path, ids)) << path;
    VidPidName parsed;
    ASSERT_TRUE(ParseVidPidName(FormatVidPidName(ids.vid, ids.pid, ids.mi), parsed)) << path;
    EXPECT_EQ(FirstPathWithIds({path}, parsed.vid, parsed.pid, parsed.mi), path);
  }
}

// An entry as the device walk records it: the interface number is the one of its path.
UsbDeviceEntry Entry(const char* product, const char* serial, const std::string& path) {
  UsbDeviceEntry entry;
  CopyBounded(entry.product, product);
  CopyBounded(entry.serialNumber, serial);
  CopyBounded(entry.devicePath, path.c_str());
  entry.interfaceNumber = PathInterfaceNumber(path);
  return entry;
}

TEST(UsbProductSerial, KeyIsProductBackslashSerialWithTheInterfaceOfThePath) {
  EXPECT_EQ(ProductSerialKey(Entry("Printer", "0123456", kComposite)), "Printer\\0123456,MI:01");
  EXPECT_EQ(ProductSerialKey(Entry("Printer", "0123456", kPlain)), "Printer\\0123456");
  EXPECT_EQ(ProductSerialKey(Entry("Printer", "", kPlain)), "Printer\\");
  EXPECT_EQ(ProductSerialKey(Entry("50% off", "A%sB", kPlain)), "50% off\\A%sB");
  EXPECT_EQ(PathInterfaceNumber(kComposite), 1);
  EXPECT_EQ(PathInterfaceNumber(kPlain), -1);
  EXPECT_EQ(PathInterfaceNumber("x&mi_#"), -1);
}

struct ChoiceCase {
  const char* name;
  int chosen;  // index into the entries, -1: none
};

TEST(UsbProductSerial, ExactKeyFirstThenTheFirstProductThatStartsTheName) {
  const std::string second = "\\\\?\\usb#vid_0483&pid_5720&mi_00#6&1c0e5a4&0&0000" + kGuid;
  const std::vector<UsbDeviceEntry> entries = {
      Entry("POS-80", "S1", second),      // 0: interface 0 of a composite device
      Entry("POS-80", "S1", kComposite),  // 1: interface 1 of the same device
      Entry("POS-58", "S2", kPlain),      // 2
      Entry("", "S3", kEpson),            // 3: product string empty
  };
  const ChoiceCase cases[] = {
      {"POS-80\\S1,MI:01", 1},
      {"POS-80\\S1,MI:00", 0},
      {"POS-80\\S1", 0},  // no exact key: the first product that starts the name
      {"POS-58\\S2", 2},
      {"POS-58\\S9", 2},   // other serial: product prefix
      {"POS-58", 2},       // the product string alone
      {"POS-5", -1},       // a name shorter than the product
      {"pos-58\\S2", -1},  // case-sensitive
      {"\\S3", 3},         // an empty product still has its exact key
      {"Other", -1},       // but it starts no name
      {"", -1},
  };
  for (const ChoiceCase& c : cases) {
    const UsbDeviceEntry* chosen = ChooseProductSerialEntry(entries, c.name);
    const int index = chosen == nullptr ? -1 : static_cast<int>(chosen - entries.data());
    EXPECT_EQ(index, c.chosen) << c.name;
  }
  EXPECT_EQ(ChooseProductSerialEntry({}, "POS-80\\S1"), nullptr);
}

}  // namespace
}  // namespace zorvane
