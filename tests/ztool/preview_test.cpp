// Previews: zorvane preview draws a captured stream as PNG files, and the simulator with
// --preview-dir draws what it receives over a serial line and over TCP. An independent reader
// (zbarimg) reads the QR code back from the pictures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "PrintFixtures.h"
#include "ToolProcess.h"
#include "support/ScopedEnv.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"

namespace zorvane::test {
namespace {

// Receipt puts this text in the QR code and ExpectReceipt looks for it in what zbarimg reads, so
// both sides follow a change made here.
const char kQrData[] = "zorvane preview 0042";

// Any failure of stat counts as absent, not just a missing file. The tests use it to show that a
// picture was not written.
bool Exists(const std::string& path) {
  struct stat info = {};
  return stat(path.c_str(), &info) == 0;
}

// Checks that `path` is a PNG `width` dots wide with something printed, and that zbarimg reads
// the QR code in it.
void ExpectReceipt(const std::string& path, int width) {
  // The ASSERT lines in here return from this helper alone. The calling test goes on after a
  // failed one, so a bad PNG can be followed by more failures from the same test.
  int w = 0, h = 0;
  ASSERT_TRUE(PngSize(ReadWholeFile(path), w, h)) << path << " is not a PNG";
  EXPECT_EQ(w, width) << path;
  EXPECT_GT(h, 100) << path << ": a receipt with text and a QR code is taller";
  ASSERT_TRUE(HaveProgram("zbarimg")) << "zbarimg (package zbar-tools) is needed";
  // zbarimg puts the symbol type before the data, so the match needs a QR code holding kQrData,
  // not just the same text from some other symbol. A search is used because the output may hold
  // more than this, such as a line end.
  EXPECT_NE(ZbarRead(path).find(std::string("QR-Code:") + kQrData), std::string::npos) << path;
}

// The caller passes the port with its prefix, so one and the same job goes to a file, a serial
// line, TCP, UDP and USB. The cut at the end is what closes the receipt; tests that need an open
// receipt build their own arguments.
std::vector<std::string> Receipt(const std::string& port) {
  return {"print", "--port", port, "--text", "Preview test", "--qr", kQrData, "--cut"};
}

// The file port captures one job, and the same capture is then drawn twice: from its path at the
// default width, which must come out as 576 dots, and from standard input at 384. Between them the
// two runs also use both the short and the long form of the output option.
TEST(PreviewCommandTest, DrawsACapturedReceipt) {
  TempDir dir;
  const std::string capture = dir.File("capture.bin");
  ASSERT_EQ(RunTool(Receipt("file:" + capture)).status, 0);
  const ToolResult result = RunTool({"preview", capture, "-o", dir.File("receipt.png")});
  ASSERT_EQ(result.status, 0) << result.err;
  // Standard output must be the picture's path and a line end, nothing more. An extra message
  // there fails the test.
  EXPECT_EQ(result.out, dir.File("receipt.png") + "\n");
  ExpectReceipt(dir.File("receipt.png"), 576);
  const ToolResult narrow =
      RunTool({"preview", "-", "--width", "384", "--output", dir.File("narrow.png")},
              ReadWholeFile(capture));
  ASSERT_EQ(narrow.status, 0) << narrow.err;
  ExpectReceipt(dir.File("narrow.png"), 384);
}

TEST(PreviewCommandTest, TextLooksTheSameInEveryEncoding) {
  // The printer is told the encoding, so the same characters are drawn whatever bytes carry
  // them; an encoding read as another would draw other glyphs.
  TempDir dir;
  // Holds the picture of the first round, which the later rounds are compared with.
  std::string first;
  for (const std::string encoding : {"utf-8", "gbk", "big5", "shift-jis", "euc-kr"}) {
    const std::string capture = dir.File(encoding + ".bin");
    // The text is handed over as UTF-8 in each round, whatever --encoding says; the tool converts
    // it. The character has a code in all five encodings, which this comparison needs.
    ASSERT_EQ(RunTool({"print", "--port", "file:" + capture, "--encoding", encoding, "--text",
                       "\xe4\xb8\xad 42", "--cut"})
                  .status,
              0)
        << encoding;
    const std::string png = dir.File(encoding + ".png");
    ASSERT_EQ(RunTool({"preview", capture, "-o", png}).status, 0) << encoding;
    const std::string picture = ReadWholeFile(png);
    // An empty string marks the first round. utf-8 leads the list, so its picture becomes the
    // reference, and the failure message below names it as such; another encoding put in front
    // would make that message wrong.
    if (first.empty()) {
      first = picture;
    } else {
      // Comparing inside EXPECT_TRUE keeps two binary PNG files out of the failure text, which
      // then just names the encoding.
      EXPECT_TRUE(picture == first) << encoding << " is drawn differently from utf-8";
    }
  }
  // The counter-check: --keep-printer-encoding leaves out the command that selects the encoding,
  // so the GBK bytes arrive unannounced and must draw differently. Without it, the loop above
  // would also pass if the picture never depended on the text.
  const std::string raw = dir.File("raw.bin");
  ASSERT_EQ(RunTool({"print", "--port", "file:" + raw, "--encoding", "gbk", "--text",
                     "\xe4\xb8\xad 42", "--cut", "--keep-printer-encoding"})
                .status,
            0);
  ASSERT_EQ(RunTool({"preview", raw, "-o", dir.File("raw.png")}).status, 0);
  EXPECT_FALSE(ReadWholeFile(dir.File("raw.png")) == first)
      << "GBK bytes read as single-byte text cannot look the same";
}

TEST(PreviewCommandTest, SeveralReceiptsAreNumberedBeforeTheExtension) {
  // One naming rule to check: how many cut receipts go into the capture, the name given to -o, and
  // names that must appear. The names may be a selection, as in the row of ten.
  struct NamingCase {
    int receipts;
    std::string output;
    std::vector<std::string> names;
  };
  // A single receipt keeps the name as given. Several get a number before the extension, or at the
  // end where there is none, padded to the width of the highest: two receipts give 1 and 2, ten
  // give 01 to 10. The row of ten lists 09 and 10, where missing padding would show.
  const std::vector<NamingCase> cases = {
      {2, "out.png", {"out-1.png", "out-2.png"}},
      {1, "single.png", {"single.png"}},
      {3, "noext", {"noext-1", "noext-2", "noext-3"}},
      {10, "many.png", {"many-01.png", "many-02.png", "many-09.png", "many-10.png"}},
  };
  for (const NamingCase& c : cases) {
    // A new folder for each row matters because the file port appends: a capture.bin left from the
    // row before would add its receipts to this one's count.
    TempDir dir;
    const std::string capture = dir.File("capture.bin");
    // The runs append to one capture, and the cut at the end of each job separates the receipts.
    for (int i = 0; i < c.receipts; ++i) {
      ASSERT_EQ(RunTool({"print", "--port", "file:" + capture, "--text",
                         "receipt " + std::to_string(i + 1), "--cut"})
                    .status,
                0);
    }
    const ToolResult result = RunTool({"preview", capture, "-o", dir.File(c.output)});
    ASSERT_EQ(result.status, 0) << result.err;
    for (const std::string& name : c.names) {
      EXPECT_NE(result.out.find(dir.File(name) + "\n"), std::string::npos) << result.out;
      int w = 0, h = 0;
      EXPECT_TRUE(PngSize(ReadWholeFile(dir.File(name)), w, h)) << name;
    }
    // Counting lines catches names beyond the listed ones. In the row of ten, four names are
    // checked and the count of 10 covers the other six.
    size_t lines = 0;
    for (const char ch : result.out)
      lines += ch == '\n';
    EXPECT_EQ(lines, static_cast<size_t>(c.receipts)) << result.out;
  }
}

// Labels of the tallest sheet (on 64-dot paper, to keep the pictures small), each written as
// it ends under a temporary name and renamed at the end: the files are the usual ones and
// nothing else is left in the folder.
TEST(PreviewCommandTest, TallSheetsAreWrittenOneByOne) {
  TempDir dir;
  // The length is given because the data holds zero bytes; built from the bare literal, the string
  // would end after two bytes.
  const std::string label("\x1A\x5B\x00\x00\x00\x00\x00\x40\x00\x00\x7D\x00\x1A\x4F\x00\x00", 16);
  WriteWholeFile(dir.File("labels.bin"), label + label + label);
  const ToolResult result =
      RunTool({"preview", dir.File("labels.bin"), "-o", dir.File("l.png"), "--width", "64"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            dir.File("l-1.png") + "\n" + dir.File("l-2.png") + "\n" + dir.File("l-3.png") + "\n");
  for (const char* name : {"l-1.png", "l-2.png", "l-3.png"}) {
    int w = 0, h = 0;
    ASSERT_TRUE(PngSize(ReadWholeFile(dir.File(name)), w, h)) << name;
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32000);
  }
  // The whole folder is compared, input included, so a temporary file left behind would show up as
  // an extra entry.
  EXPECT_EQ(FolderEntries(dir.Path()),
            (std::vector<std::string>{"l-1.png", "l-2.png", "l-3.png", "labels.bin"}));
}

TEST(PreviewCommandTest, InputWithoutAnythingToPrintFails) {
  TempDir dir;
  WriteWholeFile(dir.File("empty.bin"), "");
  const ToolResult empty = RunTool({"preview", dir.File("empty.bin"), "-o", dir.File("x.png")});
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.err.find("empty.bin is empty"), std::string::npos) << empty.err;
  // DLE EOT 1, the ESC/POS real-time status request: the input is not empty, yet it puts nothing
  // on paper. It must fail with a message of its own, different from that for an empty file.
  WriteWholeFile(dir.File("status-only.bin"), std::string("\x10\x04\x01", 3));
  const ToolResult nothing =
      RunTool({"preview", dir.File("status-only.bin"), "-o", dir.File("x.png")});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_NE(nothing.err.find("holds nothing that prints"), std::string::npos) << nothing.err;
  EXPECT_FALSE(Exists(dir.File("x.png")));
  const ToolResult missing = RunTool({"preview", dir.File("none.bin"), "-o", dir.File("x.png")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("No such file"), std::string::npos) << missing.err;
}

TEST(SimulatorPreviewTest, SerialLineReceiptAppearsAsItIsCut) {
  // {dir} in an option and sim.File() name the same temporary folder, which is how the test knows
  // the path to expect.
  SimProcess sim({"--preview-dir", "{dir}/previews"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  ASSERT_EQ(RunTool(Receipt("serial:" + sim.Link())).status, 0);
  // The tool can finish before the simulator has drawn, so the test waits for the line naming the
  // picture before it opens the file.
  const std::string path = sim.OutputAfter("preview ", 20000);
  EXPECT_EQ(path, sim.File("previews/receipt-0001.png")) << sim.Log();
  ExpectReceipt(path, 576);
}

TEST(SimulatorPreviewTest, TcpReceiptsAreNumberedAndStatusTrafficIsNotPrinted) {
  SimSetup setup;
  setup.link = false;
  // Port 0 lets the system pick a free one; the address to print to is then read from the "ready
  // tcp " line.
  SimProcess sim({"--tcp", "0", "--preview-dir", "{dir}/previews"}, setup);
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  const std::string port = "tcp:" + sim.OutputAfter("ready tcp ");
  // A status query (handshake, identification packet, real-time requests) prints nothing.
  ASSERT_EQ(RunTool({"status", "--port", port}).status, 0);
  ASSERT_EQ(RunTool(Receipt(port)).status, 0);
  ASSERT_EQ(RunTool(Receipt(port)).status, 0);
  EXPECT_EQ(sim.OutputAfter("preview ", 20000), sim.File("previews/receipt-0001.png")) << sim.Log();
  ASSERT_TRUE(sim.WaitForOutput("receipt-0002.png", 20000)) << sim.Log();
  ExpectReceipt(sim.File("previews/receipt-0001.png"), 576);
  ExpectReceipt(sim.File("previews/receipt-0002.png"), 576);
  // Stopping first makes the next check final: a third picture cannot turn up after it. While the
  // simulator runs, a missing file could just mean not yet.
  sim.Stop();
  EXPECT_FALSE(Exists(sim.File("previews/receipt-0003.png")));
}

TEST(SimulatorPreviewTest, UdpDatagramsArePrintDataToo) {
  SimSetup setup;
  setup.link = false;
  SimProcess sim({"--udp", "0", "--preview-dir", "{dir}/previews"}, setup);
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  ASSERT_EQ(RunTool(Receipt("udp:" + sim.OutputAfter("ready udp "))).status, 0);
  const std::string path = sim.OutputAfter("preview ", 20000);
  EXPECT_EQ(path, sim.File("previews/receipt-0001.png")) << sim.Log();
  ExpectReceipt(path, 576);
}

TEST(SimulatorPreviewTest, UsbPrinterReceiptAndStatus) {
  SimProcess sim({"--usb-fixture", "{dir}/usb", "--preview-dir", "{dir}/previews"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  // The library finds the simulator's USB node through the fixture tree.
  ToolResult status, print;
  {
    const ScopedEnv sysfs("ZORVANE_SYSFS_ROOT", sim.File("usb/sys"));
    const ScopedEnv dev("ZORVANE_DEV_ROOT", sim.File("usb/dev"));
    status = RunTool({"status", "--port", "usb:VID:0x0483,PID:0x5720"});
    print = RunTool(Receipt("usb:VID:0x0483,PID:0x5720"));
  }
  EXPECT_EQ(status.status, 0) << status.err;
  EXPECT_NE(status.out.find("firmware: Model:ZV-SIM58"), std::string::npos) << status.out;
  ASSERT_EQ(print.status, 0) << print.err;
  const std::string path = sim.OutputAfter("preview ", 20000);
  EXPECT_EQ(path, sim.File("previews/receipt-0001.png")) << sim.Log();
  ExpectReceipt(path, 576);
}

TEST(SimulatorPreviewTest, ReceiptWithoutCutAppearsWhenTheLineGoesQuiet) {
  // With no cut in the job, the quiet time of 300 is what ends the receipt. The width of 384 is
  // checked by ExpectReceipt, and the port is given as a bare path without the "serial:" prefix.
  SimProcess sim(
      {"--preview-dir", "{dir}/previews", "--preview-idle", "300", "--preview-width", "384"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  ASSERT_EQ(RunTool({"print", "--port", sim.Link(), "--text", "no cut", "--qr", kQrData}).status,
            0);
  const std::string path = sim.OutputAfter("preview ", 20000);
  EXPECT_EQ(path, sim.File("previews/receipt-0001.png")) << sim.Log();
  ExpectReceipt(path, 384);
}

// Paced at the line's rate the bytes reach the printer after the host has closed the port;
// they are drawn all the same.
TEST(SimulatorPreviewTest, ALineAtItsBaudRateDrawsToo) {
  SimProcess sim({"--line-rate", "--preview-dir", "{dir}/previews"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  ASSERT_EQ(RunTool(Receipt("serial:" + sim.Link())).status, 0);
  const std::string path = sim.OutputAfter("preview ", 30000);
  EXPECT_EQ(path, sim.File("previews/receipt-0001.png")) << sim.Log();
  ExpectReceipt(path, 576);
}

// An off-line printer prints nothing: a receipt sent to it, cut or left open when the
// simulator stops, is not drawn.
TEST(SimulatorPreviewTest, AnOfflinePrinterDrawsNothing) {
  for (const char* port : {"serial", "tcp"}) {
    SimSetup setup;
    // The serial round needs the simulator's serial link; the TCP round goes without it and gets
    // --tcp added below.
    setup.link = std::string(port) == "serial";
    std::vector<std::string> options = {"--offline", "--preview-dir", "{dir}/previews"};
    if (!setup.link) options.insert(options.end(), {"--tcp", "0"});
    SimProcess sim(options, setup);
    ASSERT_TRUE(sim.Ready()) << sim.Log();
    const std::string target =
        setup.link ? "serial:" + sim.Link() : "tcp:" + sim.OutputAfter("ready tcp ");
    RunTool(Receipt(target));  // the tool may see the off-line status and say so
    RunTool({"print", "--port", target, "--text", "no cut"});
    // The second job has no cut, so its receipt is still open here. The output is read after the
    // stop, because stopping is the last moment at which that receipt could be drawn.
    EXPECT_EQ(sim.Stop(), 0);
    for (const std::string& line : sim.OutputLines())
      EXPECT_EQ(line.rfind("preview ", 0), std::string::npos) << port << ": " << line;
    EXPECT_FALSE(Exists(sim.File("previews/receipt-0001.png"))) << port;
  }
}

TEST(SimulatorPreviewTest, NumberingGoesOnAfterFilesAlreadyThere) {
  TempDir dir;
  // The content is no PNG, so the name alone must steer the numbering: 7 is the highest number
  // there and the next picture gets 8, not the free 1. The file has to exist before the simulator
  // starts, hence the test's own folder instead of {dir}.
  WriteWholeFile(dir.File("receipt-0007.png"), "an earlier run's");
  SimProcess sim({"--preview-dir", dir.Path()});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  ASSERT_EQ(RunTool(Receipt("serial:" + sim.Link())).status, 0);
  EXPECT_EQ(sim.OutputAfter("preview ", 20000), dir.File("receipt-0008.png")) << sim.Log();
  EXPECT_EQ(ReadWholeFile(dir.File("receipt-0007.png")), "an earlier run's");
}

}  // namespace
}  // namespace zorvane::test
