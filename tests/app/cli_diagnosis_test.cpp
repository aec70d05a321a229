// duskforge-cli: what it says after a failed job, its global options, list-ports, the files it
// refuses, the signals that end it, and its manual page and completion.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CliArguments.h"
#include "CliOutput.h"
#include "JobDiagnosis.h"
#include "WorkerHarness.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"
#include "support/UsbFixture.h"
#include "zorvane/zorvane.h"

namespace duskforge::test {
namespace {

using zorvane::test::SimProcess;
using zorvane::test::TempDir;

// ---- the diagnosis itself ----------------------------------------------------------------

KTIOPortConfiguration SerialPort(int32_t baud) {
  // This hides the harness's two-argument SerialPort for unqualified calls in this unnamed
  // namespace. The path is copied into fixed character arrays, and it must stay the same as in
  // kProbeHint and in the messages the trace tests expect.
  KTIOPortConfiguration port;
  port.portType = kPortKindSerial;
  port.baudrate = baud;
  std::strcpy(port.displayName, "/dev/ttyUSB0");
  std::strcpy(port.serialPortName, "/dev/ttyUSB0");
  return port;
}

// The hint puts the port kind before the name, the form that --port takes. It repeats the path set
// by SerialPort() above, so the two change together.
constexpr char kProbeHint[] =
    "try: duskforge-cli probe --port serial:/dev/ttyUSB0 finds the rate it listens at";

// The trace is told one thing here, the failed open. Its diagnosis must then be the display name
// with the cause, followed by at most one hint.
TEST(CliDiagnosisTest, OpenFailuresSayTheCauseAndTheRemedy) {
  struct Case {
    const char* cause;
    int code;          // the library's error code with it
    const char* hint;  // "" for no hint
  };
  // The hint hangs on the error code. ENOENT and ENODEV both come with RB_ERROR_NOT_FOUND and
  // share one hint, while the case with EBUSY in its text but RB_ERROR_OS as its code gets none.
  const Case cases[] = {
      {"open /dev/ttyUSB0: EACCES Permission denied", RB_ERROR_ACCESS_DENIED,
       "try: add yourself to the dialout group (sudo usermod -aG dialout $USER, then log in "
       "again) or add a udev rule"},
      {"open /dev/ttyUSB0: ENOENT No such file or directory", RB_ERROR_NOT_FOUND,
       "try: run duskforge-cli list-ports"},
      {"open /dev/ttyUSB0: ENODEV No such device", RB_ERROR_NOT_FOUND,
       "try: run duskforge-cli list-ports"},
      {"flock /dev/ttyUSB0: EBUSY Device or resource busy", RB_ERROR_BUSY,
       "try: another program holds the port"},
      // The advice follows the code, whatever the wording (the Windows build's, say).
      {"CreateFile \\\\.\\COM3: 5 Access is denied.", RB_ERROR_ACCESS_DENIED,
       "try: add yourself to the dialout group (sudo usermod -aG dialout $USER, then log in "
       "again) or add a udev rule"},
      {"open /dev/ttyUSB0: EIO Input/output error", RB_ERROR_OS, ""},
      {"open /dev/ttyUSB0: EBUSY named in the text only", RB_ERROR_OS, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    // A trace gathers what it is told about one job, so each case starts with a new one.
    JobTrace trace(SerialPort(9600));
    trace.portOpenFailed(c.cause, c.code);
    QStringList expected{QStringLiteral("/dev/ttyUSB0 did not open: ") + c.cause};
    // With an empty hint the expected list keeps a single line, and the comparison of whole lists
    // then proves that no advice was added.
    if (*c.hint != '\0') expected << c.hint;
    EXPECT_EQ(trace.diagnosis(), expected);
  }
  JobTrace silent(SerialPort(9600));
  // An empty cause must not leave the sentence hanging after the colon, so the trace fills in "no
  // reason given". RB_ERROR_INTERNAL adds no hint.
  silent.portOpenFailed("", RB_ERROR_INTERNAL);
  EXPECT_EQ(silent.diagnosis(), QStringList{"/dev/ttyUSB0 did not open: no reason given"});
}

// What the worker's typed signals told the trace of a job, step by step.
using Steps = std::function<void(JobTrace&)>;

// No open failure is reported in these cases, so the trace has to tell them apart by the steps
// alone: nothing heard, a refused switch, a transfer that had begun, or an end that needs no
// diagnosis.
TEST(CliDiagnosisTest, FailuresOnAnOpenPort) {
  struct Case {
    const char* name;
    Steps steps;
    QStringList expected;
  };
  // The strings are compared as whole lists, so the order counts as well: first what happened,
  // then the advice, with the probe hint last where there is one.
  const std::vector<Case> cases = {
      {"no reply at the start rate",
       [](JobTrace&) {},
       {"no reply from the printer", "try: check the cable and the rate (tried 9600 baud)",
        kProbeHint}},
      {"no reply after the switch tries the new rate",
       [](JobTrace& t) {
         // After the switch the hint must name 115200, the rate in use, and no longer the 9600 the
         // job started with. Progress of 0 of 64 bytes does not count as a reply, so this is still
         // "no reply" and not a lost connection.
         t.rateChanged(115200);
         t.progress(0, 64);
       },
       {"no reply from the printer", "try: check the cable and the rate (tried 115200 baud)",
        kProbeHint}},
      {"the printer did not switch",
       [](JobTrace& t) { t.rateChangeFailed(115200); },
       {"the printer did not answer the switch to 115200 baud (asked at 9600 baud)",
        "try: the printer may still run at 115200 from an earlier update: try --start-baud "
        "115200",
        kProbeHint}},
      {"lost in the middle",
       [](JobTrace& t) {
         // Bytes beyond zero prove that the printer answered, so the diagnosis turns to a lost
         // connection: 2000 * 100 / 8000 gives the 25 %. The rate evidently worked, and neither a
         // rate nor the probe is suggested.
         t.progress(0, 8000);
         t.progress(2000, 8000);
       },
       {"connection lost at 25 % (2000 of 8000 bytes)",
        "try: check the cable and run the job again"}},
      {"an unreadable file says nothing more", [](JobTrace& t) { t.fileUnreadable(); }, {}},
      {"a canceled job says nothing more",
       [](JobTrace& t) {
         // These are the same two steps as in the case before. The cancel after them must empty
         // the diagnosis, although the transfer stopped at 25 %.
         t.progress(0, 8000);
         t.progress(2000, 8000);
         t.canceled();
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No update rate is given here, so the "no reply" cases carry no advice to try one. The next
    // test passes it as the second argument.
    JobTrace trace(SerialPort(9600));
    c.steps(trace);
    EXPECT_EQ(trace.diagnosis(), c.expected);
  }
}

// A printer left at the update rate by an earlier job does not hear a lower start rate. The trace
// can suggest that rate only if it knows it and the job has not just tried it.
TEST(CliDiagnosisTest, NoReplyBelowTheUpdateRateSuggestsThatRate) {
  const struct {
    int32_t start;
    int32_t update;
    bool suggested;
  } cases[] = {{9600, 115200, true}, {115200, 115200, false}, {9600, 0, false}};
  // 9600 with 115200 leaves a rate to try. With 115200 for both, the advice would repeat what
  // failed, and an update rate of 0 gives it nothing to name.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " / " + std::to_string(c.update));
    // No steps follow: a trace that was told nothing already stands for a printer that never
    // answered.
    JobTrace trace(SerialPort(c.start), c.update);
    const QStringList lines = trace.diagnosis();
    // This has to be an ASSERT, because first() below must not be called on an empty list.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.first(), "no reply from the printer");
    EXPECT_EQ(trace.summary(), "no reply from the printer");
    // The worker has no message of its own for this failure in the trace's eyes, so the window
    // still has to tell it.
    EXPECT_TRUE(trace.failureUntold());
    EXPECT_EQ(lines.contains("try: the printer may still run at 115200 from an earlier update: "
                             "try --start-baud 115200"),
              c.suggested);
  }
}

// Failures the worker says itself are not told again by the window.
TEST(CliDiagnosisTest, WhichFailuresTheWorkerToldItself) {
  // The flag keeps the user from reading one failure twice. It is true for a transfer that merely
  // stopped, and false once the trace has heard of an unreadable file, a failed rate change or a
  // cancel.
  const struct {
    const char* name;
    Steps steps;
    bool untold;
  } cases[] = {
      {"a transfer that stopped", [](JobTrace& t) { t.progress(100, 1600); }, true},
      {"an unreadable file", [](JobTrace& t) { t.fileUnreadable(); }, false},
      {"a failed rate change", [](JobTrace& t) { t.rateChangeFailed(115200); }, false},
      {"a cancel",
       [](JobTrace& t) {
         // The first case shows that this progress alone leaves the failure untold; the cancel
         // after it takes that back.
         t.progress(100, 1600);
         t.canceled();
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JobTrace trace(SerialPort(9600));
    c.steps(trace);
    EXPECT_EQ(trace.failureUntold(), c.untold);
  }
  // A failed open stands outside the table, but follows the same rule: it counts as told, so the
  // window stays quiet.
  JobTrace failedOpen(SerialPort(9600));
  failedOpen.portOpenFailed("open /dev/ttyUSB0: ENOENT No such file or directory",
                            RB_ERROR_NOT_FOUND);
  EXPECT_FALSE(failedOpen.failureUntold());
}

TEST(CliDiagnosisTest, NetworkPortsAreNotAskedForARate) {
  // No rate is set, since a network port has none. The trace must decide by portType and not by
  // whatever baudrate holds.
  KTIOPortConfiguration port;
  port.portType = kPortKindUdp;
  std::strcpy(port.displayName, "127.0.0.1:5100");
  JobTrace trace(port);
  const QStringList lines = trace.diagnosis();
  // A serial port at 9600 gets three lines for the same silence, the last of them the probe hint.
  // Here there are two, and neither may speak of a baud rate.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_FALSE(lines.join(' ').contains("baud"));
}

// ---- arguments and output ----------------------------------------------------------------

TEST(CliGlobalOptionsTest, TakenOutWhereverTheyStandBeforeTheEnd) {
  // The global options stand on both sides of the command, and --version comes after "--". That
  // shows both that position does not matter and that the search stops at the separator.
  QStringList arguments{"duskforge-cli", "--verbose", "test", "--port",
                        "/dev/ttyS0",    "--quiet",   "--",   "--version"};
  // The list is changed in place: the options found are removed, while the rest keeps its order
  // and "--" stays for the parser that runs next.
  const CliGlobalOptions options = TakeCliGlobalOptions(&arguments);
  EXPECT_TRUE(options.verbose);
  EXPECT_TRUE(options.quiet);
  EXPECT_FALSE(options.version);  // after "--" it is an argument
  EXPECT_EQ(arguments,
            (QStringList{"duskforge-cli", "test", "--port", "/dev/ttyS0", "--", "--version"}));
}

TEST(CliArgumentsExtraTest, BarePathIsSerialAndWriteFlashNeedsCmd) {
  CliJob job;
  QString error;
  ASSERT_EQ(ParseCliArguments({"duskforge-cli", "test", "--port", "/dev/ttyUSB3"}, &job, &error),
            ParseResult::Run)
      << error.toStdString();
  // The path had no "serial:" before it. Both names must be the path as typed, since one is opened
  // and the other is shown in messages.
  EXPECT_EQ(job.port.portType, kPortKindSerial);
  EXPECT_STREQ(job.port.serialPortName, "/dev/ttyUSB3");
  EXPECT_STREQ(job.port.displayName, "/dev/ttyUSB3");

  // Parsing writes into the job, so the port from the first call is cleared before the refused
  // one.
  job = CliJob{};
  EXPECT_EQ(ParseCliArguments({"duskforge-cli", "write-flash", "--port", "/dev/ttyS0", "0=a.bin"},
                              &job, &error),
            ParseResult::UsageError);
  EXPECT_TRUE(error.contains("--cmd")) << error.toStdString();
  EXPECT_EQ(ParseCliArguments(
                {"duskforge-cli", "write-flash", "--port", "/dev/ttyS0", "--cmd", "0x31", "0=a"},
                &job, &error),
            ParseResult::Run);
  // The job was not reset after the refused call, so a size of 1 also shows that its "0=a.bin" is
  // not still in the list. The ASSERT guards first() below.
  ASSERT_EQ(job.writes.size(), 1);
  EXPECT_EQ(job.writes.first().cmd, 0x31);
}

// Runs `steps` on an output that writes to a temporary file and returns the text that arrived
// there. The output is created with false, the setting for a stream that is no terminal.
std::string Render(const std::function<void(CliOutput&)>& steps) {
  std::FILE* file = std::tmpfile();
  {
    // The inner block ends the output's life before the file is read, so nothing it holds back can
    // be missing from the text. The file itself must stay open, as it is read and closed below.
    CliOutput output(file, false);
    steps(output);
    output.finish();
  }
  // A stream that was written to must be repositioned before it may be read, and the reading has
  // to start at the first byte.
  std::rewind(file);
  std::string text;
  char buffer[512];
  size_t n = 0;
  // fread may return less than a full buffer near the end, so the count it returned is appended; 0
  // ends the loop.
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, n);
  std::fclose(file);
  return text;
}

TEST(CliOutputThinningTest, OffATerminalProgressComesPerTenthOrSecond) {
  const std::string text = Render([](CliOutput& output) {
    output.message("start");
    // 201 steps, each a progress call followed by the message for it. Steps of 5 in 1000 mean that
    // 20 of them fall into each tenth, and one of those 20 may be shown.
    for (quint64 done = 0; done <= 1000; done += 5) {
      output.progress(done, 1000, QStringLiteral("f..."));
      output.message(QStringLiteral("f...%1").arg(done));
    }
    output.message("Download Success");
  });
  QStringList shown;
  for (const QString& line : QString::fromStdString(text).split('\n', Qt::SkipEmptyParts)) {
    // The time stamp and the space after it take 13 characters. If the stamp's format changes,
    // this number changes too, whereas Lines() below looks for the space.
    shown << line.mid(13);
  }
  // The first step, each new tenth, and the end; the other messages all stay.
  EXPECT_EQ(shown, (QStringList{"start", "f...0", "f...100", "f...200", "f...300", "f...400",
                                "f...500", "f...600", "f...700", "f...800", "f...900", "f...1000",
                                "Download Success"}));
}

// ---- the program ---------------------------------------------------------------------------

QStringList Lines(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
    // Everything after the first space is kept, so spaces within the message survive. A line
    // without a space would become an empty string.
    lines << line.section(' ', 1);  // without the time stamp
  }
  return lines;
}

// The function returns void because the ASSERT macros need that. A failed one leaves this helper
// but not the test that called it.
void WriteBytes(const QString& path, int size) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  QByteArray bytes(size, '\0');
  // The cast keeps the low eight bits: byte 36 is 255 and byte 37 is 262 - 256 = 6. As 7 is odd,
  // all 256 values occur before the pattern repeats, and every run writes the same file.
  for (int i = 0; i < size; ++i)
    bytes[i] = static_cast<char>(i * 7 + 3);
  ASSERT_EQ(file.write(bytes), size);
}

TEST(CliProgramDiagnosisTest, MissingDeviceNamesTheCauseAfterTheWorkersMessages) {
  TempDir dir;
  // The name lies in a new folder and is never created, so the open fails with ENOENT on any
  // machine, whatever ports it has.
  const QString missing = QString::fromStdString(dir.File("ttyNone"));
  const CliRun run = RunCli({"test", "--port", missing});  // a bare path: serial
  EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
  // The worker's messages go to standard output with time stamps and the diagnosis to standard
  // error without them, which is why the two are compared in different ways.
  EXPECT_EQ(Lines(run.out),
            (QStringList{"Opening Port ... " + missing, "Open Port Failed " + missing}));
  EXPECT_EQ(run.err, "duskforge-cli: " + missing + " did not open: open " + missing +
                         ": ENOENT No such file or directory\n"
                         "duskforge-cli: try: run duskforge-cli list-ports\n");
}

TEST(CliProgramDiagnosisTest, PermissionDeniedSuggestsTheDialoutGroup) {
  // Root opens anything: the program runs as user 65534 (nobody) against a file only root
  // may open.
  TempDir dir;
  // The other user must be able to pass through the folder. Otherwise the open would be refused
  // there, and the file's own mode would not be tested.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0) << std::strerror(errno);
  const QString locked = QString::fromStdString(dir.File("ttyLocked"));
  {
    QFile file(locked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // The mode is set explicitly, because the one QFile creates the file with depends on the
  // process's umask.
  ASSERT_EQ(::chmod(locked.toLocal8Bit().constData(), 0600), 0) << std::strerror(errno);
  QProcess process;
  // RunCli starts duskforge-cli itself, so it cannot be used here: setpriv has to start first,
  // change the user and then run the program in its place.
  process.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", DUSKFORGE_CLI_PATH,
                            "test", "--port", locked});
  ASSERT_TRUE(process.waitForFinished(30000))
      << "cannot run the program as another user with setpriv (util-linux)";
  const QString err = QString::fromLocal8Bit(process.readAllStandardError());
  // setpriv exits with 127 when it cannot apply its options. Checking that first keeps a fault in
  // the set-up from looking like a wrong exit code of the program.
  ASSERT_NE(process.exitCode(), 127) << "setpriv failed: " << err.toStdString();
  EXPECT_EQ(process.exitCode(), 3) << err.toStdString();
  EXPECT_EQ(err, "duskforge-cli: " + locked + " did not open: open " + locked +
                     ": EACCES Permission denied\n"
                     "duskforge-cli: try: add yourself to the dialout group (sudo usermod -aG "
                     "dialout $USER, then log in again) or add a udev rule\n");
}

TEST(CliProgramDiagnosisTest, BusyPortIsNamed) {
  SimProcess sim;
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  // O_CLOEXEC keeps this descriptor out of the program started below, and O_NOCTTY keeps the line
  // from becoming the test's controlling terminal.
  const int held = ::open(sim.Link().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(held, 0) << "cannot open the simulator's line: " << std::strerror(errno);
  // A flock lock belongs to this open of the line, so the program's own open conflicts with it
  // even under the same user. It has to be held until RunCli returns.
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0) << std::strerror(errno);
  const CliRun run = RunCli({"test", "--port", "serial:" + QString::fromStdString(sim.Link())});
  ::close(held);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_TRUE(run.err.contains("EBUSY")) << run.err.toStdString();
  EXPECT_TRUE(run.err.endsWith("duskforge-cli: try: another program holds the port\n"))
      << run.err.toStdString();
}

TEST(CliProgramDiagnosisTest, SilentPrinterAndRefusedRateChange) {
  // One silent simulator serves both jobs: test fails for want of any reply, update already at the
  // rate change.
  SimProcess silent({"--drop-replies", "1"});
  ASSERT_TRUE(silent.Ready()) << silent.Log();
  TempDir dir;
  const QString port = "serial:" + QString::fromStdString(silent.Link());
  const QString image = QString::fromStdString(dir.File("main.bin"));
  WriteBytes(image, 600);

  // The short timeout and the single retry keep the silence brief. 19200 is given so that the hint
  // can be seen to name the rate in use.
  const CliRun test = RunCli(
      {"test", "--port", port, "--start-baud", "19200", "--recv-timeout", "100", "--retries", "1"});
  EXPECT_EQ(test.exitCode, 1);
  EXPECT_EQ(Lines(test.out).last(), "Communication Failed");
  // The same advice as after a refused rate change: a printer updated before listens at the
  // update rate.
  EXPECT_EQ(test.err,
            "duskforge-cli: no reply from the printer\n"
            "duskforge-cli: try: check the cable and the rate (tried 19200 baud)\n"
            "duskforge-cli: try: the printer may still run at 115200 from an earlier update: try "
            "--start-baud 115200\n"
            "duskforge-cli: try: duskforge-cli probe --port " +
                port + " finds the rate it listens at\n");

  // No rates are given, so this also pins the default update rate that appears in the worker's
  // last message.
  const CliRun update = RunCli({"update", "--port", port, "--recv-timeout", "100", image});
  EXPECT_EQ(update.exitCode, 1);
  EXPECT_EQ(Lines(update.out).last(), "Change Device Baudrate To 115200 Failed");
  EXPECT_TRUE(
      update.err.endsWith("duskforge-cli: try: the printer may still run at 115200 from "
                          "an earlier update: try --start-baud 115200\n"
                          "duskforge-cli: try: duskforge-cli probe --port " +
                          port + " finds the rate it listens at\n"))
      << update.err.toStdString();
}

TEST(CliProgramDiagnosisTest, HangUpMidTransferTellsHowFarItGot) {
  // The line drops well before the 8000 bytes of the image are through, but after some packets
  // were answered, which is the "connection lost" case.
  SimProcess sim({"--hangup-after", "3000"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  TempDir dir;
  const QString image = QString::fromStdString(dir.File("main.bin"));
  WriteBytes(image, 8000);
  const CliRun run = RunCli({"update", "--port", "serial:" + QString::fromStdString(sim.Link()),
                             "--recv-timeout", "200", "--retries", "2", image});
  EXPECT_EQ(run.exitCode, 1);
  // The multiline option lets ^ and $ match at each line of standard error, since the advice
  // follows on a line of its own.
  const QRegularExpression lost(
      "^duskforge-cli: connection lost at (\\d+) % \\((\\d+) of 8000 bytes\\)$",
      QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = lost.match(run.err);
  ASSERT_TRUE(match.hasMatch()) << run.err.toStdString() << run.out.toStdString();
  const int done = match.captured(2).toInt();
  // Where exactly the transfer stops depends on how the image is split into packets, so a range is
  // checked: more than nothing, and no more than the line let through.
  EXPECT_GT(done, 0);
  EXPECT_LE(done, 3000);
  // The percentage is rounded down: 2500 of 8000 bytes would be 31.25 and must be shown as 31.
  EXPECT_EQ(match.captured(1).toInt(), done * 100 / 8000);
}

TEST(CliProgramOptionsTest, VersionQuietVerboseAndShownImage) {
  // The library's version is escaped because its dots would otherwise match any character. The
  // anchors allow the two lines and nothing else.
  const CliRun version = RunCli({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^duskforge-cli \\d+\\.\\d+\\.\\d+\nlibzorvane ") +
                                 QRegularExpression::escape(QLatin1String(RB_Library_Version())) +
                                 QStringLiteral("\n$"))
                  .match(version.out)
                  .hasMatch())
      << version.out.toStdString();

  SimProcess sim;
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  TempDir dir;
  const QString image = QString::fromStdString(dir.File("main.bin"));
  WriteBytes(image, 1000);
  const QString port = "serial:" + QString::fromStdString(sim.Link());
  QFile file(image);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The expected hash is taken from the file as it lies on disk, independently of the program's
  // own reading.
  const QString sha = QString::fromLatin1(
      QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
  const CliRun shown = RunCli({"update", "--port", port, image});
  EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
  ASSERT_FALSE(Lines(shown.out).isEmpty());
  EXPECT_EQ(Lines(shown.out).first(), "main.bin: 1000 bytes, SHA-256 " + sha);
  EXPECT_EQ(Lines(shown.out).at(1), "Opening Port ... " + QString::fromStdString(sim.Link()));

  // The simulator is still at 115200 after the first update, so the second has to start there.
  // Without --start-baud it would speak at a rate nobody listens to.
  const CliRun quiet =
      RunCli({"update", "--quiet", "--port", port, "--start-baud", "115200", image});
  EXPECT_EQ(quiet.exitCode, 0) << quiet.err.toStdString();
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");

  const QString missing = QString::fromStdString(dir.File("ttyNone"));
  const CliRun plain = RunCli({"test", "--port", missing});
  const CliRun verbose = RunCli({"test", "--verbose", "--port", missing});
  EXPECT_EQ(verbose.exitCode, 3);
  // Lines() drops the time stamps, which differ between the two runs. What remains must be equal:
  // --verbose adds to standard error alone.
  EXPECT_EQ(Lines(verbose.out), Lines(plain.out));
  // The library's own lines come first, then the same diagnosis.
  EXPECT_TRUE(verbose.err.endsWith(plain.err)) << verbose.err.toStdString();
  EXPECT_GT(verbose.err.size(), plain.err.size()) << verbose.err.toStdString();
}

// Calls a library enumerator twice, first for the size it needs and then for the names, which come
// one after another, each ended by a zero byte.
QStringList EnumNames(int32_t (*enumerate)(char*, int32_t, int32_t*)) {
  int32_t needed = 0;
  enumerate(nullptr, 0, &needed);
  // The two spare zero bytes keep the buffer from being empty when there are no ports, and a
  // negative size is taken as 0.
  std::vector<char> buffer(static_cast<size_t>(needed > 0 ? needed : 0) + 2, '\0');
  const int32_t count = enumerate(buffer.data(), needed, nullptr);
  QStringList names;
  const char* p = buffer.data();
  for (int32_t i = 0; i < count; ++i) {
    names << QString::fromLocal8Bit(p);
    // Steps over the name and its zero byte: with "a" and "bc" the names start at offsets 0 and 2.
    p += std::strlen(p) + 1;
  }
  return names;
}

TEST(CliProgramOptionsTest, ListPortsShowsWhatTheLibraryLists) {
  // The machine's serial and parallel ports as they are; no USB printer (an empty bus).
  zorvane::test::UsbFixture usb;
  // The fixture must be active before the library is asked here and before the program starts, so
  // that both see the same bus.
  usb.Activate();
  usb.AddRootHub(1, 4);
  QStringList expected;
  // The lists are compared in order, so the kinds are gathered as the program prints them: serial,
  // parallel, then USB.
  for (const QString& name : EnumNames(&RB_Port_EnumCom))
    expected << "serial\t" + name;
  for (const QString& name : EnumNames(&RB_Port_EnumLpt))
    expected << "parallel\t" + name;
  for (const QString& name : EnumNames(&RB_Port_EnumUsb))
    expected << "usb\t" + name;
  const CliRun run = RunCli({"list-ports"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out.split('\n', Qt::SkipEmptyParts), expected);
  EXPECT_EQ(RunCli({"list-ports", "extra"}).exitCode, 2);
  // The same as JSON: one object a port, then the result.
  const CliRun json = RunCli({"list-ports", "--json"});
  EXPECT_EQ(json.exitCode, 0) << json.err.toStdString();
  QStringList listed;
  const QStringList objects = json.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(objects.isEmpty());
  // The last object is the result and not a port, so it is left out here and checked after the
  // loop.
  for (const QString& line : objects.mid(0, objects.size() - 1)) {
    const QJsonObject port = QJsonDocument::fromJson(line.toUtf8()).object();
    EXPECT_EQ(port.value("event").toString(), "port");
    listed << port.value("kind").toString() + "\t" + port.value("name").toString();
  }
  EXPECT_EQ(listed, expected);
  const QJsonObject result = QJsonDocument::fromJson(objects.last().toUtf8()).object();
  // The default of -1 keeps a missing "ports" field from passing as 0 on a machine without ports.
  EXPECT_EQ(result.value("ports").toInt(-1), expected.size());
}

TEST(CliProgramOptionsTest, ListPortsTellsTwoPrintersOfOneModelApart) {
  zorvane::test::UsbFixture usb;
  usb.Activate();
  usb.AddSimplePrinter("1-1", 0, "/dev/null");  // Receipt Printer, serial SN0001
  // The twin has the same manufacturer and product as the first printer. Its serial number, its
  // place on the bus and its device node are what set it apart.
  zorvane::test::FixtureDevice twin;
  twin.name = "1-2";
  twin.manufacturer = "Duskforge Labs";
  twin.product = "Receipt Printer";
  twin.serial = "SN0002";
  twin.interfaces = {{0, 0x07, "lp1", "/dev/null"}};
  usb.AddDevice(twin);

  const CliRun run = RunCli({"list-ports"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
  for (const char* serial : {"SN0001", "SN0002"}) {
    // serial[5] is the last character of the serial number: '1' belongs to the first printer on
    // lp0, '2' to the twin on lp1.
    const QString node = QString::fromStdString(usb.NodePath(serial[5] == '1' ? "lp0" : "lp1"));
    // %1 stands twice, in the port name and in the description, and both are filled with the same
    // serial number. The name alone already tells the printers apart.
    const QString line = QStringLiteral(
                             "usb\tReceipt Printer\\%1\tDuskforge Labs Receipt Printer, serial "
                             "%1, VID:0x0483,PID:0x5720, %2")
                             .arg(QLatin1String(serial), node);
    // The machine's own ports may be listed too, so the line is looked for among the others.
    EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\nin:\n" << run.out.toStdString();
  }
  // JSON: the strings as fields of their own.
  const CliRun json = RunCli({"list-ports", "--json"});
  EXPECT_EQ(json.exitCode, 0) << json.err.toStdString();
  QStringList serials;
  for (const QString& line : json.out.split('\n', Qt::SkipEmptyParts)) {
    const QJsonObject port = QJsonDocument::fromJson(line.toUtf8()).object();
    // Other ports and the closing result object have no such product; a missing field reads as an
    // empty string and is skipped as well.
    if (port.value("product").toString() != "Receipt Printer") continue;
    EXPECT_EQ(port.value("kind").toString(), "usb");
    EXPECT_EQ(port.value("manufacturer").toString(), "Duskforge Labs");
    EXPECT_EQ(port.value("vid_pid").toString(), "VID:0x0483,PID:0x5720");
    EXPECT_EQ(port.value("name").toString(), "Receipt Printer\\" + port.value("serial").toString());
    serials << port.value("serial").toString();
  }
  EXPECT_EQ(serials, (QStringList{"SN0001", "SN0002"}));
}

TEST(CliProgramOptionsTest, FilesThatAreNotRegularAreRefusedBeforeThePortOpens) {
  // {dir} is the simulator's own folder, not the TempDir below; sim.File() finds the recording
  // there afterwards.
  SimProcess sim({"--record", "{dir}/received.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  TempDir dir;
  const QString fifo = QString::fromStdString(dir.File("pipe"));
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0) << std::strerror(errno);
  const QString port = "serial:" + QString::fromStdString(sim.Link());
  struct Case {
    QStringList arguments;
    const char* what;
  };
  // Images and the --ports-file take the same check, so both are tried with a device, a FIFO and a
  // folder. `what` is the part of the message that must name the kind.
  const std::vector<Case> cases = {
      {{"update", "--port", port, "/dev/zero"}, "a device"},
      {{"update", "--port", port, fifo}, "a FIFO"},
      {{"update", "--port", port, QString::fromStdString(dir.Path())}, "a folder"},
      {{"write-flash", "--port", port, "--cmd", "0x31", "0x0=/dev/null"}, "a device"},
      {{"test", "--ports-file", fifo}, "a FIFO"},
      {{"test", "--ports-file", "/dev/zero"}, "a device"},
      {{"test", "--ports-file", QString::fromStdString(dir.Path())}, "a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const CliRun run = RunCli(c.arguments, 10000);  // a FIFO opened for reading would hang
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.contains(QLatin1String(c.what))) << run.err.toStdString();
  }
  // The simulator is stopped before its recording is looked at, so that nothing can still be added
  // to it.
  sim.Stop();
  QFile received(QString::fromStdString(sim.File("received.bin")));
  EXPECT_TRUE(!received.exists() || received.size() == 0);  // nothing went to the printer
}

TEST(CliProgramOptionsTest, SignalsEndTheJobWithTheirStatus) {
  const struct {
    int signal;
    // The shell's convention: 128 plus the signal's number, so SIGINT (2) gives 130 and SIGTERM
    // (15) gives 143.
    int status;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    SimProcess sim;  // no boot loader: nobody answers
    ASSERT_TRUE(sim.Ready()) << sim.Log();
    QProcess process;
    process.start(DUSKFORGE_CLI_PATH,
                  {"stop-at-boot", "--port", "serial:" + QString::fromStdString(sim.Link())});
    QString out;
    // The signal must meet a job that is under way, so the test waits for the message of its
    // sending loop. Output may arrive in pieces, hence the gathering in `out` and the repeated
    // reads.
    for (int i = 0; i < 100 && !out.contains("Sending a..."); ++i) {
      ASSERT_TRUE(process.waitForReadyRead(10000));
      out += QString::fromLocal8Bit(process.readAllStandardOutput());
    }
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), c.signal), 0);
    ASSERT_TRUE(process.waitForFinished(5000));
    out += QString::fromLocal8Bit(process.readAllStandardOutput());
    // A process killed by the signal would be reported as CrashExit. NormalExit shows that the
    // program caught it, wound the job up and chose its own status.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), c.status);
    EXPECT_EQ(Lines(out).last(), "Failed to stop at boot");  // the job ended, the port closed
  }
}

// ---- manual page and completion ----------------------------------------------------------

QString SourceFile(const char* name) {
  const QString path = QStringLiteral(DUSKFORGE_CLI_SOURCE_DIR "/") + QLatin1String(name);
  QFile file(path);
  // A null string stands for a file that cannot be read. The caller checks for it and names the
  // file, since this function cannot fail the test itself.
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

TEST(CliManualTest, EveryOptionAndCommandOfTheHelpIsDocumented) {
  const QString manual = SourceFile("duskforge-cli.1");
  const QString completion = SourceFile("duskforge-cli.bash-completion");
  ASSERT_FALSE(manual.isEmpty()) << "app/cli/duskforge-cli.1 cannot be read";
  ASSERT_FALSE(completion.isEmpty()) << "app/cli/duskforge-cli.bash-completion cannot be read";
  QString plain = manual;
  // The manual's source writes a hyphen as "\-", so "--port" stands there as "\-\-port" and would
  // not be found without this.
  plain.replace(QLatin1String("\\-"), QLatin1String("-"));
  const CliRun help = RunCli({"--help"});
  ASSERT_EQ(help.exitCode, 0);
  QSet<QString> options;
  // The look-behind lets a match start only where no letter, digit, underscore or hyphen stands
  // before it, so dashes inside a word or a ruled line are not taken for an option.
  QRegularExpressionMatchIterator it =
      QRegularExpression("(?<![\\w-])--[a-z][a-z-]*").globalMatch(help.out);
  while (it.hasNext())
    options.insert(it.next().captured(0));
  // An empty set would let the loop below pass without checking anything.
  ASSERT_GT(options.size(), 10);  // the text was read
  for (const QString& option : options) {
    EXPECT_TRUE(plain.contains(option)) << option.toStdString() << " is not in the manual";
    EXPECT_TRUE(completion.contains(option)) << option.toStdString() << " is not completed";
  }
  // Options are gathered from the help text, but commands are listed by hand: a new one is checked
  // once it is added here.
  for (const char* command :
       {"update", "test", "clear", "stop-at-boot", "read-flash", "write-flash", "list-ports",
        "discover", "set-ip", "set-name", "confirm", "airkiss"}) {
    EXPECT_TRUE(plain.contains(QLatin1String(command))) << command;
    EXPECT_TRUE(completion.contains(QLatin1String(command))) << command;
  }
  // These are the statuses that SignalsEndTheJobWithTheirStatus expects. The help and the manual
  // must name them; the completion has no use for them.
  for (const char* status : {"130", "143"}) {
    EXPECT_TRUE(help.out.contains(QLatin1String(status))) << status;
    EXPECT_TRUE(plain.contains(QLatin1String(status))) << status;
  }
}

}  // namespace
}  // namespace duskforge::test
