/*
 * Splits a command's arguments with QCommandLineParser and reports what is wrong as a kind plus
 * the option as typed. The specs are registered first; when parsing fails, the raw arguments are
 * searched again, because the parser reports names without their dashes. On success the results
 * are copied out under their full "--name" form.
 */
#include "CliOptionParser.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {

// The option part of an argument: "--name" of "--name=value".
QString NamePart(const QString& argument) {
  return argument.section(QLatin1Char('='), 0, 0);
}

// The arguments before "--", where options may stand.
QStringList OptionArea(const QStringList& arguments) {
  const int end = arguments.indexOf(QStringLiteral("--"));
  // The first argument is left out as well: for "prog", "--json", "--", "x" the end is 2, and
  // mid(1, 1) yields just "--json".
  return end < 0 ? arguments.mid(1) : arguments.mid(1, end - 1);
}

}  // namespace

CliOptionError ParseCliOptions(const QStringList& arguments, const QList<CliOptionSpec>& specs,
                               CliParsedOptions* parsed, QString* given) {
  QCommandLineParser parser;
  // "-v" is one unknown option, never the letter v among others.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  for (const CliOptionSpec& spec : specs) {
    const QString name = QString::fromLatin1(spec.name).mid(2);
    parser.addOption(spec.flag ? QCommandLineOption(name)
                               : QCommandLineOption(name, QString(), QStringLiteral("value")));
  }
  if (!parser.parse(arguments)) {
    const QStringList area = OptionArea(arguments);
    // QCommandLineParser's own messages are translated sentences; its lists say what failed.
    if (!parser.unknownOptionNames().isEmpty()) {
      // The parser reports "v" for both "-v" and "--v", so the arguments are searched for the
      // spelling the user chose. The two-dash form set first stays if none matches.
      const QString unknown = parser.unknownOptionNames().first();
      *given = QStringLiteral("--") + unknown;
      for (const QString& argument : area) {
        const QString name = NamePart(argument);
        if (name == QStringLiteral("--") + unknown || name == QStringLiteral("-") + unknown) {
          *given = name;
          break;
        }
      }
      return CliOptionError::Unknown;
    }
    for (const QString& argument : area) {
      for (const CliOptionSpec& spec : specs) {
        // Unknown names are ruled out by now, so a flag written with an equals sign, such as
        // "--json=1", is the next cause to look for.
        if (spec.flag && argument.startsWith(QLatin1String(spec.name) + QLatin1Char('='))) {
          *given = QLatin1String(spec.name);
          return CliOptionError::UnexpectedValue;
        }
      }
    }
    // A value is missing only after the last argument.
    *given = NamePart(arguments.last());
    return CliOptionError::MissingValue;
  }
  for (const QString& name : parser.optionNames()) {
    const QString option = QStringLiteral("--") + name;
    parsed->names << option;
    // A flag is set but has no values, so it gets "1" and a lookup in the map finds something. For
    // an option given twice, both rounds store the same complete list.
    parsed->values[option] = parser.isSet(name) && parser.values(name).isEmpty()
                                 ? QStringList{QStringLiteral("1")}
                                 : parser.values(name);
  }
  parsed->positional = parser.positionalArguments();
  return CliOptionError::None;
}

QString CliOptionErrorText(CliOptionError error, const QString& given) {
  switch (error) {
    case CliOptionError::Unknown:
      return QStringLiteral("unknown option '%1'").arg(given);
    case CliOptionError::MissingValue:
      return QStringLiteral("%1 needs a value").arg(given);
    case CliOptionError::UnexpectedValue:
      return QStringLiteral("%1 takes no value").arg(given);
    case CliOptionError::None:
      break;
  }
  return QString();
}
