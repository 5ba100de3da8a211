// Typing, deleting and changing case around content controls: the locks,
// the kinds that take no typing, and placeholder text.
#include <gtest/gtest.h>

#include <memory>

#include "word/engine/detail/content_controls.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

// Markers take three bytes each, so content starts at kStart + 3 = 4 and the y at kStart + 6 plus
// the content's length. With abc that puts the end marker at 7, the y at 10 and the end of the
// paragraph at 11.
constexpr std::uint64_t kStart = 1;  // "x" before the control

// "x" + [control: content] + "y" in the body's only paragraph.
std::unique_ptr<Session> with_control(ContentControl control, std::string_view content) {
  // Builds the paragraph from left to right, so each offset follows from what is already in place.
  // The checks are EXPECT because gtest's ASSERT macros need a function that returns void. Callers
  // must keep the returned pointer for as long as they use a reference to its session.
  auto made = std::make_unique<Session>();
  Session& s = *made;
  Document& d = s.state().document;
  const Pos at{StoryRef::body(), {0}, 0};
  EXPECT_TRUE(d.insert_text(at, "x", CharProps{}));
  CharProps content_props;
  // The flag alone would leave a prompt that looks like typed text, so the content gets the
  // matching style as well.
  if (control.showing_placeholder) content_props.style = "PlaceholderText";
  EXPECT_TRUE(d.insert_object({StoryRef::body(), {0}, kStart}, InlineObject::ControlStart{Boxed<ContentControl>::make(control)},
                              CharProps{}));
  EXPECT_TRUE(d.insert_text({StoryRef::body(), {0}, kStart + 3}, content, content_props));
  EXPECT_TRUE(d.insert_object({StoryRef::body(), {0}, kStart + 3 + content.size()}, InlineObject::ControlEnd{}, CharProps{}));
  EXPECT_TRUE(d.insert_text({StoryRef::body(), {0}, kStart + 6 + content.size()}, "y", CharProps{}));
  // The building steps must not be undoable, or the tests that undo once or expect an empty
  // history would see them.
  s.clear_history();
  return made;
}

ContentControl of_kind(ControlKind kind, ControlLock lock = ControlLock::Unlocked) {
  ContentControl c = ContentControl::make(std::move(kind));
  c.lock = lock;
  return c;
}

Pos at(std::uint64_t off) { return {StoryRef::body(), {0}, off}; }

// The paragraph's text with the markers shown as [ and ].
std::string shown(const Session& s) {
  // Needs a control in the body: at(0) throws once it has been deleted.
  const ControlRange c = s.document().story_controls(StoryRef::body()).at(0);
  const std::string& t = s.document().paragraph_at(at(0))->text;
  // The range's offsets are those of the markers themselves, so 3 is added to step over each one.
  // For abc the start is 1 and the end 7, and 7 - 1 - 3 = 3 bytes of content.
  return t.substr(0, c.start.off) + "[" + t.substr(c.start.off + 3, c.end.off - c.start.off - 3) + "]" +
         t.substr(c.end.off + 3);
}

bool showing_placeholder(const Session& s) {
  return s.document().story_controls(StoryRef::body()).at(0).control.showing_placeholder;
}

std::expected<JsonValue, SessionError> type(Session& s, std::string_view text) {
  return s.execute("text.insert", JsonValue{{"text", std::string(text)}});
}

TEST(ContentControls, TypingOverThePlaceholderReplacesIt) {
  ContentControl rich = of_kind(ControlKind{ControlKind::RichText{}});
  rich.showing_placeholder = true;
  auto s_made = with_control(rich, "Type here.");
  Session& s = *s_made;
  // The caret stands at offset 8, four characters into the prompt. The whole prompt still has to
  // go, not just be split by the typed text.
  s.state().selection = Selection::collapsed_at(at(kStart + 3 + 4));  // inside the prompt
  ASSERT_TRUE(type(s, "Hi"));
  EXPECT_EQ(shown(s), "x[Hi]y");
  EXPECT_FALSE(showing_placeholder(s));
  const Paragraph& p = *s.document().paragraph_at(at(0));
  // Hi fills offsets 4 and 5, so this reads the style at the i.
  EXPECT_FALSE(p.char_props_at(kStart + 4).style.has_value());  // not the placeholder style
}

TEST(ContentControls, DeletingTheLastCharacterBringsThePlaceholderBack) {
  auto s_made = with_control(of_kind(ControlKind{ControlKind::Text{}}), "a");
  Session& s = *s_made;
  // The single a lies at offset 4, so a caret at 5 lets backspace empty the control.
  s.state().selection = Selection::collapsed_at(at(kStart + 4));
  ASSERT_TRUE(s.execute("text.backspace", JsonValue::object()));
  EXPECT_EQ(shown(s), "x[Type here.]y");
  EXPECT_TRUE(showing_placeholder(s));
  // The caret goes to the start of the content, before the prompt and not after it.
  EXPECT_EQ(s.selection(), Selection::collapsed_at(at(kStart + 3)));
  const Paragraph& p = *s.document().paragraph_at(at(0));
  EXPECT_EQ(p.char_props_at(kStart + 4).style, std::optional<std::string>("PlaceholderText"));
  // A style name on the text has no effect unless the document defines that style, so its entry
  // and its grey colour are checked too.
  ASSERT_NE(s.document().styles->get("PlaceholderText"), nullptr);
  EXPECT_EQ(s.document().styles->get("PlaceholderText")->chr.color, Color::of(Rgb{0x66, 0x66, 0x66}));
  // One undo takes the deletion and the placeholder back together.
  ASSERT_TRUE(s.execute("edit.undo", JsonValue::object()));
  EXPECT_EQ(shown(s), "x[a]y");
}

// A check box, list or picture control refuses typed text even when unlocked. At either edge of
// the content the text is moved outside the control instead of being refused.
TEST(ContentControls, KindsThatTakeNoTyping) {
  const ControlKind check{ControlKind::CheckBox{false, U'\u2612', "", U'\u2610', ""}};
  // At the content start the text goes before the control, at the end
  // marker after it.
  {
    auto s_made = with_control(of_kind(check), "\u2610");
    Session& s = *s_made;
    // Offset 4 is the first position after the start marker, the left edge of the content.
    s.state().selection = Selection::collapsed_at(at(kStart + 3));
    ASSERT_TRUE(type(s, "a"));
    EXPECT_EQ(shown(s), "xa[\u2610]y");
  }
  {
    auto s_made = with_control(of_kind(check), "\u2610");
    Session& s = *s_made;
    // The symbol is three bytes long, so 7 is the right edge, just before the end marker.
    s.state().selection = Selection::collapsed_at(at(kStart + 3 + 3));
    ASSERT_TRUE(type(s, "a"));
    EXPECT_EQ(shown(s), "x[\u2610]ay");
  }
  struct Case {
    ControlKind kind;
    ControlLock lock;
    std::string message;
  };
  // The first three cases are refused because of their kind and the last two because of their
  // lock, since rich and plain text would otherwise take typing.
  const Case cases[] = {
      {check, ControlLock::Unlocked, "Click the check box (or use Toggle Check Box) to change it."},
      {ControlKind{ControlKind::DropDown{}}, ControlLock::Unlocked, "Choose an entry from the list."},
      {ControlKind{ControlKind::Picture{}}, ControlLock::Unlocked, "This content control holds a picture."},
      {ControlKind{ControlKind::RichText{}}, ControlLock::ContentLocked, std::string(kControlContentsLocked)},
      {ControlKind{ControlKind::Text{}}, ControlLock::SdtContentLocked, std::string(kControlContentsLocked)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto s_made = with_control(of_kind(c.kind, c.lock), "abc");
    Session& s = *s_made;
    s.state().selection = Selection{at(kStart + 3), at(kStart + 6)};  // the whole content
    const Document before = s.document();
    auto r = type(s, "z");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.message);
    // The same words go to the caller as an error and to the user as a notice.
    EXPECT_EQ(s.notice(), c.message);
    EXPECT_EQ(shown(s), "x[abc]y");
    // A refused command must not leave an undo step behind.
    EXPECT_TRUE(s.undo().empty());
  }
}

// SdtLocked protects the control as a whole but lets its content be edited. ContentLocked protects
// the content while the control remains, yet lets the control be deleted together with what it
// holds.
TEST(ContentControls, DeletionRespectsTheLocks) {
  struct Case {
    ControlLock lock;
    bool whole;  // the selection holds the whole control, else part of its content
    bool refused;
    std::string message;
  };
  const Case cases[] = {
      {ControlLock::SdtLocked, true, true, std::string(kControlNotDeletable)},
      {ControlLock::SdtLocked, false, false, ""},
      {ControlLock::ContentLocked, false, true, std::string(kControlContentsLocked)},
      {ControlLock::ContentLocked, true, false, ""},
      {ControlLock::Unlocked, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(enum_name(c.lock)) + (c.whole ? " whole" : " part"));
    auto s_made = with_control(of_kind(ControlKind{ControlKind::RichText{}}, c.lock), "abc");
    Session& s = *s_made;
    // The whole selection runs from 0 to 11, the full paragraph with x and y. The partial one runs
    // from 5 to 6, which is just the b.
    s.state().selection = c.whole ? Selection{at(0), at(kStart + 9 + 1)} : Selection{at(kStart + 4), at(kStart + 5)};
    auto r = s.execute("text.delete", JsonValue::object());
    EXPECT_EQ(!r, c.refused);
    if (c.refused) {
      EXPECT_EQ(r.error().display(), c.message);
      EXPECT_EQ(shown(s), "x[abc]y");
    } else if (c.whole) {
      // The control is gone here and shown() would throw, so the paragraph's text is read
      // directly.
      EXPECT_EQ(s.document().paragraph_at(at(0))->text, "");
    } else {
      EXPECT_EQ(shown(s), "x[ac]y");
    }
  }
}

TEST(ContentControls, ChangeCaseAndEnterInsideControls) {
  {
    auto s_made = with_control(of_kind(ControlKind{ControlKind::RichText{}}, ControlLock::ContentLocked), "abc");
    Session& s = *s_made;
    // The selection takes in x and y as well. They stay lower case too: one locked control inside
    // the range stops the whole change.
    s.state().selection = Selection{at(0), at(kStart + 9 + 1)};
    auto r = s.execute("format.changeCase", JsonValue{{"mode", "upper"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), kControlContentsLocked);
    EXPECT_EQ(shown(s), "x[abc]y");
    // Outside the control the case changes.
    s.state().selection = Selection{at(kStart + 9), at(kStart + 10)};
    ASSERT_TRUE(s.execute("format.changeCase", JsonValue{{"mode", "upper"}}));
    EXPECT_EQ(shown(s), "x[abc]Y");
  }
  {
    // A single-line text control takes no paragraph break; a multi-line one does.
    auto s_made = with_control(of_kind(ControlKind{ControlKind::Text{false}}), "ab");
    Session& s = *s_made;
    s.state().selection = Selection::collapsed_at(at(kStart + 4));
    // The command reports success even though the body keeps its one paragraph, so a caller can't
    // tell from the result that no break was made.
    ASSERT_TRUE(s.execute("text.newParagraph", JsonValue::object()));
    EXPECT_EQ(s.document().body.size(), 1u);
    // The same content and caret with the multi-line flag set, so the flag alone accounts for the
    // second paragraph.
    auto m_made = with_control(of_kind(ControlKind{ControlKind::Text{true}}), "ab");
    Session& m = *m_made;
    m.state().selection = Selection::collapsed_at(at(kStart + 4));
    ASSERT_TRUE(m.execute("text.newParagraph", JsonValue::object()));
    EXPECT_EQ(m.document().body.size(), 2u);
  }
}

}  // namespace
}  // namespace tavix::word
