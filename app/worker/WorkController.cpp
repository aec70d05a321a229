#include "WorkController.h"

WorkController::WorkController(QObject* parent) : QObject(parent) {
  RegisterWorkerMetaTypes();
  worker_.moveToThread(&thread_);

  // The worker lives on the other thread, so the default connection type queues each call.
  connect(this, &WorkController::doCommunicationTest, &worker_, &WorkObject::doCommunicationTest);
  connect(this, &WorkController::doClearParameters, &worker_, &WorkObject::doClearParameters);
  connect(this, &WorkController::doStopAtBoot, &worker_, &WorkObject::doStopAtBoot);
  connect(this, &WorkController::doReadFlash, &worker_, &WorkObject::doReadFlash);
  connect(this, &WorkController::doDownloadBoot, &worker_, &WorkObject::doDownloadBoot);
  connect(this, &WorkController::doUpdateProgram, &worker_, &WorkObject::doUpdateProgram);
  connect(this, &WorkController::doDownloadFonts, &worker_, &WorkObject::doDownloadFonts);
  connect(this, &WorkController::doDownloadBurnBoardFlash, &worker_,
          &WorkObject::doDownloadBurnBoardFlash);
  connect(this, &WorkController::doDownloadConfigBoardFlash, &worker_,
          &WorkObject::doDownloadConfigBoardFlash);
  connect(this, &WorkController::doDownloadConfigBoardV2Flash, &worker_,
          &WorkObject::doDownloadConfigBoardV2Flash);

  thread_.start(QThread::currentThread()->priority());
}

WorkController::~WorkController() {
  // Closing the handle from this thread is safe: the library keeps a handle alive for calls
  // in progress, and those calls then fail, which ends the job.
  worker_.shutDown();
  thread_.quit();
  thread_.wait();
}
