// One duskforge-cli process updating a whole line of simulated printers at once: every printer
// gets the image and reads it back, every JSON event names its printer's port, and the summary
// and the exit status say whether all of them succeeded.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <string>
#include <vector>

#include "CliLineRunner.h"
#include "WorkerHarness.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"

namespace duskforge::test {
namespace {

using zorvane::test::SimProcess;
using zorvane::test::TempDir;

// Starts one simulator process for each printer, runs the command-line tool once against all the
// ports, and judges the run by its output, its exit status and the files the simulators wrote. A
// simulator has to be ready before the tool starts, because its link becomes the port name, and
// has to live on until its received file is compared. The last test needs no process: it hands
// lists of exit statuses straight to the function that combines them into one.
constexpr int kPrinters = 8;

TEST(ManyPrintersTest, OneCommandUpdatesAndVerifiesEveryPrinter) {
  std::vector<std::unique_ptr<SimProcess>> sims;
  for (int i = 0; i < kPrinters; ++i) {
    sims.push_back(std::make_unique<SimProcess>(std::vector<std::string>{
        "--program-out", "{dir}/received.bin", "--program-address", "0x8000"}));
    ASSERT_TRUE(sims.back()->Ready()) << sims.back()->Log();
  }
  TempDir dir;
  const QString image = QString::fromStdString(dir.File("main.bin"));
  WriteFile(image, TestBytes(3000, 11));
  // Half the line on the command line, half from a file of ports.
  QStringList arguments{"update", "--json", "--verify", "--verify-address", "0x8000"};
  // The remark and the empty line have to be skipped by the tool: taken as ports, they would raise
  // the printer counts checked below above eight.
  QByteArray portsFile = "# the line\n\n";
  for (int i = 0; i < kPrinters; ++i) {
    const QString port = "serial:" + QString::fromStdString(sims[i]->Link());
    // Even indexes (0, 2, 4, 6) go on the command line and odd ones into the file, so losing
    // either source leaves four results.
    if (i % 2 == 0) {
      arguments << "--port" << port;
    } else {
      portsFile += port.toUtf8() + "\n";
    }
  }
  const QString ports = QString::fromStdString(dir.File("ports.txt"));
  WriteFile(ports, portsFile);
  arguments << "--ports-file" << ports << image;

  const CliRun run = RunCli(arguments, 120000);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  QMap<QString, QJsonObject> results;
  QJsonObject summary;
  for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts)) {
    const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
    // The summary speaks for the whole run, so it is set aside before the check that an event
    // names a port.
    if (event.value("event") == "summary") {
      summary = event;
      continue;
    }
    ASSERT_FALSE(event.value("port").toString().isEmpty()) << line.toStdString();
    // Keyed by port: two results for one printer would collapse into one entry and leave the size
    // below eight.
    if (event.value("event") == "result") results.insert(event.value("port").toString(), event);
  }
  EXPECT_EQ(results.size(), kPrinters);
  for (const QJsonObject& result : results) {
    EXPECT_EQ(result.value("outcome").toString(), "success")
        << result.value("port").toString().toStdString();
  }
  EXPECT_EQ(summary.value("succeeded").toInt(), kPrinters);
  // The default of -1 makes a missing field fail; a plain toInt() would read it as the expected 0.
  EXPECT_EQ(summary.value("failed").toInt(-1), 0);
  EXPECT_EQ(summary.value("printers").toArray().size(), kPrinters);
  for (const auto& sim : sims) {
    ASSERT_TRUE(sim->WaitForOutput("program image received: 3000 bytes")) << sim->Log();
    EXPECT_EQ(ReadFile(QString::fromStdString(sim->File("received.bin"))), ReadFile(image));
  }
}

TEST(ManyPrintersTest, TheSummaryNamesThePrinterThatFailed) {
  SimProcess sim;
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  TempDir dir;
  const QString image = QString::fromStdString(dir.File("main.bin"));
  WriteFile(image, TestBytes(1024, 12));
  // Nothing creates this path in the fresh directory, so opening it fails while the other
  // printer's update goes through.
  const QString missing = QString::fromStdString(dir.File("ttyNone"));
  const CliRun run = RunCli({"update", "--port", "serial:" + QString::fromStdString(sim.Link()),
                             "--port", missing, image});
  EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(missing + ": failed (exit 3)")) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains("1 of 2 printers succeeded")) << run.out.toStdString();
  EXPECT_TRUE(run.err.startsWith("duskforge-cli: " + missing + ": " + missing + " did not open"))
      << run.err.toStdString();
}

TEST(ManyPrintersTest, TheLineStatusIsSharedFailureOrOne) {
  const struct {
    QList<int> statuses;
    int line;
  } cases[] = {
      {{0, 0, 0}, 0}, {{0, 3, 0}, 3}, {{3, 3}, 3}, {{0, 3, 5}, 1}, {{5}, 5},
  };
  for (const auto& c : cases) {
    // Successes do not count, and failures that agree keep their status: 0, 3, 0 gives 3. Failures
    // that differ, as in 0, 3, 5, give 1.
    EXPECT_EQ(CliLineRunner::CombinedStatus(c.statuses), c.line);
  }
}

}  // namespace
}  // namespace duskforge::test
