// Runs one job on several printers at once (a production line): one CliRunner, port handle and
// worker thread per printer, all in this process and on this thread's event loop. Every line
// and JSON event names its printer's port; a summary follows the last job.
#pragma once

#include <QEventLoop>
#include <QList>
#include <QObject>

#include <cstdio>
#include <memory>
#include <vector>

#include "CliArguments.h"
#include "CliOutput.h"
#include "CliRunner.h"

class CliLineRunner : public QObject {
  Q_OBJECT

 public:
  // `output` shows the summary; each printer gets an output of its own on `out` (none on a
  // terminal: the printers' lines interleave).
  CliLineRunner(const CliJob& job, CliOutput* output, std::FILE* out, bool quiet, bool verbose,
                QObject* parent = nullptr);
  ~CliLineRunner() override;

  // Runs every printer's job to its end. 0 when all succeeded; otherwise the exit status the
  // failed ones share, or 1 when they differ.
  int run();
  // Ends every running job early because of `signal`, as CliRunner::interrupt does.
  void interrupt(int signal);

  // The exit status of a line from its printers' statuses.
  static int CombinedStatus(const QList<int>& statuses);

 private:
  void printerFinished();
  void summarise();

  CliJob job_;
  CliOutput* output_;
  std::vector<std::unique_ptr<CliOutput>> outputs_;
  std::vector<std::unique_ptr<CliRunner>> runners_;
  int running_ = 0;
  QEventLoop loop_;
};
