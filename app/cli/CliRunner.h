// Runs one job of duskforge-cli through a WorkController: builds nothing itself, starts the
// job, prints the worker's messages (or JSON lines), reads written data back when asked to
// verify it, and turns the job's outcome into the exit status.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSaveFile>
#include <QStringList>
#include <QTimer>

#include <memory>

#include "CliArguments.h"
#include "CliExitStatus.h"
#include "CliJobResult.h"
#include "CliOutput.h"
#include "WorkController.h"

class CliRunner : public QObject {
  Q_OBJECT

 public:
  // `verbose`: every retry is shown as a line of its own.
  CliRunner(CliJob job, CliOutput* output, bool verbose = false, QObject* parent = nullptr);
  ~CliRunner() override;

  // Runs the job to its end and returns the exit status.
  int run();
  // Starts the job and returns; finished() follows with the exit status (also when the job is
  // refused before it starts). For several runners on one thread.
  void start();
  int status() const { return status_; }

  // Ends a running job early because of `signal` (SIGINT or SIGTERM): the controller goes,
  // which closes the port, ends the job and joins the worker thread; run() then returns
  // 128 + `signal`.
  void interrupt(int signal);

  // Silence after which a line says what the tool is waiting for.
  static constexpr int kSilenceMs = 5000;

 signals:
  void finished(int status);

 private:
  // A written region to read back: where it is and what it must hold.
  struct Region {
    uint32_t address = 0;
    QByteArray data;
    QString name;  // the file's name, for messages
  };

  // Checks the files and starts the worker's job; false when the job was refused.
  bool beginJob();
  // After the job (and any read-back) ended: the diagnosis and the exit status.
  int endJob();
  // Ends the run once: the exit status, the JSON result, finished().
  void complete();
  // Refuses job files that are not regular files and program images that are empty or far
  // too small, and shows the program image's size and SHA-256; false (with the reason on
  // stderr) when the job must not start.
  bool checkFiles();
  void startJob();
  void jobFinished();
  void readFlashFinished(bool result, const QByteArray& received);
  // probe: asks for the identification at the next rate; judges the answer.
  void probeNext();
  void probeTried();
  // Reads the written regions back one after another and compares them.
  bool startVerify();
  void verifyNext();
  void verifyRead(bool result, const QByteArray& received);
  void finishLoop();

  // A line of the job's story: printed as a message, or as a JSON "message" event.
  void say(const QString& text);
  // A failure found by the tool itself: a duskforge-cli: line on stderr and a line of the JSON
  // result's diagnosis.
  void sayFailure(const QString& text);
  // A duskforge-cli: line on stderr, naming the port when the job has several.
  void printFailure(const QString& text) const;
  // One JSON line (with --json): {"event": name, "time": ..., fields...}.
  void jsonEvent(const QString& name, QJsonObject fields = QJsonObject());
  void tellRetryOrWait(const QString& kind);
  void checkSilence();
  QString commandName() const;

  CliJob job_;
  CliOutput* output_;
  bool verbose_;
  std::unique_ptr<WorkController> controller_;
  QEventLoop loop_;
  QSaveFile outputFile_;
  bool completed_ = false;  // complete() ran
  int status_ = kExitJobFailed;
  CliJobResult result_;
  QString portName_;        // the port's display name
  size_t probeRate_ = 0;    // probe: the index of the rate being tried
  QString identification_;  // the printer's identification, once it gave one
  // The worker's next message goes with a typed signal that came just before it: the port
  // opened (the JSON "opened" event follows the message), a flash read's bare "Read Success"
  // (said once, with the time used, by the message after it).
  bool portOpenedPending_ = false;
  bool readCompletePending_ = false;
  QStringList diagnosis_;  // what run() printed on stderr after a failure

  QByteArray image_;  // update: the program image, kept for --verify
  QString imageSha256_;
  // update: why the program file could not be read ("" when it could), with the error's name.
  QString imageProblem_;
  QElapsedTimer jobClock_;  // from the start of the job to its result
  QList<Region> verifyRegions_;
  int verifyIndex_ = -1;  // the region being read back; -1 while the job itself runs

  // What the worker waits for: the request of its latest attempt.
  QString request_;
  int attempt_ = 0;
  int attempts_ = 0;
  // Why the latest attempt failed ("no answer", "damaged reply"), for the retry line.
  QString lastFailure_;
  QString lastFailureKind_;  // the same for JSON: "no-answer", "damaged-reply", "refused"
  // Over the whole job: attempts made and damaged replies.
  int attemptsMade_ = 0;
  int damagedReplies_ = 0;
  QElapsedTimer silence_;
  QTimer silenceTimer_;
};
