// Reads an image file whole, for the in-memory decoders.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace zorvane::image {

// The file's whole content; nullopt when it cannot be opened, is empty, or cannot be read
// completely.
std::optional<std::vector<uint8_t>> ReadImageFile(const char* path);

}  // namespace zorvane::image
