// The threads the library starts: reader threads, background tasks, the answer and receive
// threads of the network commands, the second half of a picture's scaling.
//
// A LibraryThread is owned: whoever starts it joins it (or, for a detached one, knows from its
// own bookkeeping when its work is done). On Windows it is a native thread that holds a
// reference on the module containing this code for as long as it runs and drops that
// reference as its very last act (FreeLibraryAndExitThread): a program that unloads the DLL
// while such a thread runs only defers the unload until the thread has left the code, instead
// of having the code unmapped under it. Elsewhere it is a std::thread.
#pragma once

#include <functional>
#include <memory>

namespace zorvane {

class LibraryThread {
 public:
  LibraryThread() = default;
  LibraryThread(LibraryThread&& other) noexcept;
  LibraryThread& operator=(LibraryThread&& other) noexcept;
  LibraryThread(const LibraryThread&) = delete;
  LibraryThread& operator=(const LibraryThread&) = delete;
  // A thread still joinable here is joined: no thread outlives the object that owns it.
  ~LibraryThread();

  // Starts `body` on a new thread; an exception it throws is reported on the debug channel and
  // ends only that thread. False, with `body` not run, when no thread could be started or this
  // object already holds a thread.
  bool Start(std::function<void()> body);
  // Starts `body` on a thread that nobody joins. The caller's own bookkeeping must tell when its
  // work is done; on Windows the thread keeps the module loaded until it has ended.
  static bool StartDetached(std::function<void()> body);

  bool Joinable() const { return native_ != nullptr; }
  // Waits until the thread has ended. Must not be called on the thread itself.
  void Join();
  // True when the calling thread is the one this object holds.
  bool IsCurrent() const;

  struct Native;  // the platform's thread record
  struct NativeDeleter {
    void operator()(Native* native) const;
  };

 private:
  // Lets the thread run on without an owner (it is its own destroyer).
  void Abandon();

  std::unique_ptr<Native, NativeDeleter> native_;
};

}  // namespace zorvane
