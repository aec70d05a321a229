// What the library knows of its own unloading. On Windows the DLL's entry point reports its
// detach here; everywhere else (a shared object, a program linking the static archive) nothing
// does, and the ordinary rules of exit and unload apply.
#pragma once

namespace zorvane::module_unload {

// Called by the DLL's entry point on its detach: `processEnding` when the process is ending
// (the system has already ended, or is ending, every other thread: a lock one of them held is
// never released, so nothing may lock or wait from then on), else an unload by FreeLibrary
// (under the loader lock: a thread that is ending needs that lock, so waiting for one hangs).
void NoteDetach(bool processEnding);

// True once the detach was reported, for either reason: code that runs at unload must then
// neither wait for other threads nor take a lock that another thread may hold.
bool Detaching();

// True once the detach was reported as the end of the process.
bool ProcessEnding();

}  // namespace zorvane::module_unload
