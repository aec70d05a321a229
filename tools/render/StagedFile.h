// Output files that never overwrite what they should not. A file is written under an
// unpredictable name beside its target (made as mkstemp makes it: created, never opened when
// something of that name exists, so a link planted there is never followed) and then renamed
// over the target, which must be a regular file or not exist: a folder, a device node, a FIFO
// or a symbolic link at the target is refused, never replaced or written through.
#pragma once

#include <memory>
#include <string>

namespace zvrender {

// Empty when `path` names nothing or a regular file (what an output may replace); otherwise
// why it may not be replaced ("PATH is a device, not a regular file").
std::string OutputTargetProblem(const std::string& path);

class StagedFile {
 public:
  // A new empty file in the folder of `target`; null with `error` when it cannot be made.
  static std::unique_ptr<StagedFile> Beside(const std::string& target, std::string* error);
  ~StagedFile();  // removes the file unless it was moved to its target
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  int Descriptor() const { return fd_; }
  const std::string& Path() const { return path_; }

  // Closes the file and renames it to `target`, after checking that the target may be replaced;
  // false with `error` (the file is then removed).
  bool MoveTo(const std::string& target, std::string* error);

 private:
  StagedFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
  bool moved_ = false;
};

}  // namespace zvrender
