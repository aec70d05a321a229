/*
 * Converts UTF-16 text with the system's iconv in a single call, all or nothing. The text is
 * measured, converted into a buffer sized for the worst case and copied out at its real length;
 * failures after the null check record an error for the caller.
 */
#include "printer/text/TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "util/debug_log.h"
#include "util/last_error.h"

namespace zorvane::text {
namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "char16_t text is handed to iconv as UTF-16LE");

// Closes the conversion descriptor on every path.
struct IconvCloser {
  iconv_t descriptor;
  ~IconvCloser() { iconv_close(descriptor); }
};

}  // namespace

std::optional<std::string> ConvertFromUtf16(const char16_t* text, const char* targetEncoding) {
  // Null arguments return nothing without recording a failure.
  if (text == nullptr || targetEncoding == nullptr) return std::nullopt;

  const iconv_t descriptor = iconv_open(targetEncoding, kSourceEncoding);
  if (descriptor == reinterpret_cast<iconv_t>(-1)) {
    last_error::Set(ErrorCode::kNotSupported,
                    std::string("no converter from UTF-16 to ") + targetEncoding);
    return std::nullopt;
  }
  // Created only after the descriptor is known to be valid, so iconv_close is not called on the
  // error value.
  IconvCloser closer{descriptor};

  size_t units = 0;
  while (text[units] != 0)
    ++units;
  // The terminator is not counted, so it does not reach the output. Three units give 6 source
  // bytes and a capacity of 16.
  const size_t sourceBytes = 2 * units;

  // Four bytes per UTF-16 code unit holds every target encoding; the whole text is converted
  // in one call.
  const size_t capacity = 4 * units + 4;
  // The nothrow form returns null when memory runs out, which the check below turns into a
  // recorded failure.
  std::unique_ptr<char[]> output(new (std::nothrow) char[capacity]());
  if (!output) {
    last_error::Set(ErrorCode::kOutOfMemory, "out of memory");
    return std::nullopt;
  }

  // iconv's interface takes a non-const input pointer, though it does not write to the text.
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text));
  size_t inLeft = sourceBytes;
  char* out = output.get();
  size_t outLeft = capacity;
  if (iconv(descriptor, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
    // Saved at once, since the debug output could overwrite errno.
    const int error = errno;
    debug::Printf("iconv failed to convert str from %s to %s. errno %d\r\n", kSourceEncoding,
                  targetEncoding, error);
    last_error::Set(ErrorCode::kConversionFailed,
                    std::string("the text cannot be converted to ") + targetEncoding +
                        (error == EILSEQ ? ": a character has no form in it" : ""));
    return std::nullopt;
  }
  if (inLeft != 0) {
    debug::Printf("iconv incomplete convert str from %s to %s. srcbyteslen:%d inbytesleft: %d",
                  kSourceEncoding, targetEncoding, static_cast<int>(sourceBytes),
                  static_cast<int>(inLeft));
    last_error::Set(ErrorCode::kConversionFailed,
                    std::string("the text cannot be converted to ") + targetEncoding);
    return std::nullopt;
  }
  try {
    // iconv lowered outLeft by what it wrote: three ASCII characters to GBK leave 13 of 16, giving
    // a length of 3.
    return std::string(output.get(), capacity - outLeft);
  } catch (const std::bad_alloc&) {
    last_error::Set(ErrorCode::kOutOfMemory, "out of memory");
    return std::nullopt;
  }
}

}  // namespace zorvane::text
