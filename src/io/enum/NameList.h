// The list format of every enumeration: names one after another, each followed by a zero byte,
// and one more zero byte after the last, so that an empty name ends the list. The writers fill
// a caller's buffer by the list's fit rules and count the size the whole list needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zorvane {

// Narrow list. A name of L bytes is written only when more than L + 1 bytes remain; it takes
// L + 1 bytes and a zero byte goes right after it (the list's end, overwritten by the next
// name). A name that does not fit is skipped; a later, shorter one may still be written. The
// needed size grows by L + 2 for every name added, written or not. When nothing is written,
// the buffer is not touched at all.
class NameListWriter {
 public:
  // A null buffer or a size below 1 writes nothing and only counts.
  NameListWriter(char* buffer, int32_t size);

  // Empty names are not names (one would end the list) and are ignored.
  void Add(const char* name, size_t length);
  void Add(const std::string& name) { Add(name.data(), name.size()); }

  int32_t Count() const { return count_; }
  int32_t Needed() const;
  // Stores the needed size through `neededSize` when given; returns the number written.
  int32_t Finish(int32_t* neededSize) const;

 private:
  char* position_;
  int64_t remaining_;
  int64_t needed_ = 0;
  int32_t count_ = 0;
};

// UTF-16 list, sizes in bytes. A name of L units is written only when at least 2L + 4 bytes
// remain; it takes 2L + 2 bytes, followed by a zero unit; the needed size grows by 2L + 4.
class WideNameListWriter {
 public:
  // `buffer` need not be aligned; it is written byte by byte.
  WideNameListWriter(void* buffer, int32_t sizeBytes);

  void Add(const std::u16string& name);

  int32_t Count() const { return count_; }
  int32_t Needed() const;
  int32_t Finish(int32_t* neededSize) const;

 private:
  unsigned char* position_;
  int64_t remaining_;
  int64_t needed_ = 0;
  int32_t count_ = 0;
};

}  // namespace zorvane
