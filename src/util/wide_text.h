// Windows only: the library's narrow text (UTF-8) and the system's wide text (UTF-16), for
// every name, path and message that crosses the wide (W) functions, so that any text gets
// through whatever the system code page is.
#pragma once

#if defined(_WIN32)
#include <cstddef>
#include <string>

namespace zorvane {

// UTF-8 as UTF-16. False (and `wide` empty) for a null text or one that is not UTF-8.
bool WideFromUtf8(const char* text, std::wstring& wide);
// As above; bytes that are not UTF-8 become U+FFFD instead of failing (for text that is only
// shown, such as a debug line).
std::wstring WideFromUtf8Lenient(const std::string& text);
// `units` UTF-16 units from the system as UTF-8; unpaired surrogates become U+FFFD.
std::string Utf8FromWide(const wchar_t* text, size_t units);
std::string Utf8FromWide(const std::wstring& text);

}  // namespace zorvane
#endif
