/*
 * Computes check digits as characters from weighted digit sums; callers must pass only '0' to '9',
 * as nothing is checked here.
 */
#include "printer/barcode/CheckDigits.h"

namespace zorvane::barcode {
namespace {

char FromSum(int sum) {
  // A sum of 43 gives '7'; for 40 the outer modulo turns 10 into '0'.
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

}  // namespace

char Mod10Weight3FromRight(std::string_view digits) {
  int sum = 0;
  int position = 1;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, ++position)
    sum += (*it - '0') * (position % 2 == 1 ? 3 : 1);
  return FromSum(sum);
}

char Mod10Weight3FromLeft(std::string_view digits) {
  int sum = 0;
  for (size_t i = 0; i < digits.size(); ++i)
    sum += (digits[i] - '0') * (i % 2 == 0 ? 3 : 1);
  return FromSum(sum);
}

char MsiMod10(std::string_view digits) {
  int sum = 0;
  int position = 1;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, ++position) {
    int value = *it - '0';
    if (position % 2 == 1) {
      value *= 2;
      // Same as adding the two digits: 7 doubles to 14 and counts 5.
      if (value > 9) value -= 9;
    }
    sum += value;
  }
  return FromSum(sum);
}

}  // namespace zorvane::barcode
