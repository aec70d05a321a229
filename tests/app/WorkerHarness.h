// Shared pieces of the updater tests: the application object, a recorder of everything a
// WorkObject says (delivered on the test's thread), records for simulator ports, and a reader
// of the packets a simulator recorded.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "WorkObject.h"
#include "WorkRecords.h"
#include "support/QtPrintTo.h"

namespace duskforge::test {

// Records, in order, the messages, finished signals (by name) and outcomes of a worker. The
// worker may live on another thread: its signals are then queued to the recorder's thread and
// recorded while the test waits.
class WorkerEvents : public QObject {
  Q_OBJECT

 public:
  explicit WorkerEvents(WorkObject* worker);

  const QStringList& Messages() const { return messages_; }
  const QStringList& Finished() const { return finished_; }
  const std::vector<JobOutcome>& Outcomes() const { return outcomes_; }
  // The arguments of the last onReadFlashFinished.
  bool readResult = false;
  KTReadFlashParameters readPara;
  QByteArray readData;

  // Processes events until `done` holds or `timeoutMs` passed; false on time-out.
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 15000);
  bool WaitForFinished(const QString& name, int timeoutMs = 15000);
  bool WaitForMessage(const QString& text, int timeoutMs = 15000);
  // Delivers everything queued so far (after the worker's thread ended, that is all of it).
  void Drain();

 signals:
  void changed();

 private:
  void Message(const QString& text);
  void Finish(const char* name);

  QStringList messages_;
  QStringList finished_;
  std::vector<JobOutcome> outcomes_;
};

// Port handles the library holds open in this process.
int LiveHandles();

// A serial port record for a simulator link, the way the window fills one.
KTIOPortConfiguration SerialPort(const std::string& link, int32_t startBaud);
// A port record of another kind; `name` goes to the field that kind reads and to the display
// name.
KTIOPortConfiguration PortOfKind(int32_t kind, const std::string& name);
// The window's protocol record, with quicker failures where a test wants them.
KTProtoParameters Proto(int32_t updateBaud, uint32_t recvTimeout = 1100, uint32_t maxRetry = 20);

// `size` reproducible bytes.
QByteArray TestBytes(int size, unsigned seed);
void WriteFile(const QString& path, const QByteArray& contents);
QByteArray ReadFile(const QString& path);

// How a run of duskforge-cli ended: its exit code (-1 when it crashed or did not end in time)
// and what it wrote.
struct CliRun {
  int exitCode = -1;
  QString out;
  QString err;
};
// Runs duskforge-cli with `arguments`; it is killed after `timeoutMs`.
CliRun RunCli(const QStringList& arguments, int timeoutMs = 30000);

// A request the host sent, as the simulator recorded it.
struct SentPacket {
  uint16_t cmd;
  uint32_t para;
  uint16_t length;
  bool operator==(const SentPacket& other) const {
    return cmd == other.cmd && para == other.para && length == other.length;
  }
};
std::ostream& operator<<(std::ostream& out, const SentPacket& packet);
// The packets in a simulator's --record file (bytes outside packets are skipped).
std::vector<SentPacket> RecordedPackets(const std::string& recordPath);
// The recorded packets with command `cmd`.
std::vector<SentPacket> RecordedPackets(const std::string& recordPath, uint16_t cmd);

}  // namespace duskforge::test
