// The UDP port: RB_Proto_OpenUdp handles and the port class itself, on loopback sockets.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "io/linux/KTUdpClientIO_linux.h"
#include "support/DebugCapture.h"
#include "support/NetNamespace.h"
#include "support/TestSockets.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {
namespace {

// A handle aimed at a loopback peer; the peer learns the handle's port from a first datagram.
struct UdpPair {
  // Bound as the struct is built, so its port is known before Open aims the handle at it.
  TestSocket peer = BindUdp("127.0.0.1");
  RB_HANDLE handle = nullptr;
  uint16_t handlePort = 0;

  // The handle binds local port 0 and the system picks the number, so the peer reads it off the
  // sender of the "hi" datagram. Taking that greeting here also leaves the peer's queue empty for
  // the test. Nothing may be sent to handlePort before this has returned true.
  bool Open() {
    handle = RB_Proto_OpenUdp("0.0.0.0", 0, "127.0.0.1", peer.Port());
    if (handle == nullptr) return false;
    if (RB_Port_Write(handle, "hi", 2, 1000) != 2) return false;
    std::vector<uint8_t> got;
    if (!peer.ReceiveFrom(got, nullptr, &handlePort, 2000)) return false;
    return got == std::vector<uint8_t>{'h', 'i'};
  }
  // The body runs before the members are destroyed, so the handle closes while the peer socket
  // still exists.
  ~UdpPair() {
    if (handle != nullptr) RB_Port_Close(handle);
  }
};

// A time-out or a failed read gives an empty vector, which the callers see as a mismatch with the
// bytes they expect.
std::vector<uint8_t> ReadAll(RB_HANDLE h, int32_t expected) {
  std::vector<uint8_t> buffer(static_cast<size_t>(expected) + 16);
  const int32_t n = RB_Port_Read(h, buffer.data(), expected, 2000);
  buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return buffer;
}

TEST(UdpPortTest, DatagramsTravelBothWays) {
  UdpPair pair;
  ASSERT_TRUE(pair.Open());
  const std::vector<uint8_t> reply = {1, 2, 3, 0, 255};
  ASSERT_TRUE(pair.peer.SendTo(reply, "127.0.0.1", pair.handlePort));
  EXPECT_EQ(ReadAll(pair.handle, 5), reply);
}

TEST(UdpPortTest, ADatagramOverTheReadChunkIsDroppedAndThePortStaysOpen) {
  DebugCapture debug;
  UdpPair pair;
  ASSERT_TRUE(pair.Open());
  // The oversized datagram goes first: had any of it been kept, the read below would begin with
  // 0xAA instead of 0x55.
  ASSERT_TRUE(pair.peer.SendTo(std::vector<uint8_t>(1500, 0xAA), "127.0.0.1", pair.handlePort));
  const std::vector<uint8_t> exact(1024, 0x55);  // exactly the reader's chunk: taken
  ASSERT_TRUE(pair.peer.SendTo(exact, "127.0.0.1", pair.handlePort));
  EXPECT_EQ(ReadAll(pair.handle, 1024), exact);
  EXPECT_EQ(RB_Port_IsOpened(pair.handle), 1);
  EXPECT_TRUE(debug.Contains("dropped a datagram of 1500 bytes"));
  // No tail of the dropped datagram is left behind either; cut at 1024, it would have left 476
  // bytes.
  EXPECT_EQ(RB_Port_Available(pair.handle), 0);
}

TEST(UdpPortTest, AUnicastPortIgnoresOtherSenders) {
  DebugCapture debug;
  UdpPair pair;
  ASSERT_TRUE(pair.Open());
  TestSocket stranger = BindUdp("127.0.0.2");
  ASSERT_TRUE(stranger.Valid());
  // The stranger sends before the peer, so if its datagram were taken, the two-byte read would
  // return "ba" and not "ok".
  ASSERT_TRUE(stranger.SendTo({'b', 'a', 'd'}, "127.0.0.1", pair.handlePort));
  ASSERT_TRUE(pair.peer.SendTo({'o', 'k'}, "127.0.0.1", pair.handlePort));
  EXPECT_EQ(ReadAll(pair.handle, 2), (std::vector<uint8_t>{'o', 'k'}));
  uint8_t more[8];
  EXPECT_EQ(RB_Port_Read(pair.handle, more, sizeof more, 300), 0) << "the stranger's bytes";
  EXPECT_TRUE(debug.Contains("ignored a datagram from 127.0.0.2"));
}

TEST(UdpPortTest, RecvFromReportsTheSenderAsCarried) {
  KTUdpClientIO_linux port;
  TestSocket peer = BindUdp("127.0.0.1");
  ASSERT_TRUE(port.OpenWithoutReader("127.0.0.1", 0, "127.0.0.1", peer.Port()));
  ASSERT_TRUE(port.SetReceiveTimeout(2000));
  ASSERT_TRUE(peer.SendTo({9, 8, 7}, "127.0.0.1", port.LocalPort()));
  uint8_t buffer[16];
  uint32_t address = 0;
  uint16_t senderPort = 0;
  ASSERT_EQ(port.RecvFrom(buffer, sizeof buffer, &address, &senderPort), 3);
  EXPECT_EQ(address, htonl(0x7F000001));
  EXPECT_EQ(senderPort, htons(peer.Port())) << "network byte order, not converted";
  // A receive time-out returns 0 without failing the port.
  ASSERT_TRUE(port.SetReceiveTimeout(50));
  EXPECT_EQ(port.RecvFrom(buffer, sizeof buffer, nullptr, nullptr), 0);
  EXPECT_FALSE(port.IsError());
}

TEST(UdpPortTest, CloseWakesAReceiveThatWaitsWithoutLimit) {
  KTUdpClientIO_linux port;
  ASSERT_TRUE(port.OpenWithoutReader("127.0.0.1", 0, "127.0.0.1", 9));
  ASSERT_TRUE(port.SetReceiveTimeout(0));  // no limit
  // Starts at a value the check below rejects, so the test passes only if RecvFrom returned and
  // stored its result.
  int32_t result = 1;
  std::thread receiver([&] {
    uint8_t buffer[16];
    result = port.RecvFrom(buffer, sizeof buffer, nullptr, nullptr);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the receive is waiting by then
  port.Close();
  // A receive that Close failed to wake would hang here rather than fail an expectation. The join
  // also orders the thread's write of result before the read below.
  receiver.join();
  EXPECT_LE(result, 0);
}

// Without a local address the socket stays unbound, which works only with local port 0; a given
// address must parse and belong to this machine.
struct BindCase {
  const char* local;
  bool usesFreePort;  // local port: a free one (else 0)
  bool opens;
};

class UdpBindTest : public ::testing::TestWithParam<BindCase> {};

TEST_P(UdpBindTest, LocalAddressRules) {
  uint16_t localPort = 0;
  if (GetParam().usesFreePort) {
    // The probe finds a port number free on every interface and gives it up at the end of this
    // block, before the port under test binds it.
    TestSocket probe = BindUdp("0.0.0.0");
    localPort = probe.Port();
  }
  KTUdpClientIO_linux port;
  EXPECT_EQ(port.Open(GetParam().local, localPort, "127.0.0.1", 5100), GetParam().opens);
  if (GetParam().opens && GetParam().usesFreePort) {
    EXPECT_EQ(port.LocalPort(), localPort);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UdpBindTest,
    ::testing::Values(BindCase{nullptr, false, true},       // unbound
                      BindCase{"", false, true},            // unbound
                      BindCase{nullptr, true, false},       // a port needs an address
                      BindCase{"", true, false},            // likewise
                      BindCase{"0.0.0.0", true, true},      // every interface
                      BindCase{"127.0.0.1", false, true},   // that address, a free port
                      BindCase{"300.1.1.1", false, false},  // not an address
                      BindCase{"192.0.2.1", false, false}   // not this machine's
                      ));

TEST(UdpPortTest, OpenFailsWithoutADestinationOrWithBadPorts) {
  EXPECT_EQ(RB_Proto_OpenUdp("0.0.0.0", 0, nullptr, 5100), nullptr);
  EXPECT_EQ(RB_Proto_OpenUdp("0.0.0.0", 0, "127.0.0.1", 0), nullptr);
  // The port must be checked before it is narrowed: cut to 16 bits, -1 would become 65535, a valid
  // port.
  EXPECT_EQ(RB_Proto_OpenUdp("0.0.0.0", -1, "127.0.0.1", 5100), nullptr);
}

TEST(UdpPortTest, WideOpenConvertsTheAddresses) {
  KTUdpClientIO_linux port;
  TestSocket peer = BindUdp("127.0.0.1");
  ASSERT_TRUE(port.Open(u"127.0.0.1", 0, u"127.0.0.1", peer.Port()));
  EXPECT_EQ(port.DestinationAddress(), htonl(0x7F000001));
  // Unlike the sender port from RecvFrom, this one is in host byte order, while the address above
  // is in network order.
  EXPECT_EQ(port.DestinationPort(), peer.Port());
  port.Close();
  // The port interface's open by name: port 5100 of that host, from an unbound socket.
  ASSERT_TRUE(port.Open("127.0.0.1"));
  EXPECT_EQ(port.DestinationPort(), 5100);
  EXPECT_EQ(port.LocalPort(), 0) << "not bound until it first sends";
}

// A port aimed at the broadcast address hears its own broadcasts (the AirKiss sender's
// datagrams are 256 to 511 bytes long): they are neither taken nor a failure of the port.
TEST(UdpPortTest, ABroadcastPortIgnoresItsOwnDatagramsAndTakesOthers) {
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  DebugCapture debug;
  // Starting values that fail the checks at the end, should the lambda return early because the
  // port did not open.
  int32_t ownResult = -2;
  int32_t printerResult = -2;
  std::string printerBytes;
  bool error = true;
  ASSERT_TRUE(net.RunIn(net.HostNamespace(), [&] {
    KTUdpClientIO_linux port;
    // Local and destination port are both 10000, so the broadcasts come back to the socket that
    // sent them.
    if (!port.OpenWithoutReader("0.0.0.0", 10000, "255.255.255.255", 10000)) return;
    port.SetBroadcast(true);
    port.SetReceiveTimeout(300);
    // The big datagram exceeds the 256-byte receive buffer and the small one fits, so both the
    // oversize path and the normal path meet an own broadcast.
    const std::vector<uint8_t> big(400, 0), small(10, 0);
    port.Write(big.data(), static_cast<int32_t>(big.size()), 1000);
    port.Write(small.data(), static_cast<int32_t>(small.size()), 1000);
    uint8_t buffer[256];
    ownResult = port.RecvFrom(buffer, sizeof buffer, nullptr, nullptr);
    // The other side answers; its datagram is taken.
    net.RunIn(net.PrinterNamespace(), [&] {
      // A socket belongs to the namespace it is created in, so it must be made inside this inner
      // call to send from the printer's side.
      TestSocket printer = BindUdp(NetNamespacePair::kPrinterAddress);
      printer.SendTo({'o', 'k'}, NetNamespacePair::kHostAddress, 10000);
    });
    port.SetReceiveTimeout(2000);
    uint32_t from = 0;
    printerResult = port.RecvFrom(buffer, sizeof buffer, &from, nullptr);
    if (printerResult > 0) printerBytes.assign(buffer, buffer + printerResult);
    error = port.IsError();
  }));
  EXPECT_EQ(ownResult, 0) << "its own datagrams came back as received";
  EXPECT_EQ(printerResult, 2);
  EXPECT_EQ(printerBytes, "ok");
  EXPECT_FALSE(error);
  // The 400-byte broadcast must be recognised as the port's own, not reported as a datagram too
  // long for the buffer.
  EXPECT_FALSE(debug.Contains("dropped a datagram"));
  EXPECT_FALSE(debug.Contains("recvfrom failed"));
}

}  // namespace
}  // namespace zorvane::test
