// The object behind a port handle: one embedded port of every transport (one of them becomes
// the active port when the handle opens), the printer command objects, the input ring and the
// receive state of the printer protocols.
#pragma once

#include <atomic>
#include <cstdint>

#include "api/HandleInput.h"
#include "api/KTIOPortConfiguration.h"
#include "api/KTStatusPacketParser.h"
#include "api/PortType.h"
#include "api/PrinterStatusStore.h"
#include "io/KTFileIO.h"
#include "io/KTFilter.h"
#include "io/KTMemoryIO.h"
#include "io/linux/KTComIO_linux.h"
#include "io/linux/KTLptIO_linux.h"
#include "io/linux/KTTcpClientIO_linux.h"
#include "io/linux/KTUdpClientIO_linux.h"
#include "printer/KTPosLayoutSettings.h"
#include "printer/KTPrinter.h"
#include "proto/ProtoReceiver.h"
#include "zorvane/zorvane.h"

namespace zorvane {

class KTPortHandle {
 public:
  static constexpr uint32_t kOpenedWriteTimeoutMs = 3600000;

  KTPortHandle() = default;
  ~KTPortHandle();
  KTPortHandle(const KTPortHandle&) = delete;
  KTPortHandle& operator=(const KTPortHandle&) = delete;

  // The port every export talks to; null until a port opened.
  KTIO* ActivePort() const { return activePort_; }
  void SetActivePort(KTIO* port, PortType type);
  PortType Type() const { return static_cast<PortType>(config.portType); }
  bool IsActivePortOpen() const { return activePort_ != nullptr && activePort_->IsOpened(); }
  void CloseActivePort();

  // The value under which the registry knows this handle (set once, at registration).
  RB_HANDLE Value() const { return value_; }
  void SetValue(RB_HANDLE value) { value_ = value; }

  // The reference that registration created is dropped exactly once, by whoever claims it
  // first: an explicit close (which claims before it closes the port) or the automatic close.
  // Call these while holding a reference of your own.
  bool ClaimRegistration() { return !registrationClaimed_.exchange(true); }
  void ReleaseClaimedRegistration();
  // Claims and, when that succeeds, releases.
  bool ReleaseRegistration();

  // Installs the receive, written and closed paths on the active port and attaches the
  // command objects to it.
  void ConnectActivePort();

  // From now on a transition of the active port to closed raises the port-closed event and
  // releases the handle by itself. If the port closed already, that happens now.
  void EnableAutomaticClose();

  // Embedded ports.
  KTComIO_linux serialPort;
  KTTcpClientIO_linux tcpPort;
  KTUdpClientIO_linux udpPort;
  KTLptIO_linux parallelPort;
  KTFileIO filePort;
  KTMemoryIO memoryPort;

  KTIOPortConfiguration config;
  KTFilter_ByteAlignment alignmentFilter;
  HandleInput input;

  std::atomic<int32_t> statusReportMode{0};
  KTStatusPacketParser statusParser;  // used by the receiving thread only
  PrinterStatusStore status;
  std::atomic<uint32_t> printResultCounter{0};

  ProtoReceiver proto;

  KTPosPrinter posPrinter;
  KTLabelPrinter labelPrinter;
  KTIOSettingPackage settingPackage;
  // The text, barcode and page settings last sent through this handle.
  KTPosLayoutSettings layout;

 private:
  static void OnPortReceived(const uint8_t* data, int32_t count, void* context);
  static void OnPortWritten(const uint8_t* data, int32_t count, void* context);
  // The closed path: wakes readers. The automatic variant also starts the automatic close.
  static void OnPortClosed(void* context);
  static void OnPortClosedAutomatically(void* context);
  // Starts the automatic close once per handle.
  void StartAutomaticClose();

  // Per received chunk: each byte goes through the receive stages.
  void ReceiveChunk(const uint8_t* data, int32_t count);
  // Wakes everything that waits for received data (the port closed).
  void WakeWaiters();
  void RaisePrinterEvent(const PrinterEventArgs& event);

  KTIO* activePort_ = nullptr;
  RB_HANDLE value_ = nullptr;
  std::atomic<bool> automaticCloseStarted_{false};
  std::atomic<bool> registrationClaimed_{false};
};

// Destroys a handle whose last reference was dropped. On a reader or close thread of a port
// the destruction is handed to a thread of its own: the handle's ports wait for their threads
// to end when destroyed, which such a thread would never see.
void DestroyPortHandle(KTPortHandle* handle);

}  // namespace zorvane
