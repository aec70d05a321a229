// The object behind a port handle: the one port it opened (owned, with the filter its writes go
// through), the printer command objects, the input ring and the receive state of the printer
// protocols. It is the link the protocol and status code run on,
// and it keeps its state to itself: callers use the operations below.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "handle/PortType.h"
#include "handle/TransportDescriptor.h"
#include "io/InputRing.h"
#include "io/KTFilter.h"
#include "io/KTIO.h"
#include "printer/KTPosLayoutSettings.h"
#include "printer/KTPrinter.h"
#include "proto/ProtoLink.h"
#include "proto/ProtoReceiver.h"
#include "status/KTStatusPacketParser.h"
#include "status/PrinterStatusStore.h"
#include "status/StatusLink.h"
#include "util/library_thread.h"
#include "zorvane/zorvane.h"
#include "zorvane_records/KTIOPortConfiguration.h"

namespace zorvane {

class KTPortHandle : public ProtoLink, public StatusLink {
 public:
  static constexpr uint32_t kOpenedWriteTimeoutMs = 3600000;

  KTPortHandle() = default;
  ~KTPortHandle() override;
  KTPortHandle(const KTPortHandle&) = delete;
  KTPortHandle& operator=(const KTPortHandle&) = delete;

  // --- Opening (the open path only) ---
  // The record of what the opener opened.
  KTIOPortConfiguration& Configuration() { return config_; }
  // The opened port becomes the handle's, with the filter that its writes go through (may be
  // null). A port lent by its creator (shared) stays alive as long as either holds it.
  void SetActivePort(std::shared_ptr<KTIO> port, PortType type, std::unique_ptr<KTFilter> filter);
  // The value under which the registry knows this handle (set once, at registration).
  void SetValue(RB_HANDLE value) { value_ = value; }
  void SetStatusReportMode(bool on) { statusReportMode_ = on; }
  // Installs the receive, written and closed paths on the active port and attaches the
  // command objects to it.
  void ConnectActivePort();
  // From now on a transition of the active port to closed raises the port-closed event and
  // releases the handle by itself. If the port closed already, that happens now.
  void EnableAutomaticClose();
  // Waits until the automatic close that a close of the port set off has announced the close
  // and ended, so that RB_Port_Close returns with no thread of the handle left (a program may
  // end right after it). Not on that thread itself (a port-closed handler closing the handle).
  void WaitForAutomaticClose();
  // Switches the printer into status-report mode (the challenge handshake).
  bool RunStatusHandshake();

  // --- The port ---
  RB_HANDLE Value() const { return value_; }
  PortType Type() const { return static_cast<PortType>(config_.portType); }
  // How the active port's transport frames what it receives (a stream when it is unknown).
  zorvane::Framing Framing() const;
  const KTIOPortConfiguration& Configuration() const { return config_; }
  bool IsActivePortOpen() const { return port_ != nullptr && port_->IsOpened(); }
  // The port as one of its transport's classes; null when it is not one.
  template <class Port>
  Port* PortAs() const {
    return dynamic_cast<Port*>(port_.get());
  }
  // Writes through the active port's filter; the count accepted, -1 without a port.
  int32_t Write(const uint8_t* data, int32_t length, uint32_t timeoutMs);
  // Closes the active port; false when the port knew that written bytes were lost (the reason
  // is in the last-error text).
  bool CloseActivePort();
  // The serial port's line rate; false when the handle is not a serial port.
  bool SetSerialBaudrate(int32_t baudrate);
  // The memory-buffer port's contents; null/0 when the handle is not a memory buffer.
  const uint8_t* MemoryData() const;
  int32_t MemoryLength() const;
  bool ClearMemory();

  // --- The reference that registration created ---
  // Dropped exactly once, by whoever claims it first: an explicit close (which claims before
  // it closes the port) or the automatic close. Call these while holding a reference of your own.
  bool ClaimRegistration() { return !registrationClaimed_.exchange(true); }
  void ReleaseClaimedRegistration();
  // Claims and, when that succeeds, releases.
  bool ReleaseRegistration();
  // Why the active port closed by itself (its reader's failure), for calls made afterwards.
  std::string LostConnectionCause() const;

  // --- Received data and printer status ---
  // Data bytes received and not yet read. InputRing::DiscardUnread drops what the caller has
  // not read: the status and print-result queries and the boot-loader exchange do that.
  InputRing& Input() override { return input_; }
  PrinterStatusStore& Status() override { return status_; }
  bool InStatusReportMode() const { return statusReportMode_; }
  // The print-result id for the next query: 0..9, in turn.
  uint32_t NextPrintResultId() { return printResultCounter_++ % 10; }

  // --- Firmware protocol (ProtoLink) and status queries (StatusLink) ---
  bool WriteAll(const uint8_t* data, int32_t length, uint32_t timeoutMs) override;
  bool IsOpen() const override { return IsActivePortOpen(); }
  ProtoReceiver& Receiver() override { return proto_; }

  // --- Printer commands ---
  KTPosPrinter& PosPrinter() { return posPrinter_; }
  KTLabelPrinter& LabelPrinter() { return labelPrinter_; }
  KTIOSettingPackage& SettingPackage() { return settingPackage_; }
  // The write time-out of the receipt and label command objects.
  void SetPrinterWriteTimeout(uint32_t timeoutMs);
  // The text, barcode and page settings last sent through this handle.
  PosLayoutStore& Layout() { return layout_; }

 private:
  static void OnPortReceived(const uint8_t* data, int32_t count, void* context);
  static void OnPortWritten(const uint8_t* data, int32_t count, void* context);
  // The closed path: wakes readers. The automatic variant also starts the automatic close.
  static void OnPortClosed(void* context);
  static void OnPortClosedAutomatically(void* context);
  // The line was quiet for HeldBytesQuietMs after bytes were held for a status packet.
  static void OnPortQuiet(void* context);
  static void OnPortRefused(void* context);
  // Starts the automatic close once per handle.
  void StartAutomaticClose();

  // Per received chunk: each byte goes through the receive stages.
  void ReceiveChunk(const uint8_t* data, int32_t count);
  // Bytes held for a possible status packet are handed on as data once no byte arrived for
  // HeldBytesQuietMs (a reply may end in 0x53); the port's reader calls when that is so.
  void ReleaseHeldBytes();
  // A printer sends a status packet in one burst: on a serial line the rest of it follows
  // within the time its 8 bytes take at the line's rate (plus the pauses a USB adapter puts
  // into a burst); on other ports within kHeldBytesQuietMs. Never below kMinHeldBytesQuietMs,
  // which covers the scheduling of the two threads that hand the bytes on.
  uint32_t HeldBytesQuietMs() const;
  static constexpr uint32_t kHeldBytesQuietMs = 20;
  static constexpr uint32_t kMinHeldBytesQuietMs = 3;
  // Wakes everything that waits for received data (the port closed).
  void WakeWaiters();
  void RaisePrinterEvent(const PrinterEventArgs& event);

  // The filter is declared first so that it outlives the port that writes through it.
  std::unique_ptr<KTFilter> writeFilter_;
  std::shared_ptr<KTIO> port_;
  KTIOPortConfiguration config_;
  // The descriptor of the active port's transport; null when its type has none.
  const TransportDescriptor* transport_ = nullptr;
  InputRing input_;

  std::atomic<bool> statusReportMode_{false};
  std::mutex parserMutex_;             // the receive path and the release of held bytes meet here
  KTStatusPacketParser statusParser_;  // under parserMutex_
  PrinterStatusStore status_;
  std::atomic<uint32_t> printResultCounter_{0};

  ProtoReceiver proto_;

  KTPosPrinter posPrinter_;
  KTLabelPrinter labelPrinter_;
  KTIOSettingPackage settingPackage_;
  PosLayoutStore layout_;

  RB_HANDLE value_ = nullptr;
  std::atomic<bool> automaticCloseStarted_{false};
  std::mutex automaticCloseMutex_;
  LibraryThread automaticClose_;  // under automaticCloseMutex_
  std::atomic<bool> registrationClaimed_{false};
};

// Destroys a handle whose last reference was dropped. On a reader or close thread of a port
// the destruction is handed to a thread of its own: the handle's ports wait for their threads
// to end when destroyed, which such a thread would never see.
void DestroyPortHandle(KTPortHandle* handle);

}  // namespace zorvane
