// Opening fixture USB printers whose nodes are ptys: the three name forms, the 64-byte
// padding, reading the printer's answers, and the failures a user can act on.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "UsbTestHelpers.h"
#include "io/linux/UsbPrinterNode_linux.h"
#include "support/DebugCapture.h"
#include "support/EventRecorder.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {
namespace {

TEST(UsbOpenTest, ByDevicePathWritesPaddedAndReadsAnswers) {
  UsbFixture fixture;
  fixture.Activate();
  Pty printer;
  fixture.AddSimplePrinter("1-1", 0, printer.SlaveName());
  EventRecorder events;

  RB_HANDLE handle = RB_Port_OpenUsb(fixture.NodePath("lp0").c_str(), 0);
  ASSERT_NE(handle, nullptr);
  ASSERT_TRUE(events.WaitFor("opened"));
  EXPECT_EQ(events.Events("opened")[0].name, fixture.NodePath("lp0"));

  // 10 bytes go out as one 64-byte packet; the caller sees its own length. 64 stays 64,
  // 65 becomes 128.
  for (size_t length : {10, 64, 65}) {
    SCOPED_TRACE(length);
    EXPECT_TRUE(ReachesPrinter(handle, printer, std::string(length, 'x')));
  }
  // Bytes pass unchanged, also those a terminal would translate.
  const std::string binary("\r\n\x03\x1b@\x7f\x11\x13\x00\xff", 10);
  EXPECT_TRUE(ReachesPrinter(handle, printer, binary));

  ASSERT_EQ(printer.Send(std::string("\x12\r\nOK\x00", 6)), 6u);
  char answer[16] = {};
  EXPECT_EQ(RB_Port_Read(handle, answer, 6, 3000), 6);
  EXPECT_EQ(std::string(answer, 6), std::string("\x12\r\nOK\x00", 6));
  EXPECT_EQ(RB_Port_Close(handle), 1);
}

TEST(UsbOpenTest, ByVendorAndProductWithAndWithoutInterface) {
  UsbFixture fixture;
  fixture.Activate();
  Pty simple;
  Pty composite;
  fixture.AddSimplePrinter("1-1", 0, simple.SlaveName());
  FixtureDevice second = CompositePrinter("1-2", 1, composite.SlaveName());
  second.vid = 0x0483;  // the same identifiers as the simple printer
  second.pid = 0x5720;
  fixture.AddDevice(second);

  struct Case {
    const char* name;
    Pty* printer;  // null: nothing opens
  };
  const Case cases[] = {
      {"VID:0x0483,PID:0x5720", &simple},  // the first match, whatever its interface
      {"VID:0x0483,PID:0x5720,MI:01", &composite},
      {"vid:0x0483;pid:0x5720,mi:01", &composite},  // only the number fields count
      {"VID:0x0483,PID:0x5720,MI:02", nullptr},
      {"VID:0x483,PID:0x5720", nullptr},  // 20 characters
      {"VID:0x0483,PID:0x5721", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RB_HANDLE handle = RB_Proto_OpenUsb(c.name);
    if (c.printer == nullptr) {
      EXPECT_EQ(handle, nullptr);
      continue;
    }
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(ReachesPrinter(handle, *c.printer, c.name));
    EXPECT_EQ(RB_Port_Close(handle), 1);
  }
}

TEST(UsbOpenTest, ByProductAndSerial) {
  UsbFixture fixture;
  fixture.Activate();
  Pty simple;
  Pty composite;
  Pty unnamed;
  fixture.AddSimplePrinter("1-1", 0, simple.SlaveName());
  fixture.AddDevice(CompositePrinter("1-2", 1, composite.SlaveName()));
  // A printer with no serial number and an empty product string.
  FixtureDevice blank;
  blank.name = "1-3";
  blank.product = "";
  blank.interfaces = {{0, 0x07, "lp2", unnamed.SlaveName()}};
  fixture.AddDevice(blank);

  struct Case {
    const char* name;
    Pty* printer;
  };
  const Case cases[] = {
      {"Receipt Printer\\SN0001", &simple},
      {"Label Printer\\L77,MI:01", &composite},
      // No exact match: the first printer whose product string starts the name.
      {"Label Printer\\other", &composite},
      {"Receipt Printer", &simple},
      {"Label Printer\\L77", &composite},
      // An empty product string starts every name but is not taken for one.
      {"Nothing\\here", nullptr},
      {"receipt printer\\SN0001", nullptr},  // case counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RB_HANDLE handle = RB_Proto_OpenUsb(c.name);
    if (c.printer == nullptr) {
      EXPECT_EQ(handle, nullptr);
      continue;
    }
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(ReachesPrinter(handle, *c.printer, c.name));
    EXPECT_EQ(RB_Port_Close(handle), 1);
  }
  // The empty product string's printer is still reachable by its path.
  RB_HANDLE handle = RB_Proto_OpenUsb(fixture.NodePath("lp2").c_str());
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(ReachesPrinter(handle, unnamed, "blank"));
  RB_Port_Close(handle);
}

TEST(UsbOpenTest, ABusyPrinterIsExplained) {
  UsbFixture fixture;
  fixture.Activate();
  Pty printer;
  fixture.AddSimplePrinter("1-1", 0, printer.SlaveName());
  RB_HANDLE first = RB_Proto_OpenUsb("VID:0x0483,PID:0x5720");
  ASSERT_NE(first, nullptr);

  DebugCapture debug;
  // By path and by name: the same node, held by the first handle.
  EXPECT_EQ(RB_Proto_OpenUsb(fixture.NodePath("lp0").c_str()), nullptr);
  EXPECT_EQ(RB_Proto_OpenUsb("Receipt Printer\\SN0001"), nullptr);
  EXPECT_TRUE(debug.Contains("busy")) << ::testing::PrintToString(debug.Lines());
  EXPECT_TRUE(debug.Contains("CUPS's usb backend"));
  // The reason left for the caller is the busy node's, not the "not found" of the fallback
  // that tries the name itself as a path.
  for (const char* name : {"VID:0x0483,PID:0x5720", "Receipt Printer\\SN0001"}) {
    EXPECT_EQ(RB_Port_OpenUsb(name, 0), nullptr) << name;
    const std::string reason = RB_Library_GetLastErrorText();
    EXPECT_NE(reason.find(fixture.NodePath("lp0")), std::string::npos) << name << ": " << reason;
    EXPECT_NE(reason.find("EBUSY"), std::string::npos) << name << ": " << reason;
    EXPECT_EQ(reason.find("ENOENT"), std::string::npos) << name << ": " << reason;
  }
  RB_Port_Close(first);

  RB_HANDLE again = RB_Proto_OpenUsb(fixture.NodePath("lp0").c_str());
  EXPECT_NE(again, nullptr);
  RB_Port_Close(again);
}

TEST(UsbOpenTest, OnlyDevicesAreOpenedAsPrinters) {
  UsbFixture fixture;
  fixture.Activate();
  const std::string file = fixture.Root() + "/plain-file";
  WriteWholeFile(file, "data");
  fixture.AddSimplePrinter("1-1", 0, file);
  DebugCapture debug;
  EXPECT_EQ(RB_Proto_OpenUsb(fixture.NodePath("lp0").c_str()), nullptr);
  EXPECT_EQ(RB_Proto_OpenUsb("VID:0x0483,PID:0x5720"), nullptr);
  EXPECT_TRUE(debug.Contains("is not a device"));
  EXPECT_EQ(ReadWholeFile(file), "data");
  // Missing nodes and empty or null names open nothing and say nothing.
  DebugCapture quiet;
  EXPECT_EQ(RB_Proto_OpenUsb(fixture.NodePath("lp9").c_str()), nullptr);
  EXPECT_EQ(RB_Proto_OpenUsb(""), nullptr);
  EXPECT_EQ(RB_Proto_OpenUsb(nullptr), nullptr);
  EXPECT_EQ(RB_Port_OpenUsb(nullptr, 0), nullptr);
  for (const std::string& line : quiet.Lines())
    EXPECT_EQ(line.find("KTUsb"), std::string::npos) << line;
}

// The permission advice needs an unprivileged opener: a child process gives up root.
TEST(UsbOpenTest, APermissionProblemComesWithAUdevRule) {
  UsbFixture fixture;
  fixture.Activate();
  Pty printer;
  fixture.AddSimplePrinter("1-1", 0, printer.SlaveName());
  ASSERT_EQ(chmod(printer.SlaveName().c_str(), 0600), 0);
  std::filesystem::permissions(fixture.Root(), std::filesystem::perms::all,
                               std::filesystem::perm_options::add);
  const std::string node = fixture.NodePath("lp0");

  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    std::string lines;
    {
      DebugCapture debug;
      const int fd = OpenUsbPrinterNode(node, "test");
      if (fd >= 0) _exit(4);
      for (const std::string& line : debug.Lines())
        lines += line;
    }
    const ssize_t written = write(pipeFds[1], lines.data(), lines.size());
    _exit(written == static_cast<ssize_t>(lines.size()) ? 0 : 5);
  }
  close(pipeFds[1]);
  std::string output;
  char buffer[1024];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
    output.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the child could not drop its privileges or opened the node";
  EXPECT_NE(output.find("permission denied"), std::string::npos) << output;
  EXPECT_NE(output.find("udev rule"), std::string::npos) << output;
  EXPECT_NE(output.find("ATTRS{idVendor}==\"0483\", ATTRS{idProduct}==\"5720\""), std::string::npos)
      << output;
}

TEST(UsbOpenTest, TheOpenedPortRecordsTheCallersName) {
  UsbFixture fixture;
  fixture.Activate();
  Pty printer;
  fixture.AddSimplePrinter("1-1", 0, printer.SlaveName());
  RB_HANDLE handle = RB_Proto_OpenUsb("VID:0x0483,PID:0x5720");
  ASSERT_NE(handle, nullptr);
  // A USB handle is no serial handle.
  EXPECT_EQ(RB_Proto_SetComBaudrate(handle, 115200), 0);
  EXPECT_EQ(RB_Proto_IsWorkEnabled(handle), 0);
  EXPECT_EQ(RB_Port_IsOpened(handle), 1);
  // The printer goes away: the port notices.
  printer.CloseMaster();
  for (int i = 0; i < 200 && RB_Port_IsOpened(handle) == 1; ++i)
    usleep(10000);
  EXPECT_EQ(RB_Port_IsOpened(handle), 0);
  RB_Port_Close(handle);
}

}  // namespace
}  // namespace zorvane::test
