// The printer side of the broadcast protocols, written from their byte formats for tests: a
// discovery responder (family A and B search answers), a setting responder (family A setting
// answers) and an AirKiss receiver that decodes the datagram lengths and answers with the
// random byte. Each runs on a thread of its own, inside the printer's network namespace when
// started through NetNamespacePair::StartIn, until Stop().
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zorvane::test {

// Stops the responder loops: a pipe that becomes readable.
class StopSignal {
 public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;
  void Raise();
  int fd() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
};

// Tells the test when a responder's sockets are bound, so that it sends only then.
class ServingSignal {
 public:
  void Set(bool serving);
  // True once the responder serves; false when its setup failed or `timeoutMs` passed first.
  bool Wait(int timeoutMs) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::optional<bool> serving_;
};

struct SimulatedNetPrinter {
  std::string address;  // one of the printer namespace's addresses
  std::array<uint8_t, 6> mac{};
  std::string name;                  // family A name field (up to 128 bytes; no zero if 128)
  size_t familyAAnswerLength = 184;  // 0: no family A answer
  uint8_t familyAType = 0x71;
  size_t familyBAnswerLength = 0;  // 302 for a proper answer; 0: none
  uint8_t familyBByte8 = 0x54;
  // Answers to 255.255.255.255 and the requester's port instead of to the requester, as a
  // printer outside the requester's subnet has to.
  bool answersByBroadcast = false;
};

class DiscoveryResponder {
 public:
  explicit DiscoveryResponder(std::vector<SimulatedNetPrinter> printers);
  // Serves until Stop(); run it inside the printer namespace. False when a socket could not
  // be set up (Error() says which).
  bool Serve();
  void Stop() { stop_.Raise(); }
  // Waits until Serve has bound its sockets (false if it could not).
  bool WaitServing(int timeoutMs = 10000) const { return serving_.Wait(timeoutMs); }
  int Requests() const { return requests_; }
  std::string Error() const;

 private:
  std::vector<SimulatedNetPrinter> printers_;
  StopSignal stop_;
  ServingSignal serving_;
  std::atomic<int> requests_{0};
  mutable std::mutex mutex_;
  std::string error_;
};

// Family A setting answers from one printer: the address request (code 00 00 00 10), the name
// request (03 00 00 00) and the confirmation (00 00 01 00), each answered when the request
// names the printer's MAC address.
class SettingResponder {
 public:
  enum class Answer { kProper, kOtherMac, kOtherCode, kNone };
  // Answers the requests for `mac` from the `answerFrom`-th on (counted from 1), each
  // `answerDelayMs` after it arrived.
  SettingResponder(std::array<uint8_t, 6> mac, Answer answer, int answerFrom = 1,
                   int answerDelayMs = 0);
  bool Serve();
  void Stop() { stop_.Raise(); }
  bool WaitServing(int timeoutMs = 10000) const { return serving_.Wait(timeoutMs); }
  // Every request datagram received, in order.
  std::vector<std::vector<uint8_t>> Requests() const;

 private:
  std::array<uint8_t, 6> mac_;
  Answer answer_;
  int answerFrom_;
  int answerDelayMs_;
  StopSignal stop_;
  ServingSignal serving_;
  mutable std::mutex mutex_;
  std::vector<std::vector<uint8_t>> requests_;
};

// Decodes AirKiss from the lengths of the datagrams reaching port 10000 and, once the network
// name and password are complete, answers the sender with the random byte: 20 datagrams of one
// byte, or one datagram holding it 20 times.
class AirKissReceiver {
 public:
  explicit AirKissReceiver(bool oneAnswerDatagram);
  bool Serve();
  void Stop() { stop_.Raise(); }
  bool WaitServing(int timeoutMs = 10000) const { return serving_.Wait(timeoutMs); }
  bool Decoded() const;
  std::string Ssid() const;
  std::string Password() const;

 private:
  bool Feed(uint16_t length);  // true once everything is decoded

  bool oneAnswerDatagram_;
  StopSignal stop_;
  ServingSignal serving_;
  mutable std::mutex mutex_;
  std::vector<uint16_t> lengths_;
  bool decoded_ = false;
  std::string ssid_;
  std::string password_;
  uint8_t random_ = 0;
};

}  // namespace zorvane::test
