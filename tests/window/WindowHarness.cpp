#include "WindowHarness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFont>
#include <QMetaObject>
#include <QTest>
#include <QTranslator>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "Translations.h"
#include "io/linux/PortEnumerators_linux.h"
#include "support/NetNamespace.h"

// Fontconfig keeps caches for the life of the process that LeakSanitizer reports as leaks.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace duskforge::test {
namespace {

int ownNamespace = -1;  // the program's own isolated network namespace (an fd)
zorvane::test::TempDir* emptyRoot = nullptr;
QApplication* application = nullptr;

// The window starts a network search as soon as it is built. Before anything else the program
// moves into a network namespace of its own, with no interface but a loopback that is down, so
// that no broadcast can leave it; tests that want printers to answer join a namespace pair.
// Then the application object: offscreen, with the program's fixed English translation.
class WindowEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (::unshare(CLONE_NEWNET) != 0) {
      FAIL() << "the window tests need a network namespace of their own (run as root): "
             << std::strerror(errno);
    }
    ownNamespace = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(ownNamespace, 0) << std::strerror(errno);
    emptyRoot = new zorvane::test::TempDir;
    zorvane::SetSysfsRootForTesting(EmptyDeviceRoot());
    setenv("ZORVANE_SYSFS_ROOT", (EmptyDeviceRoot() + "/sys").c_str(), 1);
    setenv("ZORVANE_DEV_ROOT", (EmptyDeviceRoot() + "/dev").c_str(), 1);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QApplication(argc_, argv_);
    // The offscreen platform picks a 12 pt font; desktops (and Xvfb) default to 9 pt, the size
    // the window's layout is checked at.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    ASSERT_TRUE(InstallFixedTranslation(*application, translator_));
  }
  void TearDown() override {
    QCoreApplication::removeTranslator(&translator_);
    // The application object stays until the process ends: the offscreen platform plugin
    // leaves its screen behind when the application is deleted, which LeakSanitizer reports.
    // Kept, it stays reachable from here and from Qt's own globals.
    if (ownNamespace >= 0) ::close(ownNamespace);
    zorvane::SetSysfsRootForTesting("");
    delete emptyRoot;
    emptyRoot = nullptr;
  }

 private:
  int argc_ = 1;
  char name_[32] = "zorvane_window_tests";
  char* argv_[2] = {name_, nullptr};
  QTranslator translator_;
};

[[maybe_unused]] ::testing::Environment* const kWindowEnvironment =
    ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

}  // namespace

const std::string& EmptyDeviceRoot() {
  return emptyRoot->Path();
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() >= timeoutMs) return false;
    // Wakes for every posted event (queued signals) and at least every 10 ms.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  return true;
}

void Invoke(QObject* window, const char* slot) {
  ASSERT_TRUE(QMetaObject::invokeMethod(window, slot, Qt::DirectConnection)) << slot;
}

QStringList Items(QWidget* window, const char* comboName) {
  QStringList items;
  auto* combo = Child<QComboBox>(window, comboName);
  if (combo == nullptr) return items;
  for (int i = 0; i < combo->count(); ++i)
    items << combo->itemText(i);
  return items;
}

MainThreadInNamespace::MainThreadInNamespace(const std::string& ns) {
  joined_ = zorvane::test::JoinNetNamespace(ns);
}

MainThreadInNamespace::~MainThreadInNamespace() {
  if (ownNamespace < 0 || ::setns(ownNamespace, CLONE_NEWNET) != 0) {
    ADD_FAILURE() << "the main thread could not go back to the program's namespace";
  }
}

TestWindow::TestWindow(const std::string& settings) {
  if (!settings.empty()) zorvane::test::WriteWholeFile(SettingsPath(), settings);
  window_ = std::make_unique<Widget>(nullptr, QString::fromStdString(SettingsPath()));
  window_->setCloseConfirmer([this](QWidget*) {
    ++closeQuestions_;
    return closeAnswer_;
  });
}

TestWindow::~TestWindow() {
  CloseAndDestroy();
}

void TestWindow::CloseAndDestroy() {
  if (!window_) return;
  window_->close();
  window_.reset();
}

}  // namespace duskforge::test
