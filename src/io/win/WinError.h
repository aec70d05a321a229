// Failures at the edge of Windows, said once and in one form: on the debug channel and as the
// calling thread's last-error text, naming the call, what it was applied to, the error number
// and the system's message text ("connect 127.0.0.1:9100: 10061 No connection could be made
// because the target machine actively refused it.").
#pragma once

#include <string>

#include <windows.h>

namespace zorvane {

// The system's message text for a GetLastError/WSAGetLastError code, in UTF-8, without the
// trailing line end; "error <code>" when the system has no text for it.
std::string SystemMessage(DWORD code);

// `call` failed on `target` (a path, an address; may be empty) with `code`.
void ReportWinError(const char* call, const std::string& target, DWORD code);

}  // namespace zorvane
