// The vendor/product and product/serial name forms.
#include <gtest/gtest.h>

#include "io/UsbNames.h"

namespace zorvane {
namespace {

// Parsing goes by position: a name must be exactly 21 characters, or 27 with the interface, and
// hold 0x plus four hexadecimal digits for each identifier and two decimal digits for the
// interface. So "xxx:0x0483;yyy:0x5720" parses, while MI:1 (26 characters) and MI:001 (28) do not.
// A name without an interface gives mi -1.
TEST(UsbNamesTest, VendorProductFormsParseByLengthAndNumberFields) {
  struct Case {
    const char* name;
    bool parses;
    int32_t vid, pid, mi;
  };
  const Case cases[] = {
      {"VID:0x0483,PID:0x5720", true, 0x0483, 0x5720, -1},
      {"VID:0x0483,PID:0x5720,MI:01", true, 0x0483, 0x5720, 1},
      {"VID:0xABCD,PID:0xef01,MI:12", true, 0xABCD, 0xEF01, 12},
      // Only the length and the number fields count.
      {"xxx:0x0483;yyy:0x5720", true, 0x0483, 0x5720, -1},
      {"VID:0X0483,PID:0X5720", true, 0x0483, 0x5720, -1},
      {"VID:0x483,PID:0x5720", false, 0, 0, 0},          // 20 characters
      {"VID:0x0483,PID:0x5720,MI:1", false, 0, 0, 0},    // 26 characters
      {"VID:0x0483,PID:0x5720,MI:001", false, 0, 0, 0},  // 28 characters
      {"VID:0x04G3,PID:0x5720", false, 0, 0, 0},         // not hexadecimal
      {"VID:1x0483,PID:0x5720", false, 0, 0, 0},         // no 0x
      {"VID:0x0483,PID:0x5720,MI:0a", false, 0, 0, 0},   // not decimal
      {"VID:0x0483,PID:0x-720", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VidPidName parsed;
    // No row expects -7, and -1 already means no interface, so a failed parse that wrote vid
    // before giving up would show here.
    parsed.vid = -7;
    ASSERT_EQ(ParseVidPidName(c.name, parsed), c.parses);
    if (!c.parses) {
      EXPECT_EQ(parsed.vid, -7);  // untouched
      continue;
    }
    EXPECT_EQ(parsed.vid, c.vid);
    EXPECT_EQ(parsed.pid, c.pid);
    EXPECT_EQ(parsed.mi, c.mi);
  }
}

// An interface of -1 leaves the MI part out, while 0 is a real interface and is written as MI:00.
TEST(UsbNamesTest, VendorProductNamesAreUpperCaseWithTwoDigitInterface) {
  EXPECT_EQ(FormatVidPidName(0x0fe6, 0x811e, -1), "VID:0x0FE6,PID:0x811E");
  EXPECT_EQ(FormatVidPidName(0xabcd, 0x00ef, 1), "VID:0xABCD,PID:0x00EF,MI:01");
  EXPECT_EQ(FormatVidPidName(0, 0, 0), "VID:0x0000,PID:0x0000,MI:00");
  EXPECT_EQ(FormatVidPidName(0x0483, 0x5720, -1).size(), kVidPidNameLength);
  EXPECT_EQ(FormatVidPidName(0x0483, 0x5720, 7).size(), kVidPidMiNameLength);
  // What is produced parses back.
  VidPidName parsed;
  ASSERT_TRUE(ParseVidPidName(FormatVidPidName(0xfedc, 0xba98, 42), parsed));
  EXPECT_EQ(parsed.vid, 0xfedc);
  EXPECT_EQ(parsed.pid, 0xba98);
  EXPECT_EQ(parsed.mi, 42);
}

// The backslash stays even when the serial number is empty, and the interface suffix follows the
// serial number.
TEST(UsbNamesTest, ProductSerialNames) {
  EXPECT_EQ(ProductSerialName("Printer", "0123", -1), "Printer\\0123");
  EXPECT_EQ(ProductSerialName("Printer", "0123", 1), "Printer\\0123,MI:01");
  EXPECT_EQ(ProductSerialName("Printer", "", -1), "Printer\\");
}

// Tabs separate the fields, so a tab inside a device string would shift the later ones. Each
// control character becomes one space and nothing is trimmed: "S1\r" comes out as "S1 ".
TEST(UsbNamesTest, PrinterDetailsAreSixTabSeparatedFieldsWithTheDevicesControlsAsSpaces) {
  UsbPrinterDetails details;
  details.productSerialName = "Receipt\tPrinter\\S1,MI:02";
  details.vid = 0x0fe6;
  details.pid = 0x811e;
  details.mi = 2;
  details.manufacturer = "Dusk\nforge";
  details.product = "Receipt\tPrinter";
  details.serial = "S1\r";
  details.devicePath = "\\\\?\\usb#vid_0fe6&pid_811e&mi_02";
  EXPECT_EQ(FormatUsbPrinterDetails(details),
            "Receipt Printer\\S1,MI:02\tVID:0x0FE6,PID:0x811E,MI:02\tDusk forge\tReceipt "
            "Printer\tS1 \t\\\\?\\usb#vid_0fe6&pid_811e&mi_02");
}

}  // namespace
}  // namespace zorvane
