// duskforge: the firmware updater's window.
#include <QApplication>
#include <QTranslator>

#include <cstdio>

#include "Translations.h"
#include "Widget.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTranslator translator;
  if (!InstallFixedTranslation(app, translator)) {
    // A missing translation is reported on stderr and nothing more: the window still opens, and
    // the exit code stays the event loop's.
    std::fputs("duskforge: the English translation is missing from the program\n", stderr);
  }
  Widget widget;
  widget.show();
  return app.exec();
}
