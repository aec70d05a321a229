// duskforge-cli's commands split their arguments with QCommandLineParser, through this one
// wrapper: an option is "--name VALUE" or "--name=VALUE", "--" ends the options, "-" alone is
// positional. What is wrong comes back as a kind and the argument as the user wrote it, so
// that each command words its own message.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct CliOptionSpec {
  const char* name;  // "--port"
  bool flag;         // takes no value
};

struct CliParsedOptions {
  QStringList names;                  // "--port", in the order given, repeated ones again
  QMap<QString, QStringList> values;  // every value of an option, in order ("1" for a flag)
  QStringList positional;
};

enum class CliOptionError { None, Unknown, MissingValue, UnexpectedValue };

// Parses `arguments` (the first is skipped, as a program's name) against `specs`. On an
// error, `given` is the option as written ("-v", "--json", "--port").
CliOptionError ParseCliOptions(const QStringList& arguments, const QList<CliOptionSpec>& specs,
                               CliParsedOptions* parsed, QString* given);

// The message for an error of ParseCliOptions: "unknown option '-v'", "--port needs a value",
// "--json takes no value".
QString CliOptionErrorText(CliOptionError error, const QString& given);
