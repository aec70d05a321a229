/*
 * Serves many TCP hosts without blocking, each with its own packet receiver, status responder and
 * unsent buffer, while the device model, recorder and sink are shared. Read passes incoming bytes
 * to all of these; replies go through Queue into the unsent buffer, and Flush sends what the
 * socket takes. Read and Flush only mark a broken connection as closing, and the next Advance
 * closes and removes it. Watch must run before Handle, which relies on the order of descriptors
 * Watch set up.
 */
#include "TcpPrintServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace zorvane::sim {
namespace {

constexpr int64_t kNsPerMs = 1000000;
constexpr size_t kMostConnections = 16;
// A host that does not read its replies: beyond this, further replies are lost, as a
// printer's send buffer would overflow.
constexpr size_t kMostUnsent = 1 << 20;

}  // namespace

TcpPrintServer::TcpPrintServer(FirmwareDevice& device, const StatusSettings& status,
                               Recorder& recorder, Logger log)
    : device_(device), statusSettings_(status), recorder_(recorder), log_(std::move(log)) {}

TcpPrintServer::~TcpPrintServer() {
  for (Connection& connection : connections_)
    close(connection.fd);
  if (listener_ >= 0) close(listener_);
}

bool TcpPrintServer::Start(const Ipv4& address, uint16_t port, std::string& error) {
  listener_ = OpenTcpListener(address, port, error);
  if (listener_ < 0) return false;
  port_ = LocalPort(listener_);
  return true;
}

Verdict TcpPrintServer::Advance(int64_t nowNs) {
  for (Connection& connection : connections_) {
    if (connection.closing) continue;
    const int64_t dueMs = connection.status.NextTickMs();
    if (dueMs == INT64_MAX || dueMs * kNsPerMs > nowNs) continue;
    Queue(connection, connection.status.Tick(nowNs / kNsPerMs));
    Flush(connection);
  }
  // The one place where connections leave the list while serving. It runs after the reports, so a
  // connection whose Flush just failed goes in the same pass, and before Watch rebuilds watched_,
  // so no pointer there outlives its connection.
  connections_.remove_if([this, nowNs](const Connection& connection) {
    if (!connection.closing) return false;
    close(connection.fd);
    if (sink_ != nullptr) sink_->Ended(connection.source, nowNs);
    return true;
  });
  return Verdict::kGoOn;
}

void TcpPrintServer::Watch(std::vector<pollfd>& fds, int64_t) {
  fds.push_back({listener_, POLLIN, 0});
  watched_.clear();
  for (Connection& connection : connections_) {
    // POLLOUT is asked for only while bytes are waiting; an idle socket is nearly always writable
    // and would end every wait at once.
    const short events = connection.unsent.empty() ? POLLIN : POLLIN | POLLOUT;
    fds.push_back({connection.fd, events, 0});
    watched_.push_back(&connection);
  }
}

Verdict TcpPrintServer::Handle(const pollfd* fds, int64_t nowNs) {
  for (size_t i = 0; i < watched_.size(); ++i) {
    Connection& connection = *watched_[i];
    const short revents = fds[i + 1].revents;
    if (revents & POLLOUT) Flush(connection);
    // Hang-ups and errors go to Read too, where recv reports them and the connection gets marked.
    // If Flush has just marked it, Read returns at once.
    if (revents & (POLLIN | POLLHUP | POLLERR)) Read(connection, nowNs);
  }
  if (fds[0].revents & POLLIN) Accept();
  return Verdict::kGoOn;
}

int64_t TcpPrintServer::NextEventNs() const {
  int64_t next = INT64_MAX;
  for (const Connection& connection : connections_) {
    // Time 0 is always past, so the serve loop polls without waiting and comes straight back to
    // Advance.
    if (connection.closing) return 0;  // to be cleaned up at once
    const int64_t dueMs = connection.status.NextTickMs();
    if (dueMs != INT64_MAX) next = std::min(next, dueMs * kNsPerMs);
  }
  return next;
}

void TcpPrintServer::Accept() {
  const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  // The connection is accepted before it is refused, because one left in the backlog would keep
  // the listener readable and the loop spinning.
  if (connections_.size() >= kMostConnections) {
    log_("tcp: too many connections, one refused");
    close(fd);
    return;
  }
  // Each responder gets its own copy of the settings, so an error cleared by one host stays set
  // for the others. The first connection gets source kTcpSourceBase + 1.
  connections_.emplace_back(fd, statusSettings_, kTcpSourceBase + ++connectionsAccepted_);
  log_("tcp: host connected");
}

void TcpPrintServer::Read(Connection& connection, int64_t nowNs) {
  if (connection.closing) return;
  uint8_t buffer[4096];
  // One read per round gives the other connections their turn; poll reports whatever is left
  // again.
  const ssize_t n = recv(connection.fd, buffer, sizeof buffer, 0);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n <= 0) {  // the host closed its side (or the connection broke): so does the printer
    connection.closing = true;
    log_("tcp: host disconnected");
    return;
  }
  const size_t count = static_cast<size_t>(n);
  recorder_.Append(buffer, count);
  if (sink_ != nullptr) sink_->Received(connection.source, buffer, count, nowNs);
  Queue(connection, device_.Receive(connection.packets, buffer, count));
  Queue(connection, connection.status.Receive(buffer, count, nowNs / kNsPerMs));
  Flush(connection);
}

void TcpPrintServer::Queue(Connection& connection, DeviceOutput&& output) {
  for (const std::vector<uint8_t>& reply : output.replies) {
    // Replies are queued whole or not at all, so the host never sees a truncated one. With 1048570
    // bytes waiting, an 8-byte reply would pass the limit of 1048576: it and the rest of this
    // output are dropped.
    if (connection.unsent.size() + reply.size() > kMostUnsent) return;
    connection.unsent.insert(connection.unsent.end(), reply.begin(), reply.end());
  }
}

void TcpPrintServer::Flush(Connection& connection) {
  if (connection.closing || connection.unsent.empty()) return;
  // MSG_NOSIGNAL turns a write to a broken connection into an error instead of a SIGPIPE that
  // would end the process. After a partial send the remainder stays queued for POLLOUT.
  const ssize_t n =
      send(connection.fd, connection.unsent.data(), connection.unsent.size(), MSG_NOSIGNAL);
  if (n < 0) {
    if (errno != EAGAIN && errno != EINTR) connection.closing = true;
    return;
  }
  connection.unsent.erase(connection.unsent.begin(), connection.unsent.begin() + n);
}

}  // namespace zorvane::sim
