// The firmware protocol over a UDP handle: a loopback device that answers every datagram with
// the simulator's firmware logic, one reply per datagram.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FirmwareDevice.h"
#include "support/TestSockets.h"
#include "support/UdpFirmwareDevice.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {
namespace {

TEST(UdpFirmwareTest, CommunicationTestAndAProgramDownload) {
  UdpFirmwareDevice device;
  RB_HANDLE h = RB_Proto_OpenUdp("0.0.0.0", 0, "127.0.0.1", device.Port());
  ASSERT_NE(h, nullptr);
  RB_Proto_SetWorkEnabled(h, 1);
  uint8_t reply[256] = {};
  int32_t length = 0;
  ASSERT_EQ(RB_Proto_CommunicationTest(h, 0xFF, 1000, 1000, sizeof reply, reply, &length, 3), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), static_cast<size_t>(length)),
            sim::FirmwareSettings{}.identification);

  std::vector<uint8_t> image(5000);
  for (size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<uint8_t>(i * 13 + 5);
  ASSERT_EQ(RB_Proto_UpdateProgramFromData(h, image.data(), static_cast<uint32_t>(image.size()),
                                           nullptr, nullptr, nullptr),
            1);
  EXPECT_EQ(device.Program(), image);
  EXPECT_EQ(RB_Port_Close(h), 1);
}

}  // namespace
}  // namespace zorvane::test
