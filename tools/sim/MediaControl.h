// The control a test drives to take the paper out or open the cover: a FIFO at a path of the
// caller's choice, one word per line:
//   paper-out | paper-in | cover-open | cover-closed
// Each word is applied at once and announced on stdout as "media WORD"; anything else is
// logged and ignored. The FIFO is made at Start (the path must not exist) and removed when the
// object goes.
#pragma once

#include <functional>
#include <string>

#include "MediaState.h"
#include "ServeLoop.h"

namespace zorvane::sim {

class MediaControl : public Service {
 public:
  using Logger = std::function<void(const std::string&)>;

  MediaControl(MediaState& state, Logger log, Logger announce)
      : state_(state), log_(std::move(log)), announce_(std::move(announce)) {}
  ~MediaControl() override;
  MediaControl(const MediaControl&) = delete;
  MediaControl& operator=(const MediaControl&) = delete;

  // Makes the FIFO at `path` and opens it. False with the reason in `error`.
  bool Start(const std::string& path, std::string& error);
  // Applies one control word; false when it is not one.
  bool Apply(const std::string& word);

  Verdict Advance(int64_t) override { return Verdict::kGoOn; }
  void Watch(std::vector<pollfd>& fds, int64_t nowNs) override;
  Verdict Handle(const pollfd* fds, int64_t nowNs) override;
  int64_t NextEventNs() const override { return INT64_MAX; }

 private:
  MediaState& state_;
  Logger log_;
  Logger announce_;
  std::string path_;  // set once the FIFO is ours
  int fd_ = -1;
  std::string pending_;  // a line not yet complete
};

}  // namespace zorvane::sim
