#include "FileChecks.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// stat() only: a FIFO or a device must not be opened just to find out what it is.
bool IsRegularFile(const QString& path, QString* why) {
  struct stat info = {};
  if (stat(QFile::encodeName(path).constData(), &info) != 0) return true;  // the job says so
  if (S_ISREG(info.st_mode)) return true;
  *why = S_ISDIR(info.st_mode)                            ? QStringLiteral("a folder")
         : S_ISFIFO(info.st_mode)                         ? QStringLiteral("a FIFO")
         : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? QStringLiteral("a device")
                                                          : QStringLiteral("not a regular file");
  return false;
}

QString OpenProblem(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) {
    ::close(fd);
    return QString();
  }
  const int error = errno;
  const char* name = strerrorname_np(error);
  return QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(std::strerror(error)),
                                       QString::fromLatin1(name != nullptr ? name : "?"));
}
