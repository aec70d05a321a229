// duskforge-cli's command line through the declarations of CliArguments.h: the global options
// taken out first as the program does, then the job parser (on what is left, and on the
// arguments as given), and the number parser on every argument. Beyond "no fault" it checks
// that
//  - taking the global options removes exactly those before "--" and keeps the rest in order;
//  - a usage error says what is wrong; parsing the same arguments again gives the same;
//  - a job that parses has its ports (the first one is `port`, several are tagged), text
//    fields that end inside their records, packet sizes and counts from 1 to 65535, a flash
//    read that ends inside the 32-bit address space, and absolute file names;
//  - a number that parses is at most its limit and is the digits given, and plain decimal
//    digits within the limit always parse.
// --ports-file names one of a few files the target writes itself, whatever the input says: the
// fuzzer must not read the machine's files (a device would never end).
//
// Input: the arguments after the program's name, one a line (none when the input is empty).
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CliArguments.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "cli_arguments_fuzz: %s\n", what);
  std::abort();
}

// Port lists in a scratch folder, made once and removed when the fuzzer ends: one with several
// ports and comments, an empty one, one with a line longer than any port field.
char scratch[] = "/tmp/cli_arguments_fuzz.XXXXXX";
constexpr int kPortsFiles = 3;

void RemoveScratch() {
  for (int i = 0; i < kPortsFiles; ++i)
    std::remove((std::string(scratch) + "/ports" + std::to_string(i)).c_str());
  rmdir(scratch);
}

const QStringList& PortsFiles() {
  static const QStringList files = [] {
    if (mkdtemp(scratch) == nullptr) Fail("cannot make a scratch folder");
    std::atexit(RemoveScratch);
    const std::string lines[kPortsFiles] = {
        "# printers\nserial:/dev/ttyS0\n\n  udp:198.51.100.7:5100  \nusb:lp0\n/dev/ttyUSB1\n", "",
        "serial:" + std::string(400, 'x') + "\n"};
    QStringList names;
    for (int i = 0; i < kPortsFiles; ++i) {
      const std::string name = std::string(scratch) + "/ports" + std::to_string(i);
      FILE* file = std::fopen(name.c_str(), "wb");
      if (file == nullptr ||
          std::fwrite(lines[i].data(), 1, lines[i].size(), file) != lines[i].size() ||
          std::fclose(file) != 0) {
        Fail("cannot write a ports file");
      }
      names << QString::fromStdString(name);
    }
    return names;
  }();
  return files;
}

// An argument that asks for the ports file, however it is spelt: "--ports-file[=X]" or with
// one dash.
bool NamesPortsFile(const QString& argument, int* equals) {
  *equals = argument.indexOf(QLatin1Char('='));
  QString name = *equals < 0 ? argument : argument.left(*equals);
  while (name.startsWith(QLatin1Char('-')))
    name.remove(0, 1);
  return name == QLatin1String("ports-file");
}

QStringList Arguments(const uint8_t* data, size_t size) {
  QStringList arguments{QStringLiteral("duskforge-cli")};
  if (size == 0) return arguments;
  const QList<QByteArray> lines =
      QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)).split('\n');
  for (const QByteArray& line : lines)
    arguments << QString::fromLocal8Bit(line);
  for (int i = 1; i < arguments.size(); ++i) {
    int equals = -1;
    if (!NamesPortsFile(arguments.at(i), &equals)) continue;
    const QString file = PortsFiles().at(static_cast<int>(qHash(arguments.at(i)) % kPortsFiles));
    if (equals >= 0) {
      arguments[i] = arguments.at(i).left(equals + 1) + file;
    } else if (i + 1 < arguments.size()) {
      arguments[++i] = file;
    }
  }
  return arguments;
}

bool IsGlobal(const QString& argument) {
  return argument == QLatin1String("--verbose") || argument == QLatin1String("--quiet") ||
         argument == QLatin1String("--version");
}

void CheckGlobalOptions(const QStringList& given, const QStringList& left,
                        const CliGlobalOptions& options) {
  QStringList expected;
  bool verbose = false, quiet = false, version = false, ended = false;
  for (int i = 0; i < given.size(); ++i) {
    const QString& argument = given.at(i);
    ended = ended || argument == QLatin1String("--");
    if (i > 0 && !ended && IsGlobal(argument)) {
      verbose = verbose || argument == QLatin1String("--verbose");
      quiet = quiet || argument == QLatin1String("--quiet");
      version = version || argument == QLatin1String("--version");
      continue;
    }
    expected << argument;
  }
  if (left != expected) Fail("global options taken out wrongly");
  if (options.verbose != verbose || options.quiet != quiet || options.version != version) {
    Fail("global options reported wrongly");
  }
}

bool EndsInside(const char (&field)[KTIOPortConfiguration::kTextSize]) {
  return std::memchr(field, 0, sizeof field) != nullptr;
}

void CheckPort(const KTIOPortConfiguration& port) {
  for (const auto* field :
       {&port.displayName, &port.serialPortName, &port.networkAddress, &port.usbName,
        &port.parallelPortName, &port.filePath, &port.btSppAddress, &port.btBleAddress}) {
    if (!EndsInside(*field)) Fail("port text without its end");
  }
  if (port.portType != kPortKindSerial && port.portType != kPortKindUdp &&
      port.portType != kPortKindUsb) {
    Fail("port of no kind");
  }
  if (port.portType == kPortKindSerial && port.baudrate <= 0) Fail("serial port without a rate");
  if (port.portType == kPortKindUdp && (port.udpPort < 1 || port.udpPort > 0xFFFF)) {
    Fail("UDP port out of range");
  }
}

void CheckJob(const CliJob& job) {
  if (job.ports.isEmpty()) Fail("job without a port");
  for (const KTIOPortConfiguration& port : job.ports)
    CheckPort(port);
  if (std::strcmp(job.port.displayName, job.ports.first().displayName) != 0 ||
      job.port.portType != job.ports.first().portType) {
    Fail("port is not the first of the ports");
  }
  if (job.tagPort != (job.ports.size() > 1)) Fail("several ports untagged, or one tagged");
  if (job.proto.pktsize < 1 || job.proto.pktsize > 0xFFFF || job.proto.pktcount < 1 ||
      job.proto.pktcount > 0xFFFF || job.proto.maxretry < 1) {
    Fail("protocol parameters out of range");
  }
  switch (job.command) {
    case CliCommand::Update:
      if (!QDir::isAbsolutePath(job.update.programFileName)) Fail("relative program file");
      break;
    case CliCommand::ReadFlash:
      if (uint64_t{job.read.address} + job.read.length > 0x100000000ull ||
          job.read.length > kCliLargestRead) {
        Fail("flash read past the address space");
      }
      if (!QDir::isAbsolutePath(job.outputPath)) Fail("relative output file");
      break;
    case CliCommand::WriteFlash:
      if (job.writes.isEmpty()) Fail("flash write without a region");
      for (const KTWriteFlashParameters& write : job.writes)
        if (!QDir::isAbsolutePath(write.fileName)) Fail("relative flash file");
      break;
    default:
      break;
  }
}

void CheckParse(const QStringList& arguments) {
  CliJob job, again;
  QString error, errorAgain;
  const ParseResult result = ParseCliArguments(arguments, &job, &error);
  if (ParseCliArguments(arguments, &again, &errorAgain) != result || errorAgain != error) {
    Fail("the same arguments parse differently");
  }
  if (result == ParseResult::UsageError && error.isEmpty()) Fail("usage error without a text");
  if (result == ParseResult::Run) CheckJob(job);
}

void CheckNumber(const QString& text) {
  for (const uint64_t max : {uint64_t{0}, uint64_t{0xFFFF}, uint64_t{UINT32_MAX}, UINT64_MAX}) {
    uint64_t value = 0;
    const bool parsed = ParseCliNumber(text, max, &value);
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    QString digits = hex ? text.mid(2) : text;
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
      digits.remove(0, 1);
    if (parsed) {
      if (value > max) Fail("number above its limit");
      if (QString::number(value, hex ? 16 : 10).compare(digits, Qt::CaseInsensitive) != 0) {
        Fail("number is not the digits given");
      }
    }
    bool decimal = !text.isEmpty() && digits.size() <= 19 && !hex;
    for (const QChar c : text)
      decimal = decimal && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (decimal && digits.toULongLong() <= max && !parsed) Fail("decimal number refused");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QStringList given = Arguments(data, size);
  QStringList left = given;
  const CliGlobalOptions options = TakeCliGlobalOptions(&left);
  CheckGlobalOptions(given, left, options);
  CheckParse(left);
  CheckParse(given);
  for (const QString& argument : given)
    CheckNumber(argument);
  return 0;
}
