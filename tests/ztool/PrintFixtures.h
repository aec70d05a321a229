// What the tests print: a small image file and the library calls that `zorvane print` is
// expected to make for a given job, run against a memory buffer to get the bytes.
#pragma once

#include <zorvane/zorvane.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zorvane::test {

// A 24-bit BMP of `width` x `height`, its left half black and its right half white.
void WriteHalfBlackBmp(const std::string& path, int width, int height);

// The bytes the calls write, collected in a memory buffer.
std::vector<uint8_t> BytesOfCalls(const std::function<void(RB_HANDLE)>& calls);

std::vector<uint8_t> ReadBytes(const std::string& path);

// Waits up to `timeoutMs` until the file holds at least `size` bytes.
bool WaitForFileSize(const std::string& path, size_t size, int timeoutMs);

}  // namespace zorvane::test
