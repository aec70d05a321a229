// Transformations applied to outgoing data before the transport writes it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace zorvane {

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};
using FilteredBuffer = std::unique_ptr<uint8_t[], FreeDeleter>;

class KTFilter {
 public:
  virtual ~KTFilter() = default;
  // Returns the transformed copy (null when there is nothing to write or no memory) and
  // stores its length through `outputLength` when that is not null.
  virtual FilteredBuffer Transform(const uint8_t* data, int32_t length, int32_t* outputLength) = 0;
};

// Pads data with a fill byte to a multiple of the alignment (USB printers take whole
// 64-byte packets).
class KTFilter_ByteAlignment : public KTFilter {
 public:
  FilteredBuffer Transform(const uint8_t* data, int32_t length, int32_t* outputLength) override;

  void SetAlignment(uint32_t alignment) { alignment_ = alignment; }
  uint32_t GetAlignment() const { return alignment_; }
  void SetPadByte(uint8_t padByte) { padByte_ = padByte; }
  uint8_t GetPadByte() const { return padByte_; }

 private:
  uint32_t alignment_ = 1;
  uint8_t padByte_ = 0;
};

}  // namespace zorvane
