/*
 * Runs the same job on several printers side by side and folds their results into one exit status.
 * The constructor gives every port a CliRunner with its own copy of the job and its own output;
 * run() starts them all and waits in an event loop, which printerFinished() quits once running_
 * has counted down to zero. runners_ and job_.ports keep the same order, by which the summary
 * pairs a status with its port.
 */
#include "CliLineRunner.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

#include "PrintableText.h"

namespace {

QString PortName(const KTIOPortConfiguration& port) {
  return QString::fromLocal8Bit(
      port.displayName, static_cast<int>(qstrnlen(port.displayName, sizeof port.displayName)));
}

}  // namespace

// A runner keeps a plain pointer to the CliOutput made just before it, so outputs_ is declared
// ahead of runners_ and is destroyed after it.
CliLineRunner::CliLineRunner(const CliJob& job, CliOutput* output, std::FILE* out, bool quiet,
                             bool verbose, QObject* parent)
    : QObject(parent), job_(job), output_(output) {
  for (const KTIOPortConfiguration& port : job_.ports) {
    CliJob one = job_;
    one.port = port;
    one.ports = {port};
    one.tagPort = true;
    outputs_.push_back(std::make_unique<CliOutput>(out, false, quiet));
    runners_.push_back(std::make_unique<CliRunner>(one, outputs_.back().get(), verbose));
  }
}

CliLineRunner::~CliLineRunner() = default;

// Statuses 0, 3, 3 combine to 3, while 3, 4 give 1 at the first disagreement. An empty list gives
// 0.
int CliLineRunner::CombinedStatus(const QList<int>& statuses) {
  int failed = kExitSuccess;
  for (int status : statuses) {
    if (status == kExitSuccess) continue;
    if (failed != kExitSuccess && failed != status) return kExitJobFailed;
    failed = status;
  }
  return failed;
}

int CliLineRunner::run() {
  running_ = static_cast<int>(runners_.size());
  for (const auto& runner : runners_) {
    connect(runner.get(), &CliRunner::finished, this, &CliLineRunner::printerFinished);
  }
  // All start before any has finished: a refused job reports on the next loop turn.
  for (const auto& runner : runners_)
    runner->start();
  // With no runners nothing would ever quit the loop, so it is entered only while a job is
  // outstanding.
  if (running_ > 0) loop_.exec();
  summarise();
  QList<int> statuses;
  for (const auto& runner : runners_)
    statuses << runner->status();
  return CombinedStatus(statuses);
}

void CliLineRunner::printerFinished() {
  if (--running_ == 0) loop_.quit();
}

// A runner whose job is under way completes inside this call, so its finished signal counts
// running_ down here and the last one ends the loop in run().
void CliLineRunner::interrupt(int signal) {
  for (const auto& runner : runners_)
    runner->interrupt(signal);
}

void CliLineRunner::summarise() {
  int succeeded = 0;
  QJsonArray printers;
  QStringList lines;
  for (size_t i = 0; i < runners_.size(); ++i) {
    const int status = runners_[i]->status();
    const QString port = PrintableText(PortName(job_.ports.at(static_cast<int>(i))));
    if (status == kExitSuccess) ++succeeded;
    printers.append(QJsonObject{{QStringLiteral("port"), port}, {QStringLiteral("exit"), status}});
    lines << QStringLiteral("%1: %2").arg(
        port, status == kExitSuccess ? QStringLiteral("succeeded")
                                     : QStringLiteral("failed (exit %1)").arg(status));
  }
  const int total = static_cast<int>(runners_.size());
  if (job_.json) {
    const QJsonObject summary{
        {QStringLiteral("event"), QStringLiteral("summary")},
        {QStringLiteral("time"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs)},
        {QStringLiteral("succeeded"), succeeded},
        {QStringLiteral("failed"), total - succeeded},
        {QStringLiteral("printers"), printers}};
    const QByteArray line = QJsonDocument(summary).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
    return;
  }
  lines << QStringLiteral("%1 of %2 printers succeeded").arg(succeeded).arg(total);
  for (const QString& line : lines)
    output_->message(line);
}
