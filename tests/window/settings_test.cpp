// The settings file: where it lives, what the window reads from it at start and what it writes
// when it closes.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>

#include "SettingsLocation.h"
#include "WindowHarness.h"
#include "support/TempDir.h"

namespace duskforge::test {
namespace {

using zorvane::test::TempDir;

// Checks the settings in both directions: INI text handed to a new window must show up in its
// widgets, and closing a window must write its state to the file. The table of start cases pairs a
// file's text with the state expected from it. The saving tests close the window first and only
// then open the file with a separate QSettings, since nothing is written before the close. The
// location test calls the path function directly, without a window.
struct StartCase {
  const char* what;
  std::string settings;  // empty: no file
  const char* checked;   // the radio button checked at start
  const char* startRate;
  const char* updateRate;
  const char* program;
};

TEST(SettingsTest, TheWindowStartsFromTheSettingsFile) {
  // In an INI file a backslash separates key levels, so Com\isChecked under [Port] is the key
  // Port/Com/isChecked. In the row with unlisted rates, 12345 is in neither list, and 9600 is a
  // start rate but not an update rate, so both boxes keep their defaults.
  const StartCase cases[] = {
      {"no file", "", "rbUsb", "9600", "115200", ""},
      {"NET checked", "[Port]\nCom\\isChecked=false\nNet\\isChecked=true\nUsb\\isChecked=false\n",
       "rbNet", "9600", "115200", ""},
      {"COM checked with rates and a program",
       "[Port]\nCom\\isChecked=true\nCom\\StartBaudrate=115200\nCom\\UpdateBaudrate=1500000\n"
       "[Program]\nFileName=../fw/main.bin\n",
       "rbCom", "115200", "1500000", "../fw/main.bin"},
      {"the last true key wins", "[Port]\nCom\\isChecked=true\nUsb\\isChecked=true\n", "rbUsb",
       "9600", "115200", ""},
      {"rates not in the lists leave the defaults",
       "[Port]\nCom\\StartBaudrate=12345\nCom\\UpdateBaudrate=9600\n", "rbUsb", "9600", "115200",
       ""},
      {"all false keeps USB", "[Port]\nCom\\isChecked=false\nNet\\isChecked=false\n", "rbUsb",
       "9600", "115200", ""},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow window(c.settings);
    // All three buttons are compared, so a second checked button fails as well as a wrong one.
    for (const char* radio : {"rbCom", "rbNet", "rbUsb"}) {
      EXPECT_EQ(Child<QRadioButton>(window.get(), radio)->isChecked(),
                std::string(radio) == c.checked)
          << radio;
    }
    EXPECT_EQ(Child<QComboBox>(window.get(), "cbxComStartBaudrate")->currentText(), c.startRate);
    EXPECT_EQ(Child<QComboBox>(window.get(), "cbxComUpdateBaudrate")->currentText(), c.updateRate);
    // The field shows a path climbing out of the program's folder resolved; the stored form
    // stays.
    EXPECT_EQ(window->storedProgramPath(), c.program);
  }
}

TEST(SettingsTest, ClosingWritesTheSixKeys) {
  TestWindow window;
  Child<QRadioButton>(window.get(), "rbCom")->setChecked(true);
  Child<QComboBox>(window.get(), "cbxComStartBaudrate")->setCurrentText("57600");
  Child<QComboBox>(window.get(), "cbxComUpdateBaudrate")->setCurrentText("256000");
  Child<QLineEdit>(window.get(), "lineEditProgram")->setText("../fw/main.bin");
  // The widgets have changed by now, yet no file may exist until the close.
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(window.SettingsPath())))
      << "written only when the window closes";
  window.CloseAndDestroy();

  QSettings saved(QString::fromStdString(window.SettingsPath()), QSettings::IniFormat);
  QStringList keys = saved.allKeys();
  // Sorting makes the comparison independent of the order QSettings returns. Capitals sort before
  // small letters, which puts isChecked after the two rates.
  keys.sort();
  EXPECT_EQ(keys,
            QStringList({"Port/Com/StartBaudrate", "Port/Com/UpdateBaudrate", "Port/Com/isChecked",
                         "Port/Net/isChecked", "Port/Usb/isChecked", "Program/FileName"}));
  // QSettings drops a leading slash, so this is the key listed above as Port/Com/isChecked.
  EXPECT_EQ(saved.value("/Port/Com/isChecked").toBool(), true);
  EXPECT_EQ(saved.value("/Port/Net/isChecked").toBool(), false);
  EXPECT_EQ(saved.value("/Port/Usb/isChecked").toBool(), false);
  EXPECT_EQ(saved.value("/Port/Com/StartBaudrate").toString(), "57600");
  EXPECT_EQ(saved.value("/Port/Com/UpdateBaudrate").toString(), "256000");
  EXPECT_EQ(saved.value("/Program/FileName").toString(), "../fw/main.bin");

  // And the next window starts where this one ended.
  TestWindow next(zorvane::test::ReadWholeFile(window.SettingsPath()));
  EXPECT_TRUE(Child<QRadioButton>(next.get(), "rbCom")->isChecked());
  EXPECT_EQ(Child<QComboBox>(next.get(), "cbxComStartBaudrate")->currentText(), "57600");
  EXPECT_EQ(Child<QComboBox>(next.get(), "cbxComUpdateBaudrate")->currentText(), "256000");
  EXPECT_EQ(next->storedProgramPath(), "../fw/main.bin");
}

// The temporary folder exists, so the file goes beside the executable, with an .exe ending in
// either case replaced: Duskforge.EXE gives Duskforge.ini. The folder "missing" does not exist and
// an empty path names no folder, so both lead to the fixed name under home.
TEST(SettingsLocationTest, BesideTheExecutableWhenItsFolderIsWritableElseInTheUsersFolder) {
  TempDir dir;
  const QString folder = QString::fromStdString(dir.Path());
  const QString home = QString::fromStdString(dir.File("home"));
  struct Case {
    QString executable;
    QString expected;
  };
  const Case cases[] = {
      {folder + "/duskforge", folder + "/duskforge.ini"},
      {folder + "/Duskforge.EXE", folder + "/Duskforge.ini"},
      {folder + "/app.exe", folder + "/app.ini"},
      {folder + "/missing/duskforge", home + "/.config/Duskforge/Duskforge.ini"},
      {QString(), home + "/.config/Duskforge/Duskforge.ini"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DuskforgeSettingsFile(c.executable, home), c.expected) << c.executable.toStdString();
  }
}

TEST(SettingsLocationTest, TheWindowMakesTheUsersSettingsFolderWhenItSaves) {
  TempDir dir;
  // The executable's folder does not exist, which forces the path under home.
  const QString file = DuskforgeSettingsFile(QString::fromStdString(dir.File("missing/duskforge")),
                                             QString::fromStdString(dir.File("home")));
  {
    // The window is built directly, without the harness, so that it uses exactly the path worked
    // out above.
    Widget window(nullptr, file);
    EXPECT_EQ(window.settingsFile(), file);
    window.close();
  }
  QSettings saved(file, QSettings::IniFormat);
  // Reading a file that was never written would give false and an empty text, so these defaults
  // also prove that the save reached the disk.
  EXPECT_EQ(saved.value("/Port/Usb/isChecked").toBool(), true);
  EXPECT_EQ(saved.value("/Port/Com/StartBaudrate").toString(), "9600");
}

}  // namespace
}  // namespace duskforge::test
