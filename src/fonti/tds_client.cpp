/*
 * Opens and runs one TDS session over a non-blocking socket. `open` goes through the steps in a
 * fixed order: browser lookup if an instance is named, TCP, pre-login, TLS handshake, login.
 * Packets are read and written through `read_exact` and `write_all`, which use the bare socket
 * until `encrypted_` is set and OpenSSL afterwards. OpenSSL itself works on memory buffers only,
 * so every wait for the connected socket passes through `wait`, which applies the opening deadline
 * or the read timeout. Failures come back as text, with `timed_out_` and `refused_` set beside it
 * for the caller.
 */
#include "src/fonti/tds_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include "src/fonti/text_fill.h"
#include <mutex>
#include <thread>

namespace tavix::fonti {

namespace {

using Error = std::unexpected<std::string>;

// This uses the GNU form of `strerror_r`, which may return a static string and leave the buffer
// untouched, so the returned pointer is what counts.
std::string os_text(int error) {
  char buffer[256];
  return std::string(strerror_r(error, buffer, sizeof buffer));
}

// The lookup runs on a thread of its own so that the deadline also bounds
// it; a lookup still running when the deadline passes finishes alone and
// its result is dropped.
struct Lookup {
  // Guards `done`, `status` and `result`, which the lookup thread fills in and the waiting caller
  // reads.
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  int status = 0;
  addrinfo* result = nullptr;
  // Runs when the last `shared_ptr` goes, in whichever thread that is, so a late result is freed
  // even after the caller has given up.
  ~Lookup() {
    if (result) freeaddrinfo(result);
  }
};

// The address list belongs to the returned `Lookup`, so the caller has to hold that pointer while
// it walks the list. On success `result` is not null. `timed_out` is written only when the
// deadline passes.
std::expected<std::shared_ptr<Lookup>, std::string> resolve(std::string_view host, uint16_t port, int socktype,
                                                            TdsClock::time_point deadline, bool& timed_out) {
  auto lookup = std::make_shared<Lookup>();
  // The thread can outlive this call, so it owns copies of the host and port texts and a share of
  // the `Lookup`; a captured `string_view` could dangle.
  std::thread([lookup, name = std::string(host), service = std::to_string(port), socktype] {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = socktype;
    addrinfo* result = nullptr;
    // Runs without the lock. Waking from `wait_until` needs the mutex, so a slow lookup that held
    // it would keep the caller past its deadline.
    int status = getaddrinfo(name.c_str(), service.c_str(), &hints, &result);
    std::lock_guard lock(lookup->mutex);
    lookup->status = status;
    lookup->result = result;
    lookup->done = true;
    lookup->done_cv.notify_all();
  }).detach();
  std::unique_lock lock(lookup->mutex);
  // The predicate covers a lookup that finished before the wait began, as well as spurious
  // wakeups.
  if (!lookup->done_cv.wait_until(lock, deadline, [&] { return lookup->done; })) {
    timed_out = true;
    return std::unexpected(std::string("timed out"));
  }
  if (lookup->status == EAI_NODATA) return std::unexpected(std::string("could not resolve to any address"));
  if (lookup->status != 0) return std::unexpected(std::string(gai_strerror(lookup->status)));
  if (!lookup->result) return std::unexpected(std::string("could not resolve to any address"));
  return lookup;
}

// Empties this thread's OpenSSL error queue, oldest entry first, and joins the texts with "; ". An
// empty queue still gives a readable message.
std::string openssl_errors() {
  std::string text;
  while (unsigned long e = ERR_get_error()) {
    char buffer[256];
    ERR_error_string_n(e, buffer, sizeof buffer);
    if (!text.empty()) text += "; ";
    text += buffer;
  }
  return text.empty() ? std::string("the handshake failed") : text;
}

// Decides how the certificate is matched, by address or by host name, and whether a server name is
// sent in the handshake.
bool is_ip_literal(const std::string& host) {
  in6_addr six;
  in_addr four;
  return inet_pton(AF_INET, host.c_str(), &four) == 1 || inet_pton(AF_INET6, host.c_str(), &six) == 1;
}

}  // namespace

std::string tds_io_error_text(std::string_view description) {
  return fill("An error occurred during the attempt of performing I/O: {}", description);
}

// OpenSSL never sees the socket. It reads and writes these two memory buffers, and the connection
// moves the bytes, which lets the handshake travel inside TDS packets.
struct TdsConnection::Tls {
  SSL_CTX* ctx = nullptr;
  SSL* ssl = nullptr;
  BIO* in = nullptr;   // bytes from the server, into OpenSSL
  BIO* out = nullptr;  // bytes from OpenSSL, to the server
  ~Tls() {
    if (ssl) SSL_free(ssl);  // frees both memory BIOs
    if (ctx) SSL_CTX_free(ctx);
  }
};

TdsConnection::TdsConnection() = default;

TdsConnection::~TdsConnection() {
  tls_.reset();
  if (fd_ >= 0) ::close(fd_);
}

std::string TdsConnection::io_error(int error) { return tds_io_error_text(os_text(error)); }

// While opening, every wait shares one fixed end. Afterwards each call starts a fresh timeout, so
// the limit applies to a single silence of the server and not to a whole answer.
TdsClock::time_point TdsConnection::wait_until() const {
  return opening_ ? deadline_ : TdsClock::now() + read_timeout_;
}

// Returns once poll reports anything on the socket, errors and hang-ups included; the caller's
// next `recv`, `send` or `SO_ERROR` query then finds out what happened.
std::expected<void, std::string> TdsConnection::wait(short events) {
  auto until = wait_until();
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - TdsClock::now()).count();
    if (left <= 0) {
      // Only the opening deadline sets `timed_out_`. After the login a silent server is reported
      // as an ordinary I/O error.
      if (opening_) {
        timed_out_ = true;
        return std::unexpected(std::string("timed out"));
      }
      return std::unexpected(io_error(ETIMEDOUT));
    }
    pollfd p{fd_, events, 0};
    // Each poll lasts at most 60 seconds, which keeps the value within an int; the loop then works
    // out the time left again.
    int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000 * 60)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(io_error(errno));
    }
    if (n > 0) return {};
  }
}

// Tries the socket first and waits only when it has nothing. Returns at least one byte and often
// fewer than `n`, so callers loop.
std::expected<size_t, std::string> TdsConnection::raw_read(uint8_t* out, size_t n) {
  while (true) {
    ssize_t got = ::recv(fd_, out, n, 0);
    if (got > 0) return static_cast<size_t>(got);
    // `n` is not zero for the callers here, so a result of 0 means that the server ended the
    // stream.
    if (got == 0) return std::unexpected(tds_io_error_text("the server closed the connection"));
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return std::unexpected(io_error(errno));
    if (auto w = wait(POLLIN); !w) return std::unexpected(w.error());
  }
}

std::expected<void, std::string> TdsConnection::raw_write(std::span<const uint8_t> bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // `MSG_NOSIGNAL` turns a write to a closed connection into an EPIPE error; without it SIGPIPE
    // could end the process. A short send is continued from `sent`.
    ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return std::unexpected(io_error(errno));
    if (auto w = wait(POLLOUT); !w) return std::unexpected(w.error());
  }
  return {};
}

// Fills the whole buffer or fails. With TLS on, it asks OpenSSL for plain bytes first and reads
// the socket only when no complete record is buffered. With n = 0 it returns at once, which suits
// packets without a payload.
std::expected<void, std::string> TdsConnection::read_exact(uint8_t* out, size_t n) {
  while (n > 0) {
    if (!encrypted_) {
      auto got = raw_read(out, n);
      if (!got) return std::unexpected(got.error());
      out += *got;
      n -= *got;
      continue;
    }
    // `SSL_read` takes an int length, so one call asks for at most 1 MiB.
    int r = SSL_read(tls_->ssl, out, static_cast<int>(std::min<size_t>(n, 1 << 20)));
    if (r > 0) {
      out += r;
      n -= static_cast<size_t>(r);
      continue;
    }
    int e = SSL_get_error(tls_->ssl, r);
    if (e != SSL_ERROR_WANT_READ) {
      if (e == SSL_ERROR_ZERO_RETURN) return std::unexpected(tds_io_error_text("the server closed the connection"));
      return std::unexpected(fill("Error forming TLS connection: {}", openssl_errors()));
    }
    uint8_t buffer[16384];
    auto got = raw_read(buffer, sizeof buffer);
    if (!got) return std::unexpected(got.error());
    // The chunk may hold part of a record or several of them. What is not needed now stays
    // buffered for later calls, so asking OpenSSL before the socket avoids waiting for data that
    // has already arrived.
    BIO_write(tls_->in, buffer, static_cast<int>(*got));
  }
  return {};
}

std::expected<void, std::string> TdsConnection::write_all(std::span<const uint8_t> bytes) {
  if (!encrypted_) return raw_write(bytes);
  // Empty input skips `SSL_write`, whose behaviour for zero bytes is undefined. Otherwise the
  // records land in the memory buffer, which grows as needed, and have to be drained to the socket
  // below.
  if (!bytes.empty() && SSL_write(tls_->ssl, bytes.data(), static_cast<int>(bytes.size())) <= 0)
    return std::unexpected(fill("Error forming TLS connection: {}", openssl_errors()));
  std::vector<uint8_t> pending(static_cast<size_t>(BIO_ctrl_pending(tls_->out)));
  if (pending.empty()) return {};
  BIO_read(tls_->out, pending.data(), static_cast<int>(pending.size()));
  return raw_write(pending);
}

// Reads the fixed-size header, takes the payload length from it, then reads exactly that many
// bytes, so the stream stands at the next header after a success.
std::expected<TdsPacket, std::string> TdsConnection::read_packet() {
  std::array<uint8_t, kTdsHeaderSize> header;
  if (auto r = read_exact(header.data(), header.size()); !r) return std::unexpected(r.error());
  auto length = tds_header_payload_length(header);
  if (!length) return std::unexpected(length.error());
  TdsPacket packet;
  packet.type = header[0];
  // The lowest status bit marks the final packet of a message; readers collect payloads until they
  // see it.
  packet.last = (header[1] & 0x01) != 0;
  packet.payload.resize(*length);  // at most 65527 bytes: the header's length field is 16 bits
  if (auto r = read_exact(packet.payload.data(), packet.payload.size()); !r) return std::unexpected(r.error());
  return packet;
}

// The token reader pulls its input through this override, one packet at a time.
std::expected<TdsPacket, std::string> TdsConnection::next_packet() { return read_packet(); }

// Frames the payload into packets and sends them, in the clear for the pre-login and through TLS
// once `encrypted_` is set.
std::expected<void, std::string> TdsConnection::send_message(uint8_t type, std::span<const uint8_t> payload) {
  auto packets = tds_packets(type, payload);
  auto r = write_all(packets);
  // The framed copy of a login holds the password too, so it is wiped whether or not the write
  // succeeded.
  OPENSSL_cleanse(packets.data(), packets.size());
  return r;
}

// Tries the resolved addresses in order until one connects. A refused or unreachable address moves
// on to the next one, while a failed wait ends the attempt, since all addresses share one
// deadline.
std::expected<void, std::string> TdsConnection::connect_tcp(std::string_view host, uint16_t port) {
  auto lookup = resolve(host, port, SOCK_STREAM, deadline_, timed_out_);
  if (!lookup) return std::unexpected(lookup.error());
  int last_error = ECONNREFUSED;
  for (addrinfo* a = (*lookup)->result; a; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      last_error = errno;
      continue;
    }
    // The socket is non-blocking, so EINPROGRESS is the normal start of a connection and not a
    // failure.
    if (::connect(fd, a->ai_addr, a->ai_addrlen) < 0 && errno != EINPROGRESS) {
      last_error = errno;
      ::close(fd);
      continue;
    }
    // `wait` polls `fd_`, so the candidate socket has to be stored before its outcome is known;
    // the failure paths reset it to -1 so that the destructor does not close it again.
    fd_ = fd;
    auto w = wait(POLLOUT);
    if (!w) {
      ::close(fd);
      fd_ = -1;
      return std::unexpected(w.error());
    }
    int error = 0;
    socklen_t len = sizeof error;
    // Being writable only says that the attempt is over. `SO_ERROR` tells whether it succeeded.
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
    if (error == 0) {
      int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // a failure here is harmless
      return {};
    }
    last_error = error;
    ::close(fd);
    fd_ = -1;
  }
  // Only the last address tried counts: if the first refuses and the second is unreachable,
  // `refused_` is false.
  refused_ = last_error == ECONNREFUSED;
  return std::unexpected(os_text(last_error));
}

// Asks the browser service over UDP for the instance's TCP port, using the first resolved address
// only. The first datagram received settles the result, whether it parses or not.
std::expected<uint16_t, std::string> TdsConnection::browse(std::string_view host, uint16_t port,
                                                           std::string_view instance) {
  auto lookup = resolve(host, port, SOCK_DGRAM, deadline_, timed_out_);
  if (!lookup) return std::unexpected(lookup.error());
  addrinfo* a = (*lookup)->result;
  int fd = ::socket(a->ai_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(io_error(errno));
  // Closes the UDP socket on every return path; it is separate from `fd_`, which belongs to the
  // TCP session.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  auto request = tds_browser_request(instance);
  // The request goes out again every second until an answer comes or the deadline passes.
  while (true) {
    // A full send buffer is treated like a lost datagram: the next round sends the request again.
    if (::sendto(fd, request.data(), request.size(), 0, a->ai_addr, a->ai_addrlen) < 0 && errno != EAGAIN)
      return std::unexpected(io_error(errno));
    // The last round is cut short, so waiting for an answer does not run past the deadline.
    auto resend = std::min(deadline_, TdsClock::now() + std::chrono::seconds(1));
    while (true) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(resend - TdsClock::now()).count();
      if (left <= 0) break;
      pollfd p{fd, POLLIN, 0};
      int n = ::poll(&p, 1, static_cast<int>(left));
      if (n < 0 && errno != EINTR) return std::unexpected(io_error(errno));
      if (n <= 0) continue;
      // No UDP datagram is larger than 65535 bytes, so a reply is not truncated.
      std::vector<uint8_t> reply(65535);
      ssize_t got = ::recv(fd, reply.data(), reply.size(), 0);
      if (got < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        // An ICMP "port unreachable" shows up here; keep asking until the deadline.
        if (errno == ECONNREFUSED) break;
        return std::unexpected(io_error(errno));
      }
      reply.resize(static_cast<size_t>(got));
      return tds_browser_port(reply, instance);
    }
    if (TdsClock::now() >= deadline_) {
      timed_out_ = true;
      return std::unexpected(std::string("timed out"));
    }
  }
}

// Sets up the certificate checks, then runs the handshake over pre-login packets. `encrypted_`
// must still be false here, because `read_packet` has to take the handshake's packets from the
// bare socket.
std::expected<void, std::string> TdsConnection::start_tls(std::string_view host, bool trust) {
  ERR_clear_error();  // an earlier failure on this thread must not word this one
  tls_ = std::make_unique<Tls>();
  auto tls_error = [](std::string text) { return std::unexpected(fill("Error forming TLS connection: {}", text)); };
  tls_->ctx = SSL_CTX_new(TLS_client_method());
  if (!tls_->ctx) return tls_error(openssl_errors());
  // TDS 7 carries TLS 1.2 at most inside its pre-login packets.
  SSL_CTX_set_min_proto_version(tls_->ctx, TLS1_2_VERSION);
  SSL_CTX_set_max_proto_version(tls_->ctx, TLS1_2_VERSION);
  if (!trust) {
    SSL_CTX_set_default_verify_paths(tls_->ctx);
    SSL_CTX_set_verify(tls_->ctx, SSL_VERIFY_PEER, nullptr);
  } else {
    SSL_CTX_set_verify(tls_->ctx, SSL_VERIFY_NONE, nullptr);
  }
  tls_->ssl = SSL_new(tls_->ctx);
  tls_->in = BIO_new(BIO_s_mem());
  tls_->out = BIO_new(BIO_s_mem());
  if (!tls_->ssl || !tls_->in || !tls_->out) return tls_error(openssl_errors());
  // From here on the SSL object owns both buffers; the pointers in `Tls` are only borrowed.
  SSL_set_bio(tls_->ssl, tls_->in, tls_->out);
  std::string name(host);
  if (!trust) {
    X509_VERIFY_PARAM* param = SSL_get0_param(tls_->ssl);
    // A wildcard must fill a whole label: `*.example.com` can match, `db*.example.com` cannot.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // An address is compared with the certificate's IP entries and a name with its host names.
    // Either has to be set before the handshake, which is when the check happens.
    if (is_ip_literal(name) ? X509_VERIFY_PARAM_set1_ip_asc(param, name.c_str()) != 1
                            : X509_VERIFY_PARAM_set1_host(param, name.c_str(), name.size()) != 1)
      return tls_error(openssl_errors());
  }
  // The server name extension carries DNS names only, so it is left out for an address.
  if (!is_ip_literal(name)) SSL_set_tlsext_host_name(tls_->ssl, name.c_str());
  SSL_set_connect_state(tls_->ssl);

  // The handshake's records travel as the payload of pre-login packets.
  while (true) {
    int r = SSL_do_handshake(tls_->ssl);
    std::vector<uint8_t> pending(static_cast<size_t>(BIO_ctrl_pending(tls_->out)));
    // Output is sent before the result is examined, so the alert of a failed handshake and any
    // last message of a successful one still reach the server.
    if (!pending.empty()) {
      BIO_read(tls_->out, pending.data(), static_cast<int>(pending.size()));
      if (auto w = raw_write(tds_packets(kTdsPrelogin, pending)); !w) return std::unexpected(w.error());
    }
    if (r == 1) break;
    int e = SSL_get_error(tls_->ssl, r);
    if (e != SSL_ERROR_WANT_READ) {
      // A rejected certificate gets its specific reason; the general error queue is used
      // otherwise.
      long verify = SSL_get_verify_result(tls_->ssl);
      if (verify != X509_V_OK) return tls_error(X509_verify_cert_error_string(verify));
      return tls_error(openssl_errors());
    }
    auto packet = read_packet();
    if (!packet) return std::unexpected(packet.error());
    if (packet->type != kTdsPrelogin && packet->type != kTdsTabularResult)
      return std::unexpected(tds_protocol_error("the server broke off the TLS handshake"));
    BIO_write(tls_->in, packet->payload.data(), static_cast<int>(packet->payload.size()));
  }
  // From now on the nesting is reversed: TLS records go straight onto the socket and the TDS
  // packets travel inside them.
  encrypted_ = true;
  return {};
}

// Sends the login record, wipes it, and reads the answer's tokens to the end of the message.
// Success needs an acknowledgement; a routing token ends the attempt, since redirects are not
// followed.
std::expected<void, std::string> TdsConnection::login(const TdsLogin& login) {
  auto record = tds_login7(login);
  auto sent = send_message(kTdsLogin7, record);
  OPENSSL_cleanse(record.data(), record.size());
  if (!sent) return sent;
  TdsTokenReader reader(*this);
  bool acknowledged = false;
  while (true) {
    auto event = reader.next();
    if (!event) return std::unexpected(event.error());
    // The loop goes on after the acknowledgement so that the rest of the answer is consumed and
    // the next request does not read leftovers.
    if (std::holds_alternative<TdsLoginAck>(*event)) acknowledged = true;
    if (auto* routing = std::get_if<TdsRouting>(&*event))
      return std::unexpected(
          fill("Server requested a connection to an alternative address: `{}:{}`", routing->host, routing->port));
    if (std::holds_alternative<TdsEndOfMessage>(*event)) break;
  }
  if (!acknowledged) return std::unexpected(tds_protocol_error("the server did not acknowledge the login"));
  return {};
}

std::expected<void, std::string> TdsConnection::open(const TdsEndpoint& endpoint, const TdsLogin& login_record,
                                                     bool trust_server_certificate, TdsClock::time_point deadline) {
  deadline_ = deadline;
  opening_ = true;
  // Clears `opening_` on every way out, which switches later waits from the deadline to the read
  // timeout.
  struct Opened {
    bool& flag;
    ~Opened() { flag = false; }
  } opened{opening_};

  // The port has two meanings. Without an instance it is the TCP port, 1433 by default. With one
  // it is the browser's UDP port, 1434 by default, and the TCP port comes from the reply: an
  // answer of 50123 makes the connection go there.
  uint16_t port = endpoint.port.value_or(1433);
  if (endpoint.instance) {
    auto found = browse(endpoint.host, endpoint.port.value_or(1434), *endpoint.instance);
    if (!found) return std::unexpected(found.error());
    port = *found;
  }
  if (auto r = connect_tcp(endpoint.host, port); !r) return r;

  if (auto r = send_message(kTdsPrelogin, tds_prelogin_request(kEncryptOn)); !r) return r;
  std::vector<uint8_t> reply;
  while (true) {
    auto packet = read_packet();
    if (!packet) return std::unexpected(packet.error());
    if (packet->type != kTdsTabularResult) return std::unexpected(tds_protocol_error("the server did not answer the pre-login"));
    // The answer may span several packets, so the total is capped before each one is appended.
    if (reply.size() + packet->payload.size() > 65536)
      return std::unexpected(tds_protocol_error("the pre-login answer is too long"));
    reply.insert(reply.end(), packet->payload.begin(), packet->payload.end());
    if (packet->last) break;
  }
  auto prelogin = tds_parse_prelogin(reply);
  if (!prelogin) return std::unexpected(prelogin.error());
  // Stops here, before the login record is built, if the server does not agree to encrypt.
  if (prelogin->encryption != kEncryptOn && prelogin->encryption != kEncryptRequired)
    return std::unexpected(
        fill("Error forming TLS connection: the server does not encrypt connections, and this client requires it"));
  // The login has to follow the handshake: `send_message` goes through TLS only once `start_tls`
  // has set `encrypted_`.
  if (auto r = start_tls(endpoint.host, trust_server_certificate); !r) return r;
  return login(login_record);
}

}  // namespace tavix::fonti
