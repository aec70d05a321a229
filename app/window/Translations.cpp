#include "Translations.h"

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

// The translations live in a static library, whose resources must be registered by name.
static void RegisterTranslationResources() {
  Q_INIT_RESOURCE(duskforge_translations);
}

bool InstallFixedTranslation(QCoreApplication& app, QTranslator& translator) {
  RegisterTranslationResources();
  const QString file = QString::asprintf(":/translations/app_%s.qm", "en_US");
  if (!translator.load(file)) return false;
  return app.installTranslator(&translator);
}
