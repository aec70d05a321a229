// The network transports against the printer simulator (zorvane-sim) instead of the printers
// written in the other tests. The simulator's network options (--bind, --tcp, --udp,
// --discovery, --airkiss) are being added separately: build with
// -DZV_SIMULATOR_HAS_NETWORK=1 (or flip the default below) once zorvane-sim has them.
#ifndef ZV_SIMULATOR_HAS_NETWORK
#define ZV_SIMULATOR_HAS_NETWORK 0
#endif

#if ZV_SIMULATOR_HAS_NETWORK

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/NetNamespace.h"
#include "support/NetSimProcess.h"
#include "util/background_threads.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {
namespace {

TEST(SimulatorNetTest, TcpOpensInStatusReportModeAndPrints) {
  NetSimProcess sim(nullptr, {"--bind", "127.0.0.1", "--tcp", "0"});
  ASSERT_TRUE(sim.Started());
  const int port = sim.ReadyPort("tcp");
  ASSERT_GT(port, 0) << "no 'ready tcp' line";
  RB_HANDLE h = RB_Port_OpenTcp(nullptr, "127.0.0.1", port, 2000, 1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(RB_Port_IsConnectionValid(h), 1);
  EXPECT_EQ(RB_Pos_PrintText(h, "hello"), 1);
  EXPECT_EQ(RB_Port_Close(h), 1);
  background::WaitIdle();
}

TEST(SimulatorNetTest, FirmwareProtocolOverUdp) {
  NetSimProcess sim(nullptr, {"--bind", "127.0.0.1", "--udp", "0"});
  ASSERT_TRUE(sim.Started());
  const int port = sim.ReadyPort("udp");
  ASSERT_GT(port, 0) << "no 'ready udp' line";
  RB_HANDLE h = RB_Proto_OpenUdp("0.0.0.0", 0, "127.0.0.1", port);
  ASSERT_NE(h, nullptr);
  RB_Proto_SetWorkEnabled(h, 1);
  uint8_t reply[256] = {};
  int32_t length = 0;
  EXPECT_EQ(RB_Proto_CommunicationTest(h, 0xFF, 1000, 1000, sizeof reply, reply, &length, 3), 1);
  EXPECT_GT(length, 0);
  RB_Port_Close(h);
}

struct Found {
  std::string mac, ip, name;
};

void OnFound(const char*, const char* mac, const char* ip, const char* name, void* data) {
  *static_cast<Found*>(data) = Found{mac, ip, name};
}

TEST(SimulatorNetTest, DiscoverySettingsAndAirKissInANamespace) {
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  NetSimProcess sim(&net, {"--bind", "198.51.100.2", "--discovery", "--airkiss", "--mac",
                           "00:11:22:AA:BB:CC", "--name", "SimPrinter", "--ip", "198.51.100.2"});
  ASSERT_TRUE(sim.Started());
  ASSERT_FALSE(sim.WaitForLine("ready discovery").empty());
  ASSERT_FALSE(sim.WaitForLine("ready airkiss").empty());
  Found found;
  int ip = 0, name = 0, confirm = 0, airkiss = 0;
  ASSERT_TRUE(net.RunIn(net.HostNamespace(), [&] {
    RB_Port_EnumNetPrinter(1000, nullptr, &OnFound, &found);
    ip = RB_UDPBroadcast_ConfigIP(nullptr, 0, "255.255.255.255", 3289, "00-11-22-AA-BB-CC", 0,
                                  "198.51.100.20", "255.255.255.0", "198.51.100.254", 300, 3000);
    name = RB_UDPBroadcast_ConfigName(nullptr, 0, "255.255.255.255", 3289, "00-11-22-AA-BB-CC",
                                      "Renamed", 300, 3000);
    confirm = RB_UDPBroadcast_ConfirmConfiguration(nullptr, 0, "255.255.255.255", 3289,
                                                   "00-11-22-AA-BB-CC", 300, 3000);
    airkiss = RB_Airkiss_ConfigWireless("SimNet", "pa55word", 30000);
  }));
  EXPECT_EQ(found.mac, "00-11-22-AA-BB-CC");
  EXPECT_EQ(found.ip, "198.51.100.2");
  EXPECT_EQ(found.name, "SimPrinter");
  EXPECT_EQ(ip, 1);
  EXPECT_EQ(name, 1);
  EXPECT_EQ(confirm, 1);
  EXPECT_EQ(airkiss, 1);
  EXPECT_FALSE(sim.WaitForLine("set-ip").empty());
  EXPECT_EQ(sim.WaitForLine("set-name"), "set-name Renamed");
  EXPECT_EQ(sim.WaitForLine("confirm"), "confirm");
  EXPECT_EQ(sim.WaitForLine("airkiss ssid="), "airkiss ssid=SimNet password=pa55word");
}

}  // namespace
}  // namespace zorvane::test

#endif  // ZV_SIMULATOR_HAS_NETWORK
