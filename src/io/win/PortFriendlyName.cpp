#include "io/win/PortFriendlyName.h"

namespace zorvane {

bool PortNameFromFriendlyName(const std::string& friendlyName, const char* marker,
                              std::string& portName) {
  const size_t open = friendlyName.find(marker);
  if (open == std::string::npos) return false;
  const size_t markerLength = std::char_traits<char>::length(marker);
  const size_t close = friendlyName.find(')', open + markerLength);
  // The ")" must lie more than markerLength characters after the "(": at least one character
  // follows the letters of the marker.
  if (close == std::string::npos || close <= open + markerLength) return false;
  portName = friendlyName.substr(open + 1, close - open - 1);
  return true;
}

}  // namespace zorvane
