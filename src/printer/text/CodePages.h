// Text in the printer's single-byte code pages: the code points of a text go out in one table
// that holds every one of them, chosen automatically (the first of the tables, in their order,
// that holds the whole text) or given by the caller. A text no table can carry is refused,
// naming the character.
#pragma once

#include <optional>
#include <string>

#include "printer/text/CodePageTables.h"

namespace zorvane::text {

// The code page people call `number` (437, 1252, ...); null when the printer has none.
const CodePageTable* FindCodePage(int32_t number);

// "437, 850, ...", in the order of the automatic choice.
std::string CodePageNumbers();

// "'€' (U+20AC)": how failure texts name a character (control characters by number only).
std::string NameCharacter(char32_t code);

struct CodePageText {
  const CodePageTable* page = nullptr;  // null: ASCII only, which every table holds
  std::string bytes;
};

// The code points in `forced`, or when it is null in the first table that holds them all (no
// table for ASCII text). Nothing, with the failure recorded (a text naming the first character
// that cannot be printed), when no table can carry the text.
std::optional<CodePageText> ToCodePage(const std::u32string& codes, const CodePageTable* forced);

// The bytes that print `text`: the code-page command (1B 74 n) when a table was chosen, then
// the text's bytes.
std::string CodePageCommand(const CodePageText& text);

}  // namespace zorvane::text
