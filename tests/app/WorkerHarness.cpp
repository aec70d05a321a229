/*
 * Supplies what the worker and command line tests share: a Qt application, a recorder for worker
 * signals, ready-made port and protocol settings, file helpers and a parser for the simulator's
 * record. WorkerEvents connects to a worker, appends what it hears to lists and emits changed
 * after each entry, which is what its wait functions sleep on. The recorder must exist before the
 * job starts, since signals emitted earlier are lost. Flash tests then compare those lists with
 * the packets that RecordedPackets reads back from the record file.
 */
#include "WorkerHarness.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <QElapsedTimer>
#include <cstring>
#include <ostream>

#include "handle/KTHandleRegistry.h"
#include "support/TempDir.h"

namespace duskforge::test {
namespace {

// The Qt application object every test of this program needs (event loops, queued signals,
// the executable's path). Created before the first test and gone after the last.
class QtApplication : public ::testing::Environment {
 public:
  void SetUp() override { app_ = new QCoreApplication(argc_, argv_); }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  // QCoreApplication takes argc by reference and keeps using argv, so both are members that live
  // as long as the application object.
  int argc_ = 1;
  char name_[32] = "zorvane_app_tests";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication* app_ = nullptr;
};

// The initializer runs before main, so the environment is registered before any test starts.
// GoogleTest owns the object from then on, and nothing here may delete it.
[[maybe_unused]] ::testing::Environment* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new QtApplication);

// Taking the array by reference keeps its size, so sizeof covers the whole field. Text that is too
// long is cut, and the field still ends in a zero.
void SetText(char (&field)[KTIOPortConfiguration::kTextSize], const std::string& text) {
  std::snprintf(field, sizeof field, "%s", text.c_str());
}

}  // namespace

WorkerEvents::WorkerEvents(WorkObject* worker) {
  // Registration comes before the connections because a queued signal can only be delivered if its
  // argument types are known.
  RegisterWorkerMetaTypes();
  connect(worker, &WorkObject::onMessage, this, &WorkerEvents::Message);
  // Passing this as context runs the lambda on the recorder's thread and ends the connection when
  // the recorder is destroyed.
  connect(worker, &WorkObject::onJobOutcome, this, [this](JobOutcome outcome) {
    outcomes_.push_back(outcome);
    emit changed();
  });
  // The result is stored before Finish emits changed, so whoever reacts to that signal finds it
  // complete.
  connect(worker, &WorkObject::onReadFlashFinished, this,
          [this](bool result, const KTReadFlashParameters& para, const QByteArray& data) {
            readResult = result;
            readPara = para;
            readData = data;
            Finish("onReadFlashFinished");
          });
  // The names below are plain strings that the compiler does not check against the signals. They
  // must stay equal to the names tests wait for, or WaitForFinished runs into its timeout.
  connect(worker, &WorkObject::onCommunicationTestFinished, this,
          [this] { Finish("onCommunicationTestFinished"); });
  connect(worker, &WorkObject::onClearParametersFinished, this,
          [this] { Finish("onClearParametersFinished"); });
  connect(worker, &WorkObject::onStopAtBootFinished, this,
          [this] { Finish("onStopAtBootFinished"); });
  connect(worker, &WorkObject::onDownloadBootFinished, this,
          [this] { Finish("onDownloadBootFinished"); });
  connect(worker, &WorkObject::onUpdateProgramFinished, this,
          [this] { Finish("onUpdateProgramFinished"); });
  connect(worker, &WorkObject::onWriteFlashFinished, this,
          [this] { Finish("onWriteFlashFinished"); });
  connect(worker, &WorkObject::onDownloadFontsFinished, this,
          [this] { Finish("onDownloadFontsFinished"); });
  connect(worker, &WorkObject::onDownloadBurnBoardFlashFinished, this,
          [this] { Finish("onDownloadBurnBoardFlashFinished"); });
  connect(worker, &WorkObject::onDownloadConfigBoardFlashFinished, this,
          [this] { Finish("onDownloadConfigBoardFlashFinished"); });
  connect(worker, &WorkObject::onDownloadConfigBoardV2FlashFinished, this,
          [this] { Finish("onDownloadConfigBoardV2FlashFinished"); });
}

void WorkerEvents::Message(const QString& text) {
  messages_ << text;
  emit changed();
}

void WorkerEvents::Finish(const char* name) {
  finished_ << QString::fromLatin1(name);
  emit changed();
}

// The condition is tested first, so one that already holds succeeds even with a timeout of 0. Each
// round waits only for the time left: with 1000 ms and a change after 300, the next wait gets 700.
// A condition that does not depend on recorded events may be noticed only at the deadline.
bool WorkerEvents::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    const qint64 left = timeoutMs - clock.elapsed();
    if (left <= 0) return false;
    // Everything is recorded on this thread while events are processed, so nothing can slip
    // in between the check above and the spy below.
    QSignalSpy spy(this, &WorkerEvents::changed);
    // The return value is not needed, because the loop tests the condition again after a signal
    // and after a timeout.
    spy.wait(static_cast<int>(left));
  }
  return true;
}

// The whole list is searched, so a job that finished earlier under the same name satisfies the
// wait at once.
bool WorkerEvents::WaitForFinished(const QString& name, int timeoutMs) {
  return WaitUntil([&] { return finished_.contains(name); }, timeoutMs);
}

bool WorkerEvents::WaitForMessage(const QString& text, int timeoutMs) {
  return WaitUntil([&] { return messages_.contains(text); }, timeoutMs);
}

// Delivers the signals already queued for this recorder without running an event loop. It does not
// wait for signals that are still to be emitted.
void WorkerEvents::Drain() {
  QCoreApplication::sendPostedEvents(this);
}

// The count covers the whole process, so a handle left open by one test also shows up in later
// ones.
int LiveHandles() {
  return zorvane::KTHandleRegistry::Instance().Count();
}

// startBaud is the rate at which the port is opened; the rate to switch to comes from Proto().
KTIOPortConfiguration SerialPort(const std::string& link, int32_t startBaud) {
  KTIOPortConfiguration port;
  port.portType = kPortKindSerial;
  SetText(port.serialPortName, link);
  SetText(port.displayName, link);
  port.baudrate = startBaud;
  port.dataBits = 8;
  return port;
}

KTIOPortConfiguration PortOfKind(int32_t kind, const std::string& name) {
  KTIOPortConfiguration port;
  port.portType = kind;
  SetText(port.displayName, name);
  switch (kind) {
    case kPortKindSerial:
      SetText(port.serialPortName, name);
      port.baudrate = 9600;
      port.dataBits = 8;
      break;
    case kPortKindUsb:
      SetText(port.usbName, name);
      break;
    case kPortKindUdp:
      // Only the part before the colon is kept, so "host:9000" gives "host", and a name without a
      // colon is kept whole. The port number is fixed and not taken from the text.
      SetText(port.networkAddress, name.substr(0, name.find(':')));
      port.udpPort = 5100;
      break;
    default:
      break;
  }
  return port;
}

// Replaces the default receive timeout of 1100 and the 20 attempts, so tests with a silent device
// end quickly.
KTProtoParameters Proto(int32_t updateBaud, uint32_t recvTimeout, uint32_t maxRetry) {
  KTProtoParameters proto = DefaultProtoParameters(updateBaud);
  proto.recvtimeout = recvTimeout;
  proto.maxretry = maxRetry;
  return proto;
}

// The same size and seed give the same bytes on every run, and a shorter array is the start of a
// longer one. The arithmetic wraps at 32 bits, and the top byte is used because the low bits of
// such a generator repeat quickly. Seed 0 starts at state 1, which makes the first byte 0x3C.
QByteArray TestBytes(int size, unsigned seed) {
  QByteArray bytes(size, '\0');
  uint32_t state = seed * 2654435761u + 1;
  for (int i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    bytes[i] = static_cast<char>(state >> 24);
  }
  return bytes;
}

// A failed ASSERT leaves only this function, so the calling test carries on unless it checks for
// the failure itself.
void WriteFile(const QString& path, const QByteArray& contents) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(file.write(contents), contents.size());
}

// A file that cannot be opened and an empty one both give an empty array.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// GoogleTest prints packets through this operator when a comparison fails, for example as {cmd
// 0x0031, para 0x100, 256 bytes}.
std::ostream& operator<<(std::ostream& out, const SentPacket& packet) {
  char text[64];
  std::snprintf(text, sizeof text, "{cmd 0x%04X, para 0x%X, %u bytes}", packet.cmd, packet.para,
                packet.length);
  return out << text;
}

std::vector<SentPacket> RecordedPackets(const std::string& recordPath) {
  const std::string bytes = zorvane::test::ReadWholeFile(recordPath);
  auto at = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  std::vector<SentPacket> packets;
  size_t i = 0;
  // Adding 12 to i instead of subtracting it from the size keeps the test right for records
  // shorter than a header, where the unsigned difference would wrap. Up to 11 bytes left at the
  // end are ignored.
  while (i + 12 <= bytes.size()) {
    // Bytes in front of a packet are skipped one at a time until its 0x03 start byte.
    if (at(i) != 0x03) {
      ++i;
      continue;
    }
    SentPacket packet;
    // The fields are stored low byte first, so 31 00 reads as 0x0031.
    packet.cmd = static_cast<uint16_t>(at(i + 2) | at(i + 3) << 8);
    packet.para = static_cast<uint32_t>(at(i + 4)) | static_cast<uint32_t>(at(i + 5)) << 8 |
                  static_cast<uint32_t>(at(i + 6)) << 16 | static_cast<uint32_t>(at(i + 7)) << 24;
    packet.length = static_cast<uint16_t>(at(i + 8) | at(i + 9) << 8);
    packets.push_back(packet);
    // Jumps over header and payload, so a 0x03 inside the data is not taken for a new packet. With
    // 256 bytes of payload the step is 268.
    i += 12 + packet.length;
  }
  return packets;
}

std::vector<SentPacket> RecordedPackets(const std::string& recordPath, uint16_t cmd) {
  std::vector<SentPacket> selected;
  for (const SentPacket& packet : RecordedPackets(recordPath)) {
    if (packet.cmd == cmd) selected.push_back(packet);
  }
  return selected;
}

CliRun RunCli(const QStringList& arguments, int timeoutMs) {
  QProcess process;
  process.start(DUSKFORGE_CLI_PATH, arguments);
  CliRun run;
  // This also returns false if the program could not be started. After the kill, the second wait
  // lets the process end before its QProcess is destroyed, and the caller gets a default CliRun.
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  // After a crash exitCode() means nothing, so -1 is reported instead.
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
  run.err = QString::fromLocal8Bit(process.readAllStandardError());
  return run;
}

}  // namespace duskforge::test
