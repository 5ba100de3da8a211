// A scripted stand-in for Zotero in tests: it listens on 127.0.0.1 (a port
// the system picks), accepts one connection, reads the client's first frame
// and runs a script on the connection.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "word/engine/zotero.h"

namespace tavix::word::test {

inline std::string zotero_header(std::uint32_t id, std::uint32_t length) {
  std::string out;
  for (std::uint32_t v : {id, length})
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
  return out;
}

inline void zotero_send_raw(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Listens on 127.0.0.1 and runs `script` on the one connection it accepts;
// the script sees the first frame the client sent.
class ZoteroPeer {
public:
  using Script = std::function<void(int fd, const ZoteroFrame& first)>;

  explicit ZoteroPeer(Script script) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(listener_, 1), 0);
    socklen_t size = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, script = std::move(script)] {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      auto first = zotero_read_frame(fd);
      if (first && *first) {
        first_ = **first;
        script(fd, first_);
      }
      ::close(fd);
    });
  }
  ~ZoteroPeer() {
    thread_.join();
    ::close(listener_);
  }
  ZoteroSettings settings() const {
    ZoteroSettings s;
    s.port = port_;
    s.read_timeout = std::chrono::milliseconds(5000);
    return s;
  }
  const ZoteroFrame& first() const { return first_; }
  void wait() { thread_.join(); thread_ = std::thread([] {}); }

private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  ZoteroFrame first_;
};

}  // namespace tavix::word::test
