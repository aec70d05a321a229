// Grey to one bit per dot. Three methods: ordered dithering with a 16 x 16 threshold matrix,
// a threshold at the image's mean grey, and serpentine error diffusion.
#pragma once

#include <cstdint>
#include <optional>

#include "printer/image/ImageTypes.h"

namespace zorvane::image {

enum class Binarization : int32_t { kOrderedDither = 0, kMeanThreshold = 1, kErrorDiffusion = 2 };

// The method for a caller's code; nullopt for an unknown one.
std::optional<Binarization> BinarizationFromCode(int32_t code);

// The threshold of ordered dithering at row i, column j (both taken modulo 16).
uint8_t DitherThreshold(uint32_t row, uint32_t column);

// A bitmap of (width + 7) / 8 bytes per row; nullopt when the working memory cannot be sized.
std::optional<Bitmap> Binarize(const GreyImage& grey, Binarization method);

}  // namespace zorvane::image
