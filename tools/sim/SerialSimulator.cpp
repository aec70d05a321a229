#include "SerialSimulator.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "LineSpeed.h"

namespace zorvane::sim {
namespace {

constexpr int64_t kNsPerMs = 1000000;
// While no host has the printer end open the master only reports a hang-up; look again
// this often.
constexpr int kIdlePollMs = 20;

}  // namespace

SerialSimulator::SerialSimulator(SerialOptions options, FirmwareDevice& device,
                                 StatusResponder& status, FaultInjector& faults, Logger log)
    : options_(std::move(options)),
      device_(device),
      status_(status),
      faults_(faults),
      log_(std::move(log)) {
  for (PacedLine* line : {&toDevice_, &toHost_}) {
    line->SetBaudrate(options_.baudrate);
    line->SetPaced(options_.paceAtLineRate);
  }
}

SerialSimulator::~SerialSimulator() {
  Unpublish();
  if (master_ >= 0) close(master_);
  if (record_ != nullptr) std::fclose(record_);
}

bool SerialSimulator::Start() {
  int slave = -1;
  char name[256] = {};
  if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) {
    log_(std::string("cannot create a pseudo-terminal: ") + std::strerror(errno));
    return false;
  }
  slavePath_ = name;
  close(slave);  // the host opens the printer end by its path
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  if (!options_.recordPath.empty()) {
    record_ = std::fopen(options_.recordPath.c_str(), "wb");
    if (record_ == nullptr) {
      log_("cannot open the record file " + options_.recordPath);
      return false;
    }
  }
  if (!options_.linkPath.empty()) {
    // Replace the link atomically so a host never sees a stale one.
    const std::string temporary = options_.linkPath + ".new";
    unlink(temporary.c_str());
    if (symlink(slavePath_.c_str(), temporary.c_str()) != 0 ||
        rename(temporary.c_str(), options_.linkPath.c_str()) != 0) {
      log_("cannot create the link " + options_.linkPath + ": " + std::strerror(errno));
      return false;
    }
    linked_ = true;
  }
  return true;
}

void SerialSimulator::Unpublish() {
  if (linked_) unlink(options_.linkPath.c_str());
  linked_ = false;
}

int SerialSimulator::Run(int stopFd) {
  bool hostSeen = false;
  while (true) {
    const int64_t now = MonotonicNs();
    ProcessDueInput(now);
    SendStatusReports(now);
    if (!WriteDueOutput(now)) return 1;

    // Paced bytes are due a fraction of a millisecond apart: wait with nanosecond precision.
    const int64_t next = NextEventNs();
    timespec timeout{};
    const timespec* timeoutPointer = nullptr;
    if (next != INT64_MAX) {
      const int64_t waitNs = std::max<int64_t>(0, next - MonotonicNs());
      timeout = {static_cast<time_t>(waitNs / 1000000000), static_cast<long>(waitNs % 1000000000)};
      timeoutPointer = &timeout;
    }
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {master_, POLLIN, 0}};
    const bool wantWrite = !outgoing_.empty() && outgoing_.front().firstDoneNs <= now;
    if (wantWrite) fds[1].events |= POLLOUT;
    if (ppoll(fds, 2, timeoutPointer, nullptr) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if (fds[0].revents != 0) return 0;
    if (fds[1].revents & POLLIN) {
      hostSeen = true;
      if (!ReadFromHost(MonotonicNs())) return 0;  // hung up on purpose
    } else if (fds[1].revents & POLLHUP) {
      // No host has the printer end open.
      if (hostSeen && options_.exitWhenHostCloses) return 0;
      incoming_.clear();
      outgoing_.clear();
      status_.HostGone();
      pollfd stop{stopFd, POLLIN, 0};
      if (poll(&stop, 1, kIdlePollMs) > 0) return 0;
    }
  }
}

bool SerialSimulator::ReadFromHost(int64_t nowNs) {
  uint8_t buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return true;
  if (record_ != nullptr) {
    std::fwrite(buffer, 1, static_cast<size_t>(n), record_);
    std::fflush(record_);
  }
  receivedBytes_ += static_cast<uint64_t>(n);
  if (options_.hangupAfterBytes != 0 && receivedBytes_ >= options_.hangupAfterBytes) {
    log_("hanging up after " + std::to_string(receivedBytes_) + " bytes");
    close(master_);
    master_ = -1;
    return false;
  }
  if (options_.checkLineSpeed) {
    const uint32_t hostSpeed = HostLineSpeed(master_);
    if (hostSpeed != toDevice_.Baudrate()) {
      if (!mismatchReported_) {
        log_("host line at " + std::to_string(hostSpeed) + " baud, device at " +
             std::to_string(toDevice_.Baudrate()) + ": bytes lost");
      }
      mismatchReported_ = true;
      return true;
    }
    mismatchReported_ = false;
  }
  const int64_t arrived = toDevice_.Schedule(nowNs, static_cast<uint64_t>(n));
  incoming_.push_back({arrived, std::vector<uint8_t>(buffer, buffer + n)});
  return true;
}

void SerialSimulator::ProcessDueInput(int64_t nowNs) {
  while (!incoming_.empty() && incoming_.front().dueNs <= nowNs) {
    Incoming input = std::move(incoming_.front());
    incoming_.pop_front();
    DeviceOutput output = device_.Receive(input.bytes.data(), input.bytes.size());
    output.Append(status_.Receive(input.bytes.data(), input.bytes.size(), input.dueNs / kNsPerMs));
    Send(std::move(output), input.dueNs + int64_t{faults_.DelayMs()} * kNsPerMs);
  }
}

void SerialSimulator::SendStatusReports(int64_t nowNs) {
  const int64_t dueMs = status_.NextTickMs();
  if (dueMs == INT64_MAX || dueMs * kNsPerMs > nowNs) return;
  Send(status_.Tick(nowNs / kNsPerMs), nowNs);
}

void SerialSimulator::Send(DeviceOutput output, int64_t readyNs) {
  for (size_t i = 0; i < output.replies.size(); ++i) {
    std::vector<uint8_t>& reply = output.replies[i];
    const bool last = i + 1 == output.replies.size();
    if (!faults_.Pass(reply)) {  // lost on the wire: the device switches all the same
      if (last && output.newBaudrate != 0) SwitchBaudrate(output.newBaudrate);
      continue;
    }
    Outgoing out;
    toHost_.Schedule(readyNs, reply.size(), &out.firstDoneNs);
    out.byteNs = toHost_.ByteNs();
    out.bytes = std::move(reply);
    if (last) out.baudrateAfter = output.newBaudrate;
    outgoing_.push_back(std::move(out));
  }
  if (output.replies.empty() && output.newBaudrate != 0) SwitchBaudrate(output.newBaudrate);
}

bool SerialSimulator::WriteDueOutput(int64_t nowNs) {
  writeBlocked_ = false;
  while (!outgoing_.empty()) {
    Outgoing& out = outgoing_.front();
    size_t due = out.bytes.size();
    if (out.byteNs > 0) {
      const int64_t elapsed = nowNs - out.firstDoneNs;
      due = elapsed < 0 ? 0 : std::min<size_t>(out.bytes.size(), elapsed / out.byteNs + 1);
    }
    if (due > out.sent) {
      const ssize_t written = write(master_, out.bytes.data() + out.sent, due - out.sent);
      if (written < 0 && errno == EAGAIN) {  // the host is not reading: wait for room
        writeBlocked_ = true;
        return true;
      }
      if (written < 0 && errno == EIO) {  // the host is gone: what it did not take is lost
        outgoing_.clear();
        return true;
      }
      if (written < 0) return false;
      out.sent += static_cast<size_t>(written);
    }
    if (out.sent < out.bytes.size()) return true;
    if (out.baudrateAfter != 0) SwitchBaudrate(out.baudrateAfter);
    outgoing_.pop_front();
  }
  return true;
}

void SerialSimulator::SwitchBaudrate(uint32_t baudrate) {
  toDevice_.SetBaudrate(baudrate);
  toHost_.SetBaudrate(baudrate);
  log_("line now at " + std::to_string(baudrate) + " baud");
}

int64_t SerialSimulator::NextEventNs() const {
  int64_t next = INT64_MAX;
  if (status_.NextTickMs() != INT64_MAX) next = status_.NextTickMs() * kNsPerMs;
  if (!incoming_.empty()) next = incoming_.front().dueNs;
  if (!outgoing_.empty() && !writeBlocked_) {
    const Outgoing& out = outgoing_.front();
    next = std::min(next, out.firstDoneNs + static_cast<int64_t>(out.sent) * out.byteNs);
  }
  return next;
}

}  // namespace zorvane::sim
