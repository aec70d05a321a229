// zorvane's commands split their arguments with the tools' shared option parser and read
// numbers in the tools' one grammar (tools/args).
#pragma once

#include "NumberText.h"
#include "OptionTable.h"

namespace zvtool {

using zvargs::GivenOption;
using zvargs::OptionRule;
using zvargs::ParseCommandLine;
using zvargs::ParsedCommandLine;
using zvargs::ParseNumber;

}  // namespace zvtool
