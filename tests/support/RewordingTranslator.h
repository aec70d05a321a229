// A translation that rewords every text of the updater's worker ("Canceled" becomes
// "«Canceled»"), as a translation into another language would: tests install it to show that
// what the window and duskforge-cli decide does not depend on the worker's wording.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

#include <cstring>

class RewordingTranslator : public QTranslator {
 public:
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* sourceText, const char* = nullptr,
                    int = -1) const override {
    if (std::strcmp(context, "WorkObject") != 0) return QString();
    return Reworded(QString::fromUtf8(sourceText));
  }
  static QString Reworded(const QString& text) {
    return QStringLiteral("«") + text + QStringLiteral("»");
  }
};

// Installs a RewordingTranslator for the life of the object.
class ScopedRewording {
 public:
  ScopedRewording() { installed_ = QCoreApplication::installTranslator(&translator_); }
  ~ScopedRewording() {
    if (installed_) QCoreApplication::removeTranslator(&translator_);
  }
  ScopedRewording(const ScopedRewording&) = delete;
  ScopedRewording& operator=(const ScopedRewording&) = delete;
  bool Installed() const { return installed_; }

 private:
  RewordingTranslator translator_;
  bool installed_ = false;
};
