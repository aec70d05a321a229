/*
 * Maps each way a text conversion can fail to an error code and message, with the iconv details of
 * a refused text going to the debug channel.
 */
#include "printer/text/ConversionReport.h"

#include <cerrno>
#include <string>

#include "printer/text/TextEncoding.h"
#include "util/debug_log.h"
#include "util/last_error.h"

namespace zorvane::text {

void ReportNoConverter(const char* target) {
  last_error::Set(ErrorCode::kNotSupported, std::string("no converter from UTF-16 to ") + target);
}

// The error number is passed in because later calls may change errno, so callers must save it at
// once. Only EILSEQ adds the reason to the message; EINVAL gets the general wording.
void ReportFailedConversion(const char* target, int error) {
  debug::Printf("iconv failed to convert str from %s to %s. errno %d\r\n", kSourceEncoding, target,
                error);
  last_error::Set(ErrorCode::kConversionFailed,
                  std::string("the text cannot be converted to ") + target +
                      (error == EILSEQ ? ": a character has no form in it" : ""));
}

void ReportIncompleteConversion(const char* target, size_t sourceBytes, size_t bytesLeft) {
  debug::Printf("iconv incomplete convert str from %s to %s. srcbyteslen:%d inbytesleft: %d",
                kSourceEncoding, target, static_cast<int>(sourceBytes),
                static_cast<int>(bytesLeft));
  last_error::Set(ErrorCode::kConversionFailed,
                  std::string("the text cannot be converted to ") + target);
}

void ReportOutOfMemory() {
  last_error::Set(ErrorCode::kOutOfMemory, "out of memory");
}

}  // namespace zorvane::text
