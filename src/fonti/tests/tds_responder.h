// A small SQL Server stand-in for the tests: it answers the pre-login, runs
// the TLS handshake inside TDS with a certificate of the tests' own
// authority, reads the login and answers each SQL batch with the token
// stream a test gives it; beside it, an SQL Server Browser on UDP. Both
// listen on 127.0.0.1 on a free port and serve one connection at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavix::fonti::testing {

using Bytes = std::vector<uint8_t>;

// Token builders, each giving the bytes of one token.
namespace tok {
Bytes metadata(const std::vector<std::pair<std::string, Bytes>>& columns);  // name, TYPE_INFO bytes
Bytes row(const std::vector<Bytes>& values);                                 // each value as sent
Bytes nbc_row(const std::vector<bool>& nulls, const std::vector<Bytes>& values);
Bytes done(uint16_t status, uint64_t count);
Bytes error(uint32_t number, uint8_t state, uint8_t severity, std::string_view message, std::string_view server,
            std::string_view procedure, uint32_t line);
Bytes login_ack();
Bytes routing(std::string_view host, uint16_t port);
Bytes us_text(std::string_view text);  // 2-byte length in bytes + UTF-16 (an nvarchar value)

// TYPE_INFO of common columns.
Bytes int_type();            // INTN(4)
Bytes nvarchar_type(uint16_t max_bytes = 200);
Bytes nvarchar_max_type();
Bytes varbinary_type();
Bytes decimal_type(uint8_t precision, uint8_t scale);
Bytes datetime2_type(uint8_t scale);
// Values.
Bytes int_value(int32_t v);
Bytes null_int();
}  // namespace tok

Bytes concat(std::initializer_list<Bytes> parts);

struct ResponderLogin {
  std::string user, password, app_name, server_name, database;
};

class TdsResponder {
 public:
  struct Options {
    std::string cert_file, key_file;
    uint8_t encryption = 0x01;       // the pre-login answer
    bool silent = false;             // accept, then never answer
    std::string password = "segreto";  // a login with another password is refused
    // The token stream for a batch; the default answers SELECT 1.
    std::function<Bytes(const std::string& sql)> answer;
    // Bytes sent as they are (inside TLS) instead of the packets of `answer`;
    // then the responder closes the connection.
    std::function<Bytes(const std::string& sql)> raw_answer;
    // Instead of LOGINACK: the login answer's tokens.
    std::function<Bytes()> login_answer;
    bool hang_after_batch = false;   // read the batch, answer nothing
    bool hang_in_handshake = false;  // answer the pre-login, then say nothing
  };

  explicit TdsResponder(Options options);
  ~TdsResponder();
  uint16_t port() const { return port_; }

  ResponderLogin last_login();
  std::string last_sql();
  int connections() const { return connections_.load(); }

 private:
  void serve();
  void session(int fd);

  Options options_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  ResponderLogin login_;
  std::string sql_;
  std::thread thread_;
};

// Answers instance requests with the given instance and TCP port.
class BrowserResponder {
 public:
  BrowserResponder(std::string instance, uint16_t tcp_port);
  ~BrowserResponder();
  uint16_t port() const { return port_; }
  std::string last_request();

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string request_;
  std::thread thread_;
};

// The tests' certificate authority, made once with the openssl command and
// named by SSL_CERT_FILE: a certificate for localhost and 127.0.0.1, and one
// for another host name.
struct TestCertificates {
  std::string dir, ca, server_cert, server_key, other_cert, other_key;
};
const TestCertificates& test_certificates();

// A port on 127.0.0.1 that nothing listens on.
uint16_t closed_port();

}  // namespace tavix::fonti::testing
