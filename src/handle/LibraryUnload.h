// What the library does when a program unloads it (FreeLibrary of the Windows DLL): says what
// is still open or running, since nothing may be waited for then, and gives back the
// per-thread failure records.
#pragma once

namespace zorvane {

void ReportAndReleaseAtUnload();

}  // namespace zorvane
