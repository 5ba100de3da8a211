/*
 * Runs the table style commands against a session holding a loaded table, and checks both the
 * returned JSON or error text and the style records left in the document. Apart from the argument
 * cases, the tests put the caret in a cell first, because a new style is applied to the table at
 * the caret unless told otherwise. Results are then read back through `style_of` and the table's
 * `props.style`. No session is shared between tests, so a style name can be used again in the next
 * one.
 */
#include <gtest/gtest.h>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tables.h"
#include "word/engine/tests/table_fixture.h"

namespace tavix::word {
namespace {

using namespace tabletest;

// Looks up by style id, not by display name, and gives null when there is no such style. Fetch it
// again after a command that changes styles, as the tests below do.
const Style* style_of(const Session& s, std::string_view id) { return s.document().styles->get(id); }

TEST(TableStyles, NewStyleIsNamedBasedAndApplied) {
  Session s;
  load_table(s);
  caret(s, 0, 0);
  // The padded name shows two separate steps: the ends are trimmed for the display name (`My
  // Style`), and the inner space is dropped as well for the id (`MyStyle`).
  const auto r = s.execute("table.newStyle", J(R"({"name": "  My Style  ", "headerRow": {"bold": true, "fill": "1F3864"}})"));
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(*r, J(R"({"id": "MyStyle"})"));
  const Style* st = style_of(s, "MyStyle");
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->name, "My Style");
  EXPECT_EQ(st->kind, StyleKind::Table);
  EXPECT_EQ(st->based_on, "TableGrid");
  // `headerRow` in the arguments lands in the FirstRow region, and the colour text is read as
  // RRGGBB pairs: 1F, 38, 64.
  EXPECT_EQ(st->part_format(TableRegion::FirstRow).fill, (Rgb{0x1F, 0x38, 0x64}));
  EXPECT_EQ(st->part_format(TableRegion::FirstRow).chr.bold, true);
  EXPECT_EQ(table(s).props.style, "MyStyle");
  EXPECT_EQ(error_of(s.execute("table.newStyle", J(R"({"name": "My Style"})"))),
            "a style named `My Style` already exists");
}

TEST(TableStyles, PartArgumentForms) {
  struct Case {
    std::string_view args;
    std::string_view error;  // empty: succeeds
  };
  const std::vector<Case> cases = {
      {R"({"name": "A", "part": "FIRSTROW", "bold": true})", ""},
      {R"({"name": "A", "bold": true})",
       "bad parameters: `bold` is a part field: give `part`, or put it in a part (`wholeTable`, `headerRow`…)"},
      {R"({"name": "A", "part": 3})", "bad parameters: `part` is a part name"},
      {R"({"name": "A", "part": "middle"})", "bad parameters: no table style part `middle`"},
      {R"({"name": "A", "parts": {}})", "bad parameters: `parts` is a list"},
      {R"({"name": "A", "parts": [{"fill": "DDEBF7"}]})", "bad parameters: each of `parts` names its `part`"},
      {R"({"name": "A", "para": 5})", ""},  // an error of the record reader, checked below
      {R"({"name": "A", "wholeTable": {"fill": "blue"}})", "bad parameters: `fill`: bad colour `blue`"},
      {R"({"name": "", "wholeTable": {}})", "bad parameters: name is empty"},
      {R"({"name": "A", "basedOn": "Heading 1"})", "bad parameters: no table style `Heading 1`"},
  };
  // Every case gets its own session because nearly all of them use the name `A`, which would be
  // refused as a duplicate after the first success.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    load_table(s);
    // Counted before the command, so that a refused call can be shown to have left no half-made
    // style behind.
    const std::size_t styles = s.document().styles->styles.size();
    const auto r = s.execute("table.newStyle", J(c.args));
    // Only the `para: ` prefix is checked, since the rest of the message comes from the record
    // reader. `rfind` with position 0 can match only at the start of the text.
    if (c.args.find("\"para\"") != std::string_view::npos) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message().rfind("para: ", 0), 0u);
      continue;
    }
    if (c.error.empty()) {
      EXPECT_TRUE(r) << error_of(r);
      continue;
    }
    EXPECT_EQ(error_of(r), c.error);
    EXPECT_EQ(s.document().styles->styles.size(), styles);
  }
}

TEST(TableStyles, PartsListAndBandSize) {
  Session s;
  load_table(s);
  caret(s, 0, 0);
  ASSERT_TRUE(s.execute("table.newStyle",
                        J(R"({"name": "Bands", "apply": false, "bandSize": 5000,
                              "parts": [{"part": "bandedRows", "fill": "DDEBF7"}, {"part": "band2Horz", "fill": null}]})")));
  const Style* st = style_of(s, "Bands");
  ASSERT_NE(st, nullptr);
  // `bandedRows` is another name for the first horizontal band, so the fill lands in Band1Horz,
  // while the null fill leaves Band2Horz without one.
  EXPECT_EQ(st->part_format(TableRegion::Band1Horz).fill, (Rgb{0xDD, 0xEB, 0xF7}));
  EXPECT_FALSE(st->part_format(TableRegion::Band2Horz).fill.has_value());
  // The band size is held to 1 through 1000: 5000 becomes 1000 here, and 0 becomes 1 below.
  EXPECT_EQ(st->table->band_size, 1000u);
  EXPECT_EQ(table(s).props.style, "TableGrid");  // "apply": false
  ASSERT_TRUE(s.execute("table.modifyStyle", J(R"({"style": "Bands", "bandSize": 0})")));
  EXPECT_EQ(style_of(s, "Bands")->table->band_size, 1u);
  // A fractional size is neither rounded nor refused: the command succeeds and the stored size is
  // cleared.
  ASSERT_TRUE(s.execute("table.modifyStyle", J(R"({"style": "Bands", "bandSize": 2.5})")));
  EXPECT_FALSE(style_of(s, "Bands")->table->band_size.has_value());
}

TEST(TableStyles, ModifyRefusals) {
  Session s;
  load_table(s);
  caret(s, 0, 0);
  // With no `style` argument the command works on the style of the table at the cursor, so that
  // style is taken away to reach the refusal.
  table_mut(s).props.style.reset();
  EXPECT_EQ(error_of(s.execute("table.modifyStyle", J("{}"))),
            "not available: the cursor isn't in a table with a style");
  ASSERT_TRUE(s.execute("table.newStyle", J(R"({"name": "Parent"})")));
  ASSERT_TRUE(s.execute("table.newStyle", J(R"({"name": "Child", "basedOn": "Parent"})")));
  // Child is already based on Parent, so this would close the loop Parent, Child, Parent. The next
  // call tries the direct loop.
  EXPECT_EQ(error_of(s.execute("table.modifyStyle", J(R"({"style": "Parent", "basedOn": "Child"})"))),
            "bad parameters: a style can't be based on itself");
  EXPECT_EQ(error_of(s.execute("table.modifyStyle", J(R"({"style": "Parent", "basedOn": "Parent"})"))),
            "bad parameters: a style can't be based on itself");
  // Names are compared without regard to case: `child` collides with the existing `Child`.
  EXPECT_EQ(error_of(s.execute("table.modifyStyle", J(R"({"style": "Parent", "name": "child"})"))),
            "a style named `child` already exists");
  // Modifying does not apply unless asked.
  caret(s, 1, 1);
  // Creating Parent and Child also applied them, so the table is set back to `TableGrid` to make
  // an unwanted apply visible.
  ASSERT_TRUE(s.execute("table.style", J(R"({"style": "TableGrid"})")));
  ASSERT_TRUE(s.execute("table.modifyStyle", J(R"({"style": "Parent", "name": "Renamed"})")));
  EXPECT_EQ(table(s).props.style, "TableGrid");
  // A rename changes the display name only; the id stays `Parent`, so tables and child styles that
  // refer to it keep working.
  EXPECT_EQ(style_of(s, "Parent")->name, "Renamed");
  // The argument may be the display name, but the table stores the id.
  ASSERT_TRUE(s.execute("table.modifyStyle", J(R"({"style": "Renamed", "apply": true})")));
  EXPECT_EQ(table(s).props.style, "Parent");
}

TEST(TableStyles, DeleteReplacesUsesEverywhereAndRebasesChildren) {
  Session s;
  load_table(s, 2, 2);
  caret(s, 0, 0);
  ASSERT_TRUE(s.execute("table.newStyle", J(R"({"name": "Gone", "wholeTable": {"fill": "112233"}})")));
  ASSERT_TRUE(s.execute("table.newStyle", J(R"({"name": "KidA", "basedOn": "Gone", "apply": false})")));
  ASSERT_TRUE(s.execute("table.newStyle", J(R"({"name": "KidB", "basedOn": "Gone", "apply": false})")));
  // A second use of the style, nested in a cell of the first table, checks that the replacement
  // goes down into cells.
  Table inner = Table::new_grid(1, 1, 50);
  inner.props.style = "Gone";
  Cell& host = table_mut(s).rows[1].cells[1];
  host.blocks.push_back(Block::shared(std::move(inner)));
  // WordprocessingML wants a cell to end in a paragraph, so one follows the nested table.
  host.blocks.push_back(Block::shared(Paragraph()));
  const auto r = s.execute("table.deleteStyle", J(R"({"style": "Gone"})"));
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(*r, J(R"({"deleted": "Gone", "tables": 2, "rebased": ["KidA", "KidB"]})"));
  EXPECT_EQ(style_of(s, "Gone"), nullptr);
  EXPECT_EQ(table(s).props.style, "TableGrid");
  EXPECT_EQ(table(s, {1, 1, 1, 1}).props.style, "TableGrid");
  EXPECT_EQ(style_of(s, "KidA")->based_on, "TableGrid");
  // KidA was created without a fill of its own. When its parent goes, the inherited 112233 is
  // written into it, so rebasing on `TableGrid` doesn't change its look.
  EXPECT_EQ(style_of(s, "KidA")->part_format(TableRegion::WholeTable).fill, (Rgb{0x11, 0x22, 0x33}));
  EXPECT_EQ(error_of(s.execute("table.deleteStyle", J(R"({"style": "TableGrid"})"))),
            "`TableGrid` is a built-in table style and can't be deleted");
  // Calls the function directly with a style that exists but is of another kind.
  EXPECT_EQ(error_of(delete_table_style(s, "Normal")), "bad parameters: `Normal` isn't a table style");
}

TEST(TableStyles, GeneralStyleDeletionHandsTableStylesOver) {
  Session s;
  load_table(s);
  caret(s, 0, 0);
  ASSERT_TRUE(s.execute("table.newStyle", J(R"({"name": "Mine"})")));
  // The general command gives the table the same replacement as `table.deleteStyle`, but reports
  // it in its own form: a list of deleted styles and a count of restyled places.
  const auto r = s.execute("styles.delete", J(R"({"style": "Mine"})"));
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(*r, J(R"({"deleted": ["Mine"], "restyled": 1})"));
  EXPECT_EQ(table(s).props.style, "TableGrid");
}

}  // namespace
}  // namespace tavix::word
