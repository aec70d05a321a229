// Every page- and label-mode export once on a closed handle and once behind a port that
// accepts no byte of a write: both fail, and the closed handle sees no write at all.
#include <gtest/gtest.h>

#include <cstring>

#include "page/PageTestSupport.h"
#include "support/ScriptedHandle.h"

namespace zorvane::test {
namespace {

// Runs one table of page-mode calls and one of label-mode calls through three shared checks:
// success into a memory buffer, refusal on a closed or null handle, and failure when the port
// takes no bytes. Each row pairs a name with a lambda that needs only the handle, so one check
// body serves exports with very different argument lists. The parameterised suites at the end turn
// each row into three tests. The success check backs the other two: it shows that the row's
// arguments are good, so a later failure comes from the handle or the port.
const uint8_t kPixels[4] = {0xF0, 0x00, 0x0F, 0x00};  // 12 x 2 dots, format 1, stride 2

// The arguments must be ones the call accepts, since the same rows feed the success check. A new
// row needs a name not yet used in this table, because the name becomes part of the test's name.
std::vector<ExportCall> PageExportsImpl() {
  return {
      {"SelectPageMode", [](RB_HANDLE h) { return RB_Page_SelectPageMode(h); }},
      {"ExitPageMode", [](RB_HANDLE h) { return RB_Page_ExitPageMode(h); }},
      {"PrintPage", [](RB_HANDLE h) { return RB_Page_PrintPage(h); }},
      {"ClearPage", [](RB_HANDLE h) { return RB_Page_ClearPage(h); }},
      {"SetPageArea", [](RB_HANDLE h) { return RB_Page_SetPageArea(h, 0, 0, 384, 800); }},
      {"SetPageDrawDirection", [](RB_HANDLE h) { return RB_Page_SetPageDrawDirection(h, 1); }},
      {"SelectPageModeEx",
       [](RB_HANDLE h) { return RB_Page_SelectPageModeEx(h, 0, 0, 0, 0, 384, 800); }},
      {"DrawText", [](RB_HANDLE h) { return RB_Page_DrawText(h, -2, 0, "AB"); }},
      {"DrawTextInGBK", [](RB_HANDLE h) { return RB_Page_DrawTextInGBK(h, 0, 0, u"AB"); }},
      {"DrawTextInBIG5", [](RB_HANDLE h) { return RB_Page_DrawTextInBIG5(h, 0, 0, u"AB"); }},
      {"DrawTextInEUCKR", [](RB_HANDLE h) { return RB_Page_DrawTextInEUCKR(h, 0, 0, u"AB"); }},
      {"DrawTextInShiftJIS",
       [](RB_HANDLE h) { return RB_Page_DrawTextInShiftJIS(h, 0, 0, u"AB"); }},
      {"DrawTextInUTF8", [](RB_HANDLE h) { return RB_Page_DrawTextInUTF8(h, 0, 0, u"AB"); }},
      {"DrawBarcode", [](RB_HANDLE h) { return RB_Page_DrawBarcode(h, 0, 0, 73, "{BAB"); }},
      {"DrawQRCode", [](RB_HANDLE h) { return RB_Page_DrawQRCode(h, 0, 0, 1, 1, "AB"); }},
      {"DrawRasterImageFromPixels",
       [](RB_HANDLE h) {
         // 12 dots round up to 2 bytes a row, and 2 rows of stride 2 use exactly the 4 bytes of
         // kPixels.
         return RB_Page_DrawRasterImageFromPixels(h, 0, 0, kPixels, 4, 12, 2, 2, 1, 0);
       }},
      {"DrawRect", [](RB_HANDLE h) { return RB_Page_DrawRect(h, 0, 0, 10, 10, 1); }},
      {"DrawBox", [](RB_HANDLE h) { return RB_Page_DrawBox(h, 0, 0, 10, 10, 2, 1); }},
  };
}

// Some names repeat those of the page table, such as DrawText; they don't clash because each table
// feeds its own suite.
std::vector<ExportCall> LabelExportsImpl() {
  return {
      {"EnableLabelMode", [](RB_HANDLE h) { return RB_Label_EnableLabelMode(h); }},
      {"DisableLabelMode", [](RB_HANDLE h) { return RB_Label_DisableLabelMode(h); }},
      {"CalibrateLabel", [](RB_HANDLE h) { return RB_Label_CalibrateLabel(h); }},
      {"FeedLabel", [](RB_HANDLE h) { return RB_Label_FeedLabel(h); }},
      {"PageBegin", [](RB_HANDLE h) { return RB_Label_PageBegin(h, 0, 0, 576, 400, 0); }},
      {"PagePrint", [](RB_HANDLE h) { return RB_Label_PagePrint(h, 1); }},
      {"DrawText", [](RB_HANDLE h) { return RB_Label_DrawText(h, 1, 2, 3, 4, "AB"); }},
      {"DrawTextInBytes",
       [](RB_HANDLE h) { return RB_Label_DrawTextInBytes(h, 1, 2, 3, 4, "A", 1); }},
      {"DrawTextInGBK", [](RB_HANDLE h) { return RB_Label_DrawTextInGBK(h, 1, 2, 3, 4, u"AB"); }},
      {"DrawTextInBIG5", [](RB_HANDLE h) { return RB_Label_DrawTextInBIG5(h, 1, 2, 3, 4, u"AB"); }},
      {"DrawTextInEUCKR",
       [](RB_HANDLE h) { return RB_Label_DrawTextInEUCKR(h, 1, 2, 3, 4, u"AB"); }},
      {"DrawTextInShiftJIS",
       [](RB_HANDLE h) { return RB_Label_DrawTextInShiftJIS(h, 1, 2, 3, 4, u"AB"); }},
      {"DrawTextInUTF8", [](RB_HANDLE h) { return RB_Label_DrawTextInUTF8(h, 1, 2, 3, 4, u"AB"); }},
      {"DrawBarcode",
       [](RB_HANDLE h) { return RB_Label_DrawBarcode(h, 1, 2, 3, 2, 5, 6, 7, "12"); }},
      {"DrawQRCode", [](RB_HANDLE h) { return RB_Label_DrawQRCode(h, 1, 2, 3, 4, 5, 6, "AB"); }},
      {"DrawQRCodeInBytes",
       [](RB_HANDLE h) { return RB_Label_DrawQRCodeInBytes(h, 1, 2, 3, 4, 5, 6, "AB", 2); }},
      {"DrawQRCodeInUTF8",
       [](RB_HANDLE h) { return RB_Label_DrawQRCodeInUTF8(h, 1, 2, 3, 4, 5, 6, u"AB"); }},
      {"DrawPDF417Code",
       [](RB_HANDLE h) { return RB_Label_DrawPDF417Code(h, 1, 2, 3, 4, 5, 6, 7, "AB"); }},
      {"DrawLine", [](RB_HANDLE h) { return RB_Label_DrawLine(h, 1, 2, 3, 4, 5, 1); }},
      {"DrawRect", [](RB_HANDLE h) { return RB_Label_DrawRect(h, 1, 2, 3, 4, 1); }},
      {"DrawBox", [](RB_HANDLE h) { return RB_Label_DrawBox(h, 1, 2, 3, 4, 1, 1); }},
      {"DrawImageFromPixelsPlain",
       [](RB_HANDLE h) {
         return RB_Label_DrawImageFromPixels(h, 0, 0, kPixels, 4, 12, 2, 2, 1, 0, 0);
       }},
      {"DrawImageFromPixelsJbig",
       [](RB_HANDLE h) {
         // The last argument picks the form: 0 above is plain, 2 is JBIG. This row needs a library
         // built with JBIG-KIT; without it the call sends nothing, and both its success and
         // short-write checks would fail.
         return RB_Label_DrawImageFromPixels(h, 0, 0, kPixels, 4, 12, 2, 2, 1, 0, 2);
       }},
  };
}

// gtest accepts only letters, digits and underscores here, so the row names hold no spaces or
// punctuation.
std::string Name(const ::testing::TestParamInfo<ExportCall>& info) {
  return info.param.name;
}

// Two empty fixtures keep the tables in separate suites; each TEST_P body therefore appears once
// for each fixture.
class PageExportFailure : public ::testing::TestWithParam<ExportCall> {};
class LabelExportFailure : public ::testing::TestWithParam<ExportCall> {};

// The buffer is new for each call, so a non-empty result can only come from the call under test.
void ExpectSucceedsThroughMemory(const ExportCall& call) {
  MemoryBufferHandle memory;
  ASSERT_NE(memory.get(), nullptr);
  EXPECT_EQ(call.call(memory.get()), 1);
  EXPECT_FALSE(memory.Bytes().empty());
}

// The handle value is used again after its close on purpose: the library must recognise it as
// closed. The port is a local of this function and outlives the handle, so its counter can still
// be read.
void ExpectClosedHandleSendsNothing(const ExportCall& call) {
  ScriptedPort port;
  RB_HANDLE handle = OpenScriptedHandle(port);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(RB_Port_Close(handle), 1);
  EXPECT_FAILS_WITH_REASON(call.call(handle), RB_ERROR_BAD_HANDLE);
  // The count starts with the port, so zero also means that opening and closing wrote nothing. It
  // is read before the null call, which has no port of its own.
  EXPECT_EQ(port.WriteCalls(), 0);
  EXPECT_FAILS_WITH_REASON(call.call(nullptr), RB_ERROR_BAD_HANDLE);
}

void ExpectShortWriteFails(const ExportCall& call) {
  ScriptedPort port;
  port.SetWriteResult(0);  // every write accepts nothing
  RB_HANDLE handle = OpenScriptedHandle(port);
  ASSERT_NE(handle, nullptr);
  EXPECT_FAILS_WITH_REASON(call.call(handle), RB_ERROR_WRITE_FAILED);
  // The bound is a minimum because the exports differ: some stop at the first refused command,
  // while a label barcode or a page image goes on to its next one.
  EXPECT_GE(port.WriteCalls(), 1);
  RB_Port_Close(handle);
}

TEST_P(PageExportFailure, SucceedsThroughAMemoryBuffer) {
  ExpectSucceedsThroughMemory(GetParam());
}
TEST_P(PageExportFailure, ClosedHandleSendsNothing) {
  ExpectClosedHandleSendsNothing(GetParam());
}
TEST_P(PageExportFailure, ShortWriteFails) {
  ExpectShortWriteFails(GetParam());
}
TEST_P(LabelExportFailure, SucceedsThroughAMemoryBuffer) {
  ExpectSucceedsThroughMemory(GetParam());
}
TEST_P(LabelExportFailure, ClosedHandleSendsNothing) {
  ExpectClosedHandleSendsNothing(GetParam());
}
TEST_P(LabelExportFailure, ShortWriteFails) {
  ExpectShortWriteFails(GetParam());
}

// ValuesIn copies the rows, so the temporary vector returned by the function need not live on.
INSTANTIATE_TEST_SUITE_P(Page, PageExportFailure, ::testing::ValuesIn(PageExportsImpl()), Name);
INSTANTIATE_TEST_SUITE_P(Label, LabelExportFailure, ::testing::ValuesIn(LabelExportsImpl()), Name);

}  // namespace
}  // namespace zorvane::test
