// Sizes and inputs that are not what they should be: an image wider than the paper (refused,
// or scaled with --fit), an image too large for the library (named as such), a picture given
// to preview (named, not drawn), and a UDP print to a port where nothing listens.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PrintFixtures.h"
#include "StreamKind.h"
#include "ToolProcess.h"
#include "support/Hex.h"
#include "support/TempDir.h"

namespace zorvane::test {
namespace {

// A PNG signature and header chunk declaring `width` x `height` (no pixel data).
std::string PngHeader(uint32_t width, uint32_t height) {
  // 16 bytes: the 8-byte signature, the chunk length 13 and the name IHDR. The length is given
  // because the zero bytes would otherwise end the string early.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (const uint32_t value : {width, height}) {
    // PNG numbers have their highest byte first, so 10000 (0x2710) is written as 00 00 27 10.
    for (int shift = 24; shift >= 0; shift -= 8)
      png.push_back(static_cast<char>(value >> shift & 0xFF));
  }
  // The last five of the 13 header bytes, starting with bit depth 8 and colour type 2 (RGB), then
  // four zero bytes in the place of the checksum. That makes 16 + 8 + 9 = 33 bytes in all.
  png += std::string("\x08\x02\0\0\0\0\0\0\0", 9);
  return png;
}

// One run of print with a picture imageWidth dots wide. An empty message matches whatever is on
// stderr, and printedWidth is used just for rows with status 0.
struct SizeCase {
  std::string name;
  int imageWidth;
  std::vector<std::string> options;
  int status;
  std::string message;  // on stderr
  int printedWidth;     // with status 0: the width the image is printed at
};

class ImageSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ImageSizeTest, WidthsAbovethePaperAreRefusedOrFitted) {
  const SizeCase& c = GetParam();
  TempDir dir;
  const std::string image = dir.File("wide.bmp");
  WriteHalfBlackBmp(image, c.imageWidth, 8);
  std::vector<std::string> arguments = {"print", "--port", "-", "--image", image};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  const ToolResult result = RunTool(arguments);
  EXPECT_EQ(result.status, c.status) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  // A refused picture must leave standard output empty, so no part of a job goes out before the
  // width is checked.
  if (c.status != 0) {
    EXPECT_TRUE(result.out.empty());
    return;
  }
  // 0 is passed on as it is and leaves the width to the library; the --fit rows must equal a call
  // with 576.
  const int width = c.printedWidth;
  EXPECT_EQ(ToHex(reinterpret_cast<const uint8_t*>(result.out.data()), result.out.size()),
            ToHex(BytesOfCalls([&](RB_HANDLE h) {
              RB_Pos_PrintRasterImageFromFile(h, width, 0, image.c_str(), 2, 2);  // JBIG by default
            })));
}

// The paper is 576 dots wide unless --paper-width says otherwise, and exactly 576 still fits. The
// limit applies to the width to be printed, so a 100-dot picture with --width 640 is refused with
// status 2, and with --fit it comes out at 576. The row names become test names, so they must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageSizeTest,
    ::testing::Values(
        SizeCase{"OwnWidthFits", 576, {}, 0, "", 0},
        SizeCase{"OwnWidthTooWide",
                 600,
                 {},
                 2,
                 "would print 600 dots wide, wider than the paper (576 dots)",
                 0},
        SizeCase{"GivenWidthTooWide", 100, {"--width", "640"}, 2, "would print 640 dots wide", 0},
        SizeCase{
            "NarrowPaper", 400, {"--paper-width", "384"}, 2, "wider than the paper (384 dots)", 0},
        SizeCase{"WiderPaper", 600, {"--paper-width", "832"}, 0, "", 0},
        SizeCase{"FitScalesOwnWidth", 600, {"--fit"}, 0, "is scaled to the paper's 576 dots", 576},
        SizeCase{"FitScalesGivenWidth",
                 100,
                 {"--width", "640", "--fit"},
                 0,
                 "(640 dots wide) is scaled",
                 576}),
    [](const ::testing::TestParamInfo<SizeCase>& param) { return param.param.name; });

TEST(ImageTooLargeTest, IsNamedAsTooLargeNotAsAnUnknownFormat) {
  TempDir dir;
  const std::string image = dir.File("huge.png");
  // 10000 x 14000 is 140,000,000 dots, just above the limit of 134,217,728. The limit is on the
  // picture as stored: --width 384 in the run below does not help.
  WriteWholeFile(image, PngHeader(10000, 14000));
  const ToolResult result = RunTool({"print", "--port", "-", "--image", image, "--width", "384"});
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("is too large: 10000 x 14000 dots, more than the 134217728"),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(result.out.empty());
  // So large that the header reader refuses to read it on: still named as too large.
  WriteWholeFile(image, PngHeader(60000, 60000));
  const ToolResult larger = RunTool({"print", "--port", "-", "--image", image});
  EXPECT_EQ(larger.status, 1) << larger.err;
  EXPECT_NE(larger.err.find(image + " is too large"), std::string::npos) << larger.err;
}

TEST(PreviewInputTest, PicturesAndDocumentsAreNamedNotDrawn) {
  struct Case {
    std::string bytes;
    std::string what;
  };
  // "BM" and 12 zero bytes make up the 14-byte file header, and 28 00 00 00 is the size, 40, of
  // the header that follows. "BMW 320d" further down has the same two letters but no such size
  // after them, and must not be taken for a picture.
  std::string bmp =
      "BM" + std::string(12, '\0') + std::string("\x28\0\0\0", 4) + std::string(40, '\0');
  const std::vector<Case> cases = {
      {PngHeader(10, 10), "a PNG image"},
      {"\xff\xd8\xff\xe0" + std::string(20, '\0'), "a JPEG image"},
      {"GIF89a" + std::string(10, '\0'), "a GIF image"},
      {bmp, "a BMP image"},
      {"%PDF-1.7\n", "a PDF document"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // The function is asked directly first, then the command is run on the same bytes, so a
    // failure shows which of the two is wrong.
    EXPECT_STREQ(zvtool::NonStreamFormat(c.bytes), c.what.c_str());
    const std::string input = dir.File("input");
    WriteWholeFile(input, c.bytes);
    const ToolResult result = RunTool({"preview", input, "-o", dir.File("out.png")});
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_NE(result.err.find(input + " is " + c.what + ", not a printer command stream"),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(result.out.empty()) << "no picture written for " << c.what;
  }
  // Streams and text that merely start like them are drawn.
  for (const std::string& stream : {std::string("BMW 320d\n"), std::string("\x1b@GIF\n")}) {
    // nullptr means the bytes are taken as a stream. In the second one GIF stands after a command,
    // not at the start.
    EXPECT_EQ(zvtool::NonStreamFormat(stream), nullptr) << stream;
  }
}

// A loopback UDP port where nothing listens (bound, then closed).
int FreeUdpPort() {
  // Returns -1 if any step fails. The port field stays 0, so bind picks a free port and
  // getsockname tells which. The number is meant for use right after the call, since nothing
  // reserves the port once the socket is closed.
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  close(fd);
  return ntohs(address.sin_port);
}

TEST(UdpPrintTest, NothingListeningIsReportedAndAListenerGetsTheJob) {
  const int port = FreeUdpPort();
  ASSERT_GT(port, 0) << "cannot find a free loopback UDP port";
  // A datagram to a closed loopback port is answered with an error that reaches the sender
  // afterwards, as ECONNREFUSED. The tool must turn it into status 3, not count the job as sent.
  const ToolResult refused =
      RunTool({"print", "--port", "udp:127.0.0.1:" + std::to_string(port), "--text", "hi"});
  EXPECT_EQ(refused.status, 3) << refused.err;
  EXPECT_NE(refused.err.find("nothing listens there (ECONNREFUSED"), std::string::npos)
      << refused.err;

  // A listener: it gets the probe (an empty datagram) and then the job.
  const int listener = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const ToolResult printed =
      RunTool({"print", "--port", "udp:127.0.0.1:" + std::to_string(ntohs(address.sin_port)),
               "--text", "hi"});
  EXPECT_EQ(printed.status, 0) << printed.err;
  std::string received;
  char buffer[256];
  ssize_t n = 0;
  // The empty probe makes recv return 0, so the loop must go on at 0; with > 0 it would stop there
  // and miss the job. Once the queue is empty, MSG_DONTWAIT gives -1 instead of blocking, which
  // ends the loop.
  while ((n = recv(listener, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0)
    received.append(buffer, static_cast<size_t>(n));
  close(listener);
  EXPECT_EQ(received, "hi\n");
}

}  // namespace
}  // namespace zorvane::test
