#include "handle/KTHandleRegistry.h"

#include "handle/KTPortHandle.h"

namespace zorvane {
namespace {

constexpr uintptr_t kSlotBits = 7;  // 100 slots fit in 7 bits
constexpr uintptr_t kSlotMask = (uintptr_t{1} << kSlotBits) - 1;

}  // namespace

KTHandleRegistry& KTHandleRegistry::Instance() {
  static auto* registry = new KTHandleRegistry;  // lives until the process ends
  return *registry;
}

RB_HANDLE KTHandleRegistry::Register(KTPortHandle* handle) {
  if (handle == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  for (uintptr_t index = 0; index < kCapacity; ++index) {
    Slot& slot = slots_[index];
    if (slot.handle != nullptr) continue;
    slot.handle = handle;
    // Serial 2 in slot 3 gives 2 * 128 + 3 = 259. Serials start at 1, which keeps the value from
    // being 0, the null handle.
    slot.value = (nextSerial_++ << kSlotBits) | index;
    slot.references = 1;
    return reinterpret_cast<RB_HANDLE>(slot.value);
  }
  return nullptr;
}

KTPortHandle* KTHandleRegistry::Acquire(RB_HANDLE value) {
  const auto raw = reinterpret_cast<uintptr_t>(value);
  const uintptr_t index = raw & kSlotMask;
  // Seven bits reach 127, so indexes 100 to 127 must be stopped before they address the table.
  if (raw == 0 || index >= kCapacity) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  Slot& slot = slots_[index];
  if (slot.handle == nullptr || slot.value != raw) return nullptr;
  ++slot.references;
  return slot.handle;
}

void KTHandleRegistry::Release(RB_HANDLE value) {
  const auto raw = reinterpret_cast<uintptr_t>(value);
  const uintptr_t index = raw & kSlotMask;
  if (raw == 0 || index >= kCapacity) return;
  KTPortHandle* unregistered = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = slots_[index];
    if (slot.handle == nullptr || slot.value != raw || slot.references <= 0) return;
    if (--slot.references == 0) {
      unregistered = slot.handle;
      slot = Slot{};
    }
  }
  // Runs after the lock is gone: destruction closes the port, and a callback from it may call
  // Acquire, which needs the same mutex.
  if (unregistered != nullptr) DestroyPortHandle(unregistered);
}

int KTHandleRegistry::Count() {
  std::lock_guard<std::mutex> lock(mutex_);
  int count = 0;
  for (const Slot& slot : slots_)
    count += slot.handle != nullptr ? 1 : 0;
  return count;
}

void KTHandleRegistry::RememberLost(RB_HANDLE value, std::string cause) {
  if (value == nullptr) return;
  std::lock_guard<std::mutex> lock(mutex_);
  lost_[nextLost_] = LostHandle{reinterpret_cast<uintptr_t>(value), std::move(cause)};
  nextLost_ = (nextLost_ + 1) % kLostRemembered;
}

bool KTHandleRegistry::LostCause(RB_HANDLE value, std::string* cause) {
  const auto raw = reinterpret_cast<uintptr_t>(value);
  if (raw == 0) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const LostHandle& lost : lost_) {
    if (lost.value != raw) continue;
    if (cause != nullptr) *cause = lost.cause;
    return true;
  }
  return false;
}

HandleRef::HandleRef(RB_HANDLE value)
    : value_(value), handle_(KTHandleRegistry::Instance().Acquire(value)) {}

HandleRef::~HandleRef() {
  if (handle_ != nullptr) KTHandleRegistry::Instance().Release(value_);
}

}  // namespace zorvane
