#include "handle/MostSpecificFailure.h"

namespace zorvane {

void MostSpecificFailure::Note(bool resolved, const std::string& text) {
  if (text.empty()) return;
  if (resolved && resolved_.empty()) resolved_ = text;
  last_ = text;
}

const std::string& MostSpecificFailure::Text() const {
  return resolved_.empty() ? last_ : resolved_;
}

}  // namespace zorvane
