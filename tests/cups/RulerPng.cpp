/*
 * Draws black bars into a bitmap, has zvrender write it as a PNG, then reads the file back,
 * splices in a pHYs chunk and writes it again. Bar positions and the chunk both use 203 dpi, so
 * change them together or the bars print at the wrong size.
 */
#include "cups/RulerPng.h"

#include <cmath>
#include <cstdint>

#include "ReceiptRenderer.h"
#include "support/TempDir.h"

namespace zorvane::test::cups {
namespace {

constexpr double kDotsPerMm = 203 / 25.4;
constexpr size_t kSignatureAndHeader = 8 + 25;  // the PNG signature, then the IHDR chunk

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // applies without a branch.
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The pHYs chunk: 203 dpi in both directions, as pixels per metre.
std::string PhysChunk() {
  const uint32_t perMetre = static_cast<uint32_t>(std::lround(203 / 0.0254));
  std::string body = "pHYs";
  PutBigEndian(body, perMetre);
  PutBigEndian(body, perMetre);
  body.push_back(1);  // the unit is the metre
  std::string chunk;
  // The length counts only the data, 4 + 4 + 1 bytes; the CRC also covers the type.
  PutBigEndian(chunk, 9);
  chunk += body;
  PutBigEndian(chunk, Crc32(body));
  return chunk;
}

}  // namespace

// With a 5 mm margin, 10 mm gives 5 x 7.992 = 39.96, so dot 40; left of the margin it is negative.
int DotOfMm(double mm, double marginMm) {
  return static_cast<int>(std::lround((mm - marginMm) * kDotsPerMm));
}

bool MakeRulerPng(const std::string& path, int dots, double marginMm,
                  const std::vector<double>& barsMm, std::string& error) {
  zvrender::Bitmap picture;
  picture.width = dots;
  // Taller than wide: CUPS' image filters turn a landscape picture to fit a portrait page.
  picture.height = dots * 5 / 4;
  picture.dots.assign(static_cast<size_t>(picture.width) * picture.height, 0);
  // Bars fill rows 80 to 199, so `dots` must be at least 160 (200 rows).
  const int top = static_cast<int>(std::lround(10 * kDotsPerMm));
  const int height = static_cast<int>(std::lround(15 * kDotsPerMm));
  const int width = static_cast<int>(std::lround(kDotsPerMm));
  for (double mm : barsMm) {
    const int left = DotOfMm(mm, marginMm);
    for (int y = top; y < top + height; ++y)
      for (int x = left; x < left + width && x < dots; ++x)
        if (x >= 0) picture.dots[static_cast<size_t>(y) * dots + x] = 1;
  }
  if (!zvrender::WritePng(picture, path, &error)) return false;
  std::string png = ReadWholeFile(path);
  if (png.size() < kSignatureAndHeader || png.compare(12, 4, "IHDR") != 0) {
    error = "the PNG written has no IHDR chunk first";
    return false;
  }
  // PNG requires pHYs before the image data.
  png.insert(kSignatureAndHeader, PhysChunk());
  WriteWholeFile(path, png);
  return true;
}

}  // namespace zorvane::test::cups
