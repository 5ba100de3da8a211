// A private MariaDB server for the connector's tests: its own data folder
// (mariadb-install-db), TLS from a certificate authority made for the run
// (openssl), listening on 127.0.0.1 at a free port, started once per test
// program and stopped by its process id.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace tavix::fonti::testing {

class MariaDbServer {
 public:
  // Starts the server, or leaves `skip_reason` set when the programs are
  // missing; `error` is set when they exist but the start failed.
  MariaDbServer();
  ~MariaDbServer();
  MariaDbServer(const MariaDbServer&) = delete;
  MariaDbServer& operator=(const MariaDbServer&) = delete;

  bool running() const { return pid_ > 0 && error_.empty(); }
  const std::string& skip_reason() const { return skip_reason_; }
  const std::string& error() const { return error_; }
  uint16_t port() const { return port_; }
  // The authority that signed the server's certificate (for 127.0.0.1
  // only), and one that signed nothing the server shows.
  const std::string& ca_file() const { return ca_file_; }
  const std::string& other_ca_file() const { return other_ca_file_; }
  const std::string& folder() const { return folder_; }

  // Runs SQL as the server's administrator over the Unix socket; the
  // client's error text on failure.
  std::string admin(const std::string& sql) const;

 private:
  std::string folder_, socket_, ca_file_, other_ca_file_, skip_reason_, error_;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
};

// The one server of the test program.
MariaDbServer& mariadb_server();

}  // namespace tavix::fonti::testing
