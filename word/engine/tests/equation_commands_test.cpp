/*
 * Runs equation commands by name with JSON arguments against a session and checks the returned
 * JSON, the document tree and the undo stack. Each test starts from an EqFixture; `ok` returns the
 * result of a command that must succeed, `fails` the error text of one that must not. The tests
 * share the session's selection and its `equation_edit` position, which is set while an equation
 * is edited. Commands such as typing and moving need that mode, while displaying, numbering or
 * setting also work with the caret beside the equation. Paragraph offsets are UTF-8 bytes, so an
 * equation, held as U+FFFC, takes 3; offsets inside an equation count characters.
 */
#include <gtest/gtest.h>

#include <set>

#include "word/doc/math_linear.h"
#include "word/docx/docx_reader.h"
#include "word/docx/docx_writer.h"
#include "word/engine/detail/equations.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/command_runner.h"
#include "word/engine/tests/test_json.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {
namespace {

using test::J;

// A session over one body paragraph of `text`, the caret at `off`.
struct EqFixture : test::CommandRunner {
  explicit EqFixture(std::string_view text = "", std::uint64_t off = 0) {
    s.load_document(Document::from_plain_text(text));
    // Written straight into the state, after the load so that it refers to the new document. `off`
    // is a byte offset into the text.
    s.state().selection = Selection::collapsed_at(Pos::body_start_of_block(0, off));
  }
  // The result is dereferenced without a check, so `block` must name an existing body paragraph.
  const Paragraph& para(std::uint32_t block = 0) const {
    return *s.document().paragraph_at(Pos::body_start_of_block(block, 0));
  }
  // The first equation of a body paragraph.
  const InlineObject::Equation* eq(std::uint32_t block = 0) const {
    // Walks every inline object in the paragraph and skips those that aren't equations. With
    // several equations the first one wins, so tests that add a second still see the first here.
    for (std::size_t off : para(block).object_offsets())
      if (auto* e = para(block).object_at(off)->as<InlineObject::Equation>()) return e;
    return nullptr;
  }
  // The placeholder text makes a missing equation show up as a readable mismatch instead of a null
  // dereference, and keeps it distinct from an equation that is present but empty, whose linear
  // text is "".
  std::string linear() const { return eq() ? eq()->linear : "(no equation)"; }
  JsonValue pos() const { return mathpos_to_json(s.equation_caret()); }
};

// Counts the templates from the C++ tables, independently of the JSON that `equation.gallery`
// returns, so the two totals can be compared.
std::size_t template_count() {
  std::size_t n = 0;
  for (const GalleryTab& tab : equation_gallery_tabs())
    for (const GallerySection& section : tab.sections) n += section.templates.size();
  return n;
}

TEST(EquationGallery, CatalogueShape) {
  EqFixture f;
  const JsonValue g = f.ok("equation.gallery");
  ASSERT_EQ(g["structures"].size(), 11u);
  // Sections per tab, in tab order. Changing the catalogue means updating this list together with
  // the template totals below.
  const std::vector<std::size_t> sections{2, 2, 2, 3, 5, 5, 5, 4, 2, 3, 5};
  std::set<std::string> ids;
  std::size_t templates = 0;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const JsonValue& tab = g["structures"][i];
    EXPECT_EQ(tab["sections"].size(), sections[i]) << tab["id"];
    // Labels must reach the caller as a single line.
    EXPECT_EQ(tab["label"].get<std::string>().find('\n'), std::string::npos);
    for (const JsonValue& section : tab["sections"]) {
      for (const JsonValue& t : section["templates"]) {
        ++templates;
        // `insert` reports false in `.second` for an id already in the set, so ids have to be
        // unique across all tabs, not just within a section.
        EXPECT_TRUE(ids.insert(t["id"].get<std::string>()).second) << "repeated id " << t["id"];
        // A template whose linear text parses to nothing would insert an empty equation.
        EXPECT_FALSE(math_parse_linear(t["linear"].get<std::string>()).empty()) << t["id"];
      }
    }
  }
  EXPECT_EQ(templates, 222u);
  EXPECT_EQ(template_count(), 222u);
  EXPECT_EQ(g["structures"][4]["label"], "Large Operator");
  ASSERT_EQ(g["symbols"].size(), 8u);
  // Counted with utf8_count because the symbols are mostly multi-byte, so the string's size()
  // would be larger than the number of symbols.
  EXPECT_EQ(utf8_count(g["symbols"][0]["chars"].get<std::string>()), 72u);
  EXPECT_EQ(utf8_count(g["symbols"][6]["chars"].get<std::string>()), 104u);
  EXPECT_EQ(g["builtins"].size(), 14u);
  ASSERT_TRUE(structure_catalogue_lookup("frac.nobar"));
  // Catalogue ids are case-sensitive. `frac.noBar` does exist elsewhere, but as a structure
  // action, not as a template id.
  EXPECT_FALSE(structure_catalogue_lookup("frac.noBar"));
  EXPECT_EQ(structure_catalogue_lookup("int.doubleStacked")->name, "Double Integral with Stacked Limits");
  EXPECT_EQ(structure_catalogue_lookup("fn.acosh")->name, "Inverse Hyperbolic Cosine Function");
  // In the linear form `&` separates cells and `@` separates rows, so this is two rows of three
  // empty boxes.
  EXPECT_EQ(structure_catalogue_lookup("mat.2x3")->linear, "■(⬚&⬚&⬚@⬚&⬚&⬚)");
}

TEST(EquationInsert, EmptyEquationInAnEmptyParagraphIsDisplayedAndEdited) {
  EqFixture f;
  const JsonValue r = f.ok("insert.equation");
  EXPECT_EQ(r["editing"], true);
  // The paragraph holds nothing else, so the equation becomes a displayed one; beside text it
  // stays inline, as the next test shows.
  EXPECT_EQ(r["display"], true);
  EXPECT_EQ(r["pos"], J(R"({"path": [], "off": 0})"));
  ASSERT_TRUE(f.eq());
  EXPECT_TRUE(f.eq()->math.empty());
  // While editing, the selection rests in front of the equation object; the caret inside the tree
  // is tracked separately.
  EXPECT_EQ(f.s.selection(), Selection::collapsed_at(Pos::body_start_of_block(0, 0)));
}

TEST(EquationInsert, SelectedTextBecomesTheEquation) {
  EqFixture f("see x^2 here");
  // Bytes 4 to 7 of "see x^2 here" are exactly "x^2".
  f.s.state().selection = Selection{Pos::body_start_of_block(0, 4), Pos::body_start_of_block(0, 7)};
  const JsonValue r = f.ok("insert.equation");
  EXPECT_EQ(r["display"], false);
  EXPECT_EQ(f.linear(), "x^2");
  ASSERT_EQ(f.eq()->math.size(), 1u);
  EXPECT_EQ(f.eq()->math[0].kind(), MNodeKind::script);
  // The object character replaces the selected text, leaving the spaces on both sides alone.
  EXPECT_EQ(f.para().text, "see \uFFFC here");
}

TEST(EquationInsert, BuiltinsAndCatalogueIds) {
  EqFixture f("ab", 1);
  // Builtin names are matched with case, like catalogue ids, and a failed lookup must leave the
  // paragraph without an equation.
  EXPECT_EQ(f.fails("insert.equation", R"({"builtin": "Euler"})"), "bad parameters: unknown equation");
  EXPECT_EQ(f.fails("insert.equation", R"({"id": "frac.noBar"})"), "bad parameters: unknown equation");
  EXPECT_FALSE(f.eq());
  const JsonValue r = f.ok("insert.equation", R"({"builtin": "euler", "edit": false})");
  EXPECT_FALSE(r.contains("editing"));
  EXPECT_FALSE(f.s.equation_edit());
  // The object sits at byte 1 and is 3 bytes long, so a caret placed after it is at 1 + 3 = 4.
  EXPECT_EQ(f.s.selection().focus.off, 4u);
  EXPECT_EQ(f.eq()->math, math_parse_linear("e^(iπ)+1=0"));

  EqFixture g;
  const JsonValue edited = g.ok("insert.equation", R"({"id": "frac.stacked"})");
  // Each path step is a pair of node index and argument index: [0, 0] is argument 0, the
  // numerator, of node 0. A template with empty boxes opens with the caret in the first one.
  EXPECT_EQ(edited["pos"], J(R"({"path": [[0, 0]], "off": 0})")) << "starts in the numerator";
}

TEST(EquationEdit, FindsTheEquationAroundTheCaret) {
  EqFixture f("a");
  f.ok("insert.equation", R"({"linear": "x/y", "edit": false})");
  const std::uint64_t at = 0;
  struct Case {
    const char* name;
    Selection sel;
  };
  // The two edges of the 3-byte object. A caret at either edge counts as being at the equation.
  const Pos before = Pos::body_start_of_block(0, at), after = Pos::body_start_of_block(0, at + 3);
  for (const Case& c : {Case{"caret before", Selection::collapsed_at(before)}, Case{"caret after", Selection::collapsed_at(after)},
                        Case{"covering it", Selection{before, after}}, Case{"covering backwards", Selection{after, before}}}) {
    SCOPED_TRACE(c.name);
    // Leaves editing left over from the previous case, so that each one really starts from the
    // selection alone.
    f.s.state().equation_edit.reset();
    f.s.state().selection = c.sel;
    const JsonValue r = f.ok("equation.edit");
    EXPECT_EQ(r["pos"], J(R"({"path": [], "off": 1})")) << "the end of the equation";
    // `equation_edit` holds the position of the object itself, whichever side the caret came from.
    EXPECT_EQ(*f.s.equation_edit(), before);
  }
  f.s.state().equation_edit.reset();
  // Offset 4 lies beyond the "a" that follows the equation (3 + 1), so the caret no longer touches
  // it.
  f.s.state().selection = Selection::collapsed_at(Pos::body_start_of_block(0, at + 4));
  EXPECT_EQ(f.fails("equation.edit"), "not available: equation.edit: no equation at the caret");

  f.s.state().selection = Selection::collapsed_at(before);
  // A `pos` that isn't a position object is ignored, and the caret goes to the end as if none were
  // given.
  EXPECT_EQ(f.ok("equation.edit", R"({"pos": "x"})")["pos"], J(R"({"path": [], "off": 1})"));
  // [0, 1] resolves to the denominator of the fraction, but [5, 0] names a node that "y" doesn't
  // have, so it is dropped. Offset 9 is then clamped to 1, the length of "y".
  EXPECT_EQ(f.ok("equation.edit", R"({"pos": {"path": [[0, 1], [5, 0]], "off": 9}})")["pos"],
            J(R"({"path": [[0, 1]], "off": 1})"))
      << "the path stops where it no longer resolves";
}

TEST(EquationEdit, LeavingPutsTheCaretBesideTheEquation) {
  EqFixture f("q");
  f.ok("insert.equation", R"({"linear": "x"})");
  // `before` counts only as a boolean: the number 1 is not taken as true, so the caret lands after
  // the object, at byte 3.
  EXPECT_EQ(f.ok("equation.exit", R"({"before": 1})")["focus"]["off"], 3);
  EXPECT_FALSE(f.s.equation_edit());
  EXPECT_EQ(f.fails("equation.exit"), "not available: equation.exit: not editing an equation");
  f.ok("equation.edit");
  EXPECT_EQ(f.ok("equation.exit", R"({"before": true})")["focus"]["off"], 0);

  f.ok("equation.edit");
  // The selection was at 0 when editing began, yet the text goes in after the object: leaving for
  // a text command puts the caret behind the equation.
  f.ok("text.insert", R"({"text": "z"})");
  EXPECT_FALSE(f.s.equation_edit());
  EXPECT_EQ(f.para().text, "\uFFFCzq") << "typing outside an equation leaves it first";
  EXPECT_EQ(f.linear(), "x");
}

TEST(EquationEdit, TheCaretFollowsTheEquationThroughUndo) {
  EqFixture f;
  f.ok("insert.equation");
  f.ok("equation.type", R"({"text": "abc"})");
  EXPECT_EQ(f.pos()["off"], 3);
  // The three letters were typed by one command and go in one step. Undo keeps the editing mode,
  // and the caret, at 3 before, must be pulled back to 0 because the restored tree is empty.
  f.ok("edit.undo");
  ASSERT_TRUE(f.s.equation_edit());
  EXPECT_EQ(f.linear(), "");
  EXPECT_EQ(f.ok("equation.get")["pos"], J(R"({"path": [], "off": 0})")) << "the caret is kept inside the tree";
}

// Typing joins the step before it only where the caret stayed: entering an
// equation (the caller having put the selection at it already, as a click
// does) or moving inside it starts a new step.
TEST(EquationEdit, TypingAfterTheCaretMovedIntoOrInsideAnEquationIsItsOwnStep) {
  struct Case {
    const char* name;
    bool type_in_equation_first;  // typed in the equation, not in the text, before
    const char* between;          // the command run between the two typings
    const char* args;
    std::size_t steps;            // undo steps the second typing adds
  };
  // The expected count is 0 when the caret didn't actually move, even if a command ran: clicking
  // at offset 2 of "ab", where the caret already is, must not split the typing.
  for (const Case& c : {Case{"a click into the equation", false, "equation.edit", R"({"pos": {"path": [], "off": 1}})", 1},
                        Case{"a move inside it", true, "equation.move", R"({"dir": "left"})", 1},
                        Case{"a click at the caret where it is", true, "equation.edit", R"({"pos": {"path": [], "off": 2}})", 0},
                        Case{"nothing", true, nullptr, nullptr, 0}}) {
    SCOPED_TRACE(c.name);
    EqFixture f("xy", 2);
    f.ok("insert.equation", R"({"linear": "a", "edit": false})");
    f.s.state().selection = Selection::collapsed_at(Pos::body_start_of_block(0, 0));
    // Leaves a text typing step on top of the undo stack, the one that typing in the equation
    // could wrongly join in the first case.
    f.ok("text.insert", R"({"text": "q"})");
    // "qxy" now comes before the equation, so the object is at byte 3.
    const Pos object = Pos::body_start_of_block(0, 3);
    f.s.state().selection = Selection::collapsed_at(object);
    if (c.type_in_equation_first) {
      f.ok("equation.edit", R"({"pos": {"path": [], "off": 1}})");
      f.ok("equation.type", R"({"text": "b"})");
    }
    // Taken before the command in between, so a step added by that command itself would be counted
    // too.
    const std::size_t steps = f.s.undo().size();
    if (c.between) f.ok(c.between, c.args);
    ASSERT_TRUE(f.s.equation_edit());
    f.ok("equation.type", R"({"text": "c"})");
    EXPECT_EQ(f.s.undo().size(), steps + c.steps);
  }
}

TEST(EquationEdit, AFailingCommandThatWouldLeaveKeepsTheEditing) {
  EqFixture f("ab", 1);
  f.ok("insert.equation", R"({"linear": "x"})");
  const Selection before = f.s.selection();
  // The exact error text is left open; "(succeeded)" is what `fails` gives for a command that went
  // through.
  EXPECT_NE(f.fails("caret.set", R"({"text": "\t"})"), "(succeeded)");
  EXPECT_TRUE(f.s.equation_edit());
  // The command is refused before editing is given up, so the selection must not have moved to the
  // equation's edge either.
  EXPECT_EQ(f.s.selection(), before);
}

TEST(EquationTyping, BuildUpTriggers) {
  struct Case {
    const char* typed;
    std::string linear;
    std::size_t top_nodes;
  };
  // A space that builds something up is consumed: "a/b " becomes one fraction. An operator also
  // triggers the build but stays, so "a/b=" is a fraction plus a run. In "x y" there is nothing to
  // build and the space is kept. The last case gives script, "+", script, "=", script: 5 nodes.
  for (const Case& c : {Case{"a/b ", "a/b", 1}, Case{"a/b=", "a/b=", 2}, Case{"\\alpha ", "α", 1},
                        Case{"x y", "x y", 1}, Case{"a^2+b^2=c^2 ", "a^2+b^2=c^2", 5}}) {
    SCOPED_TRACE(c.typed);
    EqFixture f;
    f.ok("insert.equation");
    f.ok("equation.type", JsonValue{{"text", c.typed}}.dump());
    EXPECT_EQ(f.linear(), c.linear);
    EXPECT_EQ(f.eq()->math.size(), c.top_nodes);
  }
  EqFixture f;
  f.ok("insert.equation");
  f.ok("equation.type", R"({"text": "a/b "})");
  ASSERT_EQ(f.eq()->math.size(), 1u);
  EXPECT_EQ(f.eq()->math[0].kind(), MNodeKind::frac);
  EXPECT_EQ(f.fails("equation.type", R"({"text": 5})"), "bad parameters: `text` (string) is required");
}

TEST(EquationTyping, NormalTextAndTheLinearFormInsertAsTyped) {
  EqFixture f;
  f.ok("insert.equation");
  EXPECT_EQ(f.ok("equation.normalText")["normalText"], true);
  // The trailing space would normally turn this into a fraction; in normal text it stays a plain
  // character.
  f.ok("equation.type", R"({"text": "a/b "})");
  EXPECT_EQ(f.linear(), "a/b ");
  // The cast is there because for_each_run hands out mutable runs; the callback only reads them.
  Math::for_each_run(const_cast<MList&>(f.eq()->math), [](MRun& r) { EXPECT_TRUE(r.nor) << r.text; });
  EXPECT_EQ(f.ok("equation.normalText")["normalText"], false) << "toggled back";

  EqFixture g;
  g.ok("insert.equation", R"({"linear": "x"})");
  g.ok("equation.convert", R"({"to": "LINEAR"})");
  ASSERT_TRUE(g.eq()->linear_form);
  g.ok("equation.type", R"({"text": "+a/b "})");
  EXPECT_EQ(g.linear(), "x+a/b ");
  // Literal runs are what keeps the typed "/" and space from being built up while the equation is
  // in its linear form.
  for (const MNode& n : g.eq()->math) EXPECT_TRUE(n.run() && n.run()->lit);
  g.ok("equation.enter");
  EXPECT_FALSE(g.s.equation_edit()) << "enter in the linear form always leaves";
  EXPECT_EQ(g.s.document().body_paragraph_count(), 2u);
}

TEST(EquationTyping, LongTextsAreCutInTheProfessionalFormOnly) {
  const std::string text(10001, 'x');
  EqFixture f;
  f.ok("insert.equation");
  f.ok("equation.type", JsonValue{{"text", text}}.dump());
  // The text is ASCII, so bytes and characters agree here. The professional form keeps the first
  // 10000 characters, while the linear form below takes all 10001.
  EXPECT_EQ(f.linear().size(), 10000u);

  EqFixture g;
  g.ok("insert.equation");
  g.ok("equation.convert", R"({"to": "linear"})");
  g.ok("equation.type", JsonValue{{"text", text}}.dump());
  EXPECT_EQ(g.linear().size(), 10001u);
}

TEST(EquationMove, DirectionsAndEdges) {
  EqFixture f;
  f.ok("insert.equation", R"({"linear": "ab"})");
  // Direction names are case-sensitive, and an unknown one is an error rather than a default.
  EXPECT_EQ(f.fails("equation.move", R"({"dir": "Left"})"), "bad parameters: unknown direction Left");
  EXPECT_EQ(f.ok("equation.move", R"({"dir": "home"})")["pos"]["off"], 0);
  EXPECT_EQ(f.ok("equation.move")["pos"]["off"], 1) << "no dir moves right";
  EXPECT_EQ(f.ok("equation.move", R"({"dir": "next"})")["pos"]["off"], 1) << "no empty argument keeps the caret";
  f.ok("equation.move", R"({"dir": "home"})");
  // Moving past the first position leaves the equation, and the result then carries a document
  // `focus` instead of a `pos` in the tree.
  const JsonValue out = f.ok("equation.move", R"({"dir": "left"})");
  EXPECT_FALSE(f.s.equation_edit());
  EXPECT_EQ(out["focus"]["off"], 0);

  // Without a `pos` the caret goes to the end, so a single move to the right is enough to step
  // out, to byte 3.
  f.ok("equation.edit");
  const JsonValue right = f.ok("equation.move", R"({"dir": "right"})");
  EXPECT_FALSE(f.s.equation_edit());
  EXPECT_EQ(right["focus"]["off"], 3);
}

TEST(EquationMove, MovingAwayBuildsUpAsItsOwnUndoStep) {
  EqFixture f;
  f.ok("insert.equation");
  f.ok("equation.type", R"({"text": "a/b"})");
  const std::size_t steps = f.s.undo().size();
  f.ok("equation.move", R"({"dir": "left"})");
  ASSERT_EQ(f.eq()->math.size(), 1u);
  EXPECT_EQ(f.eq()->math[0].kind(), MNodeKind::frac);
  // Typing alone left "a/b" as plain text since nothing triggered a build. The build gets its own
  // step so that one undo brings back the typed text without losing it.
  EXPECT_EQ(f.s.undo().size(), steps + 1);
  EXPECT_EQ(f.s.undo().back()->label, "Build Up");
  f.ok("edit.undo");
  EXPECT_EQ(f.linear(), "a/b");
  EXPECT_NE(f.eq()->math[0].kind(), MNodeKind::frac);
}

TEST(EquationDelete, EmptyEquationGoesAway) {
  EqFixture f("ab", 1);
  f.ok("insert.equation", R"({"linear": "x"})");
  f.ok("equation.move", R"({"dir": "end"})");
  f.ok("equation.backspace");
  // Backspace removes the contents but not the object; it takes one more delete in the empty
  // equation to remove that and end editing.
  EXPECT_TRUE(f.s.equation_edit()) << "the equation is empty but still there";
  EXPECT_EQ(f.linear(), "");
  const JsonValue r = f.ok("equation.delete");
  EXPECT_FALSE(f.s.equation_edit());
  EXPECT_EQ(f.para().text, "ab");
  EXPECT_EQ(r["focus"]["off"], 1);
}

TEST(EquationEnter, NumbersOrLeaves) {
  EqFixture f;
  f.ok("insert.equation", R"({"linear": "x"})");
  // With no "#" in the equation, enter leaves it and starts a new paragraph, block 1.
  const JsonValue out = f.ok("equation.enter");
  EXPECT_FALSE(f.s.equation_edit());
  EXPECT_EQ(f.s.document().body_paragraph_count(), 2u);
  EXPECT_EQ(out["focus"]["path"], J("[1]"));

  EqFixture g;
  g.ok("insert.equation");
  g.ok("equation.type", R"j({"text": "E=mc^2#(1)"})j");
  // "#" marks what follows as the equation number, so enter builds a one-node equation array and
  // stays inside, with the caret after the array.
  const JsonValue r = g.ok("equation.enter");
  EXPECT_TRUE(g.s.equation_edit());
  ASSERT_EQ(g.eq()->math.size(), 1u);
  EXPECT_EQ(g.eq()->math[0].kind(), MNodeKind::eqArr);
  EXPECT_EQ(r["pos"], J(R"({"path": [], "off": 1})"));
}

TEST(EquationStructures, InsertingInsideAndOutsideAnEquation) {
  EqFixture f;
  f.ok("insert.equation", R"({"linear": "x"})");
  // An id that the catalogue doesn't know is treated like a missing one, hence the general
  // message.
  EXPECT_EQ(f.fails("equation.insertStructure", R"({"id": "frac.noBar"})"),
            "bad parameters: give an id, linear or latex");
  f.ok("equation.insertStructure", R"({"id": "int.stacked"})");
  const MNode::Nary* nary = nullptr;
  for (const MNode& n : f.eq()->math)
    if (auto* a = n.as<MNode::Nary>()) nary = a;
  ASSERT_TRUE(nary);
  // The stacked template has to carry its limits above and below the sign, not beside it.
  EXPECT_EQ(nary->lim_loc, LimLoc::undOvr);
  EXPECT_EQ(f.pos()["path"].size(), 1u) << "the caret goes into the first empty argument";

  EqFixture g;
  g.ok("insert.equation", R"({"linear": "x"})");
  g.ok("equation.convert", R"({"to": "linear"})");
  g.ok("equation.insertStructure", R"({"id": "frac.stacked"})");
  for (const MNode& n : g.eq()->math) EXPECT_TRUE(n.run() && n.run()->lit) << "text, not a fraction";
  // The expected text is run through the parser and back, so the test doesn't depend on how the
  // linear form writes empty boxes.
  EXPECT_EQ(g.linear(), "x" + math_to_linear(math_parse_linear("⬚/⬚")));

  EqFixture h("ab", 1);
  EXPECT_EQ(h.fails("equation.insertSymbol", R"({"char": ""})"), "bad parameters: empty char");
  // There is no equation yet: inserting a symbol outside one creates it and starts editing. "∞" is
  // 3 bytes in UTF-8, but the caret in the tree is at 1.
  const JsonValue r = h.ok("equation.insertSymbol", R"({"char": "∞"})");
  EXPECT_EQ(h.linear(), "∞");
  EXPECT_EQ(r["pos"], J(R"({"path": [], "off": 1})"));
}

TEST(EquationStructureActions, ListAndApply) {
  EqFixture f;
  f.ok("insert.equation", R"({"id": "frac.stacked"})");
  const JsonValue list = f.ok("equation.structureActions")["actions"];
  std::vector<std::string> ids;
  for (const JsonValue& a : list) {
    ids.push_back(a["action"]);
    EXPECT_EQ(a["level"], 0);
  }
  // The fraction's present kind, with a bar, isn't offered, which is also why applying `frac.bar`
  // fails below.
  EXPECT_EQ(ids, (std::vector<std::string>{"frac.skewed", "frac.linear", "frac.noBar", "remove"}));
  EXPECT_EQ(list.back()["label"], "Remove Fraction");
  EXPECT_EQ(f.fails("equation.structure", R"({"action": "frac.bar"})"), "bad parameters: frac.bar doesn't apply here");
  // A level that is out of range doesn't fail; with one structure around the caret the action
  // still reaches that fraction.
  f.ok("equation.structure", R"({"action": "frac.skewed", "level": -3})");
  EXPECT_EQ(f.eq()->math[0].as<MNode::Frac>()->kind, FracKind::skewed);

  EqFixture g;
  g.ok("insert.equation", R"j({"linear": "√(a/b)"})j");
  // Argument 1 of the radical is its radicand; inside it, [0, 0] is the fraction's numerator.
  g.ok("equation.edit", R"({"pos": {"path": [[0, 1], [0, 0]], "off": 0}})");
  const JsonValue nested = g.ok("equation.structureActions")["actions"];
  ASSERT_GE(nested.size(), 2u);
  // Actions run from the innermost structure outwards, and level counts from the outside: the
  // fraction is 1, the radical around it 0.
  EXPECT_EQ(nested[0]["level"], 1);
  EXPECT_EQ(nested.back()["level"], 0);
  EXPECT_EQ(nested.back()["label"], "Remove Radical");
}

TEST(EquationConvert, FormsAndTheWholeDocument) {
  EqFixture f;
  f.ok("insert.equation", R"({"linear": "a/b"})");
  f.ok("equation.convert", R"({"to": "Linear form"})");
  EXPECT_FALSE(f.eq()->linear_form) << "only \"linear\" in any case converts to the linear form";
  f.ok("equation.convert", R"({"to": "LINEAR"})");
  ASSERT_TRUE(f.eq()->linear_form);
  ASSERT_EQ(f.eq()->math.size(), 1u);
  EXPECT_EQ(f.eq()->math[0].run()->text, "a/b");
  // Converting replaces the tree, so the caret is moved to a place that exists in the new one:
  // after the three characters of "a/b".
  EXPECT_EQ(f.pos()["off"], 3);
  f.ok("equation.convert");
  EXPECT_FALSE(f.eq()->linear_form);
  EXPECT_EQ(f.eq()->math[0].kind(), MNodeKind::frac);

  // The input format decides both how the linear form is written and how it is read back.
  // Converting back under another format would misread "\\frac{a}{b}".
  f.ok("equation.inputFormat", R"({"format": "LaTeX"})");
  f.ok("equation.convert", R"({"to": "linear"})");
  EXPECT_EQ(f.eq()->math[0].run()->text, "\\frac{a}{b}");
  f.ok("equation.convert");
  EXPECT_EQ(f.eq()->math[0].kind(), MNodeKind::frac) << "read back as LaTeX";

  // Three equations: two in the body (one already linear), one in a header.
  f.ok("equation.exit");
  f.ok("insert.equation", R"({"linear": "y", "edit": false})");
  auto header = f.s.state().document.add_part(PartKind::header, BlockList{Block::shared(Paragraph::from_text("", {}))});
  ASSERT_TRUE(header);
  // Inserted directly into the header part, where no command has put the selection, to show that
  // `all` also reaches equations outside the body.
  ASSERT_TRUE(f.s.state().document.insert_object(Pos{StoryRef::of_part(*header), {0}, 0},
                                         InlineObject(InlineObject::Equation{"z", false, math_parse_linear("z")}),
                                         CharProps{}));
  EXPECT_EQ(f.ok("equation.convert", R"({"to": "linear", "all": true})")["converted"], 3);
  // Unknown and missing formats fall back to "unicode" instead of failing or keeping the LaTeX
  // setting made above.
  EXPECT_EQ(f.ok("equation.inputFormat", R"({"format": "tex"})")["format"], "unicode");
  EXPECT_EQ(f.ok("equation.inputFormat")["format"], "unicode");
}

TEST(EquationProperties, DisplayJustifyNumberSetGet) {
  EqFixture f("ab", 1);
  f.ok("insert.equation", R"({"linear": "a+b", "edit": false})");
  EXPECT_EQ(f.s.selection().focus.off, 4u);
  const JsonValue info = f.ok("equation.get");
  EXPECT_EQ(info["editing"], false);
  // There is no caret inside the tree while the equation isn't being edited; `at` still tells
  // where the object is.
  EXPECT_TRUE(info["pos"].is_null());
  EXPECT_EQ(info["latex"], "a+b");
  EXPECT_EQ(info["at"]["off"], 1);

  // Justification names are matched with case: "Left" is unknown and gives centerGroup. Justifying
  // also turns an inline equation into a displayed one.
  f.ok("equation.justify", R"({"jc": "Left"})");
  EXPECT_EQ(f.eq()->jc, MathJc::centerGroup);
  EXPECT_TRUE(f.eq()->display);
  f.ok("equation.justify", R"({"jc": "right"})");
  EXPECT_EQ(f.eq()->jc, MathJc::right);
  f.ok("equation.display");
  EXPECT_FALSE(f.eq()->display);

  // Without a `value` the command toggles. Numbering wraps the equation in a one-row array ending
  // in "#" and displays it, undoing the inline setting made just before.
  f.ok("equation.number");
  ASSERT_EQ(f.eq()->math.size(), 1u);
  const auto* arr = f.eq()->math[0].as<MNode::EqArr>();
  ASSERT_TRUE(arr);
  ASSERT_EQ(arr->rows.size(), 1u);
  EXPECT_EQ(arr->rows[0].back().run()->text, "#");
  EXPECT_TRUE(f.eq()->display);
  const MList numbered = f.eq()->math;
  // An explicit `true` sets rather than toggles, so repeating it must not wrap the array a second
  // time.
  f.ok("equation.number", R"({"value": true})");
  EXPECT_EQ(f.eq()->math, numbered) << "already numbered";
  f.ok("equation.number");
  EXPECT_EQ(f.linear(), "a+b");

  // Unlike inserting, setting doesn't accept an id, and the existing equation stays as it was.
  EXPECT_EQ(f.fails("equation.set", R"({"id": "nothing"})"), "bad parameters: give linear or latex");
  EXPECT_EQ(f.linear(), "a+b") << "a failure changes nothing";
  f.ok("equation.set", R"({"latex": "\\sqrt{x}"})");
  EXPECT_EQ(f.eq()->math[0].kind(), MNodeKind::rad);
  EXPECT_EQ(f.linear(), "√x");

  // "a", the 3-byte object and "b" make 5 bytes. At 5 the caret is past the "b"; at 4 it would
  // still touch the equation.
  f.s.state().selection = Selection::collapsed_at(Pos::body_start_of_block(0, 5));
  for (const char* id : {"equation.display", "equation.justify", "equation.number", "equation.set", "equation.get"}) {
    EXPECT_EQ(f.fails(id), std::string("not available: ") + id + ": no equation at the caret");
  }
  // These commands work on a caret inside the tree, so they report the missing editing mode rather
  // than a missing equation.
  for (const char* id : {"equation.type", "equation.move", "equation.backspace", "equation.enter", "equation.structure"}) {
    EXPECT_EQ(f.fails(id), std::string("not available: ") + id + ": not editing an equation");
  }
}

TEST(EquationFile, TypedEquationSurvivesDocx) {
  EqFixture f;
  f.ok("insert.equation");
  f.ok("equation.type", R"({"text": "a^2+b^2=c^2"})");
  // Typing ended without a trigger, so the text is still unbuilt. The first enter builds it up and
  // stays; leaving would take another one.
  f.ok("equation.enter");
  ASSERT_TRUE(f.s.equation_edit()) << "building up keeps the caret in the equation";
  EXPECT_EQ(f.linear(), "a^2+b^2=c^2");
  const MList built = f.eq()->math;
  EXPECT_EQ(built.size(), 5u);
  EXPECT_EQ(built[0].kind(), MNodeKind::script);
  auto bytes = write_docx(f.s.document(), DocxKind::Docx);
  ASSERT_TRUE(bytes);
  auto back = open_docx(*bytes);
  ASSERT_TRUE(back);
  const Paragraph* p = back->paragraph_at(Pos::body_start_of_block(0, 0));
  ASSERT_TRUE(p);
  const InlineObject* obj = p->object_at(0);
  ASSERT_TRUE(obj && obj->as<InlineObject::Equation>());
  // Compares the whole tree, not just the linear text, since different trees could read the same
  // in linear form.
  EXPECT_EQ(obj->as<InlineObject::Equation>()->math, built);
  EXPECT_EQ(obj->as<InlineObject::Equation>()->linear, "a^2+b^2=c^2");
}

}  // namespace
}  // namespace tavix::word
