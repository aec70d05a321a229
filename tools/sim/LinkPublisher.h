// Publishes the printer end of the pseudo-terminal as a symbolic link at a path the user chose.
// It never replaces or deletes anything it did not make: the path must not exist, or be a
// dangling link into /dev/pts/ that a killed simulator left behind; on exit the link is removed
// only while it still points where this simulator put it.
#pragma once

#include <string>

namespace zorvane::sim {

class LinkPublisher {
 public:
  explicit LinkPublisher(std::string path) : path_(std::move(path)) {}
  ~LinkPublisher() { Withdraw(); }
  LinkPublisher(const LinkPublisher&) = delete;
  LinkPublisher& operator=(const LinkPublisher&) = delete;

  // Why the path cannot be used; empty when it can.
  std::string Refusal() const;
  // Makes the path a link to `target`. False with the reason in `error`.
  bool Publish(const std::string& target, std::string& error);
  // Removes the link if it is still ours.
  void Withdraw();

 private:
  std::string path_;
  std::string target_;  // set once published
};

}  // namespace zorvane::sim
