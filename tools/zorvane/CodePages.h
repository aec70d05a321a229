// The printer's single-byte character tables: text comes in as UTF-8 and goes out in one table
// that holds every character of it, selected on the printer with the code-page command
// (1B 74 n). The table numbers are those of the common receipt printers (and of the previews).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zvtool {

struct CodePage {
  int number;            // 437, 850, ... as the user names it
  int32_t printerTable;  // n of 1B 74 n
  const char* iconvName;
};

// In the order the automatic choice tries them.
extern const std::vector<CodePage> kCodePages;

// The code page named `number`; null when there is none.
const CodePage* FindCodePage(int number);

// "437, 850, ..." for messages.
std::string CodePageNumbers();

struct CodePageText {
  const CodePage* page = nullptr;  // null: ASCII only, good in every table, nothing to select
  std::string bytes;
};

// Converts UTF-8 `text` to one code page: `forced` when given, else the first of kCodePages that
// holds every character. False with `error` naming the first character that cannot be printed
// (or the bytes that are not UTF-8).
bool ToCodePage(const std::string& text, const CodePage* forced, CodePageText& out,
                std::string& error);

// "'€' (U+20AC)": how messages name a character.
std::string NameCharacter(char32_t code);

}  // namespace zvtool
