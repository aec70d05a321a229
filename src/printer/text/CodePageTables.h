// The printer's single-byte code pages as tables: the character of every byte from 0x80 up
// (the lower half is ASCII in each of them), with the number of the printer's table that the
// code-page command (1B 74 n) selects. Generated data; the order is the order in which the
// automatic choice tries them.
#pragma once

#include <cstdint>

namespace zorvane::text {

struct CodePageTable {
  int32_t number;        // 437, 850, ... as people name the code page
  int32_t printerTable;  // n of 1B 74 n
  char32_t upper[128];   // the character of byte 0x80 + i; 0 where the byte has none
};

inline constexpr int kCodePageCount = 9;
extern const CodePageTable kCodePageTables[kCodePageCount];

}  // namespace zorvane::text
