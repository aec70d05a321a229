// The DLL's entry point. Only the detach matters: it tells the library whether the process is
// ending (every other thread already ended by the system: nothing may lock or wait) or the DLL
// is unloaded by FreeLibrary (under the loader lock: nothing may wait for a thread). The C
// runtime destroys the library's static objects after this returns.
#include <windows.h>

#include "handle/LibraryUnload.h"
#include "util/module_unload.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH) {
    const bool processEnding = reserved != nullptr;
    zorvane::module_unload::NoteDetach(processEnding);
    if (!processEnding) zorvane::ReportAndReleaseAtUnload();
  }
  return TRUE;
}
