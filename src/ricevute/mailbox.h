// The certified-mail (PEC) mailbox reader: IMAP over TLS, read only.
//
// One reading, in strict order, one command at a time:
//   connect -> read time-out 60 s -> TLS (chain and host verified)
//   -> greeting -> LOGIN -> EXAMINE INBOX -> UID SEARCH SINCE <date> SUBJECT "Invio File"
//   -> for each UID: UID FETCH (BODY.PEEK[]) -> MIME -> invoice attachments -> import
//   -> LOGOUT
// The first failure ends the reading with its text; a failed FETCH drops
// what was read. Nothing on the server changes (EXAMINE, PEEK).
//
// Limits against a hostile server: a response line is at most
// kMaxImapLine bytes, one announced literal at most kMaxImapLiteral bytes and
// the literals of one command at most kMaxImapResponse bytes; past them the
// reading fails before anything more is allocated. When the read time-out
// cannot be set the reading fails instead of waiting without end.
//
// The password is sent only inside TLS and is never part of a progress or
// error text. The reader runs on its job's own thread and touches nothing
// else; GMime is initialised once per process.
#pragma once

#include <cstdint>
#include <ctime>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "src/ricevute/received.h"

namespace tavix::ricevute {

inline constexpr std::size_t kMaxImapLine = 4u << 20;
inline constexpr uint64_t kMaxImapLiteral = 128ull << 20;
inline constexpr uint64_t kMaxImapResponse = 256ull << 20;
inline constexpr int kImapReadTimeoutSeconds = 60;
inline constexpr unsigned kMaxForwardDepth = 4;

// The mailbox settings a reading gets a copy of (the settings' PEC record).
struct MailboxConfig {
  std::string host;
  uint16_t port = 993;
  std::string user;
  uint32_t days = 60;
};

struct ImapResponse {
  std::string line;
  std::vector<std::string> literals;
};

// A byte stream: the TLS connection, or a test's bytes.
class ImapStream {
 public:
  virtual ~ImapStream() = default;
  // Some bytes into `buf`; 0 at the end of the stream; the system's text on failure.
  virtual std::expected<std::size_t, std::string> read_some(char* buf, std::size_t size) = 0;
  virtual std::expected<void, std::string> write_all(std::string_view bytes) = 0;
};

// The dialogue over one stream: an 8 KiB read buffer and the tag counter.
class ImapConnection {
 public:
  explicit ImapConnection(ImapStream& stream) : stream_(stream) {}
  // One line, trailing white space removed, invalid UTF-8 as U+FFFD.
  std::expected<std::string, std::string> read_line();
  // The untagged responses before the tagged OK, or the error text.
  std::expected<std::vector<ImapResponse>, std::string> command(std::string_view text);

 private:
  std::expected<bool, std::string> fill();
  std::expected<std::string, std::string> read_literal(uint64_t size);
  ImapStream& stream_;
  std::string buffer_;
  std::size_t pos_ = 0;
  uint32_t tag_ = 0;
};

std::string imap_quote(std::string_view text);

// "5-Mar-2025": the Italian civil date `days` days before `now`.
std::string imap_since_date(std::time_t now, uint32_t days);

struct Attachment {
  std::string name;
  std::string bytes;
};
// The invoice attachments (".xml", ".p7m") of one fetched message, each
// name once; none when the MIME parser rejects the bytes or the MIME library
// is not installed (read_pec_mailbox refuses to start without it).
std::optional<std::vector<Attachment>> invoice_attachments(std::string_view message);

// Sets the socket's read time-out; the system's text when it cannot.
std::expected<void, std::string> set_read_timeout(int fd, int seconds);

using ProgressFn = std::function<void(const std::string&)>;
std::expected<ReceivedImport, std::string> read_pec_mailbox(const MailboxConfig& config, std::string_view password,
                                                            const ProgressFn& progress,
                                                            std::time_t now = std::time(nullptr));

// The job's messages: any number of progress texts, then exactly one Done.
struct PecProgress {
  std::string text;
};
struct PecDone {
  std::expected<ReceivedImport, std::string> result;
};
using PecMessage = std::variant<PecProgress, PecDone>;

// The body of a mailbox job: sends each progress text, then Done; asks for a
// redraw after each. A send that fails (the application is gone) is ignored.
void pec_job(const MailboxConfig& config, std::string password, const std::function<bool(PecMessage)>& send,
             const std::function<void()>& redraw);

}  // namespace tavix::ricevute
