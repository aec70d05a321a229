#include "WorkRecords.h"

#include "AttemptFailure.h"

KTProtoParameters DefaultProtoParameters(int32_t updateBaudrate) {
  KTProtoParameters parameters;
  parameters.updateBaudrate = updateBaudrate;
  parameters.sendhead = 0xFF;
  parameters.sendhead2 = 0xFE;
  parameters.pktcount = 1;
  parameters.pktsize = 256;
  parameters.sendtimeout = 60000;
  parameters.recvtimeout = 1100;
  parameters.maxretry = 20;
  return parameters;
}

void RegisterWorkerMetaTypes() {
  // Queued calls find argument types by the names written in the signal signatures, so each
  // record is registered under exactly that name. Qt makes repeated registration harmless.
  qRegisterMetaType<KTIOPortConfiguration>("KTIOPortConfiguration");
  qRegisterMetaType<KTProtoParameters>("KTProtoParameters");
  qRegisterMetaType<KTUpdateProgramParameters>("KTUpdateProgramParameters");
  qRegisterMetaType<KTReadFlashParameters>("KTReadFlashParameters");
  qRegisterMetaType<KTWriteFlashParameters>("KTWriteFlashParameters");
  qRegisterMetaType<KTDownloadBootParameters>("KTDownloadBootParameters");
  qRegisterMetaType<QList<KTWriteFlashParameters>>("QList<KTWriteFlashParameters>");
  qRegisterMetaType<size_t>("size_t");
  qRegisterMetaType<JobOutcome>("JobOutcome");
  qRegisterMetaType<AttemptFailure>("AttemptFailure");
}
