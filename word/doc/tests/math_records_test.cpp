/*
 * Checks the value types that hold a formula as a tree: runs of text and structure nodes, each
 * structure keeping its parts in child lists. Small trees are built with the run, styled and frac
 * helpers, passed through merging, mapping and depth functions, and then compared with the
 * structural equality that the nodes define. Nodes behave as values, so changing a copy must leave
 * its source alone. A NaN size makes a run unequal even to itself, which shapes both the merge
 * cases and the way their results are compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "word/doc/math.h"

namespace tavix::word {
namespace {

MNode run(std::string text) { return MRun::make(std::move(text)); }
// Sets the style even when it is plain, so the result differs from a node made by run(), whose
// style stays unset.
MNode styled(std::string text, MathSty sty) {
  MRun r = MRun::make(std::move(text));
  r.sty = sty;
  return r;
}
MNode frac(MList num, MList den) {
  MNode::Frac f;
  f.num = std::move(num);
  f.den = std::move(den);
  return f;
}

TEST(MathRecords, MergeRunsJoinsOnlyEquallyFormattedNeighbours) {
  MRun with_brk = MRun::make("b");
  // The break is optional, and zero still counts as set. An unset break would let this run join
  // the one before it.
  with_brk.brk = 0;
  MRun size12 = MRun::make("x");
  size12.size = 12.0f;
  MRun nan1 = MRun::make("p");
  nan1.size = std::numeric_limits<float>::quiet_NaN();
  // Copying first leaves text and the NaN size as the only candidates for a difference. Text does
  // not block a merge, so the NaN alone keeps the two apart.
  MRun nan2 = nan1;
  nan2.text = "q";
  MRun bc = MRun::make("bc");
  bc.brk = 0;
  struct Case {
    const char* name;
    MList in, out;
  };
  // A break blocks joining to the left but not to the right: a, b with a break, c becomes a and
  // bc, and bc keeps the break. Merging also descends into child lists, so the numerator x, y
  // becomes xy, while the fraction itself keeps a and b apart.
  std::vector<Case> cases = {
      {"three plain runs", {run("a"), run("+"), run("b")}, {run("a+b")}},
      {"italic between plain",
       {run("a"), styled("b", MathSty::italic), run("c")},
       {run("a"), styled("b", MathSty::italic), run("c")}},
      {"break starts a run", {run("a"), with_brk, run("c")}, {run("a"), bc}},
      {"sizes differ", {size12, run("y")}, {size12, run("y")}},
      {"NaN sizes never equal", {nan1, nan2}, {nan1, nan2}},
      {"empty", {}, {}},
      {"one empty run", {run("")}, {run("")}},
      {"fraction between runs",
       {run("a"), frac({run("x"), run("y")}, {run("z")}), run("b")},
       {run("a"), frac({run("xy")}, {run("z")}), run("b")}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    MList got = math_merge_runs(c.in);
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(got.size(), c.out.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      // NaN sizes make equal runs compare unequal; compare their texts then.
      if (got[i].is_run() && got[i].run()->size && std::isnan(*got[i].run()->size)) {
        EXPECT_EQ(got[i].run()->text, c.out[i].run()->text);
      } else {
        EXPECT_EQ(got[i], c.out[i]);
      }
    }
  }
}

TEST(MathRecords, EqualityIsStructural) {
  MNode a = frac({run("1")}, {run("2")});
  MNode b = a;  // deep copy
  EXPECT_EQ(a, b);
  b.as<MNode::Frac>()->den[0].run()->text = "3";
  EXPECT_NE(a, b);
  EXPECT_EQ(a.as<MNode::Frac>()->den[0].run()->text, "2");  // the copy did not share
  MRun n = MRun::make("x");
  n.size = std::numeric_limits<float>::quiet_NaN();
  EXPECT_NE(MNode(n), MNode(n));
  EXPECT_NE(run("x"), styled("x", MathSty::plain));
  MNode::BorderBox bb1, bb2;
  bb2.strike[3] = true;
  EXPECT_NE(MNode(bb1), MNode(bb2));
}

TEST(MathRecords, ChildListsFollowTheFixedOrder) {
  MNode::Matrix m;
  // Cells are numbered row by row. With two columns, child 2 is row 1, column 0, which holds c;
  // index 4 equals the count and gives null.
  m.rows = {{{run("a")}, {run("b")}}, {{run("c")}, {run("d")}}};
  MNode mat = m;
  ASSERT_EQ(mat.child_count(), 4u);
  EXPECT_EQ((*mat.child(2))[0].run()->text, "c");
  EXPECT_EQ(mat.child(4), nullptr);
  MNode::Lim l;
  l.e = {run("e")};
  l.lim = {run("n")};
  MNode lim = l;
  EXPECT_EQ((*lim.child(0))[0].run()->text, "e");
  EXPECT_EQ((*lim.child(1))[0].run()->text, "n");
  EXPECT_EQ(run("x").child_count(), 0u);
  EXPECT_EQ(run("x").child(0), nullptr);
  MNode::Nary nary;
  // The three child lists count even while they are empty.
  EXPECT_EQ(MNode(nary).child_count(), 3u);
}

TEST(MathRecords, MapChildListsKeepsOtherFields) {
  MNode::Delim d;
  d.beg = U'[';
  d.sep = U'|';
  d.grow = false;
  d.elems = {{run("a")}, {run("b")}};
  MNode node = d;
  // The callback returns a new list for each child list, and the node is rebuilt around the
  // results. Fields that are not lists must carry over, including the unset end character.
  MNode out = math_map_child_lists(node, [](const MList& l) {
    MList r = l;
    r.push_back(run("!"));
    return r;
  });
  const auto* od = out.as<MNode::Delim>();
  ASSERT_NE(od, nullptr);
  EXPECT_EQ(od->beg, U'[');
  EXPECT_FALSE(od->end);
  EXPECT_EQ(od->sep, U'|');
  EXPECT_FALSE(od->grow);
  ASSERT_EQ(od->elems.size(), 2u);
  EXPECT_EQ(od->elems[1].size(), 2u);
  // A run has no child lists, so even a callback that empties everything leaves it unchanged.
  MNode r = math_map_child_lists(run("z"), [](const MList&) { return MList{}; });
  EXPECT_EQ(r, run("z"));
}

TEST(MathRecords, TooDeepAtLevelThirtyTwo) {
  auto nest = [](int levels) {
    MNode n = run("x");
    // Starting at 1 counts the innermost run as a level: nest(1) is a bare run and nest(5) is four
    // boxes around one.
    for (int i = 1; i < levels; ++i) {
      MNode::Boxed b;
      b.e.push_back(std::move(n));
      n = std::move(b);
    }
    return n;
  };
  EXPECT_FALSE(math_node_too_deep(nest(31)));
  EXPECT_TRUE(math_node_too_deep(nest(32)));
  EXPECT_EQ(math_list_depth({nest(5)}), 5u);
  EXPECT_EQ(math_list_depth({}), 0u);
}

TEST(MathRecords, Defaults) {
  EXPECT_EQ(MNode::Frac{}.kind, FracKind::bar);
  EXPECT_TRUE(MNode::Delim{}.grow);
  EXPECT_FALSE(MNode::Delim{}.shp_match);
  EXPECT_TRUE(MNode::Phant{}.show);
  EXPECT_EQ(MNode::Nary{}.lim_loc, std::nullopt);
  MRun r = MRun::make("t");
  EXPECT_EQ(r.scr, MathScr::roman);
  EXPECT_FALSE(r.sty || r.size || r.color || r.font || r.brk || r.nor || r.lit);
  Math m;
  EXPECT_EQ(m.jc, MathJc::centerGroup);
  EXPECT_FALSE(m.linear);
  MathProps p;
  EXPECT_EQ(p.wrapIndent, 72.0f);
  EXPECT_EQ(p.brkBin, BrkBin::before);
  EXPECT_EQ(MNode().kind(), MNodeKind::run);
}

TEST(MathRecords, NameTablesRoundTrip) {
  // The cast walks kinds 0 to 15, so a kind numbered 16 or higher is not covered until this bound
  // is raised.
  for (int k = 0; k < 16; ++k) {
    auto kind = static_cast<MNodeKind>(k);
    EXPECT_EQ(mnode_kind_from_name(mnode_kind_name(kind)), kind);
  }
  EXPECT_EQ(mnode_kind_name(MNodeKind::borderBox), "borderBox");
  EXPECT_EQ(math_scr_from_name("doubleStruck"), MathScr::doubleStruck);
  EXPECT_EQ(math_sty_from_name("Bold"), std::nullopt);
  EXPECT_EQ(brk_bin_sub_name(BrkBinSub::plusMinus), "plusMinus");
}

}  // namespace
}  // namespace tavix::word
