// The mailbox reader against a real IMAP server: dovecot, started once for
// this program with a private configuration on 127.0.0.1 (IMAPS with a
// certificate from the tests' own authority, a user from a password file,
// a Maildir of certified-mail messages), stopped by its process id. A small
// scripted TLS server stands in where dovecot cannot misbehave on purpose.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <link.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <openssl/ssl.h>

#include "common/crypto/tests/freed_secret_watch.h"
#include "common/text/tests/expect_results.h"
#include "src/ricevute/key_store.h"
#include "src/ricevute/mailbox.h"

namespace tavix::ricevute {
namespace {

namespace fs = std::filesystem;
const std::string kFixtures = TAVIX_RICEVUTE_FIXTURES;
const std::string kUser = "azienda@pec.example.it";
const std::string kPassword = "se\"gr\\eto";  // a quote and a backslash: sent escaped
constexpr const char* kDovecot = "/usr/sbin/dovecot";

uint16_t free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

bool port_open(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

struct Dovecot {
  pid_t pid = -1;
  uint16_t port = 0;
  fs::path dir;
  std::string skip;
};
Dovecot* g_dovecot = nullptr;

class DovecotEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    g_dovecot = new Dovecot;
    Dovecot& d = *g_dovecot;
    if (access(kDovecot, X_OK) != 0) {
      d.skip = "dovecot is not installed (Debian package dovecot-imapd)";
      return;
    }
    d.dir = fs::temp_directory_path() / ("tavix-dovecot-" + std::to_string(getpid()));
    fs::remove_all(d.dir);
    fs::create_directories(d.dir / "run");
    fs::create_directories(d.dir / "state");
    fs::path box = d.dir / "mail" / kUser / "Maildir";
    for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(box / sub);
    for (const auto& e : fs::directory_iterator(kFixtures + "/maildir/cur"))
      fs::copy_file(e.path(), box / "cur" / e.path().filename());
    std::string login_user, internal_user;
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (uid == 0) {
      // As root, dovecot drops to its own users; the mail belongs to "dovecot".
      passwd* pw = getpwnam("dovecot");
      if (!pw || !getpwnam("dovenull")) {
        d.skip = "the users dovecot and dovenull are missing";
        return;
      }
      uid = pw->pw_uid, gid = pw->pw_gid;
      login_user = "dovenull", internal_user = "dovecot";
      for (const auto& e : fs::recursive_directory_iterator(d.dir / "mail")) (void)chown(e.path().c_str(), uid, gid);
      (void)chown((d.dir / "mail").c_str(), uid, gid);
    } else {
      login_user = internal_user = getpwuid(uid)->pw_name;
    }
    std::ofstream(d.dir / "users") << kUser << ":{PLAIN}" << kPassword << "::::::\n";
    d.port = free_port();
    std::ofstream conf(d.dir / "dovecot.conf");
    conf << "base_dir = " << (d.dir / "run").string() << "\n"
         << "state_dir = " << (d.dir / "state").string() << "\n"
         << "log_path = " << (d.dir / "dovecot.log").string() << "\n"
         << "protocols = imap\nlisten = 127.0.0.1\n"
         << "ssl = required\nssl_cert = <" << kFixtures << "/server.pem\nssl_key = <" << kFixtures << "/server.key\n"
         << "ssl_min_protocol = TLSv1.2\nauth_mechanisms = plain login\n"
         << "default_login_user = " << login_user << "\ndefault_internal_user = " << internal_user << "\n"
         << "first_valid_uid = 0\nauth_failure_delay = 0\n"
         << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " << (d.dir / "users").string() << "\n}\n"
         << "userdb {\n  driver = static\n  args = uid=" << uid << " gid=" << gid << " home="
         << (d.dir / "mail").string() << "/%u\n}\n"
         << "mail_location = maildir:~/Maildir\n"
         << "service imap-login {\n  chroot =\n  inet_listener imap {\n    port = 0\n  }\n"
         << "  inet_listener imaps {\n    port = " << d.port << "\n    ssl = yes\n  }\n}\n"
         << "service anvil {\n  chroot =\n}\n"
         // The sockets keep the group of whoever runs the test: a user other
         // than root cannot give them dovecot's group.
         << "service stats {\n  unix_listener stats-reader {\n    mode = 0666\n    group =\n  }\n"
         << "  unix_listener stats-writer {\n    mode = 0666\n    group =\n  }\n}\n"
         << "service imap-hibernate {\n  unix_listener imap-hibernate {\n    group =\n  }\n}\n"
         << "service dict {\n  unix_listener dict {\n    group =\n  }\n}\n"
         << "service dict-async {\n  unix_listener dict-async {\n    group =\n  }\n}\n";
    conf.close();
    std::string conf_path = (d.dir / "dovecot.conf").string();
    d.pid = fork();
    if (d.pid == 0) {
      execl(kDovecot, kDovecot, "-F", "-c", conf_path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 200 && !port_open(d.port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!port_open(d.port)) {
      std::ifstream log(d.dir / "dovecot.log");
      std::string text((std::istreambuf_iterator<char>(log)), {});
      FAIL() << "dovecot did not start:\n" << text;
    }
  }
  void TearDown() override {
    if (g_dovecot && g_dovecot->pid > 0) {
      kill(g_dovecot->pid, SIGTERM);
      int status = 0;
      waitpid(g_dovecot->pid, &status, 0);
      fs::remove_all(g_dovecot->dir);
    }
    delete g_dovecot;
    g_dovecot = nullptr;
  }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new DovecotEnvironment);

MailboxConfig config(uint16_t port) { return MailboxConfig{"127.0.0.1", port, kUser, 60}; }

struct Reading {
  std::vector<std::string> progress;
  std::expected<ReceivedImport, std::string> result;
};
Reading read(const MailboxConfig& cfg, std::string_view password, const std::string& ca = "/test-ca.pem") {
  setenv("SSL_CERT_FILE", (kFixtures + ca).c_str(), 1);
  Reading r{{}, std::unexpected(std::string())};
  r.result = read_pec_mailbox(cfg, password, [&](const std::string& t) { r.progress.push_back(t); });
  return r;
}

#define NEED_DOVECOT()                                           \
  do {                                                           \
    if (!g_dovecot->skip.empty()) GTEST_SKIP() << g_dovecot->skip; \
  } while (0)

bool gmime_mapped() {
  bool found = false;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "libgmime")) *static_cast<bool*>(out) = true;
        return 0;
      },
      &found);
  return found;
}

// First in the file, so that run alone or with the others it sees the
// process before any message is parsed: the MIME library is loaded by the
// first message, not by the start of every program that links the reader.
TEST(Mailbox, MimeLibraryLoadedByTheFirstMessage) {
  EXPECT_FALSE(gmime_mapped());
  std::ifstream in(kFixtures + "/maildir/cur/1700000002.M2P1.tavix:2,S", std::ios::binary);
  std::string msg((std::istreambuf_iterator<char>(in)), {});
  ASSERT_TRUE(invoice_attachments(msg));
  EXPECT_TRUE(gmime_mapped());
}

TEST(Mailbox, ReadsInvoicesFromCertifiedMail) {
  NEED_DOVECOT();
  Reading r = read(config(g_dovecot->port), kPassword);
  ASSERT_TRUE(r.result) << r.result.error();
  const ReceivedImport& got = *r.result;
  // Three messages carry "Invio File"; the delivery receipt does not.
  EXPECT_EQ(r.progress, (std::vector<std::string>{"Collegamento a 127.0.0.1…", "PEC: messaggio 1 di 3…",
                                                  "PEC: messaggio 2 di 3…", "PEC: messaggio 3 di 3…",
                                                  "PEC: 3 messaggi letti."}));
  ASSERT_EQ(got.invoices.size(), 2u);
  EXPECT_EQ(got.invoices[0].number, "201");  // XML inside the enveloped message
  EXPECT_FALSE(got.invoices[0].signature_unchecked);
  EXPECT_EQ(got.invoices[1].number, "101");  // the P7M attached twice: once
  EXPECT_TRUE(got.invoices[1].signature_unchecked);
  EXPECT_EQ(got.invoices[1].source, "IT01234567890_00101.xml.p7m");
  // daticert.xml three times and the exchange system's metadata file; the ZIP is not imported.
  EXPECT_EQ(got.skipped, 4u);
  EXPECT_TRUE(got.errors.empty());
}

TEST(Mailbox, RefusalsNameTheirCause) {
  NEED_DOVECOT();
  Reading bad = read(config(g_dovecot->port), "sbagliata");
  ASSERT_FALSE(bad.result);
  EXPECT_TRUE(bad.result.error().starts_with("Accesso alla PEC non riuscito (IMAP: NO")) << bad.result.error();
  EXPECT_EQ(bad.result.error().find("sbagliata"), std::string::npos);

  // A certificate from an authority the client does not trust.
  Reading untrusted = read(config(g_dovecot->port), kPassword, "/signer.pem");
  ASSERT_FALSE(untrusted.result);
  EXPECT_TRUE(untrusted.result.error().starts_with("Connessione sicura non riuscita: ")) << untrusted.result.error();
  EXPECT_NE(untrusted.result.error().find("certificate"), std::string::npos) << untrusted.result.error();

  // The right authority but another host name.
  MailboxConfig other = config(g_dovecot->port);
  other.host = "127.0.0.2";
  Reading wrong_host = read(other, kPassword);
  ASSERT_FALSE(wrong_host.result);
  EXPECT_TRUE(wrong_host.result.error().starts_with("Connessione sicura non riuscita: ") ||
              wrong_host.result.error().starts_with("Server PEC non raggiungibile: "))
      << wrong_host.result.error();

  // A line break would end the LOGIN line and start another command.
  Reading injected = read(config(g_dovecot->port), "x\r\nL2 DELETE INBOX");
  ASSERT_FALSE(injected.result);
  EXPECT_TRUE(injected.progress.empty());  // refused before connecting
  EXPECT_EQ(injected.result.error().find("DELETE"), std::string::npos);

  Reading closed = read(config(free_port()), kPassword);
  ASSERT_FALSE(closed.result);
  EXPECT_TRUE(closed.result.error().starts_with("Server PEC non raggiungibile: ")) << closed.result.error();
}

// A TLS server on loopback that answers each command line with the next
// scripted text (the first is the greeting), then closes the connection.
class ScriptedServer {
 public:
  explicit ScriptedServer(std::vector<std::string> script) : script_(std::move(script)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 1);
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~ScriptedServer() {
    thread_.join();
    ::close(listen_);
  }
  uint16_t port = 0;

 private:
  void serve() {
    int fd = ::accept(listen_, nullptr, nullptr);
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_file(ctx, (kFixtures + "/server.pem").c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(ctx, (kFixtures + "/server.key").c_str(), SSL_FILETYPE_PEM);
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
      for (std::size_t i = 0; i < script_.size(); ++i) {
        if (i > 0) {  // wait for one command line
          char c;
          while (SSL_read(ssl, &c, 1) == 1 && c != '\n') {
          }
        }
        std::size_t off = 0;
        while (off < script_[i].size()) {
          int n = SSL_write(ssl, script_[i].data() + off, static_cast<int>(std::min<std::size_t>(script_[i].size() - off, 1 << 20)));
          if (n <= 0) break;
          off += static_cast<std::size_t>(n);
        }
      }
    }
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    ::close(fd);
  }
  std::vector<std::string> script_;
  int listen_ = -1;
  std::thread thread_;
};

TEST(Mailbox, HostileOrBrokenServers) {
  const std::string ok_until_fetch = "* OK ready\r\n";
  struct Case {
    std::string name;
    std::vector<std::string> script;
    std::string error;
  } cases[] = {
      {"refusing greeting", {"* BYE go away\r\n"}, "IMAP: * BYE go away"},
      {"closing mid-literal",
       {ok_until_fetch, "L1 OK\r\n", "L2 OK\r\n", "* SEARCH 7\r\nL3 OK\r\n",
        "* 1 FETCH (UID 7 BODY[] {5000}\r\n" + std::string(100, 'x')},
       "Connessione chiusa dal server"},
      {"huge literal announced",
       {ok_until_fetch, "L1 OK\r\n", "L2 OK\r\n", "* SEARCH 7\r\nL3 OK\r\n", "* 1 FETCH (BODY[] {99999999999999}\r\n"},
       "IMAP: il server annuncia 99999999999999 byte, oltre il limite di 128 MiB"},
      {"endless line", {ok_until_fetch, "L1 OK\r\n", "* " + std::string(5u << 20, 'y')},
       "IMAP: riga di risposta oltre 4194304 byte"},
      {"failing fetch",
       {ok_until_fetch, "L1 OK\r\n", "L2 OK\r\n", "* SEARCH 7 x +8\r\nL3 OK\r\n", "L4 NO gone\r\n"}, "IMAP: NO gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(c.script);
    Reading r = read(config(server.port), kPassword);
    ASSERT_FALSE(r.result);
    EXPECT_EQ(r.result.error(), c.error);
  }
}

// Every copy the reading makes of the password (the quoted text, the LOGIN
// line, the line with its tag, the job's own copy) is wiped before it is
// freed, whether the server refuses it or cannot be reached.
TEST(Mailbox, NoCopyOfThePasswordIsFreedUnwiped) {
  // Longer than a short string's inline buffer, so that every copy is on
  // the heap; nothing to escape, so that the quoted copies hold it as is.
  const std::string password = "una-password-lunga-abbastanza-per-lo-heap";
  struct Case {
    std::string name;
    std::function<void()> run;
  } cases[] = {
      {"login refused",
       [&] {
         ScriptedServer server({"* OK ready\r\n", "L1 NO [AUTHENTICATIONFAILED] wrong\r\n"});
         Reading r = read(config(server.port), password);
         ASSERT_FALSE(r.result);
         EXPECT_TRUE(r.result.error().starts_with("Accesso alla PEC non riuscito")) << r.result.error();
       }},
      {"logged in, then the server goes",
       [&] {
         ScriptedServer server({"* OK ready\r\n", "L1 OK\r\n"});
         Reading r = read(config(server.port), password);
         ASSERT_FALSE(r.result);
       }},
      {"the job, server unreachable",
       [&] { pec_job(config(free_port()), password, [](PecMessage) { return false; }, [] {}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreedSecretWatch watch(password);
    c.run();
    EXPECT_EQ(watch.found(), 0u);
  }
}

// The dialogue over bytes in memory.
class Bytes final : public ImapStream {
 public:
  explicit Bytes(std::string in) : in_(std::move(in)) {}
  std::expected<std::size_t, std::string> read_some(char* buf, std::size_t size) override {
    std::size_t n = std::min({size, in_.size() - pos_, std::size_t{7}});  // small reads on purpose
    std::memcpy(buf, in_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  std::expected<void, std::string> write_all(std::string_view b) override {
    out += b;
    return {};
  }
  std::string out;

 private:
  std::string in_;
  std::size_t pos_ = 0;
};

TEST(Mailbox, ResponsesAndLiterals) {
  Bytes s("* 1 FETCH (BODY[] {+5}\r\nab\r\nc FLAGS {x})  \r\n* T {}\r\nL1 OK done\r\nL2 BAD what\r\n");
  ImapConnection c(s);
  auto r = c.command("UID FETCH 1 (BODY.PEEK[])");
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0].literals, (std::vector<std::string>{"ab\r\nc"}));
  EXPECT_EQ((*r)[0].line, "* 1 FETCH (BODY[] {+5} FLAGS {x})");
  EXPECT_TRUE((*r)[1].literals.empty());  // "{}" is no literal
  auto bad = c.command("NOOP");
  EXPECT_EQ(bad.error(), "IMAP: BAD what");
  EXPECT_EQ(s.out, "L1 UID FETCH 1 (BODY.PEEK[])\r\nL2 NOOP\r\n");
  EXPECT_EQ(c.read_line().error(), "Connessione chiusa dal server");

  Bytes invalid("* OK caf\xC3\r\n");
  EXPECT_EQ(ImapConnection(invalid).read_line().value(), "* OK caf\xEF\xBF\xBD");

  EXPECT_EQ(imap_quote("a\"b\\c"), "\"a\\\"b\\\\c\"");
  const auto f = [&](const auto& now, const auto& days) { return imap_since_date(now, days); };
  expect_calls<std::time_t, uint32_t, std::string>(f, {
      {1743296399, 0, "30-Mar-2025"},  // 2025-03-30 00:59:59 UTC, 01:59 in Italy
      {1735687800, 0, "1-Jan-2025"},   // 2024-12-31 23:30 UTC
      {1735687800, 60, "2-Nov-2024"},
      {-5, 0, "1-Jan-1970"},
  });

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  auto t = set_read_timeout(fds[0], 60);
  ASSERT_FALSE(t);  // not a socket: the reading would fail rather than wait for ever
  EXPECT_EQ(t.error(), std::strerror(ENOTSOCK));
  close(fds[0]);
  close(fds[1]);
}

TEST(Mailbox, AttachmentsOfOneMessage) {
  std::ifstream in(kFixtures + "/maildir/cur/1700000002.M2P1.tavix:2,S", std::ios::binary);
  std::string msg((std::istreambuf_iterator<char>(in)), {});
  auto list = invoice_attachments(msg);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);  // daticert.xml and the P7M once
  EXPECT_EQ((*list)[0].name, "daticert.xml");
  EXPECT_EQ((*list)[1].name, "IT01234567890_00101.xml.p7m");
  EXPECT_EQ(static_cast<unsigned char>((*list)[1].bytes[0]), 0x30);  // base64 removed by the parser
}

TEST(MailboxPassword, KeptOnlyInTheKeyStore) {
  const std::string address = "test-" + std::to_string(getpid()) + "@pec.example.it";
  forget_pec_password(address);
  EXPECT_EQ(load_pec_password(address), std::nullopt);
  ASSERT_TRUE(store_pec_password(address, "uno"));
  EXPECT_EQ(load_pec_password(address), "uno");
  EXPECT_TRUE(has_pec_password(address));
  EXPECT_EQ(load_pec_password(address + " "), std::nullopt);  // another account
  EXPECT_FALSE(has_pec_password(address + " "));
  ASSERT_TRUE(store_pec_password(address, "due"));             // replaced
  EXPECT_EQ(load_pec_password(address), "due");
  ASSERT_TRUE(store_pec_password(address, ""));
  EXPECT_EQ(load_pec_password(address), std::nullopt);  // an empty password counts as none
  EXPECT_FALSE(has_pec_password(address));
  forget_pec_password(address);
  EXPECT_EQ(key_store_get(kPecKeyService, address), std::nullopt);
  forget_pec_password(address);  // a missing entry is ignored
  EXPECT_EQ(pec_store_failed_text("x"), "Password non salvata nel portachiavi: x");
}

TEST(Mailbox, JobSendsProgressThenOneDone) {
  std::vector<PecMessage> sent;
  int redraws = 0;
  pec_job(config(free_port()), "pw", [&](PecMessage m) { sent.push_back(std::move(m)); return false; },
          [&] { ++redraws; });
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<PecProgress>(sent[0]));
  ASSERT_TRUE(std::holds_alternative<PecDone>(sent[1]));
  EXPECT_FALSE(std::get<PecDone>(sent[1]).result);
  EXPECT_EQ(redraws, 2);
}

}  // namespace
}  // namespace tavix::ricevute
