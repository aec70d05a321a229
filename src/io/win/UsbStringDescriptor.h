// The answer of a hub to a string descriptor request: the 12-byte request header (connection
// index and setup packet) followed by what the device returned. Nothing here needs Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zorvane {

constexpr size_t kDescriptorRequestHeaderSize = 12;

// The string in `answer` (`returned` bytes, header included). Accepted only when the answer
// holds a whole string descriptor: at least its 2-byte head, descriptor type 3, an even
// descriptor length, and exactly that length returned after the header. The text is the
// UTF-16 units after the head (little-endian), up to a zero unit.
bool StringFromDescriptorAnswer(const uint8_t* answer, size_t returned, std::u16string& text);

}  // namespace zorvane
