/*
 * Both writers append names at a moving position and keep the list terminated after every name
 * written. The needed size is counted before the fit check, so skipped names are included. It is
 * summed in 64 bits and capped at the int32_t maximum when reported.
 */
#include "io/enum/NameList.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace zorvane {
namespace {

int32_t ClampSize(int64_t size) {
  return static_cast<int32_t>(std::min<int64_t>(size, std::numeric_limits<int32_t>::max()));
}

}  // namespace

NameListWriter::NameListWriter(char* buffer, int32_t size)
    : position_(buffer), remaining_(buffer != nullptr && size > 0 ? size : 0) {}

void NameListWriter::Add(const char* name, size_t length) {
  if (name == nullptr || length == 0) return;
  const auto l = static_cast<int64_t>(length);
  needed_ += l + 2;
  // The spare byte is for the list's end: "abc" takes 4 bytes and needs 5 remaining, so with
  // exactly 4 it is skipped.
  if (remaining_ <= l + 1) return;
  std::memcpy(position_, name, length);
  position_[length] = '\0';
  position_ += length + 1;
  remaining_ -= l + 1;
  *position_ = '\0';  // the list's end until another name follows
  ++count_;
}

int32_t NameListWriter::Needed() const {
  return ClampSize(needed_);
}

int32_t NameListWriter::Finish(int32_t* neededSize) const {
  if (neededSize != nullptr) *neededSize = Needed();
  return count_;
}

WideNameListWriter::WideNameListWriter(void* buffer, int32_t sizeBytes)
    : position_(static_cast<unsigned char*>(buffer)),
      remaining_(buffer != nullptr && sizeBytes > 0 ? sizeBytes : 0) {}

void WideNameListWriter::Add(const std::u16string& name) {
  if (name.empty()) return;
  const auto units = static_cast<int64_t>(name.size());
  needed_ += 2 * units + 4;
  if (remaining_ < 2 * units + 4) return;
  const char16_t zero = 0;
  std::memcpy(position_, name.data(), name.size() * sizeof(char16_t));
  std::memcpy(position_ + name.size() * sizeof(char16_t), &zero, sizeof zero);
  position_ += (name.size() + 1) * sizeof(char16_t);
  // The closing zero unit is not subtracted, because the next name overwrites it; the check above
  // therefore asks for 2 bytes more than is taken here.
  remaining_ -= 2 * units + 2;
  std::memcpy(position_, &zero, sizeof zero);  // the list's end
  ++count_;
}

int32_t WideNameListWriter::Needed() const {
  return ClampSize(needed_);
}

int32_t WideNameListWriter::Finish(int32_t* neededSize) const {
  if (neededSize != nullptr) *neededSize = Needed();
  return count_;
}

}  // namespace zorvane
