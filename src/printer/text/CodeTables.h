// The Windows build's conversion tables: how iconv writes UTF-16 text in each double-byte target
// encoding. Windows has no iconv of its own, so the build generates these tables from the
// build machine's iconv (tools/code_tables/make_code_tables.cpp), the one the Linux build
// converts with; both builds then give the same bytes and refuse the same characters.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zorvane::text {

// First and last code point of a range that an encoding takes without writing anything.
struct SilentRange {
  char32_t first;
  char32_t last;
};

// One encoding's forms of the basic plane. A code point c has a form when bit c % 64 of
// present[c / 64] is set; its form is then forms[formsBefore[c / 64] + the number of set bits
// below it in that word]. A form below 0x100 is one byte, any other is lead byte * 256 + trail
// byte. Supplementary code points have no form, except the silent ones.
struct CodeTable {
  const char* encoding;
  const uint64_t* present;      // 1024 words
  const uint16_t* formsBefore;  // 1024 counts
  const uint16_t* forms;
  const SilentRange* silent;  // sorted
  size_t silentCount;
};

extern const CodeTable kCodeTables[];
extern const size_t kCodeTableCount;

// The form of the basic-plane `codePoint` in `table`, or -1 when it has none.
inline int FormOf(const CodeTable& table, char16_t codePoint) {
  const uint64_t word = table.present[codePoint / 64];
  const uint64_t bit = uint64_t{1} << (codePoint % 64);
  if ((word & bit) == 0) return -1;
  return table.forms[table.formsBefore[codePoint / 64] + __builtin_popcountll(word & (bit - 1))];
}

// Whether the encoding takes the supplementary `codePoint` without writing anything.
inline bool IsSilent(const CodeTable& table, char32_t codePoint) {
  for (size_t i = 0; i < table.silentCount; ++i) {
    if (codePoint >= table.silent[i].first && codePoint <= table.silent[i].last) return true;
  }
  return false;
}

}  // namespace zorvane::text
