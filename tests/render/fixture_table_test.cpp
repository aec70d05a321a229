// Small command streams (fixtures/*.hex: hexadecimal bytes, '#' starts a comment) rendered on
// 32-dot paper must give exactly the picture of the matching fixtures/*.pbm (plain PBM, one
// sheet). The pictures were drawn by hand from the byte formats.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "RenderTestSupport.h"

namespace zvrender::test {
namespace {

std::string Fixture(const std::string& name) {
  return std::string(ZV_RENDER_FIXTURES) + "/" + name;
}

std::vector<std::uint8_t> ReadHex(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::vector<std::uint8_t> bytes;
  for (std::string line; std::getline(in, line);) {
    // Without a '#', find gives npos and substr keeps the whole line.
    std::istringstream words(line.substr(0, line.find('#')));
    for (std::string word; words >> word;)
      bytes.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
  }
  return bytes;
}

Bitmap ReadPbm(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::string magic;
  Bitmap b;
  in >> magic >> b.width >> b.height;
  EXPECT_EQ("P1", magic);
  // The dots must be separated by white space, since each is read as a number: "01" would count as
  // one dot.
  for (int i = 0; i < b.width * b.height; ++i) {
    int dot = 0;
    in >> dot;
    b.dots.push_back(static_cast<std::uint8_t>(dot));
  }
  // Reading past the end clears good(), but so does meeting the end of the file right after the
  // last digit, so a fixture must end with a newline.
  EXPECT_TRUE(in.good()) << path << " holds fewer dots than its size";
  return b;
}

// Turns the dots into lines of text, so that a failed comparison shows both pictures. The line
// breaks also make a difference in width or height visible.
std::string Picture(const Bitmap& b) {
  std::string out;
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x)
      out += b.At(x, y) ? '#' : '.';
    out += '\n';
  }
  return out;
}

class FixtureTable : public ::testing::TestWithParam<const char*> {};

TEST_P(FixtureTable, RendersThePicture) {
  const std::string name = GetParam();
  std::vector<RenderProblem> problems;
  const auto sheets = Render(ReadHex(Fixture(name + ".hex")), &problems, 32);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
  ASSERT_EQ(1u, sheets.size());
  const Bitmap expected = ReadPbm(Fixture(name + ".pbm"));
  EXPECT_EQ(Picture(expected), Picture(sheets[0]));
}

// A new fixture needs its .hex and .pbm files under one name and that name in this list; files not
// listed here are not tested.
INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureTable,
                         ::testing::Values("lines_and_strip", "page_rectangles",
                                           "diagonal_line_label", "graphics_buffer"));

}  // namespace
}  // namespace zvrender::test
