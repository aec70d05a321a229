/*
 * Turns the simulator's command line into a filled SimOptions and supplies the usage text. A table
 * pairs each option name with a small handler that checks the value and writes it straight into
 * the caller's options. ParseSimOptions looks for a help request first, then splits the arguments
 * by the table's rules, runs the handlers in the order of the parsed options, and ends with the
 * checks that need several options at once. The first refusal stops the run and leaves its reason
 * in the shared error string. Settings taken before it stay written, so the options are usable
 * only after kRun.
 */
#include "SimOptions.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "NumberText.h"
#include "OptionTable.h"

namespace zorvane::sim {
namespace {

// Both ends of each range are accepted by Value::Number. The highest baud rate also has to fit the
// 32-bit SerialOptions::baudrate.
constexpr uint64_t kLowestBaud = 50;
constexpr uint64_t kHighestBaud = 4000000;
// 64u << 20 is 67108864, that is 64 MiB. It bounds the pattern size as well as the address and
// byte position options.
constexpr uint64_t kLargestFlash = 64u << 20;
constexpr uint64_t kLongestMs = 3600000;

// Written by hand and not derived from kOptions, so a new option or a changed limit or default has
// to be entered here too. The --usb options are absent because SimUsageText appends a separate
// text.
const char kUsage[] =
    "usage: zorvane-sim [--link PATH] [--bind ADDR] [--tcp PORT] [--udp PORT] [--discovery]\n"
    "                   [--airkiss] [--mac MAC] [--name NAME] [--ip ADDR] [options]\n"
    "\n"
    "Plays a printer on a pseudo-terminal whose printer end appears at PATH (open PATH as a\n"
    "serial port) and on the network. PATH must not exist (a dangling link that a killed\n"
    "simulator left there is replaced). At least one of --link, --tcp, --udp, --discovery,\n"
    "--airkiss is needed. Prints \"ready PATH\", \"ready tcp ADDR:PORT\",\n"
    "\"ready udp ADDR:PORT\", \"ready discovery\", \"ready airkiss\" on stdout once each serves,\n"
    "and a line for every setting taken (\"set-ip ...\", \"set-name NAME\", \"confirm\",\n"
    "\"airkiss ssid=NAME password=PASS\"); logs to stderr; stops on SIGTERM or SIGINT.\n"
    "An option takes its value as the next argument or after '=' (--tcp=9100). Numbers are\n"
    "decimal, or hexadecimal after 0x; a leading zero is still decimal (08 is eight).\n"
    "\n"
    "Network:\n"
    "  --bind ADDR           local IPv4 address of the TCP and UDP ports (default 127.0.0.1)\n"
    "  --tcp PORT            raw-print TCP port: print data, status requests and reports\n"
    "                        (0 picks a free port)\n"
    "  --udp PORT            firmware protocol over UDP, answered to the sender (0: free port)\n"
    "  --discovery           answer network searches (UDP 3289 and 22222 on all interfaces) and\n"
    "                        the address, name and confirm commands\n"
    "  --airkiss             take AirKiss Wi-Fi provisioning on UDP 10000\n"
    "  --mac AA:BB:CC:DD:EE:FF  the printer's MAC address (default 02:00:5A:56:00:01)\n"
    "  --name NAME           the printer's network name, at most 127 bytes (default ZV-SIM58)\n"
    "  --ip ADDR             the address reported in search answers (default: the --bind one)\n"
    "Serial line:\n"
    "  --baud N              the device's baud rate at start (default 9600); bytes the host\n"
    "                        sends at another rate are lost, as on a real line\n"
    "  --any-line-speed      take bytes whatever rate the host set\n"
    "  --line-rate           pace every byte in both directions at the line's baud rate\n"
    "                        (10 bit times per byte)\n"
    "  --once                stop when the host closes the port after having opened it\n"
    "  --record FILE         write every byte received (serial line and TCP) to FILE\n"
    "Previews:\n"
    "  --preview-dir DIR     draw every receipt or label received (serial line, TCP, UDP,\n"
    "                        USB) as DIR/receipt-0001.png, receipt-0002.png, ... (numbers go\n"
    "                        on after those already in DIR) and print \"preview PATH\" as each\n"
    "                        appears. Each connection is drawn on its own; firmware-protocol\n"
    "                        packets are not print data. A sheet ends with a cut or a printed\n"
    "                        label, when the host goes away or is silent for --preview-idle\n"
    "                        and is at most 32000 dots long (longer ones are cut there);\n"
    "                        each is written as it ends\n"
    "  --preview-width DOTS  the paper's printable width (default 576; 384 for 58 mm)\n"
    "  --preview-font FILE   a GNU Unifont .hex file (default: the system's unifont)\n"
    "  --preview-idle MS     silence that ends a sheet without a cut (default 2000)\n"
    "Firmware:\n"
    "  --identification TEXT the identification reply (default contains PaketSize:1024)\n"
    "  --battery TEXT        the battery-level reply (default 87%)\n"
    "  --serial-number TEXT  the serial-number reply\n"
    "  --flash-image FILE    flash contents (default: a generated pattern)\n"
    "  --flash-pattern SIZE  size of the generated flash pattern (default 65536)\n"
    "  --program-out FILE    write each downloaded program image to FILE\n"
    "  --program-address A   store each downloaded program image in the flash at A, where\n"
    "                        flash reads find it\n"
    "  --damage-stored-byte N  change byte N of the image stored at --program-address\n"
    "  --boot-loader         answer a raw 'a' with 'a'\n"
    "Status:\n"
    "  --status-interval MS  status report period in status-report mode (default 1000)\n"
    "  --report-level N      the report level sent in status reports (default 2)\n"
    "  --error-bits N        error status sent in status reports (default 0); print\n"
    "                        results are not confirmed while it is not 0\n"
    "  --info-bits N         info status sent in status reports (default 0)\n"
    "  --rt-status A,B,C,D   answers to the real-time status requests 1..4\n"
    "                        (default 0x16,0x12,0x12,0x12)\n"
    "  --dots-per-mm N       dots per millimetre reported (default 8)\n"
    "  --offline             the printer is off-line: nothing is printed\n"
    "  --status-silent       answer no status request and send no status report\n"
    "  --control PATH        make a FIFO at PATH (it must not exist) that takes one word a line:\n"
    "                        paper-out, paper-in, cover-open, cover-closed; each is announced\n"
    "                        as \"media WORD\" on stdout. Without paper or with the cover open\n"
    "                        the printer is off-line: the real-time status says so (printer\n"
    "                        status 0x08; off-line cause 0x20 paper, 0x04 cover; paper status\n"
    "                        0x60), status reports carry the off-line cause as error status,\n"
    "                        print results are not confirmed and received data is not printed\n"
    "Faults (reproducible):\n"
    "  --seed N              seed of the fault generator (default 1)\n"
    "  --drop-replies SHARE  lose this share of replies (0..1)\n"
    "  --corrupt-bytes SHARE change this share of reply bytes (0..1)\n"
    "  --delay-replies MS    send every reply MS milliseconds late\n"
    "  --hangup-after BYTES  hang up the serial line after receiving BYTES bytes\n";

// One option's value on its way into the options, with the checks every handler shares.
struct Value {
  // These are references, so a Value is good only for the one handler call it is built for. The
  // parsed option and the caller's error string outlive that call.
  const std::string& option;
  const std::string& text;
  std::string& error;

  // Returns false so that a check can refuse in one expression, as in "return Fail(...)" or
  // "Parse(...) || v.Fail(...)". It can be const although it writes the message, because constness
  // does not reach through the reference.
  bool Fail(const std::string& message) const {
    error = message;
    return false;
  }

  // Stores a number only when it lies in lowest..highest; a refused value leaves the field as it
  // was. With 70000 for --tcp the text parses, 70000 is above 65535, and the message reads "--tcp
  // takes a value of 0..65535, not 70000".
  template <typename Field>
  bool Number(Field& field, uint64_t lowest, uint64_t highest) const {
    uint64_t n = 0;
    // Asks for the full 64-bit range, so that a well-formed number outside the option's own limits
    // gets the message below that names those limits.
    if (!zvargs::ParseNumber(text, 0, UINT64_MAX, n)) {
      return Fail("bad number for " + option + ": " + text);
    }
    if (n < lowest || n > highest) {
      return Fail(option + " takes a value of " + std::to_string(lowest) + ".." +
                  std::to_string(highest) + ", not " + text);
    }
    // The cast may narrow, and only the range check above keeps it exact: the highest value a
    // handler passes must fit the type of its field.
    field = static_cast<Field>(n);
    return true;
  }

  // The USB identifiers say only that the value is bad.
  bool UsbNumber(uint32_t& field, uint64_t highest) const {
    uint64_t n = 0;
    // The limit goes to ParseNumber itself, so 0x10000 for --usb-vid is refused in the same words
    // as text that is no number at all.
    if (!zvargs::ParseNumber(text, 0, highest, n)) {
      return Fail("bad value for " + option + ": " + text);
    }
    field = static_cast<uint32_t>(n);
    return true;
  }

  // A share of 0 to 1, such as 0.25.
  bool Share(double& field) const {
    char* end = nullptr;
    const double share = std::strtod(text.c_str(), &end);
    // An empty text needs its own test, since strtod then stops at the terminator just as it does
    // after a complete number. Trailing characters, as in "0.5x", leave end on the "x". The range
    // is tested as a negated "inside" because every comparison with NaN is false: "nan" parses,
    // fails both comparisons and is refused.
    if (text.empty() || *end != '\0' || !(share >= 0.0 && share <= 1.0)) {
      return Fail("bad share for " + option + " (0..1): " + text);
    }
    field = share;
    return true;
  }

  // Four comma-separated numbers of 0..255.
  bool ByteList(uint8_t (&out)[4]) const {
    // Names --rt-status outright instead of using the option's name, so another option that takes
    // four bytes would need this text changed.
    const std::string refusal = "--rt-status takes four bytes of 0..255: A,B,C,D";
    size_t at = 0;
    // Collected here first, so that a list refused at its third number does not leave the first
    // two in the caller's array.
    uint8_t bytes[4] = {};
    for (int k = 0; k < 4; ++k) {
      // The first three numbers must each end at a comma; the fourth runs to the end of the text.
      // In "0x16,0x12,0x12,0x12" the pieces start at 0, 5, 10 and 15 and end at 4, 9, 14 and 19.
      // "1,2,3" finds no third comma and is refused, while "1,2,3,4,5" hands "4,5" to ParseNumber
      // as one piece.
      const size_t comma = k < 3 ? text.find(',', at) : text.size();
      if (comma == std::string::npos) return Fail(refusal);
      uint64_t n = 0;
      if (!zvargs::ParseNumber(std::string_view(text).substr(at, comma - at), 0, 255, n)) {
        return Fail(refusal);
      }
      bytes[k] = static_cast<uint8_t>(n);
      // The comma lies inside the text, so for the next piece this is at most text.size(), which
      // substr still accepts. A list ending in a comma therefore gives an empty last piece, not an
      // exception.
      at = comma + 1;
    }
    std::copy(bytes, bytes + 4, out);
    return true;
  }

  // Takes the text as it is, even when empty. For --link an empty path counts as not given,
  // because CheckTogether tests only whether the path is empty.
  bool Text(std::string& field) const {
    field = text;
    return true;
  }

  // `takes` completes the refusal: for --control the message is "--control takes a path".
  bool NonEmpty(std::string& field, const char* takes) const {
    if (text.empty()) return Fail(option + " takes " + takes);
    field = text;
    return true;
  }
};

// The handler is a plain function pointer, so the lambdas in the table cannot capture anything;
// all they work on comes in through the two parameters. One that returns false must have set the
// error through Value::Fail.
struct SimOption {
  const char* name;
  bool takesValue;
  bool (*handle)(SimOptions& o, const Value& v);
};

// Returns true so that a flag's handler fits in one return expression: a flag has no value that
// could be refused.
bool Set(bool& flag) {
  flag = true;
  return true;
}

const SimOption kOptions[] = {
    // Network
    {"--link", true, [](SimOptions& o, const Value& v) { return v.Text(o.linkPath); }},
    {"--bind", true,
     [](SimOptions& o, const Value& v) {
       // Fail runs only when the parse is refused, so a good address leaves the error string
       // alone.
       return ParseIpv4(v.text, o.network.bind) || v.Fail("--bind takes an IPv4 address");
     }},
    {"--tcp", true,
     [](SimOptions& o, const Value& v) { return v.Number(o.network.tcpPort, 0, 65535); }},
    {"--udp", true,
     [](SimOptions& o, const Value& v) { return v.Number(o.network.udpPort, 0, 65535); }},
    {"--discovery", false, [](SimOptions& o, const Value&) { return Set(o.network.discovery); }},
    {"--airkiss", false, [](SimOptions& o, const Value&) { return Set(o.network.airkiss); }},
    {"--mac", true,
     [](SimOptions& o, const Value& v) {
       return ParseMac(v.text, o.network.identity.mac) ||
              v.Fail("--mac takes six hexadecimal pairs: AA:BB:CC:DD:EE:FF");
     }},
    {"--name", true,
     [](SimOptions& o, const Value& v) {
       // The limit counts bytes, not characters, so a name in UTF-8 with letters outside ASCII
       // reaches it sooner. The message spells out 127 and has to follow kLongestName when that
       // changes.
       return v.text.size() <= kLongestName ? v.Text(o.network.identity.name)
                                            : v.Fail("--name takes at most 127 bytes");
     }},
    {"--ip", true,
     [](SimOptions& o, const Value& v) {
       // Records that an address was given, which the address alone could not show. Without it
       // CheckTogether would replace the value with the --bind address.
       o.network.ipGiven = true;
       return ParseIpv4(v.text, o.network.identity.address) || v.Fail("--ip takes an IPv4 address");
     }},
    // Serial line
    {"--baud", true,
     [](SimOptions& o, const Value& v) {
       return v.Number(o.serial.baudrate, kLowestBaud, kHighestBaud);
     }},
    {"--any-line-speed", false,
     [](SimOptions& o, const Value&) {
       // This flag starts out true and the option turns it off, so Set does not fit.
       o.serial.checkLineSpeed = false;
       return true;
     }},
    {"--line-rate", false,
     [](SimOptions& o, const Value&) { return Set(o.serial.paceAtLineRate); }},
    {"--once", false, [](SimOptions& o, const Value&) { return Set(o.serial.exitWhenHostCloses); }},
    {"--record", true, [](SimOptions& o, const Value& v) { return v.Text(o.recordPath); }},
    {"--hangup-after", true,
     [](SimOptions& o, const Value& v) {
       // 0 is allowed and means never. The serial line compares its count after each read, so the
       // hang-up can come later than asked: with 1000 set and a first read of 1500 bytes, it
       // happens at 1500.
       return v.Number(o.serial.hangupAfterBytes, 0, UINT64_MAX);
     }},
    // Previews
    {"--preview-dir", true,
     [](SimOptions& o, const Value& v) { return v.NonEmpty(o.preview.dir, "a folder"); }},
    {"--preview-width", true,
     [](SimOptions& o, const Value& v) { return v.Number(o.preview.dotWidth, 8, 4096); }},
    {"--preview-font", true,
     [](SimOptions& o, const Value& v) { return v.Text(o.preview.fontPath); }},
    {"--preview-idle", true,
     [](SimOptions& o, const Value& v) { return v.Number(o.preview.idleMs, 1, kLongestMs); }},
    // Firmware
    {"--identification", true,
     [](SimOptions& o, const Value& v) { return v.Text(o.firmware.identification); }},
    {"--battery", true,
     [](SimOptions& o, const Value& v) { return v.Text(o.firmware.batteryText); }},
    {"--serial-number", true,
     [](SimOptions& o, const Value& v) { return v.Text(o.firmware.serialNumber); }},
    {"--flash-image", true, [](SimOptions& o, const Value& v) { return v.Text(o.flashImagePath); }},
    {"--flash-pattern", true,
     [](SimOptions& o, const Value& v) { return v.Number(o.flashPatternSize, 0, kLargestFlash); }},
    {"--program-out", true,
     [](SimOptions& o, const Value& v) { return v.Text(o.firmware.programOutputPath); }},
    {"--program-address", true,
     [](SimOptions& o, const Value& v) {
       return v.Number(o.firmware.programAddress, 0, kLargestFlash);
     }},
    {"--damage-stored-byte", true,
     [](SimOptions& o, const Value& v) {
       return v.Number(o.firmware.damagedStoredByte, 0, kLargestFlash);
     }},
    {"--boot-loader", false,
     [](SimOptions& o, const Value&) { return Set(o.firmware.bootLoader); }},
    // Status
    {"--status-interval", true,
     [](SimOptions& o, const Value& v) {
       // Starts at 1, so a report period of 0 is refused.
       return v.Number(o.status.reportIntervalMs, 1, kLongestMs);
     }},
    {"--report-level", true,
     [](SimOptions& o, const Value& v) { return v.Number(o.status.reportLevel, 0, 65535); }},
    {"--error-bits", true,
     [](SimOptions& o, const Value& v) { return v.Number(o.status.errorBits, 0, 255); }},
    {"--info-bits", true,
     [](SimOptions& o, const Value& v) { return v.Number(o.status.infoBits, 0, 255); }},
    {"--dots-per-mm", true,
     [](SimOptions& o, const Value& v) { return v.Number(o.status.dotsPerMm, 0, 255); }},
    {"--rt-status", true,
     [](SimOptions& o, const Value& v) { return v.ByteList(o.status.realTimeStatus); }},
    {"--offline", false, [](SimOptions& o, const Value&) { return Set(o.status.offline); }},
    {"--status-silent", false, [](SimOptions& o, const Value&) { return Set(o.status.silent); }},
    {"--control", true,
     [](SimOptions& o, const Value& v) { return v.NonEmpty(o.controlPath, "a path"); }},
    // Faults
    {"--seed", true,
     [](SimOptions& o, const Value& v) { return v.Number(o.faults.seed, 0, UINT64_MAX); }},
    {"--drop-replies", true,
     [](SimOptions& o, const Value& v) { return v.Share(o.faults.dropReplies); }},
    {"--corrupt-bytes", true,
     [](SimOptions& o, const Value& v) { return v.Share(o.faults.corruptBytes); }},
    {"--delay-replies", true,
     [](SimOptions& o, const Value& v) { return v.Number(o.faults.delayMs, 0, kLongestMs); }},
    // USB printer
    {"--usb-fixture", true, [](SimOptions& o, const Value& v) { return v.Text(o.usb.root); }},
    {"--usb-vid", true,
     [](SimOptions& o, const Value& v) { return v.UsbNumber(o.usb.vid, 0xFFFF); }},
    {"--usb-pid", true,
     [](SimOptions& o, const Value& v) { return v.UsbNumber(o.usb.pid, 0xFFFF); }},
    {"--usb-interface", true,
     [](SimOptions& o, const Value& v) { return v.UsbNumber(o.usb.interfaceNumber, 99); }},
    {"--usb-product", true, [](SimOptions& o, const Value& v) { return v.Text(o.usb.product); }},
    {"--usb-serial", true, [](SimOptions& o, const Value& v) { return v.Text(o.usb.serial); }},
    // Shown by the caller before anything is parsed.
    {"--help", false, [](SimOptions&, const Value&) { return true; }},
    {"-h", false, [](SimOptions&, const Value&) { return true; }},
};

// What the options say together.
bool CheckTogether(SimOptions& options, std::string& error) {
  // Tested before the general check below, so that USB options without a link get the message that
  // names their own need.
  if (options.usb.Wanted() && options.linkPath.empty()) {
    error = "a USB fixture needs --link PATH";
    return false;
  }
  // Done after all handlers, so it holds wherever the USB options stood on the command line. The
  // serial line then takes bytes without comparing the host's rate with the device's.
  if (options.usb.Wanted())
    options.serial.checkLineSpeed = false;  // a USB printer has no line rate
  if (options.linkPath.empty() && !options.network.Any()) {
    error = "give --link PATH or a network listener (--tcp, --udp, --discovery, --airkiss)";
    return false;
  }
  // Has to wait until every option is handled: --bind may come last, and the reported address must
  // follow its final value. With neither option given, the default bind address is reported.
  if (!options.network.ipGiven) options.network.identity.address = options.network.bind;
  return true;
}

}  // namespace

// Fills `options` in place and sets `error` for kUsageError. For kHelp it returns before touching
// either.
SimParse ParseSimOptions(const std::vector<std::string>& arguments, SimOptions& options,
                         std::string& error) {
  // Help wins over mistakes elsewhere: "--baud x --help" gives kHelp, not a complaint about x. The
  // scan compares whole arguments without knowing which are values, so "--name --help" asks for
  // help too, while "--name=--help" does not. After "--" nothing is taken as a help request.
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") return SimParse::kHelp;
  }
  zvargs::ParsedCommandLine line;
  // The rules come from the same table as the handlers, so an entry in kOptions is all the parser
  // needs to know an option.
  if (!zvargs::ParseCommandLine(arguments, zvargs::RulesOf(kOptions), line, error)) {
    return SimParse::kUsageError;
  }
  // The simulator takes options only; the first stray argument is the one named.
  if (!line.positional.empty()) {
    error = "unexpected argument '" + line.positional.front() + "'";
    return SimParse::kUsageError;
  }
  for (const zvargs::GivenOption& given : line.options) {
    // Used without a null check: this relies on line.options holding only names that were accepted
    // against kOptions just above.
    const SimOption* option = zvargs::FindOption(kOptions, given.name);
    // The temporary Value lives until the handler returns, which is as long as its references are
    // needed. A refusal skips the options that follow.
    if (!option->handle(options, Value{given.name, given.value, error})) {
      return SimParse::kUsageError;
    }
  }
  // Runs only once every value was accepted, since it compares options with each other and fills
  // in what depends on them.
  return CheckTogether(options, error) ? SimParse::kRun : SimParse::kUsageError;
}

// Joins the two texts into a new string at each call, with the USB part last.
std::string SimUsageText() {
  return std::string(kUsage) + kUsbFixtureUsage;
}

}  // namespace zorvane::sim
