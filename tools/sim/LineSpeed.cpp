#include "LineSpeed.h"

#include "io/linux/SerialLine.h"

namespace zorvane::sim {

uint32_t HostLineSpeed(int masterFd) {
  serial_line::LineFlags line;
  return serial_line::Read(masterFd, line) ? line.ospeed : 0;
}

}  // namespace zorvane::sim
