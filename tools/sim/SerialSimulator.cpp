#include "SerialSimulator.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "LineSpeed.h"

namespace zorvane::sim {
namespace {

constexpr int64_t kNsPerMs = 1000000;
// While no host has the printer end open the master only reports a hang-up. An open of the
// printer end wakes the line through inotify; without inotify it looks again this often.
constexpr int kIdlePollMs = 20;

}  // namespace

SerialSimulator::SerialSimulator(SerialOptions options, FirmwareDevice& device,
                                 StatusResponder& status, FaultInjector& faults, Recorder& recorder,
                                 Logger log)
    : options_(options),
      device_(device),
      status_(status),
      faults_(faults),
      recorder_(recorder),
      log_(std::move(log)) {
  for (PacedLine* line : {&toDevice_, &toHost_}) {
    line->SetBaudrate(options_.baudrate);
    line->SetPaced(options_.paceAtLineRate);
  }
}

SerialSimulator::~SerialSimulator() {
  if (master_ >= 0) close(master_);
  if (opens_ >= 0) close(opens_);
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
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  opens_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (opens_ >= 0 && inotify_add_watch(opens_, slavePath_.c_str(), IN_OPEN) < 0) {
    close(opens_);
    opens_ = -1;
  }
  return true;
}

Verdict SerialSimulator::Advance(int64_t nowNs) {
  if (opens_ < 0 && idle_ && nowNs >= idleUntilNs_) idle_ = false;  // look for a host again
  ProcessDueInput(nowNs);
  SendStatusReports(nowNs);
  return WriteDueOutput(nowNs) ? Verdict::kGoOn : Verdict::kFail;
}

void SerialSimulator::Watch(std::vector<pollfd>& fds, int64_t nowNs) {
  // While no host has the printer end open the master reports a hang-up at once: leave it out.
  if (master_ < 0 || idle_) {
    fds.push_back({opens_, POLLIN, 0});  // -1 (skipped) without inotify
    return;
  }
  pollfd fd{master_, POLLIN, 0};
  if (!outgoing_.empty() && outgoing_.front().firstDoneNs <= nowNs) fd.events |= POLLOUT;
  fds.push_back(fd);
}

Verdict SerialSimulator::Handle(const pollfd* fds, int64_t nowNs) {
  if (fds[0].fd < 0) return Verdict::kGoOn;
  if (fds[0].fd == opens_) {
    if (fds[0].revents & POLLIN) {
      char events[4096];
      while (read(opens_, events, sizeof events) > 0) {
      }
      idle_ = false;  // someone opened the printer end: look at the line again
    }
    return Verdict::kGoOn;
  }
  if (fds[0].revents & POLLIN) {
    hostSeen_ = true;
    if (!ReadFromHost(nowNs)) {  // hung up on purpose
      if (sink_ != nullptr) sink_->Ended(kSerialSource, nowNs);
      return Verdict::kStop;
    }
  } else if (fds[0].revents & POLLHUP) {
    // No host has the printer end open. Bytes still on their way at the line's rate were sent
    // before it closed: the printer takes them all before the host counts as gone.
    if (!incoming_.empty()) ProcessDueInput(std::max(nowNs, incoming_.back().dueNs));
    if (sink_ != nullptr) sink_->Ended(kSerialSource, nowNs);
    if (hostSeen_ && options_.exitWhenHostCloses) return Verdict::kStop;
    incoming_.clear();
    outgoing_.clear();
    status_.HostGone();
    device_.HostGone();
    idle_ = true;
    idleUntilNs_ = nowNs + kIdlePollMs * kNsPerMs;
  }
  return Verdict::kGoOn;
}

bool SerialSimulator::ReadFromHost(int64_t nowNs) {
  uint8_t buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return true;
  recorder_.Append(buffer, static_cast<size_t>(n));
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
    if (sink_ != nullptr) {
      sink_->Received(kSerialSource, input.bytes.data(), input.bytes.size(), input.dueNs);
    }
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
  if (!incoming_.empty()) next = std::min(next, incoming_.front().dueNs);
  if (idle_ && opens_ < 0) next = std::min(next, idleUntilNs_);
  if (!outgoing_.empty() && !writeBlocked_) {
    const Outgoing& out = outgoing_.front();
    next = std::min(next, out.firstDoneNs + static_cast<int64_t>(out.sent) * out.byteNs);
  }
  return next;
}

}  // namespace zorvane::sim
