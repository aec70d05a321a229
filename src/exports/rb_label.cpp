// Label-mode exports: each builds one command of the label printer's own set and writes it
// with one call through the handle's label printer. Nothing is kept in the library.
#include <optional>
#include <string>
#include <string_view>

#include "exports/ImageArguments.h"
#include "exports/PosCommandExport.h"
#include "printer/image/ImagePipeline.h"
#include "printer/image/PixelFormats.h"
#include "printer/label/LabelCommands.h"
#include "printer/text/TextEncoding.h"

using namespace zorvane;

namespace {

// `build()` returns the command, or nullopt when there is nothing to send (the builder said why).
template <typename Build>
int SendLabelCommand(RB_HANDLE handle, Build&& build) noexcept {
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    const std::optional<Command> command = build();
    if (!command)
      return Failed(0, "the label command cannot be built from these arguments",
                    ErrorCode::kBadArgument);
    return Outcome(h.LabelPrinter().SendCommand(*command), kCommandNotSent,
                   ErrorCode::kWriteFailed);
  });
}

// For builders that yield a command every time. Wrapping the result in a filled optional lets them
// share SendLabelCommand without reaching its branch for a missing command.
template <typename Build>
int SendBuiltLabelCommand(RB_HANDLE handle, Build&& build) noexcept {
  return SendLabelCommand(handle, [&] { return std::optional<Command>(build()); });
}

// Shared body of the five UTF-16 text exports, which differ only in the encoding name they pass.
// The text is converted first and the command is built from the converted bytes, so a failed
// conversion sends nothing. The null check comes before the handle is used.
int DrawConvertedText(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3, int32_t p4,
                      const char16_t* text, const char* encoding) {
  if (text == nullptr) return Refused(0, "text is null");
  // The return type is spelled out because the lambda returns both std::nullopt and a command, and
  // the compiler cannot deduce one type from the two.
  return SendLabelCommand(handle, [&]() -> std::optional<Command> {
    const auto bytes = text::ConvertFromUtf16(text, encoding);
    if (!bytes) return std::nullopt;
    return label::TextCommand(x, y, p3, p4, *bytes);
  });
}

// Method codes are checked before any image work; a bad one sends nothing.
template <typename MakeBitmap>
int DrawImage(RB_HANDLE handle, int32_t x, int32_t y, int32_t binarization, int32_t compression,
              MakeBitmap&& makeBitmap) {
  const auto method = image::BinarizationFromCode(binarization);
  if (!method) return Refused(0, "unknown binarisation method");
  const auto form = label::LabelImageCompressionFromCode(compression);
  if (!form) return Refused(0, "unknown compression method");
  return SendLabelCommand(handle, [&]() -> std::optional<Command> {
    const std::optional<image::Bitmap> bitmap = makeBitmap(*method);
    if (!bitmap) {
      last_error::SetIfEmpty(ErrorCode::kBadData, "the image cannot be read or sized");
      return std::nullopt;
    }
    auto command = label::ImageCommand(x, y, *bitmap, *form);
    if (!command)
      last_error::SetIfEmpty(ErrorCode::kConversionFailed,
                             "the image cannot be coded for the label command");
    return command;
  });
}

}  // namespace

extern "C" {

// Shares LabelModeCommand with RB_Label_DisableLabelMode; only the flag differs.
int RB_Label_EnableLabelMode(RB_HANDLE handle) {
  return SendBuiltLabelCommand(handle, [] { return label::LabelModeCommand(true); });
}

int RB_Label_DisableLabelMode(RB_HANDLE handle) {
  return SendBuiltLabelCommand(handle, [] { return label::LabelModeCommand(false); });
}

int RB_Label_CalibrateLabel(RB_HANDLE handle) {
  return SendBuiltLabelCommand(handle, [] { return label::CalibrateCommand(); });
}

int RB_Label_FeedLabel(RB_HANDLE handle) {
  return SendBuiltLabelCommand(handle, [] { return label::FeedLabelCommand(); });
}

// The order of calls is the caller's job: the page commands and the draw commands go out in the
// order the exports are called, and no record of an open page is kept here. Position, size and
// rotation reach the builder unchanged.
int RB_Label_PageBegin(RB_HANDLE handle, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t rotation) {
  return SendBuiltLabelCommand(
      handle, [&] { return label::PageBeginCommand(x, y, width, height, rotation); });
}

int RB_Label_PagePrint(RB_HANDLE handle, int32_t print_parameter) {
  return SendBuiltLabelCommand(handle, [&] { return label::PagePrintCommand(print_parameter); });
}

// No conversion is done here, so the caller supplies bytes already in the encoding the printer is
// set to. The text ends at its first zero byte; RB_Label_DrawTextInBytes takes a length instead.
int RB_Label_DrawText(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3, int32_t p4,
                      const char* text) {
  if (text == nullptr) return Refused(0, "text is null");
  return SendBuiltLabelCommand(handle, [&] { return label::TextCommand(x, y, p3, p4, text); });
}

// With an explicit length the data needs no terminator and may contain zero bytes. A length of 0
// is accepted as empty text, but a null pointer is refused even then.
int RB_Label_DrawTextInBytes(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3, int32_t p4,
                             const void* data, int32_t length) {
  if (data == nullptr || length < 0) return Refused(0, "data is null or its length negative");
  // The view copies nothing and points into the caller's buffer, which must stay unchanged until
  // the call returns. The check above has ruled out negative lengths, which the cast would turn
  // into huge ones.
  const std::string_view bytes(static_cast<const char*>(data), static_cast<size_t>(length));
  return SendBuiltLabelCommand(handle, [&] { return label::TextCommand(x, y, p3, p4, bytes); });
}

int RB_Label_DrawTextInGBK(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3, int32_t p4,
                           const char16_t* text) {
  return DrawConvertedText(handle, x, y, p3, p4, text, text::kGBK);
}

int RB_Label_DrawTextInBIG5(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3, int32_t p4,
                            const char16_t* text) {
  return DrawConvertedText(handle, x, y, p3, p4, text, text::kBIG5);
}

int RB_Label_DrawTextInEUCKR(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3, int32_t p4,
                             const char16_t* text) {
  return DrawConvertedText(handle, x, y, p3, p4, text, text::kEUCKR);
}

int RB_Label_DrawTextInShiftJIS(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3, int32_t p4,
                                const char16_t* text) {
  return DrawConvertedText(handle, x, y, p3, p4, text, text::kShiftJIS);
}

// UTF-8 goes through the conversion too, because the input is UTF-16.
int RB_Label_DrawTextInUTF8(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3, int32_t p4,
                            const char16_t* text) {
  return DrawConvertedText(handle, x, y, p3, p4, text, text::kUTF8);
}

int RB_Label_DrawBarcode(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3,
                         int32_t readable_text_position, int32_t p5, int32_t p6, int32_t p7,
                         const char* data) {
  if (data == nullptr) return Refused(0, "data is null");
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    // The label command has no field for the readable text; the receipt command sets it. Only
    // the label command's result counts.
    (void)SendWhole(h.PosPrinter(), receipt::Build(receipt::Code::kBarcodeReadableTextPosition,
                                                   readable_text_position));
    last_error::Clear();
    return Outcome(h.LabelPrinter().SendCommand(label::BarcodeCommand(x, y, p3, p5, p6, p7, data)),
                   kCommandNotSent, ErrorCode::kWriteFailed);
  });
}

// The text ends at its first zero byte. Data that contains zeros has to go through
// RB_Label_DrawQRCodeInBytes.
int RB_Label_DrawQRCode(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3, int32_t p4, int32_t p5,
                        int32_t p6, const char* text) {
  if (text == nullptr) return Refused(0, "text is null");
  return SendBuiltLabelCommand(handle,
                               [&] { return label::QrCodeCommand(x, y, p3, p4, p5, p6, text); });
}

// Follows the rules of RB_Label_DrawTextInBytes: length 0 passes, while a null pointer or a
// negative length is refused before the handle is used.
int RB_Label_DrawQRCodeInBytes(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3, int32_t p4,
                               int32_t p5, int32_t p6, const void* data, int32_t length) {
  if (data == nullptr || length < 0) return Refused(0, "data is null or its length negative");
  const std::string_view bytes(static_cast<const char*>(data), static_cast<size_t>(length));
  return SendBuiltLabelCommand(handle,
                               [&] { return label::QrCodeCommand(x, y, p3, p4, p5, p6, bytes); });
}

// Repeats the conversion step of DrawConvertedText instead of calling it, because that helper ends
// in a text command and this one needs a QR code command.
int RB_Label_DrawQRCodeInUTF8(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3, int32_t p4,
                              int32_t p5, int32_t p6, const char16_t* text) {
  if (text == nullptr) return Refused(0, "text is null");
  return SendLabelCommand(handle, [&]() -> std::optional<Command> {
    const auto bytes = text::ConvertFromUtf16(text, text::kUTF8);
    // An empty optional makes SendLabelCommand report failure without sending, so no QR code with
    // partial content is printed.
    if (!bytes) return std::nullopt;
    return label::QrCodeCommand(x, y, p3, p4, p5, p6, *bytes);
  });
}

int RB_Label_DrawPDF417Code(RB_HANDLE handle, int32_t x, int32_t y, int32_t p3, int32_t p4,
                            int32_t p5, int32_t p6, int32_t p7, const char* text) {
  if (text == nullptr) return Refused(0, "text is null");
  return SendBuiltLabelCommand(
      handle, [&] { return label::Pdf417Command(x, y, p3, p4, p5, p6, p7, text); });
}

// Takes two end points, whereas RB_Label_DrawRect and RB_Label_DrawBox take a position and a size.
// A line from x 10 to x 110 is passed as x0 10 and x1 110, not as a width of 100.
int RB_Label_DrawLine(RB_HANDLE handle, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                      int32_t line_width, int32_t colour) {
  return SendBuiltLabelCommand(
      handle, [&] { return label::LineCommand(x0, y0, x1, y1, line_width, colour); });
}

int RB_Label_DrawRect(RB_HANDLE handle, int32_t x, int32_t y, int32_t width, int32_t height,
                      int32_t colour) {
  return SendBuiltLabelCommand(handle,
                               [&] { return label::RectCommand(x, y, width, height, colour); });
}

// Differs from RB_Label_DrawRect by border_width, which stands before colour. Both are int32_t, so
// swapping them compiles without an error.
int RB_Label_DrawBox(RB_HANDLE handle, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t border_width, int32_t colour) {
  return SendBuiltLabelCommand(
      handle, [&] { return label::BoxCommand(x, y, width, height, border_width, colour); });
}

// The data is an encoded image, so no source size, stride or pixel format is asked for; the target
// size goes to the image code along with the bytes. Checks run in order: the data first, then the
// two method codes in DrawImage, then the handle.
int RB_Label_DrawImageFromData(RB_HANDLE handle, int32_t x, int32_t y, int32_t target_width,
                               int32_t target_height, const void* data, int32_t data_size,
                               int32_t binarization_method, int32_t compression_method) {
  if (data == nullptr || data_size <= 0) return Refused(0, "image data is null or empty");
  return DrawImage(handle, x, y, binarization_method, compression_method,
                   [&](image::Binarization method) {
                     return image::EncodedImageToBitmap(static_cast<const uint8_t*>(data),
                                                        static_cast<size_t>(data_size),
                                                        target_width, target_height, method);
                   });
}

int RB_Label_DrawImageFromFile(RB_HANDLE handle, int32_t x, int32_t y, int32_t target_width,
                               int32_t target_height, const char* path, int32_t binarization_method,
                               int32_t compression_method) {
  if (path == nullptr) return Refused(0, "path is null");
  return DrawImage(handle, x, y, binarization_method, compression_method,
                   [&](image::Binarization method) {
                     // The file is read only when DrawImage calls this lambda, so an unknown
                     // method code is refused without touching the file.
                     return image::ImageFileToBitmap(path, target_width, target_height, method);
                   });
}

int RB_Label_DrawImageFromPixels(RB_HANDLE handle, int32_t x, int32_t y, const void* pixels,
                                 int32_t data_size, int32_t width, int32_t height, int32_t stride,
                                 int32_t pixel_format, int32_t binarization_method,
                                 int32_t compression_method) {
  if (pixels == nullptr || data_size <= 0) return Refused(0, "pixels are null or empty");
  return DrawImage(handle, x, y, binarization_method, compression_method,
                   [&](image::Binarization method) {
                     const image::PixelSource source{static_cast<const uint8_t*>(pixels),
                                                     static_cast<size_t>(data_size),
                                                     width,
                                                     height,
                                                     stride,
                                                     pixel_format};
                     auto bitmap = image::PixelsToBitmap(source, method);
                     if (!bitmap) SayWhyPixelsFail(width, height, stride, pixel_format, data_size);
                     return bitmap;
                   });
}

}  // extern "C"
