/*
 * Makes a test image and collects bytes from library calls and from files. The image is put
 * together in memory through little-endian helpers and written in one go, while library calls run
 * against a memory buffer whose content is handed back. The wait for a file's size sleeps on
 * inotify events and measures the file again after each wake.
 */
#include "PrintFixtures.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "support/MemoryBufferHandle.h"

namespace zorvane::test {
namespace {

// Low byte first, as BMP stores its numbers: 0x0102 goes out as 02 01.
void Put16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8 & 0xFF));
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

size_t FileSize(const std::string& path) {
  struct stat info = {};
  return stat(path.c_str(), &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
}

}  // namespace

void WriteHalfBlackBmp(const std::string& path, int width, int height) {
  // Rows are padded to a multiple of four bytes: a width of 3 has 9 bytes of pixels and takes 12.
  const uint32_t rowSize = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t pixelBytes = rowSize * static_cast<uint32_t>(height);
  std::string bmp = "BM";
  Put32(bmp, 54 + pixelBytes);
  Put32(bmp, 0);
  Put32(bmp, 54);
  Put32(bmp, 40);
  Put32(bmp, static_cast<uint32_t>(width));
  Put32(bmp, static_cast<uint32_t>(height));
  Put16(bmp, 1);
  Put16(bmp, 24);
  Put32(bmp, 0);
  Put32(bmp, pixelBytes);
  Put32(bmp, 2835);
  Put32(bmp, 2835);
  Put32(bmp, 0);
  Put32(bmp, 0);
  for (int y = 0; y < height; ++y) {
    std::string row;
    // The halving rounds down, so an odd column goes to the white side: a width of 5 gives 2 black
    // and 3 white pixels.
    for (int x = 0; x < width; ++x)
      row.append(3, x < width / 2 ? '\0' : '\xff');
    row.resize(rowSize, '\0');
    bmp += row;
  }
  std::ofstream(path, std::ios::binary) << bmp;
}

std::vector<uint8_t> BytesOfCalls(const std::function<void(RB_HANDLE)>& calls) {
  const zorvane::test::MemoryBufferHandle buffer(64 << 20);
  if (buffer.get() == nullptr) return {};
  calls(buffer.get());
  return buffer.Bytes();
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool WaitForFileSize(const std::string& path, size_t size, int timeoutMs) {
  // Woken by every change of the file; the deadline bounds the wait.
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch < 0) return false;
  // The watch is set before the first size check, so a write that falls between the two still
  // wakes the poll.
  inotify_add_watch(watch, path.c_str(), IN_MODIFY | IN_CLOSE_WRITE);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool done = FileSize(path) >= size;
  while (!done) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd p{watch, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) > 0) {
      char events[4096];
      // Reads until the non-blocking descriptor has no more events; any left behind would make the
      // next poll return at once.
      while (read(watch, events, sizeof events) > 0) {
      }
    }
    done = FileSize(path) >= size;
  }
  close(watch);
  return done;
}

}  // namespace zorvane::test
