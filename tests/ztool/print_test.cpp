// zorvane print: the bytes it sends are exactly those of the library calls it stands for, on a
// file port, on standard output, and to the simulator over a serial line and over TCP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PrintFixtures.h"
#include "ToolProcess.h"
#include "support/FakeTcpPrinter.h"
#include "support/Hex.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"

namespace zorvane::test {
namespace {

// FullJob gives this to the tool and FullJobBytes to the library; the two must encode the same
// data for their bytes to match.
const char kQrData[] = "https://example.com/zorvane?r=42";

// Most expectations here are built by making the library calls themselves, so the tests check
// which calls the tool makes, in what order and with what values, rather than how the library
// encodes them. Where the bytes are written out in hex, they are checked without the library's
// help. GoogleTest makes a new fixture for each test, so files never carry over.
class PrintTest : public ::testing::Test {
 protected:
  // The picture is 32 dots wide. FullJob asks for 64, so it is scaled there, while jobs without
  // --width print it at 32.
  void SetUp() override { WriteHalfBlackBmp(image_, 32, 16); }

  // A receipt with one of everything, and the calls zorvane makes for it.
  std::vector<std::string> FullJob(const std::string& port) const {
    return {"print",
            "--port",
            port,
            "--text",
            "Hello, receipt",
            "--image",
            image_,
            "--width",
            "64",
            "--method",
            "threshold",
            "--barcode",
            "ean13:590123412345",
            "--qr",
            kQrData,
            "--cut"};
  }
  std::vector<uint8_t> FullJobBytes() const {
    // A failed ASSERT leaves this lambda alone, not the test, and the bytes are then those of the
    // calls made so far.
    return BytesOfCalls([this](RB_HANDLE h) {
      // Symbols and images start a gap below what came before; barcodes get their digits
      // below, and the printer's default (none) is put back at the end.
      ASSERT_EQ(RB_Pos_PrintText(h, "Hello, receipt\n"), 1);
      ASSERT_EQ(RB_Pos_FeedDot(h, 16), 1);
      // The arguments mirror the options in FullJob: 64 is --width, 1 goes with --method
      // threshold, and the last 2 is the JBIG form, which applies because no --raster-form is
      // given. Jobs without --method are compared with 2 in place of the 1.
      ASSERT_EQ(RB_Pos_PrintRasterImageFromFile(h, 64, 0, image_.c_str(), 1, 2), 1);
      ASSERT_EQ(RB_Pos_FeedDot(h, 16), 1);
      ASSERT_EQ(RB_Pos_SetBarcodeReadableTextPosition(h, 2), 1);
      // Twelve digits on both sides: the thirteenth of an EAN-13 code is its check digit and is
      // left out of the option too.
      ASSERT_EQ(RB_Pos_PrintBarcode(h, 67, "590123412345"), 1);
      ASSERT_EQ(RB_Pos_FeedDot(h, 16), 1);
      ASSERT_EQ(RB_Pos_PrintQRCodeUseEpsonCmd(h, 6, 2, kQrData), 1);
      ASSERT_EQ(RB_Pos_FeedLine(h, 3), 1);
      ASSERT_EQ(RB_Pos_FullCutPaper(h), 1);
      // The reset comes after the cut, so a job with a barcode ends with 1D 48 00 rather than with
      // the cut command.
      ASSERT_EQ(RB_Pos_SetBarcodeReadableTextPosition(h, 0), 1);
    });
  }

  // Must stay above image_: members are initialised in the order they are declared, and image_
  // takes its path from dir_.
  TempDir dir_;
  std::string image_ = dir_.File("logo.bmp");
};

TEST_F(PrintTest, FilePortHoldsTheBytesOfTheSameCalls) {
  const std::string out = dir_.File("receipt.bin");
  const ToolResult result = RunTool(FullJob("file:" + out));
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<uint8_t> expected = FullJobBytes();
  // A floor of 128 bytes, so that two empty or nearly empty results cannot pass as equal.
  ASSERT_GT(expected.size(), 64u * 16 / 8);
  EXPECT_EQ(ToHex(ReadBytes(out)), ToHex(expected));
  // Independently of the library: the text comes first and the job ends with feed and cut.
  EXPECT_EQ(ToHex(std::vector<uint8_t>(expected.begin(), expected.begin() + 15)),
            ToHex(FromHex("48 65 6C 6C 6F 2C 20 72 65 63 65 69 70 74 0A")));
  // 1B 64 03 feeds three lines, 1B 69 cuts, and 1D 48 00 turns the digits at barcodes off again.
  EXPECT_EQ(ToHex(std::vector<uint8_t>(expected.end() - 8, expected.end())),
            "1B 64 03 1B 69 1D 48 00");
}

TEST_F(PrintTest, FilePortAppendsLikeTheLibrarysFilePort) {
  const std::string out = dir_.File("two.bin");
  ASSERT_EQ(RunTool({"print", "--port", "file:" + out, "--text", "one"}).status, 0);
  ASSERT_EQ(RunTool({"print", "--port", "file:" + out, "--text", "two\n", "--cut"}).status, 0);
  // "one" gets a line end added (0A), while "two\n" already has its own and gets no second. The
  // feed and cut follow, and there is no 1D 48 00 because the job has no barcode.
  EXPECT_EQ(ToHex(ReadBytes(out)), "6F 6E 65 0A 74 77 6F 0A 1B 64 03 1B 69");
}

TEST_F(PrintTest, StandardOutputGetsTheSameBytes) {
  // With "-" the job itself is standard output, so a message printed there would become part of it
  // and fail the comparison.
  const ToolResult result = RunTool(FullJob("-"));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ToHex(reinterpret_cast<const uint8_t*>(result.out.data()), result.out.size()),
            ToHex(FullJobBytes()));
}

TEST_F(PrintTest, ImagesGoOutInTheRasterFormAskedForJbigByDefault) {
  // The first row gives no option and must match the same call as "jbig", which pins the default.
  const struct {
    std::vector<std::string> options;
    int32_t compression;
  } cases[] = {{{}, 2},
               {{"--raster-form", "jbig"}, 2},
               {{"--raster-form", "run-length"}, 1},
               {{"--raster-form", "plain"}, 0}};
  for (const auto& c : cases) {
    std::vector<std::string> args = {"print", "--port", "-", "--image", image_};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolResult result = RunTool(args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ToHex(reinterpret_cast<const uint8_t*>(result.out.data()), result.out.size()),
              ToHex(BytesOfCalls([&](RB_HANDLE h) {
                // 32 is the picture's own width, used because the job names none.
                RB_Pos_PrintRasterImageFromFile(h, 32, 0, image_.c_str(), 2, c.compression);
              })))
        << c.compression;
  }
}

TEST_F(PrintTest, ElementsPrintInTheOrderGiven) {
  const ToolResult result =
      RunTool({"print", "--port", "-", "--qr", "A", "--barcode", "code128:AB1234", "--text", "x"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The first element gets no gap, the barcode after the QR code gets 16 dots, and text gets none.
  // The code128 barcode goes through a call of its own, unlike ean13, and the digits setting is
  // put back at the end though nothing is cut.
  const std::vector<uint8_t> expected = BytesOfCalls([](RB_HANDLE h) {
    RB_Pos_PrintQRCodeUseEpsonCmd(h, 6, 2, "A");
    RB_Pos_FeedDot(h, 16);
    RB_Pos_SetBarcodeReadableTextPosition(h, 2);
    RB_Pos_PrintBarcode_Code128Auto(h, "AB1234");
    RB_Pos_PrintText(h, "x\n");
    RB_Pos_SetBarcodeReadableTextPosition(h, 0);
  });
  EXPECT_EQ(ToHex(reinterpret_cast<const uint8_t*>(result.out.data()), result.out.size()),
            ToHex(expected));
}

struct EncodingCase {
  std::string encoding;
  std::string utf8;
  std::string hex;  // what the printer gets
};

TEST_F(PrintTest, EncodingsConvertFromUtf8AndAreSelectedOnThePrinter) {
  // Each row starts with 1C 26 1B 39 and a number for the encoding, from 00 for gbk to 04 for
  // euc-kr, then the converted text and 0A. For big5, E4 B8 AD becomes 02 A4 A4 0A; in the utf-8
  // row the bytes stay as they are.
  const std::vector<EncodingCase> cases = {
      {"gbk", "\xe4\xb8\xad\xe6\x96\x87", "1C 26 1B 39 00 D6 D0 CE C4 0A"},
      {"utf-8", "\xe4\xb8\xad", "1C 26 1B 39 01 E4 B8 AD 0A"},
      {"big5", "\xe4\xb8\xad", "1C 26 1B 39 02 A4 A4 0A"},
      {"shift-jis", "\xe6\x97\xa5", "1C 26 1B 39 03 93 FA 0A"},
      {"euc-kr", "\xed\x95\x9c", "1C 26 1B 39 04 C7 D1 0A"},
  };
  for (const EncodingCase& c : cases) {
    const ToolResult result =
        RunTool({"print", "--port", "-", "--encoding", c.encoding, "--text", c.utf8});
    ASSERT_EQ(result.status, 0) << c.encoding << ": " << result.err;
    EXPECT_EQ(ToHex(reinterpret_cast<const uint8_t*>(result.out.data()), result.out.size()), c.hex)
        << c.encoding;
  }
  // The text is still converted to D6 D0; just the five selecting bytes are missing.
  const ToolResult kept = RunTool({"print", "--port", "-", "--encoding", "gbk", "--text",
                                   "\xe4\xb8\xad", "--keep-printer-encoding"});
  ASSERT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(ToHex(reinterpret_cast<const uint8_t*>(kept.out.data()), kept.out.size()), "D6 D0 0A");
}

TEST_F(PrintTest, FileIsSentAsItIsAndStandardInputToo) {
  // The length of 13 keeps the zero byte in and stops after "raw", before the literal's last line
  // end. The result therefore also shows that --file adds no line end, as --text does.
  const std::string bytes("line 1\n\x00\x1b\x40raw\n", 13);
  WriteWholeFile(dir_.File("in.txt"), bytes);
  // Standard input carries the bytes in both rounds, so when a path is named they must not be sent
  // a second time.
  for (const std::string& source : {dir_.File("in.txt"), std::string("-")}) {
    const ToolResult result = RunTool({"print", "--port", "-", "--file", source}, bytes);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, bytes) << source;
  }
}

TEST_F(PrintTest, AJobThatCannotBeBuiltSendsNothing) {
  WriteWholeFile(dir_.File("not-an-image.png"), "plain text, no image");
  const std::string out = dir_.File("never.bin");
  // The text alone could be printed, but the picture after it cannot. Nothing may reach the port,
  // so the whole job has to be built before the port is opened.
  const ToolResult badImage = RunTool({"print", "--port", "file:" + out, "--text", "before",
                                       "--image", dir_.File("not-an-image.png")});
  EXPECT_EQ(badImage.status, 1);
  EXPECT_NE(badImage.err.find("cannot print the image"), std::string::npos) << badImage.err;
  EXPECT_NE(badImage.err.find("try: a BMP, PNG"), std::string::npos) << badImage.err;
  // Hangul has no Shift-JIS form.
  const ToolResult badText = RunTool(
      {"print", "--port", "file:" + out, "--encoding", "shift-jis", "--text", "\xed\x95\x9c"});
  EXPECT_EQ(badText.status, 1);
  EXPECT_NE(badText.err.find("cannot print the text"), std::string::npos) << badText.err;
  EXPECT_TRUE(ReadBytes(out).empty()) << "the file port was not even opened";
}

TEST_F(PrintTest, SimulatorOverASerialLineReceivesTheSameBytes) {
  SimProcess sim({"--record", "{dir}/received.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  // --force: no state query before the job (PrintStateTest covers it).
  std::vector<std::string> job = FullJob("serial:" + sim.Link());
  job.push_back("--force");
  const ToolResult result = RunTool(job);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<uint8_t> expected = FullJobBytes();
  // The tool may exit before the simulator has recorded the last bytes, hence the wait. The
  // comparison after it is of the whole file, so surplus bytes fail as well.
  ASSERT_TRUE(WaitForFileSize(sim.File("received.bin"), expected.size(), 10000)) << sim.Log();
  EXPECT_EQ(ToHex(ReadBytes(sim.File("received.bin"))), ToHex(expected));
}

TEST_F(PrintTest, SimulatorOverTcpReceivesTheSameBytes) {
  SimSetup setup;
  setup.link = false;
  SimProcess sim({"--tcp", "0", "--record", "{dir}/received.bin"}, setup);
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  const std::string address = sim.OutputAfter("ready tcp ");
  // Searching backwards from position 0 can match at the start alone, so this tests for a prefix.
  ASSERT_EQ(address.rfind("127.0.0.1:", 0), 0u) << address;
  std::vector<std::string> job = FullJob("tcp:" + address);
  job.push_back("--force");
  const ToolResult result = RunTool(job);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<uint8_t> expected = FullJobBytes();
  ASSERT_TRUE(WaitForFileSize(sim.File("received.bin"), expected.size(), 10000)) << sim.Log();
  EXPECT_EQ(ToHex(ReadBytes(sim.File("received.bin"))), ToHex(expected));
}

// A network printer that stops taking the job part way: the job fails and says so, where
// before it counted as printed.
TEST_F(PrintTest, ANetworkPrinterThatLosesTheJobFailsIt) {
  for (PrinterFault fault : {PrinterFault::kCloseAfter, PrinterFault::kNeverRead}) {
    SCOPED_TRACE(FaultName(fault));
    FakeTcpPrinter printer(fault, 20000);
    const std::string text = dir_.File("long.txt");
    // The job is long on purpose: a short one could fit into the socket buffers and look sent
    // although nobody reads it.
    WriteWholeFile(text, std::string(1000000, 'A'));
    const ToolResult result =
        RunTool({"print", "--port", "tcp:127.0.0.1:" + std::to_string(printer.Port()), "--file",
                 text, "--force"});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("did not take"), std::string::npos) << result.err;
  }
}

TEST_F(PrintTest, SerialRateMustMatchThePrinters) {
  // A printer at 19200 loses what comes at 9600; at its rate it gets everything.
  SimProcess sim({"--baud", "19200", "--record", "{dir}/received.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  ASSERT_EQ(RunTool({"print", "--port", sim.Link(), "--baud", "19200", "--text", "fast", "--force"})
                .status,
            0);
  // Five bytes: "fast" and the line end the tool adds. The log is checked once they are in.
  ASSERT_TRUE(WaitForFileSize(sim.File("received.bin"), 5, 10000)) << sim.Log();
  EXPECT_EQ(ToHex(ReadBytes(sim.File("received.bin"))), "66 61 73 74 0A");
  EXPECT_EQ(sim.Log().find("bytes lost"), std::string::npos) << sim.Log();
}

}  // namespace
}  // namespace zorvane::test
