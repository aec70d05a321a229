/*
 * Runs the updater's jobs against a printer: a job reads its files, opens the port, may raise the
 * line rate, sends requests or flash blocks, closes the port and reports an outcome followed by
 * its finished signal. Requests and blocks pass through withAttempts(), which picks the reply
 * time-out, classifies failures and decides whether to go on. What is learned about the line lasts
 * for one job, because doOpenPort() resets it. The handle and the flags for shutting down,
 * canceling and an active job are shared between threads and guarded by handleMutex_. A job that
 * called doOpenPort() must end in finishJob() or the same steps, or it stays cancelable after its
 * end.
 */
#include "WorkObject.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstring>

#include "PrintableText.h"
#include "StoredPath.h"

namespace {

constexpr uint16_t kCmdIdentify = RB_PROTO_CMD_IDENTIFY;
constexpr uint16_t kCmdSetBaudrate = RB_PROTO_CMD_SET_BAUDRATE;
constexpr uint16_t kCmdClearParameters = RB_PROTO_CMD_CLEAR_PARAMETERS;
// Parameter that marks the end when sent with a job's beginEndCmd; the begin request uses the same
// command with parameter 0.
constexpr uint32_t kParaEnd = RB_PROTO_PARA_END;
// Capacity of the buffer exchange() gives the library for one reply.
constexpr int kReplyBufferSize = 300;
// Bytes of a packet besides its data, and what a short reply (an identification) may carry.
constexpr uint64_t kPacketOverhead = 12;
// Enters only the estimate of the time on the wire, so a longer reply is still accepted; it merely
// takes longer than estimated.
constexpr uint64_t kReplyGuess = 64;
// Bytes per read request of the library's block read.
constexpr uint64_t kReadSpan = 256;
// The largest flash read the worker collects in memory; a longer one fails before it starts
// instead of failing an allocation halfway.
constexpr uint32_t kLargestRead = 0x40000000;

const QByteArray kIdentifyRequest = QByteArrayLiteral("DEVICE??");
// The configuration-board jobs report an unreadable file with this text (not translated),
// followed directly by the path.
constexpr char kConfigBoardReadFailure[] = "读取文件失败";

// A fixed-size text field of the port record, which may lack its terminator.
QByteArray FieldBytes(const char* field) {
  // strnlen() stops at the field's size when no zero byte is found. The QByteArray adds its own
  // terminator, so constData() can be passed on as a C string.
  return QByteArray(field, static_cast<int>(strnlen(field, KTIOPortConfiguration::kTextSize)));
}

QString FieldText(const char* field) {
  return QString::fromLocal8Bit(FieldBytes(field));
}

// The whole file; false when it cannot be opened, cannot be read or is empty.
bool ReadWholeFile(const QString& path, QByteArray* contents) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return false;
  *contents = file.readAll();
  // readAll() has no failure result of its own, so the file's error state is asked afterwards; a
  // file that broke off halfway must not be sent as if it were whole.
  return file.error() == QFileDevice::NoError && !contents->isEmpty();
}

QString ResolveForApplication(const QString& storedPath) {
  // Without an application object there is no executable path; the path then stays as given.
  const QString executable =
      QCoreApplication::instance() != nullptr ? QCoreApplication::applicationFilePath() : QString();
  return ResolveStoredPath(storedPath, executable);
}

// `total` must not be 0. Both transfer loops test for completion first, so an empty transfer never
// gets here. 512 of 2048 bytes gives "25.00%" after the hint.
QString ProgressText(const QString& hint, uint64_t done, uint64_t total) {
  return hint + QString::asprintf("%.2f%%",
                                  static_cast<double>(done) * 100.0 / static_cast<double>(total));
}

// Keeps a huge count from turning negative in the signed loop counter. A count of 0 stays 0, and
// withAttempts() then fails without sending anything.
int32_t Attempts(uint32_t count) {
  return static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX));
}

// The packet size of a request record as the 16-bit value the transfer takes; larger values
// are limited instead of wrapping around to a small or zero size.
uint16_t PacketSize(uint32_t pktsize) {
  return static_cast<uint16_t>(std::min<uint32_t>(pktsize, 0xFFFF));
}

}  // namespace

WorkObject::WorkObject(QObject* parent) : KTProtoWorkObject(parent) {}

WorkObject::~WorkObject() {
  closePort();
}

// Called by the controller from its own thread while a job may be running. The swap under the lock
// gives the handle to exactly one closer, either this method or closePort(). The flag stays set,
// so a doOpenPort() that is just opening a port closes it again instead of storing it, and later
// jobs open none.
void WorkObject::shutDown() {
  RB_HANDLE open = nullptr;
  {
    std::lock_guard<std::mutex> lock(handleMutex_);
    shutDown_ = true;
    std::swap(open, handle_);
  }
  if (open != nullptr) RB_Port_Close(open);
}

// Gives a snapshot that another thread may close right afterwards. Callers therefore fetch it
// again for each library call instead of keeping a copy.
RB_HANDLE WorkObject::handle() const {
  std::lock_guard<std::mutex> lock(handleMutex_);
  return handle_;
}

// Leaves handle_ null, so a second call does nothing. The library is called after the lock is
// released, so cancel() and shutDown() are not held up by a slow close.
void WorkObject::closePort() {
  RB_HANDLE open = nullptr;
  {
    std::lock_guard<std::mutex> lock(handleMutex_);
    std::swap(open, handle_);
  }
  if (open != nullptr) RB_Port_Close(open);
}

// Whole seconds only, and negative times count as 0. Minutes are not carried into hours: 125999 ms
// gives "Used Time 02:05" and 3600000 ms gives "Used Time 60:00".
QString WorkObject::usedTimeText(qint64 elapsedMs) {
  const qint64 seconds = std::max<qint64>(elapsedMs, 0) / 1000;
  return QString::asprintf("Used Time %02lld:%02lld", seconds / 60, seconds % 60);
}

void WorkObject::cancel() {
  std::lock_guard<std::mutex> lock(handleMutex_);
  // A request that comes after the job ended must not stop the next one.
  if (!jobActive_) return;
  // The flag is needed besides the library's switch. While the port is still opening there is no
  // handle to switch off, so doOpenPort() looks at the flag later, and finishJob() uses it to tell
  // a cancel from an ordinary failure.
  cancelRequested_ = true;
  // The library keeps the handle valid for this call even if the job closes it meanwhile.
  if (handle_ != nullptr) RB_Proto_SetWorkEnabled(handle_, 0);
}

bool WorkObject::portIsOpen() const {
  return RB_Port_IsOpened(handle()) == 1;
}

// True only for a serial port set slower than the update rate: 9600 with an update rate of 115200
// is raised, while an equal or higher rate is left alone. USB and network ports have no rate to
// change.
bool WorkObject::needsFasterLine(const KTIOPortConfiguration& ktPortPara,
                                 const KTProtoParameters& ktProtoPara) {
  return ktPortPara.portType == kPortKindSerial && ktPortPara.baudrate < ktProtoPara.updateBaudrate;
}

// Takes effect with the next doOpenPort(), which builds a new timer from it; a job already under
// way keeps the timer it has.
void WorkObject::setAdaptiveReplyTimeout(bool adaptive) {
  adaptiveReplyTimeout_ = adaptive;
}

// Read only by doUpdateProgram(). writeFlash() asks every USB device for its packet size whatever
// is set here.
void WorkObject::setAskPacketSize(bool ask) {
  askPacketSize_ = ask;
}

// Calls `once` until it succeeds, the attempts are used up or going on is pointless. `once` must
// make a single library attempt with the time-out it is given and leave the library's last error
// untouched on failure, since the text and code are read from there. The job's failure state
// (lastReason_, lastFailure_, damagedReplies_) is updated here and nowhere else between two calls
// of doOpenPort().
bool WorkObject::withAttempts(const QString& what, uint32_t attempts, uint32_t recvtimeout,
                              uint64_t wireBytes,
                              const std::function<bool(uint32_t timeoutMs)>& once) {
  const int32_t total = Attempts(attempts);
  // Time the bytes need at the current line rate, 0 on USB and network. An exchange without data
  // counts 24 + 64 = 88 bytes, which take 92 ms at 9600 baud. This time also raises the upper
  // limit below, so a block that needs longer than recvtimeout is not cut to it once a reply has
  // been measured.
  const uint32_t wire = WireMs(wireBytes, lineRate_);
  for (int32_t attempt = 1; attempt <= total; ++attempt) {
    // Asked only from the second attempt on, so a cancel or a closed port between two attempts
    // ends the request without announcing another one.
    if (attempt > 1 && (!portIsOpen() || RB_Proto_IsWorkEnabled(handle()) != 1)) return false;
    emit onAttempt(what, attempt, total);
    // The job's own time-out is the ceiling of the adapted one.
    const uint32_t timeout = std::min(replyTimer_.timeoutMs(wire), std::max(recvtimeout, wire));
    // The clock covers sending as well as waiting; replied() takes the wire time off again, so the
    // timer learns only the printer's own delay.
    QElapsedTimer clock;
    clock.start();
    if (once(timeout)) {
      answered_ = true;
      // Marking a repeated request keeps its time out of the average, because the reply may belong
      // to an earlier copy.
      replyTimer_.replied(clock.elapsed(), wire, attempt > 1);
      return true;
    }
    // Read before any other library call replaces it.
    lastReason_ = QString::fromUtf8(RB_Library_GetLastErrorText());
    lastFailure_ = ClassifyAttemptFailure(RB_Library_GetLastErrorCode());
    // A damaged reply does not lengthen the time-out, since the answer did come in time. The count
    // runs over the whole job, not just this request.
    if (lastFailure_ == AttemptFailure::DamagedReply) {
      answered_ = true;  // the printer is there; the line damaged its answer
      ++damagedReplies_;
    } else if (lastFailure_ == AttemptFailure::NoAnswer) {
      replyTimer_.timedOut();
    }
    emit onAttemptFailed(what, attempt, total, lastFailure_, lastReason_, damagedReplies_);
    // Returns before the check below, so a stopped job is not reported as a missing printer.
    if (lastFailure_ == AttemptFailure::Stopped) return false;
    // Nothing there: a refusal, or silence through the first few attempts of the first
    // exchange. A printer that answered before gets every attempt.
    if (!answered_ &&
        (lastFailure_ == AttemptFailure::Refused || attempt >= kFirstContactAttempts)) {
      // Gives up although attempts may be left. Once any reply has set answered_, even a damaged
      // one, this branch stays closed until the next doOpenPort().
      emit onNoPrinterThere(what, attempt);
      return false;
    }
  }
  return false;
}

// Words for the latest failed attempt. Damaged replies carry the job's running count, such as
// "damaged reply (3 so far)"; other failures may need the address that doOpenPort() stored in
// refusedBy_.
QString WorkObject::lastFailureText() const {
  if (lastFailure_ == AttemptFailure::DamagedReply) {
    return QStringLiteral("damaged reply (%1 so far)").arg(damagedReplies_);
  }
  return AttemptFailureText(lastFailure_, refusedBy_);
}

// Sends one small request and takes its reply through withAttempts(). `reply` is written only on
// success and may be null when the acknowledgment alone matters. The data length is passed on as
// 16 bits, so `data` must stay below 65536 bytes; the callers here send the identification text or
// nothing.
bool WorkObject::exchange(const QString& what, uint8_t sendhead, uint16_t cmd, uint32_t para,
                          const QByteArray& data, uint32_t sendtimeout, uint32_t recvtimeout,
                          uint32_t attempts, QByteArray* reply) {
  uint8_t buffer[kReplyBufferSize];
  int32_t length = 0;
  // One attempt per library call: the library pauses after a failed attempt just as its own
  // loop does.
  const uint64_t wireBytes = kPacketOverhead * 2 + static_cast<uint64_t>(data.size()) + kReplyGuess;
  const bool ok = withAttempts(what, attempts, recvtimeout, wireBytes, [&](uint32_t timeout) {
    // The last argument limits the library to one try, so that withAttempts() sees every failure
    // and can change the time-out in between. Capturing by reference works because the lambda is
    // called only before withAttempts() returns.
    return RB_Proto_SendPackageAndRecvResponseWithRetry(
               handle(), sendhead, cmd, para, static_cast<uint16_t>(data.size()),
               reinterpret_cast<const uint8_t*>(data.constData()), sendtimeout, timeout,
               kReplyBufferSize, buffer, &length, 1) == 1;
  });
  // Qt takes a negative size as a request to measure the text up to its zero byte, so the length
  // is held at 0 or above and a negative one gives an empty reply.
  if (ok && reply != nullptr) {
    *reply = QByteArray(reinterpret_cast<const char*>(buffer), std::max(length, 0));
  }
  return ok;
}

// Ends a job: onCanceled if it was canceled, then the outcome, then the job's own signal. Both
// flags are cleared in one locked step, so a cancel either comes before it and is seen here or
// comes after it and is ignored. Signals are emitted without the lock, since a directly connected
// slot that calls cancel() would otherwise block on the mutex.
void WorkObject::finishJob(JobOutcome outcome, void (WorkObject::*finished)()) {
  bool canceled = false;
  {
    std::lock_guard<std::mutex> lock(handleMutex_);
    std::swap(canceled, cancelRequested_);
    jobActive_ = false;
  }
  // A cancel that came too late to stop the work is not reported; the job then counts as
  // succeeded.
  if (canceled && outcome != JobOutcome::Succeeded) {
    emit onCanceled();
    emit onMessage(tr("Canceled"));
  }
  emit onJobOutcome(outcome);
  emit(this->*finished)();
}

// ---- building blocks --------------------------------------------------------------------------

void WorkObject::doOpenPort(const KTIOPortConfiguration& ktPortPara,
                            const KTProtoParameters& ktProtoPara) {
  const QString name = FieldText(ktPortPara.displayName);
  emit onMessage(tr("Opening Port") + QStringLiteral(" ... ") + name);
  // A job starts knowing nothing of the line.
  answered_ = false;
  // damagedReplies_ is shown to the user as a total, so it has to start at 0 for each job.
  damagedReplies_ = 0;
  lastFailure_ = AttemptFailure::NoAnswer;
  lastReason_.clear();
  refusedBy_ = RefusingAddress(ktPortPara);
  // Measured times and back-off from the previous job are dropped. The full recvtimeout applies
  // until the first reply to an unrepeated request has been measured.
  replyTimer_ = ReplyTimer(adaptiveReplyTimeout_, ktProtoPara.recvtimeout);
  // A rate of 0 makes WireMs() return 0, so no sending time is added for USB, network or a serial
  // port without a usable rate.
  lineRate_ = ktPortPara.portType == kPortKindSerial && ktPortPara.baudrate > 0
                  ? static_cast<uint32_t>(ktPortPara.baudrate)
                  : 0;

  // Read now to avoid opening a port for nothing, and read again once the port is open, because
  // opening takes time in which shutDown() may run.
  bool stopping = false;
  {
    std::lock_guard<std::mutex> lock(handleMutex_);
    stopping = shutDown_;
    jobActive_ = true;  // from here on the job can be canceled, until it finishes
  }
  closePort();  // a handle left by a caller of the building blocks
  RB_HANDLE opened = nullptr;
  if (!stopping) {
    // An unknown port type leaves `opened` null and is handled like a port that could not be
    // opened.
    switch (ktPortPara.portType) {
      case kPortKindSerial:
        // The temporary from FieldBytes() lives until the end of the whole call expression, so the
        // pointer stays valid while the library opens the port.
        opened =
            RB_Proto_OpenCom(FieldBytes(ktPortPara.serialPortName).constData(), ktPortPara.baudrate,
                             ktPortPara.dataBits, ktPortPara.parity, ktPortPara.stopBits);
        break;
      case kPortKindUsb:
        opened = RB_Proto_OpenUsb(FieldBytes(ktPortPara.usbName).constData());
        break;
      case kPortKindUdp:
        opened = RB_Proto_OpenUdp("0.0.0.0", 0, FieldBytes(ktPortPara.networkAddress).constData(),
                                  ktPortPara.udpPort);
        break;
      default:
        break;
    }
  }
  // The error is fetched before any further library call can replace it. A port left unopened
  // because of shutDown() carries an empty cause and RB_ERROR_NONE.
  const bool openFailed = opened == nullptr && !stopping;
  const QString openCause =
      openFailed ? QString::fromUtf8(RB_Library_GetLastErrorText()) : QString();
  const int openCode = openFailed ? RB_Library_GetLastErrorCode() : RB_ERROR_NONE;
  {
    std::lock_guard<std::mutex> lock(handleMutex_);
    // Ownership moves to handle_ here. If shutDown() came first, `opened` keeps the handle and the
    // line after this block closes it.
    if (!shutDown_) {
      handle_ = opened;
      opened = nullptr;
    }
  }
  // The controller went away while the port opened: the job must not start working on it.
  if (opened != nullptr) RB_Port_Close(opened);

  {
    // A cancel that came while the port opened stops the job before its first request.
    std::lock_guard<std::mutex> lock(handleMutex_);
    // Done under the same lock that cancel() takes: a cancel before this point has set the flag,
    // and a later one finds handle_ and switches work off itself. No cancel is lost in between.
    if (handle_ != nullptr) RB_Proto_SetWorkEnabled(handle_, cancelRequested_ ? 0 : 1);
  }
  if (portIsOpen()) {
    emit onPortOpened();
    emit onMessage(tr("Open Port Success") + QLatin1Char(' ') + name);
  } else {
    emit onMessage(tr("Open Port Failed") + QLatin1Char(' ') + name);
    // Nothing is returned, so callers ask portIsOpen() themselves. The job is already marked
    // active and still has to be finished after a failure.
    emit onPortOpenFailed(openCause, openCode);
  }
}

// Switches the printer first, while both sides still share the old rate, and the local port only
// after the printer's reply. The other way round, the request would go out at a rate the printer
// is not yet using. There is a single attempt, and a missing reply does not show whether the
// printer has switched.
bool WorkObject::doChangeBaudrate(uint8_t sendhead, uint32_t sendtimeout, uint32_t recvtimeout,
                                  uint32_t baudrate) {
  const QString rate = QString::number(baudrate);
  emit onMessage(QStringLiteral("Changing Device Baudrate To ") + rate);
  if (!exchange(tr("the switch to %1 baud").arg(rate), sendhead, kCmdSetBaudrate, baudrate,
                QByteArray(), sendtimeout, recvtimeout, 1)) {
    emit onRateChangeFailed(baudrate);
    emit onMessage(QStringLiteral("Change Device Baudrate To %1 Failed").arg(rate));
    return false;
  }
  emit onMessage(QStringLiteral("Change Device Baudrate To %1 Success").arg(rate));
  if (RB_Proto_SetComBaudrate(handle(), static_cast<int32_t>(baudrate)) != 1) {
    emit onMessage(QStringLiteral("Set Local Baudrate To %1 Failed").arg(rate));
    return false;
  }
  // Set only when both sides have changed, so the next wire times fit the new rate: 88 bytes count
  // as 92 ms at 9600 baud but 8 ms at 115200.
  lineRate_ = baudrate;
  emit onRateChanged(baudrate);
  emit onMessage(QStringLiteral("Set Local Baudrate To %1 Success").arg(rate));
  return true;
}

// Finds the packet size in the identification text. Returns -1 when there is no reply or no such
// entry, and 0 when the entry is not a number; callers accept 1 to 65535 only, so both keep the
// configured size. Only one attempt is made, because a job can go on without the answer.
int WorkObject::doGetPacketSize(uint8_t sendhead, uint32_t sendtimeout, uint32_t recvtimeout) {
  QByteArray reply;
  if (!exchange(tr("the identification"), sendhead, kCmdIdentify, 0, kIdentifyRequest, sendtimeout,
                recvtimeout, 1, &reply)) {
    return -1;
  }
  const int zero = reply.indexOf('\0');
  if (zero >= 0) reply.truncate(zero);
  const QString text = QString::fromUtf8(reply);
  const QString key = QStringLiteral("PaketSize:");
  const int at = text.indexOf(key, 0, Qt::CaseInsensitive);
  if (at < 0) return -1;
  bool ok = false;
  // The number must be the last thing in the text apart from white space: "PaketSize:1024" gives
  // 1024, while more words after the digits make toInt() fail and the result 0.
  const int size = text.mid(at + key.size()).trimmed().toInt(&ok, 10);
  return ok ? size : 0;
}

// Sends `data_buffer` in blocks of pktsize * pktcount bytes, each to address `para` plus its
// offset. With 256 * 64 = 16384 bytes a block, 40000 bytes go out as 16384, 16384 and 7232 bytes
// at offsets 0, 0x4000 and 0x8000.
bool WorkObject::doSendData(uint8_t sendhead, uint16_t cmd, uint32_t para, uint32_t data_length,
                            uint8_t* data_buffer, uint16_t pktsize, uint32_t pktcount,
                            uint32_t pktsendtimeout, uint32_t pktrecvtimeout, uint32_t pktmaxretry,
                            const QString& progress_hint) {
  // Computed in 64 bits, since 65535 * 100000 would wrap around in 32.
  const uint64_t burst = static_cast<uint64_t>(pktsize) * pktcount;
  uint32_t offset = 0;
  while (portIsOpen() && RB_Proto_IsWorkEnabled(handle()) == 1) {
    // Tested before the percentage is worked out, so empty data is done at once and nothing is
    // divided by 0.
    if (offset == data_length) {
      emit onTransferDone(data_length);
      emit onMessage(tr("Download Success"));
      break;
    }
    emit onTransferProgress(offset, data_length, progress_hint);
    emit onMessage(ProgressText(progress_hint, offset, data_length));
    const auto chunk = static_cast<uint32_t>(std::min<uint64_t>(burst, data_length - offset));
    if (chunk == 0) break;  // a burst of no bytes would never get anywhere
    const uint32_t at = para + offset;
    // Every further attempt is said, so that a retry reads differently from a lost connection.
    const int32_t total = Attempts(pktmaxretry);
    int32_t attempt = 0;
    // Rounded up, as a last partial packet has the same overhead: 7232 bytes at 256 are 29
    // packets. The wire carries 7232 + 29 * 24 = 7928 bytes, counting 12 bytes for each packet and
    // 12 for its reply.
    const uint64_t packets = pktsize == 0 ? 1 : (chunk + pktsize - 1) / pktsize;
    const uint64_t wireBytes = chunk + packets * kPacketOverhead * 2;
    if (!withAttempts(tr("the data at 0x%1").arg(at, 0, 16), pktmaxretry, pktrecvtimeout, wireBytes,
                      [&](uint32_t timeout) {
                        // withAttempts() calls this once per attempt, so the counter matches its
                        // own. lastFailureText() still describes the attempt before, which is the
                        // reason for this retry.
                        if (++attempt > 1) {
                          emit onMessage(ProgressText(progress_hint, offset, data_length) +
                                         QStringLiteral(" %1, retrying (attempt %2 of %3)")
                                             .arg(lastFailureText())
                                             .arg(attempt)
                                             .arg(total));
                        }
                        // A retry sends the whole block again from its first byte, with the same
                        // address and length.
                        return RB_Proto_SendDataWithRetry(handle(), sendhead, cmd, at, chunk,
                                                          data_buffer + offset, pktsize,
                                                          pktsendtimeout, timeout, 1) == 1;
                      })) {
      break;
    }
    // Moves on only after the whole block was acknowledged. A block is never longer than what is
    // left, so the offset meets data_length exactly and the test for equality ends the loop.
    offset += chunk;
  }
  // Judged by the offset and not by how the loop ended: if the port closes or a cancel comes after
  // the last block was acknowledged, the result is still true, but onTransferDone is not emitted.
  return offset == data_length;
}

// Returns the bytes read before the first failure, so the caller must compare the size with what
// it asked for. A length of 0 or above kLargestRead returns an empty array without a request.
QByteArray WorkObject::doRecvData(uint8_t sendhead, uint16_t cmd, uint32_t para,
                                  uint32_t data_length, uint32_t pktcount, uint32_t pktsendtimeout,
                                  uint32_t pktrecvtimeout, uint32_t pktmaxretry) {
  QByteArray result;
  if (data_length == 0 || data_length > kLargestRead) return result;
  const uint64_t burst = static_cast<uint64_t>(pktcount) * kReadSpan;
  while (portIsOpen() && RB_Proto_IsWorkEnabled(handle()) == 1) {
    // The bytes collected so far give both the progress and the next address, so a short answer is
    // continued where it ended: 1000 bytes received at 0x8000 put the next request at 0x83E8.
    const auto size = static_cast<uint32_t>(result.size());
    if (size == data_length) {
      emit onTransferDone(data_length);
      emit onReadComplete(data_length);
      emit onMessage(tr("Read Success"));
      break;
    }
    const QString hint = tr("Reading...");
    emit onTransferProgress(size, data_length, hint);
    emit onMessage(ProgressText(hint, size, data_length));
    const auto chunk = static_cast<uint32_t>(std::min<uint64_t>(burst, data_length - size));
    if (chunk == 0) break;  // a burst of no bytes would never get anywhere
    QByteArray block(static_cast<int>(chunk), '\0');
    // Starts at 0 for each block, so a call that reports success without setting a length is
    // treated as an empty answer.
    uint32_t received = 0;
    const uint32_t at = para + size;
    const uint64_t wireBytes = chunk + (chunk + kReadSpan - 1) / kReadSpan * kPacketOverhead * 2;
    if (!withAttempts(tr("the flash read at 0x%1").arg(at, 0, 16), pktmaxretry, pktrecvtimeout,
                      wireBytes, [&](uint32_t timeout) {
                        return RB_Proto_RecvDataWithRetry(
                                   handle(), sendhead, cmd, at, pktsendtimeout, timeout, chunk,
                                   reinterpret_cast<uint8_t*>(block.data()), &received, 1) == 1;
                      })) {
      break;
    }
    // A device that answers with empty blocks would otherwise keep the loop going for ever.
    if (received == 0) break;
    // The limit keeps append() inside the block's buffer and the result within data_length, which
    // the equality test above relies on.
    result.append(block.constData(), static_cast<int>(std::min(received, chunk)));
  }
  return result;
}

// ---- jobs -------------------------------------------------------------------------------------

void WorkObject::doUpdateProgram(const KTIOPortConfiguration& ktPortPara,
                                 const KTProtoParameters& ktProtoPara,
                                 const KTUpdateProgramParameters& ktUpdatePara) {
  QString path;
  QByteArray image;
  // The image is loaded before the port is opened, so an unreadable file ends the job without
  // touching the printer.
  if (!readJobFile(ktUpdatePara.programFileName, &path, &image)) {
    finishJob(JobOutcome::Failed, &WorkObject::onUpdateProgramFinished);
    return;
  }
  doOpenPort(ktPortPara, ktProtoPara);
  if (!portIsOpen()) {
    closePort();
    finishJob(JobOutcome::PortNotOpened, &WorkObject::onUpdateProgramFinished);
    return;
  }
  QElapsedTimer timer;
  timer.start();

  const KTProtoParameters& p = ktProtoPara;
  JobOutcome outcome = JobOutcome::Failed;
  const bool lineReady =
      !needsFasterLine(ktPortPara, p) || doChangeBaudrate(p.sendhead, p.sendtimeout, p.recvtimeout,
                                                          static_cast<uint32_t>(p.updateBaudrate));
  uint32_t packetSize = p.pktsize;
  // Only the value 256 is open to replacement; any other configured size is used as it is.
  if (lineReady && askPacketSize_ && p.pktsize == 256) {
    // Larger packets need fewer round trips; the printer says what it takes.
    const int answer = doGetPacketSize(p.sendhead, p.sendtimeout, p.recvtimeout);
    if (answer >= 1 && answer <= 65535) {
      packetSize = static_cast<uint32_t>(answer);
      emit onMessage(QStringLiteral("Set PacketSize To %1").arg(answer));
    }
  }
  // The chain stops at its first failure: without an accepted begin request no data is sent, and
  // after an incomplete transfer no end request follows.
  if (lineReady &&
      exchange(tr("the begin request"), p.sendhead, ktUpdatePara.beginEndCmd, 0, QByteArray(),
               p.sendtimeout, p.recvtimeout, p.maxretry) &&
      doSendData(p.sendhead, ktUpdatePara.dataCmd, 0, static_cast<uint32_t>(image.size()),
                 reinterpret_cast<uint8_t*>(image.data()), PacketSize(packetSize), p.pktcount,
                 p.sendtimeout, p.recvtimeout, p.maxretry,
                 QFileInfo(path).fileName() + QStringLiteral("..."))) {
    // The end request's outcome does not change the result: the image is in the device. A
    // printer that never confirmed it may still be waiting for the end, which the user must
    // hear about.
    const bool confirmed =
        exchange(tr("the end request"), p.sendhead, ktUpdatePara.beginEndCmd, kParaEnd,
                 QByteArray(), p.sendtimeout, p.recvtimeout, p.maxretry);
    emit onMessage(tr("Update Success") + QLatin1Char(' ') + usedTimeText(timer.elapsed()));
    if (!confirmed) {
      const QString warning = tr("the printer did not confirm the end of the download");
      emit onWarning(warning);
      emit onMessage(tr("Warning:") + QLatin1Char(' ') + warning);
    }
    outcome = JobOutcome::Succeeded;
  }
  // Closed before the signals, so that whoever reacts to the finished job finds the port released.
  closePort();
  finishJob(outcome, &WorkObject::onUpdateProgramFinished);
}

// Frame for jobs that need no file: open, work, close, finish. `work` runs only on an open port
// and must leave closing and finishing to this method; when the port did not open, the outcome
// stays PortNotOpened.
void WorkObject::runOnPort(const KTIOPortConfiguration& ktPortPara,
                           const KTProtoParameters& ktProtoPara,
                           const std::function<JobOutcome()>& work,
                           void (WorkObject::*finished)()) {
  JobOutcome outcome = JobOutcome::PortNotOpened;
  doOpenPort(ktPortPara, ktProtoPara);
  if (portIsOpen()) outcome = work();
  closePort();
  finishJob(outcome, finished);
}

void WorkObject::doCommunicationTest(const KTIOPortConfiguration& ktPortPara,
                                     const KTProtoParameters& ktProtoPara) {
  const KTProtoParameters& p = ktProtoPara;
  runOnPort(
      ktPortPara, ktProtoPara,
      [&] {
        emit onMessage(tr("Communicating..."));
        QByteArray reply;
        if (!exchange(tr("the identification"), p.sendhead, kCmdIdentify, 0, kIdentifyRequest,
                      p.sendtimeout, p.recvtimeout, p.maxretry, &reply)) {
          emit onMessage(tr("Communication Failed"));
          return JobOutcome::Failed;
        }
        // Only the text before the first zero byte belongs to the identification; the zero would
        // otherwise be shown as an escape.
        const int zero = reply.indexOf('\0');
        if (zero >= 0) reply.truncate(zero);
        // The identification is the printer's text: shown with its control characters and
        // bytes that are not UTF-8 escaped.
        const QString identification = PrintableText(reply);
        emit onPrinterIdentified(identification);
        emit onMessage(tr("Find Printer") + QLatin1Char(' ') + identification);
        return JobOutcome::Succeeded;
      },
      &WorkObject::onCommunicationTestFinished);
}

void WorkObject::doClearParameters(const KTIOPortConfiguration& ktPortPara,
                                   const KTProtoParameters& ktProtoPara) {
  const KTProtoParameters& p = ktProtoPara;
  runOnPort(
      ktPortPara, ktProtoPara,
      [&] {
        emit onMessage(tr("Clearing..."));
        const bool cleared = exchange(tr("the clear request"), p.sendhead, kCmdClearParameters, 0,
                                      QByteArray(), p.sendtimeout, p.recvtimeout, p.maxretry);
        emit onMessage(cleared ? tr("Clear Successful") : tr("Clear Failed"));
        return cleared ? JobOutcome::Succeeded : JobOutcome::Failed;
      },
      &WorkObject::onClearParametersFinished);
}

void WorkObject::doStopAtBoot(const KTIOPortConfiguration& ktPortPara,
                              const KTProtoParameters& ktProtoPara) {
  // Opening sets the work-enabled flag the wait needs.
  runOnPort(
      ktPortPara, ktProtoPara,
      [&] {
        emit onMessage(tr("Sending a..."));
        // No time limit: ends when the device answers, the port closes or work is disabled.
        const bool stopped = RB_Proto_StopAtBootBySenda(handle()) == 1;
        // A cancel while waiting also ends here as a failure, and finishJob() then adds the
        // canceled message.
        emit onMessage(stopped ? tr("Stoped at boot") : tr("Failed to stop at boot"));
        return stopped ? JobOutcome::Succeeded : JobOutcome::Failed;
      },
      &WorkObject::onStopAtBootFinished);
}

void WorkObject::doReadFlash(const KTIOPortConfiguration& ktPortPara,
                             const KTProtoParameters& ktProtoPara,
                             const KTReadFlashParameters& ktReadPara) {
  bool result = false;
  QByteArray received;
  JobOutcome outcome = JobOutcome::PortNotOpened;
  doOpenPort(ktPortPara, ktProtoPara);
  if (portIsOpen()) {
    QElapsedTimer timer;
    timer.start();
    const KTProtoParameters& p = ktProtoPara;
    // Decided once, so that the rate is set back below exactly when it was raised here.
    const bool faster = needsFasterLine(ktPortPara, p);
    if (!faster || doChangeBaudrate(p.sendhead, p.sendtimeout, p.recvtimeout,
                                    static_cast<uint32_t>(p.updateBaudrate))) {
      received = doRecvData(p.sendhead, ktReadPara.cmd, ktReadPara.address, ktReadPara.length,
                            p.pktcount, p.sendtimeout, p.recvtimeout, p.maxretry);
      // A partial read counts as failed. A length of 0 matches the empty result and succeeds
      // without a transfer.
      result = static_cast<uint32_t>(received.size()) == ktReadPara.length;
      // The old rate is restored after a failed read too, because the next job opens the port at
      // ktPortPara.baudrate again. Whether this works does not change the result.
      if (faster) {
        doChangeBaudrate(p.sendhead, p.sendtimeout, p.recvtimeout,
                         static_cast<uint32_t>(ktPortPara.baudrate));
      }
    }
    if (result) {
      emit onMessage(tr("Read Success") + QLatin1Char(' ') + usedTimeText(timer.elapsed()));
    }
    outcome = result ? JobOutcome::Succeeded : JobOutcome::Failed;
  }
  closePort();
  // finishJob() takes a signal without arguments, while onReadFlashFinished carries the result and
  // the data, so its steps are repeated here. A change to the cancel handling there has to be made
  // here as well.
  bool canceled = false;
  {
    std::lock_guard<std::mutex> lock(handleMutex_);
    std::swap(canceled, cancelRequested_);
    jobActive_ = false;
  }
  if (canceled && !result) {
    emit onCanceled();
    emit onMessage(tr("Canceled"));
  }
  emit onJobOutcome(outcome);
  // `received` also holds the partial data of a failed read; receivers must look at `result`
  // before using it.
  emit onReadFlashFinished(result, ktReadPara, received);
}

// Has the form of a C callback: `private_data` must be the WorkObject itself, given as a plain
// pointer. The "%s" keeps percent signs in the message from being read as format codes, and a null
// message becomes an empty one.
void WorkObject::onDownloadBootMessage(const char* message, const void* private_data) {
  auto* worker = static_cast<WorkObject*>(const_cast<void*>(private_data));
  if (worker == nullptr) return;
  emit worker->onMessage(QString::asprintf("%s", message != nullptr ? message : ""));
}

void WorkObject::doDownloadBoot(const KTIOPortConfiguration& ktPortPara,
                                const KTProtoParameters& ktProtoPara,
                                const KTDownloadBootParameters& ktDownloadPara) {
  QString path;
  QByteArray boot;
  if (!readJobFile(ktDownloadPara.bootFileName, &path, &boot)) {
    finishJob(JobOutcome::Failed, &WorkObject::onDownloadBootFinished);
    return;
  }
  // The job checks the file and the port and transfers no boot data, so it never reports
  // success.
  doOpenPort(ktPortPara, ktProtoPara);
  const JobOutcome outcome = portIsOpen() ? JobOutcome::Failed : JobOutcome::PortNotOpened;
  closePort();
  finishJob(outcome, &WorkObject::onDownloadBootFinished);
}

// The elements must already carry their data, as no file is read on this path. The outcome reaches
// the caller through signals only.
void WorkObject::doWriteFlash(const KTIOPortConfiguration& ktPortPara,
                              const KTProtoParameters& inProtoPara,
                              const QList<KTWriteFlashParameters>& ktWriteFlashParametersList) {
  writeFlash(ktPortPara, inProtoPara, ktWriteFlashParametersList);
}

// Writes the elements in list order over one open port, then emits onWriteFlashFinished itself.
// The outcome is returned for jobs that add a finished signal of their own.
JobOutcome WorkObject::writeFlash(const KTIOPortConfiguration& ktPortPara,
                                  const KTProtoParameters& inProtoPara,
                                  const QList<KTWriteFlashParameters>& list) {
  JobOutcome outcome = JobOutcome::PortNotOpened;
  doOpenPort(ktPortPara, inProtoPara);
  if (portIsOpen()) {
    outcome = JobOutcome::Failed;
    QElapsedTimer timer;
    timer.start();
    const KTProtoParameters& p = inProtoPara;

    uint32_t packetSize = p.pktsize;
    if (ktPortPara.portType == kPortKindUsb) {
      // A USB device may take larger packets; it says so in its identification text.
      const int answer = doGetPacketSize(p.sendhead, p.sendtimeout, p.recvtimeout);
      // The question is asked on every USB port, but the answer replaces only a configured size of
      // 256.
      if (answer >= 1 && answer <= 65535 && p.pktsize == 256) {
        packetSize = static_cast<uint32_t>(answer);
        const QString line = QStringLiteral("Set PacketSize To %1").arg(answer);
        qDebug().noquote() << line;
        emit onMessage(line);
      }
    }

    const bool faster = needsFasterLine(ktPortPara, p);
    if (!faster || doChangeBaudrate(p.sendhead, p.sendtimeout, p.recvtimeout,
                                    static_cast<uint32_t>(p.updateBaudrate))) {
      // Stays false for an empty list, so a job with nothing to write fails although its port was
      // opened.
      bool written = false;  // the last element was written completely
      // Taken by value because doSendData() needs a writable buffer. Calling data() on the copy
      // detaches it, so the caller's list stays unchanged at the cost of one copy of the data per
      // element.
      for (KTWriteFlashParameters element : list) {
        // Used only for the name in the progress text; the bytes sent come from element.data.
        const QString path = ResolveForApplication(element.fileName);
        written = doSendData(p.sendhead, element.cmd, element.address,
                             static_cast<uint32_t>(element.data.size()),
                             reinterpret_cast<uint8_t*>(element.data.data()),
                             PacketSize(packetSize), p.pktcount, p.sendtimeout, p.recvtimeout,
                             p.maxretry, QFileInfo(path).fileName() + QStringLiteral("..."));
        // Elements written before the failure stay in the flash; nothing is undone.
        if (!written) break;
      }
      // Reached after a failed element too. Left at the higher rate, the printer would not
      // understand the next job, which opens the port at the configured one.
      if (faster) {
        doChangeBaudrate(p.sendhead, p.sendtimeout, p.recvtimeout,
                         static_cast<uint32_t>(ktPortPara.baudrate));
      }
      if (written) {
        emit onMessage(tr("All Download Success") + QLatin1Char(' ') +
                       usedTimeText(timer.elapsed()));
        outcome = JobOutcome::Succeeded;
      }
    }
  }
  closePort();
  finishJob(outcome, &WorkObject::onWriteFlashFinished);
  return outcome;
}

bool WorkObject::readJobFile(const QString& storedName, QString* path, QByteArray* contents) {
  *path = ResolveForApplication(storedName);
  if (ReadWholeFile(*path, contents)) return true;
  // `path` is already filled in here, so both reports name the resolved file and not the stored
  // text.
  emit onFileUnreadable(*path);
  emit onMessage(tr("Unable Open File") + QLatin1Char(' ') + *path);
  return false;
}

// Adds the ini files before the program files, which is also the order writeFlash() writes them
// in. A part that is switched off is skipped without being read; with both off the list stays as
// it was and the result is true.
bool WorkObject::appendConfigBoardFiles(bool iniParaDownload,
                                        const QList<KTWriteFlashParameters>& iniParaList,
                                        bool programParaDownload,
                                        const QList<KTWriteFlashParameters>& programParaList,
                                        QList<KTWriteFlashParameters>* combined) {
  const QString failureText = QString::fromUtf8(kConfigBoardReadFailure);
  if (iniParaDownload && !appendFilesToWriteList(iniParaList, failureText, combined)) {
    return false;
  }
  return !programParaDownload || appendFilesToWriteList(programParaList, failureText, combined);
}

// Copies each element with its file's contents as data, keeping the command and address. It stops
// at the first unreadable file and leaves the earlier elements in `out`, so a caller must not
// write the list after false.
bool WorkObject::appendFilesToWriteList(const QList<KTWriteFlashParameters>& source,
                                        const QString& failureText,
                                        QList<KTWriteFlashParameters>* out) {
  for (const KTWriteFlashParameters& element : source) {
    const QString path = ResolveForApplication(element.fileName);
    KTWriteFlashParameters copy = element;
    if (!ReadWholeFile(path, &copy.data)) {
      emit onFileUnreadable(path);
      emit onMessage(failureText + path);
      return false;
    }
    out->append(copy);
  }
  return true;
}

void WorkObject::doDownloadFonts(const KTIOPortConfiguration& ktPortPara,
                                 const KTProtoParameters& inProtoPara,
                                 const QList<KTWriteFlashParameters>& fontParametersList) {
  JobOutcome outcome = JobOutcome::Failed;
  QList<KTWriteFlashParameters> list;
  if (appendFilesToWriteList(fontParametersList, tr("Unable Read File") + QLatin1Char(' '),
                             &list)) {
    // Reached only when every font file is in memory, so a missing one cannot leave the fonts half
    // written.
    outcome = writeFlash(ktPortPara, inProtoPara, list);
  }
  // writeFlash() has already finished its own part and cleared the cancel flag, so this call adds
  // the font job's signal without reporting a cancel twice.
  finishJob(outcome, &WorkObject::onDownloadFontsFinished);
}

void WorkObject::doDownloadBurnBoardFlash(
    const KTIOPortConfiguration& /*ktPortPara*/, const KTProtoParameters& /*inProtoPara*/,
    const QList<KTWriteFlashParameters>& /*fontParametersList*/, size_t /*fontSize*/) {
  // This layout has nothing to transfer: it opens no port and so never reports success.
  emit onMessage(QString());
  finishJob(JobOutcome::Failed, &WorkObject::onDownloadBurnBoardFlashFinished);
}

void WorkObject::doDownloadConfigBoardFlash(
    const KTIOPortConfiguration& ktPortPara, const KTProtoParameters& inProtoPara,
    bool iniParaDownload, const QList<KTWriteFlashParameters>& iniParaList,
    bool programParaDownload, const QList<KTWriteFlashParameters>& programParaList,
    bool fontParaDownload, const QList<KTWriteFlashParameters>& /*fontParaList*/,
    size_t /*fontSize*/, bool iflashfontParaDownload,
    const QList<KTWriteFlashParameters>& iflashfontParaList) {
  QList<KTWriteFlashParameters> combined;
  // Stays Failed on each path that does not reach writeFlash(): an unreadable file, or the font
  // switch below.
  JobOutcome outcome = JobOutcome::Failed;
  if (appendConfigBoardFiles(iniParaDownload, iniParaList, programParaDownload, programParaList,
                             &combined)) {
    // Tested after the ini and program files were read, so an unreadable one is still reported
    // even though nothing would be written.
    if (fontParaDownload) {
      // Fonts are not written in this layout: nothing at all is written then.
      emit onMessage(QString());
    } else if (!iflashfontParaDownload ||
               appendFilesToWriteList(iflashfontParaList,
                                      QString::fromUtf8(kConfigBoardReadFailure), &combined)) {
      outcome = writeFlash(ktPortPara, inProtoPara, combined);
    }
  }
  finishJob(outcome, &WorkObject::onDownloadConfigBoardFlashFinished);
}

void WorkObject::doDownloadConfigBoardV2Flash(
    const KTIOPortConfiguration& ktPortPara, const KTProtoParameters& inProtoPara,
    bool iniParaDownload, const QList<KTWriteFlashParameters>& iniParaList,
    bool programParaDownload, const QList<KTWriteFlashParameters>& programParaList,
    bool fontParaDownload, const QList<KTWriteFlashParameters>& fontParaList,
    bool extraDataDownload, const QList<KTWriteFlashParameters>& extraDataList) {
  QList<KTWriteFlashParameters> combined;
  JobOutcome outcome = JobOutcome::Failed;
  if (appendConfigBoardFiles(iniParaDownload, iniParaList, programParaDownload, programParaList,
                             &combined)) {
    // The font and extra-data elements already carry their data.
    if (fontParaDownload) combined += fontParaList;
    // Goes last and is therefore written last. An element whose data is empty counts as written
    // without a request, but with no elements at all writeFlash() opens the port and fails.
    if (extraDataDownload) combined += extraDataList;
    outcome = writeFlash(ktPortPara, inProtoPara, combined);
  }
  finishJob(outcome, &WorkObject::onDownloadConfigBoardV2FlashFinished);
}
