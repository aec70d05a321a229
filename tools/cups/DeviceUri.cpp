#include "DeviceUri.h"

#include <cctype>
#include <cstdlib>

namespace zorvane::cups {
namespace {

constexpr char kScheme[] = "zorvane://";
constexpr int kTcpPort = 9100;
constexpr int kUdpPort = 5100;
constexpr long kLowestBaud = 50;
constexpr long kHighestBaud = 4000000;
constexpr size_t kLongestHost = 253;
constexpr size_t kLongestLabel = 63;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool PercentDecode(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both hex digits must still be in the text: "%41" passes, "%4" at the end does not.
    if (i + 2 >= text.size()) return false;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    const char c = static_cast<char>(high * 16 + low);
    // A zero byte would end the name early wherever it is read as a C string.
    if (c == '\0') return false;
    out += c;
    i += 2;
  }
  return true;
}

bool ParseNumber(const std::string& text, long lowest, long highest, long& value) {
  // Nine digits at most keep strtol in range even where long has 32 bits: 999999999 is below
  // 2147483647.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  value = std::strtol(text.c_str(), nullptr, 10);
  return value >= lowest && value <= highest;
}

// HOST or HOST:PORT.
bool ParseHostPort(const std::string& text, int defaultPort, DeviceUri& out, std::string& error) {
  // The last colon splits, so "printer:9101" gives printer and 9101. Without a colon, npos makes
  // substr take the whole text. An earlier colon stays in the host and fails the character check
  // below.
  const size_t colon = text.rfind(':');
  out.host = text.substr(0, colon);
  out.port = defaultPort;
  if (colon != std::string::npos) {
    long port = 0;
    if (!ParseNumber(text.substr(colon + 1), 1, 65535, port)) {
      error = "bad port in \"" + text + "\" (1 to 65535)";
      return false;
    }
    out.port = static_cast<int>(port);
  }
  if (out.host.empty()) {
    error = "no host in \"" + text + "\"";
    return false;
  }
  // A DNS name: at most 253 characters, labels of 1 to 63 letters, digits and hyphens. Anything
  // else can never be reached, so the queue stops instead of trying again.
  size_t label = 0;
  bool bad = out.host.size() > kLongestHost;
  for (char c : out.host) {
    if (c == '.') {
      // A dot with no characters since the previous one means an empty label, as in ".a" or
      // "a..b". A single dot at the end passes.
      bad = bad || label == 0;
      label = 0;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') {
      bad = bad || ++label > kLongestLabel;
    } else {
      bad = true;
    }
  }
  if (bad) {
    error = "bad host \"" + out.host.substr(0, 64) + (out.host.size() > 64 ? "...\"" : "\"") +
            " (a name of at most 253 characters in labels of 1 to 63, or an address)";
    return false;
  }
  return true;
}

// Reads KEY=VALUE pairs separated by '&'; when a key is repeated, the last one counts. A serial
// key such as baud on another transport falls through to the unknown option error. Values are
// taken as written, without percent-decoding.
bool ParseQuery(const std::string& query, DeviceUri& out, std::string& error) {
  size_t at = 0;
  while (at < query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(at, end - at);
    const size_t equals = pair.find('=');
    const std::string key = pair.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : pair.substr(equals + 1);
    long number = 0;
    if (key == "baud" && out.transport == Transport::kSerial) {
      if (!ParseNumber(value, kLowestBaud, kHighestBaud, number)) {
        error = "bad baud rate \"" + value + "\"";
        return false;
      }
      out.baud = static_cast<int>(number);
    } else if (key == "flow" && out.transport == Transport::kSerial) {
      if (value == "none") {
        out.flow = 0;
      } else if (value == "xonxoff") {
        out.flow = 1;
      } else if (value == "cts") {
        out.flow = 2;
      } else {
        error = "bad flow control \"" + value + "\" (none, xonxoff, cts)";
        return false;
      }
    } else if (key == "status") {
      if (value != "yes" && value != "no") {
        error = "bad status \"" + value + "\" (yes, no)";
        return false;
      }
      out.statusReport = value == "yes";
    } else {
      error = "unknown option \"" + key + "\"";
      return false;
    }
    // After the last pair this is one past the size, which ends the loop.
    at = end + 1;
  }
  return true;
}

}  // namespace

bool ParseDeviceUri(const std::string& uri, DeviceUri& out, std::string& error) {
  // Drops whatever an earlier parse left, so options not named in the URI have their defaults.
  out = DeviceUri();
  const std::string scheme = kScheme;
  if (uri.compare(0, scheme.size(), scheme) != 0) {
    error = "not a zorvane:// URI";
    return false;
  }
  std::string rest = uri.substr(scheme.size());
  std::string query;
  // The query is cut off before decoding, so an encoded %3F in a device name stays part of the
  // name.
  const size_t question = rest.find('?');
  if (question != std::string::npos) {
    query = rest.substr(question + 1);
    rest.resize(question);
  }
  const size_t slash = rest.find('/');
  const std::string kind = rest.substr(0, slash);
  const std::string target = slash == std::string::npos ? "" : rest.substr(slash + 1);
  if (target.empty()) {
    error = "nothing after zorvane://" + kind + "/";
    return false;
  }
  std::string decoded;
  if (!PercentDecode(target, decoded)) {
    error = "bad percent-encoding in \"" + target + "\"";
    return false;
  }
  if (kind == "tcp") {
    out.transport = Transport::kTcp;
    if (!ParseHostPort(decoded, kTcpPort, out, error)) return false;
  } else if (kind == "udp") {
    out.transport = Transport::kUdp;
    // Turned off before the query is read, so only an explicit status=yes can bring it back, and
    // the check at the end then refuses that.
    out.statusReport = false;
    if (!ParseHostPort(decoded, kUdpPort, out, error)) return false;
  } else if (kind == "serial" || kind == "parallel") {
    out.transport = kind == "serial" ? Transport::kSerial : Transport::kParallel;
    out.statusReport = kind == "serial";
    // Checked after decoding, so "%2E%2E" is caught like "..". Reading decoded[0] is valid because
    // a non-empty target decodes to at least one character.
    if (decoded.find("..") != std::string::npos || decoded[0] == '/') {
      error = "bad device \"" + decoded + "\" (a path under / without its leading slash)";
      return false;
    }
    out.device = "/" + decoded;
  } else if (kind == "usb") {
    out.transport = Transport::kUsb;
    out.device = decoded;
  } else {
    error = "unknown transport \"" + kind + "\" (tcp, udp, serial, parallel, usb)";
    return false;
  }
  if (!ParseQuery(query, out, error)) return false;
  if (out.statusReport &&
      (out.transport == Transport::kUdp || out.transport == Transport::kParallel)) {
    error = "no status reports over " + kind;
    return false;
  }
  return true;
}

// Slashes stay as they are, so a device path keeps its shape in the URI. A colon, 0x3A, becomes
// "%3A". The unsigned char keeps c >> 4 within 0 to 15 for bytes above 127.
std::string PercentEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace zorvane::cups
