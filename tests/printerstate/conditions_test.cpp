// The printer's state as the tools share it: the real-time status bytes and the status reports'
// error status decoded into conditions (tables of answers), and the one table that names them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ConditionKeywords.h"
#include "PrinterConditions.h"
#include "RealTimeStatus.h"
#include "ReportedErrorStatus.h"

namespace zorvane::printerstate {
namespace {

// The printer byte goes lowest, so Status(0x16, 0x12, 0x12, 0x12) is 0x12121216. The paper byte is
// cast before its shift because a uint8_t is promoted to signed int, where 0x80 moved up by 24
// would reach the sign bit.
uint32_t Status(uint8_t printer, uint8_t offline, uint8_t error, uint8_t paper) {
  return printer | offline << 8 | error << 16 | static_cast<uint32_t>(paper) << 24;
}

Conditions Of(std::initializer_list<Condition> conditions) {
  Conditions set;
  for (Condition condition : conditions)
    set.Add(condition);
  return set;
}

using C = Condition;

// The first row is an answer with nothing to report. The drawer counts as open when 0x04 is
// missing from the printer byte (0x12 instead of 0x16); the other conditions come from bits that
// are set, as 0x16 plus 0x08 gives 0x1E, offline.
TEST(RealTimeStatusTest, EachByteOfTheAnswerBecomesItsConditions) {
  const struct {
    uint32_t answer;
    Conditions expected;
  } cases[] = {
      {Status(0x16, 0x12, 0x12, 0x12), Of({})},
      {Status(0x12, 0x12, 0x12, 0x12), Of({C::kDrawerOpen})},
      {Status(0x1E, 0x12, 0x12, 0x12), Of({C::kOffline})},
      {Status(0x16, 0x16, 0x12, 0x12), Of({C::kCoverOpen})},
      {Status(0x16, 0x1A, 0x12, 0x12), Of({})},  // the feed button names no condition
      {Status(0x1E, 0x32, 0x12, 0x72), Of({C::kOffline, C::kPaperStop, C::kPaperEnd})},
      {Status(0x16, 0x52, 0x12, 0x12), Of({C::kErrorStop})},
      {Status(0x16, 0x12, 0x1A, 0x12), Of({C::kCutterError})},
      {Status(0x16, 0x12, 0x32, 0x12), Of({C::kUnrecoverableError})},
      {Status(0x16, 0x12, 0x52, 0x12), Of({C::kRecoverableError})},
      {Status(0x16, 0x12, 0x12, 0x1E), Of({C::kPaperNearEnd})},
      {Status(0x16, 0x12, 0x12, 0x7E), Of({C::kPaperNearEnd, C::kPaperEnd})},
      // Either bit of a sensor counts.
      {Status(0x16, 0x12, 0x12, 0x16), Of({C::kPaperNearEnd})},
      {Status(0x16, 0x12, 0x12, 0x32), Of({C::kPaperEnd})},
      {Status(0x1E, 0x76, 0x7A, 0x7E),
       Of({C::kOffline, C::kCoverOpen, C::kPaperStop, C::kErrorStop, C::kCutterError,
           C::kUnrecoverableError, C::kRecoverableError, C::kPaperNearEnd, C::kPaperEnd})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.answer);
    const auto decoded = DecodeRealTimeStatus(c.answer);
    // Ends the test before an empty optional is dereferenced below.
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->Bits(), c.expected.Bits());
  }
}

// A status byte has 0x12 set and 0x01 and 0x80 clear, and one byte that breaks this spoils the
// whole answer: 0x13 has 0x01, 0x96 has 0x80, 0x02 lacks 0x10 and 0x10 lacks 0x02.
TEST(RealTimeStatusTest, AnswersThatAreNoStatusAreNotDecoded) {
  for (const uint32_t answer :
       {Status(0, 0, 0, 0), Status(0x16, 0x12, 0x12, 0x13), Status(0x96, 0x12, 0x12, 0x12),
        Status(0x16, 0x02, 0x12, 0x12), Status(0x16, 0x12, 0x10, 0x12)}) {
    EXPECT_FALSE(DecodeRealTimeStatus(answer).has_value()) << std::hex << answer;
  }
}

// The other bits tried here become kReportedError, which joins the named conditions and does not
// replace them. The last row sets bit 32, so the value must stay 64 bits wide up to the decoder.
TEST(ReportedErrorStatusTest, TheOfflineCauseBitsBecomeConditions) {
  const struct {
    uint64_t error;
    Conditions expected;
  } cases[] = {
      {0, Of({})},
      {0x04, Of({C::kCoverOpen})},
      {0x20, Of({C::kPaperStop})},
      {0x40, Of({C::kErrorStop})},
      {0x64, Of({C::kCoverOpen, C::kPaperStop, C::kErrorStop})},
      {0x01, Of({C::kReportedError})},
      {0x010000, Of({C::kReportedError})},
      {0x24 | 0x100000000ull, Of({C::kCoverOpen, C::kPaperStop, C::kReportedError})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DecodeReportedErrorStatus(c.error).Bits(), c.expected.Bits()) << c.error;
}

bool IsIppKeyword(const std::string& word) {
  if (word.empty()) return false;
  // The cast keeps a negative char away from std::islower, where it is undefined. Digits, capitals
  // and spaces are refused.
  for (const char c : word)
    if (!(std::islower(static_cast<unsigned char>(c)) || c == '-')) return false;
  return true;
}

TEST(ConditionKeywordsTest, EveryConditionIsNamedOnceAndTheNamesAreKeywords) {
  std::set<uint16_t> named;
  // Gathers the bits of all rows. With n rows it must end as 2^n - 1, for example 0x7 for three,
  // so the conditions have to fill the lowest bits without a gap.
  uint16_t all = 0;
  for (const ConditionKeyword& keyword : ConditionKeywords()) {
    const auto bit = static_cast<uint16_t>(keyword.condition);
    EXPECT_TRUE(named.insert(bit).second) << "condition " << bit << " twice";
    all = static_cast<uint16_t>(all | bit);
    // The tool's word and its JSON member come together.
    EXPECT_EQ(keyword.word == nullptr, keyword.jsonMember == nullptr) << bit;
    if (keyword.jsonMember != nullptr) {
      std::string member = keyword.word;
      for (char& c : member)
        if (c == ' ') c = '_';
      EXPECT_EQ(member, keyword.jsonMember);
    }
    if (keyword.reason != IppReason::kNone) {
      EXPECT_TRUE(IsIppKeyword(IppKeyword(keyword.reason))) << IppKeyword(keyword.reason);
    }
  }
  // Every bit of the set has its row: a condition added later cannot go unnamed.
  EXPECT_EQ(all, (1u << ConditionKeywords().size()) - 1);
}

TEST(ConditionKeywordsTest, WhatStopsPrintingIsAnErrorReason) {
  const IppReason reasons[] = {IppReason::kNone,           IppReason::kConnectingToDevice,
                               IppReason::kCoverOpenError, IppReason::kMediaEmptyError,
                               IppReason::kMediaJamError,  IppReason::kMediaLowReport,
                               IppReason::kOfflineReport,  IppReason::kOtherError};
  std::string previous;
  for (IppReason reason : reasons) {
    const std::string keyword = IppKeyword(reason);
    // The size is tested first because size() - 6 would wrap around for a shorter keyword and
    // compare would throw on that position.
    const bool error = keyword.size() > 6 && keyword.compare(keyword.size() - 6, 6, "-error") == 0;
    EXPECT_EQ(StopsPrinting(reason), error) << keyword;
    // In the order of their keywords (CUPS is told them in that order).
    if (reason != IppReason::kNone) {
      // The comparison is strict, so two reasons sharing a keyword fail too. The first one is
      // compared with the empty string.
      EXPECT_LT(previous, keyword);
      previous = keyword;
    }
  }
}

}  // namespace
}  // namespace zorvane::printerstate
