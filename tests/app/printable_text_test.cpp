// Texts from printers and the network as the tools print them: control characters and bytes
// that are not UTF-8 become visible escapes, everything printable stays as it is.
#include <gtest/gtest.h>

#include "PrintableText.h"
#include "WorkerHarness.h"

namespace duskforge::test {
namespace {

// The table exercises the overload that takes raw bytes, so decoding and escaping are tested
// together. EXPECT_EQ lets the loop go on after a mismatch, and the trace names the row that
// failed.
TEST(PrintableTextTest, ControlCharactersAndInvalidBytesAreEscaped) {
  struct Case {
    const char* what;
    // A NUL gets into the array only with an explicit length, as in the row of 4 bytes; built from
    // a bare literal, the array would end at the NUL.
    QByteArray bytes;
    QString printed;
  };
  const Case cases[] = {
      {"plain ASCII", "Front desk", "Front desk"},
      {"UTF-8 letters and symbols", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x96\xA8",
       QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x96\xA8")},
      {"a backslash stays", "C:\\fw", "C:\\fw"},
      {"line ends that would forge a line", "a\nb\r\nc", "a\\nb\\r\\nc"},
      {"tabs that would shift columns", "a\tb", "a\\tb"},
      {"clear screen", "\x1B[2Jx", "\\x1B[2Jx"},
      {"terminal title (OSC, BEL)", "\x1B]0;pwned\x07", "\\x1B]0;pwned\\x07"},
      {"OSC ended by ST", "\x1B]2;t\x1B\\", "\\x1B]2;t\\x1B\\"},
      {"NUL and DEL", QByteArray("a\0b\x7F", 4), "a\\x00b\\x7F"},
      {"C1 control CSI (U+009B)",
       "\xC2\x9B"
       "2J",
       "\\u009B2J"},
      {"line separator",
       "a\xE2\x80\xA8"
       "b",
       "a\\u2028b"},
      {"bytes that are no UTF-8", "\xFF\xFEok", "\\xFF\\xFEok"},
      {"a sequence cut short", "x\xE2\x82", "x\\xE2\\x82"},
      {"an overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
      {"an encoded surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PrintableText(c.bytes), c.printed);
  }
}

// This is the overload for text that is already decoded, so there are no invalid bytes to show
// here.
TEST(PrintableTextTest, DecodedTextHasItsControlCharactersEscaped) {
  EXPECT_EQ(PrintableText(QStringLiteral("Kitchen\n\x1B[31m")), "Kitchen\\n\\x1B[31m");
  EXPECT_EQ(PrintableText(QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                            "e")),
            QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                              "e"));
  // Escaping twice changes nothing more: escapes are printable.
  const QString once = PrintableText(QByteArray("a\tb\xFF"));
  // This holds because a backslash passes unchanged: the \t made from the tab is not doubled on
  // the second pass.
  EXPECT_EQ(PrintableText(once), once);
}

}  // namespace
}  // namespace duskforge::test
