// The rate and time-left line under the progress bar.
#include "TransferMeter.h"

#include <gtest/gtest.h>

#include "WindowHarness.h"

namespace duskforge::test {
namespace {

TEST(TransferMeterTest, RateAndTimeLeftFromTheFirstPointOn) {
  struct Point {
    uint64_t done;
    // A clock reading, not a duration: the points start at 5000, so only differences from the
    // first point count.
    int64_t ms;
    const char* text;
  };
  const Point points[] = {
      {0, 5000, ""},                            // the first point only starts the clock
      {25600, 6000, "25.0 KiB/s, 00:03 left"},  // 25 KiB/s, 102400 - 25600 bytes left
      {51200, 7000, "25.0 KiB/s, 00:02 left"},
      {102400, 9000, "25.0 KiB/s, 00:00 left"},
  };
  TransferMeter meter;
  for (const Point& p : points) {
    // The second point gives 25600 bytes in 1000 ms, so the remaining 76800 bytes need 3 s.
    meter.update(p.done, 102400, p.ms);
    EXPECT_EQ(meter.text(), p.text) << p.done;
  }
}

TEST(TransferMeterTest, ATransferStartingAgainIsMeasuredAfresh) {
  TransferMeter meter;
  meter.update(0, 1000, 0);
  meter.update(500, 1000, 1000);
  EXPECT_DOUBLE_EQ(meter.bytesPerSecond(), 500.0);
  meter.update(100, 1000, 2000);  // backwards: a new transfer
  EXPECT_EQ(meter.bytesPerSecond(), 0.0);
  // 200 bytes in the 100 ms since the restart; measured from the old start it would be 300 bytes
  // in 2100 ms, about 143 B/s.
  meter.update(300, 1000, 2100);
  EXPECT_DOUBLE_EQ(meter.bytesPerSecond(), 2000.0);
  // The byte count stays at 300, so the changed total alone must cause the restart.
  meter.update(300, 5000, 2200);  // another size: a new transfer
  EXPECT_EQ(meter.text(), "");
}

TEST(TransferMeterTest, UnitsAndDurations) {
  EXPECT_EQ(TransferMeter::rateText(0.4), "0 B/s");
  EXPECT_EQ(TransferMeter::rateText(1023.0), "1023 B/s");
  EXPECT_EQ(TransferMeter::rateText(1024.0), "1.0 KiB/s");
  // 11520 / 1024 is 11.25, shown with one decimal as 11.3.
  EXPECT_EQ(TransferMeter::rateText(11520.0), "11.3 KiB/s");
  EXPECT_EQ(TransferMeter::rateText(3.5 * 1024 * 1024), "3.5 MiB/s");
  EXPECT_EQ(TransferMeter::durationText(0.0), "00:00");
  EXPECT_EQ(TransferMeter::durationText(0.2), "00:01");  // rounded up: never "00:00" too early
  EXPECT_EQ(TransferMeter::durationText(59.0), "00:59");
  EXPECT_EQ(TransferMeter::durationText(61.5), "01:02");
  // Minutes run on past 59 instead of turning into hours.
  EXPECT_EQ(TransferMeter::durationText(6000.0), "100:00");
  // Huge values stop at 5940 minutes, which is 99 hours.
  EXPECT_EQ(TransferMeter::durationText(1e30), "5940:00");
  EXPECT_EQ(TransferMeter::durationText(-3.0), "00:00");
}

}  // namespace
}  // namespace duskforge::test
