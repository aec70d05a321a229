// A TCP client connection to a printer's raw-print port, as the port handle sees it. In this
// class the operations fail; the platform's TCP port implements them with the state kept here:
// how the destination is resolved, and what a close knows of the connection's end (whether the
// printer closed its side, whether the connection broke).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "io/KTSocketIO.h"
#include "util/clock.h"

namespace zorvane {

class KTTcpClientIO : public virtual KTSocketIO {
 public:
  static constexpr uint16_t kDefaultPort = 9100;
  static constexpr uint32_t kDefaultConnectTimeoutMs = 5000;
  static constexpr uint32_t kDefaultCloseWaitMs = 3000;
  static constexpr int32_t kReadChunk = 1024;

  using KTIO::Open;
  // The port interface's open: port 9100 of `name`, 5 s to connect, no local address.
  bool Open(const char* name) override;
  // Connects from `localAddress` (null or empty: any) to `destination` (dotted quad or host
  // name) and `port` within `connectTimeoutMs` (0: the default 5 s). In this class: resets the
  // state flags, false.
  virtual bool Open(const char* localAddress, const char* destination, uint16_t port,
                    uint32_t connectTimeoutMs);
  bool Open(const char16_t* localAddress, const char16_t* destination, uint16_t port,
            uint32_t connectTimeoutMs);
  // One send; the count sent or -1.
  virtual int32_t Send(const uint8_t* data, int32_t length);
  // One receive; the count, 0 on a time-out or when the printer closed, or -1.
  virtual int32_t Recv(uint8_t* buffer, int32_t size);
  virtual bool SetKeepAlive(bool on);
  // Keep-alive on (low byte of `on` non-zero) with the idle time before the first probe, the
  // interval between probes and the number of unanswered probes that end the connection.
  virtual bool SetKeepAliveValues(uint32_t on, uint32_t timeMs, uint32_t intervalMs,
                                  uint32_t count);

  // Graceful close (on by default) and how long it waits for the printer's side to close.
  void SetGracefulClose(bool on) { graceful_ = on; }
  void SetCloseWaitMs(uint32_t milliseconds) { closeWaitMs_ = milliseconds; }

 protected:
  // Resolves the destination (dotted quad or host name); false, with the reason recorded as
  // from `origin`, when it is no address.
  static bool ResolveDestination(const char* origin, const char* destination, uint32_t* address);
  // A new connection: reading has not ended, nothing broke, no close waits.
  void ResetConnectionState();
  // Reading ended for good: the printer closed its side, or a receive failed (`broken`).
  void NoteReadingEnded(bool broken);
  // After the sending side was shut down: waits until reading ended or `deadline` passed;
  // true when reading ended.
  bool AwaitReadingEnd(const WholeSecondDeadline& deadline);

  std::atomic<bool> graceful_{true};
  std::atomic<uint32_t> closeWaitMs_{kDefaultCloseWaitMs};
  // Set while a close waits for the printer's side: its end then is no failure.
  std::atomic<bool> awaitingPeerClose_{false};
  std::mutex endMutex_;
  std::condition_variable endSeen_;
  bool readingEnded_ = false;  // under endMutex_
  // The connection broke (a reset, a failed receive or send): queued bytes are gone.
  std::atomic<bool> broken_{false};
};

}  // namespace zorvane
