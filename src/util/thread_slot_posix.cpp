/*
 * Keeps one pointer per thread under a pthread key made by the constructor; without a key, Get
 * gives null and Set false.
 */
#include <pthread.h>

#include "util/debug_log.h"
#include "util/thread_slot.h"

namespace zorvane {

ThreadSlot::ThreadSlot() {
  pthread_key_t key;
  // No destructor function is given, so a thread's end does not free its value.
  const int error = pthread_key_create(&key, nullptr);
  if (error != 0) {
    debug::Printf("thread slot: pthread_key_create failed: %d\n", error);
    return;
  }
  key_ = static_cast<uintptr_t>(key);
  valid_ = true;
}

void* ThreadSlot::Get() const {
  return valid_ ? pthread_getspecific(static_cast<pthread_key_t>(key_)) : nullptr;
}

bool ThreadSlot::Set(void* value) const {
  return valid_ && pthread_setspecific(static_cast<pthread_key_t>(key_), value) == 0;
}

}  // namespace zorvane
