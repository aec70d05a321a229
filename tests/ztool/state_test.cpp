// The printer's state in words and exit statuses: the four real-time status bytes decoded
// (a table of patterns), zorvane status against the simulator answering those patterns (lines,
// --json, exit status), zorvane print refusing to send to a printer that cannot print, and
// --wait for the print result.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ExitStatus.h"
#include "JsonText.h"
#include "PrintFixtures.h"
#include "PrinterState.h"
#include "ToolProcess.h"
#include "support/SimProcess.h"

namespace zorvane::test {
namespace {

// Packs four status bytes into one number, printer lowest and paper highest, so 0x16, 0x12, 0x12,
// 0x12 becomes 0x12121216. The table below pairs such bytes with the words and exit status they
// must give, and is used twice: directly on the decoder, and through a simulator that answers with
// the same bytes while the tool's status command asks. The print tests then check what the tool
// does with that state: it refuses, sends when forced, or waits for a result.
uint32_t Status(uint8_t printer, uint8_t offline, uint8_t error, uint8_t paper) {
  return printer | offline << 8 | error << 16 | static_cast<uint32_t>(paper) << 24;
}

// The bytes are in the order of Status's parameters: printer, offline, error, paper.
struct StateCase {
  uint8_t bytes[4];
  std::string words;
  int exitStatus;
};

// When several conditions hold, the words list them all but the exit status names one: an open
// cover (5) comes before paper out (4), and an unrecoverable error (7) before both paper out and a
// cutter error. An open drawer or paper near its end still counts as able to print.
// StatusStateTest picks rows by index, so new rows belong at the end.
const std::vector<StateCase> kStateCases = {
    {{0x16, 0x12, 0x12, 0x12}, "online", 0},
    {{0x12, 0x12, 0x12, 0x12}, "online, drawer open", 0},
    {{0x16, 0x12, 0x12, 0x1E}, "online, paper near end", 0},
    {{0x1E, 0x32, 0x12, 0x72}, "offline, paper out", 4},
    {{0x1E, 0x32, 0x12, 0x7E}, "offline, paper out", 4},
    {{0x1E, 0x16, 0x12, 0x12}, "offline, cover open", 5},
    {{0x1E, 0x36, 0x12, 0x72}, "offline, cover open, paper out", 5},
    {{0x1E, 0x52, 0x1A, 0x12}, "offline, cutter error", 6},
    {{0x1E, 0x52, 0x32, 0x12}, "offline, unrecoverable error", 7},
    {{0x1E, 0x52, 0x3A, 0x72}, "offline, paper out, cutter error, unrecoverable error", 7},
    {{0x1E, 0x52, 0x52, 0x12}, "offline, recoverable error", 8},
    {{0x1E, 0x1A, 0x12, 0x12}, "offline", 8},
};

TEST(PrinterStateTest, EachStatusPatternHasItsWordsAndExitStatus) {
  for (const StateCase& c : kStateCases) {
    zvtool::PrinterState state;
    const uint32_t value = Status(c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3]);
    // Without a decoded state the checks below would read nothing useful, so a failure ends the
    // test here.
    ASSERT_TRUE(zvtool::DecodeRealTimeStatus(value, state)) << c.words;
    EXPECT_EQ(zvtool::StateWords(state), c.words);
    EXPECT_EQ(zvtool::StateExitStatus(state), c.exitStatus) << c.words;
    // A hint must be there exactly when the printer cannot print.
    EXPECT_EQ(zvtool::StateHint(state).empty(), c.exitStatus == 0) << c.words;
  }
}

TEST(PrinterStateTest, BytesThatAreNoStatusAreNotDecoded) {
  zvtool::PrinterState state;
  // In the table above, bits 1 and 4 are set and bits 0 and 7 clear in each byte. These values
  // break that pattern: all zero, 0x13 with bit 0 set, 0x96 with bit 7 set, and 0x02 with bit 4
  // clear. One such byte is enough to reject all four.
  for (const uint32_t value : {Status(0, 0, 0, 0), Status(0x16, 0x12, 0x12, 0x13),
                               Status(0x96, 0x12, 0x12, 0x12), Status(0x16, 0x02, 0x12, 0x12)}) {
    EXPECT_FALSE(zvtool::DecodeRealTimeStatus(value, state)) << std::hex << value;
  }
}

TEST(JsonTextTest, PrinterTextBecomesAValidJsonString) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Model:ZV", "\"Model:ZV\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"line\nend\x1b[2J", "\"line\\u000aend\\u001b[2J\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"bad\xff\xc3", "\"bad\\ufffd\\ufffd\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zvtool::JsonString(c.first), c.second);
}

std::string RtStatus(const uint8_t bytes[4]) {
  // The longest text, four times 255 with three commas, takes 15 characters and the closing zero.
  char text[32];
  std::snprintf(text, sizeof text, "%u,%u,%u,%u", bytes[0], bytes[1], bytes[2], bytes[3]);
  return text;
}

TEST(StatusStateTest, StatusCommandSaysTheStateAndExitsWithItsStatus) {
  // One pattern per exit status, against the simulator over a serial line.
  for (const size_t index : {0u, 3u, 5u, 7u, 8u, 10u}) {
    // The chosen rows have the exit statuses 0, 4, 5, 6, 7 and 8, in that order. Each gets its own
    // simulator, whose answers are set at its start.
    const StateCase& c = kStateCases[index];
    SimProcess sim({"--rt-status", RtStatus(c.bytes)});
    ASSERT_TRUE(sim.Ready()) << sim.Log();
    const ToolResult lines = RunTool({"status", "--port", sim.Link()});
    EXPECT_EQ(lines.status, c.exitStatus) << c.words << "\n" << lines.err;
    // The line ends on both sides make this a whole-line match, so "offline" cannot pass for
    // "offline, paper out".
    EXPECT_NE(lines.out.find("\nstate: " + c.words + "\n"), std::string::npos) << lines.out;
    if (c.exitStatus != 0) {
      EXPECT_NE(lines.err.find("the printer cannot print: " + c.words), std::string::npos)
          << lines.err;
      EXPECT_NE(lines.err.find("try: "), std::string::npos) << lines.err;
    }
    const ToolResult json = RunTool({"status", "--port", sim.Link(), "--json"});
    EXPECT_EQ(json.status, c.exitStatus) << json.err;
    ASSERT_FALSE(json.out.empty());
    EXPECT_EQ(json.out.front(), '{');
    // The first line end must also be the last character, which proves there is exactly one line.
    EXPECT_EQ(json.out.find('\n'), json.out.size() - 1) << "one line: " << json.out;
    EXPECT_NE(json.out.find("\"state\":\"" + c.words + "\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"exit_status\":" + std::to_string(c.exitStatus)), std::string::npos)
        << json.out;
    // The expected flag is taken from the words; "paper near end" does not contain "paper out" and
    // so counts as false.
    EXPECT_NE(json.out.find(std::string("\"paper_out\":") +
                            (c.words.find("paper out") != std::string::npos ? "true" : "false")),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"firmware\":\"Model:ZV-SIM58 Firmware:2.4.1 PaketSize:1024\""),
              std::string::npos)
        << json.out;
  }
}

TEST(PrintStateTest, APrinterThatCannotPrintGetsNothingUnlessForced) {
  SimProcess sim({"--rt-status", "0x1E,0x32,0x12,0x72", "--record", "{dir}/received.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  const ToolResult refused = RunTool({"print", "--port", sim.Link(), "--text", "never"});
  EXPECT_EQ(refused.status, 4) << refused.err;
  EXPECT_NE(refused.err.find("the printer cannot print: offline, paper out; nothing was sent"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("--force sends anyway"), std::string::npos) << refused.err;
  const ToolResult forced = RunTool({"print", "--port", sim.Link(), "--text", "forced", "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  // 7 is the length of "forced" and its line end. The simulator is another process and may still
  // be writing when the tool has ended, so the test waits for the file to grow.
  ASSERT_TRUE(WaitForFileSize(sim.File("received.bin"), 7, 10000)) << sim.Log();
  const std::vector<uint8_t> received = ReadBytes(sim.File("received.bin"));
  const std::string text(received.begin(), received.end());
  // Both jobs went to the same simulator and its one record file, so text from the refused job
  // would show up here.
  EXPECT_EQ(text.find("never"), std::string::npos) << "the refused job sent its text";
  EXPECT_NE(text.find("forced\n"), std::string::npos);
}

TEST(PrintStateTest, WaitConfirmsThePrintOrFails) {
  SimProcess ready;
  ASSERT_TRUE(ready.Ready()) << ready.Log();
  const ToolResult printed = RunTool({"print", "--port", ready.Link(), "--text", "x", "--wait"});
  EXPECT_EQ(printed.status, 0) << printed.err;

  SimProcess offline({"--offline"});
  ASSERT_TRUE(offline.Ready()) << offline.Log();
  const ToolResult refused = RunTool({"print", "--port", offline.Link(), "--text", "x"});
  EXPECT_EQ(refused.status, 8) << refused.err;
  // --force gets past the refusal with status 8 seen above, so the job is sent and it is the
  // missing confirmation that fails, with status 1.
  const ToolResult unconfirmed = RunTool(
      {"print", "--port", offline.Link(), "--text", "x", "--force", "--wait", "--wait-ms", "3000"});
  EXPECT_EQ(unconfirmed.status, 1) << unconfirmed.err;
  EXPECT_NE(unconfirmed.err.find("the printer did not confirm that it printed the job"),
            std::string::npos)
      << unconfirmed.err;

  // Port "-" can give no reply, so asking to wait on it is a usage error and not a failed print.
  const ToolResult noReplies = RunTool({"print", "--port", "-", "--text", "x", "--wait"});
  EXPECT_EQ(noReplies.status, 2) << noReplies.err;
}

}  // namespace
}  // namespace zorvane::test
