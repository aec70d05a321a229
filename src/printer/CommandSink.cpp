/*
 * Passes a command to the sink in one call, first refusing sizes above 2147483647 bytes, which the
 * int32_t length could not hold.
 */
#include "printer/CommandSink.h"

#include <limits>

#include "util/last_error.h"

namespace zorvane {

bool SendWhole(CommandSink& sink, const std::vector<uint8_t>& command) {
  if (command.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    last_error::Set(ErrorCode::kBadArgument, "the command is too long for one write");
    return false;
  }
  return sink.SendCommand(command.data(), static_cast<int32_t>(command.size()));
}

}  // namespace zorvane
