/*
 * Builds TDS tokens byte by byte and plays the server side of a connection on a thread of its own.
 * Each responder binds its socket and learns the port before it starts that thread, so a test can
 * ask for the port at once. TdsResponder::serve() accepts, and session() takes the connection
 * through pre-login, TLS handshake, login and batches in that order, over one ServerStream. What
 * the client sent is kept under a mutex for the test's thread to read. The loops poll for at most
 * 100 ms at a time, so a destructor can set the stop flag and join.
 */
#include "src/fonti/tests/tds_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "src/fonti/tds_protocol.h"

namespace tavix::fonti::testing {

namespace {

// Integers go out low byte first: 0x1234 becomes 34 12.
void put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put64(Bytes& b, uint64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The one-byte count is in UTF-16 units, not bytes, so the text may have at most 255 of them:
// "uno" gives 03 and then six bytes.
void b_varchar(Bytes& b, std::string_view text) {
  auto u = utf16le_from_utf8(text);
  b.push_back(static_cast<uint8_t>(u.size() / 2));
  b.insert(b.end(), u.begin(), u.end());
}
void us_varchar(Bytes& b, std::string_view text) {
  auto u = utf16le_from_utf8(text);
  put16(b, static_cast<uint16_t>(u.size() / 2));
  b.insert(b.end(), u.begin(), u.end());
}

// The port is left at zero, so the kernel picks a free one; port_of() then tells which.
int listen_on(int type) {
  int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("bind");
  if (type == SOCK_STREAM) ::listen(fd, 8);
  return fd;
}

uint16_t port_of(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

// A blocking connection seen from the server: plain until the handshake
// ends, then TLS.
class ServerStream {
 public:
  // The timeout makes a receive fail after 20 seconds of silence, so a stuck client cannot hold
  // the only serving thread forever. The descriptor stays the caller's: serve() closes it after
  // the session.
  explicit ServerStream(int fd) : fd_(fd) {
    timeval tv{20, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  // SSL_free also frees the two BIOs, which SSL_set_bio handed over to ssl_; freeing them here
  // would free them twice.
  ~ServerStream() {
    if (ssl_) SSL_free(ssl_);
    if (ctx_) SSL_CTX_free(ctx_);
  }

  // recv may give fewer bytes than asked, so this loops until all n have come; a close, an error
  // or the timeout gives false.
  bool raw_read(uint8_t* out, size_t n) {
    while (n > 0) {
      ssize_t got = ::recv(fd_, out, n, 0);
      if (got <= 0) return false;
      out += got;
      n -= static_cast<size_t>(got);
    }
    return true;
  }
  // MSG_NOSIGNAL turns a write to a closed peer into an error; without it SIGPIPE could end the
  // whole test program.
  void raw_write(const Bytes& b) { ::send(fd_, b.data(), b.size(), MSG_NOSIGNAL); }

  // While the handshake runs ssl_ exists but encrypted_ is still false, so reads stay raw: the TLS
  // records then travel as the payload of TDS packets.
  bool read(uint8_t* out, size_t n) {
    if (!ssl_ || !encrypted_) return raw_read(out, n);
    while (n > 0) {
      int r = SSL_read(ssl_, out, static_cast<int>(n));
      if (r > 0) {
        out += r;
        n -= static_cast<size_t>(r);
        continue;
      }
      // WANT_READ means that in_ holds no complete record yet, so more ciphertext is taken from
      // the socket and the read is tried again.
      if (SSL_get_error(ssl_, r) != SSL_ERROR_WANT_READ) return false;
      uint8_t buffer[16384];
      ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) return false;
      BIO_write(in_, buffer, static_cast<int>(got));
    }
    return true;
  }
  void write(const Bytes& b) {
    if (!encrypted_) return raw_write(b);
    // SSL_write only leaves ciphertext in out_; nothing reaches the socket before flush().
    SSL_write(ssl_, b.data(), static_cast<int>(b.size()));
    flush();
  }
  void flush() {
    Bytes pending(BIO_ctrl_pending(out_));
    if (pending.empty()) return;
    BIO_read(out_, pending.data(), static_cast<int>(pending.size()));
    raw_write(pending);
  }

  // One whole message: type and payload.
  bool read_message(uint8_t& type, Bytes& payload) {
    payload.clear();
    while (true) {
      uint8_t h[8];
      if (!read(h, 8)) return false;
      // The length is high byte first and counts the 8-byte header itself: 01 08 is 264, so 256
      // bytes of payload follow.
      size_t length = (size_t{h[2]} << 8) | h[3];
      if (length < 8) return false;
      size_t at = payload.size();
      payload.resize(at + length - 8);
      if (!read(payload.data() + at, length - 8)) return false;
      type = h[0];
      // The low bit of the second header byte marks the last packet of a message; until it is
      // seen, payloads are joined.
      if (h[1] & 1) return true;
    }
  }

  bool handshake(const std::string& cert, const std::string& key) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    // In a full TLS 1.2 handshake the server sends the last flight, and the loop below still wraps
    // it in a TDS packet.
    SSL_CTX_set_max_proto_version(ctx_, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_chain_file(ctx_, cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx_, key.c_str(), SSL_FILETYPE_PEM) != 1)
      return false;
    ssl_ = SSL_new(ctx_);
    in_ = BIO_new(BIO_s_mem());
    out_ = BIO_new(BIO_s_mem());
    SSL_set_bio(ssl_, in_, out_);
    SSL_set_accept_state(ssl_);
    while (true) {
      int r = SSL_do_handshake(ssl_);
      // Output is sent before the result is looked at, because the call that returns 1 may also
      // have produced the last flight, which the client is waiting for.
      Bytes pending(BIO_ctrl_pending(out_));
      if (!pending.empty()) {
        BIO_read(out_, pending.data(), static_cast<int>(pending.size()));
        raw_write(tds_packets(kTdsPrelogin, pending));
      }
      if (r == 1) break;
      if (SSL_get_error(ssl_, r) != SSL_ERROR_WANT_READ) return false;
      uint8_t type;
      Bytes payload;
      if (!read_message(type, payload)) return false;
      BIO_write(in_, payload.data(), static_cast<int>(payload.size()));
    }
    // From here the order of layers is reversed: TDS packets travel inside TLS records.
    encrypted_ = true;
    return true;
  }

 private:
  int fd_;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  // Ciphertext from the client goes into in_ and ciphertext for it comes out of out_; ssl_ owns
  // both once they are set.
  BIO* in_ = nullptr;
  BIO* out_ = nullptr;
  bool encrypted_ = false;
};

// Reads a 2-byte offset and a 2-byte character count at `at`, then the text they point to: 5E 00
// 03 00 means bytes 94 to 99. A range beyond the payload, or plain text that does not convert,
// gives an empty string. The four bytes at `at` must exist, which session() ensures by its size
// check.
std::string utf16_field(const Bytes& login, size_t at, bool scrambled) {
  size_t offset = login[at] | (login[at + 1] << 8);
  size_t chars = login[at + 2] | (login[at + 3] << 8);
  if (offset + chars * 2 > login.size()) return {};
  std::span<const uint8_t> bytes(login.data() + offset, chars * 2);
  if (scrambled) return tds_unscramble_password(bytes);
  return utf8_from_utf16le(bytes).value_or("");
}

}  // namespace

namespace tok {

Bytes metadata(const std::vector<std::pair<std::string, Bytes>>& columns) {
  Bytes b{0x81};
  put16(b, static_cast<uint16_t>(columns.size()));
  for (const auto& [name, type] : columns) {
    put32(b, 0);
    put16(b, 0x0001);  // nullable
    b.insert(b.end(), type.begin(), type.end());
    b_varchar(b, name);
  }
  return b;
}

// Values are joined as they are, so each must already carry its own length and follow the column
// order and types given to metadata().
Bytes row(const std::vector<Bytes>& values) {
  Bytes b{0xD1};
  for (const auto& v : values) b.insert(b.end(), v.begin(), v.end());
  return b;
}

// One bit per column, lowest bit first, set for NULL: nine columns take (9 + 7) / 8 = 2 bytes, and
// the ninth is bit 0 of the second. `values` holds the other columns only, since a NULL column
// sends nothing more.
Bytes nbc_row(const std::vector<bool>& nulls, const std::vector<Bytes>& values) {
  Bytes b{0xD2};
  Bytes bitmap((nulls.size() + 7) / 8);
  for (size_t i = 0; i < nulls.size(); ++i)
    if (nulls[i]) bitmap[i / 8] |= static_cast<uint8_t>(1 << (i % 8));
  b.insert(b.end(), bitmap.begin(), bitmap.end());
  for (const auto& v : values) b.insert(b.end(), v.begin(), v.end());
  return b;
}

Bytes done(uint16_t status, uint64_t count) {
  Bytes b{0xFD};
  put16(b, status);
  put16(b, 0xC1);
  put64(b, count);
  return b;
}

Bytes error(uint32_t number, uint8_t state, uint8_t severity, std::string_view message, std::string_view server,
            std::string_view procedure, uint32_t line) {
  // The body is built first because its length, which leaves out the token byte and the length
  // field, goes before it.
  Bytes body;
  put32(body, number);
  body.push_back(state);
  body.push_back(severity);
  us_varchar(body, message);
  b_varchar(body, server);
  b_varchar(body, procedure);
  put32(body, line);
  Bytes b{0xAA};
  put16(b, static_cast<uint16_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

Bytes login_ack() {
  Bytes body{0x01, 0x74, 0x00, 0x00, 0x04};  // the TDS version, most significant byte first
  b_varchar(body, "Responder");
  body.insert(body.end(), {16, 0, 0, 1});
  Bytes b{0xAD};
  put16(b, static_cast<uint16_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// Two lengths are nested here. For host "ab" the data is 1 + 2 + 2 + 4 = 9 bytes, and the body 1 +
// 2 + 9 + 2 = 14, its last two bytes being an empty old value.
Bytes routing(std::string_view host, uint16_t port) {
  Bytes data{0x00};  // TCP
  put16(data, port);
  us_varchar(data, host);
  Bytes body{20};
  put16(body, static_cast<uint16_t>(data.size()));
  body.insert(body.end(), data.begin(), data.end());
  put16(body, 0);
  Bytes b{0xE3};
  put16(b, static_cast<uint16_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// Unlike us_varchar(), the length here is in bytes: "uno" gives 06 00.
Bytes us_text(std::string_view text) {
  auto u = utf16le_from_utf8(text);
  Bytes b;
  put16(b, static_cast<uint16_t>(u.size()));
  b.insert(b.end(), u.begin(), u.end());
  return b;
}

Bytes int_type() { return {0x26, 4}; }
Bytes nvarchar_type(uint16_t max_bytes) {
  Bytes b{0xE7};
  put16(b, max_bytes);
  b.insert(b.end(), {0x09, 0x04, 0xD0, 0x00, 0x34});
  return b;
}
// The size 0xFFFF marks the max type, whose values are sent in chunks, so us_text() does not fit
// such a column.
Bytes nvarchar_max_type() { return nvarchar_type(0xFFFF); }
Bytes varbinary_type() { return {0xA5, 0x40, 0x1F}; }
Bytes decimal_type(uint8_t precision, uint8_t scale) { return {0x6A, 17, precision, scale}; }
Bytes datetime2_type(uint8_t scale) { return {0x2A, scale}; }
Bytes int_value(int32_t v) {
  Bytes b{4};
  put32(b, static_cast<uint32_t>(v));
  return b;
}
// A length of 0 is NULL; int_value(0) instead sends the length 4 and four zero bytes.
Bytes null_int() { return {0}; }

}  // namespace tok

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TdsResponder::TdsResponder(Options options) : options_(std::move(options)) {
  // An empty cert_file replaces the key as well, so the two always form a pair.
  if (options_.cert_file.empty()) {
    options_.cert_file = test_certificates().server_cert;
    options_.key_file = test_certificates().server_key;
  }
  listener_ = listen_on(SOCK_STREAM);
  port_ = port_of(listener_);
  // Started last, since serve() uses the listener and the options at once.
  thread_ = std::thread([this] { serve(); });
}

TdsResponder::~TdsResponder() {
  stop_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  // Joined before the listener is closed, so the thread never polls a descriptor number that has
  // been reused. A session under way is waited for.
  thread_.join();
  ::close(listener_);
}

ResponderLogin TdsResponder::last_login() {
  std::lock_guard lock(mutex_);
  return login_;
}

std::string TdsResponder::last_sql() {
  std::lock_guard lock(mutex_);
  return sql_;
}

void TdsResponder::serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) continue;
    // Counted before the session, so connections that fail at any later step are included.
    ++connections_;
    session(fd);
    ::close(fd);
  }
}

// Each return ends the connection, as serve() closes the descriptor afterwards.
void TdsResponder::session(int fd) {
  ServerStream s(fd);
  uint8_t type;
  Bytes payload;
  if (options_.silent) {
    // Hold the connection open without a word until the client gives up.
    uint8_t b;
    // Bytes are thrown away until the client closes, the receive timeout passes or the responder
    // stops.
    while (!stop_ && ::recv(fd, &b, 1, 0) > 0) {
    }
    return;
  }
  if (!s.read_message(type, payload) || type != kTdsPrelogin) return;
  // Two five-byte entries and the 0xFF end mark take 11 bytes, so the first value lies at offset
  // 0x0B with 6 bytes and the encryption byte at 0x11, which is 17. Adding an entry moves both
  // offsets.
  Bytes reply = {0x00, 0x00, 0x0B, 0x00, 0x06, 0x01, 0x00, 0x11, 0x00, 0x01, 0xFF,
                 16,   0,    0,    0,    0,    0,    options_.encryption};
  s.raw_write(tds_packets(kTdsTabularResult, reply));
  if (options_.encryption != kEncryptOn && options_.encryption != kEncryptRequired) return;
  if (options_.hang_in_handshake) {
    uint8_t b;
    while (!stop_ && ::recv(fd, &b, 1, 0) > 0) {
    }
    return;
  }
  if (!s.handshake(options_.cert_file, options_.key_file)) return;
  if (!s.read_message(type, payload) || type != kTdsLogin7 || payload.size() < 94) return;
  ResponderLogin login;
  login.user = utf16_field(payload, 40, false);
  login.password = utf16_field(payload, 44, true);
  login.app_name = utf16_field(payload, 48, false);
  login.server_name = utf16_field(payload, 52, false);
  login.database = utf16_field(payload, 68, false);
  {
    std::lock_guard lock(mutex_);
    // Stored before the password is checked, so a refused login can be read too.
    login_ = login;
  }
  // Comes before the password check, so a given answer is sent whatever the password, and the
  // connection then ends.
  if (options_.login_answer) {
    s.write(tds_packets(kTdsTabularResult, options_.login_answer()));
    return;
  }
  if (login.password != options_.password) {
    s.write(tds_packets(kTdsTabularResult,
                        concat({tok::error(18456, 1, 14, "Login failed for user '" + login.user + "'.", "responder",
                                           "", 1),
                                tok::done(0x02, 0)})));
    return;
  }
  s.write(tds_packets(kTdsTabularResult, concat({tok::login_ack(), tok::done(0, 0)})));
  while (s.read_message(type, payload)) {
    // A batch starts with 22 bytes of headers, 4 for the total length and 18 for the transaction
    // header; the SQL text follows.
    if (type != kTdsSqlBatch || payload.size() < 22) return;
    std::string sql = utf8_from_utf16le(std::span(payload).subspan(22)).value_or("");
    {
      std::lock_guard lock(mutex_);
      // Stored before the answer goes out, so a test that has the answer finds its SQL in
      // last_sql().
      sql_ = sql;
    }
    if (options_.hang_after_batch) {
      uint8_t b;
      while (!stop_ && ::recv(fd, &b, 1, 0) > 0) {
      }
      return;
    }
    if (options_.raw_answer) {
      // Skips tds_packets(), so a test can send broken or cut packets.
      s.write(options_.raw_answer(sql));
      return;  // and the connection closes
    }
    Bytes answer = options_.answer
                       ? options_.answer(sql)
                       : concat({tok::metadata({{"", tok::int_type()}}), tok::row({tok::int_value(1)}), tok::done(0x10, 1)});
    s.write(tds_packets(kTdsTabularResult, answer));
  }
}

BrowserResponder::BrowserResponder(std::string instance, uint16_t tcp_port) {
  fd_ = listen_on(SOCK_DGRAM);
  port_ = port_of(fd_);
  // The instance and port are captured by copy because the thread outlives the constructor's
  // arguments.
  thread_ = std::thread([this, instance, tcp_port] {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      uint8_t buffer[2048];
      sockaddr_in from{};
      socklen_t len = sizeof from;
      ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n <= 0) continue;
      {
        std::lock_guard lock(mutex_);
        request_.assign(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
      }
      std::string text = "ServerName;RESPONDER;InstanceName;" + instance +
                         ";IsClustered;No;Version;16.0.1000.6;tcp;" + std::to_string(tcp_port) + ";;";
      Bytes reply{0x05};
      put16(reply, static_cast<uint16_t>(text.size()));
      reply.insert(reply.end(), text.begin(), text.end());
      ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
  });
}

BrowserResponder::~BrowserResponder() {
  stop_ = true;
  thread_.join();
  ::close(fd_);
}

std::string BrowserResponder::last_request() {
  std::lock_guard lock(mutex_);
  return request_;
}

const TestCertificates& test_certificates() {
  // A static local is made once even when threads race for it; if making it throws, the next call
  // tries again.
  static const TestCertificates certificates = [] {
    TestCertificates c;
    char pattern[] = "/tmp/tavix-tds-XXXXXX";
    c.dir = mkdtemp(pattern);
    // The certificates serve the whole test program; its folder goes with it.
    static std::string made;
    // `made` is constructed before the handler is registered, so at exit the handler runs before
    // it is destroyed.
    made = c.dir;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    c.ca = c.dir + "/ca.pem";
    c.server_cert = c.dir + "/server.pem";
    c.server_key = c.dir + "/server.key";
    c.other_cert = c.dir + "/other.pem";
    c.other_key = c.dir + "/other.key";
    auto run = [](const std::string& command) {
      if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("openssl: " + command);
    };
    const std::string ec = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    run("openssl req -x509 " + ec + " -keyout " + c.dir + "/ca.key -out " + c.ca +
        " -days 2 -subj '/CN=Tavix Test CA' -addext basicConstraints=critical,CA:TRUE -addext keyUsage=keyCertSign");
    auto leaf = [&](const std::string& name, const std::string& san, const std::string& cert, const std::string& key) {
      // The temporary stream is closed at the end of this statement, so the file is complete when
      // openssl reads it.
      std::ofstream(c.dir + "/" + name + ".ext") << "subjectAltName=" << san << "\nbasicConstraints=CA:FALSE\n";
      run("openssl req " + ec + " -keyout " + key + " -out " + c.dir + "/" + name + ".csr -subj /CN=" + name);
      run("openssl x509 -req -in " + c.dir + "/" + name + ".csr -CA " + c.ca + " -CAkey " + c.dir +
          "/ca.key -CAcreateserial -days 2 -out " + cert + " -extfile " + c.dir + "/" + name + ".ext");
    };
    leaf("localhost", "DNS:localhost,IP:127.0.0.1", c.server_cert, c.server_key);
    leaf("other.example", "DNS:other.example", c.other_cert, c.other_key);
    // Overwrites existing values, so that OpenSSL's default paths lead to this authority; child
    // processes inherit them.
    setenv("SSL_CERT_FILE", c.ca.c_str(), 1);
    setenv("SSL_CERT_DIR", c.dir.c_str(), 1);
    return c;
  }();
  return certificates;
}

uint16_t closed_port() {
  // Binding proves that the port was free; after the close nothing reserves it.
  int fd = listen_on(SOCK_STREAM);
  uint16_t port = port_of(fd);
  ::close(fd);
  return port;
}

}  // namespace tavix::fonti::testing
