#include "handle/MostSpecificFailure.h"

#include "util/last_error.h"

namespace zorvane {

void MostSpecificFailure::Note(bool resolved, const std::string& text, ErrorCode code,
                               int osError) {
  if (text.empty()) return;
  const Attempt attempt{text, code, osError};
  if (resolved && resolved_.text.empty()) resolved_ = attempt;
  last_ = attempt;
}

void MostSpecificFailure::NoteLastError(bool resolved) {
  Note(resolved, last_error::Text(), last_error::Code(), last_error::OsError());
}

const MostSpecificFailure::Attempt& MostSpecificFailure::Kept() const {
  return resolved_.text.empty() ? last_ : resolved_;
}

const std::string& MostSpecificFailure::Text() const {
  return Kept().text;
}

void MostSpecificFailure::Report() const {
  const Attempt& kept = Kept();
  if (kept.text.empty()) return;  // nothing said: a general reason may still be given above
  last_error::Set(kept.code, kept.text, kept.osError);
}

}  // namespace zorvane
