// Receipt commands sent through a command sink, with the layout settings they change: a
// setting is remembered only once the printer port accepted the whole command.
#pragma once

#include <cstdint>

#include "printer/CommandSink.h"
#include "printer/KTPosLayoutSettings.h"
#include "printer/receipt/ReceiptCommands.h"

namespace zorvane::receipt {

bool Send(CommandSink& sink, PosLayoutStore& layout, Code code, int32_t value = 0);

bool SetTextScale(CommandSink& sink, PosLayoutStore& layout, int32_t widthScale,
                  int32_t heightScale);
bool SetKanjiCharSpacing(CommandSink& sink, PosLayoutStore& layout, int32_t leftSpacing,
                         int32_t rightSpacing);

// Single-byte and multi-byte underline: two commands, two writes, both always sent; true only
// when both were accepted completely.
bool SetUnderline(CommandSink& sink, int32_t underline);

}  // namespace zorvane::receipt
