// The receipt raster-image exports: an encoded image in memory or in a file, or raw pixels,
// sent as one command stream in one write. Nothing is sent when any step fails.
#include <optional>
#include <vector>

#include "exports/ImageArguments.h"
#include "exports/PosCommandExport.h"
#include "printer/image/RasterCommands.h"
#include "printer/image/RasterImageCommands.h"

using namespace zorvane;

namespace {

// The method codes and the handle are checked before any image work, so a bad one costs
// nothing.
template <typename Build>
int BuildAndSend(RB_HANDLE handle, int32_t binarization, int32_t compression,
                 Build&& build) noexcept {
  if (const char* problem = BinarizationProblem(binarization)) return Refused(0, problem);
  if (!image::RasterCompressionFromCode(compression)) {
    return Refused(0, "unknown compression method");
  }
  return WithHandle(handle, 0, [&](KTPortHandle& h) {
    const std::optional<std::vector<uint8_t>> command = build();
    if (!command) return Failed(0, "the image cannot be read, sized or coded", ErrorCode::kBadData);
    return Outcome(h.PosPrinter().SendCommand(*command), kCommandNotSent, ErrorCode::kWriteFailed);
  });
}

}  // namespace

extern "C" {

int RB_Pos_PrintRasterImageFromData(RB_HANDLE handle, int32_t target_width, int32_t target_height,
                                    const void* data, int32_t data_size,
                                    int32_t binarization_method, int32_t compression_method) {
  return BuildAndSend(handle, binarization_method, compression_method, [&] {
    return image::RasterCommandFromData(target_width, target_height, data, data_size,
                                        binarization_method, compression_method);
  });
}

int RB_Pos_PrintRasterImageFromFile(RB_HANDLE handle, int32_t target_width, int32_t target_height,
                                    const char* path, int32_t binarization_method,
                                    int32_t compression_method) {
  return BuildAndSend(handle, binarization_method, compression_method, [&] {
    return image::RasterCommandFromFile(target_width, target_height, path, binarization_method,
                                        compression_method);
  });
}

int RB_Pos_PrintRasterImageFromPixels(RB_HANDLE handle, const void* pixels, int32_t data_size,
                                      int32_t width, int32_t height, int32_t stride,
                                      int32_t pixel_format, int32_t binarization_method,
                                      int32_t compression_method) {
  return BuildAndSend(handle, binarization_method, compression_method, [&] {
    auto command =
        image::RasterCommandFromPixels(pixels, data_size, width, height, stride, pixel_format,
                                       binarization_method, compression_method);
    if (!command) SayWhyPixelsFail(width, height, stride, pixel_format, data_size);
    return command;
  });
}

}  // extern "C"
