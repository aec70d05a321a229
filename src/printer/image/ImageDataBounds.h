// What an encoded image must at least hold for the size its header declares, and what its
// decoding may cost. stb_image takes a header's word for the image size: it reads zeros past
// the end of short data and allocates the declared image (and for some formats several
// times that) before it looks at the data, so a few bytes that claim 10000 x 10000 pixels
// would be "decoded" into a blank picture and cost gigabytes. These checks run on the header
// alone, before the decoder is called.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zorvane::image {

// The most memory decoding one image through stb_image may take (its own buffers and the
// 3-component result), as estimated from the format and the declared size.
inline constexpr uint64_t kMaxDecodeBytes = uint64_t{512} << 20;

// Empty when `size` bytes of this data can hold a `width` x `height` image of its format and
// decoding it stays within kMaxDecodeBytes; otherwise why not, as a failure text. For
// compressed formats the bound is the best compression the format allows (a cut-off
// compressed image is still caught by the decoder or by the end-marker checks).
std::string StbImageDataProblem(const uint8_t* data, size_t size, uint32_t width, uint32_t height);

}  // namespace zorvane::image
