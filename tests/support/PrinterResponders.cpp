/*
 * Plays the printer side of discovery, settings and AirKiss over UDP. The Serve methods share one
 * pattern: bind the sockets, report the outcome through ServingSignal, then loop in WaitAny until
 * the stop pipe becomes readable, answering the datagrams that match. Serve blocks, so it needs a
 * thread of its own, while the test waits for serving before it sends and calls Stop to end the
 * loop. What the test reads meanwhile is guarded by a mutex or atomic.
 */
#include "support/PrinterResponders.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "support/TestSockets.h"

namespace zorvane::test {
namespace {

const std::vector<uint8_t> kSearchA = {0x45, 0x50, 0x53, 0x4F, 0x4E, 0x51, 0x03,
                                       0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
const std::vector<uint8_t> kSearchB = {0x53, 0x54, 0x52, 0x5F, 0x42, 0x43, 0x41, 0x53, 0x54, 0x00,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x52, 0x51, 0x31, 0x2E,
                                       0x30, 0x2E, 0x30, 0x00, 0x00, 0x1C, 0x64, 0x31};

// Waits until one of `sockets` is readable or the stop signal is raised: the readable index,
// or -1 on stop.
int WaitAny(const std::vector<const TestSocket*>& sockets, int stopFd) {
  std::vector<pollfd> fds;
  for (const TestSocket* socket : sockets)
    fds.push_back({socket->fd(), POLLIN, 0});
  fds.push_back({stopFd, POLLIN, 0});
  for (;;) {
    if (::poll(fds.data(), fds.size(), -1) < 0) continue;
    // The stop pipe is looked at before the sockets, so a steady stream of datagrams cannot keep a
    // responder running.
    if (fds.back().revents != 0) return -1;
    for (size_t i = 0; i + 1 < fds.size(); ++i) {
      if (fds[i].revents != 0) return static_cast<int>(i);
    }
  }
}

// CRC-8 worked from the lowest bit up, starting at 0, with the reflected polynomial 0x8C. The
// single byte 0x01 gives 0x5E, and empty input gives 0.
uint8_t Crc8(const uint8_t* data, size_t length) {
  uint8_t crc = 0;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1) ? static_cast<uint8_t>((crc >> 1) ^ 0x8C) : static_cast<uint8_t>(crc >> 1);
  }
  return crc;
}

}  // namespace

StopSignal::StopSignal() {
  if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
}

StopSignal::~StopSignal() {
  for (int fd : fds_)
    if (fd >= 0) ::close(fd);
}

// The responders poll this pipe but never read it, so the signal stays raised: it also ends a
// Serve that starts later.
void StopSignal::Raise() {
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(fds_[1], &byte, 1);
}

void ServingSignal::Set(bool serving) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    serving_ = serving;
  }
  changed_.notify_all();
}

bool ServingSignal::Wait(int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // An empty value means no outcome yet, so a failed setup wakes the waiter at once instead of
  // using up the timeout.
  changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                    [this] { return serving_.has_value(); });
  return serving_.value_or(false);
}

// ---- discovery ---------------------------------------------------------------------------------

DiscoveryResponder::DiscoveryResponder(std::vector<SimulatedNetPrinter> printers)
    : printers_(std::move(printers)) {}

std::string DiscoveryResponder::Error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

bool DiscoveryResponder::Serve() {
  TestSocket listenA = BindUdp("0.0.0.0", 3289, true);
  TestSocket listenB = BindUdp("0.0.0.0", 22222, true);
  std::vector<TestSocket> replyA;
  std::vector<TestSocket> replyB;
  for (const SimulatedNetPrinter& printer : printers_) {
    // Each printer gets reply sockets on its own address, so that an answer shows that address as
    // its source. The vectors run parallel to printers_, and both ports are bound even if the
    // printer answers only one family.
    replyA.push_back(BindUdp(printer.address, 3289, true));
    replyB.push_back(BindUdp(printer.address, 22222, true));
    if (!replyA.back().Valid() || !replyB.back().Valid()) {
      std::lock_guard<std::mutex> lock(mutex_);
      // Stored before the failure is announced, so a test that sees WaitServing return false finds
      // the reason in Error().
      error_ = "cannot bind the printer address " + printer.address;
      serving_.Set(false);
      return false;
    }
  }
  if (!listenA.Valid() || !listenB.Valid()) {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = "cannot bind ports 3289 and 22222";
    serving_.Set(false);
    return false;
  }
  serving_.Set(true);
  for (;;) {
    const int ready = WaitAny({&listenA, &listenB}, stop_.fd());
    if (ready < 0) return true;
    const TestSocket& socket = ready == 0 ? listenA : listenB;
    std::vector<uint8_t> request;
    std::string from;
    uint16_t fromPort = 0;
    if (!socket.ReceiveFrom(request, &from, &fromPort, 0)) continue;
    if (request != (ready == 0 ? kSearchA : kSearchB)) continue;
    // Counts recognised searches, not answers: it rises even when no printer is set to reply.
    ++requests_;
    for (size_t i = 0; i < printers_.size(); ++i) {
      const SimulatedNetPrinter& printer = printers_[i];
      const std::string to = printer.answersByBroadcast ? "255.255.255.255" : from;
      if (ready == 0 && printer.familyAAnswerLength > 0) {
        // The length is the test's choice, so each field is written only as far as it fits. A
        // length of 10 cuts the header short, 20 holds header and MAC, and 184 leaves 128 bytes
        // for the name at offset 56.
        std::vector<uint8_t> answer(printer.familyAAnswerLength, 0);
        const uint8_t head[14] = {'E', 'P', 'S', 'O', 'N', printer.familyAType, 3, 0, 0,
                                  1,   0,   0,   0,   0xAA};
        std::memcpy(answer.data(), head, std::min<size_t>(14, answer.size()));
        if (answer.size() >= 20) std::memcpy(answer.data() + 14, printer.mac.data(), 6);
        if (answer.size() > 56) {
          std::memcpy(answer.data() + 56, printer.name.data(),
                      std::min(printer.name.size(), answer.size() - 56));
        }
        replyA[i].SendTo(answer, to, fromPort);
      }
      if (ready == 1 && printer.familyBAnswerLength > 0) {
        std::vector<uint8_t> answer(printer.familyBAnswerLength, 0x5A);
        std::memcpy(answer.data(), "STR_BCAS", std::min<size_t>(8, answer.size()));
        if (answer.size() > 8) answer[8] = printer.familyBByte8;
        // The MAC fills bytes 78 to 83, hence the minimum of 84; bytes that no field sets keep the
        // filler 0x5A.
        if (answer.size() >= 84) std::memcpy(answer.data() + 78, printer.mac.data(), 6);
        replyB[i].SendTo(answer, to, fromPort);
      }
    }
  }
}

// ---- settings ----------------------------------------------------------------------------------

SettingResponder::SettingResponder(std::array<uint8_t, 6> mac, Answer answer, int answerFrom,
                                   int answerDelayMs)
    : mac_(mac), answer_(answer), answerFrom_(answerFrom), answerDelayMs_(answerDelayMs) {}

std::vector<std::vector<uint8_t>> SettingResponder::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

bool SettingResponder::Serve() {
  TestSocket socket = BindUdp("0.0.0.0", 3289, true);
  serving_.Set(socket.Valid());
  if (!socket.Valid()) return false;
  // Only requests that carry this printer's MAC count. With answerFrom_ at 3 the first two stay
  // unanswered and the third gets a reply.
  int addressed = 0;  // requests for this printer so far
  for (;;) {
    if (WaitAny({&socket}, stop_.fd()) < 0) return true;
    std::vector<uint8_t> request;
    std::string from;
    uint16_t fromPort = 0;
    if (!socket.ReceiveFrom(request, &from, &fromPort, 0)) continue;
    {
      // Recorded before any check, so Requests() also shows malformed datagrams and those meant
      // for other printers.
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request);
    }
    if (request.size() < 20 || std::memcmp(request.data(), "EPSON", 5) != 0 || request[5] != 'S') {
      continue;
    }
    const uint32_t code = (uint32_t{request[6]} << 24) | (uint32_t{request[7]} << 16) |
                          (uint32_t{request[8]} << 8) | request[9];
    size_t payload = 0;
    // The MAC follows the 14-byte header directly, except for code 0x10, where it starts one byte
    // later.
    size_t macAt = 14;
    if (code == 0x10) {
      payload = 23;
      macAt = 15;
    } else if (code == 0x03000000) {
      payload = 134;
    } else if (code == 0x100) {
      payload = 11;
    } else {
      continue;
    }
    // The size is checked again because a MAC at offset 15 needs 21 bytes, one more than the first
    // check ensures.
    if (request.size() < macAt + 6 || std::memcmp(request.data() + macAt, mac_.data(), 6) != 0) {
      continue;  // another printer's request
    }
    if (answer_ == Answer::kNone || ++addressed < answerFrom_) continue;
    if (answerDelayMs_ > 0) {
      // Sleeps in the serving loop itself, so later requests and the stop signal wait until the
      // delay is over.
      std::this_thread::sleep_for(std::chrono::milliseconds(answerDelayMs_));
    }
    // The reply repeats the first ten request bytes with 's' in place of 'S', then gives the
    // payload size high byte first: 134 becomes 00 86.
    std::vector<uint8_t> answer(14 + payload, 0);
    std::memcpy(answer.data(), request.data(), 10);
    answer[5] = 's';
    answer[12] = static_cast<uint8_t>(payload >> 8);
    answer[13] = static_cast<uint8_t>(payload);
    std::memcpy(answer.data() + macAt, mac_.data(), 6);
    // The wrong answers differ from a proper one in a single byte, so a test shows that exactly
    // this field is compared: code 0x10, for instance, comes back as 0x11.
    if (answer_ == Answer::kOtherMac) answer[macAt + 5] ^= 0xFF;
    if (answer_ == Answer::kOtherCode) answer[9] ^= 0x01;
    socket.SendTo(answer, from, fromPort);
  }
}

// ---- AirKiss -----------------------------------------------------------------------------------

AirKissReceiver::AirKissReceiver(bool oneAnswerDatagram) : oneAnswerDatagram_(oneAnswerDatagram) {}

bool AirKissReceiver::Decoded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return decoded_;
}

std::string AirKissReceiver::Ssid() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ssid_;
}

std::string AirKissReceiver::Password() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return password_;
}

// Keeps the datagram lengths and, at each 16th, searches the whole history again. A block that was
// incomplete or damaged in one attempt can therefore be completed by a later repetition. Once
// decoding has succeeded, further lengths are ignored.
bool AirKissReceiver::Feed(uint16_t length) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (decoded_) return true;
  lengths_.push_back(length);
  const std::vector<uint16_t>& v = lengths_;
  if (v.size() % 16 != 0) return false;  // decode now and then
  int total = -1;
  int ssidCrc = -1;
  int passwordLength = -1;
  for (size_t j = 0; j + 3 < v.size(); ++j) {
    if (total < 0 && v[j] < 0x10 && (v[j + 1] & 0xF0) == 0x10 && (v[j + 2] & 0xF0) == 0x20 &&
        (v[j + 3] & 0xF0) == 0x30 && v[j + 3] < 0x40) {
      // Each length carries four bits in its low nibble, and a first length of 8 stands for a high
      // nibble of 0: 0x08 and 0x1B give a total of 11.
      const int high = v[j] == 8 ? 0 : v[j];
      total = (high << 4) | (v[j + 1] & 0x0F);
      ssidCrc = ((v[j + 2] & 0x0F) << 4) | (v[j + 3] & 0x0F);
    }
    if (passwordLength < 0 && (v[j] & 0xF0) == 0x40 && (v[j + 1] & 0xF0) == 0x50 &&
        (v[j + 2] & 0xF0) == 0x60 && (v[j + 3] & 0xF0) == 0x70 && v[j] < 0x80 && v[j + 3] < 0x80) {
      const auto p = static_cast<uint8_t>(((v[j] & 0x0F) << 4) | (v[j + 1] & 0x0F));
      // The length is accepted only if its own checksum matches: 0x40, 0x51, 0x65, 0x7E carry
      // length 1 and checksum 0x5E. After a mismatch the search goes on.
      if (Crc8(&p, 1) == (((v[j + 2] & 0x0F) << 4) | (v[j + 3] & 0x0F))) passwordLength = p;
    }
  }
  // The total covers password, random byte and network name, so the password must be shorter than
  // the total to leave room for the random byte.
  if (total <= 0 || passwordLength < 0 || passwordLength >= total) return false;
  // Rounds up to blocks of four bytes: a total of 11 makes 3 blocks, the last with 3 bytes.
  const size_t blocks = (static_cast<size_t>(total) + 3) / 4;
  std::map<size_t, std::vector<uint8_t>> found;
  for (size_t j = 0; j + 1 < v.size(); ++j) {
    if (v[j] < 0x80 || v[j] > 0xFF || v[j + 1] < 0x80 || v[j + 1] > 0xFF) continue;
    const size_t index = v[j + 1] & 0x7F;
    // Also keeps the subtraction below from wrapping around, as a valid index always starts inside
    // the total.
    if (index >= blocks) continue;
    const size_t count = std::min<size_t>(4, static_cast<size_t>(total) - index * 4);
    if (j + 2 + count > v.size()) continue;
    std::vector<uint8_t> checked = {static_cast<uint8_t>(index)};
    bool ok = true;
    for (size_t k = 0; k < count && ok; ++k) {
      const uint16_t value = v[j + 2 + k];
      // Data lengths are the byte plus 0x100, which keeps them apart from the smaller control
      // lengths: 0x141 carries 0x41.
      ok = value >= 0x100 && value <= 0x1FF;
      checked.push_back(static_cast<uint8_t>(value - 0x100));
    }
    // The checksum covers the index and the data, so a block under the wrong index is dropped too.
    // Only its low seven bits are compared, because the top bit marks the header length.
    if (!ok || (Crc8(checked.data(), checked.size()) & 0x7F) != (v[j] & 0x7F)) continue;
    found[index] = std::vector<uint8_t>(checked.begin() + 1, checked.end());
  }
  if (found.size() != blocks) return false;
  std::vector<uint8_t> data;
  // The map is ordered by index, so blocks that arrived out of order are joined correctly.
  for (const auto& block : found)
    data.insert(data.end(), block.second.begin(), block.second.end());
  // The joined data holds the password, one random byte and then the name. The name has to match
  // the checksum sent with the total before any result is stored.
  const std::string ssid(data.begin() + passwordLength + 1, data.end());
  if (Crc8(reinterpret_cast<const uint8_t*>(ssid.data()), ssid.size()) != ssidCrc) return false;
  password_.assign(data.begin(), data.begin() + passwordLength);
  random_ = data[static_cast<size_t>(passwordLength)];
  ssid_ = ssid;
  decoded_ = true;
  return true;
}

bool AirKissReceiver::Serve() {
  TestSocket socket = BindUdp("0.0.0.0", 10000, true);
  serving_.Set(socket.Valid());
  if (!socket.Valid()) return false;
  bool answered = false;
  for (;;) {
    if (WaitAny({&socket}, stop_.fd()) < 0) return true;
    std::vector<uint8_t> datagram;
    std::string from;
    uint16_t fromPort = 0;
    if (!socket.ReceiveFrom(datagram, &from, &fromPort, 0)) continue;
    // Feed comes first in the test so that each datagram reaches it. It keeps returning true after
    // success, and `answered` limits the reply to one round.
    if (!Feed(static_cast<uint16_t>(datagram.size())) || answered) continue;
    answered = true;
    uint8_t random;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      random = random_;
    }
    if (oneAnswerDatagram_) {
      socket.SendTo(std::vector<uint8_t>(20, random), from, fromPort);
    } else {
      for (int i = 0; i < 20; ++i)
        socket.SendTo({random}, from, fromPort);
    }
  }
}

}  // namespace zorvane::test
