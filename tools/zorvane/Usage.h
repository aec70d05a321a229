// The --help texts of zorvane and its commands.
#pragma once

namespace zvtool {

extern const char kToolHelp[];
extern const char kExitStatusHelp[];  // every command's, for zorvane --help
extern const char kPrintExitStatusHelp[];
extern const char kStatusExitStatusHelp[];
extern const char kPreviewExitStatusHelp[];

}  // namespace zvtool
