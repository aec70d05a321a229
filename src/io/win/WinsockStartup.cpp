#include "io/win/WinsockStartup.h"

#include <winsock2.h>

#include <cstdio>

namespace zorvane {

WinsockStartup::WinsockStartup() {
  WSADATA data{};
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    std::fputs("Unable to load Winsock\n", stderr);
    return;
  }
  if (LOBYTE(data.wVersion) != 2 || HIBYTE(data.wVersion) != 2) {
    // A library without 2.2 counts as not loaded; the start is still released once.
    ::WSACleanup();
    std::fputs("Unable to load Winsock\n", stderr);
    return;
  }
  started_ = true;
}

WinsockStartup::~WinsockStartup() {
  if (started_) ::WSACleanup();
}

}  // namespace zorvane
