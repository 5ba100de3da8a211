// A TDS connection to SQL Server: address lookup and TCP, the SQL Server
// Browser's instance lookup over UDP, pre-login, TLS carried inside TDS,
// login, and the packets of the requests and answers after it.
//
// Every wait on the network is bounded. While the connection opens, one
// deadline covers the lookup, the TCP connection, the browser request, the
// pre-login, the TLS handshake and the login; when it passes, `timed_out()`
// says so and the caller words the message. After the login each wait for
// the server may last `kTdsReadTimeout`.
//
// The whole session runs inside TLS: a server that cannot encrypt is
// refused. The server's certificate is checked against the system's trusted
// authorities (OpenSSL's default paths, so SSL_CERT_FILE and SSL_CERT_DIR
// apply) and the host name, unless the caller trusts the server's own.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/fonti/tds_protocol.h"

namespace tavix::fonti {

using TdsClock = std::chrono::steady_clock;

inline constexpr std::chrono::seconds kTdsReadTimeout{300};

struct TdsEndpoint {
  std::string host;
  std::optional<uint16_t> port;           // TCP port, or the browser's UDP port with an instance
  std::optional<std::string> instance;    // asked of the SQL Server Browser
};

class TdsConnection : public TdsPacketSource {
 public:
  TdsConnection();
  ~TdsConnection() override;
  TdsConnection(const TdsConnection&) = delete;
  TdsConnection& operator=(const TdsConnection&) = delete;

  // Opens TCP (through the browser for an instance), then the TDS session.
  // All of it before `deadline`.
  std::expected<void, std::string> open(const TdsEndpoint& endpoint, const TdsLogin& login,
                                        bool trust_server_certificate, TdsClock::time_point deadline);

  // True when the last failure was the deadline passing.
  bool timed_out() const { return timed_out_; }
  // True when the host refused the TCP connection.
  bool refused() const { return refused_; }

  std::expected<void, std::string> send_message(uint8_t type, std::span<const uint8_t> payload);
  std::expected<TdsPacket, std::string> next_packet() override;

  // The wait of each read after the login (the tests shorten it).
  void set_read_timeout(std::chrono::milliseconds timeout) { read_timeout_ = timeout; }

 private:
  struct Tls;
  std::expected<void, std::string> connect_tcp(std::string_view host, uint16_t port);
  std::expected<uint16_t, std::string> browse(std::string_view host, uint16_t port, std::string_view instance);
  std::expected<void, std::string> start_tls(std::string_view host, bool trust);
  std::expected<void, std::string> login(const TdsLogin& login);
  std::expected<void, std::string> wait(short events);
  std::expected<size_t, std::string> raw_read(uint8_t* out, size_t n);
  std::expected<void, std::string> raw_write(std::span<const uint8_t> bytes);
  std::expected<void, std::string> read_exact(uint8_t* out, size_t n);
  std::expected<void, std::string> write_all(std::span<const uint8_t> bytes);
  std::expected<TdsPacket, std::string> read_packet();
  std::string io_error(int error);
  TdsClock::time_point wait_until() const;

  int fd_ = -1;
  std::unique_ptr<Tls> tls_;
  bool encrypted_ = false;  // after the handshake: every byte goes through TLS
  bool opening_ = false;
  TdsClock::time_point deadline_{};
  std::chrono::milliseconds read_timeout_ = kTdsReadTimeout;
  bool timed_out_ = false;
  bool refused_ = false;
};

// "An error occurred during the attempt of performing I/O: ..."
std::string tds_io_error_text(std::string_view description);

}  // namespace tavix::fonti
