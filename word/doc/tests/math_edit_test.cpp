/*
 * Exercises caret movement, editing, structure actions and automatic build-up on equation trees
 * held in memory. A caret is a path of steps, each a node index and an argument index, plus an
 * offset into the list reached, where a character of a run and a whole structure each count as
 * one. The tests build a small tree, call one operation, then compare the returned caret and the
 * dump of the tree. Edits change the tree in place and return the new caret, so a sequence must
 * pass each result on to the next call.
 */
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/doc/math_edit.h"
#include "word/doc/math_linear.h"
#include "word/doc/tests/math_dump.h"

namespace tavix::word {
namespace {

using testing_dump::dump;

MNode run(const char* t) { return MRun::make(t); }
// The kind is left at its default, which dumps as "bar".
MNode frac(MList num, MList den) {
  MNode::Frac f;
  f.num = std::move(num);
  f.den = std::move(den);
  return f;
}
MathPos at(std::vector<MathStep> path, std::uint32_t off) { return MathPos{std::move(path), off}; }

// Types `typed` into the empty equation `root` and runs `edit` at the caret
// after it. With `tree` null the edit must refuse and change nothing; else it
// must act and leave the equation reading `tree`. The caret the edit gave,
// none where it refused.
template <class Edit>
std::optional<MathPos> edit_after_typing(MList& root, const char* typed, const char* tree, Edit edit) {
  // The empty position is the start of the equation, and the last argument asks for math text
  // rather than normal text.
  const MathPos p = math_insert_text(root, {}, typed, false);
  const std::string before = dump(root);
  std::optional<MathPos> r = edit(root, p);
  if (!tree) {
    EXPECT_FALSE(r);
    EXPECT_EQ(dump(root), before);
    return std::nullopt;
  }
  // This check does not end the function, so the result can still be empty after a failure.
  // Callers test it before use.
  EXPECT_TRUE(r);
  EXPECT_EQ(dump(root), tree);
  return r;
}

TEST(MathPositions, ResolveAgainstAChangedTree) {
  // The caret length is 2 for "ab", 1 for the fraction and 1 for "c". In paths, argument 0 of a
  // fraction is the numerator and 1 the denominator.
  MList root = {run("ab"), frac({run("x")}, {run("yz")}), run("c")};
  EXPECT_EQ(math_caret_len(root), 4u);
  std::vector<MathStep> deep(70, MathStep{0, 0});
  // The first parameter only labels the row. A path that no longer fits is cut at the bad step: a
  // missing node gives the end of the list, 4, while a node without that argument gives the place
  // before it, 0 for the run and 2 for the fraction.
  expect_calls<const char*, MathPos, MathPos>(
      [&](const char*, const MathPos& in) { return math_resolve_pos(root, in); }, {
      {"valid", at({{1, 1}}, 1), at({{1, 1}}, 1)},
      {"offset past the end", at({{1, 1}}, 9), at({{1, 1}}, 2)},
      {"removed node", at({{5, 0}}, 0), at({}, 4)},
      {"run has no argument", at({{0, 0}}, 0), at({}, 0)},
      {"missing argument", at({{1, 2}}, 0), at({}, 2)},
      {"root offset", at({}, 99), at({}, 4)},
  });

  // A path of 70 steps through 70 nested boxes keeps its first 64.
  MNode n = run("x");
  // Each round moves the tree so far into a new box, so the run ends up 70 levels down.
  for (int i = 0; i < 70; ++i) {
    MNode::Boxed b;
    b.e.push_back(std::move(n));
    n = std::move(b);
  }
  MList nested = {n};
  MathPos r = math_resolve_pos(nested, MathPos{deep, 5});
  EXPECT_EQ(r.path.size(), 64u);
  // The list at level 64 holds one box and is one unit long, so offset 5 is brought back to 1.
  EXPECT_EQ(r.off, 1u);
}

TEST(MathCaret, MovesThroughStructures) {
  MNode::Script pre;
  pre.kind = ScriptKind::pre;
  pre.base = {run("b")};
  pre.sub = {run("s")};
  pre.sup = {run("p")};
  MNode::Rad rad;
  // The degree is argument 0 and the radicand 1. As the degree is hidden, the walk below must go
  // straight to argument 1.
  rad.deg_hide = true;
  rad.deg = {run("9")};
  rad.e = {run("r")};
  MList root = {run("a"), pre, rad};
  // Right from the start: a, then into the prescript's sub first.
  MathPos p{};
  std::vector<MathPos> seen;
  // The bound of 20, above the 11 stops expected, keeps a move that never reports the end from
  // looping forever.
  for (int i = 0; i < 20; ++i) {
    auto next = math_move_right(root, p);
    if (!next) break;
    p = *next;
    seen.push_back(p);
  }
  std::vector<MathPos> want = {
      at({}, 1),         at({{1, 1}}, 0), at({{1, 1}}, 1), at({{1, 2}}, 0), at({{1, 2}}, 1), at({{1, 0}}, 0),
      at({{1, 0}}, 1),   at({}, 2),       at({{2, 1}}, 0), at({{2, 1}}, 1), at({}, 3),
  };
  EXPECT_EQ(seen, want);
  EXPECT_FALSE(math_move_right(root, at({}, 3)));
  EXPECT_FALSE(math_move_left(root, at({}, 0)));
  // Left walks the same stops backwards.
  std::vector<MathPos> back;
  p = at({}, 3);
  for (int i = 0; i < 20; ++i) {
    auto prev = math_move_left(root, p);
    if (!prev) break;
    p = *prev;
    back.push_back(p);
  }
  // The walk back starts on the last stop, so that one is dropped, and the initial position, which
  // the walk to the right did not record, is added.
  std::vector<MathPos> rev(want.rbegin() + 1, want.rend());
  rev.push_back(at({}, 0));
  EXPECT_EQ(back, rev);
  // From the end of a hidden argument, right leaves the structure.
  EXPECT_EQ(math_move_right(root, at({{2, 0}}, 1)), at({}, 3));
}

TEST(MathCaret, VerticalMoves) {
  MNode::Matrix m;
  // Cells are numbered row by row over the real row lengths: row 0 has cells 0 to 2, and the
  // single cell of row 1 is 3.
  m.rows = {{{run("aaa")}, {run("b")}, {run("c")}}, {{run("dd")}}};
  MNode::Script sup;
  sup.base = {run("x")};
  sup.sup = {run("2")};
  MList root = {frac({m}, {run("den")}), sup};
  // Up from cell 2 of row 0 into the shorter row 1? Row 1 is below: down.
  EXPECT_EQ(math_move_vertical(root, at({{0, 0}, {0, 2}}, 1), false), at({{0, 0}, {0, 3}}, 1));
  // The offset is kept where it fits: 3 in "aaa" becomes 2, the end of "dd".
  EXPECT_EQ(math_move_vertical(root, at({{0, 0}, {0, 0}}, 3), false), at({{0, 0}, {0, 3}}, 2));
  // Up from row 0: the matrix allows none, the fraction neither (in num).
  EXPECT_EQ(math_move_vertical(root, at({{0, 0}, {0, 0}}, 1), true), std::nullopt);
  // Down from row 1: the matrix has no row 2; the fraction moves to den's end.
  EXPECT_EQ(math_move_vertical(root, at({{0, 0}, {0, 3}}, 0), false), at({{0, 1}}, 3));
  // A sup script allows no move down, up goes to the exponent.
  EXPECT_EQ(math_move_vertical(root, at({{1, 0}}, 1), false), std::nullopt);
  // Argument 2 is the superscript, and the caret enters at its end.
  EXPECT_EQ(math_move_vertical(root, at({{1, 0}}, 1), true), at({{1, 2}}, 1));
}

TEST(MathCaret, HomeEndAndPlaceholders) {
  MList root = {run("a"), frac({run("x")}, {}), frac({}, {run("y")})};
  EXPECT_EQ(math_move_home_end(root, at({{1, 0}}, 1), false), at({{1, 0}}, 0));
  // A second press at the start of an argument goes to the start of the enclosing list, 0, not to
  // the place before the fraction, 1. End works the same way and gives 3.
  EXPECT_EQ(math_move_home_end(root, at({{1, 0}}, 0), false), at({}, 0));
  EXPECT_EQ(math_move_home_end(root, at({}, 0), false), at({}, 0));
  EXPECT_EQ(math_move_home_end(root, at({{1, 0}}, 0), true), at({{1, 0}}, 1));
  EXPECT_EQ(math_move_home_end(root, at({{1, 0}}, 1), true), at({}, 3));

  // Placeholders are empty arguments, here the first denominator and the second numerator. The
  // search follows tree order and wraps at both ends.
  EXPECT_EQ(math_next_placeholder(root, at({}, 0), true), at({{1, 1}}, 0));
  EXPECT_EQ(math_next_placeholder(root, at({{1, 1}}, 0), true), at({{2, 0}}, 0));
  EXPECT_EQ(math_next_placeholder(root, at({{2, 0}}, 0), true), at({{1, 1}}, 0));  // wraps
  EXPECT_EQ(math_next_placeholder(root, at({}, 0), false), at({{2, 0}}, 0));
  MList single = {frac({run("x")}, {})};
  // The sole placeholder is its own successor, so the result is the current position and not an
  // empty one.
  EXPECT_EQ(math_next_placeholder(single, at({{0, 1}}, 0), true), at({{0, 1}}, 0));
  MList none = {frac({run("x")}, {run("y")})};
  EXPECT_EQ(math_next_placeholder(none, at({}, 0), true), std::nullopt);
  EXPECT_EQ(math_next_placeholder(none, at({}, 0), false), std::nullopt);

  // The root list counts as a slot, plus two for each fraction.
  EXPECT_EQ(math_list_slots(root).size(), 5u);
  // Slots stop at 10,001 entries.
  MNode::Matrix big;
  // 200 rows of 60 make 12,000 cells, well past the cap.
  big.rows.assign(200, std::vector<MList>(60));
  EXPECT_EQ(math_list_slots({big}).size(), kMathMaxSlots);
  // The index passed in, 4, becomes the node of the first step. The numerator is filled, so the
  // path runs through the denominator to the empty one inside it.
  EXPECT_EQ(math_first_placeholder(frac({run("x")}, {frac({run("a")}, {})}), 4),
            (std::vector<MathStep>{{4, 1}, {0, 1}}));
}

TEST(MathCaret, ForEachRunSeesHiddenLists) {
  MNode::Rad rad;
  rad.deg_hide = true;
  rad.deg = {run("9")};
  rad.e = {run("r")};
  std::string all;
  math_for_each_run({run("a"), rad}, [&](const MRun& r) { all += r.text; });
  EXPECT_EQ(all, "a9r");
  MList l = {run("a"), rad};
  // The variant that may change runs also reaches the hidden degree.
  Math::for_each_run(l, [](MRun& r) { r.text += "!"; });
  EXPECT_EQ(dump(l), "['a!',rad:hide(['9!'],['r!'])]");
}

TEST(MathEditing, InsertText) {
  MRun normal = MRun::make("nn");
  normal.nor = true;
  MRun lit = MRun::make("LL");
  lit.lit = true;
  {
    MList root = {normal};
    MathPos p = math_insert_text(root, at({}, 2), "x", false);
    // Math text does not join a normal-text run, even when the caret touches it, so a new run is
    // made.
    EXPECT_EQ(dump(root), "['nn'!nor,'x']");
    EXPECT_EQ(p, at({}, 3));
  }
  {
    MList root = {run("m"), lit};
    math_insert_text(root, at({}, 1), "x", false);
    // Between two runs the text joins the math run on the left, not the literal one on the right.
    EXPECT_EQ(dump(root), "['mx','LL'!lit]");
  }
  {
    MList root = {lit};
    MathPos p = math_insert_text(root, at({}, 1), "x", false);
    // Inside a literal run the insertion splits it, and both halves keep the flag.
    EXPECT_EQ(dump(root), "['L'!lit,'x','L'!lit]");
    EXPECT_EQ(p, at({}, 2));
  }
  {
    MList root = {run("ab")};
    MathPos p = math_insert_text(root, at({}, 1), "\u03B1\u03B2", false);
    EXPECT_EQ(dump(root), "['a\u03B1\u03B2b']");
    // Offsets count characters, not bytes: each Greek letter takes two bytes, yet the caret moves
    // from 1 to 3.
    EXPECT_EQ(p, at({}, 3));
    MathPos q = math_insert_text(root, at({}, 0), "t", true);
    // Normal text gets its own run with both the plain style and the normal flag.
    EXPECT_EQ(dump(root), "['t':p!nor,'a\u03B1\u03B2b']");
    EXPECT_EQ(q, at({}, 1));
  }
}

TEST(MathEditing, InsertNodesPlacesTheCaret) {
  MList root = {run("ab")};
  MathPos p = math_insert_nodes(root, at({}, 1), {frac({}, {})});
  EXPECT_EQ(dump(root), "['a',frac:bar([],[]),'b']");
  // The caret goes into the first empty slot of what was inserted. The second tree has none, so
  // there it lands after the structure, at 2.
  EXPECT_EQ(p, at({{1, 0}}, 0));
  MList root2 = {run("ab")};
  MathPos q = math_insert_nodes(root2, at({}, 1), {frac({run("1")}, {run("2")})});
  EXPECT_EQ(q, at({}, 2));
}

// At the deepest position a caret can reach, an inserted structure's empty
// slot lies beyond it: the caret goes after the structure instead.
TEST(MathEditing, InsertNodesAtTheDepthLimit) {
  MList root;
  MathPos p;
  // Each round puts a fraction into the numerator of the one before and goes a step deeper, until
  // the path reaches its limit. Later rounds insert side by side, and each caret must still
  // resolve to itself.
  for (int i = 0; i < 70; ++i) {
    p = math_insert_nodes(root, p, {frac({}, {})});
    EXPECT_EQ(math_resolve_pos(root, p), p);
  }
  EXPECT_EQ(p.path.size(), kMathMaxPathSteps);
  // At that depth, a structure before or after the caret is stepped over.
  MList& deepest = const_cast<MList&>(*[&] {
    const MList* l = &root;
    for (const auto& s : p.path) l = math_arg((*l)[s.node], s.child);
    return l;
  }());
  deepest = {frac({run("x")}, {run("y")})};
  p.off = 0;
  // Away from the limit both calls would enter the numerator. Here neither may, and neither
  // changes the tree, which the loop below relies on.
  for (auto moved : {math_move_right(root, p), std::optional<MathPos>(math_delete_forward(root, p))}) {
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->path, p.path);
    EXPECT_EQ(moved->off, 1u);
  }
  MathPos after = p;
  after.off = 1;
  for (auto moved : {math_move_left(root, after), std::optional<MathPos>(math_delete_back(root, after))}) {
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, p);
  }
}

TEST(MathEditing, DeleteBackAndForward) {
  {
    MList root = {frac({run("x")}, {run("yz")})};
    // Backspace behind a filled structure deletes nothing at first: it enters the last argument at
    // its end, and the next press removes the "z".
    MathPos p = math_delete_back(root, at({}, 1));
    EXPECT_EQ(p, at({{0, 1}}, 2));
    p = math_delete_back(root, p);
    EXPECT_EQ(dump(root), "[frac:bar(['x'],['y'])]");
    EXPECT_EQ(p, at({{0, 1}}, 1));
  }
  {
    MList root = {run("a"), frac({}, {}), run("b")};
    MathPos p = math_delete_back(root, at({}, 2));
    // An empty structure goes in one press, and the runs on either side join.
    EXPECT_EQ(dump(root), "['ab']");
    EXPECT_EQ(p, at({}, 1));
  }
  {
    MList root = {run("a"), frac({run("x")}, {run("y")})};
    // At the start of the first argument, Backspace dissolves the structure and puts its contents
    // in its place, with the caret before them.
    MathPos p = math_delete_back(root, at({{1, 0}}, 0));
    EXPECT_EQ(dump(root), "['axy']");
    EXPECT_EQ(p, at({}, 1));
  }
  {
    MList root = {frac({run("x")}, {run("y")})};
    // At the start of a later argument the caret just steps back to the end of the one before.
    EXPECT_EQ(math_delete_back(root, at({{0, 1}}, 0)), at({{0, 0}}, 1));
    EXPECT_EQ(dump(root), "[frac:bar(['x'],['y'])]");
  }
  {
    MNode::Rad rad;
    rad.deg_hide = true;
    rad.deg = {run("9")};
    rad.e = {run("r")};
    MList root = {rad};
    // The radicand is argument 1 but the first visible one, so the radical dissolves. The hidden
    // "9" is dropped and does not surface in the text.
    math_delete_back(root, at({{0, 1}}, 0));
    EXPECT_EQ(dump(root), "['r']");
  }
  {
    MList root = {frac({run("x")}, {run("y")}), run("z")};
    // Delete at the end of an argument or before a filled structure only moves the caret. The
    // three calls leave the tree as it was, which the dump confirms.
    EXPECT_EQ(math_delete_forward(root, at({{0, 1}}, 1)), at({}, 1));
    EXPECT_EQ(math_delete_forward(root, at({{0, 0}}, 1)), at({{0, 1}}, 0));
    EXPECT_EQ(math_delete_forward(root, at({}, 0)), at({{0, 0}}, 0));
    EXPECT_EQ(dump(root), "[frac:bar(['x'],['y']),'z']");
  }
  {
    MList root = {run("a"), run("b")};
    // Bold keeps this run apart from its neighbours. Once "b" is deleted the empty run goes too,
    // and "a" and "c" can merge.
    root[1].run()->sty = MathSty::bold;
    root.push_back(run("c"));
    math_delete_forward(root, at({}, 1));
    EXPECT_EQ(dump(root), "['ac']");
  }
  {
    MList root = {run("a")};
    // With nothing to delete, the caret comes back unchanged.
    EXPECT_EQ(math_delete_back(root, at({}, 0)), at({}, 0));
    EXPECT_EQ(math_delete_forward(root, at({}, 1)), at({}, 1));
    EXPECT_EQ(dump(root), "['a']");
  }
}

TEST(MathEditing, TidyAndWrap) {
  // The list mixes an empty run, a run with a break and a nested pair. Tidying drops the first,
  // merges across the second and also works inside the fraction.
  MRun brk = MRun::make("b");
  brk.brk = 1;
  MList l = {run("a"), run(""), brk, frac({run("x"), run("y")}, {})};
  math_tidy(l);
  EXPECT_EQ(dump(l), "['ab',frac:bar(['xy'],[])]");
  // The merged run takes its break setting from the first run, which had none. The dump does not
  // show this field.
  EXPECT_FALSE(l[0].run()->brk);

  MList eq = {run("E=mc#(1)")};
  // The number behind "#" triggers the wrap into an equation array. A second call finds the array
  // already there and reports no change.
  EXPECT_TRUE(math_wrap_numbered(eq));
  EXPECT_EQ(dump(eq), "[eqArr(['E=mc#(1)'])]");
  EXPECT_FALSE(math_wrap_numbered(eq));
  MList plain = {run("x")};
  EXPECT_FALSE(math_wrap_numbered(plain));
}

TEST(MathActions, ListsPerStructure) {
  MNode::Matrix m;
  m.rows = {{{frac({run("a")}, {run("b")})}}};
  MList root = {m};
  auto acts = math_structure_actions(root, at({{0, 0}, {0, 0}}, 0));
  std::vector<std::string> ids;
  for (const auto& a : acts) ids.push_back(a.id + "@" + std::to_string(a.level));
  // Level 0 is the outermost structure, yet the innermost one is listed first. The fraction is a
  // bar fraction already, so that kind is not offered.
  EXPECT_EQ(ids, (std::vector<std::string>{"frac.skewed@1", "frac.linear@1", "frac.noBar@1", "remove@1",
                                           "matrix.rowAbove@0", "matrix.rowBelow@0", "matrix.colBefore@0",
                                           "matrix.colAfter@0", "matrix.deleteRow@0", "matrix.deleteCol@0",
                                           "remove@0"}));
  EXPECT_EQ(acts[3].label, "Remove Fraction");
  EXPECT_EQ(acts[10].label, "Remove Matrix");

  MNode::Nary integral;
  integral.chr = 0x222B;
  integral.e = {run("x")};
  MNode::Nary sum = integral;
  sum.chr = 0x2211;
  MList r2 = {integral, sum};
  // Neither node sets a limit placement, so the character decides: an integral has its limits at
  // the side and is offered "under", a sum the reverse.
  EXPECT_EQ(math_structure_actions(r2, at({{0, 2}}, 0))[0].id, "nary.limitsUnder");
  EXPECT_EQ(math_structure_actions(r2, at({{1, 2}}, 0))[0].id, "nary.limitsSide");

  MNode::Delim d;
  d.elems = {{run("x")}};
  MList r3 = {d};
  auto da = math_structure_actions(r3, at({{0, 0}}, 0));
  // A bracket pair must keep one argument, so deletion is not offered here, and asking for it by
  // name below gives no caret.
  for (const auto& a : da) EXPECT_NE(a.id, "delim.deleteArgument");
  EXPECT_EQ(math_apply_structure_action(r3, at({{0, 0}}, 0), 0, "delim.deleteArgument"), std::nullopt);
  // The path has one step, so only level 0 exists. An action that belongs to another kind of
  // structure is refused as well.
  EXPECT_EQ(math_apply_structure_action(r3, at({{0, 0}}, 0), 1, "remove"), std::nullopt);
  EXPECT_EQ(math_apply_structure_action(r3, at({{0, 0}}, 0), 0, "frac.bar"), std::nullopt);
}

TEST(MathActions, Apply) {
  {
    MNode::Rad rad{.deg = {run("3")}, .e = {run("x")}};
    MList root = {rad};
    EXPECT_EQ(math_apply_structure_action(root, at({{0, 1}}, 1), 0, "rad.toggleDegree"), at({{0, 1}}, 0));
    // Hiding the degree also empties it. Toggling again shows an empty degree and puts the caret
    // into it.
    EXPECT_EQ(dump(root), "[rad:hide([],['x'])]");
    EXPECT_EQ(math_apply_structure_action(root, at({{0, 1}}, 1), 0, "rad.toggleDegree"), at({{0, 0}}, 0));
    EXPECT_EQ(dump(root), "[rad([],['x'])]");
  }
  {
    MNode::Script pre{.kind = ScriptKind::pre, .base = {run("b")}, .sub = {run("s")}, .sup = {run("p")}};
    MList root = {run("a"), pre};
    EXPECT_EQ(math_apply_structure_action(root, at({{1, 0}}, 0), 0, "remove"), at({}, 1));
    // The contents are placed in reading order for a prescript: sub, sup, then base.
    EXPECT_EQ(dump(root), "['aspb']");
  }
  {
    MNode::EqArr e{.rows = {{run("a")}}};
    MList root = {e};
    // The last row cannot be deleted. The call still returns the caret, and so does an unknown
    // array action further down, so a returned caret does not prove a change.
    EXPECT_EQ(math_apply_structure_action(root, at({{0, 0}}, 1), 0, "eqarr.deleteRow"), at({{0, 0}}, 1));
    EXPECT_EQ(dump(root), "[eqArr(['a'])]");
    EXPECT_EQ(math_apply_structure_action(root, at({{0, 0}}, 1), 0, "eqarr.rowBelow"), at({{0, 1}}, 0));
    EXPECT_EQ(math_apply_structure_action(root, at({{0, 0}}, 1), 0, "eqarr.bogus"), at({{0, 0}}, 1));
    e.rows.assign(kMathMaxArrayRows, MList{});
    MList full = {e};
    // At the row limit the insertion does nothing and the caret stays.
    EXPECT_EQ(math_apply_structure_action(full, at({{0, 5}}, 0), 0, "eqarr.rowAbove"), at({{0, 5}}, 0));
    EXPECT_EQ(full[0].as<MNode::EqArr>()->rows.size(), kMathMaxArrayRows);
  }
  {
    MNode::Matrix m{.rows = {{{run("a")}, {run("b")}, {run("c")}}, {{run("d")}}}};
    MList root = {m};
    // Cell (0, 2) is "c"; deleting column 2 touches only row 0.
    EXPECT_EQ(math_apply_structure_action(root, at({{0, 2}}, 0), 0, "matrix.deleteCol"), at({{0, 1}}, 0));
    EXPECT_EQ(dump(root), "[matrix({['a'],['b']},{['d']})]");
    // The new row is as wide as the caret's row, two cells numbered 2 and 3. The caret keeps its
    // column, 1, and so lands in cell 3.
    EXPECT_EQ(math_apply_structure_action(root, at({{0, 1}}, 0), 0, "matrix.rowBelow"), at({{0, 3}}, 0));
    EXPECT_EQ(dump(root), "[matrix({['a'],['b']},{[],[]},{['d']})]");
    MNode::Matrix wide{.rows = {std::vector<MList>(kMathMaxMatrixCols)}};
    MList w = {wide};
    EXPECT_EQ(math_apply_structure_action(w, at({{0, 3}}, 0), 0, "matrix.colAfter"), at({{0, 3}}, 0));
    EXPECT_EQ(w[0].as<MNode::Matrix>()->rows[0].size(), kMathMaxMatrixCols);
  }
  {
    MNode::GroupChr g;
    g.chr = 0x23DE;
    g.top = true;
    g.e = {run("x")};
    MList root = {g};
    math_apply_structure_action(root, at({{0, 0}}, 0), 0, "group.flip");
    // A flip changes both the side and the character, so the brace still opens towards its
    // contents.
    EXPECT_EQ(dump(root), "[groupChr\u23DF:bot(['x'])]");
  }
  {
    MNode::Delim d;
    d.beg = U'(';
    d.end = U')';
    d.elems = {{run("x")}};
    MList root = {d};
    EXPECT_EQ(math_apply_structure_action(root, at({{0, 0}}, 0), 0, "delim.addSeparator"), at({{0, 1}}, 0));
    // No separator was set, so adding an argument brings in the bar.
    EXPECT_EQ(dump(root), "[delim()|(['x'],[])]");
  }
}

TEST(MathBuildUp, LinearInput) {
  struct Case {
    const char* typed;
    const char* tree;  // nullptr: nothing changes
    std::uint32_t off;
  };
  // The offset is the caret after the edit, counted in the new tree. In the last row it is 3 for
  // "E=m" and 1 each for the script, the "#" and the brackets, 6 in all. Open brackets and the
  // unknown command are left as typed.
  const Case cases[] = {
      {"a/b", "[frac:bar(['a'],['b'])]", 1},
      {"x", nullptr, 0},
      {"sin x", "[func(['sin':p],['x'])]", 1},
      {"(a+b", nullptr, 0},
      {"(a+b)", "[delim()(['a+b'])]", 1},
      {"\\foo/2", nullptr, 0},
      {"E=mc^2#(1)", "['E=m',script:sup(['c'],[],['2']),'#',delim()(['1'])]", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    MList root;
    const auto r = edit_after_typing(root, c.typed, c.tree,
                                     [](MList& m, const MathPos& p) { return math_build_up(m, p, false); });
    if (r) EXPECT_EQ(*r, at({}, c.off));
  }
  // Built-up input followed by nothing new changes nothing more.
  MList root;
  MathPos p = math_insert_text(root, {}, "a/b", false);
  p = *math_build_up(root, p, false);
  // A repeated call must report no change, or callers could not tell when the input is fully
  // built.
  EXPECT_FALSE(math_build_up(root, p, false));
}

TEST(MathBuildUp, RegionStopsAtFormattedRuns) {
  MRun colored = MRun::make("a/");
  colored.color = Rgb{255, 0, 0};
  MList root = {colored, run("b/c")};
  // The caret is at 5, two characters of colored text plus three plain ones. Only the plain run is
  // converted, otherwise "a/" would lose its color or join the fraction.
  auto r = math_build_up(root, at({}, 5), false);
  ASSERT_TRUE(r);
  EXPECT_EQ(dump(root), "['a/',frac:bar(['b'],['c'])]");
  EXPECT_EQ(root[0].run()->color, (Rgb{255, 0, 0}));
}

TEST(MathBuildUp, LatexInput) {
  MList root;
  MathPos p = math_insert_text(root, {}, "\\frac{a}{b", false);
  // The second group is still open, so the text stays as typed and p remains valid for the closing
  // brace.
  EXPECT_FALSE(math_build_up(root, p, true));
  p = math_insert_text(root, p, "}", false);
  auto r = math_build_up(root, p, true);
  ASSERT_TRUE(r);
  EXPECT_EQ(dump(root), "[frac:bar(['a'],['b'])]");
}

TEST(MathBuildUp, AutocorrectSymbol) {
  struct Case {
    const char* typed;
    const char* after;  // nullptr: unchanged
  };
  // A name is replaced only when it is known, begins with a backslash and ends right at the caret.
  // Text before it, like the "x", stays.
  const Case cases[] = {
      {"\\alpha", "['\u03B1']"},
      {"x\\to", "['x\u2192']"},
      {"\\alpha2", nullptr},
      {"\\al-", nullptr},
      {"\\", nullptr},
      {"alpha", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    MList root;
    const auto r = edit_after_typing(root, c.typed, c.after, math_autocorrect_symbol);
    if (r) EXPECT_EQ(r->off, math_caret_len(root));
  }
  MList normal;
  MathPos p = math_insert_text(normal, {}, "\\alpha", true);
  // The same name typed as normal text is left alone.
  EXPECT_FALSE(math_autocorrect_symbol(normal, p));
}

TEST(MathBuildUp, PendingInput) {
  MNode::Delim open;
  open.beg = U'(';
  // The pair is given just its opening character, which marks it as unfinished.
  open.elems = {{run("x")}};
  EXPECT_TRUE(math_has_pending_input(open));
  // A command left inside an argument counts for the whole structure.
  EXPECT_TRUE(math_has_pending_input(frac({run("\\x")}, {})));
  EXPECT_FALSE(math_has_pending_input(frac({run("x")}, {})));
}

}  // namespace
}  // namespace tavix::word
