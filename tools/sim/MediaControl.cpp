#include "MediaControl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace zorvane::sim {
namespace {

// A line longer than this is not a control word: it is dropped whole.
constexpr size_t kLongestLine = 64;

}  // namespace

MediaControl::~MediaControl() {
  if (fd_ >= 0) close(fd_);
  if (!path_.empty()) unlink(path_.c_str());
}

bool MediaControl::Start(const std::string& path, std::string& error) {
  if (mkfifo(path.c_str(), 0600) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  // Opened for reading and writing, so that the FIFO never reports a hang-up between two
  // writers and the open does not wait for the first one.
  fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool MediaControl::Apply(const std::string& word) {
  if (word == "paper-out") {
    state_.paperOut = true;
  } else if (word == "paper-in") {
    state_.paperOut = false;
  } else if (word == "cover-open") {
    state_.coverOpen = true;
  } else if (word == "cover-closed") {
    state_.coverOpen = false;
  } else {
    return false;
  }
  log_("media: " + word);
  announce_("media " + word);
  return true;
}

void MediaControl::Watch(std::vector<pollfd>& fds, int64_t) {
  fds.push_back({fd_, POLLIN, 0});
}

Verdict MediaControl::Handle(const pollfd* fds, int64_t) {
  if (fds[0].fd < 0 || !(fds[0].revents & POLLIN)) return Verdict::kGoOn;
  char buffer[256];
  ssize_t n = 0;
  while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      if (c != '\n') {
        if (pending_.size() <= kLongestLine) pending_ += c;
        continue;
      }
      if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
      if (!pending_.empty() && !Apply(pending_)) {
        log_(
            "media control: unknown word \"" +
            (pending_.size() > kLongestLine ? pending_.substr(0, kLongestLine) + "..." : pending_) +
            "\" (paper-out, paper-in, cover-open, cover-closed)");
      }
      pending_.clear();
    }
  }
  return Verdict::kGoOn;
}

}  // namespace zorvane::sim
