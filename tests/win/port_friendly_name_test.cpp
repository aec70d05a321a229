// The port name in a Ports-class device's friendly name, by the "(COM" and "(LPT" markers.
#include <gtest/gtest.h>

#include <string>

#include "io/win/PortFriendlyName.h"

namespace zorvane {
namespace {

struct FriendlyCase {
  const char* friendlyName;
  const char* marker;
  const char* port;  // null: not listed
};

TEST(PortFriendlyName, PortNameIsTheTextInsideTheMarkersParentheses) {
  const FriendlyCase cases[] = {
      {"Communications Port (COM1)", kComMarker, "COM1"},
      {"USB Serial Port (COM7)", kComMarker, "COM7"},
      {"USB-SERIAL CH340 (COM12)", kComMarker, "COM12"},
      {"ECP Printer Port (LPT1)", kLptMarker, "LPT1"},
      {"ECP Printer Port (LPT1)", kComMarker, nullptr},
      {"Communications Port (COM1)", kLptMarker, nullptr},
      {"Port (COM)", kComMarker, nullptr},  // nothing after the letters
      {"Port (COM", kComMarker, nullptr},   // no ")"
      {"Port (COM3", kComMarker, nullptr},
      {"Port (com3)", kComMarker, nullptr},  // case-sensitive
      {"Port COM3", kComMarker, nullptr},
      {"", kComMarker, nullptr},
      {"(COM3)", kComMarker, "COM3"},
      {"Port (COM3) (COM4)", kComMarker, "COM3"},   // the first marker
      {"Port (COM3 x) y)", kComMarker, "COM3 x"},   // up to the first ")" after it
      {"Adapter (v2) (COM5)", kComMarker, "COM5"},  // an earlier ")" is not the end
      {"Bluetooth link (COM9) (v2)", kComMarker, "COM9"},
  };
  for (const FriendlyCase& c : cases) {
    std::string port = "unchanged";
    const bool found = PortNameFromFriendlyName(c.friendlyName, c.marker, port);
    EXPECT_EQ(found, c.port != nullptr) << c.friendlyName;
    EXPECT_EQ(port, c.port != nullptr ? c.port : "unchanged") << c.friendlyName;
  }
}

}  // namespace
}  // namespace zorvane
