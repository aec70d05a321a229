#include "handle/PortEvents.h"

namespace zorvane {

PortEventLists& PortEvents() {
  static auto* lists = new PortEventLists;  // detached threads may raise events until exit
  return *lists;
}

}  // namespace zorvane
