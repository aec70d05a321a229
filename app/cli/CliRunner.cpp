/*
 * Carries one job from its file checks to its exit status. start() calls beginJob(), which checks
 * the files, creates the controller, connects the worker's signals and sends the request; the
 * answers arrive through the event loop and lead to jobFinished(), which may add a read-back, and
 * then to complete(). result_ collects what decides the status, and diagnosis_ the lines that
 * explain it. verifyIndex_ is negative until a read-back starts and keeps the read-back's signals
 * apart from those of the job. controller_ exists only while a job is under way.
 */
#include "CliRunner.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "FileChecks.h"
#include "PrintableText.h"

namespace {

void PrintError(const QString& text) {
  std::fprintf(stderr, "duskforge-cli: %s\n", PrintableText(text).toLocal8Bit().constData());
}

QString Hex(uint64_t value) {
  return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

}  // namespace

// result_ and portName_ are built from job_, not from the parameter, which has been moved from.
// That needs job_ declared ahead of both, as members are initialised in the order of their
// declaration.
CliRunner::CliRunner(CliJob job, CliOutput* output, bool verbose, QObject* parent)
    : QObject(parent),
      job_(std::move(job)),
      output_(output),
      verbose_(verbose),
      result_(job_.port, job_.proto.updateBaudrate),
      portName_(QString::fromLocal8Bit(
          job_.port.displayName,
          static_cast<int>(qstrnlen(job_.port.displayName, sizeof job_.port.displayName)))) {
  // Datagrams carry their own checks and the network takes a burst at once.
  if (job_.autoPacketCount && job_.port.portType == kPortKindUdp)
    job_.proto.pktcount = kCliUdpBurst;
}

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
    case CliCommand::Probe:
      return QStringLiteral("probe");
  }
  return QString();
}

// Writes one event as one line and flushes it, so a program reading a pipe sees it at once. The
// event, port and time keys are set here and replace fields of the same name.
void CliRunner::jsonEvent(const QString& name, QJsonObject fields) {
  if (!job_.json) return;
  fields.insert(QStringLiteral("event"), name);
  if (job_.tagPort) fields.insert(QStringLiteral("port"), PrintableText(portName_));
  fields.insert(QStringLiteral("time"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
  const QByteArray line = QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n';
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
  std::fflush(stdout);
}

// Prints the line and also records it for the "diagnosis" array of the result event. Lines that
// are already in diagnosis_ go through printFailure() instead, or they would appear there twice.
void CliRunner::sayFailure(const QString& text) {
  printFailure(text);
  diagnosis_ << text;
}

void CliRunner::printFailure(const QString& text) const {
  PrintError(job_.tagPort ? portName_ + QStringLiteral(": ") + text : text);
}

// Restarts the silence clock, so checkSilence() measures from the last thing the user was told.
void CliRunner::say(const QString& text) {
  silence_.start();
  if (job_.json) {
    jsonEvent(QStringLiteral("message"), {{QStringLiteral("text"), PrintableText(text)}});
  } else {
    output_->message(job_.tagPort ? portName_ + QStringLiteral(": ") + text : text);
  }
}

// Returns false to refuse the job, after saying why; nothing has been sent by then. An image that
// cannot be opened is not refused here: imageProblem_ keeps the reason, the job goes on to the
// worker, and endJob() falls back on that reason when the trace offers no diagnosis.
bool CliRunner::checkFiles() {
  QStringList files;
  if (job_.command == CliCommand::Update) files << job_.update.programFileName;
  for (const KTWriteFlashParameters& element : job_.writes)
    files << element.fileName;
  for (const QString& file : files) {
    QString why;
    if (!IsRegularFile(file, &why)) {
      sayFailure(QStringLiteral("%1 is %2, not a regular file").arg(file, why));
      return false;
    }
  }
  // A region must end within the 32-bit flash address space: past it the addresses would wrap
  // around to the start of the flash.
  const auto endsInFlash = [this](uint32_t address, qint64 size, const QString& name) {
    // The sum is made in 64 bits, since in 32 it would wrap and pass. 16 bytes at 0xFFFFFFF0 end
    // exactly at the limit and are accepted; 17 are refused.
    if (static_cast<quint64>(address) + static_cast<quint64>(size) <= 0x100000000ull) return true;
    sayFailure(QStringLiteral("%1: %2 bytes at %3 go past the last flash address 0xFFFFFFFF")
                   .arg(name)
                   .arg(size)
                   .arg(Hex(address)));
    return false;
  };
  for (const KTWriteFlashParameters& element : job_.writes) {
    const QFileInfo info(element.fileName);
    if (info.exists() && !endsInFlash(element.address, info.size(), element.fileName)) return false;
  }
  if (job_.command == CliCommand::Update) {
    QFile image(job_.update.programFileName);
    imageProblem_ = OpenProblem(job_.update.programFileName);
    // The size first: a file larger than any image (a sparse one of 4 GiB, say) is refused for
    // what it is, not read, and not taken for an empty one when it does not fit in memory.
    const qint64 size = QFileInfo(job_.update.programFileName).size();
    if (imageProblem_.isEmpty() && size > kCliLargestImage) {
      sayFailure(QStringLiteral("%1 holds %2 bytes, more than a program image can be (at most "
                                "%3); the port was not opened")
                     .arg(job_.update.programFileName)
                     .arg(size)
                     .arg(kCliLargestImage));
      return false;
    }
    if (imageProblem_.isEmpty() && image.open(QIODevice::ReadOnly)) {
      // The bytes stay in memory because startVerify() compares the flash with them after the
      // update.
      image_ = image.readAll();
      const QString name = QFileInfo(image.fileName()).fileName();
      // A program image is never this short; sending it would leave the printer without
      // firmware.
      if (image_.isEmpty()) {
        sayFailure(QStringLiteral("%1 is empty: no program image to send; the port was not "
                                  "opened")
                       .arg(job_.update.programFileName));
        return false;
      }
      if (image_.size() < kCliSmallestImage) {
        sayFailure(QStringLiteral("%1 holds only %2 bytes, far too few for a program image (at "
                                  "least %3); the port was not opened")
                       .arg(job_.update.programFileName)
                       .arg(image_.size())
                       .arg(kCliSmallestImage));
        return false;
      }
      // Asked only for an update that is to be verified, as verifyAddress is used for the
      // read-back alone. The regions of write-flash were checked above in any case.
      if (job_.verify &&
          !endsInFlash(job_.verifyAddress, image_.size(), job_.update.programFileName)) {
        return false;
      }
      // complete() also takes a hash that is not empty as the sign that the image was read, and
      // only then reports its size.
      imageSha256_ =
          QString::fromLatin1(QCryptographicHash::hash(image_, QCryptographicHash::Sha256).toHex());
      say(QStringLiteral("%1: %2 bytes, SHA-256 %3")
              .arg(name)
              .arg(image_.size())
              .arg(imageSha256_));
    }
  }
  return true;
}

int CliRunner::run() {
  connect(this, &CliRunner::finished, &loop_, &QEventLoop::quit);
  start();
  // A quit() sent before exec() has no effect, so entering the loop after complete() has run would
  // wait for a signal that has already gone.
  if (!completed_) loop_.exec();
  return status_;
}

void CliRunner::start() {
  // Started ahead of the file checks, so duration_ms includes the time to read and hash the image.
  jobClock_.start();
  if (!beginJob()) {
    result_.refused();
    // Queued so that finished is emitted after start() has returned. CliLineRunner depends on
    // this: it starts all its runners before it enters its loop.
    QMetaObject::invokeMethod(this, &CliRunner::complete, Qt::QueuedConnection);
  }
}

// Can be reached twice, from a queued call and directly from interrupt(); completed_ lets only the
// first through, so there is one result event and one finished signal. endJob() has to run first,
// because it yields the status and fills diagnosis_ for the event.
void CliRunner::complete() {
  if (completed_) return;
  completed_ = true;
  status_ = endJob();
  const int status = status_;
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
    const qint64 durationMs = jobClock_.elapsed();
    QJsonObject result{{QStringLiteral("command"), commandName()},
                       {QStringLiteral("outcome"), outcome},
                       {QStringLiteral("exit"), status},
                       {QStringLiteral("duration_ms"), static_cast<double>(durationMs)},
                       {QStringLiteral("attempts"), attemptsMade_},
                       {QStringLiteral("damaged_replies"), damagedReplies_},
                       {QStringLiteral("warnings"), QJsonArray::fromStringList(result_.warnings())},
                       {QStringLiteral("diagnosis"), QJsonArray::fromStringList(diagnosis_)}};
    if (job_.command == CliCommand::Update) {
      result.insert(QStringLiteral("file"), job_.update.programFileName);
      if (!imageSha256_.isEmpty()) {
        result.insert(QStringLiteral("size"), image_.size());
        result.insert(QStringLiteral("sha256"), imageSha256_);
        // The average over the whole job, including the file checks and any read-back: 100000
        // bytes in 8000 ms give 12500. It is 0 for a job that did not succeed.
        result.insert(QStringLiteral("bytes_per_second"),
                      durationMs > 0 && status == kExitSuccess
                          ? std::round(static_cast<double>(image_.size()) * 1000.0 /
                                       static_cast<double>(durationMs))
                          : 0.0);
      }
    }
    jsonEvent(QStringLiteral("result"), result);
  }
  emit finished(status);
}

// Sets the job up and sends its request; false means refused, with controller_ still empty. The
// connections are made before startJob(), so no signal of the job can arrive unheard.
bool CliRunner::beginJob() {
  if (!checkFiles()) return false;
  if (job_.command == CliCommand::ReadFlash) {
    // Checked before the device is read, so that a long read does not end in nothing.
    outputFile_.setFileName(job_.outputPath);
    if (!outputFile_.open(QIODevice::WriteOnly)) {
      sayFailure(QStringLiteral("OUT: cannot write %1: %2")
                     .arg(job_.outputPath, outputFile_.errorString()));
      return false;
    }
  }

  controller_ = std::make_unique<WorkController>();
  WorkObject* worker = controller_->worker();
  // The worker lives on its own thread: these connections queue every signal to this thread.
  // What the job is and did comes in typed signals; the messages are only shown.
  result_.follow(worker, this, [this] { return verifyIndex_ < 0; });
  // This flag and the next are consumed by the message that follows them. They let the message
  // handler recognise that message without reading its text.
  connect(worker, &WorkObject::onPortOpened, this, [this] { portOpenedPending_ = true; });
  connect(worker, &WorkObject::onReadComplete, this, [this] { readCompletePending_ = true; });
  connect(worker, &WorkObject::onPrinterIdentified, this,
          [this](const QString& identification) { identification_ = identification; });
  connect(worker, &WorkObject::onMessage, this, [this](const QString& text) {
    // Taken before the early returns below, so a message that is not shown still uses up the flag
    // and a later one is not mistaken for the opening of the port.
    const bool opened = std::exchange(portOpenedPending_, false);
    // The flash read says "Read Success" twice: bare when the data is in, then with the time
    // used. The tool says it once.
    if (std::exchange(readCompletePending_, false)) return;
    // A probe says what it tries and what answered; the steps of each try only when verbose.
    if (job_.command == CliCommand::Probe && !verbose_) return;
    say(text);
    // The event follows the message it belongs to. A probe without verbose has returned above and
    // sends none.
    if (opened) {
      jsonEvent(QStringLiteral("opened"),
                {{QStringLiteral("port"),
                  PrintableText(QString::fromLocal8Bit(
                      job_.port.displayName,
                      static_cast<int>(
                          qstrnlen(job_.port.displayName, sizeof job_.port.displayName))))}});
    }
  });
  connect(worker, &WorkObject::onTransferProgress, this,
          [this](quint64 done, quint64 total, const QString& hint) {
            // Tells the output that the next message is a progress line. The JSON numbers are cast
            // to double because QJsonValue has no constructor for quint64; an empty transfer
            // counts as 100 percent, which avoids dividing by zero.
            output_->progress(done, total, hint);
            jsonEvent(QStringLiteral("progress"),
                      {{QStringLiteral("done"), static_cast<double>(done)},
                       {QStringLiteral("total"), static_cast<double>(total)},
                       {QStringLiteral("percent"), total == 0 ? 100.0
                                                              : static_cast<double>(done) * 100.0 /
                                                                    static_cast<double>(total)}});
          });
  connect(worker, &WorkObject::onTransferDone, this, [this](quint64 total) {
    silence_.start();
    if (!job_.json) output_->transferDone(total);
    jsonEvent(QStringLiteral("progress"), {{QStringLiteral("done"), static_cast<double>(total)},
                                           {QStringLiteral("total"), static_cast<double>(total)},
                                           {QStringLiteral("percent"), 100.0}});
  });
  // The line's reply times decide how long a reply is waited for, up to --recv-timeout.
  worker->setAdaptiveReplyTimeout(true);
  worker->setAskPacketSize(job_.autoPacketSize);
  connect(worker, &WorkObject::onAttempt, this,
          [this](const QString& request, int attempt, int attempts) {
            // From here on request_ is not empty, which is what allows checkSilence() to speak.
            // The attempts of a read-back are shown but not counted in attemptsMade_.
            request_ = request;
            attempt_ = attempt;
            attempts_ = attempts;
            if (verifyIndex_ < 0) ++attemptsMade_;
            if (attempt > 1) tellRetryOrWait(QStringLiteral("retry"));
          });
  connect(worker, &WorkObject::onAttemptFailed, this,
          [this](const QString&, int, int, AttemptFailure failure, const QString&, int damaged) {
            // Takes over the worker's latest count and does not add to it. Counts from a read-back
            // are left out, so the result event describes the job asked for.
            if (verifyIndex_ < 0) damagedReplies_ = damaged;
            // One text for people and one fixed word for JSON, both kept until the next attempt is
            // announced as a retry.
            lastFailure_ = AttemptFailureText(failure, RefusingAddress(job_.port));
            lastFailureKind_ = failure == AttemptFailure::DamagedReply
                                   ? QStringLiteral("damaged-reply")
                               : failure == AttemptFailure::Refused ? QStringLiteral("refused")
                               : failure == AttemptFailure::Stopped ? QStringLiteral("stopped")
                                                                    : QStringLiteral("no-answer");
          });
  connect(worker, &WorkObject::onWarning, this, [this](const QString& text) {
    jsonEvent(QStringLiteral("warning"), {{QStringLiteral("text"), text}});
  });
  // Read-flash and the read-back of --verify end in the same signal, and verifyIndex_ tells which
  // of them it was.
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
  // The silence is looked at every 250 ms, so a waiting line can come up to about that much after
  // kSilenceMs has passed.
  silenceTimer_.start(250);
  startJob();
  return true;
}

// Ends the worker, settles the status and prints the reasons for a failure. A refused job returns
// at once: it has no controller, and sayFailure() has already said why.
int CliRunner::endJob() {
  if (result_.wasRefused()) return result_.exitStatus(job_.strict);
  silenceTimer_.stop();
  // Has no effect after interrupt(), which has already reset it.
  controller_.reset();
  // Closes a progress line still open on the terminal, so the failure lines do not run on behind
  // it.
  output_->finish();
  const int status = result_.exitStatus(job_.strict);

  if (result_.wasInterrupted()) {
    sayFailure(QStringLiteral("interrupted"));
    return status;
  }
  if (result_.needsDiagnosis()) {
    // This replaces the list, which loses nothing that sayFailure() recorded: needsDiagnosis() is
    // false after a failed write, and after a failed verify too, as the outcome stays Succeeded
    // there.
    diagnosis_ = result_.trace().diagnosis();
    // After the last rate the trace would explain one try, while the user needs the result of them
    // all. A port that did not open keeps the diagnosis of the trace.
    if (job_.command == CliCommand::Probe && result_.outcome() == JobOutcome::Failed) {
      QStringList rates;
      for (uint32_t rate : kCliProbeRates)
        rates << QString::number(rate);
      diagnosis_ =
          QStringList{QStringLiteral("no answer at any rate tried (%1 baud)")
                          .arg(rates.join(QStringLiteral(", "))),
                      QStringLiteral("try: check the cable and that the printer is switched on")};
    }
    // The worker said "Unable Open File" with the path; the reason is the system's.
    if (diagnosis_.isEmpty() && !imageProblem_.isEmpty()) {
      diagnosis_ << QStringLiteral("%1 cannot be read: %2")
                        .arg(job_.update.programFileName, imageProblem_);
    }
    for (const QString& line : diagnosis_)
      printFailure(line);
  }
  for (const QString& warning : result_.warnings())
    printFailure(QStringLiteral("warning: ") + warning);
  return status;
}

// In JSON both kinds become events; in text a retry is shown only when verbose, while waiting is
// always told. The JSON branch restarts the silence clock itself, as say() is not called there.
void CliRunner::tellRetryOrWait(const QString& kind) {
  const QString what = kind == QLatin1String("retry")
                           ? QStringLiteral("retrying %1 after %4 (attempt %2 of %3)")
                           : QStringLiteral(
                                 "waiting for the printer's answer to %1 (attempt %2 "
                                 "of %3)");
  QString line = what.arg(request_).arg(attempt_).arg(attempts_);
  // arg() fills the lowest marker left, which is %4 once the first three are gone. Only the retry
  // text has it, and the waiting text must not get a fourth argument.
  if (kind == QLatin1String("retry")) line = line.arg(lastFailure_);
  if (job_.json) {
    QJsonObject fields{{QStringLiteral("request"), request_},
                       {QStringLiteral("attempt"), attempt_},
                       {QStringLiteral("attempts"), attempts_}};
    if (kind == QLatin1String("retry")) {
      fields.insert(QStringLiteral("after"), lastFailureKind_);
      fields.insert(QStringLiteral("damaged_replies"), damagedReplies_);
    }
    jsonEvent(kind, fields);
    silence_.start();
  } else if (kind != QLatin1String("retry") || verbose_) {
    say(line);
  }
}

void CliRunner::checkSilence() {
  // An empty request_ means nothing is being waited for: no attempt has been made yet, or
  // jobFinished() or finishLoop() has cleared it.
  if (request_.isEmpty() || silence_.elapsed() < kSilenceMs) return;
  tellRetryOrWait(QStringLiteral("waiting"));
  silence_.start();
}

// Connects the finished signal that belongs to the command and then sends the request, in that
// order so the end cannot be missed. Read-flash connects nothing here, because beginJob() has
// already connected its signal.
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
    case CliCommand::Probe:
      // A probe shares the signal of the communication test but not its handler: a failed try is
      // no end, just the reason to go on to the next rate.
      connect(worker, &WorkObject::onCommunicationTestFinished, this, [this] { probeTried(); });
      probeRate_ = 0;
      probeNext();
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

void CliRunner::probeNext() {
  const uint32_t rate = kCliProbeRates[probeRate_];
  say(QStringLiteral("trying %1 baud...").arg(rate));
  // Port and parameters are changed in copies, so every try starts from the user's own values.
  KTIOPortConfiguration port = job_.port;
  port.baudrate = static_cast<int32_t>(rate);
  // Two short attempts a rate: time for the request and a long identification on the wire,
  // and a little for the printer.
  KTProtoParameters proto = job_.proto;
  proto.maxretry = std::min<uint32_t>(proto.maxretry, 2);
  // 1200000 / rate is the time in milliseconds that 1200 bits take. At 9600 baud the limit is 200
  // + 125 = 325 ms, at 115200 baud 210 ms. A shorter timeout set by the user stays in force, as
  // does a smaller number of attempts above.
  proto.recvtimeout = std::min<uint32_t>(proto.recvtimeout, 200 + (120 * 10 * 1000) / rate);
  emit controller_->doCommunicationTest(port, proto);
}

// Judges the try at the current rate by the outcome in result_, so the outcome signal has to
// arrive before the finished one. The first rate that answers ends the search.
void CliRunner::probeTried() {
  const uint32_t rate = kCliProbeRates[probeRate_];
  if (result_.outcome() == JobOutcome::Succeeded) {
    say(QStringLiteral("the printer answers at %1 baud: %2").arg(rate).arg(identification_));
    jsonEvent(QStringLiteral("probe"), {{QStringLiteral("baud"), static_cast<double>(rate)},
                                        {QStringLiteral("identification"), identification_}});
    jobFinished();
    return;
  }
  ++probeRate_;
  // Another rate cannot help a port that does not open, and after an interrupt there is no
  // controller left to ask. The index is tested before probeNext() uses it, so it stays within the
  // table.
  if (result_.outcome() == JobOutcome::PortNotOpened || result_.wasInterrupted() ||
      probeRate_ == std::size(kCliProbeRates)) {
    jobFinished();
    return;
  }
  probeNext();
}

void CliRunner::readFlashFinished(bool result, const QByteArray& received) {
  if (result) {
    // A short write and a failed commit count alike: the job ends with kExitJobFailed although the
    // device was read. The data reaches the file only on this path; a failed read cancels the
    // writing.
    if (outputFile_.write(received) != received.size() || !outputFile_.commit()) {
      output_->finish();
      sayFailure(QStringLiteral("OUT: cannot write %1: %2")
                     .arg(job_.outputPath, outputFile_.errorString()));
      result_.writeFailed();
    }
  } else {
    outputFile_.cancelWriting();
  }
  jobFinished();
}

// The job itself is over, which result_ must know before the status is asked for. When
// startVerify() returns true, verifyRead() brings the end instead. The test for an interrupt has
// to come before it: interrupt() has then destroyed the controller that the read-back would use.
void CliRunner::jobFinished() {
  result_.finished();
  request_.clear();
  if (!result_.wasInterrupted() && job_.verify && result_.outcome() == JobOutcome::Succeeded &&
      startVerify()) {
    return;
  }
  finishLoop();
}

void CliRunner::finishLoop() {
  // Cleared again here because the requests of a read-back have set it since jobFinished().
  request_.clear();
  // The controller goes once the worker's slot that got here has returned.
  QMetaObject::invokeMethod(this, &CliRunner::complete, Qt::QueuedConnection);
}

// Collects what the flash should now hold and asks for the first region. An update is compared
// with the image read by checkFiles(), whereas the files of write-flash are read again. Returns
// false for commands that write neither, and the job then ends as usual.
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
    // Changed in job_ itself, since verifyNext() takes the port from there for the read-back. A
    // port at 9600 with an update rate of 115200 is read at 115200; a port already faster is left
    // alone.
    job_.port.baudrate = job_.proto.updateBaudrate;
  }
  // From this point outcome, attempts and damaged replies no longer count toward the job, and a
  // finished flash read goes to verifyRead(). It must be set before the first request.
  verifyIndex_ = 0;
  verifyNext();
  return true;
}

// Requests one region; the next is not asked for until verifyRead() has found this one to match.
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
  // interrupt() delivers the last signals after the controller is gone, so there is nothing left
  // to ask for, and a read cut short must not be reported as a difference.
  if (result_.wasInterrupted()) return;
  const Region& region = verifyRegions_.at(verifyIndex_);
  QJsonObject fields{{QStringLiteral("address"), static_cast<double>(region.address)},
                     {QStringLiteral("length"), region.data.size()},
                     {QStringLiteral("file"), region.name}};
  bool match = false;
  if (!result || received.size() != region.data.size()) {
    sayFailure(QStringLiteral("verify: the flash at %1 could not be read back (%2 of %3 bytes)")
                   .arg(Hex(region.address))
                   .arg(received.size())
                   .arg(region.data.size()));
    fields.insert(QStringLiteral("read"), false);
  } else {
    // Stops at the first byte that differs. Both arrays have the same size here, so the one index
    // is valid for both.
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
      // With a region at 0x1000 and a difference at byte 5, the address shown is 0x1005. The bytes
      // pass through uint8_t first, because a negative char would be sign-extended and 0xFF
      // printed with sixteen digits.
      sayFailure(QStringLiteral("verify: the flash at %1 holds %2 where %3 has %4 (byte %5 of "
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
  jsonEvent(QStringLiteral("verify"), fields);
  // The first region that fails ends the read-back, and those after it are not read.
  if (!match) {
    result_.verifyFailed();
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
  // A second signal changes nothing, nor does one that comes before the controller exists or after
  // endJob() has removed it.
  if (result_.wasInterrupted() || !controller_) return;
  // Marked before the controller goes, because jobFinished(), probeTried() and verifyRead() may
  // still run from the events delivered below and must see that they may not start anything more.
  result_.interrupted(signal);
  controller_.reset();
  // The worker thread has ended: deliver what it said last, its finished signal included.
  QCoreApplication::sendPostedEvents(this);
  // Called directly, so the job is over when interrupt() returns. If a queued complete() was among
  // the events just delivered, this call does nothing.
  complete();
}
