#include "StagedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zvrender {
namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

std::string OutputTargetProblem(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return {};
    return "cannot look at " + path + ": " + std::strerror(errno);
  }
  if (S_ISREG(status.st_mode)) return {};
  return path + " is " + KindOf(status.st_mode) + ", not a regular file: it is not replaced";
}

std::unique_ptr<StagedFile> StagedFile::Beside(const std::string& target, std::string* error) {
  const size_t slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string pattern = folder + "." + name + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkostemp creates the file with O_CREAT | O_EXCL and mode 0600: an existing name, a planted
  // link included, makes it try another name instead of opening it.
  const int fd = mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) {
    if (error)
      *error =
          "cannot make a file in " + (folder.empty() ? "." : folder) + ": " + std::strerror(errno);
    return nullptr;
  }
  // mkostemp's 0600 would hide a preview from the other programs that show it.
  fchmod(fd, 0644);
  return std::unique_ptr<StagedFile>(new StagedFile(fd, buffer.data()));
}

StagedFile::~StagedFile() {
  if (fd_ >= 0) close(fd_);
  if (!moved_) unlink(path_.c_str());
}

bool StagedFile::MoveTo(const std::string& target, std::string* error) {
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) {
    if (error) *error = "cannot write " + path_ + ": " + std::strerror(errno);
    return false;
  }
  const std::string problem = OutputTargetProblem(target);
  if (!problem.empty()) {
    if (error) *error = problem;
    return false;
  }
  // rename replaces the target's name itself: a link put there after the check is replaced,
  // not followed.
  if (std::rename(path_.c_str(), target.c_str()) != 0) {
    if (error) *error = "cannot write " + target + ": " + std::strerror(errno);
    return false;
  }
  moved_ = true;
  return true;
}

}  // namespace zvrender
