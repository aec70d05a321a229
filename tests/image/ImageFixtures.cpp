/*
 * Builds image files in memory for tests and runs command-line programs through the shell. Bitmaps
 * are assembled byte by byte with the little-endian helpers, while PNG encoding hands its output
 * to a callback that appends to the caller's vector. JPEG encoding goes through a temporary PPM
 * file and an external encoder, so it depends on the command runner and on the check that the
 * program exists. Encoding failures surface as exceptions, whereas a failed command is reported in
 * its result.
 */
#include "image/ImageFixtures.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace zorvane::test {
namespace {

void PutLE16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Low half first: 0x12345678 is stored as 78 56 34 12.
void PutLE32(std::vector<uint8_t>& out, uint32_t value) {
  PutLE16(out, value & 0xFFFF);
  PutLE16(out, value >> 16);
}

// Callback for stb_image_write, whose context is the output vector. It appends, so output
// delivered in several chunks stays in order.
void Collect(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, uint16_t bits, bool topDown,
                             const std::vector<uint8_t>& indexes, const std::vector<Rgb>& palette,
                             const std::vector<Rgb>& colours) {
  const uint32_t paletteEntries = bits == 24 ? 0 : 1u << bits;
  // BMP rows are padded to a multiple of 4 bytes. Three pixels at 24 bits need 72 bits: (72 + 31)
  // / 32 = 3 words, so 12 bytes, 3 of them padding.
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * bits + 31) / 32 * 4;
  // File header, info header, then 4 bytes per palette entry: 62 for 1 bit, 1078 for 8 bits, 54
  // for 24 bits.
  const uint32_t pixelOffset = 14 + 40 + 4 * paletteEntries;
  const uint32_t fileSize = pixelOffset + rowBytes * static_cast<uint32_t>(height);
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  PutLE32(out, fileSize);
  PutLE32(out, 0);
  PutLE32(out, pixelOffset);
  PutLE32(out, 40);
  PutLE32(out, static_cast<uint32_t>(width));
  // A negative height is how BMP marks rows stored top to bottom.
  PutLE32(out, static_cast<uint32_t>(topDown ? -height : height));
  PutLE16(out, 1);
  PutLE16(out, bits);
  PutLE32(out, 0);  // uncompressed
  PutLE32(out, rowBytes * static_cast<uint32_t>(height));
  PutLE32(out, 2835);
  PutLE32(out, 2835);
  PutLE32(out, paletteEntries);
  PutLE32(out, 0);
  for (uint32_t i = 0; i < paletteEntries; ++i) {
    // A short palette is filled up with black, so the table keeps the size that the pixel offset
    // was computed from.
    const Rgb c = i < palette.size() ? palette[i] : Rgb{0, 0, 0};
    out.insert(out.end(), {c.b, c.g, c.r, 0});
  }
  for (int32_t stored = 0; stored < height; ++stored) {
    // With height 3 and bottom-up storage, the first stored row is y = 2.
    const int32_t y = topDown ? stored : height - 1 - stored;
    // Starts at zero because the 1 and 4 bit cases OR their pixels in, and the padding must be
    // zero too.
    std::vector<uint8_t> row(rowBytes, 0);
    for (int32_t x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      switch (bits) {
        case 1:
          // The leftmost pixel takes the highest bit: x = 9 lands in byte 1, bit 6.
          row[x / 8] |= static_cast<uint8_t>((indexes[i] & 1) << (7 - x % 8));
          break;
        case 4:
          row[x / 2] |= static_cast<uint8_t>((indexes[i] & 15) << (x % 2 == 0 ? 4 : 0));
          break;
        case 8:
          row[x] = indexes[i];
          break;
        default:
          row[3 * x] = colours[i].b;
          row[3 * x + 1] = colours[i].g;
          row[3 * x + 2] = colours[i].r;
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

std::vector<uint8_t> MakePng(int width, int height, int components,
                             const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> out;
  if (stbi_write_png_to_func(Collect, &out, width, height, components, pixels.data(),
                             width * components) == 0)
    throw std::runtime_error("stbi_write_png failed");
  return out;
}

std::vector<uint8_t> MakeJpeg(int width, int height, const std::vector<uint8_t>& rgb, int quality) {
  // libjpeg's cjpeg encodes the fixture: an encoder of its own, free of undefined behaviour.
  if (!HaveTool("cjpeg")) throw std::runtime_error("cjpeg (libjpeg-turbo-progs) is missing");
  // A writable array, since mkstemp replaces the X characters with the name it created.
  char path[] = "/tmp/zorvane-fixture-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) throw std::runtime_error("no temporary file for the JPEG fixture");
  const std::string header =
      "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  // A short write counts as failure; the default result's exit code of -1 then leads to the
  // exception below, after the file is removed.
  const bool written =
      ::write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size()) &&
      ::write(fd, rgb.data(), rgb.size()) == static_cast<ssize_t>(rgb.size());
  ::close(fd);
  const ToolResult result =
      written ? RunTool("cjpeg -quality " + std::to_string(quality) + " " + path) : ToolResult{};
  ::unlink(path);
  if (result.exitCode != 0 || result.output.empty()) throw std::runtime_error("cjpeg failed");
  return std::vector<uint8_t>(result.output.begin(), result.output.end());
}

void WriteRgbaPng(const std::string& path, int width, int height,
                  const std::vector<uint32_t>& pixels) {
  std::vector<uint8_t> bytes;
  bytes.reserve(pixels.size() * 4);
  for (uint32_t p : pixels) {
    // Shifts make the byte order independent of the host: 0xFF0000FF becomes FF 00 00 FF, opaque
    // red.
    bytes.insert(bytes.end(), {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8),
                               static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 24)});
  }
  if (stbi_write_png(path.c_str(), width, height, 4, bytes.data(), width * 4) == 0)
    throw std::runtime_error("cannot write " + path);
}

ToolResult RunTool(const std::string& command) {
  ToolResult result;
#if defined(_WIN32)
  // The independent readers (cjpeg, zbarimg, jbgtopbm) are Linux programs: the cases that
  // need them run in the Linux suite only.
  static_cast<void>(command);
  return result;
#else
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t n = 0;
  // Appending by length keeps zero bytes, which binary output such as a JPEG contains. Reading to
  // the end comes before pclose, which waits for the command to exit.
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    result.output.append(buffer, n);
  const int status = pclose(pipe);
  // A command ended by a signal has no exit status and reports -1, as when popen fails.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
#endif
}

bool HaveTool(const std::string& program) {
  // The shell's own lookup gives exit code 0 when the name resolves. On Windows the runner's
  // result stays at -1, so this is false there.
  return RunTool("command -v " + program + " >/dev/null 2>&1").exitCode == 0;
}

}  // namespace zorvane::test
