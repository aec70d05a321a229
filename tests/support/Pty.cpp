/*
 * Plays the far end of a serial line on a pseudo-terminal, and counts the process's threads and
 * descriptors from /proc. The constructor opens both ends and makes the master non-blocking, so
 * Send and Receive try the transfer first and poll only when nothing moves. Both return a short
 * count on timeout or error instead of throwing. After CloseMaster they move nothing, because
 * master_ is -1.
 */
#include "support/Pty.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace zorvane::test {
namespace {

int CountEntries(const char* folder) {
  DIR* dir = opendir(folder);
  if (dir == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count;
}

// Clamped at 0, since poll takes a negative timeout as wait forever. The cast drops fractions, so
// 0.9 ms left counts as 0.
int MsLeft(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

Pty::Pty() {
  char name[128] = {};
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  slaveName_ = name;
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Close-on-exec keeps both ends out of programs the test starts; a master copy left open there
  // would stop CloseMaster from hanging up the slave.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

Pty::~Pty() {
  CloseMaster();
  if (slave_ >= 0) close(slave_);
}

size_t Pty::Send(const std::vector<uint8_t>& bytes, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  size_t sent = 0;
  while (sent < bytes.size() && master_ >= 0) {
    const ssize_t n = write(master_, bytes.data() + sent, bytes.size() - sent);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    pollfd p{master_, POLLOUT, 0};
    const int left = MsLeft(deadline);
    // The deadline is checked after the write, so a timeout of 0 still sends what fits at once.
    if (left == 0 || poll(&p, 1, left) <= 0) break;
  }
  return sent;
}

size_t Pty::Send(const std::string& text, int timeoutMs) {
  return Send(std::vector<uint8_t>(text.begin(), text.end()), timeoutMs);
}

std::vector<uint8_t> Pty::Receive(size_t count, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::vector<uint8_t> received;
  uint8_t buffer[4096];
  while (received.size() < count && master_ >= 0) {
    const size_t want = std::min(sizeof buffer, count - received.size());
    const ssize_t n = read(master_, buffer, want);
    if (n > 0) {
      received.insert(received.end(), buffer, buffer + n);
      continue;
    }
    // The slave end held in slave_ keeps an idle read at EAGAIN; with no slave open, Linux gives
    // EIO, which would end the wait early.
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    pollfd p{master_, POLLIN, 0};
    const int left = MsLeft(deadline);
    if (left == 0 || poll(&p, 1, left) <= 0) break;
  }
  return received;
}

void Pty::DrainMaster() {
  uint8_t buffer[4096];
  while (master_ >= 0 && read(master_, buffer, sizeof buffer) > 0) {
  }
}

void Pty::CloseMaster() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

int ThreadCount() {
  return CountEntries("/proc/self/task");
}

int SettledThreadCount() {
  std::thread([] {}).join();
  return ThreadCount();
}

int OpenDescriptorCount() {
  return CountEntries("/proc/self/fd") - 1;  // the folder listing's own descriptor
}

}  // namespace zorvane::test
