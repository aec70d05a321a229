/*
 * Pads outgoing data to whole blocks in a newly allocated buffer that the caller owns.
 */
#include "io/KTFilter.h"

#include <cstring>

namespace zorvane {

FilteredBuffer KTFilter_ByteAlignment::Transform(const uint8_t* data, int32_t length,
                                                 int32_t* outputLength) {
  if (outputLength != nullptr) *outputLength = 0;
  if (data == nullptr || length <= 0 || alignment_ == 0) return nullptr;

  // Rounds up in 64 bits so that the sum cannot overflow: with alignment 64, 65 bytes need 2
  // blocks (128 bytes) and 64 bytes stay 64.
  const uint64_t blocks = (static_cast<uint64_t>(length) + alignment_ - 1) / alignment_;
  const uint64_t padded = blocks * alignment_;
  if (padded > INT32_MAX) return nullptr;

  FilteredBuffer out(static_cast<uint8_t*>(std::malloc(padded)));
  if (!out) return nullptr;
  // Fills the whole buffer first; the copy then overwrites the front, leaving fill bytes only in
  // the tail.
  std::memset(out.get(), padByte_, padded);
  std::memcpy(out.get(), data, static_cast<size_t>(length));
  if (outputLength != nullptr) *outputLength = static_cast<int32_t>(padded);
  return out;
}

}  // namespace zorvane
