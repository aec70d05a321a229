#include "handle/KTPortHandle.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "handle/KTHandleRegistry.h"
#include "handle/PortEvents.h"
#include "handle/Transports.h"
#include "io/KTComIO.h"
#include "io/KTMemoryIO.h"
#include "io/KTThreadIO.h"
#include "io/KTUdpClientIO.h"
#include "proto/KTProtoPackage.h"
#include "status/StatusHandshake.h"
#include "util/background_threads.h"
#include "util/debug_log.h"

namespace zorvane {
KTPortHandle::~KTPortHandle() {
  // Normally closed by now; a handle that never got this far still must not leave a port open.
  CloseActivePort();
}

void KTPortHandle::SetActivePort(std::shared_ptr<KTIO> port, PortType type,
                                 std::unique_ptr<KTFilter> filter) {
  writeFilter_ = std::move(filter);
  port_ = std::move(port);
  port_->SetWriteFilter(writeFilter_.get());
  config_.portType = type;
  transport_ = FindTransport(type);
  // A datagram is a whole packet that its transport has checked already.
  if (Framing() == zorvane::Framing::kDatagrams) proto_.SetChecks(false);
}

Framing KTPortHandle::Framing() const {
  return transport_ != nullptr ? transport_->framing : zorvane::Framing::kStream;
}

bool KTPortHandle::CloseActivePort() {
  if (port_ == nullptr) return true;
  port_->Close();
  return port_->LastCloseDelivered();
}

int32_t KTPortHandle::Write(const uint8_t* data, int32_t length, uint32_t timeoutMs) {
  if (port_ == nullptr) return -1;
  return port_->Write(data, length, timeoutMs);
}

bool KTPortHandle::WriteAll(const uint8_t* data, int32_t length, uint32_t timeoutMs) {
  return Write(data, length, timeoutMs) == length;
}

bool KTPortHandle::SetSerialBaudrate(int32_t baudrate) {
  auto* serial = PortAs<KTComIO>();
  return serial != nullptr && serial->SetBaudrate(baudrate);
}

const uint8_t* KTPortHandle::MemoryData() const {
  const auto* memory = PortAs<KTMemoryIO>();
  return memory != nullptr ? memory->GetData() : nullptr;
}

int32_t KTPortHandle::MemoryLength() const {
  const auto* memory = PortAs<KTMemoryIO>();
  return memory != nullptr ? memory->GetLength() : 0;
}

bool KTPortHandle::ClearMemory() {
  auto* memory = PortAs<KTMemoryIO>();
  if (memory == nullptr) return false;
  memory->Clear();
  return true;
}

void KTPortHandle::SetPrinterWriteTimeout(uint32_t timeoutMs) {
  posPrinter_.SetWriteTimeout(timeoutMs);
  labelPrinter_.SetWriteTimeout(timeoutMs);
}

bool KTPortHandle::RunStatusHandshake() {
  const auto* identify = reinterpret_cast<const uint8_t*>(kProtoIdentifyRequest);
  const std::vector<uint8_t> identification =
      BuildProtoPacket(kProtoDefaultSendhead, kProtoCmdIdentify, 0, identify, 8);
  const HandshakeConnection connection =
      transport_ != nullptr ? transport_->handshake : HandshakeConnection::kOther;
  return RunStatusReportHandshake(*this, static_cast<uint8_t>(connection), identification);
}

void KTPortHandle::ReleaseClaimedRegistration() {
  KTHandleRegistry::Instance().Release(value_);
}

bool KTPortHandle::ReleaseRegistration() {
  if (!ClaimRegistration()) return false;
  ReleaseClaimedRegistration();
  return true;
}

void KTPortHandle::ConnectActivePort() {
  port_->SetQuietCallback(&KTPortHandle::OnPortQuiet, value_);
  port_->SetReceivedCallback(&KTPortHandle::OnPortReceived, value_);
  port_->SetWrittenCallback(&KTPortHandle::OnPortWritten, value_);
  port_->SetClosedCallback(&KTPortHandle::OnPortClosed, value_);
  if (auto* udp = PortAs<KTUdpClientIO>())
    udp->SetRefusedCallback(&KTPortHandle::OnPortRefused, value_);
  posPrinter_.SetIO(port_.get());
  labelPrinter_.SetIO(port_.get());
  settingPackage_.SetIO(port_.get());
  SetPrinterWriteTimeout(kOpenedWriteTimeoutMs);
}

namespace {

// Announces the close, then closes and drops the registration, on a thread of its own: the
// closed callback may run inside a Close that a caller is still in. The handle value is only
// an identifier for the event; the handle may be gone already.
std::function<void()> AutomaticClose(RB_HANDLE value) {
  return [value] {
    PortEvents().closed.Raise(value);
    HandleRef handle(value);
    if (!handle) return;
    handle->CloseActivePort();
    // An RB_Port_Close that claimed first releases the handle itself; otherwise the port
    // closed by itself and later calls with the value are told that the connection was lost.
    if (!handle->ClaimRegistration()) return;
    KTHandleRegistry::Instance().RememberLost(value, handle->LostConnectionCause());
    handle->ReleaseClaimedRegistration();
  };
}

void RunAutomaticClose(RB_HANDLE value) {
  background::Start(AutomaticClose(value));
}

}  // namespace

std::string KTPortHandle::LostConnectionCause() const {
  const auto* reader = PortAs<KTThreadIO>();
  std::string cause = reader != nullptr ? reader->FailureCause() : std::string();
  return cause.empty() ? "the port closed" : cause;
}

void KTPortHandle::EnableAutomaticClose() {
  port_->SetClosedCallback(&KTPortHandle::OnPortClosedAutomatically, value_);
  // A port that closed before the switch called the plain closed path; close for it now. Both
  // sides may get here for one transition; StartAutomaticClose runs once.
  if (!IsActivePortOpen()) StartAutomaticClose();
}

void KTPortHandle::StartAutomaticClose() {
  if (automaticCloseStarted_.exchange(true)) return;
  std::lock_guard<std::mutex> lock(automaticCloseMutex_);
  background::StartOwned(automaticClose_, AutomaticClose(value_));
}

void KTPortHandle::WaitForAutomaticClose() {
  LibraryThread thread;
  {
    std::lock_guard<std::mutex> lock(automaticCloseMutex_);
    if (automaticClose_.IsCurrent()) return;
    thread = std::move(automaticClose_);
  }
  thread.Join();
}

void KTPortHandle::ReceiveChunk(const uint8_t* data, int32_t count) {
  // Data bytes go to the ring in batches, one ring lock each. Printer events are raised once
  // the chunk is through and no lock is held, so a handler may call anything.
  std::vector<PrinterEventArgs> events;
  {
    std::lock_guard<std::mutex> lock(parserMutex_);
    const bool datagrams = Framing() == zorvane::Framing::kDatagrams;
    uint8_t batch[256];
    int32_t batched = 0;
    const auto flush = [&] {
      if (batched > 0) input_.Append(batch, batched);
      batched = 0;
    };
    for (int32_t i = 0; i < count; ++i) {
      const KTStatusPacketParser::Result result = statusParser_.PushStatusByte(data[i]);
      if (result.packet) {
        flush();
        events.push_back(status_.Apply(*result.packet));
      }
      for (int j = 0; j < result.dataCount; ++j) {
        if (batched == static_cast<int32_t>(sizeof batch)) flush();
        batch[batched++] = result.data[j];
      }
      if (!datagrams) proto_.pushByte(data[i]);
    }
    flush();
    // Each datagram of a UDP port is one firmware packet: a damaged or short one must not
    // swallow the replies that follow in later datagrams.
    if (datagrams) proto_.PushDatagram(data, count);
    // Every chunk that leaves bytes held moves the release on: the silence starts again.
    if (statusParser_.HeldCount() > 0) port_->CallWhenQuiet(HeldBytesQuietMs());
  }
  input_.Notify();
  for (const PrinterEventArgs& event : events)
    RaisePrinterEvent(event);
}

uint32_t KTPortHandle::HeldBytesQuietMs() const {
  const auto* serial = PortAs<KTComIO>();
  const int32_t rate = serial != nullptr ? serial->LineRate() : 0;
  if (rate <= 0) return kHeldBytesQuietMs;
  constexpr uint32_t kPacketBits = 8 * 10;  // 8 bytes of start, 8 data and stop bits
  const uint32_t lineMs =
      (kPacketBits * 1000 + static_cast<uint32_t>(rate) - 1) / static_cast<uint32_t>(rate);
  return std::max(kMinHeldBytesQuietMs, lineMs + serial->BurstGapMs());
}

void KTPortHandle::ReleaseHeldBytes() {
  {
    std::lock_guard<std::mutex> lock(parserMutex_);
    if (statusParser_.HeldCount() == 0) return;
    // A printer sends a status packet in one burst: bytes left waiting this long were data.
    uint8_t held[8];
    const int count = statusParser_.TakeHeld(held);
    input_.Append(held, count);
  }
  input_.Notify();
}

void KTPortHandle::RaisePrinterEvent(const PrinterEventArgs& event) {
  switch (event.kind) {
    case PrinterEvent::kStatus:
      PortEvents().printerStatus.Raise(value_, event.errorStatus, event.infoStatus);
      break;
    case PrinterEvent::kPrinted:
      PortEvents().printerPrinted.Raise(value_, event.count);
      break;
    case PrinterEvent::kReceived:
      PortEvents().printerReceived.Raise(value_, event.count);
      break;
    case PrinterEvent::kNone:
      break;
  }
}

void KTPortHandle::WakeWaiters() {
  input_.Notify();
  proto_.Notify();
  status_.Notify();
}

void KTPortHandle::OnPortReceived(const uint8_t* data, int32_t count, void* context) {
  const auto value = static_cast<RB_HANDLE>(context);
  HandleRef handle(value);
  if (!handle) return;
  handle->ReceiveChunk(data, count);
  PortEvents().received.Raise(value, data, count);
}

void KTPortHandle::OnPortWritten(const uint8_t* data, int32_t count, void* context) {
  const auto value = static_cast<RB_HANDLE>(context);
  HandleRef handle(value);
  if (!handle) return;
  PortEvents().written.Raise(value, data, count);
}

void KTPortHandle::OnPortClosed(void* context) {
  HandleRef handle(static_cast<RB_HANDLE>(context));
  if (handle) handle->WakeWaiters();  // readers waiting for input stop at once
}

void KTPortHandle::OnPortRefused(void* context) {
  HandleRef handle(static_cast<RB_HANDLE>(context));
  if (!handle) return;
  const KTIOPortConfiguration& config = handle->Configuration();
  handle->proto_.NoteRefused(
      std::string(config.networkAddress,
                  strnlen(config.networkAddress, KTIOPortConfiguration::kTextSize)) +
      ":" + std::to_string(config.udpPort));
}

void KTPortHandle::OnPortQuiet(void* context) {
  HandleRef handle(static_cast<RB_HANDLE>(context));
  if (handle) handle->ReleaseHeldBytes();
}

void KTPortHandle::OnPortClosedAutomatically(void* context) {
  const auto value = static_cast<RB_HANDLE>(context);
  HandleRef handle(value);
  if (handle) {
    handle->WakeWaiters();
    handle->StartAutomaticClose();
  } else {
    // An explicit close released the handle while this close was still running; the close
    // is still announced, once, since nothing else started the automatic close for it.
    RunAutomaticClose(value);
  }
}

void DestroyPortHandle(KTPortHandle* handle) {
  if (KTThreadIO::OnPortThread()) {
    if (background::Start([handle] { delete handle; })) return;
    // Destroying it here could wait for this very thread; keeping it is the lesser harm.
    debug::Printf("KTPortHandle: no thread to destroy a released handle; it is kept\n");
    return;
  }
  delete handle;
}

}  // namespace zorvane
