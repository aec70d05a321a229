#include <system_error>
#include <thread>
#include <utility>

#include "util/debug_log.h"
#include "util/library_thread.h"
#include "util/no_throw.h"

namespace zorvane {

struct LibraryThread::Native {
  std::thread thread;
};

void LibraryThread::NativeDeleter::operator()(Native* native) const {
  delete native;
}

namespace {

bool Spawn(std::function<void()> body, std::thread& out) {
  try {
    out = std::thread([body = std::move(body)]() mutable {
      RunCatchingAll("library thread", body);
      body = nullptr;  // what the task holds goes before the thread ends
    });
    return true;
  } catch (const std::system_error& error) {
    debug::Printf("library thread: cannot start a thread: %s\n", error.what());
    return false;
  }
}

}  // namespace

bool LibraryThread::Start(std::function<void()> body) {
  if (native_) return false;
  std::unique_ptr<Native, NativeDeleter> native(new Native);
  if (!Spawn(std::move(body), native->thread)) return false;
  native_ = std::move(native);
  return true;
}

bool LibraryThread::StartDetached(std::function<void()> body) {
  std::thread thread;
  if (!Spawn(std::move(body), thread)) return false;
  thread.detach();
  return true;
}

void LibraryThread::Join() {
  if (!native_) return;
  native_->thread.join();
  native_.reset();
}

void LibraryThread::Abandon() {
  if (!native_) return;
  native_->thread.detach();
  native_.reset();
}

bool LibraryThread::IsCurrent() const {
  return native_ && native_->thread.get_id() == std::this_thread::get_id();
}

}  // namespace zorvane
