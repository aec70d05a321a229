// The handle-less JBIG exports: raw pixels to a JBIG entity (its length, its bytes) and an
// entity back to its size or to 32-bit pixels.
#include <climits>

#include "exports/ExportGuard.h"
#include "exports/ImageArguments.h"
#include "printer/image/JbigCodec.h"
#include "printer/image/JbigPixels.h"

using namespace zorvane;

namespace {

// Compresses raw pixels to JBIG and decodes JBIG again, with all buffers owned by the caller. Both
// compress exports pack their arguments with Source, make the same codec call and narrow the
// length with AsResult; the length export is called first to size the buffer for the other. The
// decode exports check their input, decode, and report the size through SetSize.
image::PixelSource Source(const void* pixels, int32_t size, int32_t width, int32_t height,
                          int32_t stride, int32_t format) {
  // A size of zero or less becomes 0, since casting -1 straight to size_t would give an enormous
  // length.
  return {static_cast<const uint8_t*>(pixels),
          size > 0 ? static_cast<size_t>(size) : 0,
          width,
          height,
          stride,
          format};
}

// A length for the 32-bit result; 0 (with the reason) when there is none or it does not fit.
int32_t AsResult(size_t length) {
  if (length == 0)
    return Failed(0, "the pixels cannot be compressed (arguments or capacity)",
                  ErrorCode::kBadArgument);
  if (length > static_cast<size_t>(INT32_MAX))
    return Failed(0, "the JBIG data exceeds 2 GiB", ErrorCode::kLimitReached);
  return static_cast<int32_t>(length);
}

// Either pointer may be null, so a caller can ask for one dimension alone.
void SetSize(int32_t* width, int32_t* height, uint32_t w, uint32_t h) {
  if (width != nullptr) *width = static_cast<int32_t>(w);
  if (height != nullptr) *height = static_cast<int32_t>(h);
}

}  // namespace

extern "C" {

int32_t RB_Image_GetCompressToJBIGDataLength(const void* pixels, int32_t data_size, int32_t width,
                                             int32_t height, int32_t stride, int32_t pixel_format,
                                             int32_t binarization_method) {
  return Guarded(0, [&] {
    if (const char* problem = BinarizationProblem(binarization_method)) return Refused(0, problem);
    const size_t length =
        image::CompressPixelsToJbig(Source(pixels, data_size, width, height, stride, pixel_format),
                                    binarization_method, nullptr, 0);
    if (length == 0) {
      if (pixels == nullptr || data_size <= 0) return Refused(0, "pixels are null or empty");
      SayWhyPixelsFail(width, height, stride, pixel_format, data_size);
    }
    return AsResult(length);
  });
}

int32_t RB_Image_GetCompressToJBIGDataBytes(const void* pixels, int32_t data_size, int32_t width,
                                            int32_t height, int32_t stride, int32_t pixel_format,
                                            int32_t binarization_method, uint8_t* buffer,
                                            int32_t capacity) {
  if (buffer == nullptr || capacity <= 0) return Refused(0, "buffer is null or its capacity 0");
  return Guarded(0, [&] {
    if (const char* problem = BinarizationProblem(binarization_method)) return Refused(0, problem);
    return AsResult(
        image::CompressPixelsToJbig(Source(pixels, data_size, width, height, stride, pixel_format),
                                    binarization_method, buffer, static_cast<size_t>(capacity)));
  });
}

int RB_Image_DecodeImageSizeFromJBIGData(const void* data, int32_t data_size, int32_t* width,
                                         int32_t* height) {
  SetSize(width, height, 0, 0);
  if (data == nullptr || data_size <= 0) return Refused(0, "JBIG data is null or empty");
  return Guarded(0, [&] {
    const auto decoded =
        image::DecodeJbig(static_cast<const uint8_t*>(data), static_cast<size_t>(data_size), false);
    if (!decoded)
      return Failed(0, "the data is not a JBIG entity that can be decoded", ErrorCode::kBadData);
    SetSize(width, height, decoded->width, decoded->height);
    return 1;
  });
}

int RB_Image_DecodeRGBAImageFromJBIGData(const void* data, int32_t data_size, uint32_t white,
                                         uint32_t black, uint32_t* pixels, int32_t* width,
                                         int32_t* height) {
  SetSize(width, height, 0, 0);
  if (data == nullptr || data_size <= 0 || pixels == nullptr) {
    return Refused(0, "JBIG data or pixels are null, or the data is empty");
  }
  return Guarded(0, [&] {
    uint32_t w = 0, h = 0;
    if (!image::DecodeJbigToColours(static_cast<const uint8_t*>(data),
                                    static_cast<size_t>(data_size), white, black, pixels, w, h))
      return Failed(0, "the data is not a JBIG entity that can be decoded", ErrorCode::kBadData);
    SetSize(width, height, w, h);
    return 1;
  });
}

}  // extern "C"
