/*
 * Data that IsTruncatedBmp flags is refused outright, so stb_image never gets to decode it;
 * otherwise the bitmap reader goes first and stb_image sees only what that declines.
 */
#include "printer/image/ImageDecoder.h"

#include "printer/image/BmpReader.h"
#include "printer/image/StbDecoder.h"

namespace zorvane::image {

std::optional<ImageInfo> ProbeImageSize(const uint8_t* data, size_t size) {
  if (IsTruncatedBmp(data, size)) return std::nullopt;
  if (auto info = ProbeBmp(data, size)) return info;
  return ProbeWithStb(data, size);
}

std::optional<RgbImage> DecodeImage(const uint8_t* data, size_t size) {
  if (IsTruncatedBmp(data, size)) return std::nullopt;
  if (auto image = DecodeBmp(data, size)) return image;
  return DecodeWithStb(data, size);
}

}  // namespace zorvane::image
