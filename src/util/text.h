// Text helpers shared across the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zorvane {

// Copies `text` into a fixed-size field, truncating to size - 1 bytes and always terminating.
// A null text stores the empty string.
void CopyBounded(char* field, size_t fieldSize, const char* text);

template <size_t N>
void CopyBounded(char (&field)[N], const char* text) {
  CopyBounded(field, N, text);
}

// The dotted quad of an IPv4 address in network byte order (its first byte in memory first).
std::string FormatIPv4(uint32_t address);

// Converts a zero-terminated UTF-16 name or path to the library's narrow form (UTF-8).
// Unpaired surrogates become U+FFFD. Returns false for a null name.
bool WideToNarrow(const char16_t* wide, std::string& narrow);

}  // namespace zorvane
