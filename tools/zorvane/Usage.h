// The --help texts of zorvane and its commands.
#pragma once

namespace zvtool {

extern const char kToolHelp[];
extern const char kExitStatusHelp[];

}  // namespace zvtool
