// The loopback socket the connector tests' stand-in servers listen on.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

namespace tavix::fonti::testing {

struct LoopbackSocket {
  int fd = -1;
  uint16_t port = 0;   // the port the system picked
  bool bound = false;  // whether the bind succeeded
};

// A TCP socket bound to 127.0.0.1 at a port the system picks, not yet
// listening.
inline LoopbackSocket bind_loopback() {
  LoopbackSocket s;
  s.fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  s.bound = ::bind(s.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  socklen_t len = sizeof addr;
  ::getsockname(s.fd, reinterpret_cast<sockaddr*>(&addr), &len);
  s.port = ntohs(addr.sin_port);
  return s;
}

}  // namespace tavix::fonti::testing
