// Why an image export sent nothing: every failing row gives its code and a text that names the
// cause (the method, the format, the size, the bytes, the file), for the receipt, page, label
// and JBIG exports alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/MemoryBufferHandle.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {
namespace {

// 16 dots fill a stride of 2 bytes, so two rows use up all four bytes. The cases that ask for a
// height of 3 would need 6.
const uint8_t kFourBytes[4] = {0xF0, 0x00, 0x0F, 0x00};  // 16 x 2 dots in format 1, stride 2

struct FailureCase {
  std::string name;
  // Receives the port the test made. The JBIG length calls take no port and ignore it.
  std::function<int(RB_HANDLE)> call;
  int code;
  // Matched as a substring, so the library may put more text around it.
  std::string says;  // part of the failure text
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FailureCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

// The pixel cases start from a call that fits kFourBytes (16 x 2, stride 2, format 1) and spoil
// one argument each, so the reported reason can only come from that argument.
std::vector<FailureCase> Cases() {
  return {
      {"PosUnknownMethod",
       [](RB_HANDLE h) {
         return RB_Pos_PrintRasterImageFromPixels(h, kFourBytes, 4, 16, 2, 2, 1, 7, 0);
       },
       RB_ERROR_BAD_ARGUMENT, "unknown binarisation method"},
      {"PosUnknownCompression",
       [](RB_HANDLE h) {
         return RB_Pos_PrintRasterImageFromPixels(h, kFourBytes, 4, 16, 2, 2, 1, 0, 9);
       },
       RB_ERROR_BAD_ARGUMENT, "unknown compression method"},
      {"PosUnknownFormat",
       [](RB_HANDLE h) {
         return RB_Pos_PrintRasterImageFromPixels(h, kFourBytes, 4, 16, 2, 2, 42, 0, 0);
       },
       RB_ERROR_BAD_ARGUMENT, "unknown pixel format 42"},
      {"PosRowsDoNotFit",
       [](RB_HANDLE h) {
         return RB_Pos_PrintRasterImageFromPixels(h, kFourBytes, 4, 16, 3, 2, 1, 0, 0);
       },
       RB_ERROR_BAD_DATA, "do not fill 16 x 3 in pixel format 1 at a stride of 2 (4 bytes given)"},
      {"PageRowsDoNotFit",
       [](RB_HANDLE h) {
         return RB_Page_DrawRasterImageFromPixels(h, 0, 0, kFourBytes, 4, 16, 3, 2, 1, 0);
       },
       RB_ERROR_BAD_DATA, "do not fill 16 x 3"},
      {"LabelRowsDoNotFit",
       [](RB_HANDLE h) {
         return RB_Label_DrawImageFromPixels(h, 0, 0, kFourBytes, 4, 16, 3, 2, 1, 0, 0);
       },
       RB_ERROR_BAD_DATA, "do not fill 16 x 3"},
      {"JbigRowsDoNotFit",
       [](RB_HANDLE) {
         return RB_Image_GetCompressToJBIGDataLength(kFourBytes, 4, 16, 3, 2, 1, 0);
       },
       RB_ERROR_BAD_DATA, "do not fill 16 x 3"},
      {"JbigUnknownMethod",
       [](RB_HANDLE) {
         return RB_Image_GetCompressToJBIGDataLength(kFourBytes, 4, 16, 2, 2, 1, 5);
       },
       RB_ERROR_BAD_ARGUMENT, "unknown binarisation method"},
      {"MissingFile",
       [](RB_HANDLE h) {
         return RB_Pos_PrintRasterImageFromFile(h, 0, 0, "/nonexistent/logo.png", 0, 0);
       },
       RB_ERROR_NOT_FOUND, "open image file /nonexistent/logo.png: "},
      {"NotAnImage",
       [](RB_HANDLE h) {
         // 12 is the length of the text without its terminating zero.
         return RB_Pos_PrintRasterImageFromData(h, 0, 0, "not an image", 12, 0, 0);
       },
       RB_ERROR_BAD_DATA, "not an image"},
  };
}

// GoogleTest accepts only letters, digits and underscores here and needs each name to be unique,
// so a new row's name must keep to that.
std::string CaseName(const ::testing::TestParamInfo<FailureCase>& param) {
  return param.param.name;
}

class ImageFailureReason : public ::testing::TestWithParam<FailureCase> {};

// The failing call has to come right before the code and text are read, since both describe the
// last error.
TEST_P(ImageFailureReason, SaysWhyAndSendsNothing) {
  MemoryBufferHandle memory;
  const FailureCase& c = GetParam();
  EXPECT_EQ(c.call(memory.get()), 0);
  // Comparing names instead of numbers makes a mismatch readable in the test output.
  EXPECT_STREQ(RB_Library_GetErrorName(RB_Library_GetLastErrorCode()),
               RB_Library_GetErrorName(c.code));
  const std::string text = RB_Library_GetLastErrorText();
  EXPECT_NE(text.find(c.says), std::string::npos) << text;
  EXPECT_TRUE(memory.Bytes().empty());
}

INSTANTIATE_TEST_SUITE_P(Images, ImageFailureReason, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace zorvane::test
