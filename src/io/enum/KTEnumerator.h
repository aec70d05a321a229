// The base of every enumerator: it produces a narrow name list (NameList.h), and from that the
// same list in UTF-16.
#pragma once

#include <cstdint>

namespace zorvane {

class KTEnumerator {
 public:
  KTEnumerator() = default;
  virtual ~KTEnumerator() = default;
  KTEnumerator(const KTEnumerator&) = delete;
  KTEnumerator& operator=(const KTEnumerator&) = delete;

  // Writes the names that fit into `nameList` (`listSize` bytes; may be null with size 0),
  // stores the size the whole list needs through `neededSize` when given, and returns the
  // number of names written.
  virtual int32_t Enumerate(char* nameList, int32_t listSize, int32_t* neededSize) = 0;

  // The same list in UTF-16 (`listSize` in bytes), converted name by name from the narrow one.
  virtual int32_t EnumerateW(char16_t* nameList, int32_t listSize, int32_t* neededSize);
};

}  // namespace zorvane
