// duskforge-cli: its arguments, its output, and the program itself against the simulator.
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <signal.h>

#include <cstdio>

#include "CliArguments.h"
#include "CliOutput.h"
#include "WorkerHarness.h"
#include "support/NumberGrammarCases.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"
#include "support/UdpFirmwareDevice.h"

namespace duskforge::test {
namespace {

using zorvane::test::SimProcess;

// Splits at spaces and drops empty parts, so the line "" yields just the program name, which is
// how the "no command" case is reached. An argument that is empty or holds a space cannot be
// written this way; tests that need one build the QStringList by hand.
QStringList Args(const QString& line) {
  return QStringList{"duskforge-cli"} + line.split(' ', Qt::SkipEmptyParts);
}

// Each row is one command line that must end in UsageError, with an error text that quotes the
// offending value or names the option or operand at fault. The match is on a fragment, so the
// wording around it can change without touching the table.
TEST(CliArgumentsTest, UsageErrorsNameTheBadArgument) {
  struct Case {
    const char* line;
    const char* named;  // the error text contains this
  };
  // Several rows sit just past a limit: UDP port 0x10000 and --cmd 0x10000 need 17 bits, and
  // --recv-timeout 0x100000000 needs 33. The read of 0x101 bytes from 0xFFFFFF00 would end at
  // 0x100000001, one byte beyond the 32-bit address space, while 0x100 bytes would just fit. The
  // value 96OO is written with two letters O, so it must fail as a number.
  const Case cases[] = {
      {"", "no command"},
      {"flash --port serial:/dev/ttyS0", "'flash'"},
      {"--port serial:/dev/ttyS0 test", "'--port'"},
      {"test", "--port"},
      {"test --port", "--port needs a value"},
      {"test --port com3", "'com3'"},
      {"test --port serial:", "--port"},
      {"test --port usb:", "--port"},
      {"test --port udp::5100", "host ''"},
      {"test --port udp:printer:0", "'0'"},
      {"test --port udp:printer:0x10000", "'0x10000'"},
      {"test --port serial:/dev/ttyS0 --bogus 1", "'--bogus'"},
      {"test --port serial:/dev/ttyS0 -v", "'-v'"},
      {"test --port serial:/dev/ttyS0 extra", "'extra'"},
      {"test --port serial:/dev/ttyS0 --start-baud 96OO", "--start-baud: '96OO'"},
      {"test --port serial:/dev/ttyS0 --start-baud 0", "--start-baud: '0'"},
      {"test --port serial:/dev/ttyS0 --update-baud -5", "--update-baud: '-5'"},
      {"test --port serial:/dev/ttyS0 --pktsize 0", "--pktsize: '0'"},
      {"test --port serial:/dev/ttyS0 --pktsize 65536", "--pktsize: '65536'"},
      {"test --port serial:/dev/ttyS0 --pktcount 0x", "--pktcount: '0x'"},
      {"test --port serial:/dev/ttyS0 --retries 0", "--retries: '0'"},
      {"test --port serial:/dev/ttyS0 --recv-timeout 0x100000000", "--recv-timeout"},
      {"test --port serial:/dev/ttyS0 --address 5", "--address is not an option of test"},
      {"test --port udp:printer --start-baud 9600", "--start-baud is for serial ports only"},
      {"test --port usb:lp0 --update-baud 115200", "--update-baud is for serial ports only"},
      {"read-flash --port serial:/dev/ttyS0 --address 0xFFFFFF00 --length 0x101 out.bin",
       "past the last flash address"},
      {"update --port serial:/dev/ttyS0", "update needs FILE"},
      {"update --port serial:/dev/ttyS0 a.bin b.bin", "'b.bin'"},
      {"read-flash --port serial:/dev/ttyS0 --length 4 out.bin", "--address"},
      {"read-flash --port serial:/dev/ttyS0 --address 0 out.bin", "--length"},
      {"read-flash --port serial:/dev/ttyS0 --address 0 --length 0x40000001 o", "--length"},
      {"read-flash --port serial:/dev/ttyS0 --address 0 --length 4 --cmd 0x10000 o", "--cmd"},
      {"read-flash --port serial:/dev/ttyS0 --address 0 --length 4", "read-flash needs OUT"},
      {"write-flash --port serial:/dev/ttyS0", "ADDRESS=FILE"},
      {"write-flash --port serial:/dev/ttyS0 0x100", "'0x100'"},
      {"write-flash --port serial:/dev/ttyS0 0x100=", "'0x100='"},
      {"write-flash --port serial:/dev/ttyS0 zz=a.bin", "'zz'"},
  };
  for (const Case& c : cases) {
    // Job and error are new for each row, so a message left by the previous row cannot satisfy the
    // check of this one.
    CliJob job;
    QString error;
    EXPECT_EQ(ParseCliArguments(Args(c.line), &job, &error), ParseResult::UsageError) << c.line;
    EXPECT_TRUE(error.contains(c.named)) << c.line << " gave: " << error.toStdString();
  }
  // A serial device name of 300 characters, the slash and 299 times x, must be refused as a usage
  // error and not cut short. It stands outside the table because its text is computed; just the
  // result is checked, not the message.
  CliJob job;
  QString error;
  const QString longName = "serial:/" + QString(299, 'x');
  EXPECT_EQ(ParseCliArguments({"duskforge-cli", "test", "--port", longName}, &job, &error),
            ParseResult::UsageError);
}

// Covers --verify, --verify-address, --strict and --json: which commands take them and which
// combinations are refused. An update with --verify must also say where the program lies in flash,
// whereas write-flash needs no such option, since its ADDRESS=FILE operands already give the
// addresses.
TEST(CliArgumentsTest, TheOptionsThatCheckAndReportAJob) {
  const struct {
    const char* line;
    const char* error;  // null: parses
    // The values expected in the job after a successful parse. Rows with an error text fill these
    // and verifyAddress with false and 0, which are not compared.
    bool verify, strict, json;
    uint32_t verifyAddress;
  } cases[] = {
      {"update --port /dev/ttyS0 a.bin", nullptr, false, false, false, 0},
      {"update --port /dev/ttyS0 --verify --verify-address 0x8000 --strict --json a.bin", nullptr,
       true, true, true, 0x8000},
      {"write-flash --port /dev/ttyS0 --cmd 0x31 --verify 0x100=a.bin", nullptr, true, false, false,
       0},
      {"test --port /dev/ttyS0 --json", nullptr, false, false, true, 0},
      {"update --port /dev/ttyS0 --verify a.bin", "--verify-address A", false, false, false, 0},
      {"update --port /dev/ttyS0 --verify-address 0 a.bin", "only used with --verify", false, false,
       false, 0},
      {"update --port /dev/ttyS0 --strict=1 a.bin", "--strict takes no value", false, false, false,
       0},
      {"test --port /dev/ttyS0 --verify", "--verify is not an option of test", false, false, false,
       0},
      {"read-flash --port /dev/ttyS0 --address 0 --length 4 --strict o",
       "--strict is not an option of read-flash", false, false, false, 0},
      {"update --port /dev/ttyS0 --verify --verify-address 0x100000000 a.bin",
       "--verify-address: '0x100000000'", false, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CliJob job;
    QString error;
    const ParseResult result = ParseCliArguments(Args(c.line), &job, &error);
    // After a usage error just the result and the message are compared; the contents of the job
    // are left unchecked, so a caller should not rely on them.
    if (c.error != nullptr) {
      EXPECT_EQ(result, ParseResult::UsageError);
      EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
      continue;
    }
    // ASSERT, because the fields below mean nothing if the line did not parse. It leaves the whole
    // test, so the rows after a failing one are not run.
    ASSERT_EQ(result, ParseResult::Run) << error.toStdString();
    EXPECT_EQ(job.verify, c.verify);
    EXPECT_EQ(job.strict, c.strict);
    EXPECT_EQ(job.json, c.json);
    EXPECT_EQ(job.verifyAddress, c.verifyAddress);
  }
}

// Help must win even when the rest of the line is wrong: no command at all, an update without port
// or file, or a bad PORT that stands before the -h. The parser therefore cannot return the first
// error it meets without having looked for a help option further on.
TEST(CliArgumentsTest, HelpWinsOverEverythingElse) {
  for (const char* line : {"--help", "-h", "update --help", "test --port nonsense -h"}) {
    CliJob job;
    QString error;
    EXPECT_EQ(ParseCliArguments(Args(line), &job, &error), ParseResult::Help) << line;
  }
}

// Follows values from the command line into the records of CliJob. The first parse gives no
// options besides the port, so it fixes the defaults; the later ones override them and go through
// the port kinds and the operands of the flash commands.
TEST(CliArgumentsTest, RecordsBuiltFromTheCommandLine) {
  CliJob job;
  QString error;
  ASSERT_EQ(ParseCliArguments(Args("update --port serial:/dev/ttyUSB0 fw/main.bin"), &job, &error),
            ParseResult::Run)
      << error.toStdString();
  EXPECT_EQ(job.command, CliCommand::Update);
  EXPECT_EQ(job.port.portType, kPortKindSerial);
  EXPECT_STREQ(job.port.serialPortName, "/dev/ttyUSB0");
  EXPECT_STREQ(job.port.displayName, "/dev/ttyUSB0");
  // From here to maxretry the values are defaults, as the command line sets none of them. Changing
  // a default in the parser means changing it here, and the retry tests further down also count on
  // 20 attempts.
  EXPECT_EQ(job.port.baudrate, 9600);
  EXPECT_EQ(job.port.dataBits, 8);
  EXPECT_EQ(job.proto.updateBaudrate, 115200);
  EXPECT_EQ(job.proto.sendhead, 0xFF);
  EXPECT_EQ(job.proto.sendhead2, 0xFE);
  EXPECT_EQ(job.proto.pktcount, 1u);
  EXPECT_EQ(job.proto.pktsize, 256u);
  EXPECT_EQ(job.proto.sendtimeout, 60000u);
  EXPECT_EQ(job.proto.recvtimeout, 1100u);
  EXPECT_EQ(job.proto.maxretry, 20u);
  EXPECT_EQ(job.update.beginEndCmd, 0x002F);
  EXPECT_EQ(job.update.dataCmd, 0x002E);
  // A relative file name is made absolute against the current directory at parse time, so the job
  // keeps pointing at the same file if the directory changes later.
  EXPECT_EQ(job.update.programFileName, QDir::current().absoluteFilePath("fw/main.bin"));

  // The job is reset before each further parse, so that a value left from the previous command
  // line cannot make a check pass.
  job = CliJob{};
  // Uses the --port=VALUE form and a UDP host without a port number, which gets 5100. The packet
  // size 0x400 must arrive as 1024. A send timeout of 0 is accepted here, although 0 is refused
  // for --pktsize and --retries.
  ASSERT_EQ(ParseCliArguments(Args("test --port=udp:printer.local --pktsize 0x400 --pktcount 4 "
                                   "--send-timeout 0 --recv-timeout 250 --retries 3"),
                              &job, &error),
            ParseResult::Run)
      << error.toStdString();
  EXPECT_EQ(job.port.portType, kPortKindUdp);
  EXPECT_STREQ(job.port.networkAddress, "printer.local");
  EXPECT_EQ(job.port.udpPort, 5100);
  EXPECT_STREQ(job.port.displayName, "printer.local:5100");
  EXPECT_EQ(job.proto.pktsize, 1024u);
  EXPECT_EQ(job.proto.pktcount, 4u);
  EXPECT_EQ(job.proto.sendtimeout, 0u);
  EXPECT_EQ(job.proto.recvtimeout, 250u);
  EXPECT_EQ(job.proto.maxretry, 3u);

  job = CliJob{};
  ASSERT_EQ(ParseCliArguments(Args("clear --port udp:10.0.0.9:0x1000"), &job, &error),
            ParseResult::Run);
  // The port number may be hexadecimal, but the display name shows it in decimal: 0x1000 becomes
  // 4096.
  EXPECT_EQ(job.port.udpPort, 4096);
  EXPECT_STREQ(job.port.displayName, "10.0.0.9:4096");

  job = CliJob{};
  // The text after "usb:" is kept whole, with its own colons and comma. Splitting the PORT
  // argument at each colon would cut this name to "VID".
  ASSERT_EQ(ParseCliArguments(Args("stop-at-boot --port usb:VID:0x0FE6,PID:0x811E"), &job, &error),
            ParseResult::Run);
  EXPECT_EQ(job.port.portType, kPortKindUsb);
  EXPECT_STREQ(job.port.usbName, "VID:0x0FE6,PID:0x811E");

  job = CliJob{};
  // A length of 0 parses, and without --cmd the read command is 0x002C. The device name is also
  // accepted without a leading /dev/.
  ASSERT_EQ(ParseCliArguments(Args("read-flash --port serial:ttyS0 --address 0x1000 --length 0 "
                                   "/tmp/out.bin"),
                              &job, &error),
            ParseResult::Run);
  EXPECT_EQ(job.read.cmd, 0x002C);
  EXPECT_EQ(job.read.address, 0x1000u);
  EXPECT_EQ(job.read.length, 0u);
  EXPECT_EQ(job.outputPath, "/tmp/out.bin");

  job = CliJob{};
  // Two regions, one on each side of the "--" that ends the options. An operand is an address,
  // "=", and a file name, and the name may itself begin with dashes. The address follows the
  // common number rules, so 16 is decimal and 0x100 is hexadecimal.
  ASSERT_EQ(ParseCliArguments(Args("write-flash --port serial:ttyS0 --cmd 0x31 0x100=/a.bin "
                                   "-- 16=--odd.bin"),
                              &job, &error),
            ParseResult::Run);
  // ASSERT, since the lines below index both entries.
  ASSERT_EQ(job.writes.size(), 2);
  EXPECT_EQ(job.writes[0].cmd, 0x31);
  EXPECT_EQ(job.writes[0].address, 0x100u);
  EXPECT_EQ(job.writes[0].fileName, "/a.bin");
  EXPECT_EQ(job.writes[1].address, 16u);
  EXPECT_EQ(job.writes[1].fileName, QDir::current().absoluteFilePath("--odd.bin"));
  // Parsing records the file name but does not load the file, so /a.bin and --odd.bin need not
  // exist for this test.
  EXPECT_TRUE(job.writes[1].data.isEmpty());
}

// Checks the number parser directly. The limit is inclusive: 4294967295 passes with a limit of
// UINT32_MAX and 4294967296 does not. Signs, blanks, exponents, trailing letters and a bare "0x"
// are refused. The long row of nines exceeds 64 bits and must be refused too, not wrapped round to
// a smaller value that passes the limit.
TEST(CliArgumentsTest, Numbers) {
  const struct {
    const char* text;
    uint64_t max;
    bool ok;
    // Compared just for accepted texts; the 0 in the other rows is a filler and says nothing about
    // what the parser leaves in the output value.
    uint64_t value;
  } cases[] = {
      {"0", 10, true, 0},
      {"115200", UINT32_MAX, true, 115200},
      {"0x2B", 0xFFFF, true, 43},
      {"0XfF", 0xFFFF, true, 255},
      {"010", 100, true, 10},
      {"4294967295", UINT32_MAX, true, UINT32_MAX},
      {"4294967296", UINT32_MAX, false, 0},
      {"0x10000", 0xFFFF, false, 0},
      {"", 10, false, 0},
      {"0x", 10, false, 0},
      {"-1", 10, false, 0},
      {"+1", 10, false, 0},
      {" 1", 10, false, 0},
      {"1e3", 10000, false, 0},
      {"12a", 1000, false, 0},
      {"99999999999999999999999", UINT64_MAX, false, 0},
  };
  for (const auto& c : cases) {
    uint64_t value = 0;
    EXPECT_EQ(ParseCliNumber(c.text, c.max, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// The tools' one number grammar (no octal: 010 is ten, 08 is eight), in ParseCliNumber and
// through a command line's option.
TEST(CliArgumentsTest, NumbersFollowTheSharedGrammar) {
  // Each shared case goes two ways, straight into ParseCliNumber with a limit of 255 and as the
  // value of --pktcount. A valid case added to the shared list must therefore fit both the limit
  // of 255 and the range that --pktcount takes, or this test fails.
  for (const zorvane::test::NumberGrammarCase& c : zorvane::test::NumberGrammarCases()) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    uint64_t value = 0;
    EXPECT_EQ(ParseCliNumber(QString::fromLatin1(c.text), 255, &value), c.valid);
    if (c.valid) {
      EXPECT_EQ(value, c.value);
    }

    // The list is built by hand because Args would drop an empty text and split one with a blank,
    // and then the parser would see a different command line from the one intended.
    CliJob job;
    QString error;
    const ParseResult result = ParseCliArguments({"duskforge-cli", "test", "--port", "/dev/ttyS0",
                                                  "--pktcount", QString::fromLatin1(c.text)},
                                                 &job, &error);
    if (c.valid) {
      ASSERT_EQ(result, ParseResult::Run) << error.toStdString();
      EXPECT_EQ(job.proto.pktcount, c.value);
    } else {
      EXPECT_EQ(result, ParseResult::UsageError);
      EXPECT_TRUE(
          error.contains(QStringLiteral("--pktcount: '%1'").arg(QString::fromLatin1(c.text))))
          << error.toStdString();
    }
  }
}

// Fixes how a command line is cut into options, values and operands. A value may follow "=" or
// stand as the next argument, and a repeated flag is harmless. A shortened name such as --retrie
// is not completed to --retries. A single "-" counts as an operand, and after "--" even --json
// does; the test command takes no operands, so both are errors.
TEST(CliArgumentsTest, OptionsAreSplitLikeEveryToolSplitsThem) {
  const struct {
    QStringList arguments;
    const char* error;  // null: parses
  } cases[] = {
      {{"test", "--port=/dev/ttyS0", "--retries=3"}, nullptr},
      {{"test", "--port", "/dev/ttyS0", "--json", "--json"}, nullptr},
      {{"test", "--port", "/dev/ttyS0", "--retries"}, "--retries needs a value"},
      {{"test", "--port", "/dev/ttyS0", "--json=yes"}, "--json takes no value"},
      {{"test", "--port", "/dev/ttyS0", "--retrie", "3"}, "unknown option '--retrie'"},
      {{"test", "--port", "/dev/ttyS0", "-x"}, "unknown option '-x'"},
      {{"test", "--port", "/dev/ttyS0", "-"}, "unexpected argument '-'"},
      {{"test", "--port", "/dev/ttyS0", "--", "--json"}, "unexpected argument '--json'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    CliJob job;
    QString error;
    // The rows leave out the program name, which the parser expects as the first element, so it is
    // put in front here.
    const ParseResult result =
        ParseCliArguments(QStringList{"duskforge-cli"} + c.arguments, &job, &error);
    if (c.error == nullptr) {
      EXPECT_EQ(result, ParseResult::Run) << error.toStdString();
    } else {
      EXPECT_EQ(result, ParseResult::UsageError);
      EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
    }
  }
}

// One text: the network commands among the commands, then one list of exit statuses.
TEST(CliArgumentsTest, HelpKeepsItsSectionsInOrder) {
  const QString help = CliUsageText();
  // The headings are searched together with their line breaks, so that the same word inside a
  // sentence of the help is not taken for the heading. The positions are then compared in pairs to
  // check the order.
  const int commands = help.indexOf("\nCommands:\n");
  const int network = help.indexOf("\nNetwork commands");
  const int port = help.indexOf("\nPORT:\n");
  const int exit = help.indexOf("\nExit status:\n");
  EXPECT_LT(commands, network);
  EXPECT_LT(network, port);
  EXPECT_LT(port, exit);
  EXPECT_EQ(help.count("Exit status"), 1);
  EXPECT_FALSE(
      help.mid(exit).contains("1  the job failed: no reply, a transfer failed, a file "
                              "could not be read or written,\n     or it was interrupted"));
}

// The arguments are the bytes done, the total and the speed in bytes per second. The bar has 24
// cells.
TEST(CliOutputTest, ProgressSuffix) {
  // A speed of -1 means that none is known yet; both the speed and the time left are then shown as
  // dashes.
  EXPECT_EQ(ProgressSuffix(0, 600, -1), " [........................] -- B/s, --:-- left");
  // Half of 600 bytes fills 12 of the 24 cells, and the 300 bytes left at 100 B/s take 3 seconds.
  EXPECT_EQ(ProgressSuffix(300, 600, 100), " [############............] 100 B/s, 00:03 left");
  // The 512 bytes left at 2048 B/s take a quarter of a second, shown as 00:01: the time left is
  // rounded up, so 00:00 is not shown while bytes are still to come.
  EXPECT_EQ(ProgressSuffix(512, 1024, 2048), " [############............] 2.0 KiB/s, 00:01 left");
  EXPECT_EQ(ProgressSuffix(600, 600, 3 * 1048576.0),
            " [########################] 3.0 MiB/s, 00:00 left");
  // A transfer of zero bytes has a total of 0. It must show a full bar and not divide by the
  // total.
  EXPECT_EQ(ProgressSuffix(0, 0, -1), " [########################] -- B/s, --:-- left");
}

// What CliOutput writes for a short transfer, on a terminal or not.
std::string Render(bool terminal) {
  std::FILE* file = std::tmpfile();
  {
    // The inner block ends the life of the output object before the file is read back, so that
    // whatever it writes up to its destruction is in the text and it no longer uses the stream.
    CliOutput output(file, terminal);
    output.message("Opening Port ... /dev/ttyS0");
    // Each progress call comes before the message with the same label. It hands over the numbers,
    // and the message that follows is the line that carries the bar on a terminal; the expected
    // texts below depend on this order.
    output.progress(0, 600, "main.bin...");
    output.message("main.bin...0.00%");
    output.progress(256, 600, "main.bin...");
    output.message("main.bin...42.67%");
    output.message("Download Success");
    // A second transfer that stops at its first step, so that finish() is called while its
    // progress line is still open.
    output.progress(0, 10, "x...");
    output.message("x...0.00%");
    output.finish();
  }
  // The stream was just written to; C requires a repositioning call before the same stream may be
  // read.
  std::rewind(file);
  std::string text;
  char buffer[512];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, n);
  std::fclose(file);
  // Time stamps vary: replace them.
  return QString::fromStdString(text)
      .replace(QRegularExpression("\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d "), "T ")
      .toStdString();
}

TEST(CliOutputTest, OneLinePerMessageUnlessOnATerminal) {
  // Without a terminal the progress calls leave no trace: no bar, no carriage return and no escape
  // sequence, just one stamped line for each message. Logs and pipes get this form.
  EXPECT_EQ(Render(false),
            "T Opening Port ... /dev/ttyS0\nT main.bin...0.00%\nT main.bin...42.67%\n"
            "T Download Success\nT x...0.00%\n");
  // On a terminal the progress lines of one transfer share a line; the speed of the second
  // step depends on the clock, so only its start is fixed.
  const std::string terminal = Render(true);
  // The suffix at zero bytes, when no speed is known. The escape sequence ESC [ K erases the rest
  // of the terminal line, so a shorter text leaves no remains of a longer one before it.
  const std::string empty = " [........................] -- B/s, --:-- left\x1b[K";
  // A progress line starts with a carriage return and ends without a newline, so the next step can
  // overwrite it.
  const std::string first = "T Opening Port ... /dev/ttyS0\n\rT main.bin...0.00%" + empty;
  // An ordinary message first closes the open progress line with a newline, and finish() does the
  // same for the second transfer, hence the newline at the very end. The text starts at "left"
  // because the figures before it depend on the clock.
  const std::string last = "left\x1b[K\nT Download Success\n\rT x...0.00%" + empty + "\n";
  EXPECT_EQ(terminal.substr(0, first.size()), first) << terminal;
  // 256 of 600 bytes are 42.67 %, and 24 cells times that share give 10.24, so ten cells are
  // filled: the bar rounds down. The search stops at the closing bracket, before the speed.
  EXPECT_NE(terminal.find("\rT main.bin...42.67% [##########..............] "), std::string::npos)
      << terminal;
  // Guards the subtraction below, which is unsigned and would wrap round to a huge position if the
  // output were shorter than the expected end.
  ASSERT_GE(terminal.size(), last.size());
  EXPECT_EQ(terminal.substr(terminal.size() - last.size()), last) << terminal;
}

// ---- the program ---------------------------------------------------------------------------

// The messages without their time stamps; every line must carry one.
QStringList Messages(const QString& out) {
  QStringList messages;
  const QRegularExpression stamped("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d (.*)$");
  for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
    const QRegularExpressionMatch match = stamped.match(line);
    // EXPECT and not ASSERT, because ASSERT can be used just in functions that return void. A line
    // without a stamp marks the test as failed and adds an empty message, so the positions of the
    // others do not shift.
    EXPECT_TRUE(match.hasMatch()) << line.toStdString();
    messages << match.captured(1);
  }
  return messages;
}

TEST(CliProgramTest, UpdateDeliversTheImage) {
  // The simulator writes the program it receives to received.bin in its own folder; "{dir}" in an
  // option stands for that folder, and sim.File() gives the path for reading it back.
  SimProcess sim({"--program-out", "{dir}/received.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  zorvane::test::TempDir dir;
  const QString file = QString::fromStdString(dir.File("main.bin"));
  WriteFile(file, TestBytes(1000, 4));
  const QString port = "serial:" + QString::fromStdString(sim.Link());

  const CliRun run = RunCli({"update", "--port", port, file});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QStringList messages = Messages(run.out);
  const QString link = QString::fromStdString(sim.Link());
  // The checks below use one line with the size and hash, seven lines from opening the port to the
  // first progress, and three closing lines: 11 in all. More progress lines may lie between, so
  // the closing ones are counted from the end.
  ASSERT_GE(messages.size(), 11) << run.out.toStdString();
  EXPECT_TRUE(messages.first().startsWith("main.bin: 1000 bytes, SHA-256 "))
      << run.out.toStdString();
  // The order matters: the device is told to change its rate first and confirms it, and then the
  // local side follows. The packet size of 1024 replaces the default of 256.
  EXPECT_EQ(
      messages.mid(1, 7),
      (QStringList{"Opening Port ... " + link, "Open Port Success " + link,
                   "Changing Device Baudrate To 115200", "Change Device Baudrate To 115200 Success",
                   "Set Local Baudrate To 115200 Success",
                   // the simulator says it takes 1024 bytes a packet
                   "Set PacketSize To 1024", "main.bin...0.00%"}));
  // The last progress line of a transfer that completed says so.
  EXPECT_EQ(messages.at(messages.size() - 3), "main.bin...100.00%");
  EXPECT_EQ(messages.at(messages.size() - 2), "Download Success");
  EXPECT_TRUE(messages.last().startsWith("Update Success Used Time "));
  EXPECT_FALSE(run.out.contains('\r'));  // not a terminal
  // The tool and the simulator are separate processes, so the tool may exit before the image is on
  // disk. Waiting for the simulator's report comes before comparing the files.
  ASSERT_TRUE(sim.WaitForOutput("program image received: 1000 bytes"));
  EXPECT_EQ(ReadFile(QString::fromStdString(sim.File("received.bin"))), ReadFile(file));
}

TEST(CliProgramTest, WriteFlashThenReadItBack) {
  SimProcess sim;
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  zorvane::test::TempDir dir;
  const QString a = QString::fromStdString(dir.File("a.bin"));
  const QString b = QString::fromStdString(dir.File("b.bin"));
  const QString out = QString::fromStdString(dir.File("out.bin"));
  WriteFile(a, TestBytes(300, 1));
  WriteFile(b, TestBytes(100, 2));
  const QString port = "serial:" + QString::fromStdString(sim.Link());

  // The two regions touch: 0x1000 plus 300 bytes is 0x112C, where the second file starts. One read
  // of 400 bytes from 0x1000 must therefore return both files joined, which would show a wrong
  // address or length at the seam.
  const CliRun writing =
      RunCli({"write-flash", "--port", port, "--cmd", "0x31", "0x1000=" + a, "0x112C=" + b});
  EXPECT_EQ(writing.exitCode, 0) << writing.out.toStdString() << writing.err.toStdString();
  EXPECT_TRUE(Messages(writing.out).last().startsWith("All Download Success Used Time "));

  const CliRun reading =
      RunCli({"read-flash", "--port", port, "--address", "0x1000", "--length", "400", out});
  EXPECT_EQ(reading.exitCode, 0) << reading.out.toStdString() << reading.err.toStdString();
  EXPECT_EQ(ReadFile(out), TestBytes(300, 1) + TestBytes(100, 2));
  // Success is told once, with the time used.
  const QStringList said = Messages(reading.out).filter(QRegularExpression("^Read Success"));
  ASSERT_EQ(said.size(), 1) << reading.out.toStdString();
  EXPECT_TRUE(said.first().startsWith("Read Success Used Time "));
  EXPECT_TRUE(Messages(reading.out).contains("Reading...100.00%")) << reading.out.toStdString();
}

// Maps outcomes to exit codes: 1 for a job that failed, 2 for a command refused before it starts,
// 3 for a port that could not be opened. A missing image file counts as a failed job, but a
// missing output folder is refused with 2 before anything is printed.
TEST(CliProgramTest, ExitStatusTellsTheOutcome) {
  // A drop rate of 1 loses all replies, so each job that talks to this simulator must run into its
  // timeout.
  SimProcess silent({"--drop-replies", "1"});
  ASSERT_TRUE(silent.Ready()) << silent.Log();
  zorvane::test::TempDir dir;
  const QString port = "serial:" + QString::fromStdString(silent.Link());
  // One attempt of 100 ms. With the defaults, 20 attempts of 1100 ms, a single silent request
  // would take 22 seconds.
  const QString quick[] = {"--recv-timeout", "100", "--retries", "1"};
  const QString out = QString::fromStdString(dir.File("out.bin"));
  struct Case {
    QStringList arguments;
    int exitCode;
    const char* lastMessage;  // null: no message expected
  };
  const std::vector<Case> cases = {
      {QStringList{"test", "--port", port} + QStringList(std::begin(quick), std::end(quick)), 1,
       "Communication Failed"},
      {QStringList{"clear", "--port", port} + QStringList(std::begin(quick), std::end(quick)), 1,
       "Clear Failed"},
      {{"update", "--port", port, QString::fromStdString(dir.File("missing.bin"))},
       1,
       "Unable Open File"},
      {{"read-flash", "--port", port, "--start-baud", "115200", "--address", "0", "--length", "16",
        "--recv-timeout", "100", "--retries", "1", out},
       1,
       "Reading...0.00%"},
      {{"test", "--port", "usb:lp0"}, 3, "Open Port Failed lp0"},
      // UDP opens without an answer from the other side; loopback only
      {QStringList{"test", "--port", "udp:127.0.0.1"} +
           QStringList(std::begin(quick), std::end(quick)),
       1, "Communication Failed"},
      {{"test", "--port", "serial:" + QString::fromStdString(dir.File("no-tty"))},
       3,
       "Open Port Failed"},
      {{"test", "--port", "serial:/dev/ttyS0", "--retries", "many"}, 2, nullptr},
      {{"read-flash", "--port", port, "--address", "0", "--length", "1",
        QString::fromStdString(dir.File("no-folder/out.bin"))},
       2,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const CliRun run = RunCli(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    // Rows with a message are compared by its beginning, as a device name or the time used may
    // follow. Rows without one must leave stdout empty and put their reason on stderr behind the
    // program's name.
    if (c.lastMessage != nullptr) {
      const QStringList messages = Messages(run.out);
      ASSERT_FALSE(messages.isEmpty());
      EXPECT_TRUE(messages.last().startsWith(c.lastMessage)) << messages.last().toStdString();
    } else {
      EXPECT_EQ(run.out, "");
      EXPECT_TRUE(run.err.startsWith("duskforge-cli: ")) << run.err.toStdString();
    }
  }
  EXPECT_FALSE(QFile::exists(out));  // a failed read leaves no file
}

TEST(CliProgramTest, UsageErrorsAndHelp) {
  // 70000 is above the largest packet size, 65535. The error goes to stderr together with a
  // pointer to --help, while stdout stays empty for whatever reads the output.
  const CliRun bad = RunCli({"test", "--port", "serial:/dev/ttyS0", "--pktsize", "70000"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_TRUE(bad.err.contains("--pktsize: '70000'")) << bad.err.toStdString();
  EXPECT_TRUE(bad.err.contains("--help")) << bad.err.toStdString();

  const CliRun help = RunCli({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // A sample of commands, port forms, options and formats that the help must mention. It is
  // searched on stdout, since help that was asked for is a success and not an error.
  for (const char* word : {"update",     "test",         "clear",          "stop-at-boot",
                           "read-flash", "write-flash",  "serial:DEVICE",  "udp:HOST[:PORT]",
                           "5100",       "usb:NAME",     "--start-baud",   "--update-baud",
                           "--pktsize",  "--pktcount",   "--send-timeout", "--recv-timeout",
                           "--retries",  "--address",    "--length",       "--cmd",
                           "0x",         "HH:mm:ss.zzz", "Exit status"}) {
    EXPECT_TRUE(help.out.contains(word)) << word;
  }
}

// The network commands and list-ports split their options the same way; their usage errors
// come before any broadcast, and --help shows the one help text.
TEST(CliProgramTest, NetworkCommandUsageErrorsAndHelp) {
  // The row --wait=-1 uses the "=" form so that the value beginning with a dash belongs to the
  // option without doubt. The number 010x is refused for its last letter, not for its leading
  // zero.
  const struct {
    QStringList arguments;
    const char* said;
  } cases[] = {
      {{"discover", "--bogus"}, "--bogus is not an option of discover"},
      {{"discover", "--json=1"}, "--json takes no value"},
      {{"discover", "--timeout"}, "--timeout needs a value"},
      {{"discover", "--timeout", "010x"}, "--timeout: '010x' is not a number of milliseconds"},
      {{"set-name", "00-11-22-AA-BB-CC", "--dhcp", "x"}, "--dhcp is not an option of set-name"},
      {{"confirm", "00-11-22-AA-BB-CC", "--wait=-1"}, "--wait: '-1'"},
      {{"list-ports", "--json=1"}, "--json takes no value"},
      {{"list-ports", "--bogus"}, "list-ports takes no argument '--bogus'"},
      {{"list-ports", "--json", "extra"}, "list-ports takes no argument 'extra'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const CliRun run = RunCli(c.arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
  }
  const CliRun help = RunCli({"discover", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  // The whole text must be equal, not just contained: help carries no time stamps and is the same
  // after a network command as on its own.
  EXPECT_EQ(help.out, CliUsageText());
}

// ---- safeguards -----------------------------------------------------------------------------

// No port is opened for an image that cannot be firmware: nothing reaches the printer.
TEST(CliSafeguardTest, ImagesThatAreNoFirmwareAreRefusedBeforeThePortOpens) {
  SimProcess sim({"--record", "{dir}/received.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  zorvane::test::TempDir dir;
  const QString port = "serial:" + QString::fromStdString(sim.Link());
  // The sizes lie on both sides of the smallest accepted image, 256 bytes. The accepted row must
  // stay last: all rows share one simulator and its record file, and the refused ones check that
  // this file is still empty.
  const struct {
    int size;
    int exitCode;
    const char* said;  // on stderr; null: accepted
  } cases[] = {
      {0, 2, "is empty: no program image to send; the port was not opened"},
      {1, 2, "holds only 1 bytes, far too few for a program image (at least 256)"},
      {255, 2, "holds only 255 bytes"},
      {256, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const QString file = QString::fromStdString(dir.File("main.bin"));
    WriteFile(file, TestBytes(c.size, 9));
    const CliRun run = RunCli({"update", "--port", port, file});
    // Done once, in the first row. The size 4294967296 is 2 to the power of 32, whose low 32 bits
    // are all zero, so a size narrowed to 32 bits would come out as 0 and give the message for an
    // empty file.
    if (c.size == 0) {
      // A sparse file of 4 GiB is far too large, and said so; never taken for an empty one.
      const QString huge = QString::fromStdString(dir.File("huge.bin"));
      QFile sparse(huge);
      // The 1 must be a 64-bit value before the shift, because shifting a 32-bit int by 32 is
      // undefined. If the file system cannot hold such a file, the test stops here and says so.
      ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(qint64{1} << 32))
          << "cannot make a sparse file of 4 GiB: " << sparse.errorString().toStdString();
      sparse.close();
      const CliRun hugeRun = RunCli({"update", "--port", port, huge});
      EXPECT_EQ(hugeRun.exitCode, 2);
      EXPECT_TRUE(hugeRun.err.contains("holds 4294967296 bytes, more than a program image can be"))
          << hugeRun.err.toStdString();
      QFile::remove(huge);
    }
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    if (c.said != nullptr) {
      EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
      EXPECT_FALSE(run.out.contains("Opening Port")) << run.out.toStdString();
      EXPECT_TRUE(ReadFile(QString::fromStdString(sim.File("received.bin"))).isEmpty());
    } else {
      EXPECT_TRUE(sim.WaitForOutput("program image received: 256 bytes")) << sim.Log();
    }
  }
}

// The simulator's flash is loaded from a file: the same image reads back equal, a changed one
// shows the first byte that differs.
TEST(CliSafeguardTest, UpdateVerifyReadsTheProgramBackAndFindsADifference) {
  zorvane::test::TempDir dir;
  const QByteArray image = TestBytes(3000, 7);
  QByteArray changed = image;
  // Flipping one bit makes the byte differ whatever its value was. Offset 1234 is 0x4D2, and the
  // image is checked from address 0, so that is the address the error must name.
  changed[1234] = static_cast<char>(changed[1234] ^ 0x40);
  const QString file = QString::fromStdString(dir.File("main.bin"));
  WriteFile(file, image);
  WriteFile(QString::fromStdString(dir.File("same.bin")), image);
  WriteFile(QString::fromStdString(dir.File("changed.bin")), changed);
  // The update is identical in both rows; just the preloaded flash differs. A match ends with 0
  // and a difference with 5.
  const struct {
    const char* flash;
    int exitCode;
    const char* said;  // on stdout for a match, on stderr for a difference
  } cases[] = {
      {"same.bin", 0, "Verify Success main.bin: 3000 bytes at 0x0 match"},
      {"changed.bin", 5, "verify: the flash at 0x4D2 holds 0x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flash);
    // A new simulator for each row, as the flash file is given when it starts.
    SimProcess sim({"--flash-image", dir.File(c.flash)});
    ASSERT_TRUE(sim.Ready()) << sim.Log();
    // Over a serial line switched to the update rate: the read-back runs at that rate.
    const CliRun run = RunCli({"update", "--port", "serial:" + QString::fromStdString(sim.Link()),
                               "--verify", "--verify-address", "0", file});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE((c.exitCode == 0 ? run.out : run.err).contains(c.said))
        << run.out.toStdString() << run.err.toStdString();
    // The download itself succeeded in both rows, so its success line appears once even when the
    // comparison afterwards fails. A script must look at the exit code, not at this line.
    EXPECT_TRUE(Messages(run.out).filter(QRegularExpression("^Update Success")).size() == 1);
  }
}

// The simulator stores the downloaded program where its --program-address says, so the update
// is read back from the flash it went to; a damaged byte of the stored image is found.
TEST(CliSafeguardTest, UpdateVerifyEndToEndAgainstTheStoredProgram) {
  zorvane::test::TempDir dir;
  const QString file = QString::fromStdString(dir.File("main.bin"));
  WriteFile(file, TestBytes(5000, 9));
  // The damaged byte has offset 4097, or 0x1001, in the stored program. With the program at 0x8000
  // it lies at 0x9001, so the error must give the flash address and not the offset in the file.
  const struct {
    std::vector<std::string> simOptions;
    int exitCode;
    const char* said;  // on stdout for a match, on stderr for a difference
  } cases[] = {
      {{"--program-address", "0x8000"}, 0, "Verify Success main.bin: 5000 bytes at 0x8000 match"},
      {{"--program-address", "0x8000", "--damage-stored-byte", "4097"},
       5,
       "verify: the flash at 0x9001 holds 0x"},
  };
  for (const auto& c : cases) {
    SimProcess sim(c.simOptions);
    ASSERT_TRUE(sim.Ready()) << sim.Log();
    const CliRun run = RunCli({"update", "--port", "serial:" + QString::fromStdString(sim.Link()),
                               "--verify", "--verify-address", "0x8000", file});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE((c.exitCode == 0 ? run.out : run.err).contains(c.said))
        << run.out.toStdString() << run.err.toStdString();
  }
}

TEST(CliSafeguardTest, WriteFlashVerifyReadsEveryRegionBack) {
  SimProcess sim;
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  zorvane::test::TempDir dir;
  const QString a = QString::fromStdString(dir.File("a.bin"));
  const QString b = QString::fromStdString(dir.File("b.bin"));
  WriteFile(a, TestBytes(700, 1));
  WriteFile(b, TestBytes(50, 2));
  // Here --verify stands right before the first region: it is a flag and must not swallow
  // 0x1000=... as its value. Each region is checked at its own address, and the gap between them
  // is not mentioned.
  const CliRun run =
      RunCli({"write-flash", "--port", "serial:" + QString::fromStdString(sim.Link()), "--cmd",
              "0x31", "--verify", "0x1000=" + a, "0x9000=" + b});
  EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
  const QStringList verified = Messages(run.out).filter(QRegularExpression("^Verify Success"));
  // Comparing the whole list also fixes the number of lines and their order, which follows the
  // command line. The files are named without their folders.
  EXPECT_EQ(verified, (QStringList{"Verify Success a.bin: 700 bytes at 0x1000 match",
                                   "Verify Success b.bin: 50 bytes at 0x9000 match"}));
}

// A printer that takes the end of the download without confirming it.
TEST(CliSafeguardTest, AnUnconfirmedEndIsSaidAndFailsUnderStrict) {
  zorvane::test::UdpFirmwareBehaviour silentEnd;
  // The predicate picks the requests that get no reply: here the begin/end command with the end
  // parameter. The begin request shares the command number, so testing the command alone would
  // silence the start of the download as well.
  silentEnd.unanswered = [](uint16_t cmd, uint32_t para) {
    return cmd == RB_PROTO_CMD_PROGRAM_BEGIN_END && para == RB_PROTO_PARA_END;
  };
  zorvane::test::TempDir dir;
  const QString file = QString::fromStdString(dir.File("main.bin"));
  WriteFile(file, TestBytes(1000, 5));
  const QString warning = "the printer did not confirm the end of the download";
  // Without --strict an unconfirmed end is a warning and the exit code stays 0; with it the code
  // is 4. The third row shows that --strict changes nothing when the printer does confirm.
  const struct {
    bool endConfirmed;
    bool strict;
    int exitCode;
  } cases[] = {{false, false, 0}, {false, true, 4}, {true, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.endConfirmed ? "confirmed" : "unconfirmed") +
                 (c.strict ? ", --strict" : ""));
    // The device lives in the test itself and is made anew for each row, so its count of completed
    // downloads starts afresh. The tool reaches it over loopback at the port it reports.
    zorvane::test::UdpFirmwareDevice device(c.endConfirmed ? zorvane::test::UdpFirmwareBehaviour{}
                                                           : silentEnd);
    QStringList arguments{"update",
                          "--port",
                          "udp:127.0.0.1:" + QString::number(device.Port()),
                          "--recv-timeout",
                          "200",
                          "--retries",
                          "2",
                          file};
    // Position 1 is right after the command name. The flag takes no value, so the arguments behind
    // it keep their meaning.
    if (c.strict) arguments.insert(1, "--strict");
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString() << run.err.toStdString();
    const QStringList messages = Messages(run.out);
    ASSERT_GE(messages.size(), 2);
    // A confirmed end closes with the success line. Otherwise the warning follows the success line
    // on stdout and appears on stderr as well, where it is seen even if stdout is redirected.
    if (c.endConfirmed) {
      EXPECT_TRUE(messages.last().startsWith("Update Success Used Time "));
      EXPECT_FALSE(run.err.contains(warning));
    } else {
      EXPECT_TRUE(messages.at(messages.size() - 2).startsWith("Update Success Used Time "));
      EXPECT_EQ(messages.last(), "Warning: " + warning);
      EXPECT_TRUE(run.err.contains("duskforge-cli: warning: " + warning)) << run.err.toStdString();
    }
    // The end request reached the printer (once per attempt when unanswered).
    EXPECT_GE(device.CompletedDownloads(), 1);
  }
}

// Every line is one JSON object; the events tell the port, the progress up to 100 %, every
// retry, and last the result with the exit status.
TEST(CliJsonTest, EveryLineIsOneEventAndTheLastIsTheResult) {
  // One reply in five is dropped at random; the fixed seed makes the losses repeatable, so that
  // retries do occur.
  SimProcess sim({"--baud", "115200", "--drop-replies", "0.2", "--seed", "3"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  zorvane::test::TempDir dir;
  const QString file = QString::fromStdString(dir.File("main.bin"));
  WriteFile(file, TestBytes(4096, 6));
  // The start rate equals the default update rate, 115200, so the count of requests at the end of
  // the test contains none for a change of rate.
  const CliRun run =
      RunCli({"update", "--json", "--port", "serial:" + QString::fromStdString(sim.Link()),
              "--start-baud", "115200", "--recv-timeout", "300", file});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  QStringList events;
  QJsonObject lastProgress, result;
  int retries = 0;
  for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts)) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    ASSERT_TRUE(document.isObject()) << line.toStdString();
    const QJsonObject object = document.object();
    const QString event = object.value("event").toString();
    ASSERT_FALSE(event.isEmpty()) << line.toStdString();
    EXPECT_FALSE(object.value("time").toString().isEmpty());
    events << event;
    // Overwritten by each later progress event, so after the loop it holds the last one, which
    // must report the complete transfer.
    if (event == "progress") lastProgress = object;
    if (event == "retry") {
      ++retries;
      // The first sending of a request is not a retry, so the number of the attempt starts at 2.
      // The total of 20 is the default of --retries.
      EXPECT_GE(object.value("attempt").toInt(), 2);
      EXPECT_EQ(object.value("attempts").toInt(), 20);
      EXPECT_FALSE(object.value("request").toString().isEmpty());
    }
    if (event == "result") result = object;
  }
  ASSERT_FALSE(events.isEmpty());
  EXPECT_EQ(events.filter("opened").size(), 1);
  EXPECT_GT(retries, 0) << "one reply in five is lost";
  EXPECT_EQ(lastProgress.value("percent").toDouble(), 100.0);
  EXPECT_EQ(lastProgress.value("done").toDouble(), 4096.0);
  EXPECT_EQ(events.last(), "result");
  // The default of -1 tells a missing field from a real 0, which would otherwise look like
  // success. The duration and the damaged replies below are read in the same way.
  EXPECT_EQ(result.value("exit").toInt(-1), 0);
  EXPECT_EQ(result.value("outcome").toString(), "success");
  EXPECT_EQ(result.value("command").toString(), "update");
  EXPECT_EQ(result.value("file").toString(), file);
  EXPECT_EQ(result.value("size").toInt(), 4096);
  EXPECT_EQ(result.value("sha256").toString(),
            QString::fromLatin1(
                QCryptographicHash::hash(ReadFile(file), QCryptographicHash::Sha256).toHex()));
  EXPECT_GT(result.value("duration_ms").toDouble(-1), 0.0);
  EXPECT_GT(result.value("bytes_per_second").toDouble(), 0.0);
  // One attempt per request (the packet size asked, begin, 4 data packets of the 1024 bytes
  // the simulator takes, end), and each retry one more.
  EXPECT_EQ(result.value("attempts").toInt(), 1 + 1 + 4 + 1 + retries);
  EXPECT_EQ(result.value("damaged_replies").toInt(-1), 0);
}

// Every failure has its duskforge-cli: line and the same lines in the result's diagnosis.
TEST(CliJsonTest, EveryFailureHasADiagnosis) {
  zorvane::test::TempDir dir;
  const QString empty = QString::fromStdString(dir.File("empty.bin"));
  WriteFile(empty, QByteArray());
  const QString image = QString::fromStdString(dir.File("main.bin"));
  WriteFile(image, TestBytes(1024, 2));
  struct Case {
    QStringList arguments;
    int exitCode;
    const char* diagnosis;  // contained in the first line
  };
  // The port is /dev/null because these jobs must fail on their files or addresses before a
  // printer is needed. The last row is the tightest: 1024 bytes at 0xFFFFFC01 end one byte beyond
  // the address space, while at 0xFFFFFC00 they would fit. Such an error depends on the file's
  // size, so it cannot be found from the arguments alone.
  const std::vector<Case> cases = {
      {{"update", "--port", "serial:/dev/null", QString::fromStdString(dir.File("missing.bin"))},
       1,
       "missing.bin cannot be read: No such file or directory (ENOENT)"},
      {{"update", "--port", "serial:/dev/null", empty}, 2, "empty.bin is empty"},
      {{"update", "--port", "serial:/dev/null", "--verify", "--verify-address", "0xFFFFFF00",
        image},
       2,
       "1024 bytes at 0xFFFFFF00 go past the last flash address"},
      {{"write-flash", "--port", "serial:/dev/null", "--cmd", "0x31", "0xFFFFFC01=" + image},
       2,
       "1024 bytes at 0xFFFFFC01 go past the last flash address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    // Puts --json right behind the command name, leaving the rows readable without it.
    const CliRun run = RunCli(QStringList{c.arguments.first(), "--json"} + c.arguments.mid(1));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    // The result is the last line of the output, so earlier events do not disturb the parse. If
    // the line were no JSON, the object would be empty and the ASSERT on the diagnosis would catch
    // it.
    const QJsonObject result =
        QJsonDocument::fromJson(run.out.trimmed().split('\n').last().toUtf8()).object();
    const QJsonArray diagnosis = result.value("diagnosis").toArray();
    ASSERT_FALSE(diagnosis.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(diagnosis.first().toString().contains(c.diagnosis))
        << diagnosis.first().toString().toStdString();
    // The line break is part of the comparison: the first diagnosis must be the complete first
    // line on stderr, not just its beginning.
    EXPECT_TRUE(run.err.startsWith("duskforge-cli: " + diagnosis.first().toString() + "\n"))
        << run.err.toStdString();
  }
}

TEST(CliJsonTest, ARefusedJobStillEndsWithItsResult) {
  zorvane::test::TempDir dir;
  const QString file = QString::fromStdString(dir.File("empty.bin"));
  WriteFile(file, QByteArray());
  const CliRun run = RunCli({"update", "--json", "--port", "serial:/dev/null", file});
  EXPECT_EQ(run.exitCode, 2);
  // The whole of stdout is parsed as one document, so this also fails if another event is written
  // before the result: a refused job prints that one line.
  const QJsonObject result = QJsonDocument::fromJson(run.out.trimmed().toUtf8()).object();
  EXPECT_EQ(result.value("event").toString(), "result") << run.out.toStdString();
  EXPECT_EQ(result.value("exit").toInt(-1), 2);
}

// Runs the same update twice under the same loss rate, without and with --verbose. Retries stay
// unmentioned in the plain run, although it too succeeds on a line that loses replies.
TEST(CliVerboseTest, EveryRetryIsShown) {
  SimProcess sim({"--baud", "115200", "--drop-replies", "0.2", "--seed", "3"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  zorvane::test::TempDir dir;
  const QString file = QString::fromStdString(dir.File("main.bin"));
  WriteFile(file, TestBytes(4096, 6));
  const QStringList quiet = {
      "update",       "--port", "serial:" + QString::fromStdString(sim.Link()),
      "--start-baud", "115200", "--recv-timeout",
      "300",          file};
  const CliRun plain = RunCli(quiet);
  EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
  EXPECT_TRUE(Messages(plain.out).filter(QRegularExpression("^retrying ")).isEmpty());
  // Here --verbose stands before the command name, which must be accepted; --port in that place is
  // a usage error.
  const CliRun verbose = RunCli(QStringList{"--verbose"} + quiet);
  EXPECT_EQ(verbose.exitCode, 0) << verbose.err.toStdString();
  const QStringList retries = Messages(verbose.out).filter(QRegularExpression("^retrying "));
  ASSERT_FALSE(retries.isEmpty()) << verbose.out.toStdString();
  for (const QString& line : retries) {
    // Each line names the request, the flash address where there is one, the reason, and the
    // attempt out of the default 20. The reason has just two forms, no answer or a damaged reply.
    EXPECT_TRUE(
        QRegularExpression("^retrying the [a-z ]+(at 0x[0-9a-f]+ )?after (no answer|damaged reply) "
                           "\\(attempt \\d+ of 20\\)$")
            .match(line)
            .hasMatch())
        << line.toStdString();
  }
}

// A reply that takes long: after five seconds without a line the tool says what it waits for.
TEST(CliVerboseTest, ALongSilenceSaysWhatItWaitsFor) {
  SimProcess sim({"--drop-replies", "1"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  // The single attempt waits 7 seconds, longer than the 5 seconds of silence, so the notice must
  // come while the request is still pending. A timeout below 5 seconds would end the job before
  // the notice is due.
  const CliRun run = RunCli({"test", "--port", "serial:" + QString::fromStdString(sim.Link()),
                             "--recv-timeout", "7000", "--retries", "1"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Messages(run.out).contains(
      "waiting for the printer's answer to the identification (attempt 1 of 1)"))
      << run.out.toStdString();
}

TEST(CliProgramTest, CtrlCEndsStopAtBoot) {
  SimProcess sim;  // no boot loader: nobody answers
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  // Started directly and not through RunCli, because the signal has to be sent while the program
  // is still running.
  QProcess process;
  process.start(DUSKFORGE_CLI_PATH,
                {"stop-at-boot", "--port", "serial:" + QString::fromStdString(sim.Link())});
  QString out;
  // Waits until the output shows that the job is under way, so the signal interrupts the sending
  // and not the start of the program. The text may arrive in pieces, so it is collected and
  // searched as a whole; the loop gives up after 100 reads.
  for (int i = 0; i < 100 && !out.contains("Sending a..."); ++i) {
    ASSERT_TRUE(process.waitForReadyRead(10000));
    out += QString::fromLocal8Bit(process.readAllStandardOutput());
  }
  ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGINT), 0);
  ASSERT_TRUE(process.waitForFinished(5000));
  // Adds what was written after the signal, including the closing message checked below.
  out += QString::fromLocal8Bit(process.readAllStandardOutput());
  // The program must end by itself and not be killed by the signal. It then reports 130, the shell
  // convention of 128 plus the signal number, 2 for SIGINT.
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 130);
  EXPECT_EQ(Messages(out).last(), "Failed to stop at boot");
  EXPECT_TRUE(process.readAllStandardError().contains("interrupted"));
}

}  // namespace
}  // namespace duskforge::test
