// What the TCP port tells about bytes that never reached the printer: against printers that
// close or reset the connection part way, never read, or read slowly, a write and the close
// together say whether the printer took everything. A printer that took it all closes with 1;
// one that lost bytes makes the write or the close fail, and the close says why.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/FakeTcpPrinter.h"
#include "util/background_threads.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {
namespace {

struct DeliveryCase {
  PrinterFault fault;
  size_t limit;        // of the fault
  size_t jobBytes;     // written in one call
  bool delivered;      // the printer takes everything
  const char* reason;  // part of the close's failure text
};

std::string Job(size_t size) {
  std::string data(size, '\0');
  std::mt19937 random(11);
  for (char& c : data)
    c = static_cast<char>(random());
  return data;
}

class TcpDeliveryTest : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(TcpDeliveryTest, WriteAndCloseReportWhatThePrinterTook) {
  const DeliveryCase& c = GetParam();
  FakeTcpPrinter printer(c.fault, c.limit);
  RB_HANDLE h = RB_Port_OpenTcp(nullptr, "127.0.0.1", printer.Port(), 2000, 0);
  ASSERT_NE(h, nullptr) << RB_Library_GetLastErrorText();
  const std::string job = Job(c.jobBytes);
  const int32_t written = RB_Port_Write(h, job.data(), static_cast<int32_t>(job.size()), 20000);
  const int closed = RB_Port_Close(h);
  const std::string reason = RB_Library_GetLastErrorText();
  background::WaitIdle();
  if (c.delivered) {
    EXPECT_EQ(written, static_cast<int32_t>(job.size()));
    EXPECT_EQ(closed, 1) << reason;
    EXPECT_TRUE(printer.Received() == job) << printer.Received().size() << " bytes arrived";
    return;
  }
  // Never "all written and closed well" for a printer that lost bytes.
  EXPECT_EQ(closed, 0) << "write returned " << written << ", the printer took "
                       << printer.Received().size();
  EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  EXPECT_LT(printer.Received().size(), job.size());
  EXPECT_EQ(printer.Received(), job.substr(0, printer.Received().size()));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TcpDeliveryTest,
    ::testing::Values(DeliveryCase{PrinterFault::kNone, 0, 3u << 20, true, ""},
                      DeliveryCase{PrinterFault::kSlow, 16384, 256u << 10, true, ""},
                      DeliveryCase{PrinterFault::kCloseAfter, 20000, 1007871, false, ""},
                      DeliveryCase{PrinterFault::kResetAfter, 20000, 1007871, false, ""},
                      DeliveryCase{PrinterFault::kNeverRead, 0, 1u << 20, false,
                                   "never taken by the printer"}),
    [](const ::testing::TestParamInfo<DeliveryCase>& param) {
      std::string name = FaultName(param.param.fault);
      for (char& ch : name)
        if (ch == '-') ch = '_';
      return name;
    });

}  // namespace
}  // namespace zorvane::test
