#include "src/fonti/tests/mariadb_server.h"

#include <mysql.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "src/fonti/tests/loopback_socket.h"

namespace tavix::fonti::testing {

namespace fs = std::filesystem;

namespace {

constexpr const char* kInstallDb = "/usr/bin/mariadb-install-db";
constexpr const char* kServer = "/usr/sbin/mariadbd";

// Runs a program quietly to its end; its exit status, or -1.
int run_program(const std::vector<std::string>& argv, const std::string& log) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::FILE* out = std::fopen(log.c_str(), "ab");
    if (out) {
      dup2(fileno(out), 1);
      dup2(fileno(out), 2);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint16_t free_port() {
  const LoopbackSocket s = bind_loopback();
  close(s.fd);
  return s.port;
}

bool make_authority(const std::string& dir, const std::string& name, const std::string& log) {
  return run_program({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                      dir + "/" + name + ".key", "-out", dir + "/" + name + ".pem", "-days", "2", "-subj",
                      "/CN=Tavix test " + name},
                     log) == 0;
}

}  // namespace

MariaDbServer::MariaDbServer() {
  if (access(kInstallDb, X_OK) != 0 || access(kServer, X_OK) != 0) {
    skip_reason_ = "MariaDB server programs are missing (mariadb-server not installed)";
    return;
  }
  folder_ = (fs::temp_directory_path() / ("fonti_mariadb_" + std::to_string(getpid()))).string();
  fs::remove_all(folder_);
  fs::create_directories(folder_ + "/data");
  const std::string log = folder_ + "/setup.log";
  socket_ = folder_ + "/mysqld.sock";
  ca_file_ = folder_ + "/ca.pem";
  other_ca_file_ = folder_ + "/other.pem";
  std::ofstream(folder_ + "/server.ext") << "subjectAltName=IP:127.0.0.1\n";
  const bool tls_made =
      make_authority(folder_, "ca", log) && make_authority(folder_, "other", log) &&
      run_program({"/usr/bin/openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", folder_ + "/server.key",
                   "-out", folder_ + "/server.csr", "-subj", "/CN=127.0.0.1"},
                  log) == 0 &&
      run_program({"/usr/bin/openssl", "x509", "-req", "-in", folder_ + "/server.csr", "-CA", ca_file_, "-CAkey",
                   folder_ + "/ca.key", "-CAcreateserial", "-out", folder_ + "/server.pem", "-days", "2",
                   "-extfile", folder_ + "/server.ext"},
                  log) == 0;
  if (!tls_made) {
    error_ = "could not make the test certificates (see " + log + ")";
    return;
  }
  // As root the server must be told to stay root; anyone else runs it as
  // themselves.
  std::vector<std::string> install = {kInstallDb, "--no-defaults", "--datadir=" + folder_ + "/data",
                                      "--auth-root-authentication-method=normal", "--skip-test-db"};
  const bool root = geteuid() == 0;
  if (root) install.push_back("--user=root");
  if (run_program(install, log) != 0) {
    error_ = "mariadb-install-db failed (see " + log + ")";
    return;
  }
  port_ = free_port();
  pid_ = fork();
  if (pid_ == 0) {
    std::FILE* out = std::fopen((folder_ + "/server.log").c_str(), "ab");
    if (out) {
      dup2(fileno(out), 1);
      dup2(fileno(out), 2);
    }
    std::vector<std::string> argv = {kServer,
                                           "--no-defaults",
                                           "--datadir=" + folder_ + "/data",
                                           "--socket=" + socket_,
                                           "--port=" + std::to_string(port_),
                                           "--bind-address=127.0.0.1",
                                           "--pid-file=" + folder_ + "/mysqld.pid",
                                           "--ssl-ca=" + ca_file_,
                                           "--ssl-cert=" + folder_ + "/server.pem",
                                           "--ssl-key=" + folder_ + "/server.key",
                                           "--skip-log-bin",
                                           "--innodb-buffer-pool-size=16M",
                                           "--skip-name-resolve"};
    if (root) argv.push_back("--user=root");
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  if (pid_ < 0) {
    error_ = "fork failed";
    return;
  }
  // Ready when the administrator can log in over the socket.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string last;
  while (std::chrono::steady_clock::now() < deadline) {
    last = admin("SELECT 1");
    if (last.empty()) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = "mariadbd ended at start (see " + folder_ + "/server.log)";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  error_ = "mariadbd did not answer: " + last;
}

MariaDbServer::~MariaDbServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // A failed start keeps its folder, with the logs it names.
  if (!folder_.empty() && error_.empty() && std::getenv("FONTI_KEEP_MARIADB") == nullptr) {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
}

std::string MariaDbServer::admin(const std::string& sql) const {
  MYSQL* m = mysql_init(nullptr);
  const unsigned protocol = MYSQL_PROTOCOL_SOCKET;
  mysql_options(m, MYSQL_OPT_PROTOCOL, &protocol);
  std::string error;
  if (!mysql_real_connect(m, "localhost", "root", "", nullptr, 0, socket_.c_str(), CLIENT_MULTI_STATEMENTS)) {
    error = mysql_error(m);
  } else if (mysql_real_query(m, sql.data(), sql.size()) != 0) {
    error = mysql_error(m);
  } else {
    // Every result of a multi-statement text is read and dropped.
    do {
      if (MYSQL_RES* r = mysql_store_result(m)) mysql_free_result(r);
    } while (mysql_next_result(m) == 0);
    if (mysql_errno(m) != 0) error = mysql_error(m);
  }
  mysql_close(m);
  return error;
}

MariaDbServer& mariadb_server() {
  static MariaDbServer server;
  return server;
}

}  // namespace tavix::fonti::testing
