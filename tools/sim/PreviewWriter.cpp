#include "PreviewWriter.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace zorvane::sim {
namespace {

constexpr int64_t kNsPerMs = 1000000;
constexpr unsigned kLastNumber = 999999;
// Renderer complaints on the log, at most this many per simulator run.
constexpr uint64_t kProblemsLogged = 20;

// The number of "receipt-NNNN.png" (four or more digits), 0 for any other name.
unsigned ReceiptNumber(const char* name) {
  unsigned number = 0;
  if (std::sscanf(name, "receipt-%u.png", &number) != 1) return 0;
  char again[32];
  std::snprintf(again, sizeof again, "receipt-%04u.png", number);
  return std::strcmp(again, name) == 0 ? number : 0;
}

}  // namespace

PreviewWriter::PreviewWriter(PreviewSettings settings, Logger log, Logger announce)
    : settings_(std::move(settings)), log_(std::move(log)), announce_(std::move(announce)) {}

PreviewWriter::~PreviewWriter() = default;

bool PreviewWriter::Start(std::string& error) {
  if (mkdir(settings_.dir.c_str(), 0777) != 0 && errno != EEXIST) {
    error = "cannot make the folder " + settings_.dir + ": " + std::strerror(errno);
    return false;
  }
  DIR* folder = opendir(settings_.dir.c_str());
  if (folder == nullptr) {
    error = "cannot read the folder " + settings_.dir + ": " + std::strerror(errno);
    return false;
  }
  while (const dirent* entry = readdir(folder)) {
    const unsigned number = ReceiptNumber(entry->d_name);
    if (number >= next_ && number < kLastNumber) next_ = number + 1;
  }
  closedir(folder);
  const zvrender::ReceiptRenderer probe(Options());
  std::string reason;
  if (!probe.Ready(&reason)) {
    error = "cannot draw text: " + reason + " (install unifont or give --preview-font FILE)";
    return false;
  }
  return true;
}

void PreviewWriter::Received(uint64_t source, const uint8_t* data, size_t length, int64_t nowNs) {
  Stream& stream = streams_[source];
  stream.lastNs = nowNs;
  std::vector<uint8_t> print;
  stream.filter.Push(data, length, print);
  Feed(stream, print);
}

void PreviewWriter::Ended(uint64_t source, int64_t) {
  const auto found = streams_.find(source);
  if (found == streams_.end()) return;
  Finish(found->second);
  streams_.erase(found);
}

void PreviewWriter::FinishAll() {
  for (auto& entry : streams_)
    Finish(entry.second);
  streams_.clear();
}

Verdict PreviewWriter::Advance(int64_t nowNs) {
  // A source that has gone quiet is finished and forgotten, as if it had hung up: UDP senders
  // never do, and would otherwise stay in the map for good.
  const int64_t idleNs = settings_.idleMs * kNsPerMs;
  for (auto entry = streams_.begin(); entry != streams_.end();) {
    if (nowNs - entry->second.lastNs >= idleNs) {
      Finish(entry->second);
      entry = streams_.erase(entry);
    } else {
      ++entry;
    }
  }
  return Verdict::kGoOn;
}

void PreviewWriter::Watch(std::vector<pollfd>&, int64_t) {}

Verdict PreviewWriter::Handle(const pollfd*, int64_t) {
  return Verdict::kGoOn;
}

int64_t PreviewWriter::NextEventNs() const {
  int64_t next = INT64_MAX;
  for (const auto& entry : streams_) {
    const Stream& stream = entry.second;
    next = std::min(next, stream.lastNs + settings_.idleMs * kNsPerMs);
  }
  return next;
}

void PreviewWriter::Feed(Stream& stream, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return;
  if (!stream.renderer) {
    stream.renderer = std::make_unique<zvrender::ReceiptRenderer>(Options());
  }
  stream.renderer->Feed(bytes.data(), bytes.size());
  LogProblems(stream);
}

void PreviewWriter::Finish(Stream& stream) {
  std::vector<uint8_t> rest;
  stream.filter.Flush(rest);
  Feed(stream, rest);
  if (!stream.renderer) return;
  stream.renderer->Finish();
  LogProblems(stream);
  // A finished stream takes no more bytes: the next ones start a fresh renderer.
  stream.renderer.reset();
  stream.problemsSeen = 0;
}

void PreviewWriter::LogProblems(Stream& stream) {
  const std::vector<zvrender::RenderProblem>& problems = stream.renderer->Problems();
  for (; stream.problemsSeen < problems.size(); ++stream.problemsSeen) {
    if (problemsLogged_ >= kProblemsLogged) continue;
    log_("preview: " + problems[stream.problemsSeen].what);
    ++problemsLogged_;
  }
}

void PreviewWriter::WriteSheet(const zvrender::Bitmap& sheet) {
  const std::string name = NextFileName();
  if (name.empty()) {
    log_("preview: receipt numbers used up; sheet not written");
    return;
  }
  // Written to a staged file under an unpredictable name first (StagedFile.h): a watcher
  // never sees half a file, a link planted in the folder is never followed, and a name that
  // is not a regular file is not replaced.
  const std::string path = settings_.dir + "/" + name;
  std::string error;
  if (!zvrender::WritePng(sheet, path, &error)) {
    log_("preview: " + error);
    return;
  }
  announce_(path);
}

zvrender::RenderOptions PreviewWriter::Options() {
  zvrender::RenderOptions options;
  options.dotWidth = settings_.dotWidth;
  options.fontPath = settings_.fontPath;
  // Each sheet is written the moment it ends and then freed: a stream of many tall sheets
  // never piles up in memory.
  options.onSheet = [this](zvrender::Bitmap sheet) { WriteSheet(sheet); };
  return options;
}

std::string PreviewWriter::NextFileName() {
  if (next_ > kLastNumber) return "";
  char name[32];
  std::snprintf(name, sizeof name, "receipt-%04u.png", next_++);
  return name;
}

}  // namespace zorvane::sim
