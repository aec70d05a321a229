// A one-dimensional symbol as modules: a string of '1' (bar) and '0' (space) at a unit width of
// one pixel, starting with the first bar of the start pattern. Wide elements of the two-width
// symbologies are three modules.
#pragma once

#include <string>
#include <string_view>

namespace zorvane::barcode {

using Modules = std::string;

// Appends elements given as widths in modules, alternately bar and space, starting with a bar
// ("2112" appends 11 0 1 00).
void AppendWidths(Modules& modules, std::string_view widths);

// Appends a two-width pattern: one letter per element, alternately bar and space starting with
// a bar, '1' wide (three modules) and '0' narrow (one).
void AppendNarrowWide(Modules& modules, std::string_view pattern);

// Appends a narrow space (the gap between characters of the discrete symbologies).
inline void AppendNarrowSpace(Modules& modules) {
  modules.push_back('0');
}

inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

inline bool AllDigits(std::string_view text) {
  for (const char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

}  // namespace zorvane::barcode
