// The window's language: fixed to English, whatever the system's locale says.
#pragma once

class QCoreApplication;
class QTranslator;

// Loads the English translation compiled into the program (":/translations/app_en_US.qm") into
// `translator` and installs it in `app`; false when it cannot be loaded.
bool InstallFixedTranslation(QCoreApplication& app, QTranslator& translator);
