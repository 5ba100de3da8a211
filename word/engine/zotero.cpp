// The Zotero integration client: connect, send the command, serve calls.
#include "word/engine/zotero.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "common/text/ascii.h"

namespace tavix::word {

namespace {

// The order must match ZoteroCommand's enumerators, since both lookups below cast between the enum
// and an index in this table.
constexpr std::array<std::string_view, 6> kZoteroCommandNames = {
    "addEditCitation", "addEditBibliography", "addNote", "refresh", "removeCodes", "setDocPrefs"};

ZoteroError zotero_error(ZoteroError::Kind kind, std::string text) { return ZoteroError{kind, std::move(text)}; }
// Reads errno, so it must be called before anything else can overwrite it.
ZoteroError zotero_errno(ZoteroError::Kind kind) { return zotero_error(kind, std::strerror(errno)); }

// Most significant byte first: 00 00 01 02 gives 258. Unsigned bytes keep values above 0x7F from
// being sign-extended.
std::uint32_t zotero_be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void zotero_put_be32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// Runs before a payload is allocated or awaited, so a length sent by the peer cannot ask for more
// than the limit.
std::expected<void, ZoteroError> zotero_check_length(std::uint32_t length) {
  if (length > kZoteroMaxFrame)
    return std::unexpected(zotero_error(ZoteroError::Kind::Protocol,
                                        "frame of " + std::to_string(length) + " bytes is over the " +
                                            std::to_string(kZoteroMaxFrame) + "-byte limit"));
  return {};
}

// Reads exactly `n` bytes; the count read when the peer closed first.
std::expected<std::size_t, ZoteroError> zotero_read_exact(int fd, char* out, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::recv(fd, out + got, n - got, 0);
    // The short count lets the caller tell a close between frames (0) from one in the middle of a
    // frame.
    if (r == 0) return got;
    if (r < 0) {
      if (errno == EINTR) continue;
      // An expired receive timeout also ends here, as recv then fails with EAGAIN.
      return std::unexpected(zotero_errno(ZoteroError::Kind::Io));
    }
    got += static_cast<std::size_t>(r);
  }
  return got;
}

// Sole owner of the descriptor; copying is deleted because two owners would close it twice.
class ZoteroSocket {
public:
  explicit ZoteroSocket(int fd) : fd_(fd) {}
  ZoteroSocket(const ZoteroSocket&) = delete;
  ZoteroSocket& operator=(const ZoteroSocket&) = delete;
  ~ZoteroSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

private:
  int fd_;
};

// Accepts only literal IPv4 or IPv6 addresses and looks no names up, so "localhost" is refused as
// invalid. The connect runs non-blocking so that poll can bound its wait. On success the caller
// owns the returned descriptor; on failure it is already closed.
std::expected<int, ZoteroError> zotero_connect(const ZoteroSettings& settings) {
  sockaddr_storage address{};
  socklen_t length = 0;
  int family = AF_INET;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  if (::inet_pton(AF_INET, settings.host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(settings.port);
    length = sizeof(sockaddr_in);
  } else if (::inet_pton(AF_INET6, settings.host.c_str(), &v6->sin6_addr) == 1) {
    family = AF_INET6;
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(settings.port);
    length = sizeof(sockaddr_in6);
  } else {
    return std::unexpected(zotero_error(ZoteroError::Kind::NotRunning, "invalid address " + settings.host));
  }
  // Close-on-exec keeps programs started by this process from inheriting the connection.
  const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return std::unexpected(zotero_errno(ZoteroError::Kind::NotRunning));
  // The message is built as the argument, before close runs, so close cannot change the errno it
  // describes.
  const auto fail = [fd](std::string text) {
    ::close(fd);
    return std::unexpected(zotero_error(ZoteroError::Kind::NotRunning, std::move(text)));
  };
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    // EINPROGRESS is the normal answer of a non-blocking connect that has yet to finish.
    if (errno != EINPROGRESS) return fail(std::strerror(errno));
    pollfd p{fd, POLLOUT, 0};
    int ready = 0;
    do {
      ready = ::poll(&p, 1, static_cast<int>(settings.connect_timeout.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return fail("connection timed out");
    if (ready < 0) return fail(std::strerror(errno));
    int error = 0;
    socklen_t size = sizeof error;
    // A writable socket only means that the attempt has ended; a refused connection wakes poll as
    // well, and SO_ERROR tells the two apart.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return fail(std::strerror(errno));
    if (error != 0) return fail(std::strerror(error));
  }
  // Back to blocking reads and writes.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

std::optional<ZoteroCommand> zotero_command_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kZoteroCommandNames.size(); ++i) {
    if (ascii::iequal(kZoteroCommandNames[i], name)) return static_cast<ZoteroCommand>(i);
  }
  return std::nullopt;
}

// The command must be one of the enumerators, since the index is not checked.
std::string_view zotero_command_name(ZoteroCommand command) {
  return kZoteroCommandNames[static_cast<std::size_t>(command)];
}

std::string ZoteroError::display() const {
  switch (kind) {
    case Kind::NotRunning: return "Zotero isn't running (start Zotero and try again): " + text;
    case Kind::Io: return "connection to Zotero failed: " + text;
    case Kind::Protocol: return "unexpected data from Zotero: " + text;
  }
  return text;
}

// A frame is a 4-byte id, a 4-byte payload length and the payload. An empty result means that more
// bytes are needed, not that something failed. With a length of 3, ten bytes are still incomplete
// and eleven give a frame with 11 bytes consumed; bytes beyond it belong to the next frame.
std::expected<std::optional<ZoteroParsedFrame>, ZoteroError> zotero_parse_frame(std::string_view bytes) {
  if (bytes.size() < 8) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::uint32_t length = zotero_be32(p + 4);
  if (auto ok = zotero_check_length(length); !ok) return std::unexpected(ok.error());
  // The size is at least 8 here, so the subtraction cannot wrap.
  if (bytes.size() - 8 < length) return std::nullopt;
  return ZoteroParsedFrame{{zotero_be32(p), std::string(bytes.substr(8, length))}, 8 + std::size_t{length}};
}

std::expected<std::optional<ZoteroFrame>, ZoteroError> zotero_read_frame(int fd) {
  std::array<char, 8> header{};
  auto got = zotero_read_exact(fd, header.data(), header.size());
  if (!got) return std::unexpected(got.error());
  // A close before the first header byte is an ordinary end of the conversation; after one to
  // seven bytes it is a protocol error.
  if (*got == 0) return std::nullopt;
  if (*got < header.size())
    return std::unexpected(zotero_error(ZoteroError::Kind::Protocol, "connection closed inside a frame header"));
  const auto* p = reinterpret_cast<const unsigned char*>(header.data());
  const std::uint32_t length = zotero_be32(p + 4);
  if (auto ok = zotero_check_length(length); !ok) return std::unexpected(ok.error());
  ZoteroFrame frame{zotero_be32(p), std::string(length, '\0')};
  auto body = zotero_read_exact(fd, frame.payload.data(), length);
  if (!body) return std::unexpected(body.error());
  if (*body < length) return std::unexpected(zotero_error(ZoteroError::Kind::Io, "failed to fill whole buffer"));
  return frame;
}

std::expected<void, ZoteroError> zotero_write_frame(int fd, std::uint32_t id, std::string_view payload) {
  if (payload.size() > kZoteroMaxFrame) return std::unexpected(zotero_error(ZoteroError::Kind::Protocol, "reply too large"));
  // Header and payload share one buffer so that they can leave in one send; the session turns
  // TCP_NODELAY on, and separate sends could then go out as separate small packets.
  std::string buffer;
  buffer.reserve(8 + payload.size());
  zotero_put_be32(buffer, id);
  zotero_put_be32(buffer, static_cast<std::uint32_t>(payload.size()));
  buffer.append(payload);
  std::size_t sent = 0;
  while (sent < buffer.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a SIGPIPE,
    // which by default ends the process.
    const ssize_t r = ::send(fd, buffer.data() + sent, buffer.size() - sent, MSG_NOSIGNAL);
    if (r == 0) return std::unexpected(zotero_error(ZoteroError::Kind::Io, "failed to write whole buffer"));
    if (r < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(zotero_errno(ZoteroError::Kind::Io));
    }
    sent += static_cast<std::size_t>(r);
  }
  return {};
}

// Takes both ["m", [a, b]] and ["m", a, b] as method m with arguments a and b. A lone array
// argument is therefore spread out; to pass [1, 2] as one argument the peer sends ["m", [[1, 2]]].
std::expected<ZoteroCall, std::string> zotero_parse_call(std::string_view payload) {
  JsonValue value;
  try {
    value = JsonValue::parse(payload.begin(), payload.end());
  } catch (const JsonValue::exception& e) {
    return std::unexpected(std::string("not JSON: ") + e.what());
  }
  if (!value.is_array()) return std::unexpected(std::string("a call must be a JSON array"));
  if (value.empty() || !value[0].is_string()) return std::unexpected(std::string("a call must start with the method name"));
  ZoteroCall call{value[0].get<std::string>(), {}};
  if (value.size() == 2 && value[1].is_array()) {
    for (JsonValue& v : value[1]) call.args.push_back(std::move(v));
  } else {
    for (std::size_t i = 1; i < value.size(); ++i) call.args.push_back(std::move(value[i]));
  }
  return call;
}

std::string zotero_command_frame_body(std::string_view command_name) {
  return JsonValue{{"command", std::string(command_name)}, {"templateVersion", 1}}.dump();
}

// An error goes out as plain text after "ERR:", not as JSON. A value that cannot be written as
// JSON is answered with null, so the call still gets a reply.
std::string zotero_reply_body(const ZoteroReply& reply) {
  if (!reply) return "ERR:" + reply.error();
  try {
    return reply->dump();
  } catch (const JsonValue::exception&) {
    return "null";
  }
}

// Sends one command, then turns into the answering side: reads calls, hands each to the handler
// and writes its reply, until Document_complete, a close by the peer or a transport error. It
// blocks the calling thread throughout, and the handler runs on that thread.
std::expected<ZoteroOutcome, ZoteroError> zotero_session(const ZoteroSettings& settings, ZoteroCommand command,
                                                         const ZoteroHandler& handler) {
  auto fd = zotero_connect(settings);
  if (!fd) return std::unexpected(fd.error());
  // From here on every return closes the connection through this object.
  const ZoteroSocket socket(*fd);
  const int one = 1;
  (void)::setsockopt(socket.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  timeval timeout{};
  // Splits milliseconds into seconds and microseconds: 2500 gives 2 s and 500000 µs. A total of
  // zero means no timeout to the socket.
  timeout.tv_sec = static_cast<time_t>(settings.read_timeout.count() / 1000);
  timeout.tv_usec = static_cast<suseconds_t>((settings.read_timeout.count() % 1000) * 1000);
  if (::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0)
    return std::unexpected(zotero_errno(ZoteroError::Kind::Io));
  if (auto w = zotero_write_frame(socket.fd(), 0, zotero_command_frame_body(zotero_command_name(command))); !w)
    return std::unexpected(w.error());
  ZoteroOutcome outcome;
  for (;;) {
    auto frame = zotero_read_frame(socket.fd());
    if (!frame) return std::unexpected(frame.error());
    // The peer closed between frames: not an error, but `completed` is not set.
    if (!*frame) return outcome;
    // Id 0 is the one our own command went out under; such a frame is not counted as a call and
    // gets no reply.
    if ((*frame)->id == 0) continue;
    ++outcome.calls;
    bool complete = false;
    ZoteroReply reply;
    auto call = zotero_parse_call((*frame)->payload);
    if (call) {
      complete = call->method == "Document_complete";
      // Without a handler each well-formed call is answered with null.
      reply = handler ? handler(*call) : ZoteroReply(JsonValue());
    } else {
      reply = std::unexpected(call.error());
    }
    // A failed call is recorded and reported to the peer, but the session goes on.
    if (!reply) outcome.errors.push_back(reply.error());
    // The reply repeats the call's id, which ties it to its request.
    if (auto w = zotero_write_frame(socket.fd(), (*frame)->id, zotero_reply_body(reply)); !w)
      return std::unexpected(w.error());
    // Checked after the write, so Document_complete gets its reply before the socket closes; it
    // ends the session even when the handler returned an error.
    if (complete) {
      outcome.completed = true;
      return outcome;
    }
  }
}

}  // namespace tavix::word
