/*
 * Sends receipt commands and, once a command was accepted whole, writes its arguments to the
 * layout store that page layout measures from. A failed send returns before the store is touched.
 */
#include "printer/receipt/ReceiptOperations.h"

namespace zorvane::receipt {

bool Send(CommandSink& sink, PosLayoutStore& layout, Code code, int32_t value) {
  if (!SendWhole(sink, Build(code, value))) return false;
  // A code whose table row names no field skips the update and still counts as a success.
  if (const auto remembered = RememberedSetting(code)) {
    layout.Update([&](KTPosLayoutSettings& settings) { settings.*remembered = value; });
  }
  return true;
}

bool SetTextScale(CommandSink& sink, PosLayoutStore& layout, int32_t widthScale,
                  int32_t heightScale) {
  if (!SendWhole(sink, TextScaleCommand(widthScale, heightScale))) return false;
  layout.Update([&](KTPosLayoutSettings& settings) {
    settings.textWidthScale = widthScale;
    settings.textHeightScale = heightScale;
  });
  return true;
}

bool SetKanjiCharSpacing(CommandSink& sink, PosLayoutStore& layout, int32_t leftSpacing,
                         int32_t rightSpacing) {
  if (!SendWhole(sink, KanjiCharSpacingCommand(leftSpacing, rightSpacing))) return false;
  layout.Update([&](KTPosLayoutSettings& settings) {
    settings.kanjiCharLeftSpacing = leftSpacing;
    settings.kanjiCharRightSpacing = rightSpacing;
  });
  return true;
}

bool SetUnderline(CommandSink& sink, int32_t underline) {
  // Both results are kept in variables because joining the calls with && would skip the second
  // write when the first failed.
  const bool singleByteSent = SendWhole(sink, Build(Code::kUnderline, underline));
  const bool multiByteSent = SendWhole(sink, Build(Code::kMultiByteUnderline, underline));
  return singleByteSent && multiByteSent;
}

}  // namespace zorvane::receipt
