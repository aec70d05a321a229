// The calling thread's record of its last failure (code, OS error, text), released when the
// thread ends. On Windows it is kept in a fiber-local slot whose clean-up the system runs at thread
// end, never through a module reference or emulated TLS: a thread of the program that called
// into the DLL may end long after the DLL was unloaded, and must end then without running
// any of its code.
#pragma once

#include <string>

namespace zorvane {

struct ThreadFailure {
  int code = 0;     // an ErrorCode
  int osError = 0;  // errno or the Windows code; 0 when the system did not report it
  std::string text;
};

// The calling thread's record; null only when no memory or slot could be had.
ThreadFailure* ThisThreadFailure();

// At unload by FreeLibrary: gives the slot back; the records of threads that are still running
// go with it. Nothing elsewhere (a shared object's records end with their threads).
void ReleaseThreadFailures();

}  // namespace zorvane
