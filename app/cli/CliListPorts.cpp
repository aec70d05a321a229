#include "CliListPorts.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <vector>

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
    std::vector<char> buffer(static_cast<size_t>(needed) + 1, '\0');
    int32_t nowNeeded = 0;
    const int32_t count = enumerate(buffer.data(), needed, &nowNeeded);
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

QStringList ListPortLines() {
  QStringList lines;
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
      lines << QLatin1String(list.kind) + QLatin1Char('\t') + name;
    }
  }
  return lines;
}

int RunListPorts(const QStringList& arguments) {
  const bool json = arguments.size() == 3 && arguments.at(2) == QLatin1String("--json");
  if (arguments.size() > 2 && !json) {
    std::fprintf(stderr,
                 "duskforge-cli: list-ports takes no argument '%s'\n"
                 "Try 'duskforge-cli --help' for more information.\n",
                 arguments.at(2).toLocal8Bit().constData());
    return kExitUsage;
  }
  const QStringList lines = ListPortLines();
  for (const QString& line : lines) {
    if (!json) {
      std::printf("%s\n", line.toLocal8Bit().constData());
      continue;
    }
    const QJsonObject port{{QStringLiteral("event"), QStringLiteral("port")},
                           {QStringLiteral("kind"), line.section(QLatin1Char('\t'), 0, 0)},
                           {QStringLiteral("name"), line.section(QLatin1Char('\t'), 1)}};
    std::printf("%s\n", QJsonDocument(port).toJson(QJsonDocument::Compact).constData());
  }
  if (json) {
    const QJsonObject result{{QStringLiteral("event"), QStringLiteral("result")},
                             {QStringLiteral("command"), QStringLiteral("list-ports")},
                             {QStringLiteral("ports"), static_cast<int>(lines.size())},
                             {QStringLiteral("exit"), kExitSuccess}};
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
  }
  std::fflush(stdout);
  return kExitSuccess;
}
