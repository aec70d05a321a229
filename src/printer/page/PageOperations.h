// Page mode through the receipt command object: the page area and direction (remembered for
// layout), and elements placed by the layout rule. Each element is measured from one snapshot
// of the handle's layout settings, its position resolved inside the page area, the print
// position moved there and the element sent with the ordinary receipt command.
#pragma once

#include <cstdint>
#include <string_view>

#include "printer/CommandSink.h"
#include "printer/KTPosLayoutSettings.h"
#include "printer/image/ImageTypes.h"

namespace zorvane::page {

bool SetPageArea(CommandSink& sink, PosLayoutStore& layout, int32_t x, int32_t y, int32_t width,
                 int32_t height);
bool SetDrawDirection(CommandSink& sink, PosLayoutStore& layout, int32_t direction);

// Movement unit, page mode, the area, direction 0, then the text and barcode settings layout
// depends on back to their defaults, so that printer and layout agree. Stops at the first
// command that fails.
bool SelectPageModeEx(CommandSink& sink, PosLayoutStore& layout, int32_t horizontalUnit,
                      int32_t verticalUnit, int32_t x, int32_t y, int32_t width, int32_t height);

// Text bytes as they are, measured as UTF-8; text that is not UTF-8 is placed at the caller's
// position unchanged.
bool DrawText(CommandSink& sink, PosLayoutStore& layout, int32_t x, int32_t y,
              std::string_view text);
// UTF-16 text measured as it is and sent converted to `encoding` (text::kGBK ...).
bool DrawEncodedText(CommandSink& sink, PosLayoutStore& layout, int32_t x, int32_t y,
                     const char16_t* text, const char* encoding);
bool DrawBarcode(CommandSink& sink, PosLayoutStore& layout, int32_t x, int32_t y, int32_t type,
                 std::string_view data);
bool DrawQrCode(CommandSink& sink, PosLayoutStore& layout, int32_t x, int32_t y, int32_t version,
                int32_t errorCorrectionLevel, const char* data);
// The bitmap in the graphics-buffer form; its bottom row is what y positions. Only the image
// command's result counts, not the position commands'.
bool DrawBitmap(CommandSink& sink, PosLayoutStore& layout, int32_t x, int32_t y,
                const image::Bitmap& bitmap);
bool DrawRect(CommandSink& sink, PosLayoutStore& layout, int32_t x, int32_t y, int32_t width,
              int32_t height, int32_t colour);
bool DrawBox(CommandSink& sink, PosLayoutStore& layout, int32_t x, int32_t y, int32_t width,
             int32_t height, int32_t border, int32_t colour);

}  // namespace zorvane::page
