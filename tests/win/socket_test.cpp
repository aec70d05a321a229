// The Windows socket ports against peers that the test makes itself with Windows Sockets on
// loopback (127.0.0.1, and 127.0.0.2 as a second host): a TCP listener standing in for the
// printer, datagram sockets standing in for printers that answer over UDP.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "io/enum/KTHostIPEnumerator.h"
#include "io/win/KTTcpClientIO_win.h"
#include "io/win/KTUdpClientIO_win.h"
#include "io/win/WinsockStartup.h"
#include "support/TimeScale.h"
#include "util/debug_log.h"
#include "util/last_error.h"

namespace zorvane::test {
namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time during a test cannot shift the measured
// span. The result keeps its fraction, so 250 ms reads as 0.25.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Every line of the debug channel while it lives.
class DebugLines {
 public:
  // The sink keeps a raw `this`, and ports may log from threads of their own, hence the lock.
  // Tests declare this object before the port, so it is destroyed after it and lines logged while
  // the port goes away still find it alive.
  DebugLines() {
    debug::SetSink([this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(line);
    });
  }
  ~DebugLines() { debug::SetSink(nullptr); }
  bool Contains(const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// One socket of the test's own, closed when it goes.
class Socket {
 public:
  Socket() = default;
  explicit Socket(SOCKET s) : s_(s) {}
  ~Socket() { Close(); }
  // The source gives up its handle, so closesocket runs once per socket however often the object
  // is moved.
  Socket(Socket&& other) noexcept : s_(other.s_) { other.s_ = INVALID_SOCKET; }
  // Swapping hands the old handle of the target to `other`, whose destructor closes it. In
  // `printer = Bound(...)` that happens at the end of the statement, when the temporary goes.
  Socket& operator=(Socket&& other) noexcept {
    std::swap(s_, other.s_);
    return *this;
  }
  SOCKET get() const { return s_; }
  bool Valid() const { return s_ != INVALID_SOCKET; }
  // Resetting the handle makes a second call, or the destructor after an explicit Close, do
  // nothing. It also makes Valid() false, which the retry loop for a suitable port number relies
  // on.
  void Close() {
    if (s_ != INVALID_SOCKET) ::closesocket(s_);
    s_ = INVALID_SOCKET;
  }
  // Asks the system for the bound port, which is how a test learns the number chosen for a bind to
  // port 0. The result is in host order, and 0 means the query failed.
  uint16_t Port() const {
    sockaddr_in local{};
    int size = sizeof local;
    if (::getsockname(s_, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
    return ntohs(local.sin_port);
  }
  // Waits up to `timeoutMs` for the socket to become readable.
  bool WaitReadable(int timeoutMs) const {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s_, &readable);
    // The time-out is split into whole seconds and microseconds: 1500 ms becomes 1 s and 500000
    // us. Windows ignores the first argument of select. A listener counts as readable when a
    // connection is pending, and a stream also when its peer has closed; a time-out or an error
    // gives false.
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    return ::select(0, &readable, nullptr, nullptr, &limit) == 1;
  }

 private:
  SOCKET s_ = INVALID_SOCKET;
};

sockaddr_in Loopback(const char* address, uint16_t port) {
  sockaddr_in where{};
  where.sin_family = AF_INET;
  ::inet_pton(AF_INET, address, &where.sin_addr);
  where.sin_port = htons(port);
  return where;
}

// Port 0 lets the system pick a free port, so tests do not compete for fixed numbers. If the bind
// fails, `s` closes its handle on return and the caller gets an invalid Socket to assert on.
Socket Bound(int type, const char* address, uint16_t port = 0) {
  Socket s(::socket(AF_INET, type, type == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP));
  const sockaddr_in where = Loopback(address, port);
  if (!s.Valid() || ::bind(s.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
    return Socket();
  }
  return s;
}

// Once listen succeeds, the system completes incoming connections by itself, so a port's Open can
// succeed before the printer thread reaches Accept.
Socket Listener() {
  Socket s = Bound(SOCK_STREAM, "127.0.0.1");
  if (s.Valid() && ::listen(s.get(), 4) != 0) return Socket();
  return s;
}

// accept would block without limit, so it is called only after a connection is pending. A client
// that never comes yields an invalid Socket after `timeoutMs` instead of a hung thread.
Socket Accept(const Socket& listener, int timeoutMs) {
  if (!listener.WaitReadable(timeoutMs)) return Socket();
  return Socket(::accept(listener.get(), nullptr, nullptr));
}

// Receives until `count` bytes came, the peer closed (closed set) or `timeoutMs` passed.
std::string ReceiveSome(const Socket& s, size_t count, int timeoutMs, bool* closed = nullptr) {
  std::string text;
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Waiting in slices of 50 ms lets the loop look at its deadline again. `count` is a threshold,
  // not a limit: with a count of 5 and 8 bytes arriving together, all 8 are returned. A failed
  // recv sets `closed` just as an orderly close does, and the flag is never set to false here, so
  // callers initialise it.
  while (text.size() < count && Clock::now() < end) {
    if (!s.WaitReadable(50)) continue;
    char buffer[4096];
    const int n = ::recv(s.get(), buffer, sizeof buffer, 0);
    if (n <= 0) {
      if (closed != nullptr) *closed = true;
      break;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

// What the port's callbacks saw.
struct Observed {
  // Guards `received` and `closedCalls`, which the callbacks change while the test thread waits on
  // them.
  std::mutex mutex;
  std::condition_variable changed;
  std::string received;
  int closedCalls = 0;

  // Appends rather than replaces, because TCP keeps no message boundaries: "status" may come as
  // "sta" and "tus". Every piece wakes the waiter, which then tests the whole text again.
  static void OnReceived(const uint8_t* data, int32_t count, void* context) {
    auto* self = static_cast<Observed*>(context);
    std::lock_guard<std::mutex> lock(self->mutex);
    self->received.append(reinterpret_cast<const char*>(data), static_cast<size_t>(count));
    self->changed.notify_all();
  }
  static void OnClosed(void* context) {
    auto* self = static_cast<Observed*>(context);
    std::lock_guard<std::mutex> lock(self->mutex);
    ++self->closedCalls;
    self->changed.notify_all();
  }
  // The predicate runs with the mutex held, so it must not lock it again. It is tested before the
  // first wait, so a callback that came earlier is not missed, and at the time-out its last value
  // is the result.
  template <typename Predicate>
  bool WaitUntil(Predicate done, int timeoutMs = 10000) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return done(*this); });
  }
  // The port is given a plain pointer to this object, so the object must outlive the port: declare
  // it first. Call this before Open, so that no early bytes arrive without a receiver.
  void Watch(KTIOBase& port) {
    port.SetReceivedCallback(&OnReceived, this);
    port.SetClosedCallback(&OnClosed, this);
  }
};

class WinSocketTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps gtest from running the test body. The member outlives the sockets
  // and ports of the body, since a test's locals are destroyed before its fixture.
  void SetUp() override { ASSERT_TRUE(winsock_.Started()) << "Windows Sockets did not start"; }
  WinsockStartup winsock_;
};

const uint8_t* Bytes(const char* text) {
  return reinterpret_cast<const uint8_t*>(text);
}

// A printer that accepts the connection and reads nothing until the test ends.
class StuckPrinter {
 public:
  // The thread starts in the constructor's body, when all the members it uses are initialised. It
  // holds `connection` open without a recv, so a host that keeps sending ends up with full
  // buffers. The 120 s limit ends the thread even if nobody releases it.
  StuckPrinter() : listener_(Listener()) {
    thread_ = std::thread([this] {
      Socket connection = Accept(listener_, 10000);
      finished_.get_future().wait_for(std::chrono::seconds(120));
    });
  }
  // The release must come before the join, or the join would wait for the thread's own time limit.
  ~StuckPrinter() {
    Release();
    thread_.join();
  }
  // Tests release the printer early and the destructor does so again. The exchange lets just the
  // first call through, because a second set_value on a promise throws.
  void Release() {
    if (!released_.exchange(true)) finished_.set_value();
  }
  uint16_t Port() const { return listener_.Port(); }
  bool Valid() const { return listener_.Valid(); }

 private:
  Socket listener_;
  std::promise<void> finished_;
  std::atomic<bool> released_{false};
  std::thread thread_;
};

// The printer by address and by host name.
class TcpExchangeTest : public WinSocketTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TcpExchangeTest, BytesGoBothWaysAndAGracefulCloseIsQuick) {
  DebugLines debug;
  Socket listener = Listener();
  ASSERT_TRUE(listener.Valid());
  std::promise<std::string> printerGot;
  std::thread printer([&] {
    Socket connection = Accept(listener, 10000);
    std::string got = ReceiveSome(connection, 5, 10000);
    ::send(connection.get(), "status", 6, 0);
    bool closed = false;
    // The count of 1 MiB is far above what the host sends, so this ends by the close or the
    // time-out. Stray bytes would be appended to `got` and spoil the later comparison with
    // "hello".
    got += ReceiveSome(connection, 1 << 20, 10000, &closed);  // until the host closes
    printerGot.set_value(closed ? got : "host never closed: " + got);
  });  // the printer's side closes when `connection` goes

  Observed seen;
  KTTcpClientIO_win port;
  seen.Watch(port);
  ASSERT_TRUE(port.Open(nullptr, GetParam(), listener.Port(), 5000)) << last_error::Text();
  EXPECT_TRUE(port.IsOpened());
  EXPECT_TRUE(port.SetKeepAliveValues(1, 6000, 2000, 3));
  EXPECT_EQ(port.Write(Bytes("hello"), 5, 2000), 5);
  EXPECT_TRUE(seen.WaitUntil([](Observed& o) { return o.received == "status"; }))
      << "received: " << seen.received;

  // The printer thread drops its connection as soon as it sees the end of the stream, so a
  // graceful close has an answer at once and need not use up its wait.
  const auto start = Clock::now();
  port.Close();
  EXPECT_LT(SecondsSince(start), SlackSeconds(2.0)) << "the printer closed its side at once";
  printer.join();
  EXPECT_EQ(printerGot.get_future().get(), "hello");
  EXPECT_FALSE(port.IsOpened());
  EXPECT_FALSE(debug.Contains("force closesocket"));
  EXPECT_FALSE(port.SetKeepAliveValues(1, 6000, 2000, 3)) << "no socket after the close";
}

INSTANTIATE_TEST_SUITE_P(ByAddressAndByName, TcpExchangeTest,
                         ::testing::Values("127.0.0.1", "localhost"));

TEST_F(WinSocketTest, WhenThePrinterClosesThePortClosesItself) {
  DebugLines debug;
  Socket listener = Listener();
  ASSERT_TRUE(listener.Valid());
  std::thread printer([&] {
    Socket connection = Accept(listener, 10000);
    ReceiveSome(connection, 2, 10000);
    ::send(connection.get(), "bye", 3, 0);
  });  // then the printer goes away
  Observed seen;
  KTTcpClientIO_win port;
  seen.Watch(port);
  ASSERT_TRUE(port.Open(nullptr, "127.0.0.1", listener.Port(), 5000)) << last_error::Text();
  ASSERT_EQ(port.Write(Bytes("go"), 2, 2000), 2);
  // After the join the printer's socket is closed. The test never calls Close on the port, so the
  // closed callback and the closed state below must come from the port noticing the end of the
  // stream.
  printer.join();
  ASSERT_TRUE(seen.WaitUntil([](Observed& o) { return o.closedCalls == 1; }))
      << "the port did not close itself";
  EXPECT_FALSE(port.IsOpened());
  EXPECT_EQ(seen.received, "bye");
  EXPECT_TRUE(debug.Contains("socket recv 0. connection closed.\r\n"));
}

TEST_F(WinSocketTest, AClosePastThePrintersSilenceForcesTheSocketClosed) {
  DebugLines debug;
  StuckPrinter printer;  // never closes its side while the port closes
  ASSERT_TRUE(printer.Valid());
  KTTcpClientIO_win port;
  ASSERT_TRUE(port.Open(nullptr, "127.0.0.1", printer.Port(), 5000)) << last_error::Text();
  port.SetCloseWaitMs(1000);
  // The close runs on its own thread so that the test can bound it. Releasing the printer before
  // `close.get()` lets a close that still waits for the peer finish, so the test reports a failure
  // instead of hanging.
  auto close = std::async(std::launch::async, [&] { port.Close(); });
  const bool closed = close.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  printer.Release();
  close.get();
  ASSERT_TRUE(closed) << "the close never gave up on the printer";
  EXPECT_TRUE(debug.Contains("KTTcpClientIO_win BaseClose: force closesocket\n"));
  EXPECT_FALSE(port.IsOpened());
}

TEST_F(WinSocketTest, ConnectToAClosedPortFailsWithinTheConnectTimeOut) {
  uint16_t closedPort = 0;
  {
    Socket listener = Listener();
    ASSERT_TRUE(listener.Valid());
    closedPort = listener.Port();
  }  // nothing listens there any more
  for (const uint32_t timeoutMs : {1000u, 3000u}) {
    // Clears the text left by the previous round, so the address and port looked for below must
    // come from this Open.
    last_error::Clear();
    KTTcpClientIO_win port;
    const auto start = Clock::now();
    EXPECT_FALSE(port.Open(nullptr, "127.0.0.1", closedPort, timeoutMs));
    EXPECT_LT(SecondsSince(start), timeoutMs / 1000.0 + SlackSeconds(1.0)) << timeoutMs;
    EXPECT_FALSE(port.IsOpened());
    const std::string why = last_error::Text();
    EXPECT_NE(why.find("127.0.0.1:" + std::to_string(closedPort)), std::string::npos) << why;
  }
}

TEST_F(WinSocketTest, TcpOpenRefusesBadArguments) {
  KTTcpClientIO_win port;
  const char* none = nullptr;
  // Each of the three opens has one bad argument: a null host, an empty host, then a first address
  // that does not parse. The port stays closed, and a write on it gives -1, not 0.
  EXPECT_FALSE(port.Open(none, none, 9100, 1000));
  EXPECT_FALSE(port.Open(nullptr, "", 9100, 1000));
  EXPECT_FALSE(port.Open("not-an-address", "127.0.0.1", 9100, 1000));
  EXPECT_FALSE(port.IsOpened());
  EXPECT_EQ(port.Write(Bytes("x"), 1, 100), -1);
}

TEST_F(WinSocketTest, AWriteWithTimeOutZeroTakesWhatTheSocketAcceptsAndReturns) {
  StuckPrinter printer;
  ASSERT_TRUE(printer.Valid());
  KTTcpClientIO_win port;
  ASSERT_TRUE(port.Open(nullptr, "127.0.0.1", printer.Port(), 5000)) << last_error::Text();
  // Far more than the socket buffers of both sides hold.
  const std::vector<uint8_t> data(64u << 20, 'x');
  auto write = std::async(std::launch::async, [&] {
    return port.Write(data.data(), static_cast<int32_t>(data.size()), 0);
  });
  const bool returned = write.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // Must come before `write.get()`, which blocks until the write returns.
  port.Close();  // also ends a write that would still be waiting
  const int32_t written = write.get();
  printer.Release();
  ASSERT_TRUE(returned) << "a write with time-out 0 waited for the printer";
  // Time-out 0 is not a failure: the result is the number of bytes taken, here more than none and
  // less than the 67108864 offered.
  EXPECT_GT(written, 0);
  EXPECT_LT(written, static_cast<int32_t>(data.size()));
}

// With the graceful close the shutdown of the sending side already ends the write; without
// it only the close's wake-up does.
class CloseDuringWriteTest : public WinSocketTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CloseDuringWriteTest, ACloseEndsAWriteThatWaitsForAPrinterThatReadsNothing) {
  StuckPrinter printer;
  ASSERT_TRUE(printer.Valid());
  KTTcpClientIO_win port;
  port.SetGracefulClose(GetParam());
  ASSERT_TRUE(port.Open(nullptr, "127.0.0.1", printer.Port(), 5000)) << last_error::Text();
  const std::vector<uint8_t> data(64u << 20, 'x');
  auto write = std::async(std::launch::async, [&] {
    // Ten minutes is far beyond the 60 s allowed for the close, so the write's own time-out cannot
    // be what ends it.
    return port.Write(data.data(), static_cast<int32_t>(data.size()), 600000);
  });
  // The write fills the socket buffers and waits; the close must end it.
  EXPECT_EQ(write.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
  auto close = std::async(std::launch::async, [&] { port.Close(); });
  const bool closed = close.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  printer.Release();  // a close stuck behind the write ends with the printer
  close.get();
  ASSERT_TRUE(closed) << "the close waited for the write";
  // Passes for a partial count as well as for -1; what matters is that the write ended without
  // sending everything.
  EXPECT_LT(write.get(), static_cast<int32_t>(data.size()));
  EXPECT_FALSE(port.IsOpened());
}

INSTANTIATE_TEST_SUITE_P(GracefulOrNot, CloseDuringWriteTest, ::testing::Bool());

// UDP.

// Sends `text` from `from` to 127.0.0.1:`port`.
void SendDatagram(const Socket& from, uint16_t port, const std::string& text) {
  const sockaddr_in to = Loopback("127.0.0.1", port);
  ::sendto(from.get(), text.data(), static_cast<int>(text.size()), 0,
           reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

TEST_F(WinSocketTest, UdpDatagramsGoBothWaysThroughTheReader) {
  Socket printer = Bound(SOCK_DGRAM, "127.0.0.1");
  ASSERT_TRUE(printer.Valid());
  Observed seen;
  KTUdpClientIO_win port;
  seen.Watch(port);
  ASSERT_TRUE(port.Open("127.0.0.1", 0, "127.0.0.1", printer.Port())) << last_error::Text();
  ASSERT_NE(port.LocalPort(), 0);
  EXPECT_EQ(port.Write(Bytes("ping"), 4, 1000), 4);
  ASSERT_TRUE(printer.WaitReadable(5000));
  char buffer[64];
  sockaddr_in host{};
  int hostSize = sizeof host;
  const int n = ::recvfrom(printer.get(), buffer, sizeof buffer, 0,
                           reinterpret_cast<sockaddr*>(&host), &hostSize);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(std::string(buffer, 4), "ping");
  EXPECT_EQ(ntohs(host.sin_port), port.LocalPort());
  // The reply is accepted because it comes from the address and port that Open was aimed at.
  SendDatagram(printer, port.LocalPort(), "pong");
  EXPECT_TRUE(seen.WaitUntil([](Observed& o) { return o.received == "pong"; }))
      << "received: " << seen.received;
  port.Close();
  EXPECT_FALSE(port.IsOpened());
  // Read without waiting, so the callback must have run by the time Close returns, and just once.
  EXPECT_EQ(seen.closedCalls, 1);
}

// Wine binds a datagram socket bound to one loopback address to the loopback interface as a
// whole, so its datagrams leave from 127.0.0.1 whatever it was bound to: every sender here is
// 127.0.0.1, and the port that must ignore it is aimed at 127.0.0.2.
TEST_F(WinSocketTest, RecvFromIgnoresHostsThePortIsNotAimedAt) {
  DebugLines debug;
  Socket stranger = Bound(SOCK_DGRAM, "127.0.0.1");
  ASSERT_TRUE(stranger.Valid());
  KTUdpClientIO_win port;
  ASSERT_TRUE(port.OpenWithoutReader("127.0.0.1", 0, "127.0.0.2", 9)) << last_error::Text();
  ASSERT_TRUE(port.SetReceiveTimeout(500));
  SendDatagram(stranger, port.LocalPort(), "not for you");
  uint8_t buffer[1024];
  // The datagram does arrive but does not count as a result, so the call goes on to its 500 ms
  // time-out and gives 0. The debug line checked next tells this apart from a datagram that never
  // came.
  EXPECT_EQ(port.RecvFrom(buffer, sizeof buffer, nullptr, nullptr), 0);
  EXPECT_TRUE(debug.Contains("ignored a datagram from 127.0.0.1"));
  EXPECT_FALSE(port.IsError());
}

TEST_F(WinSocketTest, RecvFromGivesTheSenderAndItsPortInNetworkOrder) {
  // A port whose two bytes differ, so that the byte order shows.
  Socket printer;
  // A port such as 49344 (0xC0C0) reads the same in both byte orders and would prove nothing, so
  // it is closed and another is tried. With 50000 (0xC350) a missing swap shows, as the swapped
  // value is 20675.
  for (int attempt = 0; attempt < 10 && !printer.Valid(); ++attempt) {
    printer = Bound(SOCK_DGRAM, "127.0.0.1");
    if (printer.Valid() && (printer.Port() >> 8) == (printer.Port() & 0xFF)) printer.Close();
  }
  ASSERT_TRUE(printer.Valid());
  KTUdpClientIO_win port;
  ASSERT_TRUE(port.OpenWithoutReader("127.0.0.1", 0, "127.0.0.1", printer.Port()))
      << last_error::Text();
  ASSERT_TRUE(port.SetReceiveTimeout(5000));
  SendDatagram(printer, port.LocalPort(), "answer");
  uint8_t buffer[1024];
  uint32_t address = 0;
  uint16_t portOut = 0;
  ASSERT_EQ(port.RecvFrom(buffer, sizeof buffer, &address, &portOut), 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "answer");
  EXPECT_EQ(address, htonl(INADDR_LOOPBACK));
  // As carried in the socket address: the port's bytes in network order.
  EXPECT_EQ(portOut, htons(printer.Port()));
}

TEST_F(WinSocketTest, AnOversizeDatagramIsDroppedAndTheNextOneTaken) {
  DebugLines debug;
  Socket printer = Bound(SOCK_DGRAM, "127.0.0.1");
  ASSERT_TRUE(printer.Valid());
  KTUdpClientIO_win port;
  ASSERT_TRUE(port.OpenWithoutReader("127.0.0.1", 0, "127.0.0.1", printer.Port()));
  ASSERT_TRUE(port.SetReceiveTimeout(5000));
  SendDatagram(printer, port.LocalPort(), std::string(2000, 'z'));
  SendDatagram(printer, port.LocalPort(), "small");
  uint8_t buffer[1024];
  // One call must pass over the 2000-byte datagram, too big for the 1024-byte buffer, and return
  // the 5 bytes of the next. Windows reports an oversize datagram as a failed receive, yet the
  // port must not enter its error state.
  EXPECT_EQ(port.RecvFrom(buffer, sizeof buffer, nullptr, nullptr), 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "small");
  EXPECT_TRUE(debug.Contains("dropped a datagram"));
  EXPECT_FALSE(port.IsError());
}

TEST_F(WinSocketTest, RecvFromEndsAtItsTimeOutAndAtAClose) {
  Socket printer = Bound(SOCK_DGRAM, "127.0.0.1");
  ASSERT_TRUE(printer.Valid());
  KTUdpClientIO_win port;
  ASSERT_TRUE(port.OpenWithoutReader("127.0.0.1", 0, "127.0.0.1", printer.Port()));
  uint8_t buffer[64];
  ASSERT_TRUE(port.SetReceiveTimeout(300));
  EXPECT_EQ(port.RecvFrom(buffer, sizeof buffer, nullptr, nullptr), 0) << "the time-out";
  ASSERT_TRUE(port.SetReceiveTimeout(0));  // no limit: only a close ends it
  auto receive = std::async(std::launch::async,
                            [&] { return port.RecvFrom(buffer, sizeof buffer, nullptr, nullptr); });
  // Still waiting after 300 ms, the limit that ended the previous receive, shows that time-out 0
  // lifted it. The close then has to wake the blocked call, which gives 0 as a time-out does.
  EXPECT_EQ(receive.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  port.Close();
  ASSERT_EQ(receive.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "the close did not end the receive";
  EXPECT_EQ(receive.get(), 0);
}

struct UdpOpenCase {
  const char* local;
  uint16_t localPort;
  const char* destination;
  bool opens;
};

class UdpOpenTest : public WinSocketTest, public ::testing::WithParamInterface<UdpOpenCase> {};

// A refused open must also leave the port closed, so one expected value serves both checks. Nobody
// needs to listen on port 5100, since opening a UDP port exchanges nothing with the destination.
TEST_P(UdpOpenTest, OpensAsTheLocalAddressAllows) {
  const UdpOpenCase& c = GetParam();
  KTUdpClientIO_win port;
  EXPECT_EQ(port.OpenWithoutReader(c.local, c.localPort, c.destination, 5100), c.opens);
  EXPECT_EQ(port.IsOpened(), c.opens);
}

INSTANTIATE_TEST_SUITE_P(Cases, UdpOpenTest,
                         ::testing::Values(UdpOpenCase{nullptr, 0, "127.0.0.1", true},
                                           UdpOpenCase{"", 0, "127.0.0.1", true},
                                           UdpOpenCase{"127.0.0.1", 0, "127.0.0.1", true},
                                           // A local port needs a local address.
                                           UdpOpenCase{nullptr, 5000, "127.0.0.1", false},
                                           UdpOpenCase{"not-an-address", 0, "127.0.0.1", false},
                                           UdpOpenCase{"127.0.0.1", 0, nullptr, false},
                                           UdpOpenCase{"127.0.0.1", 0, "", false}));

TEST(WinHostIPTest, ListsDottedQuadsWithoutLoopbackAndCountsTheNeededSize) {
  KTHostIPEnumerator enumerator;
  int32_t needed = -1;
  const int32_t all = enumerator.Enumerate(nullptr, 0, &needed);
  EXPECT_EQ(all, 0) << "nothing is written without a buffer";
  ASSERT_GE(needed, 0);
  // The extra byte leaves room for the empty name that ends the list. The filler is not zero, so
  // that terminator must have been written by Enumerate.
  std::vector<char> list(static_cast<size_t>(needed) + 1, '\x7f');
  int32_t neededAgain = -1;
  const int32_t count =
      enumerator.Enumerate(list.data(), static_cast<int32_t>(list.size()), &neededAgain);
  EXPECT_EQ(neededAgain, needed);
  int32_t sum = 0;
  const char* name = list.data();
  for (int32_t i = 0; i < count; ++i) {
    const std::string text = name;
    in_addr parsed{};
    EXPECT_EQ(::inet_pton(AF_INET, text.c_str(), &parsed), 1) << text;
    EXPECT_NE(text.rfind("127.", 0), 0u) << "loopback listed: " << text;
    // The needed size counts two bytes beyond each address, while names lie only one terminator
    // apart. Two addresses of 11 characters need 26 bytes but fill 24, plus one for the final
    // empty name.
    sum += static_cast<int32_t>(text.size()) + 2;
    name += text.size() + 1;
  }
  EXPECT_EQ(sum, needed) << "every address fits a buffer of the needed size";
  if (count > 0) {
    EXPECT_EQ(*name, '\0') << "the list ends with an empty name";
  }
}

}  // namespace
}  // namespace zorvane::test
