// The printer's single-byte code pages as the print command uses them: the library's table of
// code pages and its conversion of UTF-8 text into one of them (RB_Pos_ConvertTextToCodePage),
// with the selection of the table left to the command, which sends it only when it changes.
#pragma once

#include <cstdint>
#include <string>

namespace zvtool {

// True when the library knows the code page `number` (437, 850, ...).
bool IsCodePage(int number);

// "437, 850, ..." for messages, in the order of the automatic choice.
std::string CodePageNumbers();

struct CodePageText {
  int32_t printerTable = -1;  // n of 1B 74 n; -1: ASCII only, good in every table
  std::string bytes;
};

// Converts UTF-8 `text` to one code page: `forced` (a number) when not 0, else the first that
// holds every character. False with `error` naming the first character that cannot be printed
// (or where the text stops being UTF-8), worded to follow "it ", and `code` the failure's
// RB_ERROR_* code: RB_ERROR_BAD_ARGUMENT for text that is not UTF-8 (`forced` is one of the
// code pages), RB_ERROR_CONVERSION_FAILED for a character the code pages lack.
bool ToCodePage(const std::string& text, int forced, CodePageText& out, std::string& error,
                int& code);

// Whether the conversion of UTF-8 `text` that failed with `code` (RB_ERROR_*) failed only for
// want of one code page holding all of it: the automatic choice, a conversion failure, and each
// character in some code page by itself. Such text prints as separate blocks.
bool HeldOnlyApart(const std::string& text, int forced, int code);

}  // namespace zvtool
