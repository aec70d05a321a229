// A write-only port that writes everything to a file. Every write is flushed to the file
// before it counts as written, so a refused write (a full disk, /dev/full) fails at once.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include "io/KTIO.h"

namespace zorvane {

class KTFileIO : public virtual KTIO {
 public:
  KTFileIO() = default;
  ~KTFileIO() override;

  using KTIO::Open;
  // Creates the file or truncates it.
  bool Open(const char* path) override { return OpenCreate(path); }

  bool OpenCreate(const char* path);
  bool OpenCreateW(const char16_t* widePath);
  // Creates the file or keeps its contents and writes at the end.
  bool OpenAppend(const char* path);
  bool OpenAppendW(const char16_t* widePath);

  void DoClose() override;
  int32_t WriteRaw(const uint8_t* data, int32_t length, uint32_t timeoutMs) override;

 private:
  bool OpenWithMode(const char* path, const char* mode, int seekOrigin);
  void CloseStream();

  std::mutex mutex_;  // a write and a concurrent close meet here
  FILE* stream_ = nullptr;
  std::string path_;  // for failure reports
};

}  // namespace zorvane
