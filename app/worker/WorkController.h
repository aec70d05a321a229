// Hands the updater's jobs to a WorkObject on a worker thread of its own. Each signal of the
// controller is connected to the worker's slot of the same name; emitting it queues the job
// onto the worker thread, where jobs run one after another. The worker's messages and
// finished signals are reached through worker().
#pragma once

#include <QList>
#include <QObject>
#include <QThread>

#include <cstddef>

#include "WorkObject.h"
#include "WorkRecords.h"

class WorkController : public QObject {
  Q_OBJECT

 public:
  // Registers the record types, moves the worker to the thread, connects the ten signals and
  // starts the thread with the priority of the creating thread.
  explicit WorkController(QObject* parent = nullptr);
  // Closes the port of a running job (its next protocol call fails and it ends), lets the
  // thread's event loop quit and waits for the thread to end.
  ~WorkController() override;

  WorkObject* worker() { return &worker_; }
  QThread* workerThread() { return &thread_; }

 signals:
  void doCommunicationTest(KTIOPortConfiguration ktPortPara, KTProtoParameters ktProtoPara);
  void doClearParameters(KTIOPortConfiguration ktPortPara, KTProtoParameters ktProtoPara);
  void doStopAtBoot(KTIOPortConfiguration ktPortPara, KTProtoParameters ktProtoPara);
  void doReadFlash(KTIOPortConfiguration ktPortPara, KTProtoParameters ktProtoPara,
                   KTReadFlashParameters ktReadPara);
  void doDownloadBoot(KTIOPortConfiguration ktPortPara, KTProtoParameters ktProtoPara,
                      KTDownloadBootParameters ktDownloadPara);
  void doUpdateProgram(KTIOPortConfiguration ktPortPara, KTProtoParameters ktProtoPara,
                       KTUpdateProgramParameters ktUpdatePara);
  void doDownloadFonts(KTIOPortConfiguration ktPortPara, KTProtoParameters inProtoPara,
                       QList<KTWriteFlashParameters> fontParametersList);
  void doDownloadBurnBoardFlash(KTIOPortConfiguration ktPortPara, KTProtoParameters inProtoPara,
                                QList<KTWriteFlashParameters> fontParametersList, size_t fontSize);
  void doDownloadConfigBoardFlash(KTIOPortConfiguration ktPortPara, KTProtoParameters inProtoPara,
                                  bool iniParaDownload, QList<KTWriteFlashParameters> iniParaList,
                                  bool programParaDownload,
                                  QList<KTWriteFlashParameters> programParaList,
                                  bool fontParaDownload, QList<KTWriteFlashParameters> fontParaList,
                                  size_t fontSize, bool iflashfontParaDownload,
                                  QList<KTWriteFlashParameters> iflashfontParaList);
  void doDownloadConfigBoardV2Flash(KTIOPortConfiguration ktPortPara, KTProtoParameters inProtoPara,
                                    bool iniParaDownload, QList<KTWriteFlashParameters> iniParaList,
                                    bool programParaDownload,
                                    QList<KTWriteFlashParameters> programParaList,
                                    bool fontParaDownload,
                                    QList<KTWriteFlashParameters> fontParaList,
                                    bool extraDataDownload,
                                    QList<KTWriteFlashParameters> extraDataList);

 private:
  // The thread is declared first so that it outlives the worker, which is destroyed only
  // after the thread has ended.
  QThread thread_;
  WorkObject worker_;
};
