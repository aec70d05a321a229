// The serial port over real pseudo-terminals: line settings as the other side sees them,
// bytes both ways, the background reader and its quiet call, write time-outs and cancels, flow
// control, hang-up and the open's failures.
#include "io/linux/KTComIO_linux.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "PortProbe.h"
#include "io/linux/SerialLine.h"
#include "support/DebugCapture.h"
#include "support/Pty.h"
#include "support/TempDir.h"
#include "support/TimeScale.h"

namespace zorvane {
namespace {

using test::DebugCapture;
using test::LineSettings;
using test::PortProbe;
using test::Pty;
using test::ReadLineSettings;
using Clock = std::chrono::steady_clock;

// The length comes from the string. A literal passed here ends at its first zero byte, so data
// with zeros needs a vector of its own.
std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// The values run from 0 to 250 and start again, so byte 251 is 0. Because 251 is prime, a block of
// 256 or 4096 bytes that is lost, doubled or moved shifts the pattern and shows in a comparison.
std::vector<uint8_t> Pattern(size_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(i % 251);
  return bytes;
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Waits until the master side has something to read: a write of the port has begun.
bool MasterReadable(const Pty& pty, int timeoutMs = 5000) {
  // poll only looks and takes nothing, so the pty stays as full as the port made it. A time-out
  // gives 0 and an error -1; both read as false.
  pollfd p{pty.Master(), POLLIN, 0};
  return poll(&p, 1, timeoutMs) == 1;
}

// ---------------------------------------------------------------------------------------------
// Line settings

struct MappingCase {
  // Becomes part of the test's name, so it must be unique in its table and use only letters,
  // digits and underscores.
  const char* label;
  int32_t baudrate, dataBits, parity, stopBits, flowControl;
  uint32_t size;        // CSx
  uint32_t parityBits;  // PARENB | PARODD | CMSPAR as expected
  // Also true for one and a half stop bits, which termios has no flag for.
  bool twoStopBits;
  bool xon;
  bool rtscts;
};

// Two tests run over the same table: one composes the flags in memory, the other opens a real pty
// and reads the settings back.
class LineMappingTest : public ::testing::TestWithParam<MappingCase> {};

// The flags composed for the device, in full.
TEST_P(LineMappingTest, TheCodesBecomeTheseTermiosFlags) {
  const MappingCase& c = GetParam();
  serial_line::Settings settings;
  // The codes go through two steps, first into settings and then into flags. No device is
  // involved, so sizes and parity that a pty would not keep can be checked here.
  ASSERT_TRUE(serial_line::FromOpenCodes(c.baudrate, c.dataBits, c.parity, c.stopBits,
                                         c.flowControl, settings));
  serial_line::LineFlags line;
  line.iflag = ICRNL | IXOFF | IXANY;  // a cooked tty's flags are all replaced
  line.oflag = OPOST | ONLCR;
  line.lflag = ICANON | ECHO | ISIG | IEXTEN;
  line.cflag = HUPCL | CS8 | PARENB | CRTSCTS;
  serial_line::Compose(settings, line);

  // The rate is held as a plain number, not as one of the B constants. That is how rates without a
  // constant, such as 256000 and 1125000, can be asked for.
  EXPECT_EQ(line.ospeed, static_cast<uint32_t>(c.baudrate));
  EXPECT_EQ(line.ispeed, static_cast<uint32_t>(c.baudrate));
  EXPECT_EQ(line.cflag & CSIZE, c.size);
  // With CMSPAR set, PARODD picks the value of the fixed parity bit: mark has both, space has
  // CMSPAR without PARODD.
  EXPECT_EQ(line.cflag & (PARENB | PARODD | CMSPAR), c.parityBits);
  EXPECT_EQ((line.cflag & CSTOPB) != 0, c.twoStopBits);
  EXPECT_EQ((line.iflag & IXON) != 0, c.xon);
  EXPECT_EQ((line.cflag & CRTSCTS) != 0, c.rtscts);
  EXPECT_EQ((line.iflag & INPCK) != 0, c.parityBits != 0);
  EXPECT_EQ(line.iflag & (IXOFF | IXANY | ICRNL), 0u);
  EXPECT_EQ(line.oflag & OPOST, 0u);
  EXPECT_EQ(line.lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  // CREAD lets the line receive and CLOCAL makes it ignore the modem control lines. HUPCL was set
  // above and must be gone, since it would drop those lines on the last close.
  EXPECT_EQ(line.cflag & (CREAD | CLOCAL | HUPCL), static_cast<uint32_t>(CREAD | CLOCAL));
}

// What the other side of a pty sees after the open. The pty driver itself always keeps CS8
// and no parity enable, so those two are checked above only.
TEST_P(LineMappingTest, TheOtherSideOfAPtySeesTheSettings) {
  const MappingCase& c = GetParam();
  // Declared before the port and so destroyed after it: the port closes while its other side still
  // exists.
  Pty pty;
  KTComIO_linux port;
  ASSERT_TRUE(port.Open(pty.SlaveName().c_str(), c.baudrate, c.dataBits, c.parity, c.stopBits,
                        c.flowControl));
  // Read through the master descriptor, so these are the settings the tty really holds, not what
  // the port remembers.
  const LineSettings line = ReadLineSettings(pty.Master());

  EXPECT_EQ(line.ospeed, static_cast<uint32_t>(c.baudrate));
  EXPECT_EQ(line.ispeed, static_cast<uint32_t>(c.baudrate));
  EXPECT_EQ(line.cflag & (PARODD | CMSPAR), c.parityBits & (PARODD | CMSPAR));
  EXPECT_EQ((line.cflag & CSTOPB) != 0, c.twoStopBits);
  EXPECT_EQ((line.iflag & IXON) != 0, c.xon);
  EXPECT_EQ((line.cflag & CRTSCTS) != 0, c.rtscts);
  EXPECT_EQ((line.iflag & INPCK) != 0, c.parityBits != 0);
  // Input flow control is never on: the port itself never sends XON/XOFF.
  EXPECT_EQ(line.iflag & (IXOFF | IXANY), 0u);
  if (c.xon) {
    // The XON and XOFF bytes, the same two that the pause test further down sends.
    EXPECT_EQ(line.vstart, 0x11);
    EXPECT_EQ(line.vstop, 0x13);
  }
  // Raw mode: bytes pass unchanged, reads return with what is queued.
  EXPECT_EQ(line.lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(line.oflag & OPOST, 0u);
  EXPECT_EQ(line.iflag & (ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(line.cflag & (CREAD | CLOCAL), static_cast<uint32_t>(CREAD | CLOCAL));
  // With VMIN and VTIME both 0 a read returns at once, even with nothing queued, so the line
  // itself never holds the reader.
  EXPECT_EQ(line.vmin, 0);
  EXPECT_EQ(line.vtime, 0);
}

// In the codes, parity 1 is odd, 2 even, 3 mark and 4 space; stop bits 1 means one and a half and
// 2 means two; flow control 1 is XON/XOFF and 2 is RTS/CTS. The last row gives four unknown codes,
// and each falls back to its default: 8 bits, no parity, one stop bit, no flow control.
INSTANTIATE_TEST_SUITE_P(
    Codes, LineMappingTest,
    ::testing::Values(
        MappingCase{"Plain9600", 9600, 8, 0, 0, 0, CS8, 0, false, false, false},
        MappingCase{"SevenEvenOne", 19200, 7, 2, 0, 0, CS7, PARENB, false, false, false},
        MappingCase{"SevenOddTwo", 4800, 7, 1, 2, 0, CS7, PARENB | PARODD, true, false, false},
        MappingCase{"Mark", 115200, 8, 3, 0, 0, CS8, PARENB | CMSPAR | PARODD, false, false, false},
        MappingCase{"Space", 57600, 6, 4, 0, 0, CS6, PARENB | CMSPAR, false, false, false},
        MappingCase{"FiveBits", 1200, 5, 0, 0, 0, CS5, 0, false, false, false},
        MappingCase{"OneAndHalfStopBitsAsTwo", 9600, 8, 0, 1, 0, CS8, 0, true, false, false},
        MappingCase{"XonXoff", 9600, 8, 0, 0, 1, CS8, 0, false, true, false},
        MappingCase{"Cts", 38400, 8, 0, 0, 2, CS8, 0, false, false, true},
        MappingCase{"AnyRate256000", 256000, 8, 0, 0, 0, CS8, 0, false, false, false},
        MappingCase{"AnyRate1125000", 1125000, 8, 0, 0, 0, CS8, 0, false, false, false},
        MappingCase{"UnknownCodesMeanDefaults", 9600, 9, 7, 3, 9, CS8, 0, false, false, false}),
    [](const ::testing::TestParamInfo<MappingCase>& param) { return param.param.label; });

TEST(KTComIOLinuxTest, OneAndAHalfStopBitsAreSaidOnTheDebugChannel) {
  DebugCapture debug;
  Pty pty;
  KTComIO_linux port;
  ASSERT_TRUE(port.Open(pty.SlaveName().c_str(), 9600, 8, 0, kComStopBitsOneAndHalf, 0));
  // The open succeeds although the line differs from what was asked for, so the difference has to
  // be reported here.
  EXPECT_TRUE(debug.Contains("one and a half stop bits are not supported on Linux, using two"));
}

TEST(KTComIOLinuxTest, TheOpenWithOnlyANameUses9600EightNoneOne) {
  Pty pty;
  KTComIO_linux port;
  ASSERT_TRUE(port.Open(pty.SlaveName().c_str()));
  const LineSettings line = ReadLineSettings(pty.Master());
  EXPECT_EQ(line.ospeed, 9600u);
  // CS8 alone being left under this mask means eight data bits, no parity, one stop bit and no
  // RTS/CTS.
  EXPECT_EQ(line.cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), static_cast<uint32_t>(CS8));
  EXPECT_EQ(line.iflag & IXON, 0u);
}

struct RefusalCase {
  const char* label;
  int32_t baudrate, dataBits, flowControl;
  const char* line;
};

class LineRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(LineRefusalTest, SettingsLinuxCannotProvideFailTheOpen) {
  const RefusalCase& c = GetParam();
  DebugCapture debug;
  Pty pty;
  // Counted before the port exists. An equal count at the end shows that the refused open left
  // neither the device nor any wake-up descriptors behind.
  const int descriptors = test::OpenDescriptorCount();
  KTComIO_linux port;
  EXPECT_FALSE(port.Open(pty.SlaveName().c_str(), c.baudrate, c.dataBits, 0, 0, c.flowControl));
  EXPECT_FALSE(port.IsOpened());
  EXPECT_TRUE(debug.Contains(c.line)) << c.line;
  EXPECT_EQ(test::OpenDescriptorCount(), descriptors);
}

// These name settings that are understood but cannot be given, so the open fails. An unknown code,
// such as 9 data bits in the table above, falls back to a default instead.
INSTANTIATE_TEST_SUITE_P(
    Settings, LineRefusalTest,
    ::testing::Values(RefusalCase{"FourDataBits", 9600, 4, 0,
                                  "4 data bits are not supported on Linux"},
                      RefusalCase{"DsrFlowControl", 9600, 8, 3,
                                  "flow control 3 (output paced by DSR) is not supported on Linux"},
                      RefusalCase{"ZeroBaud", 0, 8, 0, "baud rate 0 is not valid"},
                      RefusalCase{"NegativeBaud", -9600, 8, 0, "baud rate -9600 is not valid"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return param.param.label; });

// ---------------------------------------------------------------------------------------------
// Opening

TEST(KTComIOLinuxTest, ANameWithoutTheDevicePrefixGetsIt) {
  Pty pty;
  // A name like /dev/pts/3 becomes pts/3. It still contains a slash, so a slash alone must not
  // make the port take a name for a full path.
  const std::string shortName = pty.SlaveName().substr(std::string("/dev/").size());
  ASSERT_EQ(shortName.rfind("pts/", 0), 0u);
  KTComIO_linux port;
  EXPECT_TRUE(port.Open(shortName.c_str(), 9600, 8, 0, 0, 0));
}

TEST(KTComIOLinuxTest, PathsAreOpenedAsTheyAre) {
  Pty pty;
  test::TempDir dir;
  const std::string link = dir.File("printer");
  ASSERT_EQ(symlink(pty.SlaveName().c_str(), link.c_str()), 0);
  // The leading ./ marks this as a path; a bare name would get the /dev/ prefix.
  const std::string relative = "./" + std::filesystem::relative(link).string();
  for (const std::string& name : {link, relative}) {
    // A new port for each name. It is destroyed at the end of the turn, so the second open does
    // not find the same pty busy.
    KTComIO_linux port;
    EXPECT_TRUE(port.Open(name.c_str(), 9600, 8, 0, 0, 0)) << name;
  }
}

TEST(KTComIOLinuxTest, TheDeviceIsOpenedExclusively) {
  Pty pty;
  // Asked through the pty's own slave descriptor, before and after: the exclusive mark belongs to
  // the tty, so it shows on any descriptor, and the first check proves that the port set it.
  EXPECT_FALSE(test::IsExclusive(pty.Slave()));
  KTComIO_linux port;
  ASSERT_TRUE(port.Open(pty.SlaveName().c_str(), 9600, 8, 0, 0, 0));
  EXPECT_TRUE(test::IsExclusive(pty.Slave()));
}

TEST(KTComIOLinuxTest, ABusyPortFailsAfterThreeAttempts) {
  Pty pty;
  // The holder is in this same process. A flock lock belongs to an open file description, not to a
  // process, so the two ports conflict just as two programs would.
  KTComIO_linux holder;
  ASSERT_TRUE(holder.Open(pty.SlaveName().c_str(), 9600, 8, 0, 0, 0));
  DebugCapture debug;
  KTComIO_linux port;
  const auto start = Clock::now();
  EXPECT_FALSE(port.Open(pty.SlaveName().c_str(), 9600, 8, 0, 0, 0));
  // Three attempts, 500 ms apart: a port held by another program may become free.
  EXPECT_GE(SecondsSince(start), 0.95);
  // Three attempts have two pauses, 2 x 500 ms = 1.0 s. A fourth would bring the total to 1.5 s,
  // above the limit of 1.45 s when the slack is not stretched.
  EXPECT_LT(SecondsSince(start), 1.0 + test::SlackSeconds(0.45)) << "a fourth attempt";
  EXPECT_FALSE(port.IsOpened());
  EXPECT_TRUE(debug.Contains("flock " + pty.SlaveName() + ": EBUSY"));
}

TEST(KTComIOLinuxTest, APortThatDoesNotExistFailsAtOnce) {
  DebugCapture debug;
  KTComIO_linux port;
  const auto start = Clock::now();
  EXPECT_FALSE(port.Open("zorvane-no-such-port", 9600, 8, 0, 0, 0));
  // A missing node does not appear by waiting a second.
  EXPECT_LT(SecondsSince(start), 0.9);
  EXPECT_FALSE(port.IsOpened());
  EXPECT_TRUE(debug.Contains("open /dev/zorvane-no-such-port: ENOENT No such file or directory"));
}

TEST(KTComIOLinuxTest, ADeviceThatIsNotATtyFailsWithoutLeavingItOpen) {
  DebugCapture debug;
  KTComIO_linux port;
  port.Open("/dev/null", 9600, 8, 0, 0, 0);  // creates the wake-up descriptors once
  // Taken after one failed open, so the wake-up descriptors are in both counts and a device left
  // open would be the difference.
  const int descriptors = test::OpenDescriptorCount();
  EXPECT_FALSE(port.Open("/dev/null", 9600, 8, 0, 0, 0));
  EXPECT_FALSE(port.IsOpened());
  EXPECT_EQ(test::OpenDescriptorCount(), descriptors);
  EXPECT_TRUE(debug.Contains(" /dev/null: ENOTTY "));
  uint8_t byte = 0;
  // A port that is not open answers -1. A result of 0 means an open port that could write nothing
  // in time, as in the XOFF test.
  EXPECT_EQ(port.Write(&byte, 1, 100), -1);
}

TEST(KTComIOLinuxTest, NamesTooLongForADevicePathAndEmptyNamesFailAtOnce) {
  DebugCapture debug;
  KTComIO_linux port;
  const std::string longName(250, 'x');
  const auto start = Clock::now();
  EXPECT_FALSE(port.Open(longName.c_str(), 9600, 8, 0, 0, 0));
  EXPECT_FALSE(port.Open("", 9600, 8, 0, 0, 0));
  // The cast picks the narrow overload; a bare nullptr would fit the wide one as well.
  EXPECT_FALSE(port.Open(static_cast<const char*>(nullptr), 9600, 8, 0, 0, 0));
  EXPECT_LT(SecondsSince(start), 1.0);  // no attempts were made
  EXPECT_TRUE(debug.Contains("the port name is too long (250 bytes)"));
}

TEST(KTComIOLinuxTest, AWideNameOpensLikeItsNarrowForm) {
  Pty pty;
  // Copying each char into a char16_t is a correct conversion only because the device path is
  // plain ASCII.
  const std::u16string wide(pty.SlaveName().begin(), pty.SlaveName().end());
  KTComIO_linux port;
  EXPECT_TRUE(port.Open(wide.c_str(), 19200, 8, 0, 0, 0));
  EXPECT_EQ(ReadLineSettings(pty.Master()).ospeed, 19200u);
}

TEST(KTComIOLinuxTest, OpeningDiscardsWhatWasQueued) {
  Pty pty;
  pty.Send("stale");
  PortProbe probe;  // outlives the port and its reader
  KTComIO_linux port;
  // Attached before the open, so whatever the reader delivers first is recorded, stale bytes
  // included.
  probe.Attach(port);
  ASSERT_TRUE(port.Open(pty.SlaveName().c_str(), 9600, 8, 0, 0, 0));
  pty.Send("fresh");
  // Both words have five letters, so this wait would also end on the stale one; the comparison
  // after it tells them apart.
  ASSERT_TRUE(probe.WaitForReceived(5));
  EXPECT_EQ(probe.Received(), Bytes("fresh"));
}

// ---------------------------------------------------------------------------------------------
// Bytes both ways and the input ring

class OpenSerialPort : public ::testing::Test {
 protected:
  void SetUp() override {
    probe.Attach(port);
    // A fatal failure here makes gtest skip the test body, so the tests can take an open port for
    // granted.
    ASSERT_TRUE(port.Open(pty.SlaveName().c_str(), 115200, 8, 0, 0, 0));
  }
  // The order matters: members are destroyed from last to first, so the port stops its reader
  // before the probe its callbacks point to is gone, and the pty goes last.
  Pty pty;
  PortProbe probe;
  KTComIO_linux port;
};

TEST_F(OpenSerialPort, WritesReachTheOtherSide) {
  // ESC, @ and the seven letters of the word make 9 bytes; the hex escape ends at @, which is not
  // a hex digit. The temporary vector lives until Write has returned.
  EXPECT_EQ(port.Write(Bytes("\x1b@receipt").data(), 9, 1000), 9);
  EXPECT_EQ(pty.Receive(9), Bytes("\x1b@receipt"));
}

TEST_F(OpenSerialPort, TheReaderDeliversToTheCallbackOnItsOwnThread) {
  pty.Send("status");
  ASSERT_TRUE(probe.WaitForReceived(6));
  EXPECT_EQ(probe.Received(), Bytes("status"));
  EXPECT_NE(probe.ReceiveThread(), std::this_thread::get_id());
}

TEST_F(OpenSerialPort, TheCallbackSeesEveryByteOfALongBurst) {
  const std::vector<uint8_t> sent = Pattern(20000);
  ASSERT_EQ(pty.Send(sent), sent.size());
  ASSERT_TRUE(probe.WaitForReceived(sent.size()));
  // The probe joins the chunks in the order they came, so this covers lost, doubled and reordered
  // bytes but not how the burst was split.
  EXPECT_EQ(probe.Received(), sent);
}

TEST_F(OpenSerialPort, ThePortKeepsNothingToReadBack) {
  pty.Send("abc");
  // Waiting first makes sure the bytes have gone through the reader, so the -1 below does not just
  // mean that they had not arrived yet.
  ASSERT_TRUE(probe.WaitForReceived(3));
  uint8_t buffer[3] = {};
  EXPECT_EQ(port.ReadBuffered(buffer, 3, 0), -1);
}

TEST_F(OpenSerialPort, TheQuietCallComesOnceOnTheReaderAfterTheLineFellSilent) {
  pty.Send("x");
  ASSERT_TRUE(probe.WaitForReceived(1));
  // Asked for after the byte was recorded, so that byte can no longer move the call.
  ASSERT_TRUE(port.CallWhenQuiet(50));
  ASSERT_TRUE(probe.WaitForQuiet(1));
  // On one thread the quiet and received callbacks cannot overlap.
  EXPECT_EQ(probe.QuietThread(), probe.ReceiveThread());
  // Asked for once, called once: no second call in six times the quiet time.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(probe.QuietCalls(), 1);
}

// Each chunk asks again, as the handle's receive path does while it holds bytes back.
void AskForQuietAgain(void* port) {
  // Runs on the reader's thread inside the received callback, after the probe has released its
  // lock, so CallWhenQuiet must accept a call from there.
  static_cast<KTComIO_linux*>(port)->CallWhenQuiet(2000);
}

TEST_F(OpenSerialPort, EveryChunkThatAsksAgainMovesTheQuietCall) {
  probe.SetOnReceived(&AskForQuietAgain, &port);
  // Ten bytes about 20 ms apart take some 200 ms, well inside the 2000 ms each one asks for. Every
  // new request therefore meets one still pending and replaces it.
  for (int i = 0; i < 10; ++i) {
    pty.Send("y");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // separate chunks
  }
  ASSERT_TRUE(probe.WaitForQuiet(1, 20000));
  EXPECT_EQ(probe.ReceivedAtQuiet(), 10u);  // not before the last chunk
}

TEST(KTComIOLinuxTest, APortThatNeverOpenedHasNoReaderToAsk) {
  KTComIO_linux port;
  uint8_t byte = 0;
  EXPECT_EQ(port.ReadBuffered(&byte, 1, 1000), -1);
}

// ---------------------------------------------------------------------------------------------
// Writing: time-outs, cancels, flow control

TEST_F(OpenSerialPort, AWriteThatFindsNoRoomEndsAtItsTimeOutWithTheCountWritten) {
  DebugCapture debug;
  const std::vector<uint8_t> data = Pattern(100000);  // more than the pty takes unread
  // Nobody reads the master, so the pty fills up and the write stalls. A time-out gives the count
  // that got through, not -1.
  const int32_t written = port.Write(data.data(), 100000, 300);
  EXPECT_GT(written, 0);
  EXPECT_LT(written, 100000);
  // Compared letter by letter, so the spelling and the line end must match what the port prints.
  EXPECT_TRUE(debug.Contains("Write canceled on timeout 300. Writted bytes " +
                             std::to_string(written) + ".\r\n"));
}

TEST_F(OpenSerialPort, AWriteCancelEndsAPendingWriteAtOnce) {
  DebugCapture debug;
  const std::vector<uint8_t> data = Pattern(100000);
  // Neither a count nor the -1 of a failure, so a result that was never stored cannot pass for
  // either.
  std::atomic<int32_t> written{-2};
  std::thread writer([&] { written = port.Write(data.data(), 100000, 600000); });
  // Without this wait the flag could be set before the write began, and the write would be refused
  // with -1 instead of ending part way.
  ASSERT_TRUE(MasterReadable(pty));
  port.SetWriteCancel(true);
  writer.join();
  EXPECT_GT(written, 0);
  EXPECT_LT(written, 100000);
  EXPECT_TRUE(debug.Contains("Write canceled by application. Writted bytes " +
                             std::to_string(written.load()) + ".\r\n"));
  EXPECT_EQ(port.Write(data.data(), 1, 100), -1);  // refused while the flag is set
}

TEST(KTComIOLinuxTest, WriteTimeOutsGrowWithTheDataAndNeverPassTheCallers) {
  struct Case {
    int32_t baudrate;
    uint32_t msPerByte;
  };
  // The values fit 1000 / (baud / 10) + 1 in whole numbers, with ten bits to a byte: 9600 gives
  // 1000 / 960 + 1 = 2. At 1 baud the inner division gives 0 and has to be raised to 1, which
  // makes 1001.
  for (const Case& c : {Case{1200, 9}, Case{2400, 5}, Case{4800, 3}, Case{9600, 2}, Case{19200, 1},
                        Case{115200, 1}, Case{1, 1001}}) {
    EXPECT_EQ(KTComIO_linux::WriteMsPerByte(c.baudrate), c.msPerByte) << c.baudrate;
  }
  // 2 ms x 100 bytes = 200 ms, and 2000 ms on top make 2200. With a caller's limit of 500 the next
  // line gets 500.
  EXPECT_EQ(KTComIO_linux::WriteTimeoutMs(2, 100, 600000), 2200u);  // 9600 baud, 100 bytes
  EXPECT_EQ(KTComIO_linux::WriteTimeoutMs(2, 100, 500), 500u);
  // 1001 x 2147483647 is far beyond 32 bits, so the product must be capped at the caller's limit
  // and not wrap to a short time-out.
  EXPECT_EQ(KTComIO_linux::WriteTimeoutMs(1001, 0x7fffffff, 0xffffffffu), 0xffffffffu);
}

TEST(KTComIOLinuxTest, XoffFromThePrinterPausesOutputUntilXon) {
  DebugCapture debug;
  Pty pty;
  PortProbe probe;
  KTComIO_linux port;
  probe.Attach(port);
  ASSERT_TRUE(port.Open(pty.SlaveName().c_str(), 9600, 8, 0, 0, kComFlowXonXoff));

  // The marker arrives after the line has taken the XOFF before it.
  pty.Send(std::vector<uint8_t>{0x13, 'm'});
  ASSERT_TRUE(probe.WaitForReceived(1));
  // 0 and not -1: the port is open and the write was accepted, but the line let nothing out.
  EXPECT_EQ(port.Write(Bytes("paused").data(), 6, 300), 0);
  EXPECT_TRUE(debug.Contains("Write canceled on timeout 300. Writted bytes 0.\r\n"));

  pty.Send(std::vector<uint8_t>{0x11, 'n'});
  // The probe counts from the start of the test, so 2 means the first marker and this one.
  ASSERT_TRUE(probe.WaitForReceived(2));
  EXPECT_EQ(port.Write(Bytes("resumed").data(), 7, 1000), 7);
  EXPECT_EQ(pty.Receive(7), Bytes("resumed"));
  // The flow-control characters are the line's, not data.
  EXPECT_EQ(probe.Received(), Bytes("mn"));
}

TEST_F(OpenSerialPort, SetBaudrateChangesOnlyTheRate) {
  // The fixture opened the port with plain settings. Opening it again with parity, two stop bits
  // and flow control gives SetBaudrate something to lose if it rebuilt the line from defaults.
  port.Close();
  ASSERT_TRUE(
      port.Open(pty.SlaveName().c_str(), 9600, 7, kComParityEven, kComStopBitsTwo, kComFlowCts));
  const LineSettings before = ReadLineSettings(pty.Master());
  EXPECT_TRUE(port.SetBaudrate(115200));
  const LineSettings after = ReadLineSettings(pty.Master());
  EXPECT_EQ(after.ospeed, 115200u);
  EXPECT_EQ(after.ispeed, 115200u);
  // CBAUD and CIBAUD are the bits of the control flags that hold the rate, so they may differ; all
  // the others must not.
  EXPECT_EQ(after.cflag & ~(CBAUD | CIBAUD), before.cflag & ~(CBAUD | CIBAUD));
  EXPECT_EQ(after.iflag, before.iflag);
  EXPECT_EQ(after.oflag, before.oflag);
  EXPECT_EQ(after.lflag, before.lflag);
  // termios has no constant for 250000, so this rate must also go in as a plain number.
  EXPECT_TRUE(port.SetBaudrate(250000));
  EXPECT_EQ(ReadLineSettings(pty.Master()).ospeed, 250000u);
  EXPECT_FALSE(port.SetBaudrate(0));
}

TEST(KTComIOLinuxTest, SetBaudrateOnAClosedPortFails) {
  KTComIO_linux port;
  EXPECT_FALSE(port.SetBaudrate(9600));
  Pty pty;
  ASSERT_TRUE(port.Open(pty.SlaveName().c_str()));
  // Covers the second closed state: the first check used a port that was never opened, the next
  // uses one that was opened and closed.
  port.Close();
  EXPECT_FALSE(port.SetBaudrate(9600));
}

// ---------------------------------------------------------------------------------------------
// Closing: hang-up, closes racing with writes, closes from the reader, destruction

TEST(KTComIOLinuxTest, AHangUpClosesThePortThroughTheReader) {
  DebugCapture debug;
  Pty pty;
  PortProbe probe;
  KTComIO_linux port;
  probe.Attach(port);
  ASSERT_TRUE(port.Open(pty.SlaveName().c_str()));
  pty.CloseMaster();
  ASSERT_TRUE(probe.WaitForClosed());
  // Nothing here calls Close. The reader does the closing, and the port must count as closed once
  // the closed callback has run.
  EXPECT_FALSE(port.IsOpened());
  EXPECT_EQ(probe.ClosedCalls(), 1);
  uint8_t byte = 0;
  EXPECT_EQ(port.Write(&byte, 1, 100), -1);
  EXPECT_EQ(port.Read(&byte, 1, 100), -1);
  // The reader can meet a hang-up as a read that fails with EIO or as an event on the descriptor,
  // so either line will do.
  EXPECT_TRUE(debug.Contains(pty.SlaveName() + ": EIO Input/output error") ||
              debug.Contains(pty.SlaveName() + ": the device hung up or failed"));
}

TEST(KTComIOLinuxTest, AWriteInProgressEndsWhenAnotherThreadCloses) {
  DebugCapture debug;
  Pty pty;
  KTComIO_linux port;
  ASSERT_TRUE(port.Open(pty.SlaveName().c_str(), 115200, 8, 0, 0, 0));
  const std::vector<uint8_t> data = Pattern(100000);
  std::atomic<int32_t> written{-2};
  std::thread writer([&] { written = port.Write(data.data(), 100000, 600000); });
  ASSERT_TRUE(MasterReadable(pty));  // the writer is inside the device
  const auto start = Clock::now();
  port.Close();
  writer.join();
  EXPECT_LT(SecondsSince(start), test::SlackSeconds(5.0));  // far from the ten-minute time-out
  // Some bytes did go out, yet a close gives -1, while a time-out or a cancel gives the count.
  EXPECT_EQ(written, -1);
  EXPECT_TRUE(debug.Contains("Write exit on closed\r\n"));
}

TEST(KTComIOLinuxTest, AReceivedCallbackMayCloseItsOwnPort) {
  Pty pty;
  PortProbe probe;
  KTComIO_linux port;
  probe.Attach(port);
  // Close runs here on the reader's own thread, so it must not wait for that thread to end: it
  // would wait for itself.
  probe.SetOnReceived([](void* context) { static_cast<KTComIO_linux*>(context)->Close(); }, &port);
  ASSERT_TRUE(port.Open(pty.SlaveName().c_str()));
  pty.Send("bye");
  ASSERT_TRUE(probe.WaitForClosed());
  EXPECT_FALSE(port.IsOpened());
  // The port opens again with a new reader once the old one has gone.
  probe.SetOnReceived(nullptr, nullptr);
  // The probe keeps the bytes from before the close, so this count marks where the new ones begin.
  const size_t before = probe.Received().size();
  // The closing reaction was taken off first, or the first new chunk would close the port again.
  ASSERT_TRUE(port.Open(pty.SlaveName().c_str()));
  pty.Send("again");
  ASSERT_TRUE(probe.WaitForReceived(before + 5));
  const std::vector<uint8_t> received = probe.Received();
  EXPECT_EQ(std::vector<uint8_t>(received.begin() + static_cast<long>(before), received.end()),
            Bytes("again"));
}

TEST(KTComIOLinuxTest, DestroyingAnOpenPortStopsItsReader) {
  Pty pty;
  // Readers of earlier tests may still be ending. Counting them would make the base too high and
  // both comparisons below wrong.
  const int threads = test::SettledThreadCount();
  {
    KTComIO_linux port;
    ASSERT_TRUE(port.Open(pty.SlaveName().c_str()));
    // An open port has exactly one thread of its own, the reader.
    EXPECT_EQ(test::ThreadCount(), threads + 1);
  }
  // The reader has left its loop; give the thread itself a moment to be gone.
  for (int i = 0; i < 500 && test::ThreadCount() != threads; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(test::ThreadCount(), threads);
}

}  // namespace
}  // namespace zorvane
