// The window of the Windows build, on Windows' own platform plugin (under Wine, on an X
// display that tests/win_duskforge/run_window_under_wine.sh starts): its title, its COM list read
// from the Ports device class, its settings file beside the program, and an update started with
// its own controls through a COM port that Wine maps to the printer simulator's pseudo-terminal.
// The script compares the image the simulator received with the file sent.
//
// Environment (set by the script): ZV_WINE_COM_PORT, the COM port mapped to the simulator
// (COM9), and ZV_WINE_IMAGE, the Windows path of the program image to send.
#include <gtest/gtest.h>

// clang-format off
#include <windows.h>
#include <setupapi.h>
#include <devguid.h>
// clang-format on

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTranslator>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "SettingsLocation.h"
#include "Translations.h"
#include "Widget.h"
#include "support/QtPrintTo.h"
#include "support/TempDir.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

template <typename T>
T* Child(QWidget* window, const char* name) {
  return window->findChild<T*>(QString::fromLatin1(name));
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() >= timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  return true;
}

// Makes `port` a device of the Ports class with the friendly name Windows gives it, as a serial
// driver does; Wine maps COM ports without such a device. Empty on success, else why not.
std::string RegisterPortsClassDevice(const std::string& port) {
  HDEVINFO set = ::SetupDiCreateDeviceInfoList(&GUID_DEVCLASS_PORTS, nullptr);
  if (set == INVALID_HANDLE_VALUE) return "SetupDiCreateDeviceInfoList failed";
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof(device);
  const std::wstring id = L"ROOT\\PORTS\\" + std::wstring(port.begin(), port.end());
  const std::wstring friendly =
      L"Communications Port (" + std::wstring(port.begin(), port.end()) + L")";
  std::string error;
  if (!::SetupDiCreateDeviceInfoW(set, id.c_str(), &GUID_DEVCLASS_PORTS, nullptr, nullptr, 0,
                                  &device)) {
    error = "SetupDiCreateDeviceInfo failed (" + std::to_string(::GetLastError()) + ")";
  } else if (!::SetupDiSetDeviceRegistryPropertyW(
                 set, &device, SPDRP_FRIENDLYNAME, reinterpret_cast<const BYTE*>(friendly.c_str()),
                 static_cast<DWORD>((friendly.size() + 1) * sizeof(wchar_t)))) {
    error = "SetupDiSetDeviceRegistryProperty failed (" + std::to_string(::GetLastError()) + ")";
  } else if (!::SetupDiRegisterDeviceInfo(set, &device, 0, nullptr, nullptr, nullptr)) {
    error = "SetupDiRegisterDeviceInfo failed (" + std::to_string(::GetLastError()) + ")";
  }
  ::SetupDiDestroyDeviceInfoList(set);
  return error;
}

QApplication* application = nullptr;

// One application for all tests, on the platform plugin that ships beside the program, with
// the program's fixed English translation; the COM port is registered before any window lists.
class WineWindowEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string port = Env("ZV_WINE_COM_PORT");
    ASSERT_FALSE(port.empty()) << "ZV_WINE_COM_PORT is not set (run_window_under_wine.sh sets it)";
    const std::string error = RegisterPortsClassDevice(port);
    ASSERT_TRUE(error.empty()) << "registering " << port << ": " << error;
    application = new QApplication(argc_, argv_);
    ASSERT_TRUE(InstallFixedTranslation(*application, translator_));
  }
  void TearDown() override {
    QCoreApplication::removeTranslator(&translator_);
    delete application;
    application = nullptr;
  }

 private:
  int argc_ = 1;
  char name_[32] = "duskforge_window_wine_tests";
  char* argv_[2] = {name_, nullptr};
  QTranslator translator_;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new WineWindowEnvironment);

// A window whose settings file is in a temporary folder; closed and destroyed at the end.
struct TestWindow {
  zorvane::test::TempDir dir;
  std::unique_ptr<Widget> window =
      std::make_unique<Widget>(nullptr, QString::fromStdString(dir.File("duskforge.ini")));
  ~TestWindow() {
    window->close();
    window.reset();
  }
};

QStringList Items(QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i)
    items << combo->itemText(i);
  return items;
}

TEST(WindowUnderWine, ShowsItsTitleAndTheRegisteredComPort) {
  TestWindow t;
  Widget* w = t.window.get();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 20000));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Duskforge-1.0.0.20210721_en_US"));
  EXPECT_EQ(Child<QPushButton>(w, "btnUpdateProgram")->text(), QStringLiteral("Update Program"));
  EXPECT_TRUE(Items(Child<QComboBox>(w, "cbxComPort"))
                  .contains(QString::fromStdString(Env("ZV_WINE_COM_PORT"))))
      << Items(Child<QComboBox>(w, "cbxComPort")).join(' ').toStdString();
}

TEST(WindowUnderWine, SettingsFileIsTheProgramsPathWithIni) {
  const QString program = QCoreApplication::applicationFilePath();
  ASSERT_TRUE(program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
      << program.toStdString();
  EXPECT_EQ(DefaultDuskforgeSettingsFile(), program.left(program.size() - 4) + ".ini");
}

TEST(WindowUnderWine, UpdatesThroughTheComPortFromItsOwnControls) {
  const std::string image = Env("ZV_WINE_IMAGE");
  ASSERT_FALSE(image.empty()) << "ZV_WINE_IMAGE is not set (run_window_under_wine.sh sets it)";
  ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(image))) << image;
  TestWindow t;
  Widget* w = t.window.get();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 20000));
  QTest::mouseClick(Child<QRadioButton>(w, "rbCom"), Qt::LeftButton);
  ASSERT_TRUE(Child<QRadioButton>(w, "rbCom")->isChecked());
  auto* ports = Child<QComboBox>(w, "cbxComPort");
  const int index = ports->findText(QString::fromStdString(Env("ZV_WINE_COM_PORT")));
  ASSERT_GE(index, 0) << "the COM list lacks the simulator's port";
  ports->setCurrentIndex(index);
  Child<QLineEdit>(w, "lineEditProgram")->setText(QString::fromStdString(image));

  QTest::mouseClick(Child<QPushButton>(w, "btnUpdateProgram"), Qt::LeftButton);
  EXPECT_FALSE(Child<QGroupBox>(w, "groupBoxPort")->isEnabled());
  auto* info = Child<QLabel>(w, "labelInfo");
  const bool ended = WaitUntil(
      [&] {
        return Child<QGroupBox>(w, "groupBoxPort")->isEnabled() &&
               Child<QGroupBox>(w, "groupBoxProgram")->isEnabled();
      },
      120000);
  ASSERT_TRUE(ended) << info->text().toStdString();
  EXPECT_TRUE(info->text().mid(13).startsWith("Update Success Used Time "))
      << info->text().toStdString();
}

}  // namespace
