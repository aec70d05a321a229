// Raw pixels to a JBIG entity and a JBIG entity to 32-bit pixels, for the handle-less JBIG
// calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "printer/image/PixelFormats.h"

namespace zorvane::image {

// Converts the pixels (any format, any binarisation method) and encodes them at exactly the
// caller's width. With `out` null it only measures. Returns the entity's length when it was
// measured or copied whole into `out`, else 0; `out` is not touched when the entity does not
// fit into `capacity`.
size_t CompressPixelsToJbig(const PixelSource& source, int32_t binarization, uint8_t* out,
                            size_t capacity);

// Writes width x height values, `black` where a dot is set and `white` elsewhere, row after
// row. False (and nothing written to `out`) when the entity does not decode.
bool DecodeJbigToColours(const uint8_t* data, size_t size, uint32_t white, uint32_t black,
                         uint32_t* out, uint32_t& width, uint32_t& height);

}  // namespace zorvane::image
