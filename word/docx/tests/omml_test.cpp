/*
 * Checks how OMML markup is read into the equation tree, from single structures up to limits on
 * size and depth, and how math settings and a shared run colour are taken out. Most tests pass a
 * fragment through read, pick the one expected node with only, and compare its fields and the text
 * of its arguments. Defaults matter as much as given values: an absent element, an element without
 * m:val and an empty m:val can each mean something different.
 */
#include "word/docx/detail/wml/omml.h"

#include <gtest/gtest.h>

#include "word/docx/tests/element_xml_fixture.h"

namespace tavix {
namespace {

using test::parse_fragment;
using word::MList;
using word::MNode;
using word::MRun;

// Wraps the children in m:oMath and keeps only the nodes; the justification passed in plays no
// part in them.
MList read(const std::string& children) {
  return read_omath(parse_fragment("<m:oMath>" + children + "</m:oMath>"), word::MathJc::centerGroup).nodes;
}

// A copy: the lists the tests read are temporaries.
template <class T>
T only(const MList& list) {
  EXPECT_EQ(list.size(), 1u);
  // A wrong count or kind gives a default T, so the caller's checks can still run instead of
  // reading through a null pointer.
  if (list.size() != 1 || !list[0].as<T>()) return T{};
  return *list[0].as<T>();
}

// Joins the runs of this list only; a structure in it is passed over and its arguments are not
// searched.
std::string run_text(const MList& list) {
  std::string s;
  for (const MNode& n : list)
    if (const MRun* r = n.run()) s += r->text;
  return s;
}

TEST(Omml, DelimitersDefaultsAndEmptyCharacters) {
  // A bare delimiter still gets parentheses, a bar as separator and one empty element.
  const auto d = only<MNode::Delim>(read("<m:d/>"));
  EXPECT_EQ(d.beg, U'(');
  EXPECT_EQ(d.end, U')');
  EXPECT_EQ(d.sep, U'|');
  EXPECT_TRUE(d.grow);
  ASSERT_EQ(d.elems.size(), 1u);
  EXPECT_TRUE(d.elems[0].empty());
  // An empty begChr means no opening character, unlike an absent one, which means a parenthesis.
  // Of "]x" only the first character counts.
  const auto e = only<MNode::Delim>(read(
      "<m:d><m:dPr><m:begChr m:val=\"\"/><m:endChr m:val=\"]x\"/><m:grow m:val=\"0\"/><m:shp m:val=\"match\"/></m:dPr>"
      "<m:e><m:r><m:t>a</m:t></m:r></m:e><m:e><m:r><m:t>b</m:t></m:r></m:e></m:d>"));
  EXPECT_FALSE(e.beg);
  EXPECT_EQ(e.end, U']');
  EXPECT_FALSE(e.grow);
  EXPECT_TRUE(e.shp_match);
  ASSERT_EQ(e.elems.size(), 2u);
  EXPECT_EQ(run_text(e.elems[1]), "b");
}

TEST(Omml, NaryAccentsGroupsAndDefaults) {
  // Without m:chr the operator is an integral, and lim_loc stays unset, so a file that names no
  // limit position can be told from one that does.
  const auto n = only<MNode::Nary>(read("<m:nary><m:sub><m:r><m:t>i</m:t></m:r></m:sub></m:nary>"));
  EXPECT_EQ(n.chr, U'\u222B');
  EXPECT_FALSE(n.lim_loc);
  EXPECT_FALSE(n.grow || n.sub_hide || n.sup_hide);
  EXPECT_EQ(run_text(n.sub), "i");
  // A switch element without m:val, such as supHide, counts as on.
  const auto s = only<MNode::Nary>(read(
      "<m:nary><m:naryPr><m:chr m:val=\"\u2211\"/><m:limLoc m:val=\"undOvr\"/><m:supHide/></m:naryPr></m:nary>"));
  EXPECT_EQ(s.chr, U'\u2211');
  EXPECT_EQ(s.lim_loc, word::LimLoc::undOvr);
  EXPECT_TRUE(s.sup_hide);
  EXPECT_EQ(only<MNode::Acc>(read("<m:acc><m:accPr><m:chr m:val=\"xy\"/></m:accPr></m:acc>")).chr, U'x');
  // An accent character without a value falls back to the default U+0302.
  EXPECT_EQ(only<MNode::Acc>(read("<m:acc><m:accPr><m:chr/></m:accPr></m:acc>")).chr, U'\u0302');
  const auto g = only<MNode::GroupChr>(read("<m:groupChr><m:groupChrPr><m:pos m:val=\"top\"/></m:groupChrPr></m:groupChr>"));
  EXPECT_EQ(g.chr, U'\u23DF');
  EXPECT_TRUE(g.top);
  const auto p = only<MNode::Phant>(read("<m:phant><m:phantPr><m:zeroWid/></m:phantPr></m:phant>"));
  EXPECT_TRUE(p.show);
  EXPECT_TRUE(p.zero_wid);
  const auto b = only<MNode::BorderBox>(
      read("<m:borderBox><m:borderBoxPr><m:hideBot/><m:strikeTLBR m:val=\"on\"/></m:borderBoxPr></m:borderBox>"));
  // Index 1 of hide is the bottom edge and index 3 of strike is the TLBR diagonal. The writer's
  // tests use the same positions.
  EXPECT_EQ(b.hide, (std::array<bool, 4>{false, true, false, false}));
  EXPECT_EQ(b.strike, (std::array<bool, 4>{false, false, false, true}));
}

TEST(Omml, StructuresTakeTheirArguments) {
  const auto f = only<MNode::Frac>(read(
      "<m:f><m:fPr><m:type m:val=\"skw\"/></m:fPr><m:num><m:r><m:t>1</m:t></m:r></m:num><m:den><m:r><m:t>2</m:t></m:r>"
      "</m:den></m:f>"));
  EXPECT_EQ(f.kind, word::FracKind::skewed);
  EXPECT_EQ(run_text(f.num), "1");
  EXPECT_EQ(run_text(f.den), "2");
  // A superscript has no place for m:sub, so that argument is dropped even though the markup holds
  // it.
  const auto s = only<MNode::Script>(read(
      "<m:sSup><m:e><m:r><m:t>x</m:t></m:r></m:e><m:sub><m:r><m:t>no</m:t></m:r></m:sub><m:sup><m:r><m:t>2</m:t>"
      "</m:r></m:sup></m:sSup>"));
  EXPECT_EQ(s.kind, word::ScriptKind::sup);
  EXPECT_TRUE(s.sub.empty());
  EXPECT_EQ(run_text(s.sup), "2");
  EXPECT_EQ(only<MNode::Rad>(read("<m:rad><m:radPr><m:degHide/></m:radPr></m:rad>")).deg_hide, true);
  EXPECT_EQ(only<MNode::Lim>(read("<m:limUpp/>")).upper, true);
  EXPECT_EQ(only<MNode::Bar>(read("<m:bar><m:barPr><m:pos m:val=\"top\"/></m:barPr></m:bar>")).top, true);
  EXPECT_EQ(run_text(only<MNode::Func>(read("<m:func><m:fName><m:r><m:t>sin</m:t></m:r></m:fName></m:func>")).name), "sin");
  // Empty elements count as rows; skipping them would shift the rows of an array.
  EXPECT_EQ(only<MNode::EqArr>(read("<m:eqArr><m:e/><m:e/><m:e/></m:eqArr>")).rows.size(), 3u);
}

TEST(Omml, MatrixColumnsAndLimits) {
  struct Case {
    std::string mcs;
    std::size_t entries;
  };
  // Column counts are held between 1 and 64, and 64 is the limit for all groups together: 40 + 40
  // gives 64. A leading plus sign is accepted. A number too large to read gives one column, not
  // the maximum.
  const Case cases[] = {
      {"<m:mc><m:mcPr><m:count m:val=\"0\"/></m:mcPr></m:mc>", 1},
      {"<m:mc><m:mcPr><m:count m:val=\"100\"/></m:mcPr></m:mc>", 64},
      {"<m:mc><m:mcPr><m:count m:val=\"40\"/></m:mcPr></m:mc><m:mc><m:mcPr><m:count m:val=\"40\"/></m:mcPr></m:mc>", 64},
      {"<m:mc><m:mcPr><m:count m:val=\"+3\"/><m:mcJc m:val=\"right\"/></m:mcPr></m:mc>", 3},
      {"<m:mc><m:mcPr><m:count m:val=\"99999999999999999999\"/></m:mcPr></m:mc>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mcs);
    EXPECT_EQ(only<MNode::Matrix>(read("<m:m><m:mPr><m:mcs>" + c.mcs + "</m:mcs></m:mPr></m:m>")).col_jc.size(), c.entries);
  }
  // A group without a count stands for one column and keeps its justification.
  EXPECT_EQ(only<MNode::Matrix>(read("<m:m><m:mPr><m:mcs><m:mc><m:mcPr><m:mcJc m:val=\"right\"/></m:mcPr></m:mc></m:mcs>"
                                     "</m:mPr></m:m>"))
                .col_jc,
            std::vector<word::ColJc>{word::ColJc::right});
  std::string row = "<m:mr>";
  // 70 cells go past the 64 kept in a row, and 1003 rows past the 1000 kept in a matrix. Only the
  // first two rows carry cells, which keeps the input small.
  for (int i = 0; i < 70; ++i) row += "<m:e><m:r><m:t>c</m:t></m:r></m:e>";
  row += "</m:mr>";
  std::string rows;
  for (int i = 0; i < 1003; ++i) rows += i < 2 ? row : "<m:mr/>";
  const auto m = only<MNode::Matrix>(read("<m:m>" + rows + "</m:m>"));
  ASSERT_EQ(m.rows.size(), 1000u);
  EXPECT_EQ(m.rows[0].size(), 64u);
  // The last cell that is kept, in the last row that has any.
  EXPECT_EQ(run_text(m.rows[1][63]), "c");
}

TEST(Omml, RunsTextPropertiesAndWordRuns) {
  // A run with no text leaves no node behind.
  EXPECT_TRUE(read("<m:r><m:t></m:t></m:r>").empty());
  const MList tab = read("<m:r><w:tab/></m:r>");
  ASSERT_EQ(tab.size(), 1u);
  EXPECT_EQ(tab[0].run()->text, "\t");
  // Math properties come from m:rPr, size and colour from w:rPr. The size is in half-points, so
  // 3276 gives 1638, and the alignment value 300 is held to 255. The hyphen and symbol elements
  // add to the text in document order, F061 of the Symbol font becoming a Greek alpha.
  const MList runs = read(
      "<m:r><m:rPr><m:sty m:val=\"bi\"/><m:scr m:val=\"double-struck\"/><m:lit/><m:brk m:alnAt=\"300\"/></m:rPr>"
      "<w:rPr><w:sz w:val=\"3276\"/><w:color w:val=\"00FF00\"/><w:rFonts w:ascii=\"Cambria Math\"/><w:b/></w:rPr>"
      "<m:t>x</m:t><w:noBreakHyphen/><w:sym w:font=\"Symbol\" w:char=\"F061\"/></m:r>");
  ASSERT_EQ(runs.size(), 1u);
  const MRun& r = *runs[0].run();
  EXPECT_EQ(r.text, "x\u2011\u03B1");
  EXPECT_EQ(r.sty, word::MathSty::boldItalic);
  EXPECT_EQ(r.scr, word::MathScr::doubleStruck);
  EXPECT_TRUE(r.lit);
  EXPECT_EQ(r.brk, 255);
  EXPECT_EQ(r.size, 1638.0f);
  EXPECT_EQ(r.color, (word::Rgb{0, 255, 0}));
  EXPECT_FALSE(r.font);  // fonts and w:b count only for normal text
  struct Size {
    std::string sz;
    std::optional<float> size;
  };
  // Sizes from 2 to 3276 half-points are taken. Anything outside, or not a number, leaves the size
  // unset instead of moving it to the nearest limit.
  for (const Size& s : {Size{"1", std::nullopt}, Size{"2", 1.0f}, Size{"3277", std::nullopt}, Size{"abc", std::nullopt}}) {
    SCOPED_TRACE(s.sz);
    EXPECT_EQ(read("<m:r><w:rPr><w:sz w:val=\"" + s.sz + "\"/></w:rPr><m:t>y</m:t></m:r>")[0].run()->size, s.size);
  }
  // A break without alnAt is 0, which differs from no break at all.
  EXPECT_EQ(read("<m:r><m:rPr><m:brk/></m:rPr><m:t>y</m:t></m:r>")[0].run()->brk, 0);
  // A Word run inside an equation becomes normal text, and there its italics and font do count.
  const MList word_runs = read("<w:r><w:rPr><w:rFonts w:ascii=\"Arial\"/><w:i/></w:rPr><w:t>text</w:t></w:r>");
  const MRun& w = *word_runs[0].run();
  EXPECT_TRUE(w.nor);
  EXPECT_EQ(w.sty, word::MathSty::italic);
  EXPECT_EQ(w.font, "Arial");
  // The symbol font's name is matched in lower case too, and it is not kept as the run's font.
  EXPECT_FALSE(read("<w:r><w:rPr><w:rFonts w:ascii=\"wingdings\"/></w:rPr><w:t>a</w:t></w:r>")[0].run()->font);
  // The Symbol font also changes plain text: the private-use character becomes the alpha it stands
  // for.
  EXPECT_EQ(read("<m:r><w:rPr><w:rFonts w:ascii=\"Symbol\"/></w:rPr><m:t>\xEF\x81\xA1</m:t></m:r>")[0].run()->text, "\u03B1");
}

TEST(Omml, WrappersRevisionsAndMerging) {
  // Inserted text, content control text and the fallback branch are read as if unwrapped, while
  // deleted text is left out. The four runs that remain have equal properties and join into one; f
  // stays apart because its style differs.
  const MList l = read(
      "<m:r><m:t>a</m:t></m:r><w:ins><m:r><m:t>b</m:t></m:r></w:ins><w:del><m:r><m:t>c</m:t></m:r></w:del>"
      "<w:sdt><w:sdtPr/><w:sdtContent><m:r><m:t>d</m:t></m:r></w:sdtContent></w:sdt>"
      "<mc:AlternateContent><mc:Fallback><m:r><m:t>e</m:t></m:r></mc:Fallback></mc:AlternateContent>"
      "<m:r><m:rPr><m:sty m:val=\"p\"/></m:rPr><m:t>f</m:t></m:r>");
  ASSERT_EQ(l.size(), 2u);  // equal runs merged
  EXPECT_EQ(l[0].run()->text, "abde");
  EXPECT_EQ(l[1].run()->text, "f");
}

TEST(Omml, DeepNestingIsCutNotFollowed) {
  std::string xml = "<m:r><m:t>x</m:t></m:r>";
  // Built from the inside out, so the run sits below 40 fractions, deeper than the reader goes.
  for (int i = 0; i < 40; ++i) xml = "<m:f><m:num>" + xml + "</m:num><m:den/></m:f>";
  const MList l = read(xml);
  const MList* level = &l;
  int fractions = 0;
  // Follows the numerators down. Each fraction uses up two levels of depth, so the limit of 64 is
  // reached after 32 of them.
  while (level->size() == 1 && (*level)[0].as<MNode::Frac>()) {
    level = &(*level)[0].as<MNode::Frac>()->num;
    ++fractions;
  }
  // Arguments read at depth 2, 4, ..., 64 are kept: 33 fractions, the 33rd empty.
  EXPECT_EQ(fractions, 33);
  EXPECT_TRUE(level->empty());
}

TEST(Omml, ParagraphJustificationKeptMarkupAndSettings) {
  EXPECT_EQ(read_math_para_jc(parse_fragment("<m:oMathPara><m:oMathParaPr><m:jc m:val=\"left\"/></m:oMathParaPr></m:oMathPara>")),
            word::MathJc::left);
  // Values are matched by case, so "Left" is unknown and the default applies.
  EXPECT_EQ(read_math_para_jc(parse_fragment("<m:oMathPara><m:oMathParaPr><m:jc m:val=\"Left\"/></m:oMathParaPr></m:oMathPara>")),
            word::MathJc::centerGroup);
  const word::Math m = read_omath(parse_fragment("<m:oMath><m:r><m:t>1</m:t></m:r></m:oMath>"), word::MathJc::right);
  // The markup is kept as it stood in the source, next to the tree read from it.
  EXPECT_EQ(m.omml, "<m:oMath><m:r><m:t>1</m:t></m:r></m:oMath>");
  EXPECT_EQ(m.jc, word::MathJc::right);
  EXPECT_FALSE(m.linear);

  const auto props = [](const std::string& children) {
    return read_math_props(parse_fragment("<m:mathPr>" + children + "</m:mathPr>"));
  };
  EXPECT_EQ(props(""), word::MathProps{});
  // A negative indent gives 72 points, not 0, while one that is too large is cut to 31680 twips,
  // or 31680 / 20 = 1584 points.
  EXPECT_EQ(props("<m:wrapIndent m:val=\"-20\"/>").wrapIndent, 72.0f);
  EXPECT_EQ(props("<m:wrapIndent m:val=\"40000\"/>").wrapIndent, 1584.0f);
  const word::MathProps p = props("<m:brkBin m:val=\"repeat\"/><m:brkBinSub m:val=\"+-\"/><m:wrapRight/>");
  EXPECT_EQ(p.brkBin, word::BrkBin::repeat);
  EXPECT_EQ(p.brkBinSub, word::BrkBinSub::plusMinus);
  EXPECT_TRUE(p.wrapRight);
}

TEST(Omml, UniformColourMovesOutOfTheRuns) {
  const auto equation = [](const std::string& children) {
    return read_omath(parse_fragment("<m:oMath>" + children + "</m:oMath>"), word::MathJc::centerGroup);
  };
  const auto run = [](const std::string& text, const std::string& colour) {
    return "<m:r>" + (colour.empty() ? "" : "<w:rPr><w:color w:val=\"" + colour + "\"/></w:rPr>") + "<m:t>" + text +
           "</m:t></m:r>";
  };
  word::Math none = equation("");
  EXPECT_FALSE(equation_uniform_color(none));
  // The middle run sits inside a fraction: nested runs must agree as well, and they lose their
  // colour too once it is returned for the whole equation.
  word::Math red = equation(run("a", "FF0000") + "<m:f><m:num>" + run("b", "FF0000") + "</m:num></m:f>" + run("c", "FF0000"));
  EXPECT_EQ(equation_uniform_color(red), (word::Rgb{255, 0, 0}));
  word::Math::for_each_run(std::as_const(red.nodes), [](const MRun& r) { EXPECT_FALSE(r.color); });
  // One run without colour, no run with colour, and two different colours. In none of them is
  // there a shared colour to return.
  for (const std::string& mixed : {run("a", "FF0000") + "<m:f><m:num>" + run("b", "") + "</m:num></m:f>",
                                   run("a", "") + "<m:f><m:num>" + run("b", "") + "</m:num></m:f>",
                                   run("a", "FF0000") + "<m:f><m:num>" + run("b", "00FF00") + "</m:num></m:f>"}) {
    SCOPED_TRACE(mixed);
    word::Math m = equation(mixed);
    const word::Math before = m;
    EXPECT_FALSE(equation_uniform_color(m));
    // The tree has to stay whole on failure; clearing runs before all were compared would lose
    // colours.
    EXPECT_EQ(m, before);
  }
}

}  // namespace
}  // namespace tavix
