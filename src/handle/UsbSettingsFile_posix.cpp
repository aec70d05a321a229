/*
 * Keeps printer names and their device paths in an ini file, held open through one descriptor from
 * constructor to destructor. The constructor picks and creates the folder, then checks the owner
 * and mode of folder and file; a failure leaves the descriptor at -1, and look-ups and stores then
 * do nothing. LookUp reads the whole file under a shared lock and parses it after unlocking. Store
 * keeps an exclusive lock from reading to writing, so that an entry another process adds in
 * between is not lost.
 */
#include "handle/UsbSettingsFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "util/debug_log.h"

namespace zorvane {
namespace {

constexpr char kFileName[] = "zorvane.ini";
constexpr char kSection[] = "Port";
// A settings file larger than this is not ours to parse.
constexpr off_t kMaxFileSize = 1 << 20;

// HOME counts only when it is an absolute path; otherwise the password entry of the effective user
// decides. secure_getenv returns null in a set-user-ID program, so there the environment has no
// say. The entry's strings live in the local buffer, which is why the folder is returned as a
// copy.
std::string HomeFolder() {
  const char* home = secure_getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* result = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
      result != nullptr && result->pw_dir != nullptr && result->pw_dir[0] == '/') {
    return result->pw_dir;
  }
  return std::string();
}

std::string CacheFolder() {
  const char* cache = secure_getenv("XDG_CACHE_HOME");
  // A relative value is invalid and ignored.
  if (cache != nullptr && cache[0] == '/') return cache;
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.cache";
}

// Creates every missing folder of `path` with mode 0700.
bool MakeFolders(const std::string& path) {
  // Starting at 1 skips the root slash. For "/a/b" the loop acts at 2 and at 4, making "/a" and
  // then "/a/b", so a parent exists before its child.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    // EEXIST counts as success even when the name is not a folder; opening the result with
    // O_DIRECTORY then fails in OpenTrustedFile.
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// A folder or file we may trust: ours, and not writable by anyone else.
bool Trusted(const struct stat& info, const std::string& path, const char* what) {
  if (info.st_uid != ::geteuid()) {
    debug::Printf("zorvane.ini: the %s %s belongs to another user; the settings file is not used\n",
                  what, path.c_str());
    return false;
  }
  // Only the write bits matter here; a folder or file that others may read is accepted.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    debug::Printf("zorvane.ini: other users may write the %s %s; the settings file is not used\n",
                  what, path.c_str());
    return false;
  }
  return true;
}

int OpenTrustedFile() {
  const std::string folder = UsbSettingsFile::FolderPath();
  if (folder.empty()) {
    debug::Printf("zorvane.ini: no home or cache folder; the settings file is not used\n");
    return -1;
  }
  if (!MakeFolders(folder)) {
    debug::Printf("zorvane.ini: cannot create %s (error %d); the settings file is not used\n",
                  folder.c_str(), errno);
    return -1;
  }
  // O_NOFOLLOW refuses a link in the last part of the path only. The checks and the openat below
  // work on this descriptor, so they concern the same folder even if the path is renamed
  // meanwhile.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) {
    // Saved first, because lstat may overwrite errno.
    const int error = errno;
    struct stat link {};
    const bool isLink = ::lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    debug::Printf(
        "zorvane.ini: cannot open the folder %s (error %d%s); the settings file is "
        "not used\n",
        folder.c_str(), error, isLink ? ", a symbolic link" : "");
    return -1;
  }
  struct stat info {};
  if (::fstat(dir, &info) != 0 || !Trusted(info, folder, "folder")) {
    ::close(dir);
    return -1;
  }
  const std::string path = folder + "/" + kFileName;
  // O_NONBLOCK keeps the open from waiting on a special file found under this name, which the
  // S_ISREG test then rejects.
  const int fd =
      ::openat(dir, kFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  const int openError = errno;
  ::close(dir);
  if (fd < 0) {
    debug::Printf("zorvane.ini: cannot open %s (error %d%s); the settings file is not used\n",
                  path.c_str(), openError, openError == ELOOP ? ", a symbolic link" : "");
    return -1;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !Trusted(info, path, "file")) {
    if (S_ISREG(info.st_mode) == 0) {
      debug::Printf("zorvane.ini: %s is not a regular file; the settings file is not used\n",
                    path.c_str());
    }
    ::close(fd);
    return -1;
  }
  return fd;
}

// Blank lines are kept so that Store can write them back, and a final newline adds no extra line:
// "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& contents) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < contents.size()) {
    size_t end = contents.find('\n', start);
    if (end == std::string::npos) end = contents.size();
    std::string line = contents.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The section a header line opens ("[Port]" -> "Port"); false for other lines.
bool SectionHeader(const std::string& line, std::string& section) {
  const std::string text = Trimmed(line);
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
  section = Trimmed(text.substr(1, text.size() - 2));
  return true;
}

// Section names match without regard to case, while LookUp and Store compare keys exactly.
bool IsPortSection(const std::string& section) {
  return ::strcasecmp(section.c_str(), kSection) == 0;
}

// The key of an entry line, or false when the line is no entry.
bool EntryKey(const std::string& line, std::string& key) {
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return false;
  // The first '=' ends the key, so a value may contain more of them: "a=b=c" has the key "a" and
  // the value "b=c". The key is not trimmed, so "a =b" has the key "a " with its space.
  key = line.substr(0, equals);
  return true;
}

bool StorableName(const std::string& name) {
  return !name.empty() && name.find_first_of("\r\n=") == std::string::npos && name[0] != '[' &&
         name[0] != ';';
}

// Resumes after a short write and counts a write of zero bytes as failure, so the loop cannot
// spin. The final truncation cuts off the old tail when the new contents are shorter.
bool WriteAllAt(int fd, const std::string& contents) {
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n =
        ::pwrite(fd, contents.data() + done, contents.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return ::ftruncate(fd, static_cast<off_t>(contents.size())) == 0;
}

}  // namespace

std::string UsbSettingsFile::FolderPath() {
  const std::string cache = CacheFolder();
  return cache.empty() ? std::string() : cache + "/zorvane";
}

UsbSettingsFile::UsbSettingsFile() : fd_(OpenTrustedFile()) {}

bool UsbSettingsFile::Usable() const {
  return fd_ >= 0;
}

UsbSettingsFile::~UsbSettingsFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool UsbSettingsFile::ReadAll(std::string& contents) const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || info.st_size > kMaxFileSize) {
    debug::Printf("zorvane.ini: the settings file is too large; it is not used\n");
    return false;
  }
  contents.clear();
  char buffer[4096];
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(fd_, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    contents.append(buffer, static_cast<size_t>(n));
    offset += n;
    // Checked again here because the file may grow after fstat; exactly kMaxFileSize bytes are
    // still accepted.
    if (offset > kMaxFileSize) return false;
  }
}

std::string UsbSettingsFile::LookUp(const std::string& name) const {
  if (fd_ < 0 || name.empty()) return std::string();
  std::string contents;
  ::flock(fd_, LOCK_SH);
  const bool read = ReadAll(contents);
  ::flock(fd_, LOCK_UN);
  if (!read) return std::string();
  bool inPort = false;
  for (const std::string& line : SplitLines(contents)) {
    std::string section;
    std::string key;
    // Headers are tested first, so a line such as "[a=b]" opens a section and is no entry.
    if (SectionHeader(line, section)) {
      inPort = IsPortSection(section);
    } else if (inPort && EntryKey(line, key) && key == name) {
      // The first match wins. The value starts after the '=' and is returned as it stands, spaces
      // included, cut to kMaxValueLength characters.
      return line.substr(key.size() + 1, kMaxValueLength);
    }
  }
  return std::string();
}

bool UsbSettingsFile::Store(const std::string& name, const std::string& path) {
  if (fd_ < 0) return false;
  // An overlong path is refused because LookUp would return it cut short, and a cut path names
  // something else.
  if (!StorableName(name) || path.find_first_of("\r\n") != std::string::npos ||
      path.size() > kMaxValueLength) {
    debug::Printf("zorvane.ini: the name or path cannot be stored in the settings file\n");
    return false;
  }
  const std::string entry = name + "=" + path;
  ::flock(fd_, LOCK_EX);
  std::string contents;
  bool stored = false;
  // If the read fails nothing is written, so a file that could not be read is not replaced by a
  // single entry.
  if (ReadAll(contents)) {
    std::vector<std::string> lines = SplitLines(contents);
    bool inPort = false;
    bool replaced = false;
    size_t insertAt = lines.size();  // after the last line of the Port section
    bool sectionSeen = false;
    for (size_t i = 0; i < lines.size() && !replaced; ++i) {
      std::string section;
      std::string key;
      if (SectionHeader(lines[i], section)) {
        inPort = IsPortSection(section);
        if (inPort && !sectionSeen) {
          sectionSeen = true;
          insertAt = i + 1;
        }
      } else if (inPort) {
        if (EntryKey(lines[i], key) && key == name) {
          lines[i] = entry;
          replaced = true;
        } else if (!Trimmed(lines[i]).empty()) {
          // Blank lines do not move the insertion point. With "[Port]", "a=1", "", "[Other]" it
          // ends at 2, so a new entry lands right under "a=1" and before the blank line.
          insertAt = i + 1;
        }
      }
    }
    if (!replaced) {
      // Without a Port section, the header goes at the end and the entry after it; this is how an
      // empty file gets its first two lines.
      if (!sectionSeen) {
        lines.push_back(std::string("[") + kSection + "]");
        insertAt = lines.size();
      }
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
    }
    std::string updated;
    for (const std::string& line : lines)
      updated += line + "\n";
    stored = WriteAllAt(fd_, updated);
  }
  ::flock(fd_, LOCK_UN);
  return stored;
}

}  // namespace zorvane
