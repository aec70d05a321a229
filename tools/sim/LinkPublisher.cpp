#include "LinkPublisher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zorvane::sim {
namespace {

constexpr char kPtyFolder[] = "/dev/pts/";

// The target of the link at `path`; empty when it is not a link.
std::string LinkTarget(const std::string& path) {
  char buffer[4096];
  const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// A link a simulator made whose pseudo-terminal is gone.
bool IsLeftOverLink(const std::string& path) {
  const std::string target = LinkTarget(path);
  if (target.compare(0, sizeof kPtyFolder - 1, kPtyFolder) != 0) return false;
  struct stat info {};
  return stat(target.c_str(), &info) != 0 && errno == ENOENT;
}

}  // namespace

std::string LinkPublisher::Refusal() const {
  if (path_.empty()) return "the link path is empty";
  struct stat info {};
  if (lstat(path_.c_str(), &info) != 0) {
    if (errno == ENOENT) return {};
    return path_ + ": " + std::strerror(errno);
  }
  if (S_ISLNK(info.st_mode) && IsLeftOverLink(path_)) return {};
  return path_ + " exists and is not a link left by a simulator; remove it or choose another path";
}

bool LinkPublisher::Publish(const std::string& target, std::string& error) {
  if (symlink(target.c_str(), path_.c_str()) == 0) {
    target_ = target;
    return true;
  }
  if (errno != EEXIST || !IsLeftOverLink(path_)) {
    error = errno == EEXIST ? path_ + " exists" : path_ + ": " + std::strerror(errno);
    return false;
  }
  // Replace the left-over link in one step, through a name only this process uses.
  const std::string temporary = path_ + ".zorvane-sim-" + std::to_string(getpid());
  if (symlink(target.c_str(), temporary.c_str()) != 0) {
    error = temporary + ": " + std::strerror(errno);
    return false;
  }
  if (rename(temporary.c_str(), path_.c_str()) != 0) {
    error = path_ + ": " + std::strerror(errno);
    unlink(temporary.c_str());  // made just above
    return false;
  }
  target_ = target;
  return true;
}

void LinkPublisher::Withdraw() {
  if (target_.empty()) return;
  if (LinkTarget(path_) == target_) unlink(path_.c_str());
  target_.clear();
}

}  // namespace zorvane::sim
