// What a failed text conversion leaves behind, alike on every platform: a line on the debug
// channel for a refused text and the thread's failure text for the caller.
#pragma once

#include <cstddef>

namespace zorvane::text {

// The converter does not know `target` (no debug line).
void ReportNoConverter(const char* target);
// The conversion stopped with iconv's error number `error` (EILSEQ: a character has no form in
// the target, or the UTF-16 is broken; EINVAL: the text ends inside a surrogate pair).
void ReportFailedConversion(const char* target, int error);
// The conversion succeeded but left `bytesLeft` of the `sourceBytes` input bytes.
void ReportIncompleteConversion(const char* target, size_t sourceBytes, size_t bytesLeft);
void ReportOutOfMemory();

}  // namespace zorvane::text
