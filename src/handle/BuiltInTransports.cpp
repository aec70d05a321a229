// The library's transports, one descriptor each.
#include <memory>
#include <vector>

#include "handle/Transports.h"
#include "io/KTFileIO.h"
#include "io/KTMemoryIO.h"
#include "io/PlatformFactory.h"

namespace zorvane {

std::vector<TransportDescriptor> BuiltInTransports() {
  using H = HandshakeConnection;
  return {
      {kPortTypeSerial, "serial", H::kSerial, Framing::kStream,
       [] { return std::shared_ptr<KTIO>(platform::NewSerialPort()); },
       [] { return platform::NewComEnumerator(); }},
      {kPortTypeTcp, "TCP", H::kTcp, Framing::kStream,
       [] { return std::shared_ptr<KTIO>(platform::NewTcpPort()); }, nullptr},
      {kPortTypeUsb, "USB", H::kUsb, Framing::kStream,
       [] { return std::shared_ptr<KTIO>(platform::NewUsbPathPort()); },
       [] { return std::unique_ptr<KTEnumerator>(platform::NewUsbVidPidEnumerator()); }},
      {kPortTypeParallel, "parallel", H::kOther, Framing::kStream,
       [] { return std::shared_ptr<KTIO>(platform::NewParallelPort()); },
       [] { return platform::NewLptEnumerator(); }},
      // The firmware protocol over UDP: every datagram is one packet.
      {kPortTypeUdp, "UDP", H::kOther, Framing::kDatagrams,
       [] { return std::shared_ptr<KTIO>(platform::NewUdpPort()); }, nullptr},
      {kPortTypeFile, "file", H::kOther, Framing::kStream,
       [] { return std::shared_ptr<KTIO>(std::make_shared<KTFileIO>()); }, nullptr},
      {kPortTypeMemory, "memory", H::kOther, Framing::kStream,
       [] { return std::shared_ptr<KTIO>(std::make_shared<KTMemoryIO>()); }, nullptr},
      {kPortTypeBtSpp, "Bluetooth", H::kOther, Framing::kStream,
       [] { return std::shared_ptr<KTIO>(platform::NewBtSppPort()); }, nullptr},
      {kPortTypeBtBle, "Bluetooth LE", H::kOther, Framing::kStream,
       [] { return std::shared_ptr<KTIO>(platform::NewBlePort()); }, nullptr},
      {kPortTypeBtBleProtoV2, "Bluetooth LE", H::kOther, Framing::kStream,
       [] { return std::shared_ptr<KTIO>(std::make_shared<KTBleProtoV2IO>()); }, nullptr},
      {kPortTypeBtBleProtoV3, "Bluetooth LE", H::kOther, Framing::kStream,
       [] { return std::shared_ptr<KTIO>(std::make_shared<KTBleProtoV3IO>()); }, nullptr},
  };
}

}  // namespace zorvane
