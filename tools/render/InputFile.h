// Reading files named by users: only regular files are opened (a FIFO, a device or a folder is
// refused before anything waits on it or reads from it), and the size is checked before a
// byte is read, so a huge or sparse file costs nothing.
#pragma once

#include <cstddef>
#include <string>

namespace zvrender {

// Empty when `path` is a regular file that can be read; otherwise why not ("PATH is a FIFO,
// not a regular file").
std::string InputFileProblem(const std::string& path);

enum class Larger { kRefuse, kReadTheStart };

// Reads `path` into `contents`. A file of more than `limit` bytes is refused (kRefuse) or read
// only up to `limit` (kReadTheStart). False with `error` naming the file and the reason.
bool ReadRegularFile(const std::string& path, std::size_t limit, Larger larger,
                     std::string& contents, std::string& error);

// "16 MiB", "512 KiB" or "100 bytes".
std::string ByteCount(unsigned long long bytes);

}  // namespace zvrender
