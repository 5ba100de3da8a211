// The MySQL/MariaDB connector against a stand-in server that offers no TLS:
// it sends a protocol-10 greeting without the SSL capability, reads what
// the client answers and hangs up, counting the connections it took.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "sheet/core/text.h"
#include "src/fonti/connectors.h"
#include "src/fonti/tests/loopback_socket.h"

namespace tavix::fonti {
namespace {

class PlainServer {
 public:
  // With `ask_for_file`, the stand-in admits any login and answers the
  // first query by asking the client to send that local file (LOAD DATA
  // LOCAL INFILE), then keeps what the client sends.
  explicit PlainServer(std::string ask_for_file = {}) : ask_for_file_(std::move(ask_for_file)) {
    const testing::LoopbackSocket s = testing::bind_loopback();
    fd_ = s.fd;
    port_ = s.port;
    listen(fd_, 4);
    thread_ = std::thread([this] { serve(); });
  }
  ~PlainServer() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  uint16_t port() const { return port_; }
  int connections() const { return connections_; }
  std::string received_after_request() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  static std::string greeting() {
    std::string p;
    p += char(10);                       // protocol version
    p += std::string("5.5.5-10.11.0-stand-in") + '\0';
    p += std::string("\x01\x00\x00\x00", 4);  // connection id
    p += "abcdefgh";                     // scramble, first part
    p += '\0';
    p += std::string("\x81\xa2", 2);     // capabilities: long password, local files, 4.1, transactions, secure; no SSL
    p += char(45);                       // utf8mb4
    p += std::string("\x02\x00", 2);     // status
    p += std::string("\x08\x00", 2);     // capabilities, upper: plugin auth
    p += char(21);                       // scramble length
    p += std::string(10, '\0');
    p += std::string("ijklmnopqrst") + '\0';
    p += std::string("mysql_native_password") + '\0';
    std::string packet;
    packet += char(p.size() & 0xff);
    packet += char((p.size() >> 8) & 0xff);
    packet += char(0);
    packet += char(0);  // sequence
    return packet + p;
  }

  static std::string packet(uint8_t sequence, const std::string& payload) {
    std::string out;
    out += char(payload.size() & 0xff);
    out += char((payload.size() >> 8) & 0xff);
    out += char(0);
    out += char(sequence);
    return out + payload;
  }

  // Everything the client sends within `ms` milliseconds of quiet.
  static std::string read_for(int client, int ms) {
    std::string out;
    char buffer[4096];
    pollfd cfd{client, POLLIN, 0};
    while (poll(&cfd, 1, ms) > 0) {
      const ssize_t n = read(client, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, std::size_t(n));
    }
    return out;
  }

  void serve() {
    while (!stop_) {
      pollfd pfd{fd_, POLLIN, 0};
      if (poll(&pfd, 1, 50) <= 0) continue;
      const int client = accept(fd_, nullptr, nullptr);
      if (client < 0) continue;
      ++connections_;
      const std::string g = greeting();
      (void)!write(client, g.data(), g.size());
      (void)read_for(client, 300);  // the login
      if (!ask_for_file_.empty()) {
        const std::string ok = packet(2, std::string("\x00\x00\x00\x02\x00\x00\x00", 7));
        (void)!write(client, ok.data(), ok.size());
        (void)read_for(client, 300);  // the query
        const std::string request = packet(1, "\xfb" + ask_for_file_);
        (void)!write(client, request.data(), request.size());
        const std::string after = read_for(client, 500);
        std::lock_guard lock(mutex_);
        received_ += after;
      }
      close(client);
    }
  }

  std::string ask_for_file_;
  std::mutex mutex_;
  std::string received_;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

Source source(uint16_t port) {
  Source s;
  s.kind = SourceKind::MySql;
  s.server = "127.0.0.1";
  s.port = port;
  s.user = "u";
  return s;
}

TEST(MySqlWithoutTls, IsNotReachedInTheClearUnlessTheSourceTrustsTheServer) {
  PlainServer server;
  auto refused = mysql_fetch(source(server.port()), "pw", "SELECT 1", 20);
  ASSERT_FALSE(refused);
  EXPECT_NE(tavix::ascii_lower(refused.error()).find("ssl"), std::string::npos) << refused.error();
  EXPECT_EQ(server.connections(), 1) << refused.error();

  Source trusting = source(server.port());
  trusting.trust_server_certificate = true;
  auto second = mysql_fetch(trusting, "pw", "SELECT 1", 20);
  // The login went out unencrypted (the stand-in then hangs up): the
  // failure is the lost connection, not the missing TLS.
  ASSERT_FALSE(second);
  EXPECT_EQ(tavix::ascii_lower(second.error()).find("ssl"), std::string::npos) << second.error();
  EXPECT_GE(server.connections(), 2);
}

TEST(MySqlWithoutTls, AServerCannotAskForALocalFile) {
  const std::string secret_path = "/tmp/fonti_local_file_" + std::to_string(::getpid());
  std::ofstream(secret_path) << "TAVIX-SECRET-MARKER";
  PlainServer server(secret_path);
  Source trusting = source(server.port());
  trusting.trust_server_certificate = true;  // the stand-in has no TLS
  auto result = mysql_fetch(trusting, "pw", "SELECT 1", 20);
  EXPECT_FALSE(result);
  EXPECT_GE(server.connections(), 1);
  EXPECT_EQ(server.received_after_request().find("TAVIX-SECRET-MARKER"), std::string::npos);
  std::remove(secret_path.c_str());
}

// A server that takes the TCP connection and never greets: the attempt
// gives up after the 15-second connection time-out, not the 300-second
// read time-out.
TEST(MySqlWithoutTls, AServerThatNeverAnswersTimesOutAfterFifteenSeconds) {
  const testing::LoopbackSocket s = testing::bind_loopback();
  const int fd = s.fd;
  ASSERT_TRUE(s.bound);
  ASSERT_EQ(listen(fd, 4), 0);  // connections wait in the queue, unanswered
  const auto start = std::chrono::steady_clock::now();
  auto result = mysql_fetch(source(s.port), "pw", "SELECT 1", 20);
  const auto waited = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  close(fd);
  ASSERT_FALSE(result);
  EXPECT_GE(waited.count(), 14);
  EXPECT_LT(waited.count(), 60);
}

}  // namespace
}  // namespace tavix::fonti
