// The Zotero client against a scripted stand-in peer on 127.0.0.1 (a port
// the system picks): the first frame, calls and replies, the end of a
// transaction, and the frame rules.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include "word/engine/tests/zotero_peer.h"
#include "word/engine/zotero.h"

namespace tavix::word {
namespace {

using test::ZoteroPeer;
using test::zotero_header;
using test::zotero_send_raw;


// Lookup by name ignores letter case but takes the whole string: "ADDNOTE" finds addNote, while a
// trailing space or a shortened name such as "addEdit" gives nullopt.
TEST(ZoteroCommands, Names) {
  EXPECT_EQ(zotero_command_from_name("Refresh"), ZoteroCommand::refresh);
  EXPECT_EQ(zotero_command_from_name("ADDNOTE"), ZoteroCommand::addNote);
  EXPECT_EQ(zotero_command_from_name("refresh "), std::nullopt);
  EXPECT_EQ(zotero_command_from_name("addEdit"), std::nullopt);
  EXPECT_EQ(zotero_command_name(ZoteroCommand::setDocPrefs), "setDocPrefs");
  EXPECT_EQ(zotero_command_frame_body("addEditCitation"), R"({"command":"addEditCitation","templateVersion":1})");
}

// Each row either parses or fails. A row that parses is compared through the JSON dump of its
// arguments, which checks their nesting and order at once.
TEST(ZoteroCalls, ParseAndReplies) {
  struct Case {
    std::string_view payload;
    std::string method;
    std::string args;  // the arguments as a JSON array, or the error's start
  };
  // An array that is the only element after the method name is taken as the argument list itself.
  // Otherwise every element after the name is one argument, so ["m", ["a"], 2] keeps ["a"] as its
  // first argument. Spaces after the closing bracket are allowed, other text is not.
  for (const Case& c : std::vector<Case>{{R"(["m", ["a", 2]])", "m", R"(["a",2])"},
                                         {R"(["m", "a", 2])", "m", R"(["a",2])"},
                                         {R"(["m", "a"])", "m", R"(["a"])"},
                                         {R"(["m"])", "m", "[]"},
                                         {R"(["m", ["a"], 2])", "m", R"([["a"],2])"},
                                         {R"(["m"]  )", "m", "[]"},
                                         {"", "", "not JSON: "},
                                         {R"(["m"] x)", "", "not JSON: "},
                                         {R"({"m": 1})", "", "a call must be a JSON array"},
                                         {"[]", "", "a call must start with the method name"},
                                         {"[1, 2]", "", "a call must start with the method name"}}) {
    SCOPED_TRACE(c.payload);
    const auto call = zotero_parse_call(c.payload);
    // An empty method marks a row that must fail. Only the start of the error is compared, so the
    // detail after "not JSON: " is left open.
    if (c.method.empty()) {
      ASSERT_FALSE(call);
      EXPECT_TRUE(call.error().starts_with(c.args)) << call.error();
      continue;
    }
    ASSERT_TRUE(call) << call.error();
    EXPECT_EQ(call->method, c.method);
    EXPECT_EQ(JsonValue(call->args).dump(), c.args);
  }
  EXPECT_EQ(zotero_reply_body(JsonValue("text")), "\"text\"");
  // NaN has no JSON form and is written as null. The keys come out in sorted order, not in the
  // order given.
  EXPECT_EQ(zotero_reply_body(JsonValue{{"b", 1}, {"a", std::nan("")}}), R"({"a":null,"b":1})");
  // An error reply is plain text after "ERR:", not a JSON string, so the quotes inside it stay
  // unescaped.
  EXPECT_EQ(zotero_reply_body(std::unexpected(std::string("no \"such\" field"))), "ERR:no \"such\" field");
}

// Parsing has three outcomes: an error, a success holding nullopt when more bytes are needed, and
// a success holding a frame. The header is eight bytes, the id and then the payload length, both
// big-endian.
TEST(ZoteroFrames, ParseLimits) {
  // The length is passed explicitly because a view built from the literal alone would stop at the
  // first NUL and be empty.
  EXPECT_EQ(zotero_parse_frame(std::string_view("\0\0\0", 3)), std::nullopt);
  const std::string at_limit = zotero_header(7, kZoteroMaxFrame);
  EXPECT_EQ(zotero_parse_frame(at_limit), std::nullopt);  // waits for the payload
  // One byte over the limit is refused from the header alone, without waiting for a payload.
  const auto over = zotero_parse_frame(zotero_header(7, kZoteroMaxFrame + 1));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().display(), "unexpected data from Zotero: frame of 33554433 bytes is over the 33554432-byte limit");
  const auto whole = zotero_parse_frame(zotero_header(9, 2) + "[]tail");
  ASSERT_TRUE(whole && *whole);
  EXPECT_EQ((*whole)->frame.id, 9u);
  EXPECT_EQ((*whole)->frame.payload, "[]");
  // Eight header bytes and two payload bytes are used; "tail" stays in the buffer for the caller.
  EXPECT_EQ((*whole)->used, 10u);
}

// Takes a port that was just in use and released, so that a connection to it is refused.
TEST(ZoteroSession, NothingListening) {
  ZoteroSettings settings;
  {
    // The destructor of the probe joins a thread that waits in accept, so this block could not end
    // without the connection made below.
    ZoteroPeer probe([](int, const ZoteroFrame&) {});
    settings.port = probe.settings().port;
    // Connect once so the peer's accept returns; then the port is free.
    ZoteroSettings quick = probe.settings();
    (void)zotero_session(quick, ZoteroCommand::refresh, {});
  }
  const auto r = zotero_session(settings, ZoteroCommand::refresh, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ZoteroError::Kind::NotRunning);
  EXPECT_TRUE(r.error().display().starts_with("Zotero isn't running (start Zotero and try again): "));
}

// Runs a whole transaction: one frame that gets no answer, then four calls, the last of which ends
// the session although its handler fails.
TEST(ZoteroSession, CallsRepliesAndCompletion) {
  std::vector<std::string> replies;
  ZoteroPeer peer([&](int fd, const ZoteroFrame&) {
    // Sends one call and blocks until its reply arrives, so the calls run strictly in turn. A
    // failed ASSERT leaves only this lambda; the script goes on with the next call.
    const auto call = [&](std::uint32_t id, std::string_view payload) {
      ASSERT_TRUE(zotero_write_frame(fd, id, payload));
      auto reply = zotero_read_frame(fd);
      ASSERT_TRUE(reply && *reply);
      EXPECT_EQ((*reply)->id, id);
      replies.push_back((*reply)->payload);
    };
    // This frame must draw no reply. If it did, the first call below would read that reply and
    // fail on the id.
    ASSERT_TRUE(zotero_write_frame(fd, 0, "ignored"));
    call(5, R"(["Application_getActiveDocument", [3]])");
    // An empty payload can't be parsed, so the handler never sees it, yet the peer still gets an
    // error reply and the session goes on.
    call(6, "");
    // The method name is matched by exact case: this call is handled like the others and does not
    // end the transaction.
    call(7, R"(["document_complete"])");
    call(8, R"(["Document_complete", 1])");
    // Nothing more is read after the end of the transaction.
  });
  std::vector<std::string> seen;
  const auto r = zotero_session(peer.settings(), ZoteroCommand::addEditCitation, [&](ZoteroCall& call) -> ZoteroReply {
    seen.push_back(call.method + "/" + std::to_string(call.args.size()));
    if (call.method == "Document_complete") return std::unexpected(std::string("done anyway"));
    return JsonValue{{"documentID", 1}};
  });
  // The script fills replies on the peer's thread. Joining that thread first makes it sound to
  // read replies and peer.first() below.
  peer.wait();
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(peer.first().id, 0u);
  EXPECT_EQ(peer.first().payload, R"({"command":"addEditCitation","templateVersion":1})");
  EXPECT_EQ(seen, (std::vector<std::string>{"Application_getActiveDocument/1", "document_complete/0",
                                            "Document_complete/1"}));
  // The call that failed to parse is counted too, so there are four calls while the handler saw
  // three.
  EXPECT_EQ(r->calls, 4u);
  EXPECT_TRUE(r->completed);
  ASSERT_EQ(r->errors.size(), 2u);
  EXPECT_TRUE(r->errors[0].starts_with("not JSON: "));
  EXPECT_EQ(r->errors[1], "done anyway");
  ASSERT_EQ(replies.size(), 4u);
  EXPECT_EQ(replies[0], R"({"documentID":1})");
  EXPECT_TRUE(replies[1].starts_with("ERR:not JSON: "));
  EXPECT_EQ(replies[3], "ERR:done anyway");
}

// Closing between two frames is a normal end, with no calls and completed left false. Closing
// inside a header or a payload is an error, and so is a length over the limit.
TEST(ZoteroSession, PeerEnds) {
  struct Case {
    std::string name;
    std::string bytes;  // sent after the first frame, then the peer closes
    std::optional<std::string> error;
  };
  for (const Case& c : std::vector<Case>{
           {"closes at once", "", std::nullopt},
           {"closes inside a header", std::string("\0\0\0", 3),
            "unexpected data from Zotero: connection closed inside a frame header"},
           {"announces too much", zotero_header(1, kZoteroMaxFrame + 1),
            "unexpected data from Zotero: frame of 33554433 bytes is over the 33554432-byte limit"},
           {"closes inside a payload", zotero_header(1, 10) + "[\"m\"",
            "connection to Zotero failed: failed to fill whole buffer"},
       }) {
    SCOPED_TRACE(c.name);
    // The peer closes the connection as soon as the script returns, so the bytes sent here decide
    // where the stream breaks off. In the last row the header announces ten bytes and only four
    // follow.
    ZoteroPeer peer([&](int fd, const ZoteroFrame&) { zotero_send_raw(fd, c.bytes); });
    const auto r = zotero_session(peer.settings(), ZoteroCommand::refresh, [](ZoteroCall&) { return ZoteroReply(JsonValue()); });
    peer.wait();
    if (!c.error) {
      ASSERT_TRUE(r);
      EXPECT_EQ(r->calls, 0u);
      EXPECT_FALSE(r->completed);
      EXPECT_EQ(peer.first().payload, R"({"command":"refresh","templateVersion":1})");
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().display(), *c.error);
    }
  }
}

// The peer takes the first frame and then stays silent, so only the read timeout can end the
// session.
TEST(ZoteroSession, PeerThatStopsAnswering) {
  ZoteroPeer peer([](int fd, const ZoteroFrame&) {
    char byte;
    (void)::recv(fd, &byte, 1, 0);  // waits until the client gives up and closes
  });
  ZoteroSettings settings = peer.settings();
  // Replaces the five seconds set by the peer, which keeps the test short.
  settings.read_timeout = std::chrono::milliseconds(200);
  const auto r = zotero_session(settings, ZoteroCommand::refresh, {});
  // Returns only once the client has closed its socket; a connection left open after the timeout
  // would keep the script in recv and hang the test here.
  peer.wait();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ZoteroError::Kind::Io);
  EXPECT_TRUE(r.error().display().starts_with("connection to Zotero failed: "));
}

}  // namespace
}  // namespace tavix::word
