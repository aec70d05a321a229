// The port name inside a Ports-class device's friendly name: "USB Serial Port (COM7)" names
// COM7, "ECP Printer Port (LPT1)" names LPT1. Nothing here needs Windows.
#pragma once

#include <string>

namespace zorvane {

// The markers of the two listings.
constexpr char kComMarker[] = "(COM";
constexpr char kLptMarker[] = "(LPT";

// The text after the "(" of the first `marker` ("(COM" or "(LPT") up to the next ")". False
// when the marker is missing, no ")" follows it, or nothing follows the marker's letters
// ("(COM)"). A ")" earlier in the name ("Adapter (v2) (COM5)") does not end the port name.
bool PortNameFromFriendlyName(const std::string& friendlyName, const char* marker,
                              std::string& portName);

}  // namespace zorvane
