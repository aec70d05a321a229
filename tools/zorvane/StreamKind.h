// Recognises files that are not printer command streams (pictures, documents, archives) by
// their first bytes, so that preview says what was given instead of drawing its bytes as noise.
#pragma once

#include <string>

namespace zvtool {

// "a PNG image", "a PDF document", ...: what `head` (the first bytes of a file) is; null when
// it is none of the formats known here.
const char* NonStreamFormat(const std::string& head);

}  // namespace zvtool
