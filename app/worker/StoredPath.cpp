/*
 * Converts program paths between their stored, relative form and one that can be opened, by
 * splitting both paths at slashes and comparing the parts as text. The file system is not
 * consulted, so letter case counts and "." parts are not removed.
 */
#include "StoredPath.h"

#include <QStringList>

namespace {

QString WithSlashes(QString text) {
  return text.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

}  // namespace

QString MakePathRelativeToApplication(const QString& path, const QString& executablePath) {
  const QString file = WithSlashes(path);
  const QString base = WithSlashes(executablePath);
  // Paths with different first characters, such as C: and D:, have no common start to climb to.
  if (file.isEmpty() || base.isEmpty() || file.at(0) != base.at(0)) return file;

  const QStringList fileParts = file.split(QLatin1Char('/'));
  const QStringList baseParts = base.split(QLatin1Char('/'));
  int common = 0;
  while (common < fileParts.size() && common < baseParts.size() &&
         fileParts.at(common) == baseParts.at(common)) {
    ++common;
  }
  QString result;
  // The executable's name is no folder, hence the -1: C:/Tools/upd/app.exe has 4 parts, 2 are
  // shared with C:/Tools/fw/main.bin, and 4 - 1 - 2 gives one "../".
  for (int up = baseParts.size() - 1 - common; up > 0; --up)
    result += QStringLiteral("../");
  result += fileParts.mid(common).join(QLatin1Char('/'));
  return result;
}

QString ResolveStoredPath(const QString& path, const QString& executablePath) {
  const QString file = WithSlashes(path);
  const QString base = WithSlashes(executablePath);
  if (file.isEmpty() || base.isEmpty()) return file;
  if (file.contains(QLatin1Char(':')) || file.startsWith(QLatin1Char('/'))) return file;

  const QStringList fileParts = file.split(QLatin1Char('/'));
  const QStringList baseParts = base.split(QLatin1Char('/'));
  int up = 0;
  while (up < fileParts.size() && fileParts.at(up) == QLatin1String(".."))
    ++up;
  const int folders = baseParts.size() - 1;  // every part but the executable's name
  if (up > folders) return QString();

  QString result;
  for (int i = 0; i < folders - up; ++i)
    result += baseParts.at(i) + QLatin1Char('/');
  result += fileParts.mid(up).join(QLatin1Char('/'));
  return result;
}
