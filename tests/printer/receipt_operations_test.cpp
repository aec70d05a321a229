// The receipt operations on a sink of their own, without a handle: what they remember in the
// layout settings and when, and the two underline commands.
#include <gtest/gtest.h>

#include <vector>

#include "printer/CommandSink.h"
#include "printer/receipt/ReceiptOperations.h"
#include "support/Hex.h"

namespace zorvane::test {
namespace {

// Records every command; accepts them while `accepting` is true (a refused command fails).
class RecordingSink : public CommandSink {
 public:
  bool SendCommand(const uint8_t* data, int32_t length) override {
    commands.emplace_back(data, data + length);
    return accepting;
  }
  std::vector<std::vector<uint8_t>> commands;
  bool accepting = true;
};

TEST(ReceiptOperations, ASettingIsRememberedOnlyWhenItsCommandWasTaken) {
  RecordingSink sink;
  PosLayoutStore layout;
  sink.accepting = false;
  EXPECT_FALSE(receipt::Send(sink, layout, receipt::Code::kBarcodeHeight, 100));
  EXPECT_EQ(layout.Snapshot().barcodeHeight, 60);
  sink.accepting = true;
  EXPECT_TRUE(receipt::Send(sink, layout, receipt::Code::kBarcodeHeight, 300));
  EXPECT_EQ(layout.Snapshot().barcodeHeight, 300);  // the full argument, not the sent byte
  ASSERT_EQ(sink.commands.size(), 2u);
  EXPECT_EQ(ToHex(sink.commands[1]), ToHex(FromHex("1D 68 2C")));
}

TEST(ReceiptOperations, TextScaleRemembersBothScalesTogether) {
  RecordingSink sink;
  PosLayoutStore layout;
  ASSERT_TRUE(receipt::SetTextScale(sink, layout, 9, 2));
  const KTPosLayoutSettings settings = layout.Snapshot();
  EXPECT_EQ(settings.textWidthScale, 9);
  EXPECT_EQ(settings.textHeightScale, 2);
  EXPECT_EQ(ToHex(sink.commands.at(0)), ToHex(FromHex("1D 21 12")));
}

TEST(ReceiptOperations, CommandsWithoutASettingLeaveTheLayoutAlone) {
  RecordingSink sink;
  PosLayoutStore layout;
  ASSERT_TRUE(receipt::Send(sink, layout, receipt::Code::kFeedLines, 3));
  ASSERT_TRUE(receipt::Send(sink, layout, receipt::Code::kReset));
  const KTPosLayoutSettings settings = layout.Snapshot();
  const KTPosLayoutSettings defaults;
  EXPECT_EQ(settings.lineHeight, defaults.lineHeight);
  EXPECT_EQ(settings.barcodeHeight, defaults.barcodeHeight);
  EXPECT_EQ(ToHex(sink.commands.at(1)), ToHex(FromHex("1B 40")));
}

TEST(ReceiptOperations, UnderlineSendsBothCommandsEvenWhenTheFirstFails) {
  RecordingSink sink;
  sink.accepting = false;
  EXPECT_FALSE(receipt::SetUnderline(sink, 2));
  ASSERT_EQ(sink.commands.size(), 2u);
  EXPECT_EQ(ToHex(sink.commands[0]), ToHex(FromHex("1B 2D 02")));
  EXPECT_EQ(ToHex(sink.commands[1]), ToHex(FromHex("1C 2D 02")));
}

}  // namespace
}  // namespace zorvane::test
