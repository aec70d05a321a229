// A library built without JBIG-KIT (ZORVANE_WITH_JBIG=OFF): this program links the JBIG coder
// and the JBIG exports compiled with the option off ahead of the library's other objects, so
// every JBIG path of the library meets the coder of that build. Each JBIG call fails, sends
// nothing and says why; the other raster forms still work.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/MemoryBufferHandle.h"
#include "zorvane/zorvane.h"

namespace zorvane::test {
namespace {

const char kMissing[] = "the library was built without JBIG-KIT (ZORVANE_WITH_JBIG=OFF)";

// An 8 x 8 grey image, half black.
const std::vector<uint8_t>& Pixels() {
  static const std::vector<uint8_t> pixels = [] {
    std::vector<uint8_t> grey(64, 255);
    for (size_t i = 0; i < grey.size(); i += 2)
      grey[i] = 0;
    return grey;
  }();
  return pixels;
}

struct JbigCall {
  std::string name;
  std::function<int(RB_HANDLE)> call;
};

TEST(WithoutJbigTest, EveryJbigCallFailsAndSaysWhy) {
  const uint8_t entity[] = {0, 0, 1, 0, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0, 0};
  uint8_t buffer[256];
  uint32_t colours[64];
  int32_t width = 0, height = 0;
  const std::vector<JbigCall> calls = {
      {"RB_Image_GetCompressToJBIGDataLength",
       [](RB_HANDLE) {
         return RB_Image_GetCompressToJBIGDataLength(Pixels().data(), 64, 8, 8, 8, 3, 1);
       }},
      {"RB_Image_GetCompressToJBIGDataBytes",
       [&](RB_HANDLE) {
         return RB_Image_GetCompressToJBIGDataBytes(Pixels().data(), 64, 8, 8, 8, 3, 1, buffer,
                                                    sizeof buffer);
       }},
      {"RB_Image_DecodeImageSizeFromJBIGData",
       [&](RB_HANDLE) {
         return RB_Image_DecodeImageSizeFromJBIGData(entity, sizeof entity, &width, &height);
       }},
      {"RB_Image_DecodeRGBAImageFromJBIGData",
       [&](RB_HANDLE) {
         return RB_Image_DecodeRGBAImageFromJBIGData(entity, sizeof entity, 0xFFFFFFFF, 0, colours,
                                                     &width, &height);
       }},
      {"RB_Pos_PrintRasterImageFromPixels (JBIG strips)",
       [](RB_HANDLE h) {
         return RB_Pos_PrintRasterImageFromPixels(h, Pixels().data(), 64, 8, 8, 8, 3, 1, 2);
       }},
      {"RB_Label_DrawImageFromPixels (JBIG)",
       [](RB_HANDLE h) {
         return RB_Label_DrawImageFromPixels(h, 0, 0, Pixels().data(), 64, 8, 8, 8, 3, 1, 2);
       }},
  };
  for (const JbigCall& c : calls) {
    MemoryBufferHandle port;
    ASSERT_NE(port.get(), nullptr);
    EXPECT_EQ(c.call(port.get()), 0) << c.name;
    EXPECT_NE(std::string(RB_Library_GetLastErrorText()).find(kMissing), std::string::npos)
        << c.name << ": '" << RB_Library_GetLastErrorText() << "'";
    EXPECT_TRUE(port.Bytes().empty()) << c.name << " sent something";
  }
}

TEST(WithoutJbigTest, TheOtherRasterFormsStillPrint) {
  for (const int32_t compression : {0, 1}) {
    MemoryBufferHandle port;
    EXPECT_EQ(RB_Pos_PrintRasterImageFromPixels(port.get(), Pixels().data(), 64, 8, 8, 8, 3, 1,
                                                compression),
              1)
        << compression;
    EXPECT_FALSE(port.Bytes().empty()) << compression;
  }
  MemoryBufferHandle label;
  EXPECT_EQ(RB_Label_DrawImageFromPixels(label.get(), 0, 0, Pixels().data(), 64, 8, 8, 8, 3, 1, 0),
            1);
}

}  // namespace
}  // namespace zorvane::test
