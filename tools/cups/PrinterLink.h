// An open printer for the backend and the printer application: opens a device URI through the
// library (in status-report mode where the URI asks for it, falling back to plain when the
// printer does not answer the handshake), tells whether the printer can print, and writes.
//
// Writes are bounded as a whole: one call gets one time-out for all its bytes, however the
// printer takes them, and ends early when the caller's stop test says so. On USB the library
// pads each write to 64 bytes; the link passes on only whole 64-byte blocks and keeps the rest
// for the next write, so that the padding comes once, after the job's last byte (Finish). A
// write that fails leaves its bytes unsent: nothing is written twice.
#pragma once

#include <zorvane/zorvane.h>

#include <cstdint>
#include <functional>
#include <string>

#include "DeviceUri.h"
#include "PrinterState.h"

namespace zorvane::cups {

class PrinterLink {
 public:
  using StopTest = std::function<bool()>;

  PrinterLink() = default;
  ~PrinterLink() { Close(); }
  PrinterLink(const PrinterLink&) = delete;
  PrinterLink& operator=(const PrinterLink&) = delete;

  // False with `error` set (the library's reason).
  bool Open(const DeviceUri& uri, std::string& error);
  // Closes; false when the printer did not take everything written (or the connection was
  // lost before), with the reason in Error().
  bool Close();
  bool IsOpen() const;
  bool InReportMode() const { return reportMode_; }

  // Asks the printer (real-time status: only between jobs, never inside a command). Nothing
  // is asked when the URI says status=no.
  PrinterState Query();
  // What the status reports said last (cheap; meaningful in report mode only).
  PrinterState Reported() const;
  // Writes everything within `timeoutMs` in all; false with Error() set when the port failed,
  // the time ran out or `stop` said so (Stopped() then tells).
  bool WriteAll(const uint8_t* data, size_t length, uint32_t timeoutMs,
                const StopTest& stop = nullptr);
  // Sends what a USB link still holds (padded by the library); true elsewhere.
  bool Finish(uint32_t timeoutMs, const StopTest& stop = nullptr);

  // Bytes the port accepted so far (the printer may not have them all yet).
  uint64_t Sent() const { return sent_; }
  bool Stopped() const { return stopped_; }
  const std::string& Error() const { return error_; }

 private:
  // Writes the pending bytes until `deadlineMs`; on USB short of the last partial block unless
  // `toTheEnd`.
  bool Send(uint64_t deadlineMs, const StopTest& stop, bool toTheEnd);

  RB_HANDLE handle_ = nullptr;
  DeviceUri uri_;
  bool reportMode_ = false;
  std::string pending_;  // accepted from the caller, not yet by the port
  uint64_t sent_ = 0;
  bool stopped_ = false;
  std::string error_;
};

}  // namespace zorvane::cups
