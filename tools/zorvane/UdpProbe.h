// UDP has no connection to refuse, so a print over UDP to a host where nothing listens would
// end as a success. Before printing, one empty datagram goes to the port from a connected
// socket: where the host answers with "port unreachable" (loopback and most hosts on the
// local network), that refusal is reported. Hosts that drop the datagram silently stay
// unconfirmed.
#pragma once

#include <cstdint>
#include <string>

namespace zvtool {

// True when HOST:PORT refused the probe; `cause` then names the error (ECONNREFUSED ...).
bool UdpRefused(const std::string& host, int32_t port, std::string& cause);

}  // namespace zvtool
