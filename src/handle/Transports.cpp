#include "handle/Transports.h"

#include <deque>
#include <mutex>

#include "io/enum/NameList.h"

namespace zorvane {
namespace {

struct TransportTable {
  TransportTable() {
    for (TransportDescriptor& entry : BuiltInTransports())
      entries.push_back(std::move(entry));
  }
  std::mutex mutex;
  std::deque<TransportDescriptor> entries;  // a deque: adding moves no entry
};

TransportTable& Table() {
  // Never destroyed: a reader thread may still ask while the process ends.
  static TransportTable* table = new TransportTable;
  return *table;
}

}  // namespace

const TransportDescriptor* FindTransport(PortType type) {
  TransportTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  for (const TransportDescriptor& entry : table.entries) {
    if (entry.type == type) return &entry;
  }
  return nullptr;
}

bool AddTransport(TransportDescriptor descriptor) {
  if (descriptor.type == kPortTypeNone || !descriptor.newPort) return false;
  TransportTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  for (const TransportDescriptor& entry : table.entries) {
    if (entry.type == descriptor.type) return false;
  }
  table.entries.push_back(std::move(descriptor));
  return true;
}

int32_t ListTransportNames(PortType type, char* nameList, int32_t listSize, int32_t* neededSize) {
  const TransportDescriptor* transport = FindTransport(type);
  if (transport == nullptr || !transport->newEnumerator) {
    return NameListWriter(nameList, listSize).Finish(neededSize);
  }
  return transport->newEnumerator()->Enumerate(nameList, listSize, neededSize);
}

}  // namespace zorvane
