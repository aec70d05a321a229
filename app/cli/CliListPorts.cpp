/*
 * Asks the RB_Port functions for their lists of ports and prints them as text lines or JSON
 * events. Names() turns one list into strings; ListPorts() runs it over the serial, parallel and
 * USB lists and then over the detailed USB one, and RunListPorts() checks its arguments before it
 * prints anything. No state is kept between calls, so each call of ListPorts() enumerates afresh.
 */
#include "CliListPorts.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <vector>

#include "CliOptionParser.h"
#include "CliRunner.h"
#include "PortList.h"
#include "zorvane/zorvane.h"

namespace {

using EnumFunction = int32_t (*)(char*, int32_t, int32_t*);

// The names of one list export. The list can grow between the size query and the call, so a
// short answer is asked again with the larger size, a few times at most.
QStringList Names(EnumFunction enumerate) {
  int32_t needed = 0;
  enumerate(nullptr, 0, &needed);
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (needed <= 0) return {};
    // The buffer is zeroed and one byte longer than the size passed on, so the text still ends in
    // a zero byte when the call fills everything it was offered.
    std::vector<char> buffer(static_cast<size_t>(needed) + 1, '\0');
    int32_t nowNeeded = 0;
    const int32_t count = enumerate(buffer.data(), needed, &nowNeeded);
    // Had the first query said 40 and this call says 52, the next round allocates 53 bytes and
    // asks again. A list that outgrows its buffer in all four rounds comes back empty, not cut
    // short.
    if (nowNeeded > needed) {
      needed = nowNeeded;
      continue;
    }
    QStringList names;
    for (const QByteArray& name : PortListNames(buffer.data(), buffer.size(), count))
      names << QString::fromLocal8Bit(name);
    return names;
  }
  return {};
}

}  // namespace

std::vector<ListedPort> ListPorts() {
  std::vector<ListedPort> ports;
  const struct {
    const char* kind;
    EnumFunction enumerate;
  } lists[] = {
      {"serial", &RB_Port_EnumCom},
      {"parallel", &RB_Port_EnumLpt},
      {"usb", &RB_Port_EnumUsb},
  };
  for (const auto& list : lists) {
    for (const QString& name : Names(list.enumerate)) {
      ListedPort port;
      port.kind = QLatin1String(list.kind);
      port.name = name;
      ports.push_back(port);
    }
  }
  // A USB printer's own strings: what tells two printers of one model apart.
  for (const QString& entry : Names(&RB_Port_EnumUsbPrinters)) {
    const QStringList field = entry.split(QLatin1Char('\t'));
    // An entry is six fields separated by tabs, told apart by position alone: name, vendor and
    // product ids, manufacturer, product, serial, path. An entry with another count is dropped,
    // and the indexes below rely on that.
    if (field.size() != 6) continue;
    ListedPort port;
    port.kind = QStringLiteral("usb");
    port.name = field[0];
    port.vidPid = field[1];
    port.manufacturer = field[2];
    port.product = field[3];
    port.serial = field[4];
    port.path = field[5];
    ports.push_back(port);
  }
  return ports;
}

QStringList ListPortLines() {
  QStringList lines;
  for (const ListedPort& port : ListPorts()) {
    QString line = port.kind + QLatin1Char('\t') + port.name;
    // The product is filled in only from the detailed USB list, so it decides whether the extra
    // column appears. Without a manufacturer the product stands alone, with no leading blank.
    if (!port.product.isEmpty()) {
      const QString maker =
          port.manufacturer.isEmpty() ? port.product : port.manufacturer + ' ' + port.product;
      line += QStringLiteral("\t%1, serial %2, %3, %4")
                  .arg(maker, port.serial.isEmpty() ? QStringLiteral("none") : port.serial,
                       port.vidPid, port.path);
    }
    lines << line;
  }
  return lines;
}

int RunListPorts(const QStringList& arguments) {
  CliParsedOptions given;
  QString name;
  // mid(1) leaves "list-ports" in the first place, which ParseCliOptions skips as it would a
  // program's name.
  const CliOptionError parsed =
      ParseCliOptions(arguments.mid(1), {{"--json", true}}, &given, &name);
  QString problem = CliOptionErrorText(parsed, name);
  // An unknown option and a stray positional argument get the same wording, which replaces the
  // general text for the unknown option. A value given to --json keeps the general message.
  if (parsed == CliOptionError::Unknown ||
      (parsed == CliOptionError::None && !given.positional.isEmpty())) {
    problem = QStringLiteral("list-ports takes no argument '%1'")
                  .arg(parsed == CliOptionError::Unknown ? name : given.positional.first());
  }
  if (!problem.isEmpty()) {
    std::fprintf(stderr, "duskforge-cli: %s\nTry 'duskforge-cli --help' for more information.\n",
                 problem.toLocal8Bit().constData());
    return kExitUsage;
  }
  const bool json = given.names.contains(QStringLiteral("--json"));
  const std::vector<ListedPort> ports = ListPorts();
  const QStringList lines = ListPortLines();
  for (size_t i = 0; i < ports.size(); ++i) {
    if (!json) {
      std::printf("%s\n", lines.at(static_cast<int>(i)).toLocal8Bit().constData());
      continue;
    }
    const ListedPort& listed = ports[i];
    QJsonObject port{{QStringLiteral("event"), QStringLiteral("port")},
                     {QStringLiteral("kind"), listed.kind},
                     {QStringLiteral("name"), listed.name}};
    if (!listed.product.isEmpty()) {
      port.insert(QStringLiteral("manufacturer"), listed.manufacturer);
      port.insert(QStringLiteral("product"), listed.product);
      port.insert(QStringLiteral("serial"), listed.serial);
      port.insert(QStringLiteral("vid_pid"), listed.vidPid);
      port.insert(QStringLiteral("path"), listed.path);
    }
    std::printf("%s\n", QJsonDocument(port).toJson(QJsonDocument::Compact).constData());
  }
  // The closing event tells a reader of the JSON that the list is complete and how many port
  // events came before it, also when there were none.
  if (json) {
    const QJsonObject result{{QStringLiteral("event"), QStringLiteral("result")},
                             {QStringLiteral("command"), QStringLiteral("list-ports")},
                             {QStringLiteral("ports"), static_cast<int>(ports.size())},
                             {QStringLiteral("exit"), kExitSuccess}};
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
  }
  std::fflush(stdout);
  return kExitSuccess;
}
