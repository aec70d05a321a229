#include "printer/KTPrinter.h"

#include <limits>

namespace zorvane {
namespace {

bool WriteWhole(KTIOHolder& holder, const uint8_t* data, size_t length, uint32_t timeoutMs) {
  if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  const auto expected = static_cast<int32_t>(length);
  return holder.Write(data, expected, timeoutMs) == expected;
}

}  // namespace

bool KTPrinter::SendCommand(const uint8_t* data, int32_t length) {
  if (length < 0 || (data == nullptr && length > 0)) return false;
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
