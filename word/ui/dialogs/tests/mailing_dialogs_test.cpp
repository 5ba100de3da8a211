/*
 * Checks the delivery address that the envelopes dialog proposes from the current selection. Each
 * test fills a bare Session, sets a selection and reads the state, with no editor involved.
 */
#include <gtest/gtest.h>

#include "word/ui/dialogs/detail/mailing_dialogs.h"
#include "word/engine/tests/session_door.h"

namespace tavix::word::ui {
namespace {

TEST(MailingDialogs, EnvelopeDeliveryFromTheSelection) {
  struct Case {
    std::string_view text;
    std::uint64_t from, to;
    std::string delivery;
  };
  const Case cases[] = {
      // Nothing selected: no delivery address.
      {"Ada Byron\nRome", 3, 3, ""},
      // Two lines with CR LF pairs and a trailing break: one line feed between them.
      {"  Ada Byron\r\nVia Roma 1\r\n", 0, 25, "Ada Byron\nVia Roma 1"},
      {"a\rb\r\rc", 0, 6, "a\nb\n\nc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    Session s;
    // Puts the text straight into block 0 so its carriage returns stay inside one paragraph.
    // Offsets count its bytes: 2 + 9 + 2 + 10 + 2 = 25 selects the whole second case.
    s.state().document.body[0] = Block::shared(Paragraph::from_text(c.text, CharProps{}));
    s.set_selection(Selection{Pos{StoryRef::body(), {0}, c.from}, Pos{StoryRef::body(), {0}, c.to}});
    const EnvelopeDialog d = envelopes_dialog_state(s);
    EXPECT_EQ(d.delivery, c.delivery);
    EXPECT_EQ(d.return_address, "");
    EXPECT_EQ(envelope_dialog_json(d),
              (JsonValue{{"delivery", c.delivery}, {"return", ""}, {"size", 0}, {"add", false}}));
  }
}

TEST(MailingDialogs, ASelectionAcrossParagraphsKeepsItsLines) {
  Session s(Document::from_plain_text("Ada Byron\nVia Roma 1\n"));
  // The final line feed makes an empty third paragraph, so block 2 offset 0 is the document end.
  // The break before it is trimmed from the address.
  s.set_selection(Selection{Pos{StoryRef::body(), {0}, 0}, Pos{StoryRef::body(), {2}, 0}});
  EXPECT_EQ(envelopes_dialog_state(s).delivery, "Ada Byron\nVia Roma 1");
}

}  // namespace
}  // namespace tavix::word::ui
