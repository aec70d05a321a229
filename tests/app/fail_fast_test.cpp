// How many attempts duskforge-cli spends when nothing, or no longer anything, answers: a job's
// first exchange gives up after a few attempts when not one reply came, and at once when the
// network says nothing listens; a printer that answered once keeps every attempt (it may be
// restarting). Attempts are counted from the JSON retry events, never timed.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <string>

#include "WorkObject.h"
#include "WorkerHarness.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"
#include "support/TestSockets.h"
#include "support/UdpFirmwareDevice.h"

namespace duskforge::test {
namespace {

using zorvane::test::SimProcess;
using zorvane::test::TempDir;
using zorvane::test::UdpFirmwareBehaviour;
using zorvane::test::UdpFirmwareDevice;

QList<QJsonObject> Events(const QString& out) {
  QList<QJsonObject> events;
  for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
    events << QJsonDocument::fromJson(line.toUtf8()).object();
  return events;
}

// The attempts made for `request`: the first plus one per retry event.
int AttemptsFor(const QList<QJsonObject>& events, const QString& request) {
  int attempts = 1;
  for (const QJsonObject& event : events) {
    if (event.value("event").toString() == "retry" && event.value("request").toString() == request)
      ++attempts;
  }
  return attempts;
}

// A port whose printer side the case builds and keeps alive during the run.
struct PrinterSide {
  QString port;
  std::shared_ptr<void> keep;
};

struct Case {
  const char* name;
  std::function<PrinterSide(TempDir&)> setUp;
  QStringList command;  // before --port
  QString request;      // the request whose attempts are counted
  int attempts;
  QString diagnosis;  // the first duskforge-cli: line
};

TEST(FailFastTest, AttemptsSpentWhenNothingAnswers) {
  const std::vector<Case> cases = {
      {"a refused UDP port",
       [](TempDir&) {
         uint16_t closed = 0;
         {
           zorvane::test::TestSocket probe = zorvane::test::BindUdp("127.0.0.1", 0);
           closed = probe.Port();
         }
         return PrinterSide{QStringLiteral("udp:127.0.0.1:%1").arg(closed), nullptr};
       },
       {"test"},
       "the identification",
       1,
       "nothing listens at 127.0.0.1:"},
      {"a silent serial printer",
       [](TempDir&) {
         auto sim = std::make_shared<SimProcess>(std::vector<std::string>{"--drop-replies", "1"});
         EXPECT_TRUE(sim->Ready()) << sim->Log();
         return PrinterSide{"serial:" + QString::fromStdString(sim->Link()), sim};
       },
       {"test", "--start-baud", "115200"},
       "the identification",
       WorkObject::kFirstContactAttempts,
       "no reply from the printer"},
      {"a printer that answered once and then went quiet",
       [](TempDir&) {
         UdpFirmwareBehaviour quietAfterBegin;
         quietAfterBegin.unanswered = [](uint16_t cmd, uint32_t) { return cmd == 0x002E; };
         auto device = std::make_shared<UdpFirmwareDevice>(quietAfterBegin);
         return PrinterSide{QStringLiteral("udp:127.0.0.1:%1").arg(device->Port()), device};
       },
       {"update"},
       "the data at 0x0",
       8,
       "no reply from the printer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const PrinterSide side = c.setUp(dir);
    QStringList arguments = c.command;
    arguments << "--port" << side.port << "--json"
              << "--recv-timeout"
              << "200"
              << "--retries"
              << "8";
    if (c.command.first() == "update") {
      const QString image = QString::fromStdString(dir.File("main.bin"));
      WriteFile(image, TestBytes(1024, 3));
      arguments << image;
    }
    const CliRun run = RunCli(arguments, 60000);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_EQ(AttemptsFor(Events(run.out), c.request), c.attempts) << run.out.toStdString();
    EXPECT_TRUE(run.err.startsWith("duskforge-cli: " + c.diagnosis)) << run.err.toStdString();
  }
}

}  // namespace
}  // namespace duskforge::test
