// duskforge-cli probe: asks a serial printer for its identification at each start rate and
// says the one that answered; the simulator listens at one rate and loses what comes at others.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>
#include <vector>

#include "WorkerHarness.h"
#include "support/SimProcess.h"

namespace duskforge::test {
namespace {

using zorvane::test::SimProcess;

// Runs the probe command against a simulator set to one baud rate and reads the JSON lines it
// prints: the last line is the result, and the text to compare comes from a message event on
// success or from the result's diagnosis on failure. A second test gives the command arguments it
// has to refuse, which needs no simulator.
TEST(ProbeTest, FindsTheRateThePrinterListensAt) {
  const struct {
    std::vector<std::string> simOptions;
    int exitCode;
    const char* said;  // the last message, or the first diagnosis line
  } cases[] = {
      {{"--baud", "9600"}, 0, "the printer answers at 9600 baud: Model:ZV-SIM58"},
      {{"--baud", "57600"}, 0, "the printer answers at 57600 baud: Model:ZV-SIM58"},
      {{"--baud", "115200", "--drop-replies", "1"}, 1, "no answer at any rate tried (9600, 115200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.simOptions.front() + " " + c.simOptions.at(1));
    SimProcess sim(c.simOptions);
    ASSERT_TRUE(sim.Ready()) << sim.Log();
    const CliRun run = RunCli(
        {"probe", "--json", "--port", "serial:" + QString::fromStdString(sim.Link())}, 90000);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // An assertion and not an expectation, since last() below must not be called on an empty list.
    ASSERT_FALSE(lines.isEmpty());
    const QJsonObject result = QJsonDocument::fromJson(lines.last().toUtf8()).object();
    EXPECT_EQ(result.value("command").toString(), "probe");
    QString said;
    // Later messages overwrite earlier ones, so the final message is the one compared.
    for (const QString& line : lines) {
      const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
      if (event.value("event") == "message") said = event.value("text").toString();
    }
    // On failure the messages do not matter: the first diagnosis line replaces whatever the loop
    // found.
    if (c.exitCode != 0) said = result.value("diagnosis").toArray().first().toString();
    EXPECT_TRUE(said.startsWith(c.said)) << said.toStdString();
  }
}

TEST(ProbeTest, OnlySerialPortsAndNoStartRate) {
  // The first port has no baud rate to look for, and the second names a start rate although the
  // command tries the rates itself. Both end with status 2, unlike the 1 of a probe that got no
  // answer.
  for (const QStringList& arguments :
       {QStringList{"probe", "--port", "udp:127.0.0.1"},
        QStringList{"probe", "--port", "serial:/dev/null", "--start-baud", "9600"}}) {
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("probe")) << run.err.toStdString();
  }
}

}  // namespace
}  // namespace duskforge::test
