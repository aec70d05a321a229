// Size arithmetic for images whose dimensions come from callers and files. Every product and
// sum that sizes a buffer goes through these helpers, so a lying header or an absurd argument
// becomes a clean failure instead of a wrapped size and an out-of-bounds write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zorvane::image {

// The largest image (in pixels) the pipeline works on at any stage. A thermal printer prints
// a few thousand dots across; this leaves room for large source photographs that are scaled
// down, and keeps the worst-case working memory (8 bytes per pixel for error diffusion) near
// one gigabyte.
inline constexpr uint64_t kMaxImagePixels = uint64_t{1} << 27;

inline std::optional<size_t> CheckedMul(size_t a, size_t b) {
  size_t result = 0;
  if (__builtin_mul_overflow(a, b, &result)) return std::nullopt;
  return result;
}

inline std::optional<size_t> CheckedMul(size_t a, size_t b, size_t c) {
  const auto ab = CheckedMul(a, b);
  if (!ab) return std::nullopt;
  return CheckedMul(*ab, c);
}

inline std::optional<size_t> CheckedAdd(size_t a, size_t b) {
  size_t result = 0;
  if (__builtin_add_overflow(a, b, &result)) return std::nullopt;
  return result;
}

// True when a width x height image is within kMaxImagePixels (and both are above 0).
inline bool IsWorkableImageSize(uint64_t width, uint64_t height) {
  if (width == 0 || height == 0) return false;
  if (width > kMaxImagePixels || height > kMaxImagePixels) return false;
  return width * height <= kMaxImagePixels;
}

// Bytes of a row of `width` one-bit dots.
inline size_t BitmapRowBytes(uint32_t width) {
  return (static_cast<size_t>(width) + 7) / 8;
}

}  // namespace zorvane::image
