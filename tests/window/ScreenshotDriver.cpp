// duskforge-screenshot: shows the window on an X display (Xvfb), starts an update to the USB
// printer the port list shows first, and saves a picture of the screen once the transfer is
// under way. docs/make_screenshot.sh runs it against the simulator in a network namespace.
//
//   duskforge-screenshot PROGRAM.bin OUT.png [PERMILLE]
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

#include "Translations.h"
#include "Widget.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() < 3) {
    std::fputs("usage: duskforge-screenshot PROGRAM.bin OUT.png [PERMILLE]\n", stderr);
    return 2;
  }
  const int wanted = arguments.size() > 3 ? arguments.at(3).toInt() : 400;
  QTranslator translator;
  InstallFixedTranslation(app, translator);
  QTemporaryDir settings;  // the picture shows the defaults, not someone's settings
  Widget window(nullptr, settings.filePath(QStringLiteral("duskforge.ini")));
  window.show();
  window.findChild<QLineEdit*>(QStringLiteral("lineEditProgram"))->setText(arguments.at(1));

  int status = 1;
  auto* bar = window.findChild<QProgressBar*>(QStringLiteral("progressBarTransfer"));
  QObject::connect(bar, &QProgressBar::valueChanged, &window, [&](int value) {
    if (value < wanted || status == 0) return;
    status = 0;
    // Let the window paint the new value before the picture is taken.
    QTimer::singleShot(100, &window, [&] {
      const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(window.winId());
      if (!picture.save(arguments.at(2), "PNG")) status = 1;
      window.close();
    });
  });
  // The network search at start lists what answers; the update waits until it is done so the
  // picture shows its result.
  QObject::connect(window.discoveryThread(), &QThread::finished, &window, [&] {
    window.findChild<QPushButton*>(QStringLiteral("btnUpdateProgram"))->click();
  });
  QTimer::singleShot(60000, &window, [&] {
    std::fputs("duskforge-screenshot: the transfer did not get far enough\n", stderr);
    window.close();
  });
  app.exec();
  return status;
}
