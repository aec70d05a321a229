// The command line of duskforge-cli, turned into the records of one worker job.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "WorkRecords.h"

enum class CliCommand { Update, Test, Clear, StopAtBoot, ReadFlash, WriteFlash, Probe };

struct CliJob {
  CliCommand command = CliCommand::Test;
  KTIOPortConfiguration port;
  // Every printer of the job, in the order given (--port, then --ports-file); `port` is the
  // first. Several run at once, each on its own port and worker.
  QList<KTIOPortConfiguration> ports;
  KTProtoParameters proto;
  KTUpdateProgramParameters update;      // update
  KTReadFlashParameters read;            // read-flash
  QString outputPath;                    // read-flash: absolute path of OUT
  QList<KTWriteFlashParameters> writes;  // write-flash, in the order given
  // update and write-flash: read the written data back afterwards and compare.
  bool verify = false;
  uint32_t verifyAddress = 0;  // update: where the printer keeps its program in flash
  bool strict = false;         // update: an unconfirmed end fails the job
  bool json = false;           // one JSON object per line on stdout instead of messages
  bool tagPort = false;        // every line and JSON event names its port (several printers)
  // Neither --pktsize nor --pktcount was given: update asks the printer for its packet size,
  // and a UDP port sends kCliUdpBurst packets per burst.
  bool autoPacketSize = false;
  bool autoPacketCount = false;
};

enum class ParseResult { Run, Help, UsageError };

// The options every command takes, wherever they stand before "--".
struct CliGlobalOptions {
  bool verbose = false;  // the library's diagnostic lines on stderr
  bool quiet = false;    // nothing on stdout but a command's data; failures still on stderr
  bool version = false;  // print the versions and end
};

// Takes the global options out of `arguments` (the first one is the program's name).
CliGlobalOptions TakeCliGlobalOptions(QStringList* arguments);

// Parses the arguments (the first one is the program's name). On UsageError, `error` says
// what is wrong and names the argument. Relative file names are made absolute against the
// current folder, so that the worker opens exactly the files the user meant.
ParseResult ParseCliArguments(const QStringList& arguments, CliJob* job, QString* error);

// The --help text.
QString CliUsageText();

// A number in decimal or, with 0x, hexadecimal, at most `max`. False for anything else.
bool ParseCliNumber(const QString& text, uint64_t max, uint64_t* value);

// Defaults of the options that have one.
constexpr uint32_t kCliDefaultStartBaud = 9600;
// The start rates probe tries, the usual ones first.
constexpr uint32_t kCliProbeRates[] = {9600, 115200, 19200,  38400,  57600,  4800,    2400,
                                       1200, 230400, 256000, 500000, 750000, 1125000, 1500000};
constexpr uint16_t kCliDefaultReadCmd = 0x002C;  // the protocol's flash read request
constexpr uint16_t kCliDefaultUdpPort = 5100;
constexpr uint32_t kCliUdpBurst = 8;
constexpr uint32_t kCliLargestRead = 0x40000000;  // bytes read-flash may ask for
// The smallest program image update sends: one data packet. Anything shorter is no firmware.
constexpr qint64 kCliSmallestImage = 256;
// A program image larger than this is refused before it is read (far more than any printer's
// flash holds).
constexpr qint64 kCliLargestImage = qint64{1} << 30;
// A --ports-file larger than this is refused unread (a line per printer of a production line).
constexpr qint64 kCliLargestPortsFile = qint64{1} << 20;
