// duskforge-cli's exit status and diagnosis made from the worker's typed signals alone: the
// table of outcomes that cli_test runs as whole programs, here as the signals each job emits;
// and the same jobs with every text of the worker translated, which changes what is shown and
// nothing that is decided.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CliJobResult.h"
#include "WorkController.h"
#include "WorkerHarness.h"
#include "support/RewordingTranslator.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"

namespace duskforge::test {
namespace {

using zorvane::test::SimProcess;

KTIOPortConfiguration Serial(const char* name) {
  KTIOPortConfiguration port;
  port.portType = kPortKindSerial;
  port.baudrate = 115200;
  std::strcpy(port.displayName, name);
  std::strcpy(port.serialPortName, name);
  return port;
}

// What happened to one job, as the worker and the tool report it: `worker` emits the worker's
// signals (each with the message people see after it, here in any wording), `result` gets
// what the tool itself learns.
using Story = std::function<void(WorkObject& worker, CliJobResult& result)>;

// The messages are deliberately not the worker's English ones: nothing may depend on them.
void Say(WorkObject& worker, const char* text) {
  emit worker.onMessage(QString::fromUtf8(text));
}

void NoAnswer(WorkObject& worker) {
  emit worker.onAttempt(QStringLiteral("the identification"), 1, 1);
  emit worker.onAttemptFailed(QStringLiteral("the identification"), 1, 1, AttemptFailure::NoAnswer,
                              QStringLiteral("no reply in time"), 0);
}

void Ends(WorkObject& worker, CliJobResult& result, JobOutcome outcome) {
  emit worker.onJobOutcome(outcome);
  emit worker.onCommunicationTestFinished();
  result.finished();
}

struct ExitCase {
  const char* name;
  Story story;
  bool strict;
  int exitStatus;
  const char* diagnosis;  // its first line; "" for none
};

const std::vector<ExitCase> kExitCases = {
    {"test: the printer does not answer",
     [](WorkObject& w, CliJobResult& r) {
       emit w.onPortOpened();
       Say(w, "端口已打开");
       NoAnswer(w);
       Say(w, "通信失败");
       Ends(w, r, JobOutcome::Failed);
     },
     false, kExitJobFailed, "no reply from the printer"},
    {"update: the program file cannot be read",
     [](WorkObject& w, CliJobResult& r) {
       emit w.onFileUnreadable(QStringLiteral("/tmp/missing.bin"));
       Say(w, "无法打开文件 /tmp/missing.bin");
       Ends(w, r, JobOutcome::Failed);
     },
     false, kExitJobFailed, ""},
    {"read-flash: nothing comes back",
     [](WorkObject& w, CliJobResult& r) {
       emit w.onPortOpened();
       emit w.onTransferProgress(0, 16, QStringLiteral("读取..."));
       Say(w, "读取...0.00%");
       NoAnswer(w);
       Ends(w, r, JobOutcome::Failed);
     },
     false, kExitJobFailed, "no reply from the printer"},
    {"test: the port does not open",
     [](WorkObject& w, CliJobResult& r) {
       Say(w, "打开端口失败 /dev/ttyUSB0");
       emit w.onPortOpenFailed(
           QStringLiteral("open /dev/ttyUSB0: ENOENT No such file or directory"),
           RB_ERROR_NOT_FOUND);
       Ends(w, r, JobOutcome::PortNotOpened);
     },
     false, kExitPortNotOpened,
     "/dev/ttyUSB0 did not open: open /dev/ttyUSB0: ENOENT No such file or directory"},
    {"a bad argument or output folder: refused before the job",
     [](WorkObject&, CliJobResult& r) { r.refused(); }, false, kExitUsage, ""},
    {"update: succeeded",
     [](WorkObject& w, CliJobResult& r) {
       emit w.onPortOpened();
       emit w.onRateChanged(115200);
       Ends(w, r, JobOutcome::Succeeded);
     },
     false, kExitSuccess, ""},
    {"update: the end was not confirmed",
     [](WorkObject& w, CliJobResult& r) {
       emit w.onWarning(QStringLiteral("the printer did not confirm the end of the download"));
       Ends(w, r, JobOutcome::Succeeded);
     },
     false, kExitSuccess, ""},
    {"update --strict: the end was not confirmed",
     [](WorkObject& w, CliJobResult& r) {
       emit w.onWarning(QStringLiteral("the printer did not confirm the end of the download"));
       Ends(w, r, JobOutcome::Succeeded);
     },
     true, kExitEndNotConfirmed, ""},
    {"--verify: the flash differs",
     [](WorkObject& w, CliJobResult& r) {
       Ends(w, r, JobOutcome::Succeeded);
       r.verifyFailed();
     },
     false, kExitVerifyFailed, ""},
    {"read-flash: the output file cannot be written",
     [](WorkObject& w, CliJobResult& r) {
       Ends(w, r, JobOutcome::Succeeded);
       r.writeFailed();
     },
     false, kExitJobFailed, ""},
    {"Ctrl-C", [](WorkObject&, CliJobResult& r) { r.interrupted(SIGINT); }, false, kExitSigint, ""},
    {"SIGTERM", [](WorkObject&, CliJobResult& r) { r.interrupted(SIGTERM); }, false, kExitSigterm,
     ""},
    {"canceled: the job says so itself",
     [](WorkObject& w, CliJobResult& r) {
       emit w.onTransferProgress(0, 8000, QStringLiteral("main.bin..."));
       emit w.onTransferProgress(2000, 8000, QStringLiteral("main.bin..."));
       emit w.onCanceled();
       Say(w, "已取消");
       Ends(w, r, JobOutcome::Failed);
     },
     false, kExitJobFailed, ""},
    {"the printer did not switch rates",
     [](WorkObject& w, CliJobResult& r) {
       emit w.onRateChangeFailed(115200);
       Say(w, "更改设备波特率失败");
       Ends(w, r, JobOutcome::Failed);
     },
     false, kExitJobFailed,
     "the printer did not answer the switch to 115200 baud (asked at 115200 baud)"},
    {"no finished signal", [](WorkObject& w, CliJobResult&) { NoAnswer(w); }, false, kExitJobFailed,
     ""},
};

TEST(CliExitStatusTest, TheWorkersTypedSignalsDecideTheExitStatus) {
  RegisterWorkerMetaTypes();
  for (const ExitCase& c : kExitCases) {
    SCOPED_TRACE(c.name);
    WorkObject worker;  // no job runs: the test emits its signals
    QObject receiver;
    CliJobResult result(Serial("/dev/ttyUSB0"), 115200);
    result.follow(&worker, &receiver, [] { return true; });
    c.story(worker, result);
    EXPECT_EQ(result.exitStatus(c.strict), c.exitStatus);
    const QString first = result.needsDiagnosis() ? result.trace().summary() : QString();
    EXPECT_EQ(first, QString::fromUtf8(c.diagnosis));
  }
}

TEST(CliExitStatusTest, WhatArrivesDuringAReadBackDoesNotCount) {
  RegisterWorkerMetaTypes();
  WorkObject worker;
  QObject receiver;
  CliJobResult result(Serial("/dev/ttyUSB0"), 115200);
  bool readingBack = false;
  result.follow(&worker, &receiver, [&readingBack] { return !readingBack; });
  emit worker.onJobOutcome(JobOutcome::Succeeded);
  result.finished();
  readingBack = true;
  emit worker.onJobOutcome(JobOutcome::Failed);
  emit worker.onRateChangeFailed(115200);
  EXPECT_EQ(result.outcome(), JobOutcome::Succeeded);
  EXPECT_EQ(result.exitStatus(false), kExitSuccess);
}

// The address a refusal names is the one the port was opened to, whatever the library's text
// says: here the text names another address, and then none.
TEST(CliExitStatusTest, ARefusalNamesThePortsOwnAddress) {
  RegisterWorkerMetaTypes();
  KTIOPortConfiguration udp;
  udp.portType = kPortKindUdp;
  std::strcpy(udp.displayName, "udp:198.51.100.7:5100");
  std::strcpy(udp.networkAddress, "198.51.100.7");
  udp.udpPort = 5100;
  for (const char* reason :
       {"the identification: nothing listens at 198.51.100.99:9", "connexion refusée"}) {
    SCOPED_TRACE(reason);
    WorkObject worker;
    QObject receiver;
    CliJobResult result(udp, 0);
    result.follow(&worker, &receiver, [] { return true; });
    emit worker.onPortOpened();
    emit worker.onAttempt(QStringLiteral("the identification"), 1, 1);
    emit worker.onAttemptFailed(QStringLiteral("the identification"), 1, 1, AttemptFailure::Refused,
                                QString::fromUtf8(reason), 0);
    Ends(worker, result, JobOutcome::Failed);
    EXPECT_EQ(result.exitStatus(false), kExitJobFailed);
    ASSERT_TRUE(result.needsDiagnosis());
    EXPECT_EQ(result.trace().summary(), QStringLiteral("nothing listens at 198.51.100.7:5100"));
  }
  // The retry lines say it the same way.
  EXPECT_EQ(AttemptFailureText(AttemptFailure::Refused, RefusingAddress(udp)),
            QStringLiteral("nothing listens at 198.51.100.7:5100"));
}

// ---- a real worker with every text translated ------------------------------------------------

// How one job ended for duskforge-cli, and what the worker said on the way.
struct Ending {
  int exitStatus = -1;
  QStringList diagnosis;
  QStringList messages;
};

// Runs a job on a worker thread; `cancelAt` > 0 cancels it once that many progress lines came.
Ending RunJob(const KTIOPortConfiguration& port, const std::function<void(WorkController&)>& start,
              const char* finished, int cancelAt = 0) {
  WorkController controller;
  WorkerEvents events(controller.worker());
  QObject receiver;
  CliJobResult result(port, 115200);
  result.follow(controller.worker(), &receiver, [] { return true; });
  int progressLines = 0;
  QObject::connect(controller.worker(), &WorkObject::onTransferProgress, &receiver,
                   [&](quint64, quint64, const QString&) {
                     if (++progressLines == cancelAt) controller.worker()->cancel();
                   });
  start(controller);
  Ending ending;
  if (!events.WaitForFinished(QString::fromLatin1(finished))) {
    ADD_FAILURE() << "the job did not finish";
    return ending;
  }
  events.Drain();
  result.finished();
  ending.exitStatus = result.exitStatus(false);
  if (result.needsDiagnosis()) ending.diagnosis = result.trace().diagnosis();
  ending.messages = events.Messages();
  return ending;
}

class TranslatedWorkerTest : public ::testing::Test {
 protected:
  // The same job, once in English and once reworded: it must end the same way for the tool.
  void ExpectSameEnding(const std::function<Ending()>& run, int exitStatus) {
    const Ending english = run();
    Ending reworded;
    {
      ScopedRewording rewording;
      ASSERT_TRUE(rewording.Installed());
      reworded = run();
    }

    EXPECT_EQ(english.exitStatus, exitStatus);
    EXPECT_EQ(reworded.exitStatus, english.exitStatus);
    EXPECT_EQ(reworded.diagnosis, english.diagnosis);
    // The translation did reach the messages.
    ASSERT_FALSE(reworded.messages.isEmpty());
    EXPECT_TRUE(reworded.messages.last().startsWith(QStringLiteral("«")))
        << reworded.messages.last().toStdString();
    EXPECT_NE(reworded.messages, english.messages);
  }

  zorvane::test::TempDir files_;
};

TEST_F(TranslatedWorkerTest, AnUnreadableFileIsToldByTheWorkerInAnyWording) {
  const QString missing = QString::fromStdString(files_.File("missing.bin"));
  ExpectSameEnding(
      [&] {
        const Ending ending = RunJob(
            Serial("/dev/null"),
            [&](WorkController& c) {
              emit c.doUpdateProgram(Serial("/dev/null"), Proto(115200),
                                     {kCmdProgramBeginEnd, kCmdProgramData, missing});
            },
            "onUpdateProgramFinished");
        // The worker's message tells it: the tool adds no diagnosis.
        EXPECT_EQ(ending.diagnosis, QStringList());
        return ending;
      },
      kExitJobFailed);
}

TEST_F(TranslatedWorkerTest, APortThatDoesNotOpenInAnyWording) {
  const std::string name = files_.File("no-tty");
  ExpectSameEnding(
      [&] {
        const Ending ending = RunJob(
            Serial(name.c_str()),
            [&](WorkController& c) {
              emit c.doCommunicationTest(Serial(name.c_str()), Proto(115200));
            },
            "onCommunicationTestFinished");
        EXPECT_FALSE(ending.diagnosis.isEmpty());
        return ending;
      },
      kExitPortNotOpened);
}

TEST_F(TranslatedWorkerTest, ACanceledTransferIsToldByTheWorkerInAnyWording) {
  // Every byte takes its time on the line: the transfer runs for seconds.
  SimProcess sim({"--baud", "115200", "--line-rate"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  const QString path = QString::fromStdString(files_.File("main.bin"));
  WriteFile(path, TestBytes(65536, 3));
  ExpectSameEnding(
      [&] {
        const Ending ending = RunJob(
            SerialPort(sim.Link(), 115200),
            [&](WorkController& c) {
              emit c.doUpdateProgram(SerialPort(sim.Link(), 115200), Proto(115200),
                                     {kCmdProgramBeginEnd, kCmdProgramData, path});
            },
            "onUpdateProgramFinished", 3);
        // "Canceled" says it all; without the cancel known, the tool would call it a
        // connection lost halfway.
        EXPECT_EQ(ending.diagnosis, QStringList());
        return ending;
      },
      kExitJobFailed);
}

}  // namespace
}  // namespace duskforge::test
