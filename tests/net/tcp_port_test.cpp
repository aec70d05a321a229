// The TCP port through RB_Port_OpenTcp, against printers on loopback sockets (and, for the
// connect time-out, an address inside a test namespace that never answers).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <iterator>
#include <random>
#include <thread>

#include "StatusResponder.h"
#include "support/DebugCapture.h"
#include "support/EventRecorder.h"
#include "support/NetNamespace.h"
#include "support/TestSockets.h"
#include "support/TimeScale.h"
#include "util/background_threads.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A printer that keeps everything it receives and closes its side when the host does.
class RecordingPrinter {
 public:
  RecordingPrinter() : listener_(ListenTcp()) {
    thread_ = std::thread([this] {
      TestSocket connection = AcceptTcp(listener_, 10000);
      if (!connection.Valid()) return;
      bool closed = false;
      received_ = connection.ReceiveUntilClosed(20000, &closed);
      hostClosed_ = closed;
    });
  }
  ~RecordingPrinter() { Join(); }
  uint16_t Port() const { return listener_.Port(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  const std::vector<uint8_t>& Received() const { return received_; }
  bool HostClosed() const { return hostClosed_; }

 private:
  TestSocket listener_;
  std::thread thread_;
  std::vector<uint8_t> received_;
  bool hostClosed_ = false;
};

struct AddressCase {
  const char* address;
};

class TcpPrintTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(TcpPrintTest, BytesArriveExactlyAndTheCloseIsGraceful) {
  DebugCapture debug;
  RecordingPrinter printer;
  RB_HANDLE h = RB_Port_OpenTcp(nullptr, GetParam().address, printer.Port(), 2000, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(RB_Port_IsOpened(h), 1);

  // Far more than a socket buffer holds, so sends must wait for room.
  std::vector<uint8_t> data(3 * 1024 * 1024);
  std::mt19937 random(7);
  for (uint8_t& byte : data)
    byte = static_cast<uint8_t>(random());
  ASSERT_EQ(RB_Port_Write(h, data.data(), static_cast<int32_t>(data.size()), 20000),
            static_cast<int32_t>(data.size()));
  ASSERT_EQ(RB_Pos_PrintText(h, "line"), 1);

  const auto start = Clock::now();
  EXPECT_EQ(RB_Port_Close(h), 1);
  // Without the printer's end the close would wait its 3 s.
  EXPECT_LT(SecondsSince(start), SlackSeconds(2.0)) << "the printer closed its side at once";
  printer.Join();
  EXPECT_TRUE(printer.HostClosed());
  std::vector<uint8_t> expected = data;
  expected.insert(expected.end(), {'l', 'i', 'n', 'e'});
  ASSERT_EQ(printer.Received().size(), expected.size());
  EXPECT_TRUE(printer.Received() == expected);
  EXPECT_FALSE(debug.Contains("force closesocket"));
}

INSTANTIATE_TEST_SUITE_P(ByAddressAndByName, TcpPrintTest,
                         ::testing::Values(AddressCase{"127.0.0.1"}, AddressCase{"localhost"}));

// The handle's socket, found among this process's descriptors by its peer: the listener.
int ClientSocketTo(uint16_t listenerPort) {
  for (int fd = 3; fd < 4096; ++fd) {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) continue;
    if (peer.sin_family == AF_INET && ntohs(peer.sin_port) == listenerPort) return fd;
  }
  return -1;
}

TEST(TcpPortTest, KeepAliveProbesStartAfterSixSecondsEveryTwoThreeTimes) {
  RecordingPrinter printer;
  RB_HANDLE h = RB_Port_OpenTcp(nullptr, "127.0.0.1", printer.Port(), 2000, 0);
  ASSERT_NE(h, nullptr);
  const int fd = ClientSocketTo(printer.Port());
  ASSERT_GE(fd, 0);
  const auto option = [fd](int level, int name) {
    int value = -1;
    socklen_t size = sizeof value;
    getsockopt(fd, level, name, &value, &size);
    return value;
  };
  EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
  EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPIDLE), 6);
  EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPINTVL), 2);
  EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPCNT), 3);
  RB_Port_Close(h);
}

TEST(TcpPortTest, OpenFailsForAClosedPortAndBadArguments) {
  background::WaitIdle();  // no announcement of an earlier test arrives late
  EventRecorder events;
  TestSocket listener = ListenTcp();
  const uint16_t closedPort = listener.Port();
  listener.Close();  // nothing listens there any more
  struct Case {
    const char* localAddress;
    const char* address;
    int32_t port;
    const char* announced;  // the name of the open-failed event
  };
  const Case cases[] = {
      {nullptr, "127.0.0.1", closedPort, "127.0.0.1"},
      {nullptr, nullptr, 9100, ""},
      {nullptr, "127.0.0.1", 0, "127.0.0.1"},
      {nullptr, "127.0.0.1", 70000, "127.0.0.1"},
      {"not-an-address", "127.0.0.1", 9100, "127.0.0.1"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(RB_Port_OpenTcp(c.localAddress, c.address, c.port, 2000, 0), nullptr);
    // Every open announces on a short-lived thread of its own, so the announcements of
    // several opens may come in any order: each one is awaited before the next open.
    ASSERT_TRUE(events.WaitFor("openFailed", i + 1));
    const RecordedEvent event = events.Events("openFailed")[i];
    EXPECT_EQ(event.handle, nullptr);
    EXPECT_EQ(event.name, c.announced);
  }
  background::WaitIdle();
  EXPECT_EQ(events.Events("openFailed").size(), std::size(cases));
  EXPECT_TRUE(events.Events("opened").empty());
}

TEST(TcpPortTest, TheLocalAddressIsBound) {
  TestSocket listener = ListenTcp("127.0.0.1");
  std::string peer;
  std::thread server([&] {
    TestSocket connection = AcceptTcp(listener, 5000);
    sockaddr_in from{};
    socklen_t size = sizeof from;
    getpeername(connection.fd(), reinterpret_cast<sockaddr*>(&from), &size);
    char text[16] = {};
    inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    peer = text;
    connection.ReceiveSome(5000);  // until the host closes
  });
  RB_HANDLE h = RB_Port_OpenTcp("127.0.0.3", "127.0.0.1", listener.Port(), 2000, 0);
  ASSERT_NE(h, nullptr);
  RB_Port_Close(h);
  server.join();
  EXPECT_EQ(peer, "127.0.0.3");
}

TEST(TcpPortTest, WhenThePrinterClosesTheHandleClosesItself) {
  background::WaitIdle();  // no event of an earlier test arrives late
  DebugCapture debug;
  EventRecorder events;
  TestSocket listener = ListenTcp();
  std::thread printer([&] {
    TestSocket connection = AcceptTcp(listener, 5000);
    connection.ReceiveSome(5000);  // the host is ready
    connection.SendAll({'h', 'e', 'l', 'l', 'o'});
    // then the printer goes away
  });
  RB_HANDLE h = RB_Port_OpenTcp(nullptr, "127.0.0.1", listener.Port(), 2000, 0);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(RB_Port_Write(h, "go", 2, 1000), 2);
  printer.join();

  ASSERT_TRUE(events.WaitFor("closed", 1, 5000)) << "no port-closed event";
  EXPECT_EQ(events.Events("closed")[0].handle, h);
  EXPECT_TRUE(debug.Contains("socket recv 0. connection closed.\r\n"));
  background::WaitIdle();  // the automatic close has released the handle
  EXPECT_EQ(RB_Port_IsOpened(h), 0);
  EXPECT_EQ(RB_Port_Close(h), 0) << "the handle is gone";
  // The bytes sent before the close reached the port.
  const auto received = events.Events("received");
  std::string text;
  for (const auto& event : received)
    text.append(event.data.begin(), event.data.end());
  EXPECT_EQ(text, "hello");
}

TEST(TcpPortTest, AWriteWithTimeOutZeroTakesWhatTheSocketAcceptsAndReturns) {
  TestSocket listener = ListenTcp();
  std::promise<void> finished;
  std::shared_future<void> finishedSeen = finished.get_future().share();
  std::thread printer([&listener, finishedSeen] {
    TestSocket connection = AcceptTcp(listener, 5000);
    finishedSeen.wait_for(std::chrono::seconds(60));  // connected, reading nothing
  });
  RB_HANDLE h = RB_Port_OpenTcp(nullptr, "127.0.0.1", listener.Port(), 2000, 0);
  ASSERT_NE(h, nullptr);
  // Far more than the socket buffers of both sides hold.
  const std::vector<uint8_t> data(32u << 20, 'x');
  auto write = std::async(std::launch::async, [&] {
    return RB_Port_Write(h, data.data(), static_cast<int32_t>(data.size()), 0);
  });
  const bool returned = write.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  RB_Port_Close(h);  // also ends a write that would still be waiting
  const int32_t written = write.get();
  finished.set_value();
  printer.join();
  ASSERT_TRUE(returned) << "a write with time-out 0 waited for the printer";
  EXPECT_GT(written, 0);
  EXPECT_LT(written, static_cast<int32_t>(data.size()));
  background::WaitIdle();
}

TEST(TcpPortTest, ACloseEndsAWriteThatWaitsForAPrinterThatReadsNothing) {
  TestSocket listener = ListenTcp();
  std::promise<void> finished;
  std::shared_future<void> finishedSeen = finished.get_future().share();
  std::thread printer([&listener, finishedSeen] {
    TestSocket connection = AcceptTcp(listener, 5000);
    finishedSeen.wait_for(std::chrono::seconds(60));
  });
  RB_HANDLE h = RB_Port_OpenTcp(nullptr, "127.0.0.1", listener.Port(), 2000, 0);
  ASSERT_NE(h, nullptr);
  const std::vector<uint8_t> data(32u << 20, 'x');
  auto write = std::async(std::launch::async, [&] {
    return RB_Port_Write(h, data.data(), static_cast<int32_t>(data.size()), 600000);
  });
  // The write fills the socket buffers and waits; the close must end it.
  EXPECT_EQ(write.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
  auto close = std::async(std::launch::async, [&] { return RB_Port_Close(h); });
  const bool closed = close.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  finished.set_value();  // a close stuck behind the write ends with the printer
  printer.join();
  ASSERT_TRUE(closed) << "the close waited for the write";
  // The bytes the socket took were never read: the close says they were lost.
  EXPECT_EQ(close.get(), 0);
  const int32_t written = write.get();
  EXPECT_LT(written, static_cast<int32_t>(data.size()));
  background::WaitIdle();
}

TEST(TcpPortTest, ClosingWhileThePrinterKeepsItsSideOpenForcesTheCloseAfterTheWait) {
  DebugCapture debug;
  TestSocket listener = ListenTcp();
  std::atomic<bool> done{false};
  bool sawHostEnd = false;
  std::thread printer([&] {
    TestSocket connection = AcceptTcp(listener, 5000);
    // Reads the host's end of sending but never closes its own side until the test ends.
    bool closed = false;
    connection.ReceiveUntilClosed(8000, &closed);
    sawHostEnd = closed;
    while (!done)
      connection.WaitReadable(20);
  });
  RB_HANDLE h = RB_Port_OpenTcp(nullptr, "127.0.0.1", listener.Port(), 2000, 0);
  ASSERT_NE(h, nullptr);
  const auto start = Clock::now();
  EXPECT_EQ(RB_Port_Close(h), 1);
  const double took = SecondsSince(start);
  done = true;
  printer.join();
  EXPECT_TRUE(sawHostEnd);
  // A close wait of 3000 ms counts three whole seconds: 3 to 4 s of wall-clock time.
  EXPECT_GE(took, 2.9);
  EXPECT_LE(took, 4.0 + SlackSeconds(0.6));
  EXPECT_TRUE(debug.Contains("BaseClose: force closesocket\n"));
}

// A printer that speaks the status-report handshake over TCP.
TEST(TcpPortTest, StatusReportModeOpensAfterTheHandshakeNamingATcpConnection) {
  TestSocket listener = ListenTcp();
  std::vector<uint8_t> received;
  std::atomic<bool> done{false};
  std::thread printer([&] {
    TestSocket connection = AcceptTcp(listener, 5000);
    sim::StatusResponder responder{sim::StatusSettings{}};
    const auto start = Clock::now();
    while (!done) {
      bool closed = false;
      const std::vector<uint8_t> some = connection.ReceiveSome(20, &closed);
      if (closed) break;
      const auto now =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      sim::DeviceOutput out = responder.Receive(some.data(), some.size(), now);
      out.Append(responder.Tick(now));
      received.insert(received.end(), some.begin(), some.end());
      for (const auto& reply : out.replies)
        connection.SendAll(reply);
    }
  });
  RB_HANDLE h = RB_Port_OpenTcp(nullptr, "127.0.0.1", listener.Port(), 2000, 1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(RB_Port_IsConnectionValid(h), 1);
  RB_Port_Close(h);
  done = true;
  printer.join();
  // The challenge: 1F 28 63 0A 00 with the connection type at offset 9 (2: TCP).
  const std::vector<uint8_t> head = {0x1F, 0x28, 0x63, 0x0A, 0x00};
  auto at = std::search(received.begin(), received.end(), head.begin(), head.end());
  ASSERT_NE(at, received.end());
  ASSERT_GE(received.end() - at, 15);
  EXPECT_EQ(at[9], 2);
}

// Name resolution runs inside a namespace without routes, so that no query leaves it.
TEST(NameResolutionTest, AnUnknownHostNameFailsTheOpens) {
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  RB_HANDLE tcp = reinterpret_cast<RB_HANDLE>(1);
  RB_HANDLE udp = reinterpret_cast<RB_HANDLE>(1);
  ASSERT_TRUE(net.RunIn(net.HostNamespace(), [&] {
    tcp = RB_Port_OpenTcp(nullptr, "no-such-printer.invalid", 9100, 2000, 0);
    udp = RB_Proto_OpenUdp("0.0.0.0", 0, "no-such-printer.invalid", 5100);
  }));
  EXPECT_EQ(tcp, nullptr);
  EXPECT_EQ(udp, nullptr);
  background::WaitIdle();
}

// An address on the namespace's subnet whose neighbour entry names a MAC address nobody has:
// the connection requests go out and vanish, so only the time-out ends the attempt.
TEST(TcpPortTest, ConnectGivesUpAtTheRequestedTimeOut) {
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  ASSERT_TRUE(
      net.Ip(net.HostNamespace(), {"neigh", "add", "198.51.100.77", "lladdr", "02:00:00:00:00:99",
                                   "dev", net.HostDevice(), "nud", "permanent"}))
      << "cannot add the neighbour entry";
  for (const uint32_t timeoutMs : {800u, 2000u}) {
    RB_HANDLE h = reinterpret_cast<RB_HANDLE>(1);
    double took = 0;
    ASSERT_TRUE(net.RunIn(net.HostNamespace(), [&] {
      const auto start = Clock::now();
      h = RB_Port_OpenTcp(nullptr, "198.51.100.77", 9100, timeoutMs, 0);
      took = SecondsSince(start);
    })) << "cannot enter the host namespace";
    EXPECT_EQ(h, nullptr);
    EXPECT_GE(took, timeoutMs / 1000.0 - 0.05) << timeoutMs;
    EXPECT_LE(took, timeoutMs / 1000.0 + SlackSeconds(1.0)) << timeoutMs;
  }
  background::WaitIdle();
}

}  // namespace
}  // namespace zorvane::test
