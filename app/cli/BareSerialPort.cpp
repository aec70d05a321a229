/*
 * Tells from the spelling alone, without opening anything, whether a port text is a serial device
 * by itself.
 */
#include "BareSerialPort.h"

#include <QRegularExpression>

bool IsBareSerialPort(const QString& text) {
#ifdef _WIN32
  static const QRegularExpression windowsName(QStringLiteral("^(COM[0-9]+|\\\\\\\\\\.\\\\.+)$"),
                                              QRegularExpression::CaseInsensitiveOption);
  return windowsName.match(text).hasMatch();
#else
  return text.startsWith(QLatin1Char('/'));
#endif
}
