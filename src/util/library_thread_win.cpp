#include <windows.h>

#include <memory>
#include <utility>

#include "util/debug_log.h"
#include "util/library_thread.h"
#include "util/no_throw.h"

namespace zorvane {

struct LibraryThread::Native {
  HANDLE handle = nullptr;
  DWORD id = 0;
  ~Native() {
    if (handle != nullptr) CloseHandle(handle);
  }
};

void LibraryThread::NativeDeleter::operator()(Native* native) const {
  delete native;
}

namespace {

struct Launch {
  std::function<void()> body;
  HMODULE module = nullptr;  // the reference this thread holds on the module with this code
};

DWORD WINAPI ThreadEntry(void* argument) {
  HMODULE module = nullptr;
  {
    std::unique_ptr<Launch> launch(static_cast<Launch*>(argument));
    module = launch->module;
    RunCatchingAll("library thread", launch->body);
  }  // the task and what it holds are gone before the reference is dropped
  FreeLibraryAndExitThread(module, 0);
}

// Starts the thread with a reference on this module. The handle is the caller's to close.
HANDLE Spawn(std::function<void()> body, DWORD* id) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(&ThreadEntry), &module)) {
    debug::Printf("library thread: no reference on the module: error %lu\n", GetLastError());
    return nullptr;
  }
  auto* launch = new (std::nothrow) Launch{std::move(body), module};
  if (launch == nullptr) {
    FreeLibrary(module);
    return nullptr;
  }
  HANDLE handle = CreateThread(nullptr, 0, &ThreadEntry, launch, 0, id);
  if (handle == nullptr) {
    debug::Printf("library thread: cannot start a thread: error %lu\n", GetLastError());
    delete launch;
    FreeLibrary(module);
  }
  return handle;
}

}  // namespace

bool LibraryThread::Start(std::function<void()> body) {
  if (native_) return false;
  std::unique_ptr<Native, NativeDeleter> native(new Native);
  native->handle = Spawn(std::move(body), &native->id);
  if (native->handle == nullptr) return false;
  native_ = std::move(native);
  return true;
}

bool LibraryThread::StartDetached(std::function<void()> body) {
  DWORD id = 0;
  HANDLE handle = Spawn(std::move(body), &id);
  if (handle == nullptr) return false;
  CloseHandle(handle);
  return true;
}

void LibraryThread::Join() {
  if (!native_) return;
  WaitForSingleObject(native_->handle, INFINITE);
  native_.reset();
}

void LibraryThread::Abandon() {
  native_.reset();  // closes the handle; the thread runs on and ends by itself
}

bool LibraryThread::IsCurrent() const {
  return native_ && native_->id == GetCurrentThreadId();
}

}  // namespace zorvane
