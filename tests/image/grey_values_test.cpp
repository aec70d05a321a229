// The grey of colour pixels is the same in every build: IEEE double arithmetic, each product
// and each sum rounded to double, as the x86-64 builds compute it. The reference here does that
// arithmetic with integers, so it holds whatever the processor's floating point does (the x87
// unit of a 32-bit build keeps 80-bit intermediates and gets, for instance, 254 for white).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "printer/image/GreyConversion.h"
#include "support/MemoryBufferHandle.h"
#include "zorvane/zorvane.h"

namespace zorvane::image {
namespace {

using test::MemoryBufferHandle;

// A positive double or zero as mantissa x 2^exponent; a value that is not zero has a mantissa
// of exactly 53 bits, as a normal double does.
struct ExactDouble {
  uint64_t mantissa;
  int exponent;
};

constexpr int kMantissaBits = 53;

int BitLength(uint64_t value) {
  int bits = 0;
  for (; value != 0; value >>= 1)
    ++bits;
  return bits;
}

ExactDouble FromDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>(bits >> 52) & 0x7FF;
  if (biased == 0) return {0, 0};  // zero (the weights have no subnormals)
  return {(bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52), biased - 1075};
}

// Rounds mantissa x 2^exponent to 53 bits, to nearest with ties to even. The lowest bit of a
// mantissa that was cut before may stand for everything cut (a sticky bit).
ExactDouble Round(uint64_t mantissa, int exponent) {
  if (mantissa == 0) return {0, 0};
  const int extra = BitLength(mantissa) - kMantissaBits;
  if (extra <= 0) return {mantissa << -extra, exponent + extra};
  const uint64_t dropped = mantissa & ((uint64_t{1} << extra) - 1);
  const uint64_t half = uint64_t{1} << (extra - 1);
  uint64_t kept = mantissa >> extra;
  if (dropped > half || (dropped == half && (kept & 1) != 0)) ++kept;
  if (BitLength(kept) > kMantissaBits) return {kept >> 1, exponent + extra + 1};
  return {kept, exponent + extra};
}

// A double times a byte value: the exact product has at most 61 bits.
ExactDouble Times(ExactDouble weight, int value) {
  return Round(weight.mantissa * static_cast<uint64_t>(value), weight.exponent);
}

// The sum of two such values with three bits below the larger one's last (guard, round and a
// sticky bit for whatever the smaller one loses in the shift), enough to round exactly.
ExactDouble Plus(ExactDouble a, ExactDouble b) {
  if (a.mantissa == 0) return b;
  if (b.mantissa == 0) return a;
  if (a.exponent < b.exponent) std::swap(a, b);
  const int shift = a.exponent - b.exponent;
  const uint64_t larger = a.mantissa << 3;
  uint64_t smaller = b.mantissa << 3;
  if (shift >= 64) {
    smaller = 1;
  } else if (shift > 0) {
    const bool lost = (smaller & ((uint64_t{1} << shift) - 1)) != 0;
    smaller = (smaller >> shift) | (lost ? 1 : 0);
  }
  return Round(larger + smaller, a.exponent - 3);
}

// The integer part of a value below 2^63.
uint64_t Truncated(ExactDouble value) {
  if (value.exponent >= 0) return value.mantissa << value.exponent;
  return value.exponent <= -64 ? 0 : value.mantissa >> -value.exponent;
}

// 0.299 x R + 0.587 x G + 0.114 x B in double arithmetic, fraction dropped, for every byte
// value of each channel.
class ReferenceGrey {
 public:
  ReferenceGrey() {
    const ExactDouble red = FromDouble(0.299), green = FromDouble(0.587), blue = FromDouble(0.114);
    for (int value = 0; value < 256; ++value) {
      red_[value] = Times(red, value);
      green_[value] = Times(green, value);
      blue_[value] = Times(blue, value);
    }
  }

  uint8_t operator()(int r, int g, int b) const {
    return static_cast<uint8_t>(Truncated(Plus(Plus(red_[r], green_[g]), blue_[b])));
  }

 private:
  ExactDouble red_[256], green_[256], blue_[256];
};

TEST(GreyValues, TheReferenceRoundsAsDoublesDo) {
  // The three weights as doubles sum to a little less than 1: for white the exact sum of the
  // products is 255 - 1.06e-14, which double arithmetic rounds to 255 (80-bit intermediates
  // keep it below: 254); for (1, 1, 1) the doubles' sum is 0.9999999999999999.
  const ReferenceGrey grey;
  EXPECT_EQ(grey(255, 255, 255), 255);
  EXPECT_EQ(grey(1, 1, 1), 0);
  EXPECT_EQ(grey(255, 0, 0), 76);
  EXPECT_EQ(grey(0, 255, 0), 149);
  EXPECT_EQ(grey(0, 0, 255), 29);
  EXPECT_EQ(grey(0, 0, 0), 0);
}

TEST(GreyValues, EveryColourGetsTheGreyOfDoubleArithmetic) {
  // Every colour once: 4096 x 4096 pixels, R, G, B the bytes of the pixel's number.
  constexpr uint32_t kColours = 1u << 24;
  RgbImage image{4096, 4096, std::vector<uint8_t>(kColours * 3)};
  for (uint32_t colour = 0; colour < kColours; ++colour) {
    image.pixels[colour * 3] = static_cast<uint8_t>(colour >> 16);
    image.pixels[colour * 3 + 1] = static_cast<uint8_t>(colour >> 8);
    image.pixels[colour * 3 + 2] = static_cast<uint8_t>(colour);
  }
  const GreyImage grey = ToGrey(image);
  ASSERT_EQ(grey.pixels.size(), kColours);
  const ReferenceGrey reference;
  size_t pixelMismatches = 0, imageMismatches = 0;
  for (uint32_t colour = 0; colour < kColours; ++colour) {
    const uint8_t r = image.pixels[colour * 3], g = image.pixels[colour * 3 + 1],
                  b = image.pixels[colour * 3 + 2];
    const uint8_t expected = reference(r, g, b), single = GreyOf(r, g, b);
    if (single != expected && pixelMismatches++ < 5)
      ADD_FAILURE() << "GreyOf(" << int{r} << ", " << int{g} << ", " << int{b}
                    << ") = " << int{single} << ", doubles give " << int{expected};
    if (grey.pixels[colour] != expected && imageMismatches++ < 5)
      ADD_FAILURE() << "ToGrey of (" << int{r} << ", " << int{g} << ", " << int{b}
                    << ") = " << int{grey.pixels[colour]} << ", doubles give " << int{expected};
  }
  EXPECT_EQ(pixelMismatches, 0u) << "of " << kColours << " colours";
  EXPECT_EQ(imageMismatches, 0u) << "of " << kColours << " colours";
}

TEST(GreyValues, AWhitePictureInEveryColourFormatPrintsNoDot) {
  // 48 x 48 white pixels; opaque where the format has alpha. The reference is an empty 1-bit
  // picture of the same size, whose stream holds no dot by construction.
  constexpr int32_t kSide = 48;
  const struct {
    int32_t format, bytesPerPixel;
  } formats[] = {{3, 1}, {4, 3}, {5, 3}, {6, 4}, {7, 4}, {8, 4}, {9, 4}};
  const std::vector<uint8_t> noDots(kSide / 8 * kSide, 0);
  for (const int32_t method : {0, 1, 2}) {
    MemoryBufferHandle empty;
    ASSERT_EQ(RB_Pos_PrintRasterImageFromPixels(empty.get(), noDots.data(),
                                                static_cast<int32_t>(noDots.size()), kSide, kSide,
                                                kSide / 8, 1, method, 0),
              1);
    for (const auto& format : formats) {
      const std::vector<uint8_t> white(size_t{kSide} * kSide * format.bytesPerPixel, 255);
      MemoryBufferHandle port;
      ASSERT_EQ(RB_Pos_PrintRasterImageFromPixels(
                    port.get(), white.data(), static_cast<int32_t>(white.size()), kSide, kSide,
                    kSide * format.bytesPerPixel, format.format, method, 0),
                1);
      // The commands are the same; any difference is in the raster bits, so bits count dots.
      const std::vector<uint8_t> bytes = port.Bytes(), expected = empty.Bytes();
      ASSERT_EQ(bytes.size(), expected.size());
      size_t dots = 0;
      for (size_t i = 0; i < bytes.size(); ++i)
        for (uint8_t extra = bytes[i] & ~expected[i]; extra != 0; extra &= extra - 1)
          ++dots;
      EXPECT_EQ(bytes, expected) << dots << " dots, format " << format.format << ", method "
                                 << method;
    }
  }
}

}  // namespace
}  // namespace zorvane::image
