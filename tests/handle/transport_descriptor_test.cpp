// The transport table: the built-in descriptors, and a fake transport added by the test that
// is opened through the handle's open path and framed as its descriptor says.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "handle/KTHandleRegistry.h"
#include "handle/PortOpeners.h"
#include "handle/Transports.h"
#include "io/enum/NameList.h"
#include "proto/KTProtoPackage.h"
#include "support/ScriptedPort.h"
#include "util/background_threads.h"
#include "zorvane/zorvane.h"

namespace zorvane {
namespace {

using test::ScriptedPort;

// What the table must say about one built-in port type; each row below becomes a test of its own.
struct BuiltInCase {
  PortType type;
  HandshakeConnection handshake;
  Framing framing;
  bool listed;  // has a listing of names
};

class BuiltInTransportTest : public ::testing::TestWithParam<BuiltInCase> {};

TEST_P(BuiltInTransportTest, DescribesTheTransport) {
  const BuiltInCase& c = GetParam();
  const TransportDescriptor* transport = FindTransport(c.type);
  ASSERT_NE(transport, nullptr);
  EXPECT_EQ(transport->type, c.type);
  EXPECT_EQ(transport->handshake, c.handshake);
  EXPECT_EQ(transport->framing, c.framing);
  // The enumerator maker may be empty, which is how a transport says that it has no listing.
  EXPECT_EQ(static_cast<bool>(transport->newEnumerator), c.listed);
  // An empty maker would throw when called on the next line, so the test stops here if there is
  // none.
  ASSERT_TRUE(transport->newPort);
  const std::shared_ptr<KTIO> port = transport->newPort();
  ASSERT_NE(port, nullptr);
  EXPECT_FALSE(port->IsOpened());  // made closed
}

using H = HandshakeConnection;
// UDP is the one row framed as datagrams. Serial, USB and parallel have a listing; for the others
// the test expects an empty enumerator maker.
INSTANTIATE_TEST_SUITE_P(
    Types, BuiltInTransportTest,
    ::testing::Values(BuiltInCase{kPortTypeSerial, H::kSerial, Framing::kStream, true},
                      BuiltInCase{kPortTypeTcp, H::kTcp, Framing::kStream, false},
                      BuiltInCase{kPortTypeUsb, H::kUsb, Framing::kStream, true},
                      BuiltInCase{kPortTypeParallel, H::kOther, Framing::kStream, true},
                      BuiltInCase{kPortTypeUdp, H::kOther, Framing::kDatagrams, false},
                      BuiltInCase{kPortTypeFile, H::kOther, Framing::kStream, false},
                      BuiltInCase{kPortTypeMemory, H::kOther, Framing::kStream, false},
                      BuiltInCase{kPortTypeBtSpp, H::kOther, Framing::kStream, false},
                      BuiltInCase{kPortTypeBtBle, H::kOther, Framing::kStream, false},
                      BuiltInCase{kPortTypeBtBleProtoV2, H::kOther, Framing::kStream, false},
                      BuiltInCase{kPortTypeBtBleProtoV3, H::kOther, Framing::kStream, false}));

// Each attempt breaks one rule and keeps the others, so a refusal can be put down to that rule.
// The lookups afterwards show that a refused descriptor neither replaces an entry nor adds one.
TEST(TransportTable, RefusesATakenTypeNoTypeAndNoPortMaker) {
  TransportDescriptor serial;
  serial.type = kPortTypeSerial;
  serial.newPort = [] { return std::make_shared<ScriptedPort>(); };
  EXPECT_FALSE(AddTransport(serial));
  EXPECT_EQ(FindTransport(kPortTypeSerial)->handshake, HandshakeConnection::kSerial);

  // The copy keeps the port maker, so only the missing type is left as a reason to refuse.
  TransportDescriptor none = serial;
  none.type = kPortTypeNone;
  EXPECT_FALSE(AddTransport(none));

  TransportDescriptor noMaker;
  noMaker.type = static_cast<PortType>(0x00400000);
  EXPECT_FALSE(AddTransport(noMaker));
  EXPECT_EQ(FindTransport(noMaker.type), nullptr);
}

// Two fake transports that differ only in their framing. Each port they make is kept here,
// so that the test can feed what the handle reads.
constexpr PortType kFakeStream = static_cast<PortType>(0x10000000);
// The fake types must differ from the built-in ones and from each other, because a taken type is
// refused. They also stay clear of 0x00400000 and 0x00800000, which other tests here expect to
// find missing.
constexpr PortType kFakeDatagrams = static_cast<PortType>(0x20000000);

// Guards lastMade, which is written when a port is made and read or cleared by the tests.
std::mutex madeMutex;
std::shared_ptr<ScriptedPort> lastMade;

// Keeps only the newest port, so a test must pick up its port before another one is opened. The
// port is shared: the handle and the test work on the same object.
std::shared_ptr<KTIO> MakeFakePort() {
  auto port = std::make_shared<ScriptedPort>();
  std::lock_guard<std::mutex> lock(madeMutex);
  lastMade = port;
  return port;
}

// Runs before each case, but the transports may be added only once: a second AddTransport with the
// same type returns false and would fail the assertion. A failed ASSERT_TRUE leaves just the
// lambda, and call_once still counts it as done.
void AddFakeTransports() {
  static std::once_flag once;
  std::call_once(once, [] {
    ASSERT_TRUE(AddTransport({kFakeStream, "fake stream", HandshakeConnection::kOther,
                              Framing::kStream, MakeFakePort, nullptr}));
    ASSERT_TRUE(AddTransport({kFakeDatagrams, "fake datagrams", HandshakeConnection::kOther,
                              Framing::kDatagrams, MakeFakePort, nullptr}));
  });
}

// The bytes from `from` up to, not including, `to`. Needs from <= to <= bytes.size(), which is not
// checked.
std::vector<uint8_t> Part(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
          bytes.begin() + static_cast<std::ptrdiff_t>(to)};
}

// A whole, valid packet with seven data bytes, from which the cases below make their cut, doubled
// and damaged input.
const std::vector<uint8_t> kReply = [] {
  const uint8_t data[] = {'M', 'o', 'd', 'e', 'l', ' ', '1'};
  return BuildProtoPacket(kProtoDefaultSendhead, 0x002C, 0x300, data, sizeof data);
}();

std::vector<uint8_t> Joined(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second) {
  std::vector<uint8_t> bytes = first;
  bytes.insert(bytes.end(), second.begin(), second.end());
  return bytes;
}

// The reply with its last data byte changed: its data check fails.
std::vector<uint8_t> Damaged() {
  std::vector<uint8_t> bytes = kReply;
  // XOR with a value other than zero changes the byte whatever it was, while the packet's length
  // and header stay intact.
  bytes.back() ^= 0x5A;
  return bytes;
}

struct FramingCase {
  const char* what;
  PortType type;
  std::vector<std::vector<uint8_t>> chunks;  // each read of the port
  size_t queued;                             // firmware packets queued for requests
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name instead of
// a dump of its bytes, so it must stay in the namespace of FramingCase.
void PrintTo(const FramingCase& c, std::ostream* os) {
  *os << c.what;
}

class FakeTransportTest : public ::testing::TestWithParam<FramingCase> {
 protected:
  void SetUp() override { AddFakeTransports(); }
  void TearDown() override {
    // The handle is still null when the open failed or the test stopped before it.
    if (handle != nullptr) RB_Port_Close(handle);
    background::WaitIdle();
    std::lock_guard<std::mutex> lock(madeMutex);
    // Drops the kept port so that a later test cannot take it for its own.
    lastMade.reset();
  }
  RB_HANDLE handle = nullptr;
};

TEST_P(FakeTransportTest, OpensThroughTheHandleAndIsFramedAsItsDescriptorSays) {
  const FramingCase& c = GetParam();
  handle = OpenPortHandle(TransportPortOpener(c.type, "fake"), 0);
  ASSERT_NE(handle, nullptr);
  std::shared_ptr<ScriptedPort> port;
  {
    std::lock_guard<std::mutex> lock(madeMutex);
    // Copies the pointer under the lock; the port can then be used without holding it.
    port = lastMade;
  }
  ASSERT_NE(port, nullptr);
  ASSERT_TRUE(port->IsOpened());
  // Gives access to the object behind the handle. It goes out of scope at the end of the test
  // body, before TearDown closes the handle.
  HandleRef h(handle);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->Type(), c.type);
  EXPECT_EQ(h->Framing(), FindTransport(c.type)->framing);
  for (const std::vector<uint8_t>& chunk : c.chunks)
    port->Deliver(chunk);
  // Nothing here requests a packet, so those accepted stay in the queue and can be counted. The
  // count is read straight after the last delivery, without a wait.
  EXPECT_EQ(h->Receiver().QueueSize(), c.queued) << c.what;
  // Writes reach the fake port as they would any other.
  const char text[] = "abc";
  EXPECT_EQ(RB_Port_Write(handle, text, 3, 1000), 3);
  EXPECT_EQ(port->Written(), std::vector<uint8_t>(text, text + 3));
}

// The first part is bytes 0 to 4 and the second starts at byte 5, so neither is a packet by
// itself.
const size_t kCut = 5;  // inside the header

// The same two parts give 1 packet on the stream, which holds the first until the rest comes, and
// 0 as datagrams, where each read stands alone. With a cut part and then the whole reply, the
// datagram count is 1, since the cut part is not put in front of the next read. The damaged reply
// is dropped from the stream but queued as a datagram.
INSTANTIATE_TEST_SUITE_P(
    Cases, FakeTransportTest,
    ::testing::Values(
        FramingCase{"a stream joins a packet read in two parts",
                    kFakeStream,
                    {Part(kReply, 0, kCut), Part(kReply, kCut, kReply.size())},
                    1},
        FramingCase{"datagrams never join two reads",
                    kFakeDatagrams,
                    {Part(kReply, 0, kCut), Part(kReply, kCut, kReply.size())},
                    0},
        FramingCase{"a cut datagram does not swallow the next",
                    kFakeDatagrams,
                    {Part(kReply, 0, kCut), kReply},
                    1},
        FramingCase{
            "a stream takes two packets in one read", kFakeStream, {Joined(kReply, kReply)}, 2},
        FramingCase{"a stream checks a packet's data", kFakeStream, {Damaged()}, 0},
        FramingCase{"datagrams are checked by their transport", kFakeDatagrams, {Damaged()}, 1}));

// A listing that names two ports.
class FakeListing : public KTEnumerator {
 public:
  // The writer keeps track of the space in nameList; Finish returns the number of names, 2 here,
  // and reports the size through neededSize.
  int32_t Enumerate(char* nameList, int32_t listSize, int32_t* neededSize) override {
    NameListWriter writer(nameList, listSize);
    writer.Add(std::string("fake0"));
    writer.Add(std::string("fake1"));
    return writer.Finish(neededSize);
  }
};

TEST(FakeTransport, ItsListingIsTheTransportsNames) {
  constexpr PortType kListed = static_cast<PortType>(0x40000000);
  // The table outlives a single run of the test, so a repeated run in the same process must not
  // add the type again.
  static std::once_flag once;
  std::call_once(once, [] {
    ASSERT_TRUE(AddTransport({kListed, "fake listed", HandshakeConnection::kOther, Framing::kStream,
                              MakeFakePort,
                              [] { return std::unique_ptr<KTEnumerator>(new FakeListing); }}));
  });
  char list[32];
  int32_t needed = -1;
  EXPECT_EQ(ListTransportNames(kListed, list, sizeof list, &needed), 2);
  // Each name takes five characters and a zero, 12 bytes in all. Both strings are built with a
  // length, as otherwise they would end at the first zero and the second name would go unchecked.
  EXPECT_EQ(std::string(list, 12), std::string("fake0\0fake1\0", 12));
  // A transport without a listing, and no transport at all, list nothing.
  AddFakeTransports();
  // The caller gets the same 0 for a known transport without a listing as for a type that is not
  // in the table.
  for (const PortType type : {kFakeStream, static_cast<PortType>(0x00800000)}) {
    needed = -1;
    EXPECT_EQ(ListTransportNames(type, list, sizeof list, &needed), 0);
  }
}

// The opener can be built for a type that is not in the table; it is the open that fails, with a
// null handle, so there is nothing to close.
TEST(FakeTransport, AnUnknownTypeOpensNothing) {
  EXPECT_EQ(OpenPortHandle(TransportPortOpener(static_cast<PortType>(0x00800000), "fake"), 0),
            nullptr);
}

}  // namespace
}  // namespace zorvane
