// zorvane's command line: usage errors, help, version and the exit statuses of failures that
// happen before or at the open, each with the message that says what to do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolProcess.h"
#include "support/TempDir.h"

namespace zorvane::test {
namespace {

// One command line and the way it must fail: the arguments given to RunTool, the exact exit status
// and a fragment that stderr has to contain. The text around the fragment may change without
// touching the table, but a fragment that is too short could also match another error.
struct UsageCase {
  std::vector<std::string> arguments;
  int status;
  std::string message;  // a part of stderr
};

// Holds no state of its own. It binds UsageCase as the parameter type, so each row of the table
// runs as a separate test and one failing row does not hide the others.
class UsageTest : public ::testing::TestWithParam<UsageCase> {};

// Runs the tool once per row and judges only what a shell would see: status, stderr and stdout.
// The checks are all EXPECT, so a wrong status still lets the message be compared. For
// {"frobnicate"} the status must be 2 and stderr must contain "unknown command 'frobnicate'".
TEST_P(UsageTest, ExitsWithItsStatusAndSaysWhy) {
  const UsageCase& c = GetParam();
  const ToolResult result = RunTool(c.arguments);
  // The captured stderr goes into the failure text because a wrong number alone does not tell
  // which error came up instead.
  EXPECT_EQ(result.status, c.status) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "") << "nothing on stdout when a command fails before printing";
  // In this table 2 marks a command line refused as given, so those rows must also point to the
  // help. Rows with 1 or 3 are well-formed commands that fail on a file or a port, and they skip
  // this check.
  if (c.status == 2) {
    // The fragment starts at "--help'", which leaves the words before it free to differ between
    // commands.
    EXPECT_NE(result.err.find("--help' for more information"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageTest,
    ::testing::Values(
        UsageCase{{}, 2, "no command given"},
        UsageCase{{"frobnicate"}, 2, "unknown command 'frobnicate'"},
        UsageCase{{"--port", "-"}, 2, "expected a command before '--port'"},
        UsageCase{{"print", "--text", "a"}, 2, "--port PORT is required"},
        UsageCase{{"print", "--port", "lpt:x", "--text", "a"}, 2, "is not a port name"},
        UsageCase{{"print", "--port", "tcp:", "--text", "a"}, 2, "needs a host"},
        UsageCase{{"print", "--port", "tcp:printer:70000", "--text", "a"},
                  2,
                  "'70000' is not a tcp port from 1 to 65535"},
        UsageCase{{"print", "--port", "udp:printer:0", "--text", "a"}, 2, "udp port"},
        UsageCase{{"print", "--port", "serial:", "--text", "a"}, 2, "needs a name"},
        UsageCase{{"print", "--port", "-"}, 2, "nothing to print"},
        UsageCase{{"print", "--port", "-", "--text"}, 2, "--text needs a value"},
        UsageCase{{"print", "--port", "-", "--colour", "red"}, 2, "unknown option '--colour'"},
        UsageCase{{"print", "--port", "-", "--cut=yes"}, 2, "--cut takes no value"},
        UsageCase{{"print", "--port", "-", "stray"}, 2, "unexpected argument 'stray'"},
        UsageCase{{"print", "--port", "-", "--text", "a", "--width", "9", "--width", "8"},
                  2,
                  "--width is given more than once"},
        UsageCase{{"print", "--port", "-", "--text", "a", "--wait"}, 2, "--wait needs a printer"},
        UsageCase{{"status", "--port", "/dev/null", "--watch", "--json"}, 2, "not with --watch"},
        UsageCase{{"print", "--port", "-", "--text", "a", "--method", "threshold"},
                  2,
                  "give --image FILE too"},
        UsageCase{{"print", "--port", "-", "--image", "x.png", "--method", "halftone"},
                  2,
                  "not one of threshold, matrix, diffusion"},
        UsageCase{{"print", "--port", "-", "--image", "x.png", "--raster-form", "png"},
                  2,
                  "not one of plain, run-length, jbig"},
        UsageCase{{"print", "--port", "-", "--text", "a", "--raster-form", "jbig"},
                  2,
                  "give --image FILE too"},
        UsageCase{{"print", "--port", "-", "--image", "x.png", "--width", "0"},
                  2,
                  "is not a width in dots"},
        UsageCase{{"print", "--port", "-", "--barcode", "ean13:12ab"},
                  2,
                  "is not ean13 data: it takes 12 or 13 digits"},
        UsageCase{{"print", "--port", "-", "--barcode", "pdf999:1"}, 2, "TYPE one of upca"},
        UsageCase{{"print", "--port", "-", "--barcode", "ean13"}, 2, "TYPE:DATA"},
        UsageCase{{"print", "--port", "-", "--qr", ""}, 2, "--qr: the data is empty"},
        UsageCase{{"print", "--port", "-", "--text", "a", "--encoding", "latin1"},
                  2,
                  "not one of gbk, big5"},
        UsageCase{{"print", "--port", "-", "--qr", "x", "--encoding", "gbk"},
                  2,
                  "--encoding converts --text or --file"},
        UsageCase{{"print", "--port", "-", "--text", "a", "--keep-printer-encoding"},
                  2,
                  "goes with --encoding"},
        UsageCase{{"print", "--port", "-", "--text", "\xff", "--encoding", "gbk"},
                  2,
                  "is not UTF-8 text"},
        UsageCase{{"print", "--port", "file:out.bin", "--baud", "9600", "--text", "a"},
                  2,
                  "--baud is for serial ports only"},
        UsageCase{{"print", "--port", "serial:ttyS0", "--baud", "fast", "--text", "a"},
                  2,
                  "is not a rate"},
        UsageCase{{"status"}, 2, "--port PORT is required"},
        UsageCase{{"status", "--port", "file:/tmp/x"}, 2, "status needs a printer that reports"},
        UsageCase{{"status", "--port", "-"}, 2, "status needs a printer that reports"},
        UsageCase{{"status", "--port", "udp:printer"}, 2, "status needs a printer that reports"},
        UsageCase{{"status", "--port", "tcp:printer", "--text", "a"}, 2, "unknown option"},
        UsageCase{{"preview"}, 2, "preview needs INPUT"},
        UsageCase{{"preview", "in.bin"}, 2, "-o OUT.png is required"},
        UsageCase{{"preview", "in.bin", "-o", "a.png", "-o", "b.png"}, 2, "more than once"},
        UsageCase{{"preview", "in.bin", "-o", "out/"}, 2, "is not a file name"},
        UsageCase{{"preview", "in.bin", "-o", "a.png", "--width", "7"}, 2, "is not a paper width"},
        UsageCase{{"preview", "a.bin", "b.bin", "-o", "a.png"}, 2, "unexpected argument"},
        // Files that cannot be read end the job before anything is sent.
        UsageCase{{"print", "--port", "-", "--file", "/nonexistent/receipt.txt"},
                  1,
                  "cannot open /nonexistent/receipt.txt: No such file or directory"},
        UsageCase{{"print", "--port", "-", "--image", "/nonexistent/logo.png"},
                  1,
                  "cannot read /nonexistent/logo.png"},
        // A port that does not open, with the library's reason and a hint.
        UsageCase{{"print", "--port", "file:/nonexistent/dir/out.bin", "--text", "a"},
                  3,
                  "try: check that the folder exists"},
        UsageCase{{"print", "--port", "serial:/nonexistent/ttyZV", "--text", "a"},
                  3,
                  "/nonexistent/ttyZV did not open"},
        UsageCase{{"print", "--port", "tcp:127.0.0.1:1", "--text", "a"},
                  3,
                  "try: nothing listens at 127.0.0.1:1"},
        UsageCase{{"status", "--port", "tcp:127.0.0.1:1"}, 3, "ECONNREFUSED"}));

// Asking for help has to win over other faults in the command line. {"print", "--port", "-", "-h"}
// has nothing to print and {"nonsense", "--help"} names no command; without the help option both
// kinds of mistake end with 2 in the table above, while here they must end with 0.
TEST(HelpTest, EveryCommandHasItsHelpOnStdout) {
  // Here the fragment is looked for on stdout, where UsageCase looks on stderr.
  struct HelpCase {
    std::vector<std::string> arguments;
    std::string text;
  };
  const std::vector<HelpCase> cases = {
      {{"--help"}, "usage: zorvane print --port PORT"},
      {{"-h"}, "tcp:HOST[:PORT]  a network printer's raw print port; PORT defaults to 9100"},
      {{"print", "--help"}, "--barcode TYPE:DATA"},
      {{"print", "--port", "-", "-h"}, "--encoding ENC"},
      {{"status", "--help"}, "--watch"},
      {{"preview", "--help"}, "OUT-1.png, OUT-2.png"},
      {{"nonsense", "--help"}, "Commands:"},
  };
  for (const HelpCase& c : cases) {
    const ToolResult result = RunTool(c.arguments);
    // front() names the row in a failure and needs at least one argument, so an empty list, which
    // the usage table allows, must not be added here.
    EXPECT_EQ(result.status, 0) << c.arguments.front();
    EXPECT_NE(result.out.find(c.text), std::string::npos) << result.out;
    // The next test cuts each command's page at this same heading, so the two have to change
    // together.
    EXPECT_NE(result.out.find("Exit status:"), std::string::npos);
    EXPECT_EQ(result.err, "");
  }
}

// A command's help lists the exit statuses that command can end with, and no others.
TEST(HelpTest, EachCommandListsOnlyItsOwnExitStatuses) {
  // Fragments that must and must not appear in the exit status section of one command's help.
  struct StatusCase {
    std::string command;
    std::vector<std::string> listed;
    std::vector<std::string> absent;
  };
  // The leading blanks are part of the match: "  3  " finds a list entry for status 3, not a 3
  // inside a sentence. Entries of absent can be words too, such as "--wait" for status, which
  // catches an explanation that belongs to another command.
  const std::vector<StatusCase> cases = {
      {"print",
       {"  3  the port", "  4  the printer is out of paper"},
       {"  130", "nothing in the input"}},
      {"status", {"  3  the port", "  8  the printer is offline", "  130"}, {"--wait"}},
      {"preview", {"  1  failed: INPUT"}, {"  3  ", "  4  ", "  130"}},
  };
  for (const StatusCase& c : cases) {
    const ToolResult result = RunTool({c.command, "--help"});
    // ASSERT because the next step cuts up the page; a failure here also skips the commands that
    // follow.
    ASSERT_EQ(result.status, 0) << c.command;
    // Keeps only the text from the heading on, so that option descriptions above it cannot satisfy
    // or spoil a check. Without the heading, find returns npos and substr throws, which fails the
    // test.
    const std::string statuses = result.out.substr(result.out.find("Exit status:"));
    for (const std::string& text : c.listed)
      EXPECT_NE(statuses.find(text), std::string::npos) << c.command << ": " << text;
    // Absence would also hold for a section with no entries; the listed fragments, at least one
    // per row, rule that out.
    for (const std::string& text : c.absent)
      EXPECT_EQ(statuses.find(text), std::string::npos) << c.command << ": " << text;
  }
}

TEST(HelpTest, VersionNamesToolAndLibrary) {
  const ToolResult result = RunTool({"--version"});
  EXPECT_EQ(result.status, 0);
  // Compared whole, final newline included, so a new version of the tool or the library has to be
  // entered here.
  EXPECT_EQ(result.out, "zorvane 1.0.7\nlibzorvane 1.0.7.20210716.01\n");
}

// Two runs that differ only in --verbose, against a port that cannot open, so both take the same
// failing path.
TEST(HelpTest, VerboseShowsTheLibrarysDiagnostics) {
  const ToolResult quiet = RunTool({"print", "--port", "serial:/nonexistent/ttyZV", "--text", "a"});
  // --verbose stands before the command, a place where the usage table has "--port" refused.
  const ToolResult verbose =
      RunTool({"--verbose", "print", "--port", "serial:/nonexistent/ttyZV", "--text", "a"});
  EXPECT_EQ(quiet.status, 3);
  EXPECT_EQ(verbose.status, 3);
  // Only the length is compared, which leaves the wording of the diagnostics free.
  EXPECT_GT(verbose.err.size(), quiet.err.size()) << verbose.err;
}

}  // namespace
}  // namespace zorvane::test
