#include "util/last_error.h"

#include <utility>

#include "util/thread_text.h"

namespace zorvane::last_error {

void Clear() {
  if (std::string* text = ThisThreadText()) text->clear();
}

void Set(std::string text) {
  if (std::string* current = ThisThreadText()) *current = std::move(text);
}

void SetIfEmpty(std::string text) {
  std::string* current = ThisThreadText();
  if (current != nullptr && current->empty()) *current = std::move(text);
}

const char* Text() {
  const std::string* text = ThisThreadText();
  return text != nullptr ? text->c_str() : "";
}

}  // namespace zorvane::last_error
