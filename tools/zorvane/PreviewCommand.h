// zorvane preview: draws a captured command stream (a file port's output) as PNG files, one
// per receipt or label.
#pragma once

#include <string>
#include <vector>

#include "CommandLine.h"

namespace zvtool {

struct PreviewJob {
  std::string input;   // "-" for standard input
  std::string output;  // OUT.png
  int width = 576;
  std::string font;
};

extern const std::vector<OptionRule> kPreviewOptions;

bool ParsePreviewJob(const ParsedCommandLine& line, PreviewJob& job, std::string& error);

// The file names of `count` sheets: OUT itself for one sheet; for more, the number before the
// extension, zero-padded to the same width (out-1.png ... out-3.png, out-01.png ... out-12.png).
std::vector<std::string> SheetFileNames(const std::string& output, size_t count);

int RunPreview(const PreviewJob& job);

extern const char kPreviewHelp[];

}  // namespace zvtool
