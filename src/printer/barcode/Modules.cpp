/*
 * Expands element patterns into runs of modules appended to a symbol; each call starts with a bar,
 * so the symbol so far should end in a space.
 */
#include "printer/barcode/Modules.h"

namespace zorvane::barcode {

void AppendWidths(Modules& modules, std::string_view widths) {
  bool bar = true;
  for (const char width : widths) {
    modules.append(static_cast<size_t>(width - '0'), bar ? '1' : '0');
    bar = !bar;
  }
}

void AppendNarrowWide(Modules& modules, std::string_view pattern) {
  bool bar = true;
  for (const char element : pattern) {
    modules.append(element == '1' ? 3 : 1, bar ? '1' : '0');
    bar = !bar;
  }
}

}  // namespace zorvane::barcode
