// The window's slots: the port lists and the press that refreshes them, the records an update
// is started with, the program path it stores, the message line and the network search list.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTime>

#include <cstring>
#include <filesystem>
#include <memory>

#include "StoredPath.h"
#include "WindowHarness.h"
#include "WorkRecords.h"
#include "io/linux/PortEnumerators_linux.h"
#include "support/Pty.h"
#include "support/TempDir.h"
#include "support/UsbFixture.h"

namespace duskforge::test {
namespace {

using zorvane::test::Pty;
using zorvane::test::TempDir;
using zorvane::test::UsbFixture;

// A serial port entry in a fixture sysfs tree, as the kernel shows a USB serial adapter.
void AddTty(const TempDir& root, const std::string& name) {
  std::filesystem::create_directories(root.Path() + "/sys/class/tty/" + name + "/device");
}

class SysfsRoot {
 public:
  explicit SysfsRoot(const TempDir& root) { zorvane::SetSysfsRootForTesting(root.Path()); }
  ~SysfsRoot() { zorvane::SetSysfsRootForTesting(EmptyDeviceRoot()); }
};

// Presses the mouse on a combo box as a user opening its list does, and closes the list again.
void PressOn(QWidget* window, const char* comboName) {
  auto* combo = Child<QComboBox>(window, comboName);
  QTest::mousePress(combo, Qt::LeftButton);
  combo->hidePopup();
  QTest::mouseRelease(combo, Qt::LeftButton);
}

TEST(PortListTest, APressOnTheSerialListListsThePortsPresentNow) {
  TempDir root;
  AddTty(root, "ttyUSB0");
  SysfsRoot sysfs(root);
  TestWindow window;
  EXPECT_EQ(Items(window.get(), "cbxComPort"), QStringList({"/dev/ttyUSB0"}));

  AddTty(root, "ttyACM0");
  AddTty(root, "ttyUSB1");
  EXPECT_EQ(Items(window.get(), "cbxComPort"), QStringList({"/dev/ttyUSB0"})) << "not yet";
  PressOn(window.get(), "cbxComPort");
  EXPECT_EQ(Items(window.get(), "cbxComPort"),
            QStringList({"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1"}));

  std::filesystem::remove_all(root.Path() + "/sys/class/tty");
  PressOn(window.get(), "cbxUsbPort");  // the other list's press leaves this one alone
  EXPECT_EQ(Items(window.get(), "cbxComPort").size(), 3);
  PressOn(window.get(), "cbxComPort");
  EXPECT_TRUE(Items(window.get(), "cbxComPort").isEmpty());
}

TEST(PortListTest, APressOnTheUsbListFindsAPrinterPluggedInMeanwhile) {
  // The fixture drops the USB roots when it goes: they come back to the empty ones after it.
  ScopedEnv sysfs("ZORVANE_SYSFS_ROOT", EmptyDeviceRoot() + "/sys");
  ScopedEnv dev("ZORVANE_DEV_ROOT", EmptyDeviceRoot() + "/dev");
  UsbFixture usb;
  usb.AddRootHub(1, 4);
  usb.Activate();
  Pty first;
  usb.AddSimplePrinter("1-1", 0, first.SlaveName());
  TestWindow window;
  const QString lp0 = QString::fromStdString(usb.NodePath("lp0"));
  const QString lp1 = QString::fromStdString(usb.NodePath("lp1"));
  EXPECT_EQ(Items(window.get(), "cbxUsbPort"), QStringList({"VID:0x0483,PID:0x5720", lp0}));

  Pty second;  // a new pty plays the second printer
  usb.AddSimplePrinter("1-2", 1, second.SlaveName());
  EXPECT_EQ(Items(window.get(), "cbxUsbPort").size(), 2) << "not yet";
  PressOn(window.get(), "cbxUsbPort");
  EXPECT_EQ(Items(window.get(), "cbxUsbPort"),
            QStringList({"VID:0x0483,PID:0x5720", "VID:0x0483,PID:0x5720", lp0, lp1}));

  usb.RemoveDevice("1-1");
  PressOn(window.get(), "cbxUsbPort");
  EXPECT_EQ(Items(window.get(), "cbxUsbPort"), QStringList({"VID:0x0483,PID:0x5720", lp1}));
}

KTIOPortConfiguration PortPara(Widget* window) {
  KTIOPortConfiguration port;
  EXPECT_TRUE(QMetaObject::invokeMethod(window, "getPortPara", Qt::DirectConnection,
                                        Q_RETURN_ARG(KTIOPortConfiguration, port)));
  return port;
}

KTProtoParameters ProtoPara(Widget* window) {
  KTProtoParameters proto;
  EXPECT_TRUE(QMetaObject::invokeMethod(window, "getProtoPara", Qt::DirectConnection,
                                        Q_RETURN_ARG(KTProtoParameters, proto)));
  return proto;
}

TEST(RecordTest, ThePortRecordFollowsTheCheckedButton) {
  TestWindow window;
  Widget* w = window.get();
  Child<QComboBox>(w, "cbxComPort")->addItem("/dev/ttyUSB3");
  Child<QComboBox>(w, "cbxComPort")->setCurrentText("/dev/ttyUSB3");
  Child<QComboBox>(w, "cbxComStartBaudrate")->setCurrentText("1125000");
  Child<QComboBox>(w, "cbxNetAddress")->setEditText("198.51.100.7");
  Child<QComboBox>(w, "cbxUsbPort")->addItem("VID:0x0483,PID:0x5720,MI:01");

  Child<QRadioButton>(w, "rbCom")->setChecked(true);
  KTIOPortConfiguration com = PortPara(w);
  EXPECT_EQ(com.portType, kPortKindSerial);
  EXPECT_STREQ(com.serialPortName, "/dev/ttyUSB3");
  EXPECT_STREQ(com.displayName, "/dev/ttyUSB3");
  EXPECT_EQ(com.baudrate, 1125000);
  EXPECT_EQ(com.dataBits, 8);
  EXPECT_EQ(com.parity + com.stopBits + com.flowControl + com.udpPort + com.tcpPort, 0);
  EXPECT_STREQ(com.networkAddress, "");
  EXPECT_STREQ(com.usbName, "");

  Child<QRadioButton>(w, "rbNet")->setChecked(true);
  const struct {
    const char* port;
    int32_t number;
    const char* display;
  } nets[] = {{"5100", 5100, "198.51.100.7:5100"},
              {"9100", 9100, "198.51.100.7:9100"},
              {"51x0", 0, "198.51.100.7:0"},
              {"", 0, "198.51.100.7:0"}};
  for (const auto& n : nets) {
    Child<QLineEdit>(w, "lineEditNetPort")->setText(n.port);
    KTIOPortConfiguration net = PortPara(w);
    EXPECT_EQ(net.portType, kPortKindUdp) << n.port;
    EXPECT_STREQ(net.networkAddress, "198.51.100.7");
    EXPECT_EQ(net.udpPort, n.number) << n.port;
    EXPECT_STREQ(net.displayName, n.display);
    EXPECT_EQ(net.baudrate, 0);
    EXPECT_STREQ(net.serialPortName, "");
  }

  Child<QRadioButton>(w, "rbUsb")->setChecked(true);
  KTIOPortConfiguration usb = PortPara(w);
  EXPECT_EQ(usb.portType, kPortKindUsb);
  EXPECT_STREQ(usb.usbName, "VID:0x0483,PID:0x5720,MI:01");
  EXPECT_STREQ(usb.displayName, "VID:0x0483,PID:0x5720,MI:01");
  EXPECT_EQ(usb.baudrate, 0);

  // A name longer than the record's fields is cut, never written past them.
  const QString longName(400, QLatin1Char('n'));
  Child<QComboBox>(w, "cbxUsbPort")->addItem(longName);
  Child<QComboBox>(w, "cbxUsbPort")->setCurrentText(longName);
  usb = PortPara(w);
  EXPECT_EQ(std::strlen(usb.usbName), static_cast<size_t>(KTIOPortConfiguration::kTextSize - 1));

  // No button checked: an empty record.
  Child<QRadioButton>(w, "rbUsb")->setAutoExclusive(false);
  Child<QRadioButton>(w, "rbUsb")->setChecked(false);
  KTIOPortConfiguration none = PortPara(w);
  EXPECT_EQ(none.portType, kPortKindNone);
  EXPECT_STREQ(none.displayName, "");
}

TEST(RecordTest, TheProtocolRecordCarriesTheUpdateRate) {
  TestWindow window;
  Child<QComboBox>(window.get(), "cbxComUpdateBaudrate")->setCurrentText("500000");
  const KTProtoParameters proto = ProtoPara(window.get());
  EXPECT_EQ(proto.updateBaudrate, 500000);
  EXPECT_EQ(proto.sendhead, 0xFF);
  EXPECT_EQ(proto.sendhead2, 0xFE);
  EXPECT_EQ(proto.pktcount, 1u);
  EXPECT_EQ(proto.pktsize, 256u);
  EXPECT_EQ(proto.sendtimeout, 60000u);
  EXPECT_EQ(proto.recvtimeout, 1100u);
  EXPECT_EQ(proto.maxretry, 20u);
}

TEST(ProgramPathTest, AChosenFileIsStoredRelativeToTheProgramAndResolvesBack) {
  const QString executable = QCoreApplication::applicationFilePath();
  const QString folder = QFileInfo(executable).absolutePath();
  const QString parent = QFileInfo(folder).absolutePath();
  struct Case {
    QString chosen;
    QString stored;
    QString shown;  // what the field shows: a path climbing out of the folder resolved
  };
  const Case cases[] = {
      {folder + "/main.bin", "main.bin", "main.bin"},
      {folder + "/fw/main.bin", "fw/main.bin", "fw/main.bin"},
      {parent + "/fw/main.bin", "../fw/main.bin", parent + "/fw/main.bin"},
      {QString(folder).replace('/', '\\') + "\\fw\\v2.bin", "fw/v2.bin", "fw/v2.bin"},
  };
  TestWindow window;
  for (const Case& c : cases) {
    window->setProgramChooser([&](QWidget*) { return c.chosen; });
    Invoke(window.get(), "on_btnSelectProgram_clicked");
    const QString stored = window->storedProgramPath();
    EXPECT_EQ(stored, c.stored) << c.chosen.toStdString();
    EXPECT_EQ(Child<QLineEdit>(window.get(), "lineEditProgram")->text(), c.shown);
    // The worker turns the stored text back into the chosen file.
    EXPECT_EQ(ResolveStoredPath(stored, executable), QString(c.chosen).replace('\\', '/'));
  }
  // Cancelling the dialog keeps the file chosen before.
  window->setProgramChooser([](QWidget*) { return QString(); });
  Invoke(window.get(), "on_btnSelectProgram_clicked");
  EXPECT_EQ(Child<QLineEdit>(window.get(), "lineEditProgram")->text(), "fw/v2.bin");
}

// A stored path that climbs out of the program's folder is shown resolved and kept as stored;
// text typed into the field is stored as typed.
TEST(ProgramPathTest, TheFieldShowsWhereAStoredPathLeadsAndTheSettingsKeepIt) {
  const QString parent =
      QFileInfo(QFileInfo(QCoreApplication::applicationFilePath()).absolutePath()).absolutePath();
  TestWindow window("[Program]\nFileName=../fw/main.bin\n");
  auto* field = Child<QLineEdit>(window.get(), "lineEditProgram");
  EXPECT_EQ(field->text(), parent + "/fw/main.bin");
  EXPECT_EQ(window->storedProgramPath(), "../fw/main.bin");
  const std::string settings = window.SettingsPath();
  window.CloseAndDestroy();
  EXPECT_EQ(QSettings(QString::fromStdString(settings), QSettings::IniFormat)
                .value("/Program/FileName")
                .toString(),
            "../fw/main.bin");

  TestWindow typed;
  Child<QLineEdit>(typed.get(), "lineEditProgram")->setText("/srv/fw/new.bin");
  EXPECT_EQ(typed->storedProgramPath(), "/srv/fw/new.bin");
}

TEST(MessageTest, EachMessageReplacesTheLastWithTheTimeOfDay) {
  TestWindow window;
  auto* info = Child<QLabel>(window.get(), "labelInfo");
  const QRegularExpression stamped("^(\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d) (.*)$");
  for (const QString& message :
       {QString("Opening Port ... /dev/ttyUSB0"), QString("main.bin...42.67%"), QString()}) {
    const QTime before = QTime::currentTime();
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "onMessage", Qt::DirectConnection,
                                          Q_ARG(QString, message)));
    const QTime after = QTime::currentTime();
    const QRegularExpressionMatch match = stamped.match(info->text());
    ASSERT_TRUE(match.hasMatch()) << info->text().toStdString();
    EXPECT_EQ(match.captured(2), message);
    const QTime shown = QTime::fromString(match.captured(1), "HH:mm:ss.zzz");
    ASSERT_TRUE(shown.isValid());
    // Taken during the call: between the times of day before and after it (on a day's clock,
    // so that a call across midnight counts forward too).
    const auto sinceBefore = [&](const QTime& t) {
      return (before.msecsTo(t) + 86400000) % 86400000;
    };
    EXPECT_LE(sinceBefore(shown), sinceBefore(after))
        << before.toString("HH:mm:ss.zzz").toStdString() << " "
        << shown.toString("HH:mm:ss.zzz").toStdString() << " "
        << after.toString("HH:mm:ss.zzz").toStdString();
  }
}

// One row per printer: its name with the address it answered from, or the address alone.
TEST(DiscoveryListTest, EachPrinterIsListedOnceWithItsNameAndAddress) {
  TestWindow window;
  window->discoveryThread()->wait();  // the search at start finds nothing in this namespace
  QCoreApplication::processEvents();
  auto found = [&](const char* ip, const char* name) {
    ASSERT_TRUE(QMetaObject::invokeMethod(
        window.get(), "netPrinterDiscovered", Qt::DirectConnection, Q_ARG(QString, "198.51.100.1"),
        Q_ARG(QString, "00-11-22-AA-BB-CC"), Q_ARG(QString, ip), Q_ARG(QString, name)));
  };
  found("198.51.100.2", "Kitchen");
  found("198.51.100.2", "Kitchen");  // the same printer again
  found("198.51.100.3", "");         // no name: only the address
  found("198.51.100.4", "   ");      // a blank name is no name
  found("198.51.100.5", "kitchen");  // names differ in case: both kept
  found("  ", "198.51.100.3");       // no address: nothing to open
  EXPECT_EQ(Items(window.get(), "cbxNetAddress"),
            QStringList({"Kitchen (198.51.100.2)", "198.51.100.3", "198.51.100.4",
                         "kitchen (198.51.100.5)"}));
}

// Names come from the network: listed with control characters escaped, and said on stderr only
// when the library's diagnostics are asked for.
TEST(DiscoveryListTest, NamesAreEscapedAndNotWrittenToStderrUnlessAskedFor) {
  static QStringList logged;
  logged.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
  TestWindow window;
  window->discoveryThread()->wait();
  QCoreApplication::processEvents();
  auto found = [&](const char* ip, const QString& name) {
    ASSERT_TRUE(QMetaObject::invokeMethod(
        window.get(), "netPrinterDiscovered", Qt::DirectConnection, Q_ARG(QString, "198.51.100.1"),
        Q_ARG(QString, "00-11-22-AA-BB-CC"), Q_ARG(QString, ip), Q_ARG(QString, name)));
  };
  {
    ScopedEnv quiet("ZORVANE_DEBUG", "");
    found("198.51.100.2", QString::fromUtf8("Evil\n\x1b[2J\x1b]0;t\x07"));
  }
  EXPECT_TRUE(logged.isEmpty()) << logged.join('|').toStdString();
  {
    ScopedEnv debug("ZORVANE_DEBUG", "1");
    found("198.51.100.3", "Bar");
  }
  qInstallMessageHandler(previous);
  ASSERT_EQ(logged.size(), 1);
  EXPECT_TRUE(logged.first().contains("198.51.100.3")) << logged.first().toStdString();
  EXPECT_EQ(Items(window.get(), "cbxNetAddress"),
            QStringList({"Evil\\n\\x1B[2J\\x1B]0;t\\x07 (198.51.100.2)", "Bar (198.51.100.3)"}));
}

// A row of the search opens the address the printer answered from, whatever its name says; a
// typed address is used as it stands.
TEST(RecordTest, APrintersNameStandsForItsAddress) {
  TestWindow window;
  Widget* w = window.get();
  w->discoveryThread()->wait();
  QCoreApplication::processEvents();
  auto found = [&](const char* ip, const char* name) {
    ASSERT_TRUE(QMetaObject::invokeMethod(
        w, "netPrinterDiscovered", Qt::DirectConnection, Q_ARG(QString, "198.51.100.1"),
        Q_ARG(QString, "00-11-22-AA-BB-CC"), Q_ARG(QString, ip), Q_ARG(QString, name)));
  };
  found("198.51.100.2", "SimPrinter");
  found("198.51.100.7", "198.51.100.2");  // a name forged to look like another's address
  Child<QRadioButton>(w, "rbNet")->setChecked(true);
  const struct {
    const char* chosen;
    const char* address;
    const char* display;
  } cases[] = {
      {"SimPrinter (198.51.100.2)", "198.51.100.2", "SimPrinter (198.51.100.2:5100)"},
      {"198.51.100.2 (198.51.100.7)", "198.51.100.7", "198.51.100.2 (198.51.100.7:5100)"},
      {"198.51.100.2", "198.51.100.2", "198.51.100.2:5100"},  // typed in: as it stands
      {"printer.local", "printer.local", "printer.local:5100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    Child<QComboBox>(w, "cbxNetAddress")->setEditText(c.chosen);
    const KTIOPortConfiguration port = PortPara(w);
    EXPECT_EQ(port.portType, kPortKindUdp);
    EXPECT_STREQ(port.networkAddress, c.address);
    EXPECT_STREQ(port.displayName, c.display);
    EXPECT_EQ(port.udpPort, 5100);
  }
}

}  // namespace
}  // namespace duskforge::test
