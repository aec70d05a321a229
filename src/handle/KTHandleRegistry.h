// The process-wide registry of live port handles. It hands out handle values, counts the
// references that calls hold on each handle and destroys a handle when the last reference is
// dropped, outside its lock. A handle value encodes its slot and a serial number, so the value
// of a closed handle is never valid again, even when its slot and memory are reused.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "zorvane/zorvane.h"

namespace zorvane {

class KTPortHandle;

class KTHandleRegistry {
 public:
  static constexpr int kCapacity = 100;

  static KTHandleRegistry& Instance();

  // Registers with one reference. Null when the handle is null or all slots are taken.
  RB_HANDLE Register(KTPortHandle* handle);
  // Adds a reference and returns the handle, or null for an unknown value.
  KTPortHandle* Acquire(RB_HANDLE value);
  // Drops a reference; the last one unregisters and destroys the handle.
  void Release(RB_HANDLE value);
  // Number of registered handles.
  int Count();
  // Remembers that the handle `value` closed by itself because its connection was lost, and
  // why, so that later calls with the value can say so (the last kLostRemembered such handles).
  void RememberLost(RB_HANDLE value, std::string cause);
  // True, with the cause, when `value` is a remembered lost handle.
  bool LostCause(RB_HANDLE value, std::string* cause);

  static constexpr int kLostRemembered = 256;

 private:
  struct Slot {
    KTPortHandle* handle = nullptr;
    uintptr_t value = 0;
    int32_t references = 0;
  };

  struct LostHandle {
    uintptr_t value = 0;
    std::string cause;
  };

  std::mutex mutex_;
  Slot slots_[kCapacity];
  uintptr_t nextSerial_ = 1;
  LostHandle lost_[kLostRemembered];  // a ring; nextLost_ is the oldest entry
  int nextLost_ = 0;
};

// Holds one reference on a handle for as long as it lives.
class HandleRef {
 public:
  explicit HandleRef(RB_HANDLE value);
  ~HandleRef();
  HandleRef(const HandleRef&) = delete;
  HandleRef& operator=(const HandleRef&) = delete;

  explicit operator bool() const { return handle_ != nullptr; }
  KTPortHandle* operator->() const { return handle_; }
  KTPortHandle& operator*() const { return *handle_; }
  RB_HANDLE value() const { return value_; }

 private:
  RB_HANDLE value_;
  KTPortHandle* handle_;
};

}  // namespace zorvane
