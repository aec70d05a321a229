// The automatic Code 128 code-set encoder, one case per transition it can make.
#include <gtest/gtest.h>

#include <string>

#include "printer/barcode/Code128Auto.h"
#include "support/Hex.h"

namespace zorvane::test {
namespace {

struct EncoderCase {
  std::string name;
  std::string data;
  std::string hex;  // 7B 42 = "{B", 7B 43 = "{C"
};

void PrintTo(const EncoderCase& encoder, std::ostream* os) {
  *os << encoder.name;
}

class Code128AutoTest : public ::testing::TestWithParam<EncoderCase> {};

TEST_P(Code128AutoTest, ChoosesTheCodeSets) {
  EXPECT_EQ(ToHex(barcode::EncodeCode128Auto(GetParam().data)), ToHex(FromHex(GetParam().hex)));
}

INSTANTIATE_TEST_SUITE_P(
    Transitions, Code128AutoTest,
    ::testing::Values(EncoderCase{"Empty", "", ""},
                      // Runs of fewer than four digits stay in code set B.
                      EncoderCase{"ThreeDigitsOnly", "123", "7B 42 31 32 33"},
                      EncoderCase{"ShortRunsBetweenLetters", "A12B", "7B 42 41 31 32 42"},
                      // Code set C from the start, for an even run.
                      EncoderCase{"TenDigits", "0123456789", "7B 43 01 17 2D 43 59"},
                      EncoderCase{"FourDigitsExactly", "1234", "7B 43 0C 22"},
                      EncoderCase{"DigitPairsOfZero", "0000", "7B 43 00 00"},
                      // C to B: an odd digit left over, at the end or before letters.
                      EncoderCase{"OddRunLeavesItsLastDigit", "1234567", "7B 43 0C 22 38 7B 42 37"},
                      EncoderCase{"OddRunThenLetter", "123456789A",
                                  "7B 43 0C 22 38 4E 7B 42 39 41"},
                      // C to B at a letter after an even run.
                      EncoderCase{"EvenRunThenLetter", "12345678A", "7B 43 0C 22 38 4E 7B 42 41"},
                      // B to C before an even run of four or more digits.
                      EncoderCase{"LettersThenEvenRun", "AB1234", "7B 42 41 42 7B 43 0C 22"},
                      // B to C where code set B takes the first digit of an odd run.
                      EncoderCase{"LettersThenOddRun", "AB12345", "7B 42 41 42 31 7B 43 17 2D"},
                      // B to C to B: a short run stays in B, the long run goes to C.
                      EncoderCase{"ShortRunLongRunLetter", "A123B4567C",
                                  "7B 42 41 31 32 33 42 7B 43 2D 43 7B 42 43"},
                      // A '{' of the data is doubled so that it cannot start a code-set switch.
                      EncoderCase{"BraceIsSentUnchanged", "A{B", "7B 42 41 7B 42"},
                      EncoderCase{"BytesAbove127PassUnchanged", "\xC3\xA9", "7B 42 C3 A9"}),
    [](const ::testing::TestParamInfo<EncoderCase>& tested) { return tested.param.name; });

}  // namespace
}  // namespace zorvane::test
