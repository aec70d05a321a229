// What the tool decides after a failed call: the advice for a failed open and the message for an
// unanswered status-report handshake come from the failure's code and the system's error
// number, the code-page advice from the code and the text's own characters. The library's
// reason in these cases says something else on purpose: it is only shown, never read.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "CodePages.h"
#include "OpenFailure.h"
#include "PortName.h"

namespace zvtool {
namespace {

PortName Port(PortKind kind) {
  PortName port;
  port.kind = kind;
  port.host = "198.51.100.7";
  port.port = 9100;
  return port;
}

const char kDialout[] =
    "add yourself to the dialout group (sudo usermod -aG dialout $USER, then log in again) or "
    "add a udev rule";
const char kCheckName[] =
    "check the name: ls /dev/ttyUSB* /dev/ttyS* /dev/usb/lp* shows the ports present "
    "(duskforge-cli list-ports names them too)";
const char kNetwork[] = "check the network, the cable and the printer's address";

TEST(OpenFailureTest, TheHintFollowsTheSystemsErrorNumberNotTheReason) {
  struct Case {
    PortKind kind;
    OpenFailure failure;
    std::string hint;
  };
  // Each reason names another error than the number, or none.
  const std::vector<Case> cases = {
      {PortKind::kSerial,
       {"open /dev/ttyUSB0: ENOENT No such file", RB_ERROR_ACCESS_DENIED, EACCES},
       kDialout},
      {PortKind::kUsb, {"«refusé»", RB_ERROR_ACCESS_DENIED, EPERM}, kDialout},
      {PortKind::kFile,
       {"EISDIR", RB_ERROR_ACCESS_DENIED, EACCES},
       "check that you may write the file and its folder"},
      {PortKind::kTcp, {"EACCES", RB_ERROR_ACCESS_DENIED, EACCES}, ""},
      {PortKind::kSerial,
       {"open /dev/ttyUSB0: EACCES Permission denied", RB_ERROR_NOT_FOUND, ENOENT},
       kCheckName},
      {PortKind::kUsb, {"«introuvable»", RB_ERROR_NOT_FOUND, ENODEV}, kCheckName},
      {PortKind::kFile, {"ENXIO", RB_ERROR_NOT_FOUND, ENOENT}, "check that the folder exists"},
      {PortKind::kUsb,
       {"ENOENT", RB_ERROR_BUSY, EBUSY},
       "another program holds the printer (often CUPS): stop it or its queue"},
      {PortKind::kSerial, {"", RB_ERROR_BUSY, EAGAIN}, "another program holds the port"},
      {PortKind::kTcp,
       {"ETIMEDOUT", RB_ERROR_CONNECTION_REFUSED, ECONNREFUSED},
       "nothing listens at 198.51.100.7:9100: check the address and the printer's raw print port "
       "(usually 9100)"},
      {PortKind::kTcp, {"ECONNREFUSED", RB_ERROR_TIMEOUT, ETIMEDOUT}, kNetwork},
      {PortKind::kTcp, {"", RB_ERROR_NOT_FOUND, EHOSTUNREACH}, kNetwork},
      {PortKind::kUdp, {"EBUSY", RB_ERROR_NOT_FOUND, ENETUNREACH}, kNetwork},
      {PortKind::kFile, {"ENOENT", RB_ERROR_BAD_ARGUMENT, EISDIR}, "name a file, not a folder"},
      // No system error behind it: no advice, whatever the reason names.
      {PortKind::kSerial, {"open /dev/ttyUSB0: EACCES", RB_ERROR_ACCESS_DENIED, 0}, ""},
      {PortKind::kFile, {"EISDIR ENOENT EBUSY", RB_ERROR_OS, 0}, ""},
      {PortKind::kSerial, {"EROFS", RB_ERROR_ACCESS_DENIED, EROFS}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure.cause + " / errno " + std::to_string(c.failure.osError));
    EXPECT_EQ(OpenFailureHint(Port(c.kind), c.failure), c.hint);
  }
}

TEST(OpenFailureTest, AnUnansweredHandshakeIsToldByItsCode) {
  struct Case {
    OpenFailure failure;
    bool unanswered;
  };
  const std::vector<Case> cases = {
      {{"«la poignée de main n'a pas abouti»", RB_ERROR_NO_ANSWER, 0}, true},
      {{"", RB_ERROR_NONE, 0}, true},
      {{"the printer did not complete the status-report handshake", RB_ERROR_WRITE_FAILED, EIO},
       false},
      {{"the printer did not complete the status-report handshake", RB_ERROR_TIMEOUT, ETIMEDOUT},
       false},
      {{"", RB_ERROR_NOT_FOUND, ENOENT}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure.cause + " / code " + std::to_string(c.failure.code));
    EXPECT_EQ(HandshakeUnanswered(c.failure), c.unanswered);
  }
}

TEST(CodePageApartTest, SeparateBlocksAreAdvisedByTheCodeAndTheCharacters) {
  struct Case {
    const char* text;
    int forced;
    int code;
    bool apart;
  };
  const std::vector<Case> cases = {
      // "€" and "Ж" are each in a code page, never in the same one.
      {"\xe2\x82\xac \xd0\x96", 0, RB_ERROR_CONVERSION_FAILED, true},
      {"5 \xe2\x82\xac, 7 \xd0\x96.", 0, RB_ERROR_CONVERSION_FAILED, true},
      // "✓" is in none: separate blocks would not help.
      {"ok \xe2\x9c\x93", 0, RB_ERROR_CONVERSION_FAILED, false},
      {"\xe2\x82\xac \xe2\x9c\x93", 0, RB_ERROR_CONVERSION_FAILED, false},
      // A code page the user chose, or another failure.
      {"\xe2\x82\xac \xd0\x96", 437, RB_ERROR_CONVERSION_FAILED, false},
      {"\xe2\x82\xac \xd0\x96", 0, RB_ERROR_BAD_ARGUMENT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HeldOnlyApart(c.text, c.forced, c.code), c.apart);
  }
}

TEST(CodePageApartTest, TheConversionSaysWhyByItsCode) {
  struct Case {
    const char* text;
    int forced;
    int code;
    bool separateBlocks;
  };
  const std::vector<Case> cases = {
      {"\xe2\x82\xac \xd0\x96", 0, RB_ERROR_CONVERSION_FAILED, true},
      {"ok \xe2\x9c\x93", 0, RB_ERROR_CONVERSION_FAILED, false},
      {"5 \xe2\x82\xac", 437, RB_ERROR_CONVERSION_FAILED, false},
      {"bad \xff", 0, RB_ERROR_BAD_ARGUMENT, false},
      {"bad \xc3", 858, RB_ERROR_BAD_ARGUMENT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CodePageText out;
    std::string error;
    int code = RB_ERROR_NONE;
    ASSERT_FALSE(ToCodePage(c.text, c.forced, out, error, code));
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(error.find("; give them as separate --text blocks") != std::string::npos,
              c.separateBlocks)
        << error;
  }
  CodePageText out;
  std::string error;
  int code = RB_ERROR_BAD_DATA;
  ASSERT_TRUE(ToCodePage("Caf\xc3\xa9", 0, out, error, code));
  EXPECT_EQ(code, RB_ERROR_NONE);
}

}  // namespace
}  // namespace zvtool
