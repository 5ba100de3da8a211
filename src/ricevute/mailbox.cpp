#include "src/ricevute/mailbox.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <type_traits>

#include <gmime/gmime.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "common/crypto/crypto.h"
#include "src/ricevute/detail/text.h"

namespace tavix::ricevute {

namespace {

using detail::pick;

std::string closed_text() {
  return std::string(detail::fixed_text("Connessione chiusa dal server", "Connection closed by the server"));
}

// The size in a literal marker "{123}" or "{+123}" at the end of `line`.
std::optional<uint64_t> literal_size(std::string_view line) {
  if (line.empty() || line.back() != '}') return std::nullopt;
  auto open = line.rfind('{');
  if (open == std::string_view::npos) return std::nullopt;
  std::string_view digits = line.substr(open + 1, line.size() - open - 2);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  uint64_t n = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || p != digits.data() + digits.size()) {
    // Too many digits for 64 bits is still a literal, and far past the limit.
    if (ec == std::errc::result_out_of_range && digits.find_first_not_of("0123456789") == std::string_view::npos)
      return UINT64_MAX;
    return std::nullopt;
  }
  return n;
}

std::string openssl_error() {
  unsigned long e = ERR_get_error();
  if (e == 0) return errno ? std::strerror(errno) : "TLS";
  char buf[256];
  ERR_error_string_n(e, buf, sizeof buf);
  ERR_clear_error();
  return buf;
}

class Socket {
 public:
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
};

class TlsStream final : public ImapStream {
 public:
  ~TlsStream() override {
    if (ssl_) SSL_free(ssl_);
    if (ctx_) SSL_CTX_free(ctx_);
  }
  std::expected<void, std::string> create() {
    ctx_ = SSL_CTX_new(TLS_client_method());
    if (!ctx_) return std::unexpected(openssl_error());
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(ctx_);
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
    // IMAP frames its own data (tagged completions, literal sizes): a close
    // without TLS close-notify reads as the end of the stream, which the
    // dialogue then reports as a closed connection.
    SSL_CTX_set_options(ctx_, SSL_OP_IGNORE_UNEXPECTED_EOF);
    ssl_ = SSL_new(ctx_);
    if (!ssl_) return std::unexpected(openssl_error());
    return {};
  }
  std::expected<void, std::string> handshake(int fd, const std::string& host) {
    SSL_set_fd(ssl_, fd);
    in6_addr a6;
    in_addr a4;
    bool literal_ip = inet_pton(AF_INET, host.c_str(), &a4) == 1 || inet_pton(AF_INET6, host.c_str(), &a6) == 1;
    if (literal_ip) {
      X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), host.c_str());
    } else {
      SSL_set_tlsext_host_name(ssl_, host.c_str());
      SSL_set1_host(ssl_, host.c_str());
    }
    if (SSL_connect(ssl_) != 1) {
      std::string text = openssl_error();
      long verify = SSL_get_verify_result(ssl_);
      if (verify != X509_V_OK) text += std::string(" (") + X509_verify_cert_error_string(verify) + ")";
      return std::unexpected(text);
    }
    return {};
  }
  std::expected<std::size_t, std::string> read_some(char* buf, std::size_t size) override {
    std::size_t got = 0;
    errno = 0;
    if (SSL_read_ex(ssl_, buf, size, &got) == 1) return got;
    int err = SSL_get_error(ssl_, 0);
    if (err == SSL_ERROR_ZERO_RETURN) return 0;
    if (err == SSL_ERROR_SYSCALL && errno == 0 && ERR_peek_error() == 0) return 0;
    if (err == SSL_ERROR_SYSCALL && errno != 0) return std::unexpected(std::string(std::strerror(errno)));
    return std::unexpected(openssl_error());
  }
  std::expected<void, std::string> write_all(std::string_view bytes) override {
    while (!bytes.empty()) {
      std::size_t put = 0;
      errno = 0;
      if (SSL_write_ex(ssl_, bytes.data(), bytes.size(), &put) != 1) {
        if (errno != 0) return std::unexpected(std::string(std::strerror(errno)));
        return std::unexpected(openssl_error());
      }
      bytes.remove_prefix(put);
    }
    return {};
  }

 private:
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
};

std::expected<void, std::string> connect_tcp(Socket& sock, const std::string& host, uint16_t port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_family = AF_UNSPEC;
  addrinfo* list = nullptr;
  int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
  if (rc != 0) return std::unexpected(std::string(gai_strerror(rc)));
  std::string last = "connect";
  for (addrinfo* a = list; a; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      last = std::strerror(errno);
      continue;
    }
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      sock.fd = fd;
      freeaddrinfo(list);
      return {};
    }
    last = std::strerror(errno);
    ::close(fd);
  }
  freeaddrinfo(list);
  return std::unexpected(last);
}

// GMime (and the GLib stack under it, some fifteen shared libraries) is
// loaded when the first message is parsed, not when the program starts:
// linked in, it was a third of the dynamic loader's work at every start of
// a program that mostly never reads a mailbox. Its headers still give the
// types and the signatures.
struct GMime {
  decltype(&g_mime_init) init = nullptr;
  decltype(&g_mime_stream_mem_new) stream_mem_new = nullptr;
  decltype(&g_mime_stream_mem_new_with_buffer) stream_mem_new_with_buffer = nullptr;
  decltype(&g_mime_stream_mem_get_byte_array) stream_mem_get_byte_array = nullptr;
  decltype(&g_mime_parser_new_with_stream) parser_new_with_stream = nullptr;
  decltype(&g_mime_parser_construct_message) parser_construct_message = nullptr;
  decltype(&g_mime_message_get_mime_part) message_get_mime_part = nullptr;
  decltype(&g_mime_message_part_get_message) message_part_get_message = nullptr;
  decltype(&g_mime_multipart_get_count) multipart_get_count = nullptr;
  decltype(&g_mime_multipart_get_part) multipart_get_part = nullptr;
  decltype(&g_mime_part_get_filename) part_get_filename = nullptr;
  decltype(&g_mime_part_get_content) part_get_content = nullptr;
  decltype(&g_mime_data_wrapper_write_to_stream) data_wrapper_write_to_stream = nullptr;
  decltype(&g_object_unref) object_unref = nullptr;
  decltype(&g_type_check_instance_is_a) instance_is_a = nullptr;
  GType message_part_type = 0;
  GType multipart_type = 0;
  GType part_type = 0;

  // The instance-type checks of GMime's own macros, through the loaded
  // library (the macros would name GObject's symbols at link time).
  template <typename T>
  T* as(GMimeObject* obj, GType type) const {
    return instance_is_a(reinterpret_cast<GTypeInstance*>(obj), type) ? reinterpret_cast<T*>(obj) : nullptr;
  }
};

// The loaded library, initialised once; none when it cannot be loaded.
const GMime* gmime() {
  static const std::optional<GMime> loaded = []() -> std::optional<GMime> {
    void* lib = ::dlopen("libgmime-3.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return std::nullopt;
    GMime g;
    bool all = true;
    const auto bind = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
      all = all && fn != nullptr;
    };
    decltype(&g_mime_part_get_type) message_part_type = nullptr, multipart_type = nullptr, part_type = nullptr;
    bind(g.init, "g_mime_init");
    bind(g.stream_mem_new, "g_mime_stream_mem_new");
    bind(g.stream_mem_new_with_buffer, "g_mime_stream_mem_new_with_buffer");
    bind(g.stream_mem_get_byte_array, "g_mime_stream_mem_get_byte_array");
    bind(g.parser_new_with_stream, "g_mime_parser_new_with_stream");
    bind(g.parser_construct_message, "g_mime_parser_construct_message");
    bind(g.message_get_mime_part, "g_mime_message_get_mime_part");
    bind(g.message_part_get_message, "g_mime_message_part_get_message");
    bind(g.multipart_get_count, "g_mime_multipart_get_count");
    bind(g.multipart_get_part, "g_mime_multipart_get_part");
    bind(g.part_get_filename, "g_mime_part_get_filename");
    bind(g.part_get_content, "g_mime_part_get_content");
    bind(g.data_wrapper_write_to_stream, "g_mime_data_wrapper_write_to_stream");
    bind(g.object_unref, "g_object_unref");
    bind(g.instance_is_a, "g_type_check_instance_is_a");
    bind(message_part_type, "g_mime_message_part_get_type");
    bind(multipart_type, "g_mime_multipart_get_type");
    bind(part_type, "g_mime_part_get_type");
    if (!all) return std::nullopt;  // the library stays loaded: harmless
    g.init();
    g.message_part_type = message_part_type();
    g.multipart_type = multipart_type();
    g.part_type = part_type();
    return g;
  }();
  return loaded ? &*loaded : nullptr;
}

std::string gmime_missing_text() {
  return std::string(detail::fixed_text(
      "La libreria GMime (libgmime-3.0) non è installata: i messaggi della PEC non si possono leggere.",
      "The GMime library (libgmime-3.0) is not installed: the PEC messages cannot be read."));
}

// Walks the parts in the parser's order. Multiparts nest without a limit in
// MIME; past this many levels the rest is passed over.
constexpr unsigned kMaxMultipartNesting = 64;

void collect(const GMime& g, GMimeObject* obj, std::vector<Attachment>& out, unsigned depth, unsigned nesting) {
  if (!obj || nesting > kMaxMultipartNesting) return;
  if (auto* message_part = g.as<GMimeMessagePart>(obj, g.message_part_type)) {
    // A forwarded or enveloped message: walked only while shallow enough.
    if (depth >= kMaxForwardDepth) return;
    GMimeMessage* inner = g.message_part_get_message(message_part);
    if (inner) collect(g, g.message_get_mime_part(inner), out, depth + 1, nesting + 1);
    return;
  }
  if (auto* mp = g.as<GMimeMultipart>(obj, g.multipart_type)) {
    int n = g.multipart_get_count(mp);
    for (int i = 0; i < n; ++i) collect(g, g.multipart_get_part(mp, i), out, depth, nesting + 1);
    return;
  }
  GMimePart* part = g.as<GMimePart>(obj, g.part_type);
  if (!part) return;
  // The disposition's filename, else the type's name.
  const char* name = g.part_get_filename(part);
  if (!name) return;
  std::string file(name);
  std::string lower = detail::lower_ascii(file);
  if (!(lower.ends_with(".xml") || lower.ends_with(".p7m"))) return;
  for (const Attachment& a : out)
    if (a.name == file) return;
  GMimeDataWrapper* content = g.part_get_content(part);
  if (!content) return;
  GMimeStream* mem = g.stream_mem_new();
  g.data_wrapper_write_to_stream(content, mem);
  GByteArray* bytes = g.stream_mem_get_byte_array(reinterpret_cast<GMimeStreamMem*>(mem));
  out.push_back({file, std::string(reinterpret_cast<const char*>(bytes->data), bytes->len)});
  g.object_unref(mem);
}

// The Italian civil date of a moment (summer time from the last Sunday of
// March to the last Sunday of October, at 01:00 UTC).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
int64_t last_sunday_1am(int64_t year, unsigned month) {
  int64_t last = days_from_civil(year, month, 31);
  int64_t weekday = ((last % 7) + 7 + 4) % 7;  // 1970-01-01 was a Thursday (4)
  return (last - weekday) * 86400 + 3600;
}

// `text` as a quoted string written into `out` itself, with no temporary:
// a password's quoting leaves no copy behind.
void append_imap_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string imap_quote(std::string_view text) {
  std::string out;
  append_imap_quoted(out, text);
  return out;
}

std::string imap_since_date(std::time_t now, uint32_t days) {
  int64_t seconds = now < 0 ? 0 : static_cast<int64_t>(now);
  seconds -= static_cast<int64_t>(days) * 86400;
  int64_t year = seconds / 31556952 + 1970;
  bool summer = seconds >= last_sunday_1am(year, 3) && seconds < last_sunday_1am(year, 10);
  int64_t local = seconds + (summer ? 7200 : 3600);
  int64_t day = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  int64_t y;
  unsigned m, d;
  detail::civil_from_days(day, y, m, d);
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return std::to_string(d) + "-" + months[m - 1] + "-" + std::to_string(y);
}

std::expected<void, std::string> set_read_timeout(int fd, int seconds) {
  timeval tv{};
  tv.tv_sec = seconds;
  if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0)
    return std::unexpected(std::string(std::strerror(errno)));
  return {};
}

std::expected<bool, std::string> ImapConnection::fill() {
  if (pos_ > 0) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  char chunk[8192];
  auto got = stream_.read_some(chunk, sizeof chunk);
  if (!got) return std::unexpected(got.error());
  if (*got == 0) return false;
  buffer_.append(chunk, *got);
  return true;
}

std::expected<std::string, std::string> ImapConnection::read_line() {
  std::size_t scanned = pos_;
  for (;;) {
    auto nl = buffer_.find('\n', scanned);
    if (nl != std::string::npos) {
      if (nl - pos_ + 1 > kMaxImapLine) break;
      std::string_view raw(buffer_.data() + pos_, nl - pos_ + 1);
      std::string line = detail::utf8_lossy(raw);
      // Only trailing white space goes; leading bytes stay as sent.
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' ||
                               line.back() == '\n' || line.back() == '\v' || line.back() == '\f'))
        line.pop_back();
      pos_ = nl + 1;
      return line;
    }
    if (buffer_.size() - pos_ > kMaxImapLine) break;
    std::size_t before = buffer_.size() - pos_;
    auto more = fill();
    if (!more) return std::unexpected(more.error());
    scanned = before;  // fill() moved the data to the front
    if (!*more) {
      if (buffer_.size() == pos_) return std::unexpected(closed_text());
      // The stream ended inside a line: the bytes read are the line.
      std::string line = detail::utf8_lossy(std::string_view(buffer_).substr(pos_));
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
      pos_ = buffer_.size();
      return line;
    }
  }
  return std::unexpected(pick("IMAP: riga di risposta oltre {} byte", "IMAP: response line longer than {} bytes",
                              {std::to_string(kMaxImapLine)}));
}

std::expected<std::string, std::string> ImapConnection::read_literal(uint64_t size) {
  std::string out;
  out.reserve(static_cast<std::size_t>(std::min<uint64_t>(size, 1u << 20)));
  while (out.size() < size) {
    if (pos_ == buffer_.size()) {
      auto more = fill();
      if (!more) return std::unexpected(more.error());
      if (!*more) return std::unexpected(closed_text());
    }
    std::size_t take = static_cast<std::size_t>(std::min<uint64_t>(size - out.size(), buffer_.size() - pos_));
    out.append(buffer_, pos_, take);
    pos_ += take;
  }
  return out;
}

std::expected<std::vector<ImapResponse>, std::string> ImapConnection::command(std::string_view text) {
  ++tag_;
  const std::string tag = "L" + std::to_string(tag_);
  // One buffer, sized once and wiped after the write: a LOGIN line holds
  // the password, and a grown or temporary copy would be freed holding it.
  std::string line;
  line.reserve(tag.size() + text.size() + 3);
  line.append(tag).append(" ").append(text).append("\r\n");
  auto written = stream_.write_all(line);
  wipe_text(line);
  if (!written) return std::unexpected(written.error());
  std::vector<ImapResponse> responses;
  uint64_t literal_total = 0;
  for (;;) {
    auto line = read_line();
    if (!line) return std::unexpected(line.error());
    ImapResponse resp;
    resp.line = std::move(*line);
    while (auto size = literal_size(resp.line)) {
      if (*size > kMaxImapLiteral || literal_total + *size > kMaxImapResponse)
        return std::unexpected(pick("IMAP: il server annuncia {} byte, oltre il limite di {} MiB",
                                    "IMAP: the server announces {} bytes, past the limit of {} MiB",
                                    {std::to_string(*size), std::to_string(kMaxImapLiteral >> 20)}));
      literal_total += *size;
      auto lit = read_literal(*size);
      if (!lit) return std::unexpected(lit.error());
      resp.literals.push_back(std::move(*lit));
      auto next = read_line();
      if (!next) return std::unexpected(next.error());
      if (resp.line.size() + next->size() > kMaxImapLine)
        return std::unexpected(pick("IMAP: riga di risposta oltre {} byte", "IMAP: response line longer than {} bytes",
                                    {std::to_string(kMaxImapLine)}));
      resp.line += *next;
    }
    if (resp.line.size() > tag.size() && resp.line.compare(0, tag.size(), tag) == 0 && resp.line[tag.size()] == ' ') {
      std::string rest = resp.line.substr(tag.size() + 1);
      if (rest.starts_with("OK")) return responses;
      return std::unexpected("IMAP: " + rest);
    }
    responses.push_back(std::move(resp));
  }
}

std::optional<std::vector<Attachment>> invoice_attachments(std::string_view message) {
  const GMime* g = gmime();
  if (!g) return std::nullopt;
  GMimeStream* stream = g->stream_mem_new_with_buffer(message.data(), message.size());
  GMimeParser* parser = g->parser_new_with_stream(stream);
  GMimeMessage* msg = g->parser_construct_message(parser, nullptr);
  std::optional<std::vector<Attachment>> out;
  if (msg) {
    out.emplace();
    collect(*g, g->message_get_mime_part(msg), *out, 0, 0);
    g->object_unref(msg);
  }
  g->object_unref(parser);
  g->object_unref(stream);
  return out;
}

std::expected<ReceivedImport, std::string> read_pec_mailbox(const MailboxConfig& cfg, std::string_view password,
                                                            const ProgressFn& progress, std::time_t now) {
  // A quoted string cannot carry a line break or NUL: one in the user name
  // or the password would end the LOGIN line and start another command.
  auto unquotable = [](std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos; };
  if (unquotable(cfg.user) || unquotable(password))
    return std::unexpected(std::string(detail::fixed_text(
        "L'indirizzo o la password della PEC contengono un a capo: non si possono inviare al server.",
        "The PEC address or password contains a line break: they cannot be sent to the server.")));
  // Without the MIME reader every message would be passed over unread.
  if (!gmime()) return std::unexpected(gmime_missing_text());
  progress(pick("Collegamento a {}…", "Connecting to {}…", {cfg.host}));
  Socket sock;
  if (auto c = connect_tcp(sock, cfg.host, cfg.port); !c)
    return std::unexpected(pick("Server PEC non raggiungibile: {}", "PEC server not reachable: {}", {c.error()}));
  // Without a read time-out a silent server would hold the job for ever.
  if (auto t = set_read_timeout(sock.fd, kImapReadTimeoutSeconds); !t)
    return std::unexpected(pick("Tempo limite di lettura non impostato: {}", "Read time-out could not be set: {}",
                                {t.error()}));
  TlsStream tls;
  if (auto c = tls.create(); !c) return std::unexpected(c.error());
  if (auto h = tls.handshake(sock.fd, cfg.host); !h)
    return std::unexpected(pick("Connessione sicura non riuscita: {}", "Secure connection failed: {}", {h.error()}));
  ImapConnection imap(tls);
  auto greeting = imap.read_line();
  if (!greeting) return std::unexpected(greeting.error());
  if (!(greeting->starts_with("* OK") || greeting->starts_with("* PREAUTH")))
    return std::unexpected("IMAP: " + *greeting);
  // Built in place in a buffer large enough for every quoted byte, so no
  // copy of the password is left unwiped by a reallocation or a temporary.
  std::string login_line;
  login_line.reserve(std::string_view("LOGIN \"\" \"\"").size() + 2 * (cfg.user.size() + password.size()));
  login_line += "LOGIN ";
  append_imap_quoted(login_line, cfg.user);
  login_line += ' ';
  append_imap_quoted(login_line, password);
  auto login = imap.command(login_line);
  wipe_text(login_line);
  if (!login)
    return std::unexpected(pick("Accesso alla PEC non riuscito ({})", "PEC login failed ({})", {login.error()}));
  if (auto ex = imap.command("EXAMINE INBOX"); !ex) return std::unexpected(ex.error());
  auto search =
      imap.command("UID SEARCH SINCE " + imap_since_date(now, cfg.days) + " SUBJECT " + imap_quote("Invio File"));
  if (!search) return std::unexpected(search.error());
  std::vector<uint32_t> uids;
  for (const ImapResponse& r : *search) {
    if (!r.line.starts_with("* SEARCH")) continue;
    std::string_view rest = std::string_view(r.line).substr(8);
    while (!rest.empty()) {
      auto start = rest.find_first_not_of(" \t");
      if (start == std::string_view::npos) break;
      rest.remove_prefix(start);
      auto end = rest.find_first_of(" \t");
      std::string_view word = rest.substr(0, end);
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
      if (!word.empty() && word.front() == '+') word.remove_prefix(1);
      uint32_t uid = 0;
      auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), uid);
      if (!word.empty() && ec == std::errc() && p == word.data() + word.size()) uids.push_back(uid);
    }
  }
  ReceivedImport result;
  const std::size_t n = uids.size();
  for (std::size_t i = 0; i < n; ++i) {
    progress(pick("PEC: messaggio {} di {}…", "PEC: message {} of {}…", {std::to_string(i + 1), std::to_string(n)}));
    auto fetched = imap.command("UID FETCH " + std::to_string(uids[i]) + " (BODY.PEEK[])");
    if (!fetched) return std::unexpected(fetched.error());
    for (const ImapResponse& r : *fetched)
      for (const std::string& literal : r.literals)
        if (auto attachments = invoice_attachments(literal))
          for (const Attachment& a : *attachments) import_received_input(a.name, a.bytes, result);
  }
  (void)imap.command("LOGOUT");
  progress(pick("PEC: {} messaggi letti.", "PEC: {} messages read.", {std::to_string(n)}));
  return result;
}

void pec_job(const MailboxConfig& config, std::string password, const std::function<bool(PecMessage)>& send,
             const std::function<void()>& redraw) {
  auto result = read_pec_mailbox(config, password, [&](const std::string& text) {
    (void)send(PecProgress{text});
    redraw();
  });
  wipe_text(password);
  (void)send(PecDone{std::move(result)});
  redraw();
}

}  // namespace tavix::ricevute
