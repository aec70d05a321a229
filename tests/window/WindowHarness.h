// Shared pieces of the window tests: the application object (offscreen, English translation
// installed) and the network namespace the whole program runs in, finding the form's widgets by
// their names, calling the window's private slots, and waiting while events are processed.
#pragma once

#include <QCoreApplication>
#include <QGenericReturnArgument>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "Widget.h"
#include "support/QtPrintTo.h"
#include "support/TempDir.h"

#include "support/ScopedEnv.h"

namespace duskforge::test {

// The child of `window` named `name`; null when there is none of that type.
template <typename T>
T* Child(QWidget* window, const char* name) {
  return window->findChild<T*>(QString::fromLatin1(name));
}

// Processes events until `done` holds or `timeoutMs` passed; false on time-out.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 15000);

// Counts the emissions of a signal, delivered queued to the test's thread: signals of the
// worker and the search come from their own threads, which QSignalSpy does not expect.
class QueuedCounter : public QObject {
 public:
  template <typename Sender, typename Signal>
  QueuedCounter(Sender* sender, Signal signal) {
    connect(
        sender, signal, this, [this] { ++count_; }, Qt::QueuedConnection);
  }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

// Calls a private slot of the window by name (as a queued signal or a test would reach it).
void Invoke(QObject* window, const char* slot);

// The items of a combo box, in order.
QStringList Items(QWidget* window, const char* comboName);

// An empty folder that the program's port lists read instead of the machine's /sys and /dev, so
// that no test lists (and so opens) a real port. Tests that want ports point the lists at a
// fixture of their own and back here afterwards.
const std::string& EmptyDeviceRoot();

using zorvane::test::ScopedEnv;

// Puts the main thread into the network namespace `ns` (made by a NetNamespacePair), so that
// a window built afterwards searches and opens its ports there; back into the program's own
// isolated namespace when the object goes.
class MainThreadInNamespace {
 public:
  explicit MainThreadInNamespace(const std::string& ns);
  ~MainThreadInNamespace();
  bool Joined() const { return joined_; }

 private:
  bool joined_ = false;
};

// A window with its settings file in a temporary folder of its own, closed and destroyed when
// the object goes.
class TestWindow {
 public:
  // `settings`: the settings file's contents before the window is built; empty: no file.
  explicit TestWindow(const std::string& settings = "");
  ~TestWindow();

  Widget* operator->() { return window_.get(); }
  Widget* get() { return window_.get(); }
  // The window asks before it closes during an update; the test answers. By default: close.
  void AnswerCloseQuestionWith(bool close) { closeAnswer_ = close; }
  int CloseQuestions() const { return closeQuestions_; }
  std::string SettingsPath() const { return dir_.File("duskforge.ini"); }
  // Closes the window as the user does (settings saved, search stopped) and destroys it.
  void CloseAndDestroy();

 private:
  zorvane::test::TempDir dir_;
  std::unique_ptr<Widget> window_;
  bool closeAnswer_ = true;
  int closeQuestions_ = 0;
};

}  // namespace duskforge::test
