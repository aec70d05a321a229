// How GoogleTest shows Qt's texts in failure messages, the same in every Qt test: a QString as
// its text in quotes with control characters escaped (instead of a list of QChar bytes), a
// QByteArray as its size and first bytes in hex. Lists of them (QStringList, ...) are printed
// element by element with these. Include it in every test file that compares Qt values; the
// Qt test harnesses include it.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <ostream>
#include <string>

inline void PrintTo(const QString& text, std::ostream* out) {
  std::string shown;
  for (const char c : text.toStdString()) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      shown += '\\';
      shown += c;
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;  // UTF-8 as it is
    }
  }
  *out << '"' << shown << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
  *out << bytes.size() << " bytes " << bytes.left(16).toHex(' ').toStdString()
       << (bytes.size() > 16 ? " ..." : "");
}
