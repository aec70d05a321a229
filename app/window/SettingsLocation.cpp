/*
 * Picks the settings file's path from the executable's path and the home folder; it only tests
 * permissions and builds the name, creating neither folder nor file.
 */
#include "SettingsLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

bool FolderIsWritable(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder);
  // Creating a file in a folder takes both write and search permission, so both are asked for; an
  // empty path counts as not writable.
  return !path.isEmpty() && ::access(path.constData(), W_OK | X_OK) == 0;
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
