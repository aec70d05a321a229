/*
 * Builds the blocking operations from the single Write, ReadWithTimeout and SkipAvailable calls of
 * the base class. The reading and writing loops repeat short transfers until the count is reached,
 * the deadline passes or the port closes, and they look at the deadline between transfers. The two
 * request operations first drop old input, then send, then read the answer.
 */
#include "io/KTIO.h"

#include <string>
#include <vector>

#include "util/clock.h"
#include "util/text.h"

namespace zorvane {

bool KTIO::Open(const char16_t* wideName) {
  std::string narrow;
  if (!WideToNarrow(wideName, narrow)) return Open(static_cast<const char*>(nullptr));
  return Open(narrow.c_str());
}

int32_t KTIO::ReadUntilByte(uint8_t* buffer, int32_t length, uint32_t timeoutMs, uint8_t stopByte) {
  if (!IsOpened()) return 0;
  if (buffer == nullptr || length < 0) return -1;
  const WholeSecondDeadline deadline(timeoutMs);
  int32_t count = 0;
  while (count < length) {
    if (deadline.Passed()) break;
    // A result of 0 is not an error here: the loop tries again until the deadline passes or the
    // port closes.
    const int32_t r = ReadWithTimeout(buffer + count, 1, timeoutMs);
    if (r < 0) return r;
    if (r == 1 && buffer[count++] == stopByte) break;
    if (!IsOpened()) break;
  }
  return count;
}

int32_t KTIO::ReadUntilPattern(uint8_t* buffer, int32_t length, uint32_t timeoutMs,
                               const uint8_t* pattern, int32_t patternLength, bool& found) {
  found = false;
  if (buffer == nullptr || length < 0 || pattern == nullptr || patternLength <= 0) return 0;

  // Longest proper prefix of the pattern that is also a suffix of its first i + 1 bytes, so
  // that overlapping starts ("OOOK" holding "OOK") are not missed.
  std::vector<int32_t> fallback(static_cast<size_t>(patternLength), 0);
  // Builds the table by extending the previous prefix or falling back to shorter ones. For "OOK"
  // it holds 0, 1, 0.
  for (int32_t i = 1, k = 0; i < patternLength; ++i) {
    while (k > 0 && pattern[i] != pattern[k])
      k = fallback[static_cast<size_t>(k - 1)];
    if (pattern[i] == pattern[k]) ++k;
    fallback[static_cast<size_t>(i)] = k;
  }

  const WholeSecondDeadline deadline(timeoutMs);
  int32_t matched = 0;
  int32_t count = 0;
  if (IsOpened()) {
    while (count < length) {
      if (deadline.Passed()) break;
      uint8_t byte = 0;
      // Unlike in ReadUntilByte, an error or an empty read ends the search, and the bytes stored
      // so far are still returned.
      if (ReadWithTimeout(&byte, 1, timeoutMs) != 1) break;
      buffer[count++] = byte;
      // On a mismatch the match shrinks to the longest start that still fits, without reading
      // again. With "OOK" and input "OOOK", the third O takes matched from 2 to 1 and the line
      // below brings it back to 2, so K completes the pattern.
      while (matched > 0 && byte != pattern[matched]) {
        matched = fallback[static_cast<size_t>(matched - 1)];
      }
      if (byte == pattern[matched]) ++matched;
      // Must leave the loop here, since another round would index the pattern past its end.
      if (matched == patternLength) break;
      if (!IsOpened()) break;
    }
  }
  found = matched == patternLength;
  return count;
}

int32_t KTIO::ReadFully(uint8_t* buffer, int32_t length, uint32_t timeoutMs) {
  if (!IsOpened()) return 0;
  if (buffer == nullptr || length < 0) return -1;
  const WholeSecondDeadline deadline(timeoutMs);
  int32_t count = 0;
  while (count < length) {
    if (deadline.Passed()) break;
    const int32_t r = ReadWithTimeout(buffer + count, length - count, timeoutMs);
    // An error replaces the count, so the caller does not learn how many bytes were already
    // stored.
    if (r < 0) return r;
    count += r;
    if (!IsOpened()) return count;
  }
  return count;
}

int32_t KTIO::WriteFully(const uint8_t* data, int32_t length, uint32_t timeoutMs) {
  if (!IsOpened()) return 0;
  if (data == nullptr || length < 0) return -1;
  const WholeSecondDeadline deadline(timeoutMs);
  int32_t count = 0;
  while (count < length) {
    if (deadline.Passed()) break;
    // Offers only the part not yet accepted. A result of 0 leads to another attempt until the
    // deadline passes.
    const int32_t w = Write(data + count, length - count, timeoutMs);
    if (w < 0) return w;
    count += w;
    if (!IsOpened()) return count;
  }
  return count;
}

int32_t KTIO::QueryOneByte(const uint8_t* data, int32_t length, uint32_t timeoutMs) {
  // Drops bytes left from earlier traffic, so that an old byte is not taken for the answer. This
  // happens once, not before each repeat, so a late answer to an earlier attempt still counts.
  SkipAvailable();
  const WholeSecondDeadline deadline(timeoutMs);
  while (IsOpened() && !deadline.Passed()) {
    const int32_t w = Write(data, length, timeoutMs);
    if (w < 0) return w;
    // A request that went out only in part is not followed by a wait for its answer.
    if (w != length) return -1;
    uint8_t reply = 0;
    // The wait is a fixed 1000 ms whatever the caller's time-out; an empty result leads to the
    // next sending.
    const int32_t r = ReadWithTimeout(&reply, 1, 1000);
    if (r < 0) return r;
    if (r == 1) return reply;
  }
  return -1;
}

int32_t KTIO::WriteThenRead(const uint8_t* data, int32_t length, uint8_t* reply,
                            int32_t replyLength, uint32_t timeoutMs) {
  SkipAvailable();
  const int32_t w = Write(data, length, timeoutMs);
  if (w < 0) return w;
  if (w != length) return -1;
  return ReadFully(reply, replyLength, timeoutMs);
}

}  // namespace zorvane
