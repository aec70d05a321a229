// The backend's device URIs and its reading of the printer's status as IPP reasons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceUri.h"
#include "PrinterState.h"

namespace zorvane::cups {
namespace {

// Table-driven checks of two conversions: device URIs into transport, address and line settings,
// and printer status words into reason keywords. Each table row holds an input and the expected
// result, and a loop runs the parser on it and compares field by field. The URI rows for refused
// input give only the text and false, so their other members are zero or null and must not be
// compared. Both status tests flatten the keyword list through one helper, which makes the order
// of the reasons part of the check.
struct UriCase {
  const char* uri;
  bool ok;
  Transport transport;
  const char* host;
  int port;
  const char* device;
  int baud;
  int flow;
  bool status;
};

TEST(DeviceUriTest, ParsesEveryForm) {
  std::vector<UriCase> cases = {
      {"zorvane://tcp/127.0.0.1:9101", true, Transport::kTcp, "127.0.0.1", 9101, "", 9600, 0, true},
      {"zorvane://tcp/printer.local", true, Transport::kTcp, "printer.local", 9100, "", 9600, 0,
       true},
      {"zorvane://tcp/10.0.0.7:9100?status=no", true, Transport::kTcp, "10.0.0.7", 9100, "", 9600,
       0, false},
      {"zorvane://udp/10.0.0.7", true, Transport::kUdp, "10.0.0.7", 5100, "", 9600, 0, false},
      {"zorvane://serial/dev/ttyUSB0?baud=115200", true, Transport::kSerial, "", 0, "/dev/ttyUSB0",
       115200, 0, true},
      {"zorvane://serial/dev/ttyS1?baud=9600&flow=cts&status=no", true, Transport::kSerial, "", 0,
       "/dev/ttyS1", 9600, 2, false},
      {"zorvane://parallel/dev/lp0", true, Transport::kParallel, "", 0, "/dev/lp0", 9600, 0, false},
      {"zorvane://usb/VID%3A0x0483%2CPID%3A0x5720", true, Transport::kUsb, "", 0,
       "VID:0x0483,PID:0x5720", 9600, 0, true},
      {"zorvane://usb/%2Fdev%2Fusb%2Flp0", true, Transport::kUsb, "", 0, "/dev/usb/lp0", 9600, 0,
       true},
      {"socket://127.0.0.1:9100", false},
      {"zorvane://tcp/", false},
      {"zorvane://tcp/host:0", false},
      {"zorvane://tcp/host:70000", false},
      {"zorvane://tcp/host:91x", false},
      {"zorvane://tcp/ho$t:9100", false},
      {"zorvane://serial/dev/ttyS0?baud=12", false},
      {"zorvane://serial/dev/ttyS0?baud=", false},
      {"zorvane://serial/dev/../etc/passwd", false},
      {"zorvane://serial//dev/ttyS0", false},
      {"zorvane://serial/dev/ttyS0?flow=dsr", false},
      {"zorvane://serial/dev/ttyS0?colour=red", false},
      {"zorvane://udp/10.0.0.7?status=yes", false},
      {"zorvane://usb/VID%3", false},
      {"zorvane://usb/a%00b", false},
      {"zorvane://tcp/host?baud=9600", false},
      {"zorvane://bluetooth/00:11", false},
      {"zorvane://tcp/a..b:9100", false},
      {"zorvane://tcp/.printer", false},
  };
  // Names no resolver takes: the whole name, or one label, too long.
  static const std::string kLongHost = "zorvane://tcp/" + std::string(100000, 'a') + ":9100";
  // A label of 64 characters is refused and the 63 below is accepted, which pins the limit from
  // both sides. The cases keep only raw pointers into these strings, so the strings must outlive
  // the loop.
  static const std::string kLongLabel = "zorvane://tcp/" + std::string(64, 'b') + ".example";
  static const std::string kLongestLabel = "zorvane://tcp/" + std::string(63, 'b') + ".example";
  cases.push_back({kLongHost.c_str(), false});
  cases.push_back({kLongLabel.c_str(), false});
  cases.push_back({kLongestLabel.c_str(), true, Transport::kTcp, kLongestLabel.c_str() + 14, 9100,
                   "", 9600, 0, true});
  for (const UriCase& c : cases) {
    SCOPED_TRACE(c.uri);
    DeviceUri uri;
    std::string error;
    // ASSERT ends the whole test at the first wrong verdict, so the fields of a URI that failed to
    // parse are never compared.
    ASSERT_EQ(ParseDeviceUri(c.uri, uri, error), c.ok) << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      // Refused rows have a null host and device, and comparing a std::string with a null pointer
      // is undefined.
      continue;
    }
    EXPECT_EQ(uri.transport, c.transport);
    EXPECT_EQ(uri.host, c.host);
    EXPECT_EQ(uri.port, c.port);
    EXPECT_EQ(uri.device, c.device);
    EXPECT_EQ(uri.baud, c.baud);
    EXPECT_EQ(uri.flow, c.flow);
    EXPECT_EQ(uri.statusReport, c.status);
  }
}

TEST(DeviceUriTest, PercentEncodingRoundTrips) {
  // The last name holds a bare percent sign, which has to be escaped itself or the parser would
  // take "%c" for an escape.
  for (const std::string name : {"VID:0x0483,PID:0x5720,MI:01", "/dev/usb/lp0", "a b%c"}) {
    DeviceUri uri;
    std::string error;
    ASSERT_TRUE(ParseDeviceUri("zorvane://usb/" + PercentEncode(name), uri, error)) << error;
    EXPECT_EQ(uri.device, name);
  }
  // The round trip would also pass with other spellings, such as lower-case hex digits, so the
  // exact text is pinned here.
  EXPECT_EQ(PercentEncode("VID:0x0483,PID:0x5720"), "VID%3A0x0483%2CPID%3A0x5720");
}

// Joins the keywords with commas in the order given; no reasons yield an empty string.
std::string Reasons(const PrinterState& state) {
  std::string text;
  for (const std::string& reason : state.ReasonKeywords())
    text += (text.empty() ? "" : ",") + reason;
  return text;
}

// In 0x1212161E byte 0 is 0x1E and byte 1 is 0x16, and the row expects an open cover. Byte 0 as
// 0x1E with the other bytes at 0x12 expects only "offline-report", which is not listed beside a
// cover or paper error.
struct RealTimeCase {
  uint32_t answer;  // byte 0 least significant
  bool known;
  bool canPrint;
  const char* reasons;
};

TEST(PrinterStateTest, RealTimeStatusBecomesReasons) {
  const RealTimeCase cases[] = {
      {0x12121216, true, true, ""},
      {0x7212321E, true, false, "media-empty-error"},
      {0x7212361E, true, false, "cover-open-error,media-empty-error"},
      {0x1212161E, true, false, "cover-open-error"},
      {0x121A1216, true, false, "media-jam-error"},
      {0x12325216, true, false, "other-error"},
      {0x1E121216, true, true, "media-low-report"},
      {0x1212121E, true, true, "offline-report"},
      {0, false, true, ""},           // no answer
      {0x12121217, false, true, ""},  // not status bytes
      {0x92121216, false, true, ""},
  };
  for (const RealTimeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.answer);
    const PrinterState state = StateFromRealTime(c.answer);
    EXPECT_EQ(state.known, c.known);
    // An unknown state still counts as able to print, so a printer that gives no usable answer
    // does not hold up a job.
    EXPECT_EQ(state.CanPrint(), c.canPrint);
    EXPECT_EQ(Reasons(state), c.reasons);
  }
}

TEST(PrinterStateTest, ReportedErrorStatusBecomesReasons) {
  const struct {
    uint64_t error;
    const char* reasons;
  } cases[] = {{0, ""},
               {0x20, "media-empty-error"},
               {0x04, "cover-open-error"},
               {0x24, "cover-open-error,media-empty-error"},
               {0x01, "other-error"},
               {0x010000, "other-error"}};
  for (const auto& c : cases) {
    const PrinterState state = StateFromErrorStatus(c.error);
    EXPECT_EQ(Reasons(state), c.reasons) << c.error;
    // Every nonzero error in the table must stop printing, including those reported only as
    // "other-error".
    EXPECT_EQ(state.CanPrint(), c.error == 0) << c.error;
  }
  EXPECT_EQ(StateFromErrorStatus(0x20).Message(), "Out of paper");
}

}  // namespace
}  // namespace zorvane::cups
