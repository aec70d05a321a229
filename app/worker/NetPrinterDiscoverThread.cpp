#include "NetPrinterDiscoverThread.h"

#include "zorvane/zorvane.h"

namespace {

QString Text(const char* text) {
  return text != nullptr ? QString::fromUtf8(text) : QString();
}

}  // namespace

NetPrinterDiscoverThread::NetPrinterDiscoverThread(QObject* parent, uint32_t searchTimeoutMs)
    : QThread(parent), searchTimeoutMs_(searchTimeoutMs) {}

NetPrinterDiscoverThread::~NetPrinterDiscoverThread() {
  // A search still running ends within tens of milliseconds once asked to.
  setStopFlag(1);
  wait();
}

void NetPrinterDiscoverThread::setStopFlag(int32_t value) {
  __atomic_store_n(&stopFlag_, value, __ATOMIC_RELEASE);
}

int32_t NetPrinterDiscoverThread::stopFlag() const {
  return __atomic_load_n(&stopFlag_, __ATOMIC_ACQUIRE);
}

void NetPrinterDiscoverThread::run() {
  RB_Port_EnumNetPrinter(searchTimeoutMs_, &stopFlag_, &NetPrinterDiscoverThread::onPrinterFound,
                         this);
}

void NetPrinterDiscoverThread::onPrinterFound(const char* localIp, const char* mac, const char* ip,
                                              const char* name, void* self) {
  // Runs on the search's receive threads; the emission queues to the receivers' threads.
  emit static_cast<NetPrinterDiscoverThread*>(self)->netPrinterDiscovered(Text(localIp), Text(mac),
                                                                          Text(ip), Text(name));
}
