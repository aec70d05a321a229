// Firmware jobs through the worker on a USB printer: the simulator plays a printer whose node
// in a fixture sysfs tree is its pty, and the worker opens it by each of its names.
#include <gtest/gtest.h>
#include <QProcess>
#include <QRegularExpression>

#include <memory>

#include "WorkController.h"
#include "WorkObject.h"
#include "WorkerHarness.h"
#include "support/ScopedEnv.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"

namespace duskforge::test {
namespace {

using zorvane::test::SimProcess;

// These are the command ids expected in the simulator's recording. They are written out here,
// apart from the kCmdProgramBeginEnd and kCmdProgramData that the test hands to the worker.
constexpr uint16_t kCmdBeginEnd = 0x002F;
constexpr uint16_t kCmdData = 0x002E;
constexpr uint16_t kCmdFlashWrite = 0x0031;

// Points the library's USB code at a simulator's fixture tree and its settings file at a
// folder of the test, until it goes.
class UsbRoots {
 public:
  // The roots come from a running simulator's folder, so the object is made after the simulator is
  // ready and before anything opens the port. Environment variables belong to the whole process,
  // so every open made meanwhile sees them.
  UsbRoots(const std::string& fixtureRoot, const std::string& cache)
      : sysfs_("ZORVANE_SYSFS_ROOT", fixtureRoot + "/sys"),
        dev_("ZORVANE_DEV_ROOT", fixtureRoot + "/dev"),
        cache_("XDG_CACHE_HOME", cache) {}

 private:
  zorvane::test::ScopedEnv sysfs_, dev_, cache_;
};

// The {dir} paths must match the names the tests read back: {dir}/record.bin is
// sim.File("record.bin"). Interface 1, the product and the serial make up the names under test,
// such as "Sim Printer\S-42,MI:01". Options in `more` go after these.
std::vector<std::string> SimOptions(const std::vector<std::string>& more) {
  std::vector<std::string> options = {
      "--usb-fixture", "{dir}/usb",          "--usb-interface", "1",
      "--usb-product", "Sim Printer",        "--usb-serial",    "S-42",
      "--program-out", "{dir}/received.bin", "--record",        "{dir}/record.bin"};
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

TEST(UsbUpdateTest, ProgramUpdateByEachNameOfTheUsbPrinter) {
  struct Case {
    const char* what;
    std::string name;  // empty: the device path the simulator reports
  };
  const Case cases[] = {
      {"vendor/product", "VID:0x0483,PID:0x5720,MI:01"},
      {"product/serial", "Sim Printer\\S-42,MI:01"},
      {"device path", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each name gets its own simulator and its own cache folder. The recording then holds this job
    // alone, and no path remembered under an earlier name can help the open.
    SimProcess sim(SimOptions({}));
    ASSERT_TRUE(sim.Ready()) << sim.Log();
    ASSERT_TRUE(sim.WaitForOutput("ready usb VID:0x0483,PID:0x5720,MI:01")) << sim.Log();
    ASSERT_TRUE(sim.WaitForOutput("ready usb Sim Printer\\S-42,MI:01"));
    // The fixture's dev folder stands in for /dev, so the node's full path lies inside the
    // simulator's folder. The same path serves as the third name.
    const std::string devicePath = sim.File("usb") + "/dev/usb/lp0";
    ASSERT_TRUE(sim.WaitForOutput("ready usb " + devicePath));
    zorvane::test::TempDir files;
    UsbRoots roots(sim.File("usb"), files.File("cache"));
    const std::string name = c.name.empty() ? devicePath : c.name;
    const QString shown = QString::fromStdString(name);
    const QString path = QString::fromStdString(files.File("main.bin"));
    WriteFile(path, TestBytes(600, 3));

    auto controller = std::make_unique<WorkController>();
    // The event collector is attached before the job is emitted, otherwise the opening messages
    // could be missed.
    WorkerEvents events(controller->worker());
    emit controller->doUpdateProgram(PortOfKind(kPortKindUsb, name), Proto(115200),
                                     {kCmdProgramBeginEnd, kCmdProgramData, path});
    ASSERT_TRUE(events.WaitForFinished("onUpdateProgramFinished"));
    // The controller goes before the checks, so that LiveHandles() below is counted after its
    // teardown.
    controller.reset();

    // No baud-rate request on USB.
    const QStringList expected = {"Opening Port ... " + shown, "Open Port Success " + shown,
                                  "main.bin...0.00%",          "main.bin...42.67%",
                                  "main.bin...85.33%",         "Download Success"};
    // The percentages are the bytes sent out of 600: 256 / 600 gives 42.67% and 512 / 600 gives
    // 85.33%. No 100% line follows the last 88 bytes; the success message takes its place.
    const QStringList messages = events.Messages();
    // The one extra message is the elapsed time, which varies and is matched by pattern below. The
    // assertion stops the test here on a wrong count, so last() is not reached with an empty list.
    ASSERT_EQ(messages.size(), expected.size() + 1) << messages.join('\n').toStdString();
    EXPECT_EQ(messages.mid(0, expected.size()), expected);
    EXPECT_TRUE(QRegularExpression("^Update Success Used Time \\d\\d:\\d\\d$")
                    .match(messages.last())
                    .hasMatch());
    EXPECT_EQ(events.Outcomes(), std::vector<JobOutcome>{JobOutcome::Succeeded});
    EXPECT_EQ(LiveHandles(), 0);

    ASSERT_TRUE(sim.WaitForOutput("program image received: 600 bytes"));
    EXPECT_EQ(ReadFile(QString::fromStdString(sim.File("received.bin"))), ReadFile(path));
    // The zero bytes that pad each write to 64 bytes lie between the packets.
    const std::vector<SentPacket> requests = {{kCmdBeginEnd, 0, 0},
                                              {kCmdData, 0, 256},
                                              {kCmdData, 256, 256},
                                              {kCmdData, 512, 88},
                                              {kCmdBeginEnd, 0xFFFFFFFF, 0}};
    // Each entry is command, parameter and data length. For data packets the parameter is the byte
    // offset, and 256 + 256 + 88 makes the 600 bytes. Begin and end share one command and differ
    // in the parameter, 0 against 0xFFFFFFFF.
    EXPECT_EQ(RecordedPackets(sim.File("record.bin")), requests);
  }
}

// The size in the identification text has to show up twice: in the worker's message and in the way
// the 1500 bytes are cut into packets.
TEST(UsbUpdateTest, FlashWritesTakeThePacketSizeTheUsbPrinterReports) {
  SimProcess sim(SimOptions({"--identification", "SIM PaketSize:1024"}));
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  ASSERT_TRUE(sim.WaitForOutput("ready usb VID:0x0483,PID:0x5720,MI:01")) << sim.Log();
  zorvane::test::TempDir files;
  UsbRoots roots(sim.File("usb"), files.File("cache"));

  // The worker is called directly here, without a controller, and the events are read as soon as
  // doWriteFlash returns, with no wait.
  WorkObject worker;
  WorkerEvents events(&worker);
  const QList<KTWriteFlashParameters> list = {
      {kCmdFlashWrite, 0x1000, "/fonts/a.bin", TestBytes(1500, 5)}};
  worker.doWriteFlash(PortOfKind(kPortKindUsb, "VID:0x0483,PID:0x5720,MI:01"), Proto(115200), list);
  EXPECT_TRUE(events.Messages().contains("Set PacketSize To 1024"))
      << events.Messages().join('\n').toStdString();
  EXPECT_EQ(events.Outcomes(), std::vector<JobOutcome>{JobOutcome::Succeeded});
  // 1500 bytes make one packet of 1024 and one of 476, and the second address is 0x1000 + 0x400 =
  // 0x1400.
  const std::vector<SentPacket> writes = {{kCmdFlashWrite, 0x1000, 1024},
                                          {kCmdFlashWrite, 0x1400, 476}};
  // The filter keeps the flash writes and leaves out other recorded commands.
  EXPECT_EQ(RecordedPackets(sim.File("record.bin"), kCmdFlashWrite), writes);
}

TEST(UsbUpdateTest, TheCommandLineUpdatesAUsbPrinter) {
  SimProcess sim(SimOptions({}));
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  ASSERT_TRUE(sim.WaitForOutput("ready usb Sim Printer\\S-42,MI:01")) << sim.Log();
  zorvane::test::TempDir files;
  UsbRoots roots(sim.File("usb"), files.File("cache"));  // the program inherits them
  const QString path = QString::fromStdString(files.File("main.bin"));
  WriteFile(path, TestBytes(300, 9));

  QProcess cli;
  // The arguments go as a list without a shell, so the space and the backslash in the name arrive
  // unchanged. The "usb:" prefix selects the port kind and is absent from the name the program
  // prints.
  cli.start(DUSKFORGE_CLI_PATH, {"update", "--port", "usb:Sim Printer\\S-42,MI:01", path});
  // The exit code means something only once the process has finished, so a timeout ends the test
  // here.
  ASSERT_TRUE(cli.waitForFinished(30000));
  const QString out = QString::fromLocal8Bit(cli.readAllStandardOutput());
  EXPECT_EQ(cli.exitCode(), 0) << out.toStdString() << cli.readAllStandardError().toStdString();
  EXPECT_TRUE(out.contains("Open Port Success Sim Printer\\S-42,MI:01")) << out.toStdString();
  EXPECT_TRUE(out.contains("Update Success Used Time ")) << out.toStdString();
  ASSERT_TRUE(sim.WaitForOutput("program image received: 300 bytes"));
  EXPECT_EQ(ReadFile(QString::fromStdString(sim.File("received.bin"))), ReadFile(path));
  // The resolved path was remembered for the next open.
  EXPECT_EQ(zorvane::test::ReadWholeFile(files.File("cache/zorvane/zorvane.ini")),
            "[Port]\nSim Printer\\S-42,MI:01=" + sim.File("usb") + "/dev/usb/lp0\n");
}

}  // namespace
}  // namespace duskforge::test
