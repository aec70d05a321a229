// Root of every port: the six state flags, the per-port callbacks, the guarded close and the
// filtered write. Transports override Open, DoClose, ReadRaw, WriteRaw and, where they buffer
// input, SkipAvailable and ReadBuffered; every other operation is final.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace zorvane {

class KTFilter;

using ReceivedCallback = void (*)(const uint8_t* data, int32_t count, void* context);
using WrittenCallback = void (*)(const uint8_t* data, int32_t count, void* context);
using ClosedCallback = void (*)(void* context);
using QuietCallback = void (*)(void* context);

class KTIOBase {
 public:
  KTIOBase() = default;
  virtual ~KTIOBase() = default;
  KTIOBase(const KTIOBase&) = delete;
  KTIOBase& operator=(const KTIOBase&) = delete;

  virtual void SetReceivedCallback(ReceivedCallback function, void* context) final;
  virtual void SetWrittenCallback(WrittenCallback function, void* context) final;
  virtual void SetClosedCallback(ClosedCallback function, void* context) final;
  virtual void SetQuietCallback(QuietCallback function, void* context) final;
  // Asks for the quiet callback once no input has arrived for `quietMs` ms, on the thread that
  // receives; a later request moves the time. False on ports that do not receive by themselves.
  virtual bool CallWhenQuiet(uint32_t quietMs);
  virtual void SetWriteFilter(KTFilter* filter) final;
  virtual KTFilter* GetWriteFilter() const final;

  // Resets the state flags and reports whether the port is open; openable ports override it.
  virtual bool Open(const char* name);

  virtual bool IsOpened() const final { return opened_; }
  virtual void SetOpened(bool value) final { opened_ = value; }
  virtual bool IsReadBlocked() const final { return readBlocked_; }
  virtual void SetReadBlocked(bool value) final { readBlocked_ = value; }
  virtual bool IsWriteBlocked() const final { return writeBlocked_; }
  virtual void SetWriteBlocked(bool value) final { writeBlocked_ = value; }
  virtual bool IsError() const final { return error_; }
  virtual void SetError(bool value) final { error_ = value; }
  virtual bool IsReadCancel() const final { return readCancel_; }
  virtual void SetReadCancel(bool value) final {
    readCancel_ = value;
    if (value) CancelRequested();
  }
  virtual bool IsWriteCancel() const final { return writeCancel_; }
  virtual void SetWriteCancel(bool value) final {
    writeCancel_ = value;
    if (value) CancelRequested();
  }

  // Transports release their device here.
  virtual void DoClose();
  // Closes once per open/close cycle: a Close that starts while another Close of this port
  // runs (on any thread, also from the closed callback) returns at once.
  virtual void Close() final;
  // After a Close: false when the transport knew that bytes the caller had written never
  // reached the other side (a connection reset, bytes left in a send queue). The reason went to
  // the last-error text of the thread that ran the close.
  virtual bool LastCloseDelivered() const final { return closeDelivered_; }
  // Ports with an input buffer discard it.
  virtual void SkipAvailable();

  virtual int32_t WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs);
  // Refuses (-1) on a closed or blocked port, applies the write filter, reports the caller's
  // length when the transformed data was written whole, calls the written callback.
  virtual int32_t Write(const uint8_t* data, int32_t length, uint32_t timeoutMs) final;
  virtual int32_t ReadRaw(uint8_t* buffer, int32_t length, uint32_t timeoutMs);
  // Refuses (-1) on a closed or blocked port, calls the received callback with what came.
  virtual int32_t Read(uint8_t* buffer, int32_t length, uint32_t timeoutMs) final;
  // Ports with a background reader take from their input buffer instead of reading.
  virtual int32_t ReadBuffered(uint8_t* buffer, int32_t length, uint32_t timeoutMs);
  virtual int32_t ReadWithTimeout(uint8_t* buffer, int32_t length, uint32_t timeoutMs) final;

 protected:
  // Runs the quiet callback, if one is installed.
  void CallQuietCallback();
  // Called after read-cancel or write-cancel was set, so that a transport waiting on its device
  // can end that wait at once instead of noticing the flag later.
  virtual void CancelRequested() {}
  // For DoClose: written bytes were lost; `reason` says which and why.
  void NoteLostAtClose(const std::string& reason);
  // Sets all six state flags to false.
  void ResetStateFlags();
  // The flags of a port that can only be written (memory, file, parallel).
  void SetWriteOnlyOpenedFlags();
  // True when reads are refused: closed, error, read-blocked or read-cancel.
  bool ReadRefused() const;
  bool WriteRefused() const;

 private:
  template <typename Function>
  struct CallbackSlot {
    Function function = nullptr;
    void* context = nullptr;
  };

  // The callbacks are installed while the reader thread may already run, so they are read and
  // written under a small lock.
  mutable std::mutex callbackMutex_;
  CallbackSlot<ReceivedCallback> received_;
  CallbackSlot<WrittenCallback> written_;
  CallbackSlot<ClosedCallback> closed_;
  CallbackSlot<QuietCallback> quiet_;

  int32_t closeNesting_ = 0;
  std::recursive_mutex closeMutex_;

  std::atomic<bool> opened_{false};
  std::atomic<bool> error_{false};
  std::atomic<bool> readBlocked_{false};
  std::atomic<bool> writeBlocked_{false};
  std::atomic<bool> readCancel_{false};
  std::atomic<bool> writeCancel_{false};
  std::atomic<KTFilter*> writeFilter_{nullptr};
  std::atomic<bool> closeDelivered_{true};
};

}  // namespace zorvane
