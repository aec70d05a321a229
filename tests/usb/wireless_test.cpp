// Bluetooth, Bluetooth LE and Wi-Fi Direct on a platform without them: opens fail at once
// (announced as failed), listings are empty and touch nothing, send-time queries give 0.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>

#include "UsbTestHelpers.h"
#include "support/EventRecorder.h"
#include "support/TimeScale.h"
#include "util/background_threads.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {
namespace {

// Calls the exported wireless functions through tables of function pointers, so one loop body puts
// the same checks to each function of a family and SCOPED_TRACE names the one that failed. The
// open test also collects port events in an EventRecorder, created before the opens because the
// announcements come from other threads. The send-time test needs valid handles that are not
// Bluetooth ones, so it opens a simulated USB printer and a memory port and closes both at the
// end.
TEST(WirelessTest, EveryOpenFailsAtOnceAndIsAnnounced) {
  using Open = RB_HANDLE (*)(const char*, int32_t);
  const std::pair<const char*, Open> opens[] = {
      {"RB_Port_OpenBtSpp", &RB_Port_OpenBtSpp},
      {"RB_Port_OpenBtBle", &RB_Port_OpenBtBle},
      {"RB_Port_OpenBtBleProtoV2", &RB_Port_OpenBtBleProtoV2},
      {"RB_Port_OpenBtBleProtoV3", &RB_Port_OpenBtBleProtoV3},
  };
  for (const auto& open : opens) {
    SCOPED_TRACE(open.first);
    EventRecorder events;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(open.second("00:11:22:33:44:55", 1), nullptr);
    EXPECT_EQ(open.second(nullptr, 0), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, Slack(std::chrono::milliseconds(500)));
    // Two opens must give two events. The assertion ends the test if one is missing, since the
    // name comparison below needs both.
    ASSERT_TRUE(events.WaitFor("openFailed", 2));
    background::WaitIdle();  // no announcement of this open reaches the next one's recorder
    // Each failure is announced on a thread of its own, so they may arrive in either order.
    std::multiset<std::string> names;
    for (const auto& event : events.Events("openFailed")) {
      names.insert(event.name);
      EXPECT_EQ(event.handle, nullptr);
    }
    // A multiset ignores the order but keeps the count, so the same name announced twice would
    // fail. The empty name comes from the open with a null name.
    EXPECT_EQ(names, (std::multiset<std::string>{"", "00:11:22:33:44:55"}));
    EXPECT_TRUE(events.Events("opened").empty());
  }
}

TEST(WirelessTest, ListingsReturnZeroAndLeaveTheBufferAlone) {
  using Enum = int32_t (*)(char*, int32_t, int32_t*);
  const std::pair<const char*, Enum> listings[] = {
      {"RB_Port_EnumBtDevice", &RB_Port_EnumBtDevice},
      {"RB_Port_EnumBleDevice", &RB_Port_EnumBleDevice},
      {"RB_Port_EnumWiFiP2PDevice", &RB_Port_EnumWiFiP2PDevice},
  };
  for (const auto& listing : listings) {
    SCOPED_TRACE(listing.first);
    char buffer[64];
    std::memset(buffer, 0x5a, sizeof buffer);
    // Neither 12345 nor the 0x5a fill is a value an empty listing would plausibly write, so even a
    // stored zero count or a lone terminator shows up.
    int32_t needed = 12345;
    EXPECT_EQ(listing.second(buffer, sizeof buffer, &needed), 0);
    EXPECT_EQ(needed, 12345);
    for (char c : buffer)
      ASSERT_EQ(c, 0x5a);
    // With no buffer, a negative size and no place for the needed size, the result must still be
    // 0.
    EXPECT_EQ(listing.second(nullptr, -5, nullptr), 0);
  }
  EXPECT_EQ(RB_Port_WiFiP2P_Connect("DIRECT-printer", 1000), 0);
  EXPECT_EQ(RB_Port_WiFiP2P_IsConnected(), 0);
  // Disconnecting without a connection must be harmless and leave the state at 0.
  RB_Port_WiFiP2P_Disconnect();
  EXPECT_EQ(RB_Port_WiFiP2P_IsConnected(), 0);
}

TEST(WirelessTest, SendTimesOfOtherHandlesAreZero) {
  UsbFixture fixture;
  fixture.Activate();
  Pty printer;
  fixture.AddSimplePrinter("1-1", 0, printer.SlaveName());
  RB_HANDLE usb = RB_Proto_OpenUsb(fixture.NodePath("lp0").c_str());
  ASSERT_NE(usb, nullptr);
  RB_HANDLE memory = RB_Port_OpenMemoryBuffer(64);
  ASSERT_NE(memory, nullptr);
  // The cast gives all three elements one type; with a bare nullptr the list's element type could
  // not be deduced.
  for (RB_HANDLE handle : {usb, memory, static_cast<RB_HANDLE>(nullptr)}) {
    EXPECT_EQ(RB_Port_ClearBtBleProtoV2PacketSendTimesList(handle), 0);
    EXPECT_EQ(RB_Port_GetBtBleProtoV2PacketSendTimesListLength(handle), 0);
    uint64_t values[4] = {7, 7, 7, 7};
    EXPECT_EQ(RB_Port_GetBtBleProtoV2PacketSendTimesListValue(handle, values, 4), 0);
    for (uint64_t value : values)
      EXPECT_EQ(value, 7u);
  }
  RB_Port_Close(usb);
  RB_Port_Close(memory);
}

}  // namespace
}  // namespace zorvane::test
