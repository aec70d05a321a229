// A program update through a serial line that damages one reply byte in a thousand: the
// simulator changes bytes of its replies at random (reproducibly, by seed), duskforge-cli runs
// the update over the pseudo-terminal, and every seed must end with the image delivered byte
// for byte. Each damaged reply costs one attempt, which the worker reports as a retry after a
// damaged reply (its header named the request) or after no answer (the damage hid which request
// it answered).
// scripts/damaged_line_updates.sh runs the same with more seeds and a larger image.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <string>

#include "WorkerHarness.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"

namespace duskforge::test {
namespace {

using zorvane::test::SimProcess;

class DamagedLineUpdateTest : public ::testing::TestWithParam<int> {};

TEST_P(DamagedLineUpdateTest, TheImageArrivesWholeAndRetriesAreCalledRetries) {
  const std::string seed = std::to_string(GetParam());
  SimProcess sim(
      {"--program-out", "{dir}/received.bin", "--corrupt-bytes", "0.001", "--seed", seed});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  zorvane::test::TempDir dir;
  const QString file = QString::fromStdString(dir.File("main.bin"));
  WriteFile(file, TestBytes(65536, 25));
  const QString port = "serial:" + QString::fromStdString(sim.Link());

  // 256-byte packets, as the seeds below were chosen for.
  const CliRun run = RunCli({"update", "--port", port, "--pktsize", "256", file}, 120000);
  EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
  EXPECT_FALSE(run.err.contains("connection lost")) << run.err.toStdString();
  ASSERT_TRUE(sim.WaitForOutput("program image received: 65536 bytes")) << run.out.toStdString();
  EXPECT_EQ(ReadFile(QString::fromStdString(sim.File("received.bin"))), ReadFile(file));

  sim.Stop();
  // The line did damage replies, and every failed attempt was reported as a retry.
  const std::string log = sim.Log();
  EXPECT_EQ(log.find(" 0 bytes corrupted"), std::string::npos) << log;
  if (GetParam() == 1) {
    EXPECT_TRUE(
        run.out.contains("main.bin...1.17% damaged reply (1 so far), retrying (attempt 2 of 20)"))
        << run.out.toStdString();
  }
  for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts)) {
    if (line.contains("retrying")) {
      EXPECT_TRUE(QRegularExpression(" (no answer|damaged reply \\(\\d+ so far\\)), retrying "
                                     "\\(attempt \\d+ of 20\\)$")
                      .match(line)
                      .hasMatch())
          << line.toStdString();
    }
  }
}

// Seed 1 damages the start byte of the reply for offset 0x300, whose para holds a 0x03: the
// receiver's false start then swallowed every later reply and the update ended at 768 bytes.
INSTANTIATE_TEST_SUITE_P(Seeds, DamagedLineUpdateTest, ::testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace duskforge::test
