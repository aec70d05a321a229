// The parameter records of the updater's jobs. They are plain values, copied into queued
// signals between the caller's thread and the worker thread, and registered with Qt's
// meta-type system under their own names.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "zorvane/zorvane.h"
#include "zorvane_records/KTIOPortConfiguration.h"

// The port a user chose is a KTIOPortConfiguration (zorvane_records): its kind, the names and
// line settings the matching RB_Proto_Open* call takes, and the text shown for it.
// Port kinds the updater puts into KTIOPortConfiguration::portType (the library's codes).
enum : int32_t {
  kPortKindNone = 0,
  kPortKindSerial = 1,
  kPortKindUsb = 4,
  kPortKindUdp = 16,
};

// How every request of a job is sent.
struct KTProtoParameters {
  int32_t updateBaudrate = 0;  // serial baud rate for the transfer
  uint8_t sendhead = 0;        // head byte of every request
  uint8_t sendhead2 = 0;       // second head byte: carried along, no job reads it
  uint32_t pktcount = 0;       // packets per burst
  uint32_t pktsize = 0;        // data bytes per packet
  uint32_t sendtimeout = 0;    // write time-out, ms
  uint32_t recvtimeout = 0;    // reply time-out, ms
  uint32_t maxretry = 0;       // attempts per exchange or burst
};

// The program-update job.
struct KTUpdateProgramParameters {
  uint16_t beginEndCmd = 0;  // 0x002F
  uint16_t dataCmd = 0;      // 0x002E
  QString programFileName;   // relative to the application's folder, or absolute
};

// One flash region to read.
struct KTReadFlashParameters {
  uint16_t cmd = 0;
  uint32_t address = 0;
  uint32_t length = 0;
};

// One flash region to write: `data` goes to `address` in packets with command `cmd`.
struct KTWriteFlashParameters {
  uint16_t cmd = 0;
  uint32_t address = 0;
  QString fileName;
  QByteArray data;
};

// The boot download job.
struct KTDownloadBootParameters {
  int32_t leading = 0;  // carried along; the job does not read it
  QString bootFileName;
};

// How a job ended, reported by WorkObject::onJobOutcome right before the job's finished
// signal, so that callers learn the outcome without reading message texts.
enum class JobOutcome {
  Succeeded,
  Failed,         // the job ran and did not reach its goal
  PortNotOpened,  // the port could not be opened
};

// The protocol settings the updater's window uses, with the given update baud rate.
KTProtoParameters DefaultProtoParameters(int32_t updateBaudrate = 115200);

// Command codes of the program update.
constexpr uint16_t kCmdProgramBeginEnd = RB_PROTO_CMD_PROGRAM_BEGIN_END;
constexpr uint16_t kCmdProgramData = RB_PROTO_CMD_PROGRAM_DATA;

// Registers the records (and "QList<KTWriteFlashParameters>", "size_t" and "JobOutcome") under
// their names. Safe to call more than once and from any thread.
void RegisterWorkerMetaTypes();

Q_DECLARE_METATYPE(KTIOPortConfiguration)
Q_DECLARE_METATYPE(KTProtoParameters)
Q_DECLARE_METATYPE(KTUpdateProgramParameters)
Q_DECLARE_METATYPE(KTReadFlashParameters)
Q_DECLARE_METATYPE(KTWriteFlashParameters)
Q_DECLARE_METATYPE(KTDownloadBootParameters)
Q_DECLARE_METATYPE(JobOutcome)
