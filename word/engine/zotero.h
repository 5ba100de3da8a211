// The Zotero integration client: one session per user command over a local
// TCP connection. The client sends the command in the first frame and then
// answers every call Zotero makes on the document, through a handler, until
// Zotero answers "Document_complete" or closes the connection.
//
// Frames in both directions: transaction id (4 bytes, big-endian), payload
// length (4 bytes, big-endian, at most 32 MiB), UTF-8 JSON payload.
// `zotero_session` blocks; it runs on a worker thread, never on the
// interface thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/json/doc_json_value.h"

namespace tavix::word {

enum class ZoteroCommand : std::uint8_t {
  addEditCitation, addEditBibliography, addNote, refresh, removeCodes, setDocPrefs
};
// ASCII letters compared without regard to case; no trimming.
std::optional<ZoteroCommand> zotero_command_from_name(std::string_view name);
std::string_view zotero_command_name(ZoteroCommand command);

struct ZoteroSettings {
  std::string host = "127.0.0.1";  // an IPv4 or IPv6 address
  std::uint16_t port = 23116;
  std::chrono::milliseconds connect_timeout{3000};
  std::chrono::milliseconds read_timeout{3600 * 1000};
};

inline constexpr std::uint32_t kZoteroMaxFrame = 33554432;

struct ZoteroError {
  enum class Kind { NotRunning, Io, Protocol };
  Kind kind = Kind::Io;
  std::string text;
  // "Zotero isn't running (start Zotero and try again): …", "connection to
  // Zotero failed: …", "unexpected data from Zotero: …".
  std::string display() const;
  friend bool operator==(const ZoteroError&, const ZoteroError&) = default;
};

struct ZoteroFrame {
  std::uint32_t id = 0;
  std::string payload;
};

struct ZoteroCall {
  std::string method;
  std::vector<JsonValue> args;
};

// A value, or an error text sent as "ERR:" and the text.
using ZoteroReply = std::expected<JsonValue, std::string>;
using ZoteroHandler = std::function<ZoteroReply(ZoteroCall&)>;

struct ZoteroOutcome {
  std::vector<std::string> errors;  // the failed calls' texts, in call order
  std::uint64_t calls = 0;          // frames with a non-zero id
  bool completed = false;           // "Document_complete" was answered
};

std::expected<ZoteroOutcome, ZoteroError> zotero_session(const ZoteroSettings& settings, ZoteroCommand command,
                                                         const ZoteroHandler& handler);

// The frame layer over a connected socket. `zotero_read_frame` answers none
// when the peer closed before the first header byte.
std::expected<std::optional<ZoteroFrame>, ZoteroError> zotero_read_frame(int fd);
std::expected<void, ZoteroError> zotero_write_frame(int fd, std::uint32_t id, std::string_view payload);

// The frame reader over bytes already received, for the fuzzer and tests:
// a frame and the bytes it used, none when the bytes end before a whole
// frame, or the protocol error the socket reader gives.
struct ZoteroParsedFrame {
  ZoteroFrame frame;
  std::size_t used = 0;
};
std::expected<std::optional<ZoteroParsedFrame>, ZoteroError> zotero_parse_frame(std::string_view bytes);

std::expected<ZoteroCall, std::string> zotero_parse_call(std::string_view payload);
std::string zotero_command_frame_body(std::string_view command_name);
std::string zotero_reply_body(const ZoteroReply& reply);

}  // namespace tavix::word
