/*
 * Turns the command line into a filled CliJob, or into one message that names the first mistake
 * found. TakeCliGlobalOptions has to run first: it removes options the rule table here does not
 * know and which would otherwise be refused. ParseCliArguments then looks for a help request and
 * hands the rest to Parser, which collects the option values and runs its stages in a fixed order,
 * each reading what the earlier ones left in the job. Numbers pass through ParseCliNumber with an
 * upper bound, so the later casts to narrower types lose nothing. The job is written along the
 * way, so after a usage error it may be half filled.
 */
#include "CliArguments.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cstring>

#include "BareSerialPort.h"
#include "CliOptionParser.h"
#include "FileChecks.h"
#include "NetCommands.h"

namespace {

// One row of the option table. The row decides both how the option is split from the arguments and
// which commands accept it.
struct OptionRule {
  const char* name;
  // Commands that take the option; empty means every command.
  QList<CliCommand> commands;
  bool flag = false;  // takes no value
};

// The single list of options, built on the first call. An option added here is accepted by the
// parser at once, but has no effect until one of the stages in Parser looks it up by the same
// name.
const QList<OptionRule>& Options() {
  static const QList<OptionRule> options = {
      {"--port", {}},
      {"--ports-file",
       {CliCommand::Update, CliCommand::Test, CliCommand::Clear, CliCommand::WriteFlash}},
      {"--start-baud", {}},
      {"--update-baud", {}},
      {"--pktsize", {}},
      {"--pktcount", {}},
      {"--send-timeout", {}},
      {"--recv-timeout", {}},
      {"--retries", {}},
      {"--address", {CliCommand::ReadFlash}},
      {"--length", {CliCommand::ReadFlash}},
      {"--cmd", {CliCommand::ReadFlash, CliCommand::WriteFlash}},
      {"--verify", {CliCommand::Update, CliCommand::WriteFlash}, true},
      {"--verify-address", {CliCommand::Update}},
      {"--strict", {CliCommand::Update}, true},
      {"--json", {}, true},
  };
  return options;
}

// The options as the command-line parser takes them.
QList<CliOptionSpec> OptionSpecs() {
  QList<CliOptionSpec> specs;
  // Derived from the table and not written out a second time, so the options that get parsed and
  // the options that have a rule cannot drift apart.
  for (const OptionRule& rule : Options())
    specs.append({rule.name, rule.flag});
  return specs;
}

// Maps the exact, case-sensitive command word to its enumerator. A new command needs an entry
// here, a case in CommandArguments and, for options limited to some commands, a place in the
// Options table.
const QMap<QString, CliCommand>& Commands() {
  static const QMap<QString, CliCommand> commands = {
      {"update", CliCommand::Update},        {"test", CliCommand::Test},
      {"clear", CliCommand::Clear},          {"stop-at-boot", CliCommand::StopAtBoot},
      {"read-flash", CliCommand::ReadFlash}, {"write-flash", CliCommand::WriteFlash},
      {"probe", CliCommand::Probe},
  };
  return commands;
}

// Copies `text` into a fixed-size field of the port record; false when it does not fit.
bool SetField(char (&field)[KTIOPortConfiguration::kTextSize], const QString& text) {
  // The limit applies to the encoded bytes, not to characters: a name with non-ASCII letters can
  // take more bytes than it has characters.
  const QByteArray bytes = text.toLocal8Bit();
  // The >= keeps one byte for the terminator, so the longest text accepted is kTextSize - 1 bytes.
  // A zero byte inside the text is refused because the field would silently end there and name
  // another device.
  if (bytes.size() >= KTIOPortConfiguration::kTextSize || bytes.contains('\0')) return false;
  std::memcpy(field, bytes.constData(), static_cast<size_t>(bytes.size()));
  field[bytes.size()] = '\0';
  return true;
}

// Serves one Parse call. It keeps only the two pointers it is given, so the job and the error
// string must outlive it.
class Parser {
 public:
  Parser(CliJob* job, QString* error) : job_(job), error_(error) {}

  // Returns false so that a check can report and leave in one statement. Callers pass that false
  // straight up, which keeps the first message from being overwritten by a later one.
  bool Fail(const QString& message) {
    *error_ = message;
    return false;
  }

  // The value of an option as a number within [min, max], or the option's default.
  bool Number(const QString& option, uint64_t min, uint64_t max, uint64_t fallback,
              uint64_t* value) {
    // The fallback is stored without a range check, so callers must pass one that suits them.
    // Where an option is required, the caller tests its presence itself, because a missing option
    // succeeds here.
    if (!values_.contains(option)) {
      *value = fallback;
      return true;
    }
    const QString text = values_.value(option);
    // ParseCliNumber enforces only the upper bound and the lower one is tested here. For --pktsize
    // 0 the text parses to 0, which is below the minimum of 1, and the option is refused.
    if (!ParseCliNumber(text, max, value) || *value < min) {
      return Fail(QStringLiteral("%1: '%2' is not a number from %3 to %4")
                      .arg(option, text, QString::number(min), QString::number(max)));
    }
    return true;
  }

  bool Parse(const QStringList& arguments) {
    // Index 0 is the program's name and index 1 the command, so fewer than two entries means
    // nothing was asked for.
    if (arguments.size() < 2) return Fail(QStringLiteral("no command given"));
    const QString commandName = arguments.at(1);
    if (!Commands().contains(commandName)) {
      // A leading dash means options were written ahead of the command, which deserves a clearer
      // message than an unknown command.
      if (commandName.startsWith(QLatin1Char('-'))) {
        return Fail(QStringLiteral("expected a command before '%1'").arg(commandName));
      }
      return Fail(QStringLiteral("unknown command '%1'").arg(commandName));
    }
    job_->command = Commands().value(commandName);

    CliParsedOptions given;
    QString name;
    // Only the program's name is cut off, so the list handed over starts with the command word.
    const CliOptionError parsed = ParseCliOptions(arguments.mid(1), OptionSpecs(), &given, &name);
    if (parsed != CliOptionError::None) return Fail(CliOptionErrorText(parsed, name));
    for (const QString& option : given.names) {
      // Points into the static table, so it stays valid after the inner loop ends.
      const OptionRule* rule = nullptr;
      for (const OptionRule& candidate : Options()) {
        if (option == QLatin1String(candidate.name)) rule = &candidate;
      }
      // Relies on given.names holding only names from OptionSpecs: each of those has a row in the
      // table, so rule is set by now.
      if (!rule->commands.isEmpty() && !rule->commands.contains(job_->command)) {
        return Fail(QStringLiteral("%1 is not an option of %2").arg(option, commandName));
      }
      // The last occurrence wins: --retries 3 --retries 5 leaves 5. The entry also marks the
      // option as given, which is what the later contains() tests ask for, flags included.
      values_.insert(option, given.values.value(option).last());
    }
    // A repeated --port means several printers, so the whole list is kept here and not just the
    // last value.
    portTexts_ = given.values.value(QStringLiteral("--port"));
    const QStringList& positional = given.positional;

    // Set before the stages run, because Ports puts it into a message.
    commandName_ = commandName;
    // The order matters: CommandArguments looks at the port that Ports has stored, and Checks
    // comes last. The && chain stops at the first stage that fails, leaving its message in place.
    return Protocol() && Ports() && CommandArguments(commandName, positional) && Checks();
  }

 private:
  // Fills the transfer settings from the options, taking the library's defaults for those not
  // given. Nothing is stored in the job until all six numbers have been accepted.
  bool Protocol() {
    uint64_t updateBaud = 0, pktsize = 0, pktcount = 0, sendTimeout = 0, recvTimeout = 0,
             retries = 0;
    const KTProtoParameters defaults = DefaultProtoParameters();
    // The rate ends up in an int32_t, hence INT32_MAX as the limit. A rate of 0 is refused, while
    // the time-outs below may be 0.
    if (!Number("--update-baud", 1, INT32_MAX, static_cast<uint64_t>(defaults.updateBaudrate),
                &updateBaud) ||
        !Number("--pktsize", 1, 0xFFFF, defaults.pktsize, &pktsize) ||
        !Number("--pktcount", 1, 0xFFFF, defaults.pktcount, &pktcount) ||
        !Number("--send-timeout", 0, UINT32_MAX, defaults.sendtimeout, &sendTimeout) ||
        !Number("--recv-timeout", 0, UINT32_MAX, defaults.recvtimeout, &recvTimeout) ||
        !Number("--retries", 1, INT32_MAX, defaults.maxretry, &retries)) {
      return false;
    }
    // Built a second time with the chosen rate, so that fields not overwritten below hold what the
    // library sets for this rate and not for its default one.
    job_->proto = DefaultProtoParameters(static_cast<int32_t>(updateBaud));
    job_->proto.pktsize = static_cast<uint32_t>(pktsize);
    job_->proto.pktcount = static_cast<uint32_t>(pktcount);
    job_->proto.sendtimeout = static_cast<uint32_t>(sendTimeout);
    job_->proto.recvtimeout = static_cast<uint32_t>(recvTimeout);
    job_->proto.maxretry = static_cast<uint32_t>(retries);
    // Decided by presence and not by value: giving a size equal to the default still turns the
    // automatic choice off.
    job_->autoPacketSize = !values_.contains("--pktsize");
    job_->autoPacketCount = !values_.contains("--pktcount");
    return true;
  }

  // Collects the port texts, --port first and then the lines of the file, and turns each into a
  // record. It leaves job_->ports in that order, without two equal display names, and job_->port
  // as the first.
  bool Ports() {
    QStringList texts = portTexts_;
    if (values_.contains("--ports-file") && !PortsFromFile(values_.value("--ports-file"), &texts)) {
      return false;
    }
    // Also reached when a ports file was given but holds only blank lines and comments.
    if (texts.isEmpty()) return Fail(QStringLiteral("--port PORT is required"));
    // These three commands are limited to a single port. The option table already refuses
    // --ports-file for them, so only a repeated --port can get here.
    if (texts.size() > 1 &&
        (job_->command == CliCommand::ReadFlash || job_->command == CliCommand::StopAtBoot ||
         job_->command == CliCommand::Probe)) {
      return Fail(QStringLiteral("%1 takes one --port").arg(commandName_));
    }
    // Drops ports left from an earlier parse into the same job, which would otherwise run again or
    // count as duplicates.
    job_->ports.clear();
    for (const QString& text : texts) {
      // Port writes its result into job_->port, which serves as scratch space during this loop.
      if (!Port(text)) return false;
      for (const KTIOPortConfiguration& other : job_->ports) {
        // Compares the display names and not the texts as typed, so /dev/ttyUSB0 and
        // serial:/dev/ttyUSB0 count as the same port, and so do udp:printer and udp:printer:5100.
        if (qstrcmp(other.displayName, job_->port.displayName) == 0) {
          return Fail(QStringLiteral("--port: '%1' is given twice").arg(text));
        }
      }
      job_->ports.append(job_->port);
    }
    // After the loop the scratch record holds the last port, so the first one has to be put back.
    job_->port = job_->ports.first();
    job_->tagPort = job_->ports.size() > 1;
    return true;
  }

  // One port a line; blank lines and lines starting with '#' are skipped. Only a regular file
  // of a sensible size is read: a FIFO would block the tool and a device never end.
  bool PortsFromFile(const QString& path, QStringList* texts) {
    QString why;
    // Checked before the file is opened, since opening a FIFO for reading can already block.
    if (!IsRegularFile(path, &why)) {
      return Fail(QStringLiteral("--ports-file: %1 is %2, not a file").arg(path, why));
    }
    QFile file(path);
    // A file of exactly the limit is still read. One that does not exist skips the size test and
    // is left to open() below, whose error text gives the reason.
    if (file.exists() && file.size() > kCliLargestPortsFile) {
      return Fail(QStringLiteral("--ports-file: %1 is larger than %2 bytes")
                      .arg(path)
                      .arg(kCliLargestPortsFile));
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
      return Fail(QStringLiteral("--ports-file: cannot read %1: %2").arg(path, file.errorString()));
    }
    while (!file.atEnd()) {
      // Trimming comes before both tests, so line ends and indentation do not matter and an
      // indented # still starts a comment. A # further along the line stays part of the port text.
      const QString line = QString::fromLocal8Bit(file.readLine()).trimmed();
      if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) *texts << line;
    }
    return true;
  }

  // Parses one port text, KIND:REST or a bare serial device, into job_->port. Each kind fills its
  // own name field as well as displayName, which Ports uses to find duplicates.
  bool Port(const QString& text) {
    uint64_t startBaud = 0;
    if (!Number("--start-baud", 1, INT32_MAX, kCliDefaultStartBaud, &startBaud)) return false;
    // A bare serial device: /dev/ttyUSB0 means serial:/dev/ttyUSB0 (COM3 on Windows).
    const bool barePath = IsBareSerialPort(text);
    // Only the first colon separates the kind, so usb:VID:0x0483,PID:0x5720 gives the kind usb and
    // keeps the later colons in the name. A bare device is not split at all. A text with no colon
    // that is not a bare device, such as ttyUSB0, gets an empty kind and falls through to the
    // final message.
    const int colon = barePath ? -1 : text.indexOf(QLatin1Char(':'));
    const QString kind = barePath    ? QStringLiteral("serial")
                         : colon < 0 ? QString()
                                     : text.left(colon);
    const QString rest = barePath ? text : colon < 0 ? QString() : text.mid(colon + 1);
    KTIOPortConfiguration& port = job_->port;
    // Clears what the previous port of the list left behind; a udp port after a serial one must
    // not carry its device name or rate.
    port = KTIOPortConfiguration{};
    const QString tooLong = QStringLiteral("--port: '%1' is empty or longer than %2 bytes")
                                .arg(rest)
                                .arg(KTIOPortConfiguration::kTextSize - 1);
    if (kind == QLatin1String("serial")) {
      if (rest.isEmpty() || !SetField(port.serialPortName, rest)) return Fail(tooLong);
      // The result needs no check: both fields have the same size and this text has just fitted
      // into the other one.
      SetField(port.displayName, rest);
      port.portType = kPortKindSerial;
      port.baudrate = static_cast<int32_t>(startBaud);
      port.dataBits = 8;
      return true;
    }
    // The rates are a serial line's; on another kind of port they would be ignored silently.
    if (kind != QLatin1String("serial") && !kind.isEmpty()) {
      // The rate options apply to the whole job, so one udp: or usb: port in the list is enough to
      // refuse them, even when the other ports are serial.
      for (const char* option : {"--start-baud", "--update-baud"}) {
        if (values_.contains(option)) {
          return Fail(QStringLiteral("%1 is for serial ports only, not %2:").arg(option, kind));
        }
      }
    }
    if (kind == QLatin1String("udp")) {
      QString host = rest;
      uint64_t number = kCliDefaultUdpPort;
      // Everything after the last colon is taken as the port number. From printer:9100 come the
      // host printer and 9100; without a colon the number stays at kCliDefaultUdpPort.
      const int portColon = rest.lastIndexOf(QLatin1Char(':'));
      if (portColon >= 0) {
        host = rest.left(portColon);
        const QString portText = rest.mid(portColon + 1);
        // A colon with nothing behind it is refused too, since an empty text is no number. Port 0
        // passes the parser and is turned away separately.
        if (!ParseCliNumber(portText, 0xFFFF, &number) || number == 0) {
          return Fail(
              QStringLiteral("--port: '%1' is not a UDP port from 1 to 65535").arg(portText));
        }
      }
      if (host.isEmpty() || !SetField(port.networkAddress, host)) {
        return Fail(QStringLiteral("--port: host '%1' is empty or longer than %2 bytes")
                        .arg(host)
                        .arg(KTIOPortConfiguration::kTextSize - 1));
      }
      // The number is written out even when it was left to the default, so both spellings of the
      // same target get the same display name.
      const QString display = QStringLiteral("%1:%2").arg(host).arg(number);
      // Can fail although the host fitted, because the colon and up to five digits are added to
      // it.
      if (!SetField(port.displayName, display)) {
        return Fail(QStringLiteral("--port: '%1' is too long").arg(display));
      }
      port.portType = kPortKindUdp;
      port.udpPort = static_cast<int32_t>(number);
      return true;
    }
    if (kind == QLatin1String("usb")) {
      if (rest.isEmpty() || !SetField(port.usbName, rest)) return Fail(tooLong);
      SetField(port.displayName, rest);
      port.portType = kPortKindUsb;
      return true;
    }
    return Fail(
        QStringLiteral("--port: '%1' is not serial:DEVICE, udp:HOST[:PORT] or usb:NAME").arg(text));
  }

  // Checks the arguments that are not options and fills the part of the job belonging to the
  // command. Needs job_->command and job_->port to be set already.
  bool CommandArguments(const QString& commandName, const QStringList& positional) {
    // Demands exactly count positional arguments. With too many it names the first surplus one, at
    // index count. The names text is used only when there are too few, so commands that take none
    // can pass an empty one.
    auto exactly = [&](int count, const char* names) {
      if (positional.size() == count) return true;
      if (positional.size() > count) {
        return Fail(QStringLiteral("unexpected argument '%1'").arg(positional.at(count)));
      }
      return Fail(QStringLiteral("%1 needs %2").arg(commandName, QLatin1String(names)));
    };
    switch (job_->command) {
      case CliCommand::Update:
        if (!exactly(1, "FILE")) return false;
        if (positional.at(0).isEmpty()) return Fail(QStringLiteral("FILE: the name is empty"));
        job_->update.beginEndCmd = kCmdProgramBeginEnd;
        job_->update.dataCmd = kCmdProgramData;
        job_->update.programFileName = QFileInfo(positional.at(0)).absoluteFilePath();
        return true;
      case CliCommand::Probe:
        // The rates are what it finds out; a network or USB printer has none.
        if (job_->port.portType != kPortKindSerial) {
          return Fail(QStringLiteral("probe finds a serial printer's rate: --port serial:DEVICE"));
        }
        if (values_.contains("--start-baud")) {
          return Fail(QStringLiteral("probe tries the rates itself: no --start-baud"));
        }
        return exactly(0, "");
      case CliCommand::Test:
      case CliCommand::Clear:
      case CliCommand::StopAtBoot:
        return exactly(0, "");
      case CliCommand::ReadFlash: {
        uint64_t address = 0, length = 0, cmd = 0;
        // Presence has to be tested first: Number would quietly supply 0 for a missing address or
        // length.
        if (!values_.contains("--address")) return Fail(QStringLiteral("--address A is required"));
        if (!values_.contains("--length")) return Fail(QStringLiteral("--length N is required"));
        if (!Number("--address", 0, UINT32_MAX, 0, &address) ||
            !Number("--length", 0, kCliLargestRead, 0, &length) ||
            !Number("--cmd", 0, 0xFFFF, kCliDefaultReadCmd, &cmd) || !exactly(1, "OUT")) {
          return false;
        }
        if (positional.at(0).isEmpty()) return Fail(QStringLiteral("OUT: the name is empty"));
        // Added in 64 bits, where the two bounded values cannot wrap. Address 0xFFFFFF00 with
        // length 0x100 gives exactly 0x100000000 and is allowed, as its last byte lies at
        // 0xFFFFFFFF; length 0x101 is refused.
        if (address + length > 0x100000000ull) {
          return Fail(QStringLiteral("--address %1 --length %2 go past the last flash address "
                                     "0xFFFFFFFF")
                          .arg(values_.value("--address"), values_.value("--length")));
        }
        job_->read.cmd = static_cast<uint16_t>(cmd);
        job_->read.address = static_cast<uint32_t>(address);
        job_->read.length = static_cast<uint32_t>(length);
        job_->outputPath = QFileInfo(positional.at(0)).absoluteFilePath();
        return true;
      }
      case CliCommand::WriteFlash: {
        uint64_t cmd = 0;
        // The 0 is only a placeholder: without --cmd the command is refused further down, after
        // the regions have been checked.
        if (!Number("--cmd", 0, 0xFFFF, 0, &cmd)) return false;
        if (positional.isEmpty()) {
          return Fail(QStringLiteral("write-flash needs at least one ADDRESS=FILE"));
        }
        job_->writes.clear();  // a job record may be parsed into more than once
        for (const QString& region : positional) {
          // Splits at the first equals sign, so a file name may contain more of them:
          // 0x1000=a=b.bin writes the file a=b.bin at 0x1000.
          const int equals = region.indexOf(QLatin1Char('='));
          uint64_t address = 0;
          if (equals < 0 || region.mid(equals + 1).isEmpty()) {
            return Fail(QStringLiteral("'%1' is not ADDRESS=FILE").arg(region));
          }
          // An argument that begins with the equals sign fails here, because an empty text is not
          // a number.
          if (!ParseCliNumber(region.left(equals), UINT32_MAX, &address)) {
            return Fail(QStringLiteral("'%1': '%2' is not a flash address")
                            .arg(region, region.left(equals)));
          }
          KTWriteFlashParameters element;
          // All regions of one call share the same data command.
          element.cmd = static_cast<uint16_t>(cmd);
          element.address = static_cast<uint32_t>(address);
          element.fileName = QFileInfo(region.mid(equals + 1)).absoluteFilePath();
          job_->writes.append(element);
        }
        // No default: the data command differs between printers and a wrong one writes
        // flash where it must not.
        if (!values_.contains("--cmd")) {
          return Fail(QStringLiteral("write-flash needs --cmd C (the printer's manual names it)"));
        }
        return true;
      }
    }
    // Each command above returns from its own case. One added to the enum without a case would end
    // here as a usage error with no message.
    return false;
  }

  // The options that say how a job is checked and reported.
  bool Checks() {
    job_->verify = values_.contains("--verify");
    job_->strict = values_.contains("--strict");
    job_->json = values_.contains("--json");
    uint64_t address = 0;
    if (!Number("--verify-address", 0, UINT32_MAX, 0, &address)) return false;
    job_->verifyAddress = static_cast<uint32_t>(address);
    // Tested by presence, because 0 is both the fallback and a valid flash address.
    if (values_.contains("--verify-address") && !job_->verify) {
      return Fail(QStringLiteral("--verify-address is only used with --verify"));
    }
    // Download packets carry the offset in the image, not a flash address: where the program
    // lands is the printer's own, so the address to read it back from must be given.
    if (job_->command == CliCommand::Update && job_->verify &&
        !values_.contains("--verify-address")) {
      return Fail(QStringLiteral(
          "update --verify needs --verify-address A, the flash address where the printer keeps "
          "its program (its manual names it)"));
    }
    return true;
  }

  CliJob* job_;
  QString* error_;
  // Option name with its dashes, mapped to the last value given; an absent key means the option
  // was not used.
  QMap<QString, QString> values_;
  QStringList portTexts_;  // every --port, in order
  QString commandName_;
};

}  // namespace

// Writes to value only on success, so a caller's preset default survives a failed parse. Signs,
// blanks and separators are refused, as is 0x with no digits after it.
bool ParseCliNumber(const QString& text, uint64_t max, uint64_t* value) {
  const bool hex = text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X"));
  const QString digits = hex ? text.mid(2) : text;
  if (digits.isEmpty()) return false;
  const uint64_t base = hex ? 16 : 10;
  uint64_t result = 0;
  for (const QChar c : digits) {
    // Compares code units with the ASCII digits directly, so digits of other scripts are not
    // accepted.
    const ushort u = c.unicode();
    uint64_t digit = 0;
    if (u >= '0' && u <= '9') {
      digit = u - '0';
    } else if (hex && u >= 'a' && u <= 'f') {
      digit = u - 'a' + 10;
    } else if (hex && u >= 'A' && u <= 'F') {
      digit = u - 'A' + 10;
    } else {
      return false;
    }
    // Tests result * base + digit <= max without computing it, so nothing can overflow. With max
    // 65535 and the text 65536, result is 6553 at the last digit and (65535 - 6) / 10 is 6552, so
    // it is refused; a last digit 5 gives 6553 and passes. The digit > max test comes first to
    // keep max - digit from wrapping.
    if (digit > max || result > (max - digit) / base) return false;
    result = result * base + digit;
  }
  *value = result;
  return true;
}

// Edits the list in place, so that the command word moves to index 1, where Parse expects it, even
// when global options were written before it.
CliGlobalOptions TakeCliGlobalOptions(QStringList* arguments) {
  CliGlobalOptions options;
  for (int i = 1; i < arguments->size();) {
    const QString argument = arguments->at(i);
    // From here on the arguments are plain names, so a file called --quiet can still be passed.
    if (argument == QLatin1String("--")) break;
    bool* flag = argument == QLatin1String("--verbose")   ? &options.verbose
                 : argument == QLatin1String("--quiet")   ? &options.quiet
                 : argument == QLatin1String("--version") ? &options.version
                                                          : nullptr;
    if (flag == nullptr) {
      ++i;
      continue;
    }
    *flag = true;
    // The index stays put, because the next argument has moved into this place. That way --quiet
    // --verbose in a row are both taken.
    arguments->removeAt(i);
  }
  return options;
}

// A help request before -- wins over any mistake elsewhere on the line, and leaves job and error
// untouched.
ParseResult ParseCliArguments(const QStringList& arguments, CliJob* job, QString* error) {
  for (int i = 1; i < arguments.size(); ++i) {
    if (arguments.at(i) == QLatin1String("--")) break;
    if (arguments.at(i) == QLatin1String("--help") || arguments.at(i) == QLatin1String("-h")) {
      return ParseResult::Help;
    }
  }
  Parser parser(job, error);
  return parser.Parse(arguments) ? ParseResult::Run : ParseResult::UsageError;
}

// The numbers in this text are typed in and not taken from the constants, so a change to a default
// or limit must be repeated here. For example, 1073741824 for --length is kCliLargestRead,
// 0x40000000.
QString CliUsageText() {
  const QString commands = QStringLiteral(
      "usage: duskforge-cli COMMAND --port PORT [options] [arguments]\n"
      "       duskforge-cli list-ports [--json]\n"
      "       duskforge-cli --version\n"
      "\n"
      "Updates the firmware of a printer and reads and writes its flash, through the same\n"
      "worker as the Duskforge window. Every step is printed as one line: the local time\n"
      "(HH:mm:ss.zzz), a blank and the message. When standard output is a terminal, the\n"
      "progress of a transfer is redrawn in place with a bar, the bytes per second and the\n"
      "time left; otherwise every progress step is a line of its own.\n"
      "\n"
      "Commands:\n"
      "  update --port PORT [--start-baud N] [--update-baud N] [--verify --verify-address A]\n"
      "         [--strict] FILE\n"
      "        download the program image FILE into the printer; a serial printer switched to\n"
      "        the update rate stays at that rate afterwards. An empty FILE, or one shorter than\n"
      "        256 bytes (one data packet) or larger than 1 GiB, is refused before the port\n"
      "        opens. When the printer\n"
      "        does not confirm the end of the download, the update still counts as done (the\n"
      "        image was sent) and a warning says so; with --strict it ends with status 4\n"
      "  test --port PORT\n"
      "        ask the printer for its identification\n"
      "  clear --port PORT\n"
      "        clear the printer's parameters\n"
      "  stop-at-boot --port PORT\n"
      "        send the byte 'a' every 10 ms until the printer's boot loader answers; there is\n"
      "        no time limit: Ctrl-C (or SIGTERM) closes the port and ends it\n"
      "  read-flash --port PORT --address A --length N [--cmd C] OUT\n"
      "        read N bytes of flash from address A into the file OUT (written only when\n"
      "        every byte was read)\n"
      "  write-flash --port PORT --cmd C ADDRESS=FILE...\n"
      "        write each FILE into flash at its ADDRESS, in the order given, stopping at the\n"
      "        first failure; every file is read before the port is opened. --cmd is required:\n"
      "        the printer's manual names its flash data command. With --verify every region\n"
      "        is read back afterwards and compared\n"
      "  probe --port serial:DEVICE\n"
      "        find the rate a serial printer listens at: asks for its identification at each\n"
      "        start rate (9600 and 115200 first, then 19200 to 1500000) and says which one\n"
      "        answered; status 1 when none did\n"
      "  list-ports\n"
      "        list the serial, parallel and USB printer ports present, one a line: the kind\n"
      "        (serial, parallel, usb), a tab and the name\n");
  // Starts with an empty line to set it apart from the network commands' text, which is inserted
  // before it.
  const QString ports = QStringLiteral(
      "\n"
      "PORT:\n"
      "  serial:DEVICE    a serial line, opened at the start baud rate: an absolute path (a\n"
      "                   device or a link to one) or a name under /dev such as ttyUSB0;\n"
      "                   messages name the port DEVICE exactly as given\n"
      "  /PATH            the same as serial:/PATH\n"
      "  udp:HOST[:PORT]  a network printer; PORT defaults to 5100\n"
      "  usb:NAME         a USB printer: its device path (/dev/usb/lp0), VID:0x0483,PID:0x5720\n"
      "                   (optionally ,MI:01) or product\\serial (see list-ports)\n"
      "\n"
      "Several printers: update, test, clear and write-flash take --port more than once (and\n"
      "--ports-file FILE, one port a line, # starts a comment) and run the job on every\n"
      "printer at once, each line naming its port, with a summary at the end; the exit status\n"
      "is 0 when all succeeded, else the status the failed ones share, or 1.\n"
      "\n"
      "Options (the protocol options default to the window's values):\n"
      "  --start-baud N    baud rate the serial printer listens at (default 9600); both\n"
      "                    rates are refused for udp: and usb: ports\n"
      "  --update-baud N   baud rate for transfers (default 115200); update, read-flash and\n"
      "                    write-flash first switch a serial printer that starts slower\n"
      "  --pktsize N       data bytes per packet, 1 to 65535 (default 256; update asks the\n"
      "                    printer for the size it takes and uses that)\n"
      "  --pktcount N      packets per burst, 1 to 65535 (default 1; 8 over udp:)\n"
      "  --send-timeout MS write time-out of a request (default 60000)\n"
      "  --recv-timeout MS longest reply time-out of a request or burst (default 1100):\n"
      "                    the tool waits as long as the reply times measured on the line\n"
      "                    need (at least 100 ms), this long for the first request and once\n"
      "                    the printer stops answering\n"
      "  --retries N       attempts per request or burst, at least 1 (default 20)\n"
      "  --address A       read-flash: the first flash address\n"
      "  --length N        read-flash: the number of bytes, up to 1073741824\n"
      "  --cmd C           command code, 0 to 0xFFFF: of the read requests for read-flash\n"
      "                    (default 0x002C), of the data packets for write-flash (required)\n"
      "  --verify          update, write-flash: read the written data back (flash read\n"
      "                    requests, 0x002C) and compare it with the file; a difference ends\n"
      "                    with status 5\n"
      "  --verify-address A  update --verify: the flash address the printer keeps its\n"
      "                    program at (the download itself carries no flash address)\n"
      "  --strict          update: status 4 when the printer did not confirm the end\n"
      "  --json            one JSON object per line on stdout instead of the messages, for\n"
      "                    production lines: {\"event\": \"opened\"|\"progress\"|\"retry\"|\n"
      "                    \"waiting\"|\"message\"|\"warning\"|\"verify\"|\"result\", ...}; the\n"
      "                    last is the result with the exit status, the diagnosis, the\n"
      "                    duration, the attempts and damaged replies, and for update the\n"
      "                    file, its size, SHA-256 and the bytes per second\n"
      "  --verbose         every retry as a line of its own, and the library's diagnostic\n"
      "                    lines on stderr\n"
      "  --quiet           no messages and no progress on stdout; failures still on stderr\n"
      "  --version         show the tool's and the library's versions\n"
      "  -h, --help        show this text\n"
      "\n"
      "Update and write-flash refuse files that are not regular files (devices, FIFOs) before\n"
      "anything is opened; update shows the file's size and SHA-256 before it starts. When a\n"
      "job fails, the lines after the worker's messages (on stderr) say why and what to try.\n"
      "A job's first request gives up after 3 attempts when nothing at all came back, and at\n"
      "once when the network says nothing listens at a udp: address; a printer that answered\n"
      "keeps every attempt. A reply that arrives damaged is sent for again at once.\n"
      "When standard output is not a terminal, progress is printed at most once a second or\n"
      "once per 10 %; the last progress line of a transfer that completed is 100 %. After 5\n"
      "seconds without anything to show, a line says what the tool is waiting for. Texts that\n"
      "come from a printer or the network are printed with control characters and bytes that\n"
      "are not UTF-8 escaped (\\n, \\t, \\x1B).\n"
      "\n"
      "Numbers are decimal, or hexadecimal after 0x. An option takes its value as the next\n"
      "argument or after '=' (--port=serial:/dev/ttyS0); '--' ends the options. Relative file\n"
      "names are taken from the current folder.\n"
      "\n"
      "Exit status:\n"
      "  0  the job succeeded\n"
      "  1  the job failed: no reply, a transfer failed, a file could not be read or written;\n"
      "     a network command got no answer (discover: no printer) or was interrupted\n"
      "  2  usage error\n"
      "  3  the port could not be opened\n"
      "  4  update --strict: the image was sent but the printer did not confirm the end of\n"
      "     the download\n"
      "  5  --verify: the data read back differs from the file, or could not be read back\n"
      "  130  ended by SIGINT (Ctrl-C), 143  ended by SIGTERM; the port is closed first. A\n"
      "     second signal ends the program at once\n");
  return commands + NetUsageText() + ports;
}
