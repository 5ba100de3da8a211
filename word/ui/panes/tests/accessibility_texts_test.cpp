// The accessibility pane's texts: each finding of the checker, as the
// engine writes it, shown in Italian and in English, its numbers carried
// over with the interface's decimal separator.
#include <gtest/gtest.h>

#include "word/doc/document.h"
#include "word/engine/session.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/panes/accessibility_texts.h"

namespace tavix::word::ui {
namespace {

// Switches the interface language for one scope and puts the former one back on leaving it, even
// when a failed ASSERT returns early, so that no test passes its language on to the next.
struct LanguageGuard {
  // Member initializers run before the constructor's body, so this refers to the language in use
  // before the switch.
  const UiLanguage& before = current_language();
  explicit LanguageGuard(const UiLanguage& l) { set_current_language(l); }
  ~LanguageGuard() { set_current_language(before); }
};

// One message of the checker with its expected Italian. `issue` and `fix` serve twice: as the
// input and as the expected English text.
struct FindingCase {
  const char* rule;
  const char* issue;
  const char* fix;  // "" for none
  const char* italian_issue;
  const char* italian_fix;
};

// The rows cover fixed sentences as well as those with numbers in them. A decimal changes its
// separator (2.3:1 becomes 2,3:1) while a whole number such as 3:1 stays, and the quoted text of a
// link is carried over untranslated. For the missing title the English hint is only the command's
// name, yet the Italian one is a full sentence.
const FindingCase kFindings[] = {
    {"altText", "Missing alternative text", "Describe it in the Alt Text pane (object.altText), or mark it decorative",
     "Testo alternativo mancante",
     "Descrivilo nel riquadro Testo alternativo (object.altText) o contrassegnalo come decorativo"},
    {"altText", "Chart or diagram has no alternative text",
     "Describe it in the Alt Text pane (object.altText), or mark it decorative",
     "Il grafico o il diagramma non ha testo alternativo",
     "Descrivilo nel riquadro Testo alternativo (object.altText) o contrassegnalo come decorativo"},
    {"floating", "Object isn't in line with text, so its reading order is unclear",
     "Place it in line with text (Layout › Wrap Text)",
     "L'oggetto non è in linea con il testo, quindi il suo ordine di lettura non è chiaro",
     "Mettilo in linea con il testo (Layout › Disposizione testo)"},
    {"headingOrder", "Heading level skipped (Heading 3 after Heading 1)",
     "Use the next heading level down, so the outline has no gaps",
     "Livello di titolo saltato (Titolo 3 dopo Titolo 1)",
     "Usa il livello di titolo immediatamente inferiore, così la struttura non ha salti"},
    {"linkText", "Link text \"click here\" isn't descriptive", "",
     "Il testo del collegamento \"click here\" non è descrittivo", ""},
    {"contrast", "Text is hard to read: contrast 2.3:1, 4.5:1 needed",
     "Use a darker or lighter text colour, or change the shading behind it",
     "Testo difficile da leggere: contrasto 2,3:1, necessario 4,5:1",
     "Usa un colore del testo più scuro o più chiaro, oppure cambia l'ombreggiatura dietro il testo"},
    {"contrast", "Text is hard to read: contrast 1.0:1, 3:1 needed",
     "Use a darker or lighter text colour, or change the shading behind it",
     "Testo difficile da leggere: contrasto 1,0:1, necessario 3:1",
     "Usa un colore del testo più scuro o più chiaro, oppure cambia l'ombreggiatura dietro il testo"},
    {"blankParagraphs", "12 empty paragraphs in a row",
     "Use Space Before/After (Layout › Paragraph) or a page break instead of empty paragraphs",
     "12 paragrafi vuoti di seguito",
     "Usa la spaziatura prima e dopo (Layout › Paragrafo) o un'interruzione di pagina invece dei paragrafi vuoti"},
    {"tableAltText", "Table has no alternative text", "Give it a title or description (table.altText)",
     "La tabella non ha testo alternativo", "Assegnale un titolo o una descrizione (table.altText)"},
    {"tableHeader", "Table has no header row", "Repeat the first row as a header row (table.repeatHeader)",
     "La tabella non ha una riga di intestazione",
     "Ripeti la prima riga come riga di intestazione (table.repeatHeader)"},
    {"blankRow", "Row 2 of a table is empty: it looks like spacing",
     "Delete the row and use cell margins or spacing instead",
     "La riga 2 di una tabella è vuota: sembra usata come spaziatura",
     "Elimina la riga e usa invece i margini delle celle o la spaziatura"},
    {"blankColumn", "Column 17 of a table is empty: it looks like spacing",
     "Delete the column and use cell margins instead",
     "La colonna 17 di una tabella è vuota: sembra usata come spaziatura",
     "Elimina la colonna e usa invece i margini delle celle"},
    {"mergedCells", "Table has merged cells, which screen readers can lose track of",
     "Split the merged cells (Table Layout › Merge)",
     "La tabella ha celle unite, in cui le utilità per la lettura dello schermo possono perdere il filo",
     "Dividi le celle unite (Layout tabella › Unisci)"},
    {"docTitle", "Document has no title", "file.properties {title}", "Il documento non ha un titolo",
     "Dai un titolo al documento (file.properties {title})"},
};

JsonValue finding(const FindingCase& c) {
  JsonValue issue{{"kind", "tip"}, {"rule", c.rule}, {"issue", c.issue}};
  // With "" the key is left out altogether, so the link text row also checks that a finding
  // without a hint gives an empty string.
  if (*c.fix) issue["fix"] = c.fix;
  return issue;
}

// Each finding is built once and read in both languages, which shows that the text follows the
// language current at the time of the call.
TEST(AccessibilityTexts, EveryFindingInItalianAndEnglish) {
  for (const FindingCase& c : kFindings) {
    SCOPED_TRACE(c.issue);
    const JsonValue issue = finding(c);
    {
      // The inner block ends the Italian guard before the English one starts, so the two never
      // overlap and each restores the language it found.
      LanguageGuard it(italian());
      EXPECT_EQ(accessibility_issue_text(issue), c.italian_issue);
      EXPECT_EQ(accessibility_fix_text(issue), c.italian_fix);
    }
    LanguageGuard en(english());
    // English must give back the engine's words unchanged, decimal point included.
    EXPECT_EQ(accessibility_issue_text(issue), c.issue);
    EXPECT_EQ(accessibility_fix_text(issue), c.fix);
  }
}

// A message that isn't its rule's words filled with numbers is shown as
// the catalogue has it, never half translated.
TEST(AccessibilityTexts, AMessageOffItsRuleIsLookedUpWhole) {
  struct Case {
    const char* rule;
    const char* issue;
    const char* shown;
  };
  // The first four rows each miss their rule's sentence by a little: a word where a number
  // belongs, an extra character at the end, no number at all, and "1.2.", which isn't a number.
  // They have no Italian as a whole, so they come back in English. The row without a rule does
  // come out in Italian, because its sentence has no numbers and is found whole.
  const Case cases[] = {
      {"contrast", "Text is hard to read: contrast high:1, 4.5:1 needed",
       "Text is hard to read: contrast high:1, 4.5:1 needed"},
      {"contrast", "Text is hard to read: contrast 2.3:1, 4.5:1 needed!",
       "Text is hard to read: contrast 2.3:1, 4.5:1 needed!"},
      {"blankRow", "Row  of a table is empty: it looks like spacing", "Row  of a table is empty: it looks like spacing"},
      {"headingOrder", "Heading level skipped (Heading 3 after Heading 1.2.)",
       "Heading level skipped (Heading 3 after Heading 1.2.)"},
      // The rule decides which words are matched.
      {"blankRow", "3 empty paragraphs in a row", "3 empty paragraphs in a row"},
      {"", "Table has no header row", "La tabella non ha una riga di intestazione"},
      {"blankParagraphs", "", ""},
  };
  LanguageGuard it(italian());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.issue);
    EXPECT_EQ(accessibility_issue_text(JsonValue{{"rule", c.rule}, {"issue", c.issue}}), c.shown);
  }
  // A rule or an issue that isn't a string gives an empty text instead of an exception, and so
  // does a finding that isn't an object, on the next line.
  EXPECT_EQ(accessibility_issue_text(JsonValue{{"rule", 5}, {"issue", JsonValue::array()}}), "");
  EXPECT_EQ(accessibility_fix_text(JsonValue::array()), "");
}

// What the checker itself writes reaches the pane in Italian: a document
// with a skipped heading, three empty paragraphs, pale text, a spacing
// table and no title.
TEST(AccessibilityTexts, TheCheckersOwnFindingsInItalian) {
  // This makes six paragraphs: "One" is 0, "Three" is 1, the empty ones are 2 to 4 and "Pale" is
  // 5.
  Document doc = Document::from_plain_text("One\nThree\n\n\n\nPale");
  // Outline levels count from zero, so 0 and 2 are Heading 1 and Heading 3, and the skipped
  // Heading 2 is the first finding expected below.
  for (auto [para, level] : {std::pair{0u, 0}, std::pair{1u, 2}}) {
    auto p = doc.paragraph_at_or_err(Pos{StoryRef::body(), {para}, 0});
    ASSERT_TRUE(p);
    (*p)->props.mut().outline_level = static_cast<std::uint8_t>(level);
  }
  // Only the first cells of rows 1 and 3 get text, which leaves row 2 and column 2 empty. The
  // findings count rows and columns from one, unlike the indexes here.
  Table t = Table::new_grid(3, 2, 200);
  t.rows[0].cells[0].blocks = BlockList{Block::shared(Paragraph::from_text("a", CharProps{}))};
  t.rows[2].cells[0].blocks = BlockList{Block::shared(Paragraph::from_text("b", CharProps{}))};
  // Inserted as block 0, the table pushes each paragraph down by one, so "Pale" is found at 6
  // below instead of 5. The heading levels had to be set before this, or their indexes would
  // differ too.
  ASSERT_TRUE(doc.insert_block(StoryRef::body(), {0}, Block(std::move(t))));
  auto pale = doc.paragraph_at_or_err(Pos{StoryRef::body(), {6}, 0});
  ASSERT_TRUE(pale);
  // The range 0 to 4 covers the whole word. Grey AA on white has a contrast of about 2.32, shown
  // as 2,3:1, and at this size the text is held to 4.5:1 rather than the 3:1 for large text.
  ASSERT_TRUE((*pale)->format_range(0, 4, [](CharProps& c) {
    c.color = Color::of(Rgb{0xAA, 0xAA, 0xAA});
    c.size = 12;
  }));
  // The document is moved into the session, so all the changes to it have to come before this
  // line.
  Session session(std::move(doc));
  auto answer = session.execute("file.accessibility", JsonValue::object());
  ASSERT_TRUE(answer);
  LanguageGuard it(italian());
  std::vector<std::string> shown;
  for (const JsonValue& issue : (*answer)["issues"]) {
    shown.push_back(accessibility_issue_text(issue));
    const std::string fix = accessibility_fix_text(issue);
    // Compares only hints that exist, and only asks that they differ from the English; the exact
    // Italian wording is checked by the table of findings above.
    if (issue.contains("fix")) EXPECT_NE(fix, issue["fix"].get<std::string>()) << "a hint left in English";
  }
  // The comparison fixes the number and the order of the findings too. The order isn't that of the
  // document: the table stands first in it, yet its findings follow those on the heading and the
  // pale text.
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "Livello di titolo saltato (Titolo 3 dopo Titolo 1)",
                       "Testo difficile da leggere: contrasto 2,3:1, necessario 4,5:1",
                       "La tabella non ha testo alternativo",
                       "La tabella non ha una riga di intestazione",
                       "La riga 2 di una tabella è vuota: sembra usata come spaziatura",
                       "La colonna 2 di una tabella è vuota: sembra usata come spaziatura",
                       "3 paragrafi vuoti di seguito",
                       "Il documento non ha un titolo",
                   }));
}

}  // namespace
}  // namespace tavix::word::ui
