// Text as a JSON string for the --json outputs: quotes, backslashes and control characters
// escaped, and bytes that are not UTF-8 (a printer's identification may hold any) replaced by
// U+FFFD, so that every line parses.
#pragma once

#include <string>

namespace zvtool {

std::string JsonString(const std::string& text);

}  // namespace zvtool
