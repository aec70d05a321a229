// The updater's worker. Every job opens a port through the library's firmware protocol, works,
// closes the port and emits its finished signal; every step is reported as a line of text
// through onMessage. The jobs run on the thread the object lives on (WorkController gives it
// one); the building blocks are called by the jobs on that thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "AttemptFailure.h"
#include "KTProtoWorkObject.h"
#include "ReplyTimer.h"
#include "WorkRecords.h"
#include "zorvane/zorvane.h"

class QElapsedTimer;

class WorkObject : public KTProtoWorkObject {
  Q_OBJECT

 public:
  explicit WorkObject(QObject* parent = nullptr);
  ~WorkObject() override;

  // Closes the port of a running job from any thread, so that the job's next protocol call
  // fails and the job ends; ports opened from now on are closed at once. Used when the
  // controller goes away.
  void shutDown();

  // The current port handle: null whenever no job is running.
  RB_HANDLE handle() const;

  // Closes the current port, if any, and forgets it.
  void closePort();

  // Asks the running job to stop, from any thread: clears the work-enabled flag of its port,
  // so that its transfer stops before the next packet (and a job still opening its port stops
  // at once). The job fails and says "Canceled". No effect when no job runs.
  void cancel();

  // Reply time-outs adapt to the reply times measured on the line (between a floor of 100 ms
  // and the job's reply time-out), instead of always being the job's reply time-out. Set
  // before the jobs start; the window keeps the fixed time-out.
  void setAdaptiveReplyTimeout(bool adaptive);
  // The program update asks the printer for the packet size it takes (its identification's
  // "PaketSize:") and uses it instead of a configured 256, as the flash write does on USB. Set
  // before the jobs start; the window keeps the configured size.
  void setAskPacketSize(bool ask);

  // A job's first exchange gives up after this many attempts when nothing at all came back:
  // no printer is there, or it listens at another rate. Once the printer answered, every
  // request has all its attempts (it may be restarting).
  static constexpr int kFirstContactAttempts = 3;

  // "Used Time mm:ss" for an elapsed time in milliseconds.
  static QString usedTimeText(qint64 elapsedMs);

 signals:
  void onMessage(QString msg);
  void onCommunicationTestFinished();
  void onClearParametersFinished();
  void onStopAtBootFinished();
  void onReadFlashFinished(bool result, KTReadFlashParameters ktReadPara, QByteArray received);
  void onDownloadBootFinished();
  void onUpdateProgramFinished();
  void onWriteFlashFinished();
  void onDownloadFontsFinished();
  void onDownloadBurnBoardFlashFinished();
  void onDownloadConfigBoardFlashFinished();
  void onDownloadConfigBoardV2FlashFinished();

  // Emitted right before each progress line of a transfer: `done` of `total` bytes; `hint` is
  // the text the line starts with, before its percentage ("main.bin...", "Reading...").
  void onTransferProgress(quint64 done, quint64 total, QString hint);
  // Emitted right before every finished signal with the outcome of that job.
  void onJobOutcome(JobOutcome outcome);
  // Emitted right after a port failed to open, with the library's reason (its last error
  // text, read on this thread before any other library call could replace it).
  void onPortOpenFailed(QString cause, int code);
  // Emitted right before every attempt of a request or a burst: what is asked ("the end
  // request", "the data at 0x1100"), the attempt's number from 1, and the attempts allowed.
  // An attempt above 1 is a retry.
  void onAttempt(QString request, int attempt, int attempts);
  // Emitted right after an attempt failed: why (with the library's reason), and the damaged
  // replies of the job so far.
  void onAttemptFailed(QString request, int attempt, int attempts, AttemptFailure failure,
                       QString reason, int damagedReplies);
  // Emitted when a job's first exchange gave up early because nothing came back at all.
  void onNoPrinterThere(QString request, int attempts);
  // Emitted when a transfer has sent or read its last byte, right before "Download Success"
  // or "Read Success": `total` of `total` bytes.
  void onTransferDone(quint64 total);
  // Something the user should know about a job that nevertheless succeeded; the same text
  // also goes out through onMessage, after "Warning: ".
  void onWarning(QString text);

  // What the jobs did, as values to act on. Each comes right before the message that tells
  // people the same ("Open Port Success", ...), whose text may be translated or reworded:
  // nothing decides anything by a message's text.
  // The port opened (before "Open Port Success").
  void onPortOpened();
  // The printer switched to `rate` and so did this side (before "Set Local Baudrate To N
  // Success").
  void onRateChanged(quint32 rate);
  // The printer did not answer the switch to `rate` (before "Change Device Baudrate To N
  // Failed").
  void onRateChangeFailed(quint32 rate);
  // A job's file could not be read or is empty; nothing was sent (before "Unable Open File",
  // "Unable Read File" or the configuration boards' text, each with the path).
  void onFileUnreadable(QString path);
  // The printer identified itself (before "Find Printer"): its text, control characters and
  // bytes that are not UTF-8 escaped.
  void onPrinterIdentified(QString identification);
  // A flash read has all its bytes (before the bare "Read Success" that precedes the one with
  // the time used).
  void onReadComplete(quint64 total);
  // The job was canceled and did not reach its goal (before "Canceled").
  void onCanceled();

 public slots:
  void doOpenPort(const KTIOPortConfiguration& ktPortPara, const KTProtoParameters& ktProtoPara);
  void doCommunicationTest(const KTIOPortConfiguration& ktPortPara,
                           const KTProtoParameters& ktProtoPara);
  void doClearParameters(const KTIOPortConfiguration& ktPortPara,
                         const KTProtoParameters& ktProtoPara);
  void doStopAtBoot(const KTIOPortConfiguration& ktPortPara, const KTProtoParameters& ktProtoPara);
  bool doChangeBaudrate(uint8_t sendhead, uint32_t sendtimeout, uint32_t recvtimeout,
                        uint32_t baudrate);
  QByteArray doRecvData(uint8_t sendhead, uint16_t cmd, uint32_t para, uint32_t data_length,
                        uint32_t pktcount, uint32_t pktsendtimeout, uint32_t pktrecvtimeout,
                        uint32_t pktmaxretry);
  void doReadFlash(const KTIOPortConfiguration& ktPortPara, const KTProtoParameters& ktProtoPara,
                   const KTReadFlashParameters& ktReadPara);
  // A boot-loader message callback: emits `message` through onMessage of the WorkObject given
  // as `private_data`.
  static void onDownloadBootMessage(const char* message, const void* private_data);
  void doDownloadBoot(const KTIOPortConfiguration& ktPortPara, const KTProtoParameters& ktProtoPara,
                      const KTDownloadBootParameters& ktDownloadPara);
  bool doSendData(uint8_t sendhead, uint16_t cmd, uint32_t para, uint32_t data_length,
                  uint8_t* data_buffer, uint16_t pktsize, uint32_t pktcount,
                  uint32_t pktsendtimeout, uint32_t pktrecvtimeout, uint32_t pktmaxretry,
                  const QString& progress_hint);
  void doUpdateProgram(const KTIOPortConfiguration& ktPortPara,
                       const KTProtoParameters& ktProtoPara,
                       const KTUpdateProgramParameters& ktUpdatePara);
  int doGetPacketSize(uint8_t sendhead, uint32_t sendtimeout, uint32_t recvtimeout);
  void doWriteFlash(const KTIOPortConfiguration& ktPortPara, const KTProtoParameters& inProtoPara,
                    const QList<KTWriteFlashParameters>& ktWriteFlashParametersList);
  void doDownloadFonts(const KTIOPortConfiguration& ktPortPara,
                       const KTProtoParameters& inProtoPara,
                       const QList<KTWriteFlashParameters>& fontParametersList);
  void doDownloadBurnBoardFlash(const KTIOPortConfiguration& ktPortPara,
                                const KTProtoParameters& inProtoPara,
                                const QList<KTWriteFlashParameters>& fontParametersList,
                                size_t fontSize);
  void doDownloadConfigBoardFlash(
      const KTIOPortConfiguration& ktPortPara, const KTProtoParameters& inProtoPara,
      bool iniParaDownload, const QList<KTWriteFlashParameters>& iniParaList,
      bool programParaDownload, const QList<KTWriteFlashParameters>& programParaList,
      bool fontParaDownload, const QList<KTWriteFlashParameters>& fontParaList, size_t fontSize,
      bool iflashfontParaDownload, const QList<KTWriteFlashParameters>& iflashfontParaList);
  void doDownloadConfigBoardV2Flash(
      const KTIOPortConfiguration& ktPortPara, const KTProtoParameters& inProtoPara,
      bool iniParaDownload, const QList<KTWriteFlashParameters>& iniParaList,
      bool programParaDownload, const QList<KTWriteFlashParameters>& programParaList,
      bool fontParaDownload, const QList<KTWriteFlashParameters>& fontParaList,
      bool extraDataDownload, const QList<KTWriteFlashParameters>& extraDataList);

 private:
  bool portIsOpen() const;
  // One request with its reply (300-byte reply buffer); the reply's data goes to `reply`.
  // `what` names the request in onAttempt.
  bool exchange(const QString& what, uint8_t sendhead, uint16_t cmd, uint32_t para,
                const QByteArray& data, uint32_t sendtimeout, uint32_t recvtimeout,
                uint32_t attempts, QByteArray* reply = nullptr);
  // Runs `once` (one attempt of a library transfer) up to `attempts` times while the port is
  // open and work is enabled, announcing each attempt through onAttempt. The library's own
  // retry loop is not used so that every retry can be told.
  // `once` gets the reply time-out of its attempt; `wireBytes` is what the request and its
  // reply carry, for the time they need on a serial line.
  bool withAttempts(const QString& what, uint32_t attempts, uint32_t recvtimeout,
                    uint64_t wireBytes, const std::function<bool(uint32_t timeoutMs)>& once);
  // What the last failed attempt's retry line says: "no answer", "damaged reply (2 so far)".
  QString lastFailureText() const;
  // Whether a serial port starts below the update rate and so needs the device switched.
  static bool needsFasterLine(const KTIOPortConfiguration& ktPortPara,
                              const KTProtoParameters& ktProtoPara);
  // The doWriteFlash job; returns its outcome (also emitted) for the jobs that run it.
  JobOutcome writeFlash(const KTIOPortConfiguration& ktPortPara,
                        const KTProtoParameters& inProtoPara,
                        const QList<KTWriteFlashParameters>& list);
  // Appends copies of `source` carrying their files' contents to `out`. On the first file
  // that cannot be read (or is empty) emits `failureText` followed by its resolved path and
  // returns false.
  // Resolves a stored file name and reads the file; says "Unable Open File" with the path when
  // it cannot be read or is empty.
  bool readJobFile(const QString& storedName, QString* path, QByteArray* contents);
  // The ini and program lists of the configuration-board jobs, read as their flags say.
  bool appendConfigBoardFiles(bool iniParaDownload,
                              const QList<KTWriteFlashParameters>& iniParaList,
                              bool programParaDownload,
                              const QList<KTWriteFlashParameters>& programParaList,
                              QList<KTWriteFlashParameters>* combined);
  bool appendFilesToWriteList(const QList<KTWriteFlashParameters>& source,
                              const QString& failureText, QList<KTWriteFlashParameters>* out);
  void finishJob(JobOutcome outcome, void (WorkObject::*finished)());
  // The frame of the jobs that do one thing on an open port: open it, run `work` while it is
  // open, close it, end the job with `finished`.
  void runOnPort(const KTIOPortConfiguration& ktPortPara, const KTProtoParameters& ktProtoPara,
                 const std::function<JobOutcome()>& work, void (WorkObject::*finished)());

  // Per job, on the worker thread: whether the printer answered anything yet, the damaged
  // replies, the last failure (its code's meaning, the library's text for the signal, and the
  // address a refusal comes from: the one the port was opened to), the reply timer and the
  // serial rate in use.
  bool answered_ = false;
  int damagedReplies_ = 0;
  AttemptFailure lastFailure_ = AttemptFailure::NoAnswer;
  QString lastReason_;
  QString refusedBy_;
  ReplyTimer replyTimer_{false, 0};
  uint32_t lineRate_ = 0;
  std::atomic<bool> adaptiveReplyTimeout_{false};
  std::atomic<bool> askPacketSize_{false};

  mutable std::mutex handleMutex_;
  RB_HANDLE handle_ = nullptr;    // guarded by handleMutex_
  bool shutDown_ = false;         // guarded by handleMutex_
  bool cancelRequested_ = false;  // guarded by handleMutex_; cleared when a job ends
  bool jobActive_ = false;        // guarded by handleMutex_; from opening the port to the end
};
