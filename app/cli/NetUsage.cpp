// The network commands' part of the --help text, on its own so that the argument parser
// needs none of the commands themselves.
#include "NetCommands.h"

QString NetUsageText() {
  return QStringLiteral(
      "\n"
      "Network commands (they broadcast to 255.255.255.255 and port 3289: use them only on a\n"
      "network meant for it):\n"
      "  discover [--timeout MS] [--json]\n"
      "        search for printers for MS milliseconds (default 3000); one line per distinct\n"
      "        printer: local address, MAC address, printer address and name, tab-separated\n"
      "        (with --json one {\"event\": \"printer\", \"local\", \"mac\", \"address\",\n"
      "        \"name\"} object a printer, then the result);\n"
      "        what a printer sent is printed with control characters and bytes that are not\n"
      "        UTF-8 escaped (\\t, \\n, \\x1B, \\u009B)\n"
      "  set-ip MAC ADDRESS MASK GATEWAY [--dhcp] [--local A] [--wait MS] [--total MS]\n"
      "        give the printer with MAC address MAC (such as 00-11-22-AA-BB-CC) a static\n"
      "        IPv4 configuration, or with --dhcp have it ask for one\n"
      "  set-name MAC NAME [--local A] [--wait MS] [--total MS]\n"
      "        give the printer a new name of 1 to 127 bytes\n"
      "  confirm MAC [--local A] [--wait MS] [--total MS]\n"
      "        make the printer apply the configuration it was given\n"
      "  airkiss SSID [--timeout MS]\n"
      "        give a Wi-Fi printer the network SSID by AirKiss; the password is read from the\n"
      "        first line of standard input (an empty line for none); default 60000 ms\n"
      "  --local A sends from the local address A; --wait MS is how long to wait for an answer\n"
      "  before sending again (default 500), --total MS bounds the command (default 5000).\n");
}
