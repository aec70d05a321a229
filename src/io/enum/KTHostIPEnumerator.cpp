/*
 * Filters this machine's interface addresses and writes them as text into the caller's name list.
 */
#include "io/enum/KTHostIPEnumerator.h"

#include <algorithm>
#include <vector>

#include "io/SocketAddress.h"
#include "io/enum/NameList.h"
#include "util/text.h"

namespace zorvane {

int32_t KTHostIPEnumerator::Enumerate(char* nameList, int32_t listSize, int32_t* neededSize) {
  NameListWriter writer(nameList, listSize);
  std::vector<uint32_t> listed;
  for (const socket_address::InterfaceAddress& item : socket_address::InterfaceAddresses()) {
    if (!item.up || item.loopback) continue;
    // Checked before the writer sees the address, because each added name raises the needed size,
    // even one that does not fit.
    if (std::find(listed.begin(), listed.end(), item.address) != listed.end()) continue;
    listed.push_back(item.address);
    writer.Add(FormatIPv4(item.address));
  }
  return writer.Finish(neededSize);
}

}  // namespace zorvane
