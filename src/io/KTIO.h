// The port interface every concrete port derives from (virtually): KTIOBase plus blocking
// operations that run under an overall whole-second deadline.
#pragma once

#include "io/KTIOBase.h"

namespace zorvane {

class KTIO : public virtual KTIOBase {
 public:
  using KTIOBase::Open;
  // Converts the UTF-16 name to the narrow form and opens with it.
  bool Open(const char16_t* wideName);

  // Reads byte by byte until the stop byte (counted) or `length` bytes; negative on a read
  // error; a short count when the deadline passed or the port closed.
  int32_t ReadUntilByte(uint8_t* buffer, int32_t length, uint32_t timeoutMs, uint8_t stopByte);
  // Reads byte by byte until `pattern` has been seen; sets `found`.
  int32_t ReadUntilPattern(uint8_t* buffer, int32_t length, uint32_t timeoutMs,
                           const uint8_t* pattern, int32_t patternLength, bool& found);
  int32_t ReadFully(uint8_t* buffer, int32_t length, uint32_t timeoutMs);
  int32_t WriteFully(const uint8_t* data, int32_t length, uint32_t timeoutMs);
  // Sends the request and waits for a one-byte answer, sending again after every second
  // without one. Returns the byte (0..255), or a negative value.
  int32_t QueryOneByte(const uint8_t* data, int32_t length, uint32_t timeoutMs);
  // Sends the request, then reads `replyLength` bytes.
  int32_t WriteThenRead(const uint8_t* data, int32_t length, uint8_t* reply, int32_t replyLength,
                        uint32_t timeoutMs);
};

}  // namespace zorvane
