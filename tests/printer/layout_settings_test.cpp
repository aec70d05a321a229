// The layout settings a handle remembers: defaults, what each setter stores, and that only a
// completely sent command changes them.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "handle/KTHandleRegistry.h"
#include "handle/KTPortHandle.h"
#include "printer/CommandTable.h"
#include "support/ScriptedHandle.h"

namespace zorvane::test {
namespace {

using Field = int32_t KTPosLayoutSettings::*;

// Resolves the handle through HandleRef for this one read and picks a single setting out of a
// fresh snapshot. A handle that does not resolve gives -12345, a value no default or stored
// argument in this file uses, so the comparison with an expected value fails instead of matching
// by chance.
int32_t Read(RB_HANDLE value, Field field) {
  HandleRef handle(value);
  return handle ? handle->Layout().Snapshot().*field : -12345;
}

// The page area is a struct, so it cannot be read through Field, which points only to int32_t
// members. An empty optional marks a handle that did not resolve.
std::optional<PageAreaSettings> ReadPageArea(RB_HANDLE value) {
  HandleRef handle(value);
  if (!handle) return std::nullopt;
  return handle->Layout().Snapshot().pageArea;
}

// Walks a table of member pointers on a handle that has had no command yet. A member pointer has
// no readable printed form, so a mismatch reports the index of the row.
TEST(LayoutSettingsTest, AFreshHandleHoldsTheDefaults) {
  const std::vector<std::pair<Field, int32_t>> defaults = {
      {&KTPosLayoutSettings::textBaselineOffset, 3},
      {&KTPosLayoutSettings::lineHeight, 32},
      {&KTPosLayoutSettings::textWidthScale, 0},
      {&KTPosLayoutSettings::textHeightScale, 0},
      {&KTPosLayoutSettings::asciiCharRightSpacing, 0},
      {&KTPosLayoutSettings::kanjiCharLeftSpacing, 0},
      {&KTPosLayoutSettings::kanjiCharRightSpacing, 0},
      {&KTPosLayoutSettings::asciiCharWidth, 12},
      {&KTPosLayoutSettings::asciiCharHeight, 24},
      {&KTPosLayoutSettings::kanjiCharWidth, 24},
      {&KTPosLayoutSettings::kanjiCharHeight, 24},
      {&KTPosLayoutSettings::barcodeUnitWidth, 2},
      {&KTPosLayoutSettings::barcodeHeight, 60},
      {&KTPosLayoutSettings::barcodeReadableTextPosition, 2},
      {&KTPosLayoutSettings::barcodeReadableTextFontType, 0},
  };
  MemoryBufferHandle memory;
  for (size_t i = 0; i < defaults.size(); ++i) {
    EXPECT_EQ(Read(memory.get(), defaults[i].first), defaults[i].second) << "field " << i;
  }
  const auto area = ReadPageArea(memory.get());
  // Stops the test here when the handle did not resolve, because dereferencing an empty optional
  // below would be undefined behaviour.
  ASSERT_TRUE(area.has_value());
  EXPECT_EQ(area->x, 0);
  EXPECT_EQ(area->y, 0);
  EXPECT_EQ(area->width, 0);
  EXPECT_EQ(area->height, 0);
  EXPECT_EQ(area->direction, 0);
}

// One setter call and the settings it must change; a call with two arguments lists two fields.
struct SetterCase {
  std::string name;
  std::function<int(RB_HANDLE)> call;
  std::vector<std::pair<Field, int32_t>> stored;  // the full arguments, not the sent bytes
};

// gtest finds this overload by argument-dependent lookup and prints the case name in messages
// instead of the raw bytes of the struct.
void PrintTo(const SetterCase& setter, std::ostream* os) {
  *os << setter.name;
}

class LayoutSetterTest : public ::testing::TestWithParam<SetterCase> {};

TEST_P(LayoutSetterTest, StoresTheArgumentsAfterACompleteWrite) {
  MemoryBufferHandle memory;
  // An assertion rather than an expectation: the stored values mean nothing if the command was not
  // accepted.
  ASSERT_EQ(GetParam().call(memory.get()), 1);
  for (const auto& [field, value] : GetParam().stored)
    EXPECT_EQ(Read(memory.get(), field), value);
}

TEST_P(LayoutSetterTest, KeepsThePreviousValuesWhenTheWriteIsShort) {
  ScriptedPort port;
  RB_HANDLE handle = OpenScriptedHandle(port);
  ASSERT_NE(handle, nullptr);
  std::vector<int32_t> before;
  for (const auto& stored : GetParam().stored)
    before.push_back(Read(handle, stored.first));
  port.SetWriteResult(1);
  EXPECT_FAILS_WITH_REASON(GetParam().call(handle), RB_ERROR_WRITE_FAILED);
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(Read(handle, GetParam().stored[i].first), before[i]);
  }
  RB_Port_Close(handle);
}

// Every stored value differs from its default, so the short-write test would notice a setting that
// changed anyway. Several do not fit the byte that is sent: a line height of 300 goes out as 2C
// (44) but must be remembered as 300. The case names become part of the test names, so they have
// to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Setters, LayoutSetterTest,
    ::testing::Values(
        SetterCase{"TextScale",
                   [](RB_HANDLE h) { return RB_Pos_SetTextScale(h, 8, 9); },
                   {{&KTPosLayoutSettings::textWidthScale, 8},
                    {&KTPosLayoutSettings::textHeightScale, 9}}},
        SetterCase{"TextLineHeight",
                   [](RB_HANDLE h) { return RB_Pos_SetTextLineHeight(h, 300); },
                   {{&KTPosLayoutSettings::lineHeight, 300}}},
        SetterCase{"AsciiTextCharRightSpacing",
                   [](RB_HANDLE h) { return RB_Pos_SetAsciiTextCharRightSpacing(h, -7); },
                   {{&KTPosLayoutSettings::asciiCharRightSpacing, -7}}},
        SetterCase{"KanjiTextCharSpacing",
                   [](RB_HANDLE h) { return RB_Pos_SetKanjiTextCharSpacing(h, 256, 70000); },
                   {{&KTPosLayoutSettings::kanjiCharLeftSpacing, 256},
                    {&KTPosLayoutSettings::kanjiCharRightSpacing, 70000}}},
        SetterCase{"BarcodeUnitWidth",
                   [](RB_HANDLE h) { return RB_Pos_SetBarcodeUnitWidth(h, 259); },
                   {{&KTPosLayoutSettings::barcodeUnitWidth, 259}}},
        SetterCase{"BarcodeHeight",
                   [](RB_HANDLE h) { return RB_Pos_SetBarcodeHeight(h, 1000); },
                   {{&KTPosLayoutSettings::barcodeHeight, 1000}}},
        SetterCase{"BarcodeReadableTextPosition",
                   [](RB_HANDLE h) { return RB_Pos_SetBarcodeReadableTextPosition(h, 3); },
                   {{&KTPosLayoutSettings::barcodeReadableTextPosition, 3}}},
        SetterCase{"BarcodeReadableTextFontType",
                   [](RB_HANDLE h) { return RB_Pos_SetBarcodeReadableTextFontType(h, -1); },
                   {{&KTPosLayoutSettings::barcodeReadableTextFontType, -1}}}),
    [](const ::testing::TestParamInfo<SetterCase>& tested) { return tested.param.name; });

// 40 and 100 differ from the defaults 32 and 60, so a reset that also restored the remembered
// settings would fail here.
TEST(LayoutSettingsTest, ResettingThePrinterKeepsTheSettings) {
  MemoryBufferHandle memory;
  ASSERT_EQ(RB_Pos_SetTextLineHeight(memory.get(), 40), 1);
  ASSERT_EQ(RB_Pos_SetBarcodeHeight(memory.get(), 100), 1);
  ASSERT_EQ(RB_Pos_ResetPrinter(memory.get()), 1);
  EXPECT_EQ(Read(memory.get(), &KTPosLayoutSettings::lineHeight), 40);
  EXPECT_EQ(Read(memory.get(), &KTPosLayoutSettings::barcodeHeight), 100);
}

TEST(LayoutSettingsTest, EachHandleHasItsOwnSettings) {
  MemoryBufferHandle first;
  MemoryBufferHandle second;
  ASSERT_EQ(RB_Pos_SetBarcodeHeight(first.get(), 100), 1);
  EXPECT_EQ(Read(first.get(), &KTPosLayoutSettings::barcodeHeight), 100);
  // 60 is the default; settings shared between handles would show 100.
  EXPECT_EQ(Read(second.get(), &KTPosLayoutSettings::barcodeHeight), 60);
}

}  // namespace
}  // namespace zorvane::test
