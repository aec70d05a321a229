// Sheets as PNG files: one grey byte per dot, 0 for a printed dot and 255 for paper.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "ReceiptRenderer.h"

namespace zvrender {

// The dot count must equal width times height because the PNG writer reads that many bytes.
// `error` may be null.
bool WritePng(const Bitmap& sheet, const std::string& path, std::string* error) {
  if (sheet.width <= 0 || sheet.height <= 0 ||
      sheet.dots.size() != static_cast<std::size_t>(sheet.width) * sheet.height) {
    if (error) *error = "the sheet is empty or its size does not match its dots";
    return false;
  }
  std::vector<unsigned char> grey(sheet.dots.size());
  for (std::size_t i = 0; i < grey.size(); ++i)
    grey[i] = sheet.dots[i] ? 0 : 255;
  // Cleared so that an older failure is not reported as this one; if it stays 0, the message names
  // only the path.
  errno = 0;
  // The last argument is the row stride, equal to the width at one byte per dot.
  if (!stbi_write_png(path.c_str(), sheet.width, sheet.height, 1, grey.data(), sheet.width)) {
    if (error) {
      *error = "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : "");
    }
    return false;
  }
  return true;
}

}  // namespace zvrender
