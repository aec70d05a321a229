#include "CliRunner.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <sys/stat.h>

#include <cstdio>

#include "PrintableText.h"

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

void PrintError(const QString& text) {
  std::fprintf(stderr, "duskforge-cli: %s\n", PrintableText(text).toLocal8Bit().constData());
}

QString Hex(uint64_t value) {
  return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

}  // namespace

CliRunner::CliRunner(CliJob job, CliOutput* output, bool verbose, QObject* parent)
    : QObject(parent),
      job_(std::move(job)),
      output_(output),
      verbose_(verbose),
      trace_(job_.port, job_.proto.updateBaudrate) {}

CliRunner::~CliRunner() = default;

QString CliRunner::commandName() const {
  switch (job_.command) {
    case CliCommand::Update:
      return QStringLiteral("update");
    case CliCommand::Test:
      return QStringLiteral("test");
    case CliCommand::Clear:
      return QStringLiteral("clear");
    case CliCommand::StopAtBoot:
      return QStringLiteral("stop-at-boot");
    case CliCommand::ReadFlash:
      return QStringLiteral("read-flash");
    case CliCommand::WriteFlash:
      return QStringLiteral("write-flash");
  }
  return QString();
}

void CliRunner::event(const QString& name, QJsonObject fields) {
  if (!job_.json) return;
  fields.insert(QStringLiteral("event"), name);
  fields.insert(QStringLiteral("time"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
  const QByteArray line = QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n';
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
  std::fflush(stdout);
}

void CliRunner::say(const QString& text) {
  silence_.start();
  if (job_.json) {
    event(QStringLiteral("message"), {{QStringLiteral("text"), PrintableText(text)}});
  } else {
    output_->message(text);
  }
}

bool CliRunner::checkFiles() {
  QStringList files;
  if (job_.command == CliCommand::Update) files << job_.update.programFileName;
  for (const KTWriteFlashParameters& element : job_.writes)
    files << element.fileName;
  for (const QString& file : files) {
    QString why;
    if (!IsRegularFile(file, &why)) {
      PrintError(QStringLiteral("%1 is %2, not a regular file").arg(file, why));
      return false;
    }
  }
  if (job_.command == CliCommand::Update) {
    QFile image(job_.update.programFileName);
    // The size is checked before the file is read: a huge file would not fit in memory and
    // would read back as nothing.
    if (image.size() > kCliLargestImage) {
      PrintError(QStringLiteral("%1 is %2 bytes, more than the %3 bytes a program image may "
                                "have; the port was not opened")
                     .arg(job_.update.programFileName)
                     .arg(image.size())
                     .arg(kCliLargestImage));
      return false;
    }
    if (image.open(QIODevice::ReadOnly)) {
      image_ = image.readAll();
      const QString name = QFileInfo(image.fileName()).fileName();
      // A program image is never this short; sending it would leave the printer without
      // firmware.
      if (image_.isEmpty()) {
        PrintError(QStringLiteral("%1 is empty: no program image to send; the port was not "
                                  "opened")
                       .arg(job_.update.programFileName));
        return false;
      }
      if (image_.size() < kCliSmallestImage) {
        PrintError(QStringLiteral("%1 holds only %2 bytes, far too few for a program image (at "
                                  "least %3); the port was not opened")
                       .arg(job_.update.programFileName)
                       .arg(image_.size())
                       .arg(kCliSmallestImage));
        return false;
      }
      say(QStringLiteral("%1: %2 bytes, SHA-256 %3")
              .arg(name)
              .arg(image_.size())
              .arg(QString::fromLatin1(
                  QCryptographicHash::hash(image_, QCryptographicHash::Sha256).toHex())));
    }
  }
  return true;
}

int CliRunner::run() {
  const int status = runJob();
  if (job_.json) {
    QString outcome;
    switch (status) {
      case kExitSuccess:
        outcome = QStringLiteral("success");
        break;
      case kExitUsage:
        outcome = QStringLiteral("refused");
        break;
      case kExitPortNotOpened:
        outcome = QStringLiteral("port-not-opened");
        break;
      case kExitEndNotConfirmed:
        outcome = QStringLiteral("end-not-confirmed");
        break;
      case kExitVerifyFailed:
        outcome = QStringLiteral("verify-failed");
        break;
      case kExitSigint:
      case kExitSigterm:
        outcome = QStringLiteral("interrupted");
        break;
      default:
        outcome = QStringLiteral("failed");
        break;
    }
    event(QStringLiteral("result"),
          {{QStringLiteral("command"), commandName()},
           {QStringLiteral("outcome"), outcome},
           {QStringLiteral("exit"), status},
           {QStringLiteral("warnings"), QJsonArray::fromStringList(warnings_)},
           {QStringLiteral("diagnosis"), QJsonArray::fromStringList(diagnosis_)}});
  }
  return status;
}

int CliRunner::runJob() {
  if (!checkFiles()) return kExitUsage;
  if (job_.command == CliCommand::ReadFlash) {
    // Checked before the device is read, so that a long read does not end in nothing.
    outputFile_.setFileName(job_.outputPath);
    if (!outputFile_.open(QIODevice::WriteOnly)) {
      PrintError(QStringLiteral("OUT: cannot write %1: %2")
                     .arg(job_.outputPath, outputFile_.errorString()));
      return kExitUsage;
    }
  }

  controller_ = std::make_unique<WorkController>();
  WorkObject* worker = controller_->worker();
  // The worker lives on its own thread: these connections queue every signal to this thread.
  connect(worker, &WorkObject::onMessage, this, [this](const QString& text) {
    trace_.message(text);
    // The flash read says "Read Success" twice: bare when the data is in, then with the time
    // used. The tool says it once.
    if (text == QLatin1String("Read Success")) return;
    say(text);
    if (text.startsWith(QLatin1String("Open Port Success"))) {
      event(QStringLiteral("opened"),
            {{QStringLiteral("port"),
              PrintableText(QString::fromLocal8Bit(
                  job_.port.displayName,
                  static_cast<int>(
                      qstrnlen(job_.port.displayName, sizeof job_.port.displayName))))}});
    }
  });
  connect(worker, &WorkObject::onTransferProgress, this, [this](quint64 done, quint64 total) {
    trace_.progress(done, total);
    output_->progress(done, total);
    event(QStringLiteral("progress"),
          {{QStringLiteral("done"), static_cast<double>(done)},
           {QStringLiteral("total"), static_cast<double>(total)},
           {QStringLiteral("percent"),
            total == 0 ? 100.0 : static_cast<double>(done) * 100.0 / static_cast<double>(total)}});
  });
  connect(worker, &WorkObject::onTransferDone, this, [this](quint64 total) {
    silence_.start();
    if (!job_.json) output_->transferDone(total);
    event(QStringLiteral("progress"), {{QStringLiteral("done"), static_cast<double>(total)},
                                       {QStringLiteral("total"), static_cast<double>(total)},
                                       {QStringLiteral("percent"), 100.0}});
  });
  connect(worker, &WorkObject::onAttempt, this,
          [this](const QString& request, int attempt, int attempts) {
            request_ = request;
            attempt_ = attempt;
            attempts_ = attempts;
            if (attempt > 1) tellRetryOrWait(QStringLiteral("retry"));
          });
  connect(worker, &WorkObject::onWarning, this, [this](const QString& text) {
    warnings_ << text;
    event(QStringLiteral("warning"), {{QStringLiteral("text"), text}});
  });
  connect(worker, &WorkObject::onPortOpenFailed, this,
          [this](const QString& cause) { trace_.portOpenFailed(cause); });
  connect(worker, &WorkObject::onJobOutcome, this, [this](JobOutcome outcome) {
    // The read-back of --verify is a job of its own; the outcome is the one of the job asked.
    if (verifyIndex_ < 0) outcome_ = outcome;
  });
  connect(worker, &WorkObject::onReadFlashFinished, this,
          [this](bool result, const KTReadFlashParameters&, const QByteArray& received) {
            if (verifyIndex_ >= 0) {
              verifyRead(result, received);
            } else if (job_.command == CliCommand::ReadFlash) {
              readFlashFinished(result, received);
            }
          });
  connect(&silenceTimer_, &QTimer::timeout, this, &CliRunner::checkSilence);
  silence_.start();
  silenceTimer_.start(250);
  startJob();
  loop_.exec();
  silenceTimer_.stop();
  controller_.reset();
  output_->finish();

  if (interruptSignal_ != 0) {
    std::fputs("duskforge-cli: interrupted\n", stderr);
    return 128 + interruptSignal_;
  }
  if (finished_ && !writeFailed_ && outcome_ != JobOutcome::Succeeded) {
    diagnosis_ = trace_.diagnosis();
    for (const QString& line : diagnosis_)
      PrintError(line);
  }
  for (const QString& warning : warnings_)
    PrintError(QStringLiteral("warning: ") + warning);
  if (!finished_ || writeFailed_) return kExitJobFailed;
  switch (outcome_) {
    case JobOutcome::Succeeded:
      if (verifyFailed_) return kExitVerifyFailed;
      if (job_.strict && !warnings_.isEmpty()) return kExitEndNotConfirmed;
      return kExitSuccess;
    case JobOutcome::PortNotOpened:
      return kExitPortNotOpened;
    case JobOutcome::Failed:
      break;
  }
  return kExitJobFailed;
}

void CliRunner::tellRetryOrWait(const QString& kind) {
  const QString what = kind == QLatin1String("retry")
                           ? QStringLiteral("retrying %1 (attempt %2 of %3)")
                           : QStringLiteral(
                                 "waiting for the printer's answer to %1 (attempt %2 "
                                 "of %3)");
  const QString line = what.arg(request_).arg(attempt_).arg(attempts_);
  if (job_.json) {
    event(kind, {{QStringLiteral("request"), request_},
                 {QStringLiteral("attempt"), attempt_},
                 {QStringLiteral("attempts"), attempts_}});
    silence_.start();
  } else if (kind != QLatin1String("retry") || verbose_) {
    say(line);
  }
}

void CliRunner::checkSilence() {
  if (request_.isEmpty() || silence_.elapsed() < kSilenceMs) return;
  tellRetryOrWait(QStringLiteral("waiting"));
  silence_.start();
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
      PrintError(QStringLiteral("OUT: cannot write %1: %2")
                     .arg(job_.outputPath, outputFile_.errorString()));
      writeFailed_ = true;
    }
  } else {
    outputFile_.cancelWriting();
  }
  jobFinished();
}

void CliRunner::jobFinished() {
  finished_ = true;
  request_.clear();
  if (interruptSignal_ == 0 && job_.verify && outcome_ == JobOutcome::Succeeded && startVerify()) {
    return;
  }
  finishLoop();
}

void CliRunner::finishLoop() {
  request_.clear();
  loop_.quit();
}

bool CliRunner::startVerify() {
  verifyRegions_.clear();
  if (job_.command == CliCommand::Update) {
    verifyRegions_.append(
        {job_.verifyAddress, image_, QFileInfo(job_.update.programFileName).fileName()});
  } else if (job_.command == CliCommand::WriteFlash) {
    for (const KTWriteFlashParameters& element : job_.writes) {
      QFile file(element.fileName);
      Region region{element.address, QByteArray(), QFileInfo(element.fileName).fileName()};
      if (file.open(QIODevice::ReadOnly)) region.data = file.readAll();
      verifyRegions_.append(region);
    }
  }
  if (verifyRegions_.isEmpty()) return false;
  // A serial printer stays at the update rate after an update: read it back at that rate.
  if (job_.command == CliCommand::Update && job_.port.portType == kPortKindSerial &&
      job_.port.baudrate < job_.proto.updateBaudrate) {
    job_.port.baudrate = job_.proto.updateBaudrate;
  }
  verifyIndex_ = 0;
  verifyNext();
  return true;
}

void CliRunner::verifyNext() {
  const Region& region = verifyRegions_.at(verifyIndex_);
  say(QStringLiteral("Verifying %1 at %2...").arg(region.name, Hex(region.address)));
  KTReadFlashParameters read;
  read.cmd = kCliDefaultReadCmd;
  read.address = region.address;
  read.length = static_cast<uint32_t>(region.data.size());
  emit controller_->doReadFlash(job_.port, job_.proto, read);
}

void CliRunner::verifyRead(bool result, const QByteArray& received) {
  if (interruptSignal_ != 0) return;
  const Region& region = verifyRegions_.at(verifyIndex_);
  QJsonObject fields{{QStringLiteral("address"), static_cast<double>(region.address)},
                     {QStringLiteral("length"), region.data.size()},
                     {QStringLiteral("file"), region.name}};
  bool match = false;
  if (!result || received.size() != region.data.size()) {
    PrintError(QStringLiteral("verify: the flash at %1 could not be read back (%2 of %3 bytes)")
                   .arg(Hex(region.address))
                   .arg(received.size())
                   .arg(region.data.size()));
    fields.insert(QStringLiteral("read"), false);
  } else {
    int at = 0;
    while (at < received.size() && received.at(at) == region.data.at(at))
      ++at;
    match = at == received.size();
    fields.insert(QStringLiteral("read"), true);
    if (match) {
      say(QStringLiteral("Verify Success %1: %2 bytes at %3 match")
              .arg(region.name)
              .arg(region.data.size())
              .arg(Hex(region.address)));
    } else {
      fields.insert(QStringLiteral("first_difference"), at);
      PrintError(QStringLiteral("verify: the flash at %1 holds %2 where %3 has %4 (byte %5 of "
                                "%6)")
                     .arg(Hex(static_cast<uint64_t>(region.address) + static_cast<uint64_t>(at)))
                     .arg(Hex(static_cast<uint8_t>(received.at(at))))
                     .arg(region.name)
                     .arg(Hex(static_cast<uint8_t>(region.data.at(at))))
                     .arg(at)
                     .arg(region.data.size()));
    }
  }
  fields.insert(QStringLiteral("match"), match);
  event(QStringLiteral("verify"), fields);
  if (!match) {
    verifyFailed_ = true;
    finishLoop();
    return;
  }
  if (++verifyIndex_ < verifyRegions_.size()) {
    verifyNext();
    return;
  }
  finishLoop();
}

void CliRunner::interrupt(int signal) {
  if (interruptSignal_ != 0 || !controller_) return;
  interruptSignal_ = signal;
  controller_.reset();
  // The worker thread has ended: deliver what it said last, its finished signal included.
  QCoreApplication::sendPostedEvents(this);
  loop_.quit();
}
