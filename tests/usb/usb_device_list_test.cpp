// The USB device list: the walk from the root hubs through external hubs, the entries it
// collects and what it says on the debug channel.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "UsbTestHelpers.h"
#include "io/UsbDeviceList.h"
#include "support/DebugCapture.h"

namespace zorvane::test {
namespace {

FixtureDevice Printer(const std::string& name, const std::string& node, const char* product,
                      const char* serial) {
  FixtureDevice device;
  device.name = name;
  device.vid = 0x0483;
  device.pid = 0x5720;
  device.manufacturer = "Duskforge Labs";
  if (product != nullptr) device.product = product;
  if (serial != nullptr) device.serial = serial;
  device.interfaces = {{0, 0x07, node, "/dev/null"}};
  return device;
}

FixtureDevice Hub(const std::string& name, int ports) {
  FixtureDevice hub;
  hub.name = name;
  hub.vid = 0x05e3;
  hub.pid = 0x0610;
  hub.product = "USB2.0 Hub";
  hub.hubPorts = ports;
  hub.interfaces = {{0, 0x09, "", ""}};
  return hub;
}

struct Summary {
  std::string driverKey, product, serial, path;
  int32_t mi;
  bool operator==(const Summary& o) const {
    return driverKey == o.driverKey && product == o.product && serial == o.serial &&
           path == o.path && mi == o.mi;
  }
};

void PrintTo(const Summary& s, std::ostream* out) {
  *out << "{" << s.driverKey << ", " << s.product << ", " << s.serial << ", " << s.path << ", "
       << s.mi << "}";
}

std::vector<Summary> Summarise(const KTUsbDeviceList& list) {
  std::vector<Summary> result;
  for (const UsbDeviceEntry& e : list.Entries())
    result.push_back({e.driverKey, e.product, e.serialNumber, e.devicePath, e.interfaceNumber});
  return result;
}

// Runs the walk with the process's standard output sent to a file; returns what reached it.
std::string BuildCapturingStdout(KTUsbDeviceList& list) {
  TempDir dir;
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int file = open(dir.File("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(file, STDOUT_FILENO);
  BuildUsbDeviceList(list);
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(file);
  return ReadWholeFile(dir.File("stdout"));
}

TEST(UsbDeviceListTest, WalksRootHubsAndExternalHubsInPortOrder) {
  UsbFixture fixture;
  fixture.Activate();
  fixture.AddRootHub(2, 2);
  fixture.AddRootHub(1, 4);
  // Port 3 of bus 1 is walked after port 2's hub chain, which holds a printer two hubs down.
  fixture.AddDevice(Printer("1-3", "lp1", "Receipt Printer", "R3"));
  fixture.AddDevice(Hub("1-2", 4));
  fixture.AddDevice(Hub("1-2.4", 2));
  fixture.AddDevice(Printer("1-2.4.1", "lp4", "Deep Printer", "D1"));
  fixture.AddDevice(CompositePrinter("1-1", 2, "/dev/null"));
  fixture.AddDevice(Printer("2-1", "lp0", "No Serial", nullptr));
  // A device whose product string is malformed (not UTF-8): no entry.
  fixture.AddDevice(Printer("2-2", "lp6", "Bad\xC3", "X"));

  KTUsbDeviceList list;
  DebugCapture debug;
  EXPECT_EQ(BuildCapturingStdout(list), "");
  const std::vector<Summary> expected = {
      {"1-1", "Label Printer", "L77", fixture.NodePath("lp2"), 1},
      {"1-2.4.1", "Deep Printer", "D1", fixture.NodePath("lp4"), -1},
      {"1-3", "Receipt Printer", "R3", fixture.NodePath("lp1"), -1},
      {"2-1", "No Serial", "", fixture.NodePath("lp0"), -1},
  };
  EXPECT_EQ(Summarise(list), expected);
  const UsbDeviceEntry& composite = list.Entries()[0];
  EXPECT_EQ(composite.vendorId, 0x0fe6);
  EXPECT_EQ(composite.productId, 0x811e);
  EXPECT_STREQ(composite.manufacturer, "Duskforge Labs");

  const std::vector<std::string> lines = debug.Lines();
  auto at = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  for (const char* line : {"[ktusbview]usb1\n", "[ktusbview]usb2\n", "[ktusbview]Deep Printer\n",
                           "[ktusbview]1-2.4.1\n", "[ktusbview]2-2\n", "szProduct No Serial\r\n",
                           "szSerialNumber \r\n", "szDriverKey 1-2.4.1\r\n"}) {
    EXPECT_LT(at(line), static_cast<long>(lines.size())) << line;
  }
  EXPECT_LT(at("[ktusbview]usb1\n"), at("[ktusbview]usb2\n"));
  EXPECT_LT(at("[ktusbview]" + fixture.NodePath("lp4") + "\n"), at("[ktusbview]1-3\n"));
  // The malformed device is reported (its driver key and path) but adds nothing.
  EXPECT_LT(at("[ktusbview]" + fixture.NodePath("lp6") + "\n"), static_cast<long>(lines.size()));
  // One block of ten field lines and an empty line per entry.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("\r\n")), 4);
  EXPECT_LT(at("szDevicePath " + fixture.NodePath("lp2") + "\r\n"),
            at("szDevicePath " + fixture.NodePath("lp4") + "\r\n"));
}

TEST(UsbDeviceListTest, StringsDecideWhetherADeviceIsListed) {
  UsbFixture fixture;
  fixture.Activate();
  fixture.AddRootHub(1, 8);
  // No product string: not even read.
  fixture.AddDevice(Printer("1-1", "lp0", nullptr, "S1"));
  // A malformed manufacturer string: the product is not read, no entry.
  FixtureDevice badMaker = Printer("1-2", "lp1", "Maker", "S2");
  badMaker.manufacturer = std::string("Bad\x01Maker");
  fixture.AddDevice(badMaker);
  // No manufacturer string at all: listed with an empty one.
  FixtureDevice noMaker = Printer("1-3", "lp2", "No Maker", "S3");
  noMaker.manufacturer.reset();
  fixture.AddDevice(noMaker);
  // A malformed serial string counts as none.
  fixture.AddDevice(Printer("1-4", "lp3", "Odd Serial", "\xFF\xFE"));
  // A percent sign and a long product string pass as plain text; the field cuts at 255 bytes
  // without splitting a character.
  std::string product = "100% x";
  while (product.size() < 300)
    product += "\xC3\xA9";  // é
  fixture.AddDevice(Printer("1-5", "lp4", product.c_str(), "S5"));
  // A device without a printer interface.
  FixtureDevice storage = Printer("1-6", "", "Stick", "S6");
  storage.interfaces = {{0, 0x08, "", ""}};
  fixture.AddDevice(storage);

  KTUsbDeviceList list;
  DebugCapture debug;
  BuildUsbDeviceList(list);
  ASSERT_EQ(list.Entries().size(), 3u);
  EXPECT_STREQ(list.Entries()[0].product, "No Maker");
  EXPECT_STREQ(list.Entries()[0].manufacturer, "");
  EXPECT_STREQ(list.Entries()[1].product, "Odd Serial");
  EXPECT_STREQ(list.Entries()[1].serialNumber, "");
  const std::string cut = list.Entries()[2].product;
  // 6 + 124 two-byte characters: the 125th would need byte 256.
  EXPECT_EQ(cut, product.substr(0, 254));
  EXPECT_TRUE(debug.Contains("[ktusbview]100% x\xC3\xA9"));
  EXPECT_FALSE(debug.Contains("[ktusbview]Maker"));
  EXPECT_FALSE(debug.Contains("[ktusbview]1-1\n"));  // never read: no product string
  EXPECT_TRUE(debug.Contains("[ktusbview]1-6\n"));   // read, but nothing to list
}

TEST(UsbDeviceListTest, HoldsAtMost256Entries) {
  UsbFixture fixture;
  fixture.Activate();
  fixture.AddRootHub(1, 1);
  // One device with 20 printer interfaces, repeated behind hubs: 13 devices, 260 interfaces.
  fixture.AddDevice(Hub("1-1", 13));
  int node = 0;
  for (int port = 1; port <= 13; ++port) {
    FixtureDevice device = Printer("1-1." + std::to_string(port), "", "Multi", "M");
    device.interfaces.clear();
    for (int i = 0; i < 22; ++i) {  // two beyond the 20 paths a device gives
      device.interfaces.push_back(
          {static_cast<uint8_t>(i), 0x07, "lp" + std::to_string(node++), "/dev/null"});
    }
    fixture.AddDevice(device);
  }
  KTUsbDeviceList list;
  BuildUsbDeviceList(list);
  ASSERT_EQ(list.Entries().size(), KTUsbDeviceList::kCapacity);
  // 20 per device: the 13th device fills the list up to 256.
  EXPECT_STREQ(list.Entries()[19].driverKey, "1-1.1");
  EXPECT_STREQ(list.Entries()[20].driverKey, "1-1.2");
  EXPECT_EQ(list.Entries()[20].interfaceNumber, 0);
  EXPECT_STREQ(list.Entries()[255].driverKey, "1-1.13");
}

}  // namespace
}  // namespace zorvane::test
