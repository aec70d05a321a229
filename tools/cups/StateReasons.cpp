/*
 * Prints the difference between the stored set of reasons and the new one, removals first, then
 * stores the new set and message, so a repeated call with the same arguments prints no line.
 */
#include "StateReasons.h"

namespace zorvane::cups {

void StateReasons::Set(const std::vector<std::string>& reasons, const std::string& message) {
  const std::set<std::string> wanted(reasons.begin(), reasons.end());
  for (const std::string& reason : current_)
    if (wanted.count(reason) == 0) std::fprintf(out_, "STATE: -%s\n", reason.c_str());
  for (const std::string& reason : wanted)
    if (current_.count(reason) == 0) std::fprintf(out_, "STATE: +%s\n", reason.c_str());
  current_ = wanted;
  if (!message.empty() && message != message_) std::fprintf(out_, "INFO: %s\n", message.c_str());
  message_ = message;
  std::fflush(out_);
}

}  // namespace zorvane::cups
