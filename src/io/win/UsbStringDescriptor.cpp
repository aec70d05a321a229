/*
 * Checks the answer to a string descriptor request and takes the UTF-16 text out of it. The text
 * is left alone unless every check passes.
 */
#include "io/win/UsbStringDescriptor.h"

namespace zorvane {
namespace {

constexpr uint8_t kStringDescriptorType = 3;

}  // namespace

bool StringFromDescriptorAnswer(const uint8_t* answer, size_t returned, std::u16string& text) {
  if (answer == nullptr || returned < kDescriptorRequestHeaderSize + 2) return false;
  const uint8_t* descriptor = answer + kDescriptorRequestHeaderSize;
  const size_t length = descriptor[0];
  // The length byte counts its own two-byte head, so 10 means four units, and 2 gives an empty
  // text with success.
  if (descriptor[1] != kStringDescriptorType || length < 2 || length % 2 != 0 ||
      returned != length + kDescriptorRequestHeaderSize) {
    return false;
  }
  text.clear();
  for (size_t i = 2; i + 1 < length; i += 2) {
    // Units arrive low byte first: 0x41 0x00 is 'A'.
    const auto unit = static_cast<char16_t>(descriptor[i] | (descriptor[i + 1] << 8));
    if (unit == u'\0') break;  // the system's own copy would end here too
    text.push_back(unit);
  }
  return true;
}

}  // namespace zorvane
