// Scrambles a buffer with a one-byte key derived from a random 16-bit value; a receiver that
// knows the derivation recovers the key byte from the value alone.
#include <cstddef>
#include <ctime>
#include <random>

#include "proto/ScrambleKey.h"
#include "util/last_error.h"
#include "zorvane/zorvane.h"

extern "C" {

uint16_t RB_CRC_Encrypt(const uint8_t* source, int32_t length, uint8_t* destination,
                        uint16_t* key) {
  zorvane::last_error::Clear();
  // A generator of our own, seeded with the time in seconds, leaves the caller's rand() alone.
  std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
  const auto keyValue = static_cast<uint16_t>(generator() % 65536);
  const uint8_t keyByte = zorvane::ScrambleKeyByte(keyValue);
  if (source != nullptr && destination != nullptr) {
    for (int32_t i = 0; i < length; ++i)
      destination[i] = source[i] ^ keyByte;
  }
  if (key != nullptr) *key = keyValue;
  return keyValue;
}

}  // extern "C"
