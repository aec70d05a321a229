#include "CliRunner.h"

#include <QCoreApplication>

#include <cstdio>

CliRunner::CliRunner(CliJob job, CliOutput* output, QObject* parent)
    : QObject(parent), job_(std::move(job)), output_(output) {}

CliRunner::~CliRunner() = default;

int CliRunner::run() {
  if (job_.command == CliCommand::ReadFlash) {
    // Checked before the device is read, so that a long read does not end in nothing.
    outputFile_.setFileName(job_.outputPath);
    if (!outputFile_.open(QIODevice::WriteOnly)) {
      std::fprintf(stderr, "duskforge-cli: OUT: cannot write %s: %s\n",
                   job_.outputPath.toLocal8Bit().constData(),
                   outputFile_.errorString().toLocal8Bit().constData());
      return kExitUsage;
    }
  }

  controller_ = std::make_unique<WorkController>();
  WorkObject* worker = controller_->worker();
  // The worker lives on its own thread: these connections queue every signal to this thread.
  connect(worker, &WorkObject::onMessage, this,
          [this](const QString& text) { output_->message(text); });
  connect(worker, &WorkObject::onTransferProgress, this,
          [this](quint64 done, quint64 total) { output_->progress(done, total); });
  connect(worker, &WorkObject::onJobOutcome, this,
          [this](JobOutcome outcome) { outcome_ = outcome; });
  startJob();
  loop_.exec();
  controller_.reset();
  output_->finish();

  if (interrupted_) std::fputs("duskforge-cli: interrupted\n", stderr);
  if (!finished_ || writeFailed_) return kExitJobFailed;
  switch (outcome_) {
    case JobOutcome::Succeeded:
      return kExitSuccess;
    case JobOutcome::PortNotOpened:
      return kExitPortNotOpened;
    case JobOutcome::Failed:
      break;
  }
  return kExitJobFailed;
}

void CliRunner::startJob() {
  WorkController* c = controller_.get();
  WorkObject* worker = c->worker();
  const auto finished = [this] { jobFinished(); };
  switch (job_.command) {
    case CliCommand::Update:
      connect(worker, &WorkObject::onUpdateProgramFinished, this, finished);
      emit c->doUpdateProgram(job_.port, job_.proto, job_.update);
      break;
    case CliCommand::Test:
      connect(worker, &WorkObject::onCommunicationTestFinished, this, finished);
      emit c->doCommunicationTest(job_.port, job_.proto);
      break;
    case CliCommand::Clear:
      connect(worker, &WorkObject::onClearParametersFinished, this, finished);
      emit c->doClearParameters(job_.port, job_.proto);
      break;
    case CliCommand::StopAtBoot:
      connect(worker, &WorkObject::onStopAtBootFinished, this, finished);
      emit c->doStopAtBoot(job_.port, job_.proto);
      break;
    case CliCommand::ReadFlash:
      connect(worker, &WorkObject::onReadFlashFinished, this,
              [this](bool result, const KTReadFlashParameters&, const QByteArray& received) {
                readFlashFinished(result, received);
              });
      emit c->doReadFlash(job_.port, job_.proto, job_.read);
      break;
    case CliCommand::WriteFlash:
      // The font download is the controller's job that reads a list of files and writes
      // them in order: exactly what write-flash asks for.
      connect(worker, &WorkObject::onDownloadFontsFinished, this, finished);
      emit c->doDownloadFonts(job_.port, job_.proto, job_.writes);
      break;
  }
}

void CliRunner::readFlashFinished(bool result, const QByteArray& received) {
  if (result) {
    if (outputFile_.write(received) != received.size() || !outputFile_.commit()) {
      output_->finish();
      std::fprintf(stderr, "duskforge-cli: OUT: cannot write %s: %s\n",
                   job_.outputPath.toLocal8Bit().constData(),
                   outputFile_.errorString().toLocal8Bit().constData());
      writeFailed_ = true;
    }
  } else {
    outputFile_.cancelWriting();
  }
  jobFinished();
}

void CliRunner::jobFinished() {
  finished_ = true;
  loop_.quit();
}

void CliRunner::interrupt() {
  if (interrupted_ || !controller_) return;
  interrupted_ = true;
  controller_.reset();
  // The worker thread has ended: deliver what it said last, its finished signal included.
  QCoreApplication::sendPostedEvents(this);
  loop_.quit();
}
