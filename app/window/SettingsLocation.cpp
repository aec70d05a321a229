#include "SettingsLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

bool FolderIsWritable(const QString& folder) {
#ifdef _WIN32
  // Windows has no search permission on folders; a folder that is not read-only takes files.
  const QFileInfo info(folder);
  return info.isDir() && info.isWritable();
#else
  const QByteArray path = QFile::encodeName(folder);
  return !path.isEmpty() && ::access(path.constData(), W_OK | X_OK) == 0;
#endif
}

}  // namespace

QString DuskforgeSettingsFile(const QString& executablePath, const QString& homePath) {
  if (!executablePath.isEmpty()) {
    const QFileInfo executable(executablePath);
    if (FolderIsWritable(executable.absolutePath())) {
      const QString full = executable.absoluteFilePath();
      if (full.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return full.left(full.size() - 4) + QLatin1String(".ini");
      return full + QLatin1String(".ini");
    }
  }
  return QDir(homePath).filePath(QStringLiteral(".config/Duskforge/Duskforge.ini"));
}

QString DefaultDuskforgeSettingsFile() {
  return DuskforgeSettingsFile(QCoreApplication::applicationFilePath(), QDir::homePath());
}
