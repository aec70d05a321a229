// The calling thread's own text (the last-error text lives here), released when the thread
// ends. On Windows it is kept in a fiber-local slot whose clean-up the system runs at thread
// end, never through a module reference or emulated TLS: a thread of the program that called
// into the DLL may end long after the DLL was unloaded, and must end then without running
// any of its code.
#pragma once

#include <string>

namespace zorvane {

// The calling thread's text; null only when no memory or slot could be had.
std::string* ThisThreadText();

// At unload by FreeLibrary: gives the slot back; the texts of threads that are still running
// go with it. Nothing elsewhere (a shared object's texts end with their threads).
void ReleaseThreadTexts();

}  // namespace zorvane
