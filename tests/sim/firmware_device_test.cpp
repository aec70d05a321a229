// The simulated device's own serial line across host sessions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FirmwareDevice.h"
#include "HostWire.h"
#include "support/Hex.h"

namespace zorvane {
namespace {

using test::ToHex;

// The serial connection type 0x03 inside a status-report challenge looks like a packet start.
// With these challenge bytes and a real-time status request after it, the twelve bytes from
// there pass the header check and claim 0x1001 data bytes: the device waits for them.
std::vector<uint8_t> SessionEndingInAFalsePacketStart() {
  const uint8_t c[4] = {0x93, 0x5C, 0xB3, 0xEA};
  std::vector<uint8_t> bytes = test::wire::Challenge(c, 3);
  for (uint8_t request : {1, 2})
    bytes.insert(bytes.end(), {0x10, 0x04, request});
  return bytes;
}

TEST(FirmwareDeviceTest, ANewHostIsNotHeldByWhatTheLastOneLeftBegun) {
  sim::FirmwareSettings settings;
  settings.identification = "TEST";
  sim::FirmwareDevice device(settings);
  const std::vector<uint8_t> identify = test::wire::Identify();
  const std::vector<uint8_t> first = SessionEndingInAFalsePacketStart();
  EXPECT_TRUE(device.Receive(first.data(), first.size()).replies.empty());
  // Within the session the false start holds the request (the setup does what it says).
  EXPECT_TRUE(device.Receive(identify.data(), identify.size()).replies.empty());

  device.HostGone();
  const sim::DeviceOutput output = device.Receive(identify.data(), identify.size());
  ASSERT_EQ(output.replies.size(), 1u);
  EXPECT_EQ(ToHex(output.replies[0]), ToHex(test::wire::FirmwarePacket(0x0020, 0, "TEST")));
}

}  // namespace
}  // namespace zorvane
