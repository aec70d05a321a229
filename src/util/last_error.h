// The text of the last failure of a library call, per thread. Every export clears it when it
// starts; the place that detects a failure records why. A program reads it right after a
// call failed (RB_Library_GetLastErrorText).
#pragma once

#include <string>

namespace zorvane::last_error {

void Clear();
// Replaces the text (the most specific cause is recorded last, nearest the caller's view).
void Set(std::string text);
// Keeps an existing text: a general failure must not hide the cause found below it.
void SetIfEmpty(std::string text);
// Valid until the thread's next library call.
const char* Text();

}  // namespace zorvane::last_error
