// Listing USB printers from a fixture sysfs tree: RB_Port_EnumUsb and its two parts, and
// RB_Port_EnumUsbPrinters with each printer's own strings.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>

#include "UsbTestHelpers.h"
#include "io/linux/UsbEnumerators_linux.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {
namespace {

std::vector<std::string> EnumUsb(int32_t size, int32_t* count, int32_t* needed) {
  std::vector<char> buffer(static_cast<size_t>(size), '\x7f');
  *count = RB_Port_EnumUsb(buffer.data(), size, needed);
  return SplitNameList(buffer.data(), buffer.size());
}

TEST(UsbEnumTest, OnePrinterIsListedByIdentifiersThenByPath) {
  UsbFixture fixture;
  fixture.Activate();
  fixture.AddSimplePrinter("1-1", 0, "/dev/null");
  const std::string path = fixture.NodePath("lp0");

  int32_t count = 0;
  int32_t needed = 0;
  const std::vector<std::string> names = EnumUsb(1000, &count, &needed);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(names, (std::vector<std::string>{"VID:0x0483,PID:0x5720", path}));
  EXPECT_EQ(needed, static_cast<int32_t>(21 + 2 + path.size() + 2));
}

TEST(UsbEnumTest, ABufferForTheFirstNameOnlyStillCountsBoth) {
  UsbFixture fixture;
  fixture.Activate();
  fixture.AddSimplePrinter("1-1", 0, "/dev/null");
  const int32_t fullSize = static_cast<int32_t>(21 + 2 + fixture.NodePath("lp0").size() + 2);

  char buffer[40];
  std::memset(buffer, 0x7f, sizeof buffer);
  int32_t needed = 0;
  // 23 bytes: the 21-character name, its zero and the list's end.
  EXPECT_EQ(RB_Port_EnumUsb(buffer, 23, &needed), 1);
  EXPECT_EQ(needed, fullSize);
  EXPECT_STREQ(buffer, "VID:0x0483,PID:0x5720");
  EXPECT_EQ(buffer[22], '\0');
  EXPECT_EQ(buffer[23], '\x7f');  // beyond the given size: untouched

  // Too small for anything: nothing written, not even a terminator; the size still comes.
  std::memset(buffer, 0x7f, sizeof buffer);
  needed = 0;
  EXPECT_EQ(RB_Port_EnumUsb(buffer, 22, &needed), 0);
  EXPECT_EQ(needed, fullSize);
  EXPECT_EQ(buffer[0], '\x7f');
  // Only the size.
  needed = 0;
  EXPECT_EQ(RB_Port_EnumUsb(nullptr, 0, &needed), 0);
  EXPECT_EQ(needed, fullSize);
}

TEST(UsbEnumTest, CompositeNonPrinterAndUnidentifiedInterfaces) {
  UsbFixture fixture;
  fixture.Activate();
  fixture.AddRootHub(1, 8);
  // Printer function at interface 1 of a composite device, next to a HID interface.
  fixture.AddDevice(CompositePrinter("1-2", 3, "/dev/null"));
  // A vendor-specific interface whose node happens to be called lp: not a printer.
  FixtureDevice vendor;
  vendor.name = "1-3";
  vendor.vid = 0x1111;
  vendor.pid = 0x2222;
  vendor.product = "Gadget";
  vendor.interfaces = {{0, 0xff, "lp7", "/dev/null"}};
  fixture.AddDevice(vendor);
  // A printer whose identifiers cannot be read: listed by path only.
  FixtureDevice anonymous;
  anonymous.name = "1-4";
  anonymous.product = "Bridge";
  anonymous.interfaces = {{0, 0x07, "lp10", "/dev/null"}};
  fixture.AddDevice(anonymous);
  std::filesystem::remove(fixture.DeviceDir("1-4") + "/idVendor");
  fixture.AddSimplePrinter("1-1", 2, "/dev/null");

  int32_t count = 0;
  int32_t needed = 0;
  const std::vector<std::string> names = EnumUsb(2000, &count, &needed);
  // Node order: lp2 before lp3 before lp10.
  const std::vector<std::string> expected = {
      "VID:0x0483,PID:0x5720", "VID:0x0FE6,PID:0x811E,MI:01", fixture.NodePath("lp2"),
      fixture.NodePath("lp3"), fixture.NodePath("lp10"),
  };
  EXPECT_EQ(names, expected);
  EXPECT_EQ(count, 5);
  int32_t sum = 0;
  for (const std::string& name : expected)
    sum += static_cast<int32_t>(name.size()) + 2;
  EXPECT_EQ(needed, sum);
}

TEST(UsbEnumTest, FilterKeepsMatchingIdentifiers) {
  UsbFixture fixture;
  fixture.Activate();
  fixture.AddSimplePrinter("1-1", 0, "/dev/null");
  fixture.AddDevice(CompositePrinter("1-2", 1, "/dev/null"));
  struct Case {
    int32_t vid, pid;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {0x0483, 0x5720, {"VID:0x0483,PID:0x5720"}},
      {0x0fe6, -1, {"VID:0x0FE6,PID:0x811E,MI:01"}},      // any product
      {0xFFFF, 0x811e, {"VID:0x0FE6,PID:0x811E,MI:01"}},  // any vendor
      {0x0483, 0x811e, {}},
  };
  for (const Case& c : cases) {
    KTUsbVidPidEnumerator_linux enumerator;
    enumerator.AddFilter(c.vid, c.pid);
    char buffer[200] = {};
    int32_t needed = 0;
    const int32_t count = enumerator.Enumerate(buffer, sizeof buffer, &needed);
    EXPECT_EQ(SplitNameList(buffer, sizeof buffer), c.names);
    EXPECT_EQ(count, static_cast<int32_t>(c.names.size()));
  }
}

TEST(UsbEnumTest, NoPrintersNoNames) {
  UsbFixture fixture;
  fixture.Activate();
  fixture.AddRootHub(1, 2);
  char buffer[16];
  std::memset(buffer, 0x7f, sizeof buffer);
  int32_t needed = -1;
  EXPECT_EQ(RB_Port_EnumUsb(buffer, sizeof buffer, &needed), 0);
  EXPECT_EQ(needed, 0);
  EXPECT_EQ(buffer[0], '\x7f');
}

std::vector<std::string> EnumUsbPrinters(int32_t* count, int32_t* needed) {
  std::vector<char> buffer(4000, '\x7f');
  *count = RB_Port_EnumUsbPrinters(buffer.data(), static_cast<int32_t>(buffer.size()), needed);
  return SplitNameList(buffer.data(), buffer.size());
}

TEST(UsbEnumTest, PrintersOfOneModelAreToldApartByTheirOwnStrings) {
  UsbFixture fixture;
  fixture.Activate();
  // Terminals stand in for the printers, so that each open is shown to reach its own one.
  // (/dev/null would not do: it ends at the first read, so the port closes itself, and it is
  // one node for the whole machine, whose lock other programs' opens take too.)
  Pty printers[4];
  fixture.AddSimplePrinter("1-1", 0, printers[0].SlaveName());  // Receipt Printer, SN0001
  fixture.AddDevice(CompositePrinter("1-2", 1, printers[1].SlaveName()));
  FixtureDevice twin;  // the same model with another serial number
  twin.name = "1-3";
  twin.manufacturer = "Duskforge Labs";
  twin.product = "Receipt Printer";
  twin.serial = "SN0002";
  twin.interfaces = {{0, 0x07, "lp2", printers[2].SlaveName()}};
  fixture.AddDevice(twin);
  FixtureDevice kiosk;  // no manufacturer, no serial number
  kiosk.name = "1-4";
  kiosk.vid = 0x1234;
  kiosk.pid = 0x0001;
  kiosk.product = "Kiosk Printer";
  kiosk.interfaces = {{0, 0x07, "lp3", printers[3].SlaveName()}};
  fixture.AddDevice(kiosk);

  int32_t count = 0;
  int32_t needed = 0;
  const std::vector<std::string> entries = EnumUsbPrinters(&count, &needed);
  const std::vector<std::string> expected = {
      "Receipt Printer\\SN0001\tVID:0x0483,PID:0x5720\tDuskforge Labs\tReceipt Printer\tSN0001\t" +
          fixture.NodePath("lp0"),
      "Label Printer\\L77,MI:01\tVID:0x0FE6,PID:0x811E,MI:01\tDuskforge Labs\tLabel "
      "Printer\tL77\t" +
          fixture.NodePath("lp1"),
      "Receipt Printer\\SN0002\tVID:0x0483,PID:0x5720\tDuskforge Labs\tReceipt Printer\tSN0002\t" +
          fixture.NodePath("lp2"),
      "Kiosk Printer\\\tVID:0x1234,PID:0x0001\t\tKiosk Printer\t\t" + fixture.NodePath("lp3"),
  };
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(count, 4);
  int32_t sum = 0;
  for (const std::string& entry : expected)
    sum += static_cast<int32_t>(entry.size()) + 2;
  EXPECT_EQ(needed, sum);

  // The product/serial name of each entry opens that entry's printer.
  ASSERT_EQ(entries.size(), std::size(printers));
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string name = entries[i].substr(0, entries[i].find('\t'));
    SCOPED_TRACE(name);
    RB_HANDLE handle = RB_Proto_OpenUsb(name.c_str());
    ASSERT_NE(handle, nullptr) << RB_Library_GetLastErrorText();
    EXPECT_TRUE(ReachesPrinter(handle, printers[i], name));
    EXPECT_EQ(RB_Port_Close(handle), 1);
  }
}

TEST(UsbEnumTest, NoUsbPrinterListsNothing) {
  UsbFixture fixture;
  fixture.Activate();
  fixture.AddRootHub(1, 4);
  int32_t needed = -1;
  EXPECT_EQ(RB_Port_EnumUsbPrinters(nullptr, 0, &needed), 0);
  EXPECT_EQ(needed, 0);
}

}  // namespace
}  // namespace zorvane::test
