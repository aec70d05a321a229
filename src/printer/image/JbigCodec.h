// JBIG1 bi-level image entities through JBIG-KIT's T.85 coder: options 0, stripes of 128
// lines, adaptive-template offsets up to 127, each line coded with the two lines above it as
// context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "printer/image/ImageTypes.h"

namespace zorvane::image {

// Encodes the bitmap's first `width` dots of each row (width may be below 8 x rowBytes) and
// copies the entity into `out` under the fits-completely rule: a chunk of the encoder's output
// is copied only when all of it fits into what is left of `capacity`. Returns the entity's
// full length (also when not everything was copied); `copied` receives the bytes copied.
// With out = nullptr and capacity 0 it only counts.
size_t EncodeJbig(const Bitmap& bitmap, uint32_t width, uint8_t* out, size_t capacity,
                  size_t* copied);

// The entity as a vector of its exact length (a counting pass first, then the copy).
std::optional<std::vector<uint8_t>> EncodeJbig(const Bitmap& bitmap, uint32_t width);

// The line buffer the decoder works in; it holds three lines, which limits the width.
inline constexpr size_t kJbigDecoderLineBuffer = 4096;

struct JbigImage {
  uint32_t width = 0;
  uint32_t height = 0;
  size_t rowBytes = 0;
  std::vector<uint8_t> bits;  // empty when only the size was asked for
};

// Decodes one entity. With `wantBits` false only the size is found (the whole entity is still
// decoded, so a corrupt or truncated one fails). nullopt for data the decoder rejects, a
// truncated entity, a width or height of 0, or an image beyond the pipeline's limit.
std::optional<JbigImage> DecodeJbig(const uint8_t* data, size_t size, bool wantBits);

}  // namespace zorvane::image
