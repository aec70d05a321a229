#include "printer/image/JbigCodec.h"

#ifndef ZORVANE_WITH_JBIG
#define ZORVANE_WITH_JBIG 1
#endif

#if ZORVANE_WITH_JBIG

// JBIG-KIT's header declares C functions without saying so.
extern "C" {
#include <jbig85.h>
}

#include <cstring>

#include "printer/image/CheckedSize.h"

namespace zorvane::image {
namespace {

// JBIG-KIT's defaults, written out: the stripe height and the largest adaptive-template offset.
constexpr unsigned long kStripeLines = 128;
constexpr int kMaxTemplateOffset = 127;

struct EncodeSink {
  uint8_t* out;
  size_t capacity;
  size_t total = 0;
  size_t copied = 0;
};

void CollectEncoded(unsigned char* start, size_t length, void* context) {
  auto& sink = *static_cast<EncodeSink*>(context);
  if (sink.out != nullptr && sink.capacity - sink.copied >= length && sink.copied == sink.total) {
    std::memcpy(sink.out + sink.copied, start, length);
    sink.copied += length;
  }
  sink.total += length;
}

struct DecodeSink {
  uint8_t* out = nullptr;  // null while counting
  size_t capacity = 0;
  size_t total = 0;
  size_t copied = 0;
  unsigned long lines = 0;
  size_t limit = 0;  // decoded bytes beyond which decoding stops
};

int CollectLine(const jbg85_dec_state* /*state*/, unsigned char* start, size_t length,
                unsigned long /*y*/, void* context) {
  auto& sink = *static_cast<DecodeSink*>(context);
  if (sink.limit - sink.total < length) return 1;  // interrupts the decoder: too large
  if (sink.out != nullptr && sink.capacity - sink.copied >= length) {
    std::memcpy(sink.out + sink.copied, start, length);
    sink.copied += length;
  }
  sink.total += length;
  ++sink.lines;
  return 0;
}

// One decoding pass. True when the whole entity decoded without error.
bool RunDecoder(const uint8_t* data, size_t size, DecodeSink& sink, unsigned long& width,
                unsigned long& height) {
  unsigned char lineBuffer[kJbigDecoderLineBuffer];
  jbg85_dec_state state;
  jbg85_dec_init(&state, lineBuffer, sizeof lineBuffer, CollectLine, &sink);
  size_t consumed = 0;
  // The decoder does not write to its input; its interface is older than const.
  int result = jbg85_dec_in(&state, const_cast<unsigned char*>(data), size, &consumed);
  if (result == JBG_EAGAIN) result = jbg85_dec_end(&state);
  width = jbg85_dec_getwidth(&state);
  height = jbg85_dec_getheight(&state);
  return result == JBG_EOK && sink.lines == height;
}

}  // namespace

size_t EncodeJbig(const Bitmap& bitmap, uint32_t width, uint8_t* out, size_t capacity,
                  size_t* copied) {
  EncodeSink sink{out, out == nullptr ? 0 : capacity};
  jbg85_enc_state state;
  jbg85_enc_init(&state, width, bitmap.height, CollectEncoded, &sink);
  jbg85_enc_options(&state, 0, kStripeLines, kMaxTemplateOffset);
  // The encoder only reads the lines; its interface is older than const.
  auto* bits = const_cast<unsigned char*>(bitmap.bits.data());
  for (uint32_t y = 0; y < bitmap.height; ++y) {
    unsigned char* line = bits + y * bitmap.rowBytes;
    unsigned char* previous = y >= 1 ? line - bitmap.rowBytes : nullptr;
    unsigned char* beforePrevious = y >= 2 ? previous - bitmap.rowBytes : nullptr;
    jbg85_enc_lineout(&state, line, previous, beforePrevious);
  }
  if (copied != nullptr) *copied = sink.copied;
  return sink.total;
}

std::optional<std::vector<uint8_t>> EncodeJbig(const Bitmap& bitmap, uint32_t width) {
  if (width == 0 || bitmap.height == 0 || BitmapRowBytes(width) > bitmap.rowBytes)
    return std::nullopt;
  const size_t length = EncodeJbig(bitmap, width, nullptr, 0, nullptr);
  std::vector<uint8_t> entity(length);
  size_t copied = 0;
  if (EncodeJbig(bitmap, width, entity.data(), entity.size(), &copied) != length ||
      copied != length)
    return std::nullopt;
  return entity;
}

std::optional<JbigImage> DecodeJbig(const uint8_t* data, size_t size, bool wantBits) {
  if (data == nullptr || size == 0) return std::nullopt;
  // The decoded image may be no larger than the pipeline's limit.
  const size_t limit = kMaxImagePixels / 8;
  DecodeSink counting;
  counting.limit = limit;
  unsigned long width = 0, height = 0;
  if (!RunDecoder(data, size, counting, width, height)) return std::nullopt;
  if (width == 0 || height == 0 || width > UINT32_MAX || height > UINT32_MAX) return std::nullopt;
  if (!IsWorkableImageSize(width, height) || counting.total % height != 0) return std::nullopt;

  JbigImage image;
  image.width = static_cast<uint32_t>(width);
  image.height = static_cast<uint32_t>(height);
  image.rowBytes = counting.total / height;
  if (image.rowBytes < BitmapRowBytes(image.width)) return std::nullopt;
  if (!wantBits) return image;

  image.bits.resize(counting.total);
  DecodeSink storing;
  storing.out = image.bits.data();
  storing.capacity = image.bits.size();
  storing.limit = limit;
  if (!RunDecoder(data, size, storing, width, height) || storing.copied != counting.total)
    return std::nullopt;
  return image;
}

}  // namespace zorvane::image

#else  // !ZORVANE_WITH_JBIG

// Built without JBIG-KIT (ZORVANE_WITH_JBIG=OFF, which keeps the library under the LGPL): every
// JBIG entity fails, and the failure text says why.
#include "util/last_error.h"

namespace zorvane::image {
namespace {

void SayJbigIsMissing() {
  last_error::Set(ErrorCode::kNotSupported,
                  "JBIG compression is not available: the library was built without JBIG-KIT "
                  "(ZORVANE_WITH_JBIG=OFF)");
}

}  // namespace

size_t EncodeJbig(const Bitmap& /*bitmap*/, uint32_t /*width*/, uint8_t* /*out*/,
                  size_t /*capacity*/, size_t* copied) {
  SayJbigIsMissing();
  if (copied != nullptr) *copied = 0;
  return 0;
}

std::optional<std::vector<uint8_t>> EncodeJbig(const Bitmap& /*bitmap*/, uint32_t /*width*/) {
  SayJbigIsMissing();
  return std::nullopt;
}

std::optional<JbigImage> DecodeJbig(const uint8_t* /*data*/, size_t /*size*/, bool /*wantBits*/) {
  SayJbigIsMissing();
  return std::nullopt;
}

}  // namespace zorvane::image

#endif  // ZORVANE_WITH_JBIG
