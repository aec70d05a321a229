#include "NetCommands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "CliArguments.h"
#include "CliOptionParser.h"
#include "CliRunner.h"
#include "Console.h"
#include "PrintableText.h"
#include "StopRequests.h"
#include "zorvane/zorvane.h"

namespace {

constexpr const char* kBroadcastAddress = "255.255.255.255";
constexpr int32_t kSettingPort = 3289;
constexpr uint32_t kDefaultDiscoverMs = 3000;
constexpr uint32_t kDefaultAnswerWaitMs = 500;
constexpr uint32_t kDefaultTotalMs = 5000;
constexpr uint32_t kDefaultAirKissMs = 60000;
// Counted in bytes of UTF-8, not in characters.
constexpr int kLongestName = 127;

// ---- arguments ---------------------------------------------------------------------------------

struct NetArguments {
  QString command;
  QStringList positional;
  QMap<QString, QString> options;  // "--dhcp" has the value "1"
};

// Each command's options; `true` marks a flag.
const QMap<QString, QList<CliOptionSpec>>& OptionsOf() {
  static const QMap<QString, QList<CliOptionSpec>> options = {
      {"discover", {{"--timeout", false}, {"--json", true}}},
      {"set-ip", {{"--dhcp", true}, {"--local", false}, {"--wait", false}, {"--total", false}}},
      {"set-name", {{"--local", false}, {"--wait", false}, {"--total", false}}},
      {"confirm", {{"--local", false}, {"--wait", false}, {"--total", false}}},
      {"airkiss", {{"--timeout", false}}},
  };
  return options;
}

// The result is always false, so that a check can report and fail in one statement.
bool Fail(const QString& message) {
  std::fprintf(stderr, "duskforge-cli: %s\nTry 'duskforge-cli --help' for more information.\n",
               message.toLocal8Bit().constData());
  return false;
}

int Usage(const QString& message) {
  Fail(message);
  return kExitUsage;
}

bool ParseNet(const QStringList& arguments, NetArguments* out) {
  out->command = arguments.at(1);
  CliParsedOptions given;
  QString name;
  const CliOptionError parsed =
      ParseCliOptions(arguments.mid(1), OptionsOf().value(out->command), &given, &name);
  // Every command has options of its own: one that is not its own is named as such.
  if (parsed == CliOptionError::Unknown) {
    return Fail(QStringLiteral("%1 is not an option of %2").arg(name, out->command));
  }
  if (parsed != CliOptionError::None) return Fail(CliOptionErrorText(parsed, name));
  for (const QString& option : given.names)
    out->options.insert(option, given.values.value(option).last());
  out->positional = given.positional;
  return true;
}

bool Milliseconds(const NetArguments& args, const QString& option, uint32_t fallback,
                  uint32_t* value) {
  if (!args.options.contains(option)) {
    *value = fallback;
    return true;
  }
  uint64_t number = 0;
  // The upper limit is the largest uint32_t, so the cast below cannot lose digits. On failure
  // `value` is left as it was.
  if (!ParseCliNumber(args.options.value(option), 0xFFFFFFFFu, &number)) {
    return Fail(QStringLiteral("%1: '%2' is not a number of milliseconds")
                    .arg(option, args.options.value(option)));
  }
  *value = static_cast<uint32_t>(number);
  return true;
}

// Six groups of two hexadecimal digits separated by '-' or ':'.
bool IsMac(const QString& text) {
  // Six pairs of digits and five separators make 17 characters. The separators are at 2, 5, 8, 11
  // and 14, the positions that leave 2 when divided by 3; the two kinds may be mixed.
  if (text.size() != 17) return false;
  for (int i = 0; i < 17; ++i) {
    const QChar c = text.at(i);
    if (i % 3 == 2) {
      if (c != QLatin1Char('-') && c != QLatin1Char(':')) return false;
    } else if (!(c.isDigit() ||
                 (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))) {
      return false;
    }
  }
  return true;
}

bool IsIPv4(const QString& text) {
  // split() keeps empty parts, so "1..2.3" also yields four parts and is turned down by the checks
  // below.
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() != 4) return false;
  for (const QString& part : parts) {
    bool ok = false;
    const int value = part.toInt(&ok, 10);
    // The first character must be a digit because toInt() would accept a sign, as in "+1". Base 10
    // is given explicitly, so "010" means 10 and is not read as octal. isEmpty() has to come
    // before at(0).
    if (!ok || part.isEmpty() || part.size() > 3 || value < 0 || value > 255 ||
        !part.at(0).isDigit()) {
      return false;
    }
  }
  return true;
}

// ---- commands ----------------------------------------------------------------------------------

// One printer answers every round and in both packet families; the second family carries no
// name (its answers name the printer by its address). A printer is its local address, MAC and
// address; its name is the first real one heard.
struct Discovered {
  using Key = std::tuple<std::string, std::string, std::string>;
  // Taken in OnPrinterFound() for both containers. PrintDiscovered() takes no lock, so it must run
  // after the search has returned.
  std::mutex mutex;
  // The map sorts by key; this list keeps the order in which the printers were first heard.
  std::vector<Key> order;
  std::map<Key, std::string> names;
};

void OnPrinterFound(const char* local, const char* mac, const char* ip, const char* name,
                    void* data) {
  auto* discovered = static_cast<Discovered*>(data);
  std::lock_guard<std::mutex> lock(discovered->mutex);
  // The fields are copied into strings of our own, with null turned into an empty one, so nothing
  // here depends on how long the library keeps its buffers.
  const Discovered::Key key(local ? local : "", mac ? mac : "", ip ? ip : "");
  const std::string heard = name ? name : "";
  const auto found = discovered->names.find(key);
  // A printer heard first under its own address and later as "Office" is listed once, as "Office".
  // If it then answers as "Store", the name stays, because the stored one no longer equals the
  // address.
  if (found == discovered->names.end()) {
    discovered->order.push_back(key);
    discovered->names.emplace(key, heard);
  } else if (found->second == std::get<2>(key) && heard != std::get<2>(key)) {
    found->second = heard;  // a real name replaces the address standing in for one
  }
}

// A field of an answer as it may be printed: the printer chose its bytes, so a tab, a line end,
// an escape sequence or a byte that is not UTF-8 is shown escaped and can neither forge a line
// nor reach the terminal.
std::string Printable(const std::string& field) {
  return PrintableText(QByteArray(field.data(), static_cast<int>(field.size())))
      .toUtf8()
      .toStdString();
}

// --json: one object a printer, {"event": "printer", "local", "mac", "address", "name"}, then
// {"event": "result", "printers": N, "exit": status}.
void PrintJsonLine(const QJsonObject& object) {
  const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
  std::fflush(stdout);
}

void PrintDiscoveredJson(const Discovered& discovered, int status, const QString& diagnosis) {
  for (const Discovered::Key& key : discovered.order) {
    PrintJsonLine(
        {{QStringLiteral("event"), QStringLiteral("printer")},
         {QStringLiteral("local"), QString::fromStdString(Printable(std::get<0>(key)))},
         {QStringLiteral("mac"), QString::fromStdString(Printable(std::get<1>(key)))},
         {QStringLiteral("address"), QString::fromStdString(Printable(std::get<2>(key)))},
         {QStringLiteral("name"), QString::fromStdString(Printable(discovered.names.at(key)))}});
  }
  PrintJsonLine(
      {{QStringLiteral("event"), QStringLiteral("result")},
       {QStringLiteral("command"), QStringLiteral("discover")},
       {QStringLiteral("printers"), static_cast<int>(discovered.order.size())},
       {QStringLiteral("exit"), status},
       {QStringLiteral("diagnosis"), diagnosis.isEmpty() ? QJsonArray() : QJsonArray{diagnosis}}});
}

void PrintDiscovered(const Discovered& discovered) {
  for (const Discovered::Key& key : discovered.order) {
    // Printable() returns temporaries, which live until printf() has returned, so their c_str()
    // pointers hold for this call only. Tabs inside a field are escaped, which leaves exactly
    // three separators per line.
    std::printf("%s\t%s\t%s\t%s\n", Printable(std::get<0>(key)).c_str(),
                Printable(std::get<1>(key)).c_str(), Printable(std::get<2>(key)).c_str(),
                Printable(discovered.names.at(key)).c_str());
  }
  std::fflush(stdout);
}

int Discover(const NetArguments& args) {
  uint32_t timeout = 0;
  if (!args.positional.isEmpty()) {
    Fail(QStringLiteral("discover takes no argument '%1'").arg(args.positional.first()));
    return kExitUsage;
  }
  if (!Milliseconds(args, QStringLiteral("--timeout"), kDefaultDiscoverMs, &timeout)) {
    return kExitUsage;
  }
  const bool json = args.options.contains(QStringLiteral("--json"));
  int32_t cancel = 0;
  Discovered discovered;
  {
    StopRequests stops([&cancel](int) { __atomic_store_n(&cancel, 1, __ATOMIC_RELEASE); });
    RB_Port_EnumNetPrinter(timeout, &cancel, &OnPrinterFound, &discovered);
    if (stops.Stopped()) {
      std::fputs("duskforge-cli: interrupted\n", stderr);
      if (json) PrintDiscoveredJson(discovered, kExitJobFailed, QStringLiteral("interrupted"));
      return kExitJobFailed;
    }
  }
  if (discovered.order.empty()) {
    std::fputs("duskforge-cli: no printer answered\n", stderr);
    if (json)
      PrintDiscoveredJson(discovered, kExitJobFailed, QStringLiteral("no printer answered"));
    return kExitJobFailed;
  }
  if (json) {
    PrintDiscoveredJson(discovered, kExitSuccess, QString());
  } else {
    PrintDiscovered(discovered);
  }
  return kExitSuccess;
}

// The options every setting command shares.
struct SettingOptions {
  QByteArray local;
  uint32_t wait = kDefaultAnswerWaitMs;
  uint32_t total = kDefaultTotalMs;
};

bool ReadSettingOptions(const NetArguments& args, SettingOptions* options) {
  if (args.options.contains(QStringLiteral("--local"))) {
    const QString local = args.options.value(QStringLiteral("--local"));
    if (!IsIPv4(local))
      return Fail(QStringLiteral("--local: '%1' is not an IPv4 address").arg(local));
    options->local = local.toLatin1();
  }
  // The && stops at the first bad value, so only one error is printed.
  return Milliseconds(args, QStringLiteral("--wait"), kDefaultAnswerWaitMs, &options->wait) &&
         Milliseconds(args, QStringLiteral("--total"), kDefaultTotalMs, &options->total);
}

bool CheckCount(const NetArguments& args, int count, const char* names) {
  // Has to run before the commands take positional arguments by index, which is why it comes first
  // in their conditions.
  if (args.positional.size() == count) return true;
  return Fail(QStringLiteral("%1 needs %2").arg(args.command, QLatin1String(names)));
}

int SettingResult(int result, const QString& mac, const SettingOptions& options, const char* what) {
  // Only 1 counts as an answer; any other result is reported as none. The time shown is the limit
  // for the whole command, not the wait between two sendings.
  if (result == 1) {
    std::printf("%s: the printer %s answered\n", what, mac.toLatin1().constData());
    return kExitSuccess;
  }
  std::fprintf(stderr, "duskforge-cli: %s: no answer from the printer %s within %u ms\n", what,
               mac.toLatin1().constData(), options.total);
  return kExitJobFailed;
}

int SetIp(const NetArguments& args) {
  SettingOptions options;
  if (!CheckCount(args, 4, "MAC ADDRESS MASK GATEWAY") || !ReadSettingOptions(args, &options)) {
    return kExitUsage;
  }
  const QString mac = args.positional.at(0);
  if (!IsMac(mac)) return Usage(QStringLiteral("MAC: '%1' is not a MAC address").arg(mac));
  // All three addresses are required and checked even with --dhcp, because the call below passes
  // them in either mode.
  for (int i = 1; i < 4; ++i) {
    if (!IsIPv4(args.positional.at(i))) {
      Fail(QStringLiteral("'%1' is not an IPv4 address").arg(args.positional.at(i)));
      return kExitUsage;
    }
  }
  const int mode = args.options.contains(QStringLiteral("--dhcp")) ? 1 : 0;
  // The converted strings are temporaries that live until the call returns; their pointers must
  // not be kept in variables beforehand.
  const int result = RB_UDPBroadcast_ConfigIP(
      options.local.constData(), 0, kBroadcastAddress, kSettingPort, mac.toLatin1().constData(),
      mode, args.positional.at(1).toLatin1().constData(),
      args.positional.at(2).toLatin1().constData(), args.positional.at(3).toLatin1().constData(),
      options.wait, options.total);
  return SettingResult(result, mac, options, "set-ip");
}

int SetName(const NetArguments& args) {
  SettingOptions options;
  if (!CheckCount(args, 2, "MAC NAME") || !ReadSettingOptions(args, &options)) return kExitUsage;
  const QString mac = args.positional.at(0);
  if (!IsMac(mac)) return Usage(QStringLiteral("MAC: '%1' is not a MAC address").arg(mac));
  const QByteArray name = args.positional.at(1).toUtf8();
  // Measured after the conversion to UTF-8: a name of four characters with one umlaut has five
  // bytes.
  if (name.isEmpty() || name.size() > kLongestName) {
    Fail(QStringLiteral("NAME must have 1 to %1 bytes").arg(kLongestName));
    return kExitUsage;
  }
  const int result = RB_UDPBroadcast_ConfigName(options.local.constData(), 0, kBroadcastAddress,
                                                kSettingPort, mac.toLatin1().constData(),
                                                name.constData(), options.wait, options.total);
  return SettingResult(result, mac, options, "set-name");
}

int Confirm(const NetArguments& args) {
  SettingOptions options;
  if (!CheckCount(args, 1, "MAC") || !ReadSettingOptions(args, &options)) return kExitUsage;
  const QString mac = args.positional.at(0);
  if (!IsMac(mac)) return Usage(QStringLiteral("MAC: '%1' is not a MAC address").arg(mac));
  // Carries only the MAC and no settings, so it relies on an earlier command having given the
  // printer its configuration.
  const int result = RB_UDPBroadcast_ConfirmConfiguration(
      options.local.constData(), 0, kBroadcastAddress, kSettingPort, mac.toLatin1().constData(),
      options.wait, options.total);
  return SettingResult(result, mac, options, "confirm");
}

// The password comes from the first line of standard input, never from the command line where
// other users could see it; a terminal does not echo it.
bool ReadPassword(std::string* password) {
  const HiddenInput hidden;
  if (hidden.Terminal()) std::fputs("Wi-Fi password (empty for none): ", stderr);
  const bool ok = static_cast<bool>(std::getline(std::cin, *password)) || std::cin.eof();
  if (hidden.Terminal()) std::fputs("\n", stderr);
  if (!password->empty() && password->back() == '\r') password->pop_back();
  return ok;
}

int AirKiss(const NetArguments& args) {
  uint32_t timeout = 0;
  if (!CheckCount(args, 1, "SSID") ||
      !Milliseconds(args, QStringLiteral("--timeout"), kDefaultAirKissMs, &timeout)) {
    return kExitUsage;
  }
  const QByteArray ssid = args.positional.at(0).toUtf8();
  if (ssid.isEmpty() || ssid.size() > 32) {
    Fail(QStringLiteral("SSID must have 1 to 32 bytes"));
    return kExitUsage;
  }
  std::string password;
  if (!ReadPassword(&password)) {
    std::fputs("duskforge-cli: cannot read the password from standard input\n", stderr);
    return kExitUsage;
  }
  if (password.size() > 64) {
    Fail(QStringLiteral("the password must have at most 64 bytes"));
    return kExitUsage;
  }
  int result = 0;
  bool interrupted = false;
  {
    StopRequests stops([](int) { RB_Airkiss_CancelConfig(); });
    result = RB_Airkiss_ConfigWireless(ssid.constData(), password.c_str(), timeout);
    interrupted = stops.Stopped();
  }
  std::fill(password.begin(), password.end(), '\0');
  if (result == 1) {
    std::printf("airkiss: the device received the network '%s'\n",
                PrintableText(ssid).toUtf8().constData());
    return kExitSuccess;
  }
  if (interrupted) {
    std::fputs("duskforge-cli: interrupted\n", stderr);
  } else {
    std::fprintf(stderr, "duskforge-cli: airkiss: no device answered within %u ms\n", timeout);
  }
  return kExitJobFailed;
}

}  // namespace

bool IsNetCommand(const QString& name) {
  return OptionsOf().contains(name);
}

int RunNetCommand(const QStringList& arguments) {
  for (const QString& argument : arguments.mid(2)) {
    if (argument == QLatin1String("--")) break;
    if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
      std::fputs(CliUsageText().toLocal8Bit().constData(), stdout);
      return kExitSuccess;
    }
  }
  NetArguments args;
  if (arguments.size() < 2 || !ParseNet(arguments, &args)) return kExitUsage;
  if (args.command == QLatin1String("discover")) return Discover(args);
  if (args.command == QLatin1String("set-ip")) return SetIp(args);
  if (args.command == QLatin1String("set-name")) return SetName(args);
  if (args.command == QLatin1String("confirm")) return Confirm(args);
  return AirKiss(args);
}
