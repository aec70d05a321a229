// Failure messages show Qt values as text: QString in quotes with control characters escaped,
// lists element by element, byte arrays as hex.
#include <gtest/gtest.h>

#include <QStringList>

#include "support/QtPrintTo.h"

namespace {

TEST(QtPrintToTest, QtValuesPrintAsReadableText) {
  const struct {
    QString text;
    const char* printed;
  } cases[] = {
      {QStringLiteral("Open Port Success COM3"), "\"Open Port Success COM3\""},
      {QStringLiteral("a\nb\t\"c\"\\"), "\"a\\nb\\t\\\"c\\\"\\\\\""},
      {QStringLiteral("\x1b[2J"), "\"\\x1B[2J\""},
      {QString::fromUtf8("读取文件失败 café"), "\"读取文件失败 café\""},
      {QString(), "\"\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(testing::PrintToString(c.text), c.printed);
  EXPECT_EQ(testing::PrintToString(QStringList{"one", "two"}), "{ \"one\", \"two\" }");
  EXPECT_EQ(testing::PrintToString(QByteArray("\x01\xff", 2)), "2 bytes 01 ff");
  EXPECT_EQ(testing::PrintToString(QByteArray(20, 'A')),
            "20 bytes 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 ...");
}

}  // namespace
