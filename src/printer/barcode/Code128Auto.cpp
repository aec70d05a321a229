#include "printer/barcode/Code128Auto.h"

namespace zorvane::barcode {
namespace {

constexpr size_t kMinimumDigitsForCodeSetC = 4;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

size_t DigitRun(std::string_view data, size_t position) {
  size_t end = position;
  while (end < data.size() && IsDigit(data[end]))
    ++end;
  return end - position;
}

// The number of bytes from `position` that code set B takes: everything up to the next run of
// four or more digits, plus that run's first digit when the run is odd.
size_t CodeSetBLength(std::string_view data, size_t position) {
  size_t end = position;
  while (end < data.size()) {
    if (!IsDigit(data[end])) {
      ++end;
      continue;
    }
    const size_t run = DigitRun(data, end);
    if (run < kMinimumDigitsForCodeSetC) {
      end += run;
      continue;
    }
    if (run % 2 != 0) ++end;
    break;
  }
  return end - position;
}

}  // namespace

std::vector<uint8_t> EncodeCode128Auto(std::string_view data) {
  std::vector<uint8_t> stream;
  stream.reserve(4 * data.size());
  size_t position = 0;
  while (position < data.size()) {
    const size_t digits = DigitRun(data, position);
    if (digits >= kMinimumDigitsForCodeSetC) {
      const size_t even = digits - digits % 2;
      stream.push_back('{');
      stream.push_back('C');
      for (size_t i = position; i < position + even; i += 2) {
        stream.push_back(static_cast<uint8_t>((data[i] - '0') * 10 + (data[i + 1] - '0')));
      }
      position += even;
      continue;
    }
    const size_t length = CodeSetBLength(data, position);
    stream.push_back('{');
    stream.push_back('B');
    // The bytes go unchanged: a '{' in the data is the caller's to escape.
    stream.insert(stream.end(), data.begin() + position, data.begin() + position + length);
    position += length;
  }
  return stream;
}

}  // namespace zorvane::barcode
