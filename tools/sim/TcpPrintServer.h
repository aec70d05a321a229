// The printer's raw-print TCP port: takes print data from any number of connections (each a
// session of its own, recorded like the serial line), answers the firmware protocol and the
// status requests, and sends status reports once a session switched to status-report mode.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "FirmwareDevice.h"
#include "NetAddress.h"
#include "PrintSink.h"
#include "Recorder.h"
#include "ServeLoop.h"
#include "StatusResponder.h"

namespace zorvane::sim {

class TcpPrintServer : public Service {
 public:
  using Logger = std::function<void(const std::string&)>;

  TcpPrintServer(FirmwareDevice& device, const StatusSettings& status, Recorder& recorder,
                 Logger log);
  ~TcpPrintServer() override;

  // Listens on address:port (port 0 picks one). False with `error` set.
  bool Start(const Ipv4& address, uint16_t port, std::string& error);
  uint16_t Port() const { return port_; }
  // Also hands the bytes of every connection to `sink` (null: nobody), each connection a
  // source of its own.
  void SetPrintSink(PrintSink* sink) { sink_ = sink; }

  Verdict Advance(int64_t nowNs) override;
  void Watch(std::vector<pollfd>& fds, int64_t nowNs) override;
  Verdict Handle(const pollfd* fds, int64_t nowNs) override;
  int64_t NextEventNs() const override;

 private:
  struct Connection {
    Connection(int socket, const StatusSettings& settings, uint64_t number)
        : fd(socket), status(settings), source(number) {}
    int fd;
    FirmwarePacketReceiver packets;
    StatusResponder status;
    std::vector<uint8_t> unsent;
    uint64_t source;  // for the print sink
    bool closing = false;
  };

  void Accept();
  void Read(Connection& connection, int64_t nowNs);
  void Queue(Connection& connection, DeviceOutput&& output);
  void Flush(Connection& connection);

  FirmwareDevice& device_;
  StatusSettings statusSettings_;
  Recorder& recorder_;
  Logger log_;
  PrintSink* sink_ = nullptr;
  uint64_t connectionsAccepted_ = 0;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::list<Connection> connections_;
  std::vector<Connection*> watched_;  // in the order given to Watch
};

}  // namespace zorvane::sim
