#include "CliRunner.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cstdio>

namespace {

// stat() only: a FIFO or a device must not be opened just to find out what it is.
bool IsRegularFile(const QString& path, QString* why) {
  struct stat info = {};
  if (stat(QFile::encodeName(path).constData(), &info) != 0) return true;  // the job says so
  if (S_ISREG(info.st_mode)) return true;
  *why = S_ISDIR(info.st_mode)                            ? QStringLiteral("a folder")
         : S_ISFIFO(info.st_mode)                         ? QStringLiteral("a FIFO")
         : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? QStringLiteral("a device")
                                                          : QStringLiteral("not a regular file");
  return false;
}

}  // namespace

CliRunner::CliRunner(CliJob job, CliOutput* output, QObject* parent)
    : QObject(parent), job_(std::move(job)), output_(output), trace_(job_.port) {}

CliRunner::~CliRunner() = default;

bool CliRunner::checkFiles() {
  QStringList files;
  if (job_.command == CliCommand::Update) files << job_.update.programFileName;
  for (const KTWriteFlashParameters& element : job_.writes)
    files << element.fileName;
  for (const QString& file : files) {
    QString why;
    if (!IsRegularFile(file, &why)) {
      std::fprintf(stderr, "duskforge-cli: %s is %s, not a regular file\n",
                   file.toLocal8Bit().constData(), why.toLocal8Bit().constData());
      return false;
    }
  }
  if (job_.command == CliCommand::Update) {
    QFile image(job_.update.programFileName);
    if (image.open(QIODevice::ReadOnly)) {
      QCryptographicHash hash(QCryptographicHash::Sha256);
      const qint64 size = image.size();
      if (hash.addData(&image)) {
        output_->message(QStringLiteral("%1: %2 bytes, SHA-256 %3")
                             .arg(QFileInfo(image.fileName()).fileName())
                             .arg(size)
                             .arg(QString::fromLatin1(hash.result().toHex())));
      }
    }
  }
  return true;
}

int CliRunner::run() {
  if (!checkFiles()) return kExitUsage;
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
  connect(worker, &WorkObject::onMessage, this, [this](const QString& text) {
    trace_.message(text);
    output_->message(text);
  });
  connect(worker, &WorkObject::onTransferProgress, this, [this](quint64 done, quint64 total) {
    trace_.progress(done, total);
    output_->progress(done, total);
  });
  connect(worker, &WorkObject::onPortOpenFailed, this,
          [this](const QString& cause) { trace_.portOpenFailed(cause); });
  connect(worker, &WorkObject::onJobOutcome, this,
          [this](JobOutcome outcome) { outcome_ = outcome; });
  startJob();
  loop_.exec();
  controller_.reset();
  output_->finish();

  if (interruptSignal_ != 0) {
    std::fputs("duskforge-cli: interrupted\n", stderr);
    return 128 + interruptSignal_;
  }
  if (finished_ && !writeFailed_ && outcome_ != JobOutcome::Succeeded) {
    for (const QString& line : trace_.diagnosis()) {
      std::fprintf(stderr, "duskforge-cli: %s\n", line.toLocal8Bit().constData());
    }
  }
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

void CliRunner::interrupt(int signal) {
  if (interruptSignal_ != 0 || !controller_) return;
  interruptSignal_ = signal;
  controller_.reset();
  // The worker thread has ended: deliver what it said last, its finished signal included.
  QCoreApplication::sendPostedEvents(this);
  loop_.quit();
}
