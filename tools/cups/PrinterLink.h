// An open printer for the backend and the printer application: opens a device URI through the
// library (in status-report mode where the URI asks for it, falling back to plain when the
// printer does not answer the handshake), tells whether the printer can print, and writes.
#pragma once

#include <zorvane/zorvane.h>

#include <cstdint>
#include <string>

#include "DeviceUri.h"
#include "PrinterState.h"

namespace zorvane::cups {

class PrinterLink {
 public:
  PrinterLink() = default;
  ~PrinterLink() { Close(); }
  PrinterLink(const PrinterLink&) = delete;
  PrinterLink& operator=(const PrinterLink&) = delete;

  // False with `error` set (the library's reason).
  bool Open(const DeviceUri& uri, std::string& error);
  void Close();
  bool IsOpen() const;
  bool InReportMode() const { return reportMode_; }

  // Asks the printer (real-time status: only between jobs, never inside a command).
  PrinterState Query();
  // What the status reports said last (cheap; meaningful in report mode only).
  PrinterState Reported() const;
  // Writes everything; false when the port failed or stayed blocked for `timeoutMs`.
  bool WriteAll(const uint8_t* data, size_t length, uint32_t timeoutMs);

 private:
  RB_HANDLE handle_ = nullptr;
  DeviceUri uri_;
  bool reportMode_ = false;
};

}  // namespace zorvane::cups
