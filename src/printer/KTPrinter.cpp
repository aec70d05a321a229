/*
 * Sends printer commands through the attached port, one write per command, and turns the byte
 * count that comes back into success or a recorded error. The SendCommand overloads differ only in
 * how they take the bytes and which time-out they pass on; all of them end in WriteWhole. A
 * partial write is not resumed, so after a failure the port may already have taken the start of
 * the command.
 */
#include "printer/KTPrinter.h"

#include <limits>
#include <string>

#include "util/last_error.h"

namespace zorvane {
namespace {

// A transport that knows why a write failed (a time-out, a full memory buffer) has said so
// already; otherwise the count tells what happened.
bool WriteWhole(KTIOHolder& holder, const uint8_t* data, size_t length, uint32_t timeoutMs) {
  if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    last_error::Set(ErrorCode::kBadArgument, "the command is too long for one write");
    return false;
  }
  const auto expected = static_cast<int32_t>(length);
  const int32_t written = holder.Write(data, expected, timeoutMs);
  if (written == expected) return true;
  // Looked at only after a failed write, to tell a missing port from one that refused or cut the
  // data.
  if (holder.GetIO() == nullptr) {
    last_error::SetIfEmpty(ErrorCode::kPortClosed, "no port is attached to the printer");
  } else if (written < 0) {
    last_error::SetIfEmpty(ErrorCode::kWriteFailed, "the port refused the write");
  } else {
    last_error::SetIfEmpty(ErrorCode::kWriteFailed, "short write: the port took " +
                                                        std::to_string(written) + " of " +
                                                        std::to_string(expected) + " bytes");
  }
  return false;
}

}  // namespace

bool KTPrinter::SendCommand(const uint8_t* data, int32_t length) {
  // Null with length 0 passes as an empty command. A negative length must stop here, since the
  // cast to size_t would make it huge.
  if (length < 0 || (data == nullptr && length > 0)) {
    last_error::Set(ErrorCode::kBadArgument, "command bytes are null or their length negative");
    return false;
  }
  return WriteWhole(*this, data, static_cast<size_t>(length), writeTimeoutMs_);
}

bool KTPrinter::SendCommand(const std::vector<uint8_t>& command) {
  return WriteWhole(*this, command.data(), command.size(), writeTimeoutMs_);
}

bool KTPrinter::SendCommand(std::string_view bytes) {
  return WriteWhole(*this, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                    writeTimeoutMs_);
}

bool KTIOSettingPackage::SendCommand(const std::vector<uint8_t>& command) {
  return WriteWhole(*this, command.data(), command.size(), kWriteTimeoutMs);
}

}  // namespace zorvane
