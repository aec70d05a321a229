// Text that came from a printer or the network, made safe to print on a terminal or show in a
// window: a printer's name or identification may hold line ends, tabs, escape sequences (which
// a terminal obeys: clearing the screen, setting the title) or bytes that are not UTF-8. Each
// such character is written as a visible escape instead, so one printer can neither forge an
// output line nor reach the terminal.
#pragma once

#include <QByteArray>
#include <QString>

// `bytes` read as UTF-8, with every control character and every byte that is not part of a
// valid UTF-8 sequence escaped: "\n", "\r", "\t", other C0 controls and DEL as "\xNN",
// invalid bytes as "\xNN", C1 controls and the line and paragraph separators as "\uNNNN".
// Printable text, backslashes included, is left as it is.
QString PrintableText(const QByteArray& bytes);

// The same for text already decoded: its control characters escaped.
QString PrintableText(const QString& text);
