// The editor's Zotero commands: status, answers, starting an operation, and
// the worker carrying calls to the interface thread and back, against a
// scripted stand-in peer on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "word/engine/tests/zotero_peer.h"
#include "word/ui/detail/zotero_link.h"
#include "word/ui/editor.h"
#include "word/ui/tests/fakes.h"

namespace tavix::word::ui {
namespace {

// Shorthand for the JSON literals used as command arguments and expected answers.
JsonValue J(std::string_view text) { return JsonValue::parse(text); }

// An outcome that isn't an error gives the text "(no error)", so a comparison that expected a
// failure message prints something readable when the command succeeded.
std::string zotero_link_error_of(const ZoteroCommandOutcome& o) {
  return o.kind == ZoteroCommandKind::Error ? o.error : std::string("(no error)");
}

// Polls until the operation has ended (at most 10 s).
void zotero_link_run(ZoteroLink& link, const ZoteroCallAnswerer& answerer) {
  // The deadline keeps a stuck operation from hanging the run: the loop gives up and the caller's
  // own checks then fail on the state left behind.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (link.operation && std::chrono::steady_clock::now() < until) {
    // Each poll lets the worker's pending calls reach `answerer` on this thread, so the test's
    // thread plays the part of the interface thread.
    zotero_poll(link, answerer);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Needs no peer: the commands run on an idle link, and the answer cases put a question into it by
// hand.
TEST(ZoteroLinkCommands, StatusAnswerAndNames) {
  ZoteroLink link;
  // Without the dot after "zotero" the id isn't a Zotero command, so the caller can offer it to
  // another handler.
  EXPECT_EQ(zotero_command(link, "ui.zoterostatus", J("{}"), 0, {}).kind, ZoteroCommandKind::NotZotero);
  const ZoteroCommandOutcome status = zotero_command(link, "ui.zotero.status", J("{}"), 0, {});
  ASSERT_EQ(status.kind, ZoteroCommandKind::Result);
  EXPECT_EQ(status.result, J(R"({"busy": null, "waitingForAnswer": null, "last": null})"));
  const std::string give =
      "give `button`: Zotero's number for it (OK/Yes 1, No/Cancel 0; with Yes/No/Cancel: Yes 2, No 1, Cancel 0)";
  EXPECT_EQ(zotero_link_error_of(zotero_command(link, "ui.zotero.answer", J("{}"), 0, {})), give);
  // 1.5 is a number but not a whole one, and gets the same message as a missing button.
  EXPECT_EQ(zotero_link_error_of(zotero_command(link, "ui.zotero.answer", J(R"({"button": 1.5})"), 0, {})), give);
  // A well-formed button gets past the argument check, so only now does the absence of a question
  // show.
  EXPECT_EQ(zotero_link_error_of(zotero_command(link, "ui.zotero.answer", J(R"({"button": 1})"), 0, {})),
            "Zotero isn't asking anything");
  EXPECT_EQ(zotero_link_error_of(zotero_command(link, "ui.zotero.cite", J("{}"), 0, {})),
            "unknown Zotero command `cite`; use one of addEditCitation, addEditBibliography, addNote, refresh, "
            "removeCodes, setDocPrefs");

  // `buttons` picks the range of valid answers: 3 is Yes/No/Cancel and takes 0 to 2, while 1 takes
  // 0 to 1. So 3/2 is accepted, and 3/3, 1/2 and 3/-1 are refused.
  struct Case {
    std::int64_t buttons, button;
    bool ok;
  };
  for (const Case& c : std::vector<Case>{{3, 2, true}, {3, 3, false}, {1, 2, false}, {1, 1, true}, {3, -1, false}}) {
    SCOPED_TRACE(testing::Message() << c.buttons << "/" << c.button);
    // The test holds the receiving end, where the worker would otherwise wait for the reply.
    auto [sender, receiver] = ZoteroChannel<ZoteroReply>::make();
    link.question = ZoteroQuestion{std::move(sender), "Continue?", c.buttons};
    const auto answered = zotero_answer(link, c.button, {});
    if (c.ok) {
      EXPECT_EQ(std::get<JsonValue>(answered), JsonValue({{"answered", c.button}}));
      // An accepted answer uses up the question and sends the bare number through the channel.
      EXPECT_FALSE(link.question);
      EXPECT_EQ(receiver.try_receive(), ZoteroReply(JsonValue(c.button)));
    } else {
      // The three escaped bytes are an en dash in UTF-8, so the text reads "button must be 0–2"
      // for buttons 3 and "0–1" for buttons 1.
      EXPECT_EQ(std::get<std::string>(answered),
                "button must be 0\xE2\x80\x93" + std::to_string(c.buttons == 3 ? 2 : 1) + " for this question: Continue?");
      // A refused answer leaves the question in place, so it can still be answered with another
      // button.
      EXPECT_TRUE(link.question);
    }
  }
}

// Follows one whole operation: the peer makes three calls in turn, the second of which has to wait
// for a button, and the test checks both what the answerer saw and what the peer got back.
TEST(ZoteroLinkWorker, CallsReachTheInterfaceThread) {
  std::vector<std::string> replies;
  word::test::ZoteroPeer peer([&](int fd, const ZoteroFrame&) {
    for (auto [id, payload] : std::vector<std::pair<std::uint32_t, std::string>>{
             {1, R"(["Document_getDocumentData", 7])"},
             {2, R"(["Document_displayAlert", "Continue?", 0, 3])"},
             {3, R"(["Document_complete"])"}}) {
      ASSERT_TRUE(zotero_write_frame(fd, id, payload));
      auto reply = zotero_read_frame(fd);
      // Two layers are checked: that the read succeeded and that it brought a frame.
      ASSERT_TRUE(reply && *reply);
      replies.push_back((*reply)->payload);
    }
  });
  ZoteroLink link;
  link.settings = peer.settings();
  // Atomic, so that the count stays well defined when the callback runs on the worker's thread.
  std::atomic<int> repaints = 0;
  const ZoteroRepaint repaint = [&] { ++repaints; };
  const ZoteroCommandOutcome started = zotero_command(link, "ui.zotero.addNote", J("{}"), 42, repaint);
  ASSERT_EQ(started.kind, ZoteroCommandKind::Result) << started.error;
  EXPECT_EQ(started.result, J(R"({"started": "addNote"})"));
  EXPECT_EQ(link.generation, 42u);
  // One operation at a time: the second command is refused by name while addNote is still going.
  EXPECT_EQ(zotero_link_error_of(zotero_command(link, "ui.zotero.refresh", J("{}"), 0, {})),
            "Zotero is still working on addNote; finish in Zotero's window first");
  std::vector<std::string> methods;
  const ZoteroCallAnswerer answerer = [&](const std::string& method, const std::vector<JsonValue>& args) -> ZoteroCallAnswer {
    methods.push_back(method);
    // The arguments are the text, 0 and the button set, so args[2] is 3. Returning a ZoteroAsk
    // instead of a reply leaves the call open until ui.zotero.answer supplies the button.
    if (method == "Document_displayAlert") return ZoteroAsk{args[0].get<std::string>(), args[2].get<std::int64_t>()};
    // Answers with the argument count, which lets the replies below be matched to their calls.
    return ZoteroReply(JsonValue{{"args", args.size()}});
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits for the question and not for the end of the operation, which can't come while the peer
  // is blocked on the alert's reply.
  while (!link.question && std::chrono::steady_clock::now() < until) {
    zotero_poll(link, answerer);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(link.question);
  EXPECT_EQ(zotero_command(link, "ui.zotero.status", J("{}"), 0, {}).result["waitingForAnswer"], "Continue?");
  ASSERT_EQ(zotero_command(link, "ui.zotero.answer", J(R"({"button": 2})"), 0, repaint).kind, ZoteroCommandKind::Result);
  zotero_link_run(link, answerer);
  // The peer's handler fills `replies`, so it has to be finished before they are compared.
  peer.wait();
  EXPECT_FALSE(link.operation);
  EXPECT_EQ(methods, (std::vector<std::string>{"Document_getDocumentData", "Document_displayAlert", "Document_complete"}));
  // getDocumentData came with one argument (7) and complete with none, hence 1 and 0; the alert's
  // reply is the bare button 2.
  EXPECT_EQ(replies, (std::vector<std::string>{R"({"args":1})", "2", R"({"args":0})"}));
  ASSERT_TRUE(link.last);
  EXPECT_EQ(*link.last, J(R"({"calls": 3, "completed": true, "errors": []})"));
  // How many repaints are asked for depends on timing, so only their presence is checked.
  EXPECT_GT(repaints.load(), 0);
}

TEST(ZoteroLinkWorker, NothingListeningEndsWithTheMessage) {
  ZoteroLink link;
  {
    // This peer only lends its settings: one session is run against it, and leaving the block
    // destroys it, so the settings then lead to a place where nothing listens.
    word::test::ZoteroPeer probe([](int, const ZoteroFrame&) {});
    link.settings = probe.settings();
    (void)zotero_session(link.settings, ZoteroCommand::refresh, {});
  }
  // Starting still succeeds. The failed connection shows up later, as the "error" of `link.last`.
  ASSERT_EQ(zotero_command(link, "ui.zotero.refresh", J("{}"), 0, {}).kind, ZoteroCommandKind::Result);
  zotero_link_run(link, {});
  ASSERT_TRUE(link.last);
  // Only the beginning is compared, because the connection error that follows it can vary.
  EXPECT_TRUE((*link.last)["error"].get<std::string>().starts_with("Zotero isn't running (start Zotero and try again): "));
}

// Runs the editor's frames (its Zotero poll) until the operation has ended.
void zotero_editor_frames(Editor& editor) {
  // Unlike zotero_link_run, this goes through the editor's own poll, so the calls act on its
  // document and status.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (editor.zotero.operation && std::chrono::steady_clock::now() < until) {
    editor.poll_zotero();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

struct ZoteroEditorTest : test::EditorFixture {};

TEST_F(ZoteroEditorTest, ACitationFromZoteroLandsAtTheCaretAndUndoesInOneStep) {
  make("See .");
  // Offset 4 lies after "See " and before the full stop.
  session().set_selection(Selection::collapsed_at(Pos{StoryRef::body(), IndexPath{0}, 4}));
  std::vector<std::string> replies;
  word::test::ZoteroPeer peer([&](int fd, const ZoteroFrame& first) {
    EXPECT_EQ(first.payload, R"({"command":"addEditCitation","templateVersion":1})");
    std::uint32_t id = 1;
    // The first call opens the document, and the later ones pass 1 as its id. The field calls pass
    // a second 1 for the field just inserted.
    for (const char* call : {R"(["Application_getActiveDocument", [3]])", R"(["Document_insertField", [1, "Field", 0]])",
                             R"(["Field_setCode", [1, 1, "ITEM CSL_CITATION {}"]])",
                             R"z(["Field_setText", [1, 1, "(Smith 2020)", false]])z",
                             R"(["Document_displayAlert", [1, "Update the citations?", 0, 3]])",
                             R"(["Document_complete", [1]])"}) {
      ASSERT_TRUE(zotero_write_frame(fd, id++, call));
      auto reply = zotero_read_frame(fd);
      ASSERT_TRUE(reply && *reply);
      replies.push_back((*reply)->payload);
    }
  });
  editor->zotero.settings = peer.settings();
  auto started = editor->run_command("ui.zotero.addEditCitation");
  ASSERT_TRUE(started) << started.error();
  EXPECT_EQ(*started, J(R"({"started": "addEditCitation"})"));
  EXPECT_EQ(editor->zotero_operation, "addEditCitation");
  EXPECT_FALSE(editor->command_enabled("ui.zotero.refresh"));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!editor->zotero.question && std::chrono::steady_clock::now() < until) {
    editor->poll_zotero();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(editor->zotero.question);
  // The alert's button set is 3, so 1 means No; the peer receives it as "1".
  ASSERT_TRUE(editor->run_command("ui.zotero.answer", J(R"({"button": 1})")));
  zotero_editor_frames(*editor);
  peer.wait();
  EXPECT_FALSE(editor->zotero_operation);
  EXPECT_TRUE(editor->command_enabled("ui.zotero.refresh"));
  // In order: the active document, the new field with its placeholder code, null for each of the
  // two setters, the button, and null for completion.
  EXPECT_EQ(replies, (std::vector<std::string>{"[3,1]", R"([1,"TEMP",0])", "null", "null", "1", "null"}));
  const Paragraph* p = session().document().paragraph_at(Pos{StoryRef::body(), IndexPath{0}, 0});
  ASSERT_TRUE(p);
  // The field stands as one inline object at the old caret offset.
  const InlineObject* o = p->object_at(4);
  ASSERT_TRUE(o && o->as<InlineObject::Field>());
  // The code Zotero set is stored behind the "ADDIN ZOTERO_" prefix.
  EXPECT_EQ(o->as<InlineObject::Field>()->instr, "ADDIN ZOTERO_ITEM CSL_CITATION {}");
  EXPECT_EQ(o->as<InlineObject::Field>()->result, "(Smith 2020)");
  // The insertion, the code and the text came as three separate calls, yet one undo takes them all
  // back.
  ASSERT_TRUE(editor->run_command("edit.undo"));
  EXPECT_EQ(body(), "See .");
}

TEST_F(ZoteroEditorTest, NothingListeningSaysZoteroIsNotRunningAndChangesNothing) {
  make("Text");
  {
    word::test::ZoteroPeer probe([](int, const ZoteroFrame&) {});
    editor->zotero.settings = probe.settings();
    (void)zotero_session(editor->zotero.settings, ZoteroCommand::refresh, {});
  }
  // Taken before the command, so that even a change that leaves the text equal would be noticed.
  const std::uint64_t counter = session().change_counter();
  ASSERT_TRUE(editor->run_command("ui.zotero.refresh"));
  zotero_editor_frames(*editor);
  ASSERT_TRUE(editor->status);
  EXPECT_TRUE(editor->status->text.starts_with("Zotero isn't running (start Zotero and try again): ")) << editor->status->text;
  EXPECT_EQ(body(), "Text");
  EXPECT_EQ(session().change_counter(), counter);
  EXPECT_FALSE(editor->zotero_operation);
}

}  // namespace
}  // namespace tavix::word::ui
