// The pixel size of a PNG or JPEG file, read from its header (the PNG IHDR chunk, the JPEG
// start-of-frame segment) before anything is decoded, so that a picture prints at its own
// size and a file that is not one is refused before the printer is touched.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zorvane::printerapp {

struct PictureSize {
  int width = 0;
  int height = 0;
};

// False for data that is not a PNG or JPEG with a positive size.
bool ReadPictureSize(const uint8_t* data, size_t size, PictureSize& out);

}  // namespace zorvane::printerapp
