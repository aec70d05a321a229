// Appends every byte the printer receives (on any line) to one file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace zorvane::sim {

class Recorder {
 public:
  ~Recorder() {
    if (file_ != nullptr) std::fclose(file_);
  }
  // Creates or empties the file. False when it cannot be written.
  bool Open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "wb");
    return file_ != nullptr;
  }
  void Append(const uint8_t* data, size_t length) {
    if (file_ == nullptr) return;
    std::fwrite(data, 1, length, file_);
    std::fflush(file_);  // readable by a test while the simulator runs
  }

 private:
  FILE* file_ = nullptr;
};

}  // namespace zorvane::sim
