// Jobs started through WorkController, run on its worker thread against the printer simulator
// on a pseudo-terminal.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>

#include "WorkController.h"
#include "WorkerHarness.h"
#include "support/PollUntil.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"
#include "support/TimeScale.h"
#include "support/UdpFirmwareDevice.h"

namespace duskforge::test {
namespace {

using zorvane::test::SimProcess;

// The codes that the expected packets are written with. Begin and end of an update share
// kCmdBeginEnd and differ in the parameter: 0 for the begin, 0xFFFFFFFF for the end.
constexpr uint16_t kCmdBaud = 0x002B;
constexpr uint16_t kCmdBeginEnd = 0x002F;
constexpr uint16_t kCmdData = 0x002E;
constexpr uint16_t kCmdFlashWrite = 0x0031;  // any code the simulator takes as a flash write

// Gives a test its own folder, controller and event recorder. A test emits one of the controller's
// signals, waits on the recorder for the matching finished signal, and then compares messages,
// outcomes and what the simulator received.
class ControllerTest : public ::testing::Test {
 protected:
  // Whatever a test did, the worker's thread ends and no port stays open.
  void TearDown() override {
    // Must come before the count: a job that is still running has its port closed by the
    // controller's destruction. It does nothing when the test has already reset the pointer.
    controller_.reset();
    EXPECT_EQ(LiveHandles(), 0);
  }

  QString File(const std::string& name) const { return QString::fromStdString(files_.File(name)); }
  // A file of `size` test bytes; returns its path.
  QString MakeFile(const std::string& name, int size, unsigned seed = 1) {
    const QString path = File(name);
    WriteFile(path, TestBytes(size, seed));
    return path;
  }
  static QString Link(const SimProcess& sim) { return QString::fromStdString(sim.Link()); }
  static KTUpdateProgramParameters Update(const QString& path) {
    return {kCmdProgramBeginEnd, kCmdProgramData, path};
  }
  // The data field stays empty, so the job has to read the file at path. A test that fills in data
  // afterwards needs no file there.
  static KTWriteFlashParameters Region(const QString& path, uint32_t address) {
    return {kCmdFlashWrite, address, path, {}};
  }
  // The job's messages are `expected`, then one "<success> Used Time mm:ss" line.
  void ExpectMessagesThenUsedTime(const QStringList& expected, const QString& success) {
    const QStringList messages = events_.Messages();
    // Asserted first because last() below needs a list that is not empty. A failed ASSERT leaves
    // just this helper; the calling test goes on.
    ASSERT_EQ(messages.size(), expected.size() + 1) << messages.join('\n').toStdString();
    EXPECT_EQ(messages.mid(0, expected.size()), expected);
    // success is put into the pattern as it stands, so it must not hold characters with a meaning
    // in regular expressions.
    EXPECT_TRUE(QRegularExpression("^" + success + " Used Time \\d\\d:\\d\\d$")
                    .match(messages.last())
                    .hasMatch())
        << messages.last().toStdString();
  }

  zorvane::test::TempDir files_;
  std::unique_ptr<WorkController> controller_ = std::make_unique<WorkController>();
  // Takes the worker from controller_, so it must stay declared after it: members are built in the
  // order of their declaration.
  WorkerEvents events_{controller_->worker()};
};

// Follows one update through its three views: the messages, the image the simulator stored, and
// the packets it recorded.
TEST_F(ControllerTest, SerialUpdateShowsEveryStepAndSendsThreeBursts) {
  SimProcess sim({"--program-out", "{dir}/received.bin", "--record", "{dir}/record.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  const QString path = MakeFile("main.bin", 600);

  // The port starts at 9600 and the update rate is 115200, so the job has to switch the device and
  // then its own side before it sends data.
  emit controller_->doUpdateProgram(SerialPort(sim.Link(), 9600), Proto(115200), Update(path));
  ASSERT_TRUE(events_.WaitForFinished("onUpdateProgramFinished"));

  // A progress line shows the share done before its burst: 0 / 600, then 256 / 600 = 42.67% and
  // 512 / 600 = 85.33%. There is no line for 100%; Download Success follows instead.
  const QStringList expected = {
      "Opening Port ... " + Link(sim),
      "Open Port Success " + Link(sim),
      "Changing Device Baudrate To 115200",
      "Change Device Baudrate To 115200 Success",
      "Set Local Baudrate To 115200 Success",
      "main.bin...0.00%",
      "main.bin...42.67%",
      "main.bin...85.33%",
      "Download Success",
  };
  ExpectMessagesThenUsedTime(expected, "Update Success");
  EXPECT_EQ(events_.Finished(), QStringList{"onUpdateProgramFinished"});
  EXPECT_EQ(events_.Outcomes(), std::vector<JobOutcome>{JobOutcome::Succeeded});
  // The job gives its port back at its end, while the controller and its worker live on.
  EXPECT_EQ(controller_->worker()->handle(), nullptr);

  // The simulator finishes in its own time, so its line is awaited before received.bin is read;
  // otherwise the comparison could meet a file not yet complete.
  ASSERT_TRUE(sim.WaitForOutput("program image received: 600 bytes"));
  EXPECT_EQ(ReadFile(QString::fromStdString(sim.File("received.bin"))), ReadFile(path));
  // The device's rate, begin, 256 + 256 + 88 bytes at their offsets, end.
  const std::vector<SentPacket> requests = {
      {kCmdBaud, 115200, 0}, {kCmdBeginEnd, 0, 0}, {kCmdData, 0, 256},
      {kCmdData, 256, 256},  {kCmdData, 512, 88},  {kCmdBeginEnd, 0xFFFFFFFF, 0},
  };
  EXPECT_EQ(RecordedPackets(sim.File("record.bin")), requests);
}

// start is the rate at which the simulator runs and the port is opened; update is the rate asked
// for the transfer.
struct LineRates {
  int32_t start;
  int32_t update;
};

// Joins the fixture's helpers with GetParam(), so that one test body runs once for each pair of
// rates listed below.
class NoBaudRequestTest : public ControllerTest, public ::testing::WithParamInterface<LineRates> {};

// When the line is already as fast as the update rate or faster, the job transfers at the start
// rate. At 230400 against 115200 it does not slow the line down.
TEST_P(NoBaudRequestTest, WhenTheLineStartsAtOrAboveTheUpdateRate) {
  const LineRates rates = GetParam();
  SimProcess sim({"--baud", std::to_string(rates.start), "--program-out", "{dir}/received.bin",
                  "--record", "{dir}/record.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  const QString path = MakeFile("fw.bin", 300);

  emit controller_->doUpdateProgram(SerialPort(sim.Link(), rates.start), Proto(rates.update),
                                    Update(path));
  ASSERT_TRUE(events_.WaitForFinished("onUpdateProgramFinished"));

  EXPECT_EQ(events_.Outcomes(), std::vector<JobOutcome>{JobOutcome::Succeeded});
  // filter keeps the lines that contain the word, which covers the request to the device, the
  // local change and the results of both.
  EXPECT_TRUE(events_.Messages().filter("Baudrate").isEmpty())
      << events_.Messages().join('\n').toStdString();
  EXPECT_TRUE(RecordedPackets(sim.File("record.bin"), kCmdBaud).empty());
  ASSERT_TRUE(sim.WaitForOutput("program image received: 300 bytes"));
  EXPECT_EQ(ReadFile(QString::fromStdString(sim.File("received.bin"))), ReadFile(path));
}

// Two equal pairs and one with a faster start. The slower start, 9600 to 115200, is covered by
// SerialUpdateShowsEveryStepAndSendsThreeBursts.
INSTANTIATE_TEST_SUITE_P(Rates, NoBaudRequestTest,
                         ::testing::Values(LineRates{9600, 9600}, LineRates{115200, 115200},
                                           LineRates{230400, 115200}));

// The file is read before the port is touched: the one message names the file, no Opening Port
// line comes before it, and the finished signal is still sent so that a waiting caller is
// released.
TEST_F(ControllerTest, AnUnreadableProgramFileOpensNoPortAndStillFinishes) {
  SimProcess sim({"--record", "{dir}/record.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  WriteFile(File("empty.bin"), QByteArray());
  const QString beside = QCoreApplication::applicationDirPath() + "/no-such-folder/main.bin";
  // Stored path, and the path the message names.
  const std::vector<std::pair<QString, QString>> cases = {
      {File("empty.bin"), File("empty.bin")},
      {File("missing.bin"), File("missing.bin")},
      {"no-such-folder/main.bin", beside},  // relative: beside the executable
      {"", ""},
  };
  for (const auto& [stored, shown] : cases) {
    SCOPED_TRACE(stored.toStdString());
    // A recorder for this case alone, so that the exact comparisons below see one job's signals
    // and not those of the earlier cases.
    WorkerEvents events(controller_->worker());
    emit controller_->doUpdateProgram(SerialPort(sim.Link(), 9600), Proto(115200), Update(stored));
    ASSERT_TRUE(events.WaitForFinished("onUpdateProgramFinished"));
    EXPECT_EQ(events.Messages(), QStringList{"Unable Open File " + shown});
    EXPECT_EQ(events.Finished(), QStringList{"onUpdateProgramFinished"});
    EXPECT_EQ(events.Outcomes(), std::vector<JobOutcome>{JobOutcome::Failed});
  }
  // One check after the loop covers all four cases, since a byte sent by any of them would still
  // be in the record.
  EXPECT_EQ(zorvane::test::ReadWholeFile(sim.File("record.bin")), "");
}

// The program file exists here, so the job gets past reading it and fails at the open, for a
// different reason with each kind of port.
TEST_F(ControllerTest, PortsThatCannotBeOpenedFailTheJob) {
  const QString path = MakeFile("fw.bin", 100);
  const std::vector<std::pair<int32_t, std::string>> ports = {
      {kPortKindNone, ""},
      {kPortKindUsb, "VID:0x0FE6,PID:0x811E"},
      {kPortKindUdp, ":5100"},  // no address: the open fails before anything is sent
      {kPortKindSerial, files_.File("no-such-tty")},
  };
  for (const auto& [kind, name] : ports) {
    SCOPED_TRACE(name);
    WorkerEvents events(controller_->worker());
    emit controller_->doUpdateProgram(PortOfKind(kind, name), Proto(115200), Update(path));
    ASSERT_TRUE(events.WaitForFinished("onUpdateProgramFinished"));
    const QString shown = QString::fromStdString(name);
    EXPECT_EQ(events.Messages(),
              (QStringList{"Opening Port ... " + shown, "Open Port Failed " + shown}));
    // PortNotOpened lets a caller tell this from Failed, which is the outcome of an unreadable
    // file or a broken transfer.
    EXPECT_EQ(events.Outcomes(), std::vector<JobOutcome>{JobOutcome::PortNotOpened});
    EXPECT_EQ(controller_->worker()->handle(), nullptr);
  }
}

// Destroys the controller in the middle of a transfer. By the time reset returns, the thread must
// have ended and the port must be closed, and the job must still have reported its end.
TEST_F(ControllerTest, DestroyingTheControllerEndsARunningUpdateAndJoinsTheThread) {
  // Late replies keep the 64 bursts busy for well over a second.
  SimProcess sim(
      {"--baud", "115200", "--delay-replies", "20", "--program-out", "{dir}/received.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  // 16384 / 256 = 64 bursts; with 20 ms of delay for each reply they last at least 1.28 s, so the
  // reset below falls inside the transfer.
  const QString path = MakeFile("big.bin", 16384);
  // Atomic because the lambda has no receiver object and so runs on the thread that is ending, not
  // on the test's.
  std::atomic<bool> threadEnded{false};
  QObject::connect(controller_->workerThread(), &QThread::finished,
                   [&threadEnded] { threadEnded = true; });

  emit controller_->doUpdateProgram(SerialPort(sim.Link(), 115200), Proto(115200), Update(path));
  // Wait for the second burst's progress line.
  ASSERT_TRUE(
      events_.WaitUntil([&] { return events_.Messages().filter("big.bin...").size() >= 2; }));
  const auto start = std::chrono::steady_clock::now();
  controller_.reset();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, zorvane::test::Slack(std::chrono::seconds(2)));
  EXPECT_TRUE(threadEnded);
  EXPECT_EQ(LiveHandles(), 0);  // the port was closed, not just forgotten

  // The job's last signals came from a thread that is gone by now; they are drained before the
  // lists are compared.
  events_.Drain();
  EXPECT_EQ(events_.Finished(), QStringList{"onUpdateProgramFinished"});
  EXPECT_EQ(events_.Outcomes(), std::vector<JobOutcome>{JobOutcome::Failed});
  // The opened port is the one success allowed: an update cut short may claim neither Download
  // Success nor Update Success.
  EXPECT_EQ(events_.Messages().filter("Success"), QStringList{"Open Port Success " + Link(sim)});
  // Waits for a line that must not come, so a passing run spends the whole time limit here.
  EXPECT_FALSE(sim.WaitForOutput("program image received", 200));
}

// Unlike an update, a flash read ends by putting the device and the local side back to the start
// rate, so that the next job can reach the device at 9600 again.
TEST_F(ControllerTest, ReadFlashSwitchesToTheUpdateRateAndBack) {
  const QByteArray flash = TestBytes(4096, 7);
  WriteFile(File("flash.bin"), flash);
  SimProcess sim({"--flash-image", files_.File("flash.bin")});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  // 600 bytes from 0x80 lie well inside the 4096-byte image. They are read in steps of 256, which
  // gives the same percentages as the 600-byte update.
  const KTReadFlashParameters read{0x002C, 0x80, 600};

  emit controller_->doReadFlash(SerialPort(sim.Link(), 9600), Proto(115200), read);
  ASSERT_TRUE(events_.WaitForFinished("onReadFlashFinished"));

  const QStringList expected = {
      "Opening Port ... " + Link(sim),
      "Open Port Success " + Link(sim),
      "Changing Device Baudrate To 115200",
      "Change Device Baudrate To 115200 Success",
      "Set Local Baudrate To 115200 Success",
      "Reading...0.00%",
      "Reading...42.67%",
      "Reading...85.33%",
      "Read Success",
      "Changing Device Baudrate To 9600",
      "Change Device Baudrate To 9600 Success",
      "Set Local Baudrate To 9600 Success",
  };
  ExpectMessagesThenUsedTime(expected, "Read Success");
  EXPECT_TRUE(events_.readResult);
  // The result signal brings back the request's address and length beside the data, so the
  // receiver can tell which read it belongs to.
  EXPECT_EQ(events_.readPara.address, 0x80u);
  EXPECT_EQ(events_.readPara.length, 600u);
  EXPECT_EQ(events_.readData, flash.mid(0x80, 600));
  EXPECT_EQ(events_.Outcomes(), std::vector<JobOutcome>{JobOutcome::Succeeded});

  // The device is back at 9600: a job at the start rate reaches it.
  emit controller_->doCommunicationTest(SerialPort(sim.Link(), 9600), Proto(115200, 300, 1));
  ASSERT_TRUE(events_.WaitForFinished("onCommunicationTestFinished"));
  EXPECT_EQ(events_.Outcomes().back(), JobOutcome::Succeeded);
}

// A read of 0 bytes succeeds even on a device that drops its replies, because nothing has to be
// asked; 300 bytes from the same device fail and hand over no data.
TEST_F(ControllerTest, ReadFlashOfNothingAndFromASilentDevice) {
  SimProcess sim({"--baud", "115200", "--drop-replies", "1"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  struct Case {
    uint32_t length;
    bool result;
  };
  for (const Case& c : {Case{0, true}, Case{300, false}}) {
    SCOPED_TRACE(c.length);
    WorkerEvents events(controller_->worker());
    // Start and update rate are both 115200, so no rate request goes first and the silence meets
    // the read itself.
    emit controller_->doReadFlash(SerialPort(sim.Link(), 115200), Proto(115200, 100, 1),
                                  KTReadFlashParameters{0x002C, 0, c.length});
    ASSERT_TRUE(events.WaitForFinished("onReadFlashFinished"));
    EXPECT_EQ(events.readResult, c.result);
    EXPECT_EQ(events.readData, QByteArray());
    EXPECT_EQ(events.Messages().filter("Read Success").size(), c.result ? 1 : 0);
  }
}

// Crosses the two jobs with a device that answers and one that is silent. The job and the device's
// behaviour select the expected lines and the outcome.
TEST_F(ControllerTest, CommunicationTestAndClearParameters) {
  struct Case {
    bool clear;
    bool silent;
    QStringList tail;  // the messages after "Open Port Success"
    JobOutcome outcome;
  };
  const std::vector<Case> cases = {
      {false,
       false,
       {"Communicating...", "Find Printer Model:ZV-SIM58 PaketSize:512"},
       JobOutcome::Succeeded},
      {false, true, {"Communicating...", "Communication Failed"}, JobOutcome::Failed},
      {true, false, {"Clearing...", "Clear Successful"}, JobOutcome::Succeeded},
      {true, true, {"Clearing...", "Clear Failed"}, JobOutcome::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail.join(", ").toStdString());
    // A new simulator for each case, as whether it drops its replies is set on its command line.
    // The identification text must turn up unchanged after Find Printer.
    SimProcess sim({"--identification", "Model:ZV-SIM58 PaketSize:512", "--drop-replies",
                    c.silent ? "1" : "0"});
    ASSERT_TRUE(sim.Ready()) << sim.Log();
    WorkerEvents events(controller_->worker());
    const QString finished = c.clear ? "onClearParametersFinished" : "onCommunicationTestFinished";
    if (c.clear) {
      emit controller_->doClearParameters(SerialPort(sim.Link(), 9600), Proto(115200, 100, 2));
    } else {
      emit controller_->doCommunicationTest(SerialPort(sim.Link(), 9600), Proto(115200, 100, 2));
    }
    ASSERT_TRUE(events.WaitForFinished(finished));
    // Neither job changes the rate: although Proto names 115200, the messages go from the opened
    // port straight to the tail.
    EXPECT_EQ(
        events.Messages(),
        QStringList({"Opening Port ... " + Link(sim), "Open Port Success " + Link(sim)}) + c.tail);
    EXPECT_EQ(events.Finished(), QStringList{finished});
    EXPECT_EQ(events.Outcomes(), std::vector<JobOutcome>{c.outcome});
  }
}

// Both jobs are emitted without waiting in between. They use the same port, so the second can open
// it after the first has let it go.
TEST_F(ControllerTest, JobsSentWhileOneRunsFollowInOrder) {
  SimProcess sim;
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  emit controller_->doCommunicationTest(SerialPort(sim.Link(), 9600), Proto(115200));
  emit controller_->doClearParameters(SerialPort(sim.Link(), 9600), Proto(115200));
  // Waiting for the second job is enough: the comparison below then shows that the first one
  // finished before it.
  ASSERT_TRUE(events_.WaitForFinished("onClearParametersFinished"));
  EXPECT_EQ(events_.Finished(),
            (QStringList{"onCommunicationTestFinished", "onClearParametersFinished"}));
  const QStringList messages = events_.Messages();
  // Four messages a job: opening, opened, action, result. Index 4 is therefore the second job's
  // first line, and the assertion keeps at(7) within the list.
  ASSERT_EQ(messages.size(), 8);
  EXPECT_EQ(messages.at(2), "Communicating...");
  EXPECT_EQ(messages.at(4), "Opening Port ... " + Link(sim));
  EXPECT_EQ(messages.at(7), "Clear Successful");
}

// Without an answer this job has no end of its own here; destroying the controller is what stops
// it, and it then reports failure and still sends its finished signal.
TEST_F(ControllerTest, StopAtBootAgainstASilentDeviceSendsUntilThePortCloses) {
  SimProcess sim({"--record", "{dir}/record.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  emit controller_->doStopAtBoot(SerialPort(sim.Link(), 9600), Proto(115200));
  ASSERT_TRUE(events_.WaitForMessage("Sending a..."));
  // Let a few of the 10 ms rounds pass.
  ASSERT_TRUE(zorvane::test::PollUntil([&] {
    // Three recorded bytes prove that the sending repeats. The file is polled because the
    // simulator adds to it while the job runs.
    return zorvane::test::ReadWholeFile(sim.File("record.bin")).size() >= 3;
  })) << sim.Log();

  controller_.reset();  // closes the port
  events_.Drain();
  EXPECT_EQ(events_.Messages(),
            (QStringList{"Opening Port ... " + Link(sim), "Open Port Success " + Link(sim),
                         "Sending a...", "Failed to stop at boot"}));
  EXPECT_EQ(events_.Finished(), QStringList{"onStopAtBootFinished"});
  EXPECT_EQ(events_.Outcomes(), std::vector<JobOutcome>{JobOutcome::Failed});
  const std::string sent = zorvane::test::ReadWholeFile(sim.File("record.bin"));
  EXPECT_GE(sent.size(), 3u);
  // How many bytes were sent depends on timing, so the expected string takes its length from the
  // record; a single byte other than 'a' fails the test.
  EXPECT_EQ(sent, std::string(sent.size(), 'a'));
}

// The counterpart of the silent device: the boot loader's answer ends the sending, and the
// controller need not be destroyed to finish the job.
TEST_F(ControllerTest, StopAtBootEndsWhenTheBootLoaderAnswers) {
  SimProcess sim({"--boot-loader"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  emit controller_->doStopAtBoot(SerialPort(sim.Link(), 9600), Proto(115200));
  ASSERT_TRUE(events_.WaitForFinished("onStopAtBootFinished"));
  // mid(2) skips the two port messages. The text is compared letter by letter, so its spelling
  // must match the worker's.
  EXPECT_EQ(events_.Messages().mid(2), (QStringList{"Sending a...", "Stoped at boot"}));
  EXPECT_EQ(events_.Outcomes(), std::vector<JobOutcome>{JobOutcome::Succeeded});
}

// The middle file of three is missing. Although a.font could be read, nothing may reach the
// device, since a list written halfway would leave the flash with part of the fonts.
TEST_F(ControllerTest, DownloadFontsReadsEveryFileBeforeWriting) {
  SimProcess sim({"--baud", "115200", "--record", "{dir}/record.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  const QString a = MakeFile("a.font", 300, 1);
  const QString c = MakeFile("c.font", 40, 3);
  const QString missing = File("b.font");

  emit controller_->doDownloadFonts(
      SerialPort(sim.Link(), 115200), Proto(115200),
      {Region(a, 0x1000), Region(missing, 0x2000), Region(c, 0x3000)});
  ASSERT_TRUE(events_.WaitForFinished("onDownloadFontsFinished"));
  // The whole list of messages: there is no port line, so the files are read before the port is
  // opened.
  EXPECT_EQ(events_.Messages(), QStringList{"Unable Read File " + missing});
  EXPECT_EQ(events_.Finished(), QStringList{"onDownloadFontsFinished"});
  EXPECT_EQ(events_.Outcomes(), std::vector<JobOutcome>{JobOutcome::Failed});
  EXPECT_EQ(zorvane::test::ReadWholeFile(sim.File("record.bin")), "");

  // With every file present the list is written in order.
  WriteFile(missing, TestBytes(10, 2));
  WorkerEvents events(controller_->worker());
  emit controller_->doDownloadFonts(
      SerialPort(sim.Link(), 115200), Proto(115200),
      {Region(a, 0x1000), Region(missing, 0x2000), Region(c, 0x3000)});
  ASSERT_TRUE(events.WaitForFinished("onDownloadFontsFinished"));
  // The flash write inside the job reports its own end first and the job as a whole follows, so
  // one job gives two finished signals and two outcomes.
  EXPECT_EQ(events.Finished(), (QStringList{"onWriteFlashFinished", "onDownloadFontsFinished"}));
  EXPECT_EQ(events.Outcomes(),
            (std::vector<JobOutcome>{JobOutcome::Succeeded, JobOutcome::Succeeded}));
  EXPECT_EQ(events.Messages().filter("All Download Success").size(), 1);
  // The 300 bytes of a.font are split into 256 at 0x1000 and 44 at 0x1100. A packet does not span
  // two files: the next ones start at their own addresses.
  const std::vector<SentPacket> writes = {{kCmdFlashWrite, 0x1000, 256},
                                          {kCmdFlashWrite, 0x1100, 44},
                                          {kCmdFlashWrite, 0x2000, 10},
                                          {kCmdFlashWrite, 0x3000, 40}};
  EXPECT_EQ(RecordedPackets(sim.File("record.bin"), kCmdFlashWrite), writes);
}

// Checks which lists a board download writes. The font flag makes the whole job fail before any
// write, even with the other lists present, while the internal-flash flag adds its list after ini
// and program.
TEST_F(ControllerTest, ConfigBoardFlashLayouts) {
  const QString ini = MakeFile("board.ini", 20, 1);
  const QString program = MakeFile("board.bin", 30, 2);
  const QString iflash = MakeFile("iflash.font", 40, 3);
  const QString missing = File("missing.ini");
  // The worker's message is Chinese text; fromUtf8 needs the literal's bytes to be UTF-8, so this
  // source must keep that encoding.
  const QString failure = QString::fromUtf8("读取文件失败");
  // writtenAddresses also decides the outcome: when it is empty, the job must fail and nothing may
  // be written.
  struct Case {
    const char* name;
    QString ini;
    bool font;
    bool iflash;
    QStringList messages;  // exactly, when not empty
    std::vector<uint32_t> writtenAddresses;
  };
  // A messages entry of {""} expects exactly one empty message, whereas {} turns the comparison
  // off. The font list's address 0x400 is in none of the expected writes.
  const std::vector<Case> cases = {
      {"the font flag writes nothing", ini, true, true, {""}, {}},
      {"an unreadable file writes nothing", missing, false, false, {failure + missing}, {}},
      {"ini and program", ini, false, false, {}, {0x100, 0x200}},
      {"ini, program and internal-flash fonts", ini, false, true, {}, {0x100, 0x200, 0x300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimProcess sim({"--baud", "115200", "--record", "{dir}/record.bin"});
    ASSERT_TRUE(sim.Ready()) << sim.Log();
    WorkerEvents events(controller_->worker());
    // The flag in front of a list says whether that list takes part: ini and program are switched
    // on throughout, and the other two follow the case.
    emit controller_->doDownloadConfigBoardFlash(
        SerialPort(sim.Link(), 115200), Proto(115200), true, {Region(c.ini, 0x100)}, true,
        {Region(program, 0x200)}, c.font, {Region(iflash, 0x400)}, 4096, c.iflash,
        {Region(iflash, 0x300)});
    ASSERT_TRUE(events.WaitForFinished("onDownloadConfigBoardFlashFinished"));
    const bool writes = !c.writtenAddresses.empty();
    if (!c.messages.isEmpty()) {
      EXPECT_EQ(events.Messages(), c.messages);
    }
    // The inner finished signal, the closing success line and the last outcome must agree on
    // whether anything was written.
    EXPECT_EQ(events.Finished().contains("onWriteFlashFinished"), writes);
    EXPECT_EQ(events.Messages().filter("All Download Success").size(), writes ? 1 : 0);
    EXPECT_EQ(events.Outcomes().back(), writes ? JobOutcome::Succeeded : JobOutcome::Failed);
    // The files have 20 to 40 bytes, so each fits in one packet and leaves one address in the
    // record.
    std::vector<uint32_t> addresses;
    for (const SentPacket& packet : RecordedPackets(sim.File("record.bin"), kCmdFlashWrite))
      addresses.push_back(packet.para);
    EXPECT_EQ(addresses, c.writtenAddresses);
  }
}

// Lists may carry their bytes in data instead of naming a readable file, and they are written
// after the ini file in the order of the arguments.
TEST_F(ControllerTest, ConfigBoardV2FlashAppendsDataCarryingLists) {
  SimProcess sim({"--baud", "115200", "--record", "{dir}/record.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  const QString ini = MakeFile("board.ini", 20, 1);
  KTWriteFlashParameters font = Region("font.bin", 0x500);  // never read: carries its data
  font.data = TestBytes(12, 5);
  // Like font, this names a file that was not created; the job would fail if it tried to read it.
  KTWriteFlashParameters extra = Region("extra.bin", 0x600);
  extra.data = TestBytes(7, 6);

  // The false before the program list switches it off, so it does not matter that unused.bin does
  // not exist.
  emit controller_->doDownloadConfigBoardV2Flash(
      SerialPort(sim.Link(), 115200), Proto(115200), true, {Region(ini, 0x100)}, false,
      {Region(File("unused.bin"), 0x200)}, true, {font}, true, {extra});
  ASSERT_TRUE(events_.WaitForFinished("onDownloadConfigBoardV2FlashFinished"));
  EXPECT_EQ(events_.Finished(),
            (QStringList{"onWriteFlashFinished", "onDownloadConfigBoardV2FlashFinished"}));
  EXPECT_EQ(events_.Outcomes().back(), JobOutcome::Succeeded);
  // The lengths 12 and 7 are the sizes of the data set above, which shows that the bytes came from
  // there. Nothing is written at 0x200.
  const std::vector<SentPacket> writes = {
      {kCmdFlashWrite, 0x100, 20}, {kCmdFlashWrite, 0x500, 12}, {kCmdFlashWrite, 0x600, 7}};
  EXPECT_EQ(RecordedPackets(sim.File("record.bin"), kCmdFlashWrite), writes);
}

// Three jobs that end as Failed without sending a byte, at different points: a missing boot file
// stops before the port, a present one after opening it, and the burn board job gives a single
// empty message.
TEST_F(ControllerTest, JobsThatTransferNothing) {
  SimProcess sim({"--record", "{dir}/record.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  const QString boot = MakeFile("boot.bin", 64);
  const QString missing = File("no-boot.bin");
  const KTIOPortConfiguration port = SerialPort(sim.Link(), 9600);
  // start is a function because the jobs take different parameters; the loop can then run and
  // check them alike.
  struct Case {
    const char* name;
    std::function<void()> start;
    QString finished;
    QStringList messages;
  };
  // The lambdas hold references to port, boot and missing, so those must be declared before this
  // list and outlive it.
  const std::vector<Case> cases = {
      {"boot file missing",
       [&] {
         emit controller_->doDownloadBoot(port, Proto(115200), {0, missing});
       },
       "onDownloadBootFinished",
       {"Unable Open File " + missing}},
      {"boot file present",
       [&] {
         emit controller_->doDownloadBoot(port, Proto(115200), {0, boot});
       },
       "onDownloadBootFinished",
       {"Opening Port ... " + Link(sim), "Open Port Success " + Link(sim)}},
      {"burn board",
       [&] {
         emit controller_->doDownloadBurnBoardFlash(port, Proto(115200), {Region(boot, 0)}, 16);
       },
       "onDownloadBurnBoardFlashFinished",
       {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkerEvents events(controller_->worker());
    c.start();
    ASSERT_TRUE(events.WaitForFinished(c.finished));
    EXPECT_EQ(events.Messages(), c.messages);
    EXPECT_EQ(events.Finished(), QStringList{c.finished});
    EXPECT_EQ(events.Outcomes(), std::vector<JobOutcome>{JobOutcome::Failed});
  }
  // The boot file case did open the port, so this also shows that opening alone sends nothing.
  EXPECT_EQ(zorvane::test::ReadWholeFile(sim.File("record.bin")), "");
}

// A printer that takes the end of the download without confirming it: the update still counts
// as done, and the worker says what it did not get, after the success line.
TEST_F(ControllerTest, AnUnconfirmedEndIsSaidAsAWarning) {
  zorvane::test::UdpFirmwareBehaviour behaviour;
  // Begin and end share the command, so the parameter is tested too: a begin left without its
  // reply would stop the update before any data.
  behaviour.unanswered = [](uint16_t cmd, uint32_t para) {
    return cmd == kCmdBeginEnd && para == 0xFFFFFFFF;
  };
  zorvane::test::UdpFirmwareDevice device(behaviour);
  QStringList warnings;
  // With events_ as the receiver the lambda runs on the test's thread, so warnings needs no lock.
  QObject::connect(controller_->worker(), &WorkObject::onWarning, &events_,
                   [&warnings](const QString& text) { warnings << text; });
  const QString path = MakeFile("main.bin", 600);
  KTIOPortConfiguration port = PortOfKind(kPortKindUdp, "127.0.0.1");
  port.udpPort = device.Port();
  emit controller_->doUpdateProgram(port, Proto(115200, 200, 3), Update(path));
  ASSERT_TRUE(events_.WaitForFinished("onUpdateProgramFinished", 30000));
  const QStringList messages = events_.Messages();
  // Keeps size() - 2 from going below zero. Counting from the end also makes the test independent
  // of how many progress lines came before.
  ASSERT_GE(messages.size(), 2);
  EXPECT_TRUE(messages.at(messages.size() - 2).startsWith("Update Success Used Time "));
  EXPECT_EQ(messages.last(), "Warning: the printer did not confirm the end of the download");
  // The signal carries the bare text; the prefix "Warning: " is added for the message line.
  EXPECT_EQ(warnings, QStringList{"the printer did not confirm the end of the download"});
  EXPECT_EQ(events_.Outcomes(), std::vector<JobOutcome>{JobOutcome::Succeeded});
  // The end request went out once per attempt, every one unanswered.
  EXPECT_EQ(device.CompletedDownloads(), 3);
}

// Every attempt of a request is announced, so that retries can be told; the attempts stop at
// the count asked for.
TEST_F(ControllerTest, EveryAttemptIsAnnounced) {
  SimProcess silent({"--drop-replies", "1"});
  ASSERT_TRUE(silent.Ready()) << silent.Log();
  std::vector<std::pair<QString, int>> attempts;
  QObject::connect(controller_->worker(), &WorkObject::onAttempt, &events_,
                   [&attempts](const QString& request, int attempt, int total) {
                     // The name and number are stored for the comparison below; the total must be
                     // the same 3 each time, as asked for in Proto, so it is checked on the spot.
                     attempts.emplace_back(request, attempt);
                     EXPECT_EQ(total, 3);
                   });
  emit controller_->doCommunicationTest(SerialPort(silent.Link(), 9600), Proto(9600, 100, 3));
  ASSERT_TRUE(events_.WaitForFinished("onCommunicationTestFinished"));
  // Announcements that are still queued must arrive before the list is compared, or a surplus
  // fourth attempt could be missed.
  events_.Drain();
  // Attempts count from 1, and all three carry the name of the same request.
  const std::vector<std::pair<QString, int>> expected = {
      {"the identification", 1}, {"the identification", 2}, {"the identification", 3}};
  EXPECT_EQ(attempts, expected);
  EXPECT_EQ(events_.Messages().last(), "Communication Failed");
}

// Cancel clears the work-enabled flag of the running job's port: the transfer stops before its
// next packet, no end request is sent, and the job says "Canceled".
TEST_F(ControllerTest, CancelStopsTheRunningTransfer) {
  // Every byte takes its time on the line: the transfer runs for seconds.
  SimProcess sim({"--baud", "115200", "--line-rate", "--record", "{dir}/record.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  // At 115200 baud and ten bits a byte the line carries 11520 bytes a second, so 65536 bytes take
  // more than 5 s and leave time to cancel.
  const QString path = MakeFile("main.bin", 65536);
  // A plain int is enough: the receiver is events_, so the count is raised on the test's thread,
  // where it is also read.
  int progressLines = 0;
  QObject::connect(controller_->worker(), &WorkObject::onTransferProgress, &events_,
                   [&progressLines](quint64, quint64) { ++progressLines; });
  emit controller_->doUpdateProgram(SerialPort(sim.Link(), 115200), Proto(115200), Update(path));
  ASSERT_TRUE(events_.WaitUntil([&] { return progressLines >= 3; }));
  // Called directly from the test's thread while the job occupies the worker's; a queued call
  // would wait until the transfer was over.
  controller_->worker()->cancel();
  ASSERT_TRUE(events_.WaitForFinished("onUpdateProgramFinished"));
  EXPECT_EQ(events_.Messages().last(), "Canceled");
  // A canceled job has no outcome of its own: it counts as Failed, and the last message tells the
  // two apart.
  EXPECT_EQ(events_.Outcomes(), std::vector<JobOutcome>{JobOutcome::Failed});
  // The file makes 65536 / 256 = 256 bursts, so the bound of 200 lies clearly below a full
  // transfer.
  EXPECT_LT(progressLines, 200) << "stopped long before the end";
  EXPECT_TRUE(RecordedPackets(sim.File("record.bin"), kCmdBeginEnd).size() == 1)
      << "begin only, no end request";

  // The next job runs normally: the request to stop was for the job that ran.
  emit controller_->doCommunicationTest(SerialPort(sim.Link(), 115200), Proto(115200));
  ASSERT_TRUE(events_.WaitForFinished("onCommunicationTestFinished"));
  // The answer also shows that the device, left without an end request, still takes a new job on
  // the same port.
  EXPECT_TRUE(events_.Messages().last().startsWith("Find Printer "))
      << events_.Messages().last().toStdString();
}

}  // namespace
}  // namespace duskforge::test
