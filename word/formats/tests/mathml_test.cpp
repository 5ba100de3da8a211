/*
 * Checks both directions between equations and MathML. The writer half compares markup for linear
 * text or for hand-built nodes. The reader half turns markup into linear text, and where the
 * structure matters it parses that text into nodes again. The two meet in the annotation, which
 * carries the linear text beside the markup and takes precedence when read. The last test takes
 * whole files through import, export and detection by name, including the error messages.
 */
#include <gtest/gtest.h>

#include "word/doc/math_linear.h"
#include "word/formats/entry_points.h"
#include "word/formats/formats.h"
#include "word/formats/mathml/mathml_document.h"
#include "word/formats/mathml/mathml_reader.h"
#include "word/formats/mathml/mathml_writer.h"
#include "common/text/tests/expect_each.h"
#include "common/text/tests/expect_results.h"

namespace tavix::formats {
namespace {

using word::MList;
using word::MNode;
using word::MRun;

// The MathML between the wrapper's "<mrow>" and its closing tag.
std::string inner(std::string_view linear) {
  const std::string out = write_mathml(linear, false);
  // The 17 is the length of "<semantics><mrow>", 11 + 6 characters. The end is searched from the
  // back because the equation can hold closing mrow tags of its own. The linear text must not be
  // empty: then no annotation is written and the end is not found.
  const std::size_t start = out.find("<semantics><mrow>") + 17;
  const std::size_t end = out.rfind("</mrow><annotation");
  return out.substr(start, end - start);
}

// Writes nodes without going through the linear parser, so a test can set styles, colours and
// flags directly on them.
std::string nodes_inner(const MList& nodes) {
  std::string out;
  write_mathml_nodes(nodes, out, 0, false);
  return out;
}

TEST(MathmlWriter, Wrapper) {
  // Without text there is nothing to annotate, so the annotation element is left out.
  EXPECT_EQ(write_mathml("", false),
            "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics><mrow></mrow></semantics></math>");
  const std::string block = write_mathml("a<b", true);
  EXPECT_TRUE(block.starts_with("<math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=\"block\">"));
  EXPECT_NE(block.find("<annotation encoding=\"application/x-unicodemath\">a&lt;b</annotation>"), std::string::npos);
}

TEST(MathmlWriter, RunsNumbersAndOperators) {
  expect_each(inner, {
      {"x^2", "<msup><mrow><mi>x</mi></mrow><mrow><mn>2</mn></mrow></msup>"},
      {"12,5", "<mn>12,5</mn>"},
      {"3.", "<mn>3.</mn>"},
      {".5", "<mn>.5</mn>"},
      {"a+\u221E", "<mi>a</mi><mo>+</mo><mi>\u221E</mi>"},
  });
  // The space ends the number, so the comma becomes an operator between two numbers, while "12,5"
  // above stays one decimal number.
  EXPECT_EQ(nodes_inner({MRun::make("12, 5")}), "<mn>12</mn><mo>,</mo><mn>5</mn>");
  MRun plain = MRun::make("d");
  plain.sty = word::MathSty::plain;
  // MathML shows an mi of one letter in italics by default, so an upright letter has to say so.
  EXPECT_EQ(nodes_inner({plain}), "<mi mathvariant=\"normal\">d</mi>");
  MRun bold = MRun::make("x1");
  bold.sty = word::MathSty::bold;
  // Bold is expressed by the characters themselves, here U+1D431 for x and U+1D7CF for 1, and not
  // by an attribute.
  EXPECT_EQ(nodes_inner({bold}), "<mi>\U0001D431</mi><mn>\U0001D7CF</mn>");
  MRun struck = MRun::make("\u03B1");
  struck.scr = word::MathScr::doubleStruck;
  // Unicode has no double-struck alpha, so the plain letter is written, marked as upright.
  EXPECT_EQ(nodes_inner({struck}), "<mi mathvariant=\"normal\">\u03B1</mi>");
  MRun red = MRun::make("d");
  red.sty = word::MathSty::plain;
  red.color = word::Rgb{255, 0, 0};
  EXPECT_EQ(nodes_inner({red}), "<mi mathvariant=\"normal\" mathcolor=\"#FF0000\">d</mi>");
  MRun text = MRun::make("if");
  text.nor = true;
  EXPECT_EQ(nodes_inner({text}), "<mtext>if</mtext>");
}

TEST(MathmlWriter, Structures) {
  MNode::Nary sum;
  sum.chr = U'\u2211';
  sum.sub = {MRun::make("i")};
  sum.sup = {MRun::make("n")};
  const std::string sum_out = nodes_inner({sum});
  EXPECT_NE(sum_out.find("<munderover><mo largeop=\"true\" movablelimits=\"false\">\u2211</mo>"), std::string::npos);
  // Only the character differs from the sum above, so it alone decides whether the limits go above
  // and below or to the side.
  MNode::Nary integral = sum;
  integral.chr = U'\u222B';
  EXPECT_NE(nodes_inner({integral}).find("<msubsup><mo largeop"), std::string::npos);

  MNode::BorderBox box;
  EXPECT_EQ(nodes_inner({box}), "<menclose notation=\"box\"></menclose>");
  // With its four sides hidden the box stays as an element with an empty notation. Leaving the
  // attribute out would give MathML's default notation instead.
  box.hide = {true, true, true, true};
  EXPECT_EQ(nodes_inner({box}), "<menclose notation=\"\"></menclose>");

  MNode::EqArr arr;
  arr.rows = {{MRun::make("a&=b")}};
  // Within the rows of an equation array "&" marks an alignment point and is not written.
  EXPECT_EQ(nodes_inner({arr}), "<mtable displaystyle=\"true\"><mtr><mtd><mi>a</mi><mo>=</mo><mi>b</mi></mtd></mtr></mtable>");
  // Outside an array the same character is an ordinary operator, escaped for XML.
  EXPECT_EQ(nodes_inner({MRun::make("&")}), "<mo>&amp;</mo>");

  MNode::Delim d;
  d.beg = U'(';
  d.end = U')';
  d.grow = false;
  d.elems = {{MRun::make("a")}, {MRun::make("b")}, {MRun::make("c")}};
  const std::string delim = nodes_inner({d});
  // No separator was set, so the bar is the default, and grow = false reaches the separators as
  // well.
  EXPECT_NE(delim.find("<mo separator=\"true\" stretchy=\"false\">|</mo>"), std::string::npos);

  MNode::Func f;
  f.name = {MRun::make("sin")};
  f.e = {MRun::make("x")};
  // U+2061 is the invisible function application sign. It tells a reader that sin is applied to x
  // and not multiplied by it.
  EXPECT_EQ(nodes_inner({f}), "<mrow><mi>sin</mi><mo>\u2061</mo><mrow><mi>x</mi></mrow></mrow>");

  // Nests x in 66 boxes, deeper than the writer follows. The outer rows are still written and the
  // content beyond the bound is dropped, so output stays finite instead of the recursion running
  // on.
  MList deep = {MRun::make("x")};
  for (int i = 0; i < 66; ++i) {
    MNode::Boxed b;
    b.e = deep;
    deep = {b};
  }
  const std::string out = nodes_inner(deep);
  EXPECT_EQ(out.find("<mi>x</mi>"), std::string::npos);
  EXPECT_TRUE(out.starts_with("<mrow><mrow>"));
}

// Every node kind in its MathML form, each child list in an mrow of its own
// unless the form says otherwise.
TEST(MathmlWriter, EachNodeKind) {
  // These three lists are the contents of most cases below, so the expected markup differs mainly
  // in the elements around them.
  const MList x = {MRun::make("x")}, two = {MRun::make("2")}, n = {MRun::make("n")};
  const auto frac = [&](word::FracKind k) {
    MNode::Frac f;
    f.kind = k;
    f.num = x;
    f.den = two;
    return MNode(f);
  };
  const auto script = [&](word::ScriptKind k, MList sub, MList sup) {
    MNode::Script s;
    s.kind = k;
    s.base = x;
    s.sub = std::move(sub);
    s.sup = std::move(sup);
    return MNode(s);
  };
  // A hidden degree wins over a present one: with hide set, the degree 2 is not written and the
  // result is a plain square root.
  const auto rad = [&](MList deg, bool hide) {
    MNode::Rad r;
    r.deg = std::move(deg);
    r.deg_hide = hide;
    r.e = x;
    return MNode(r);
  };
  const auto lim = [&](MList base, bool upper) {
    MNode::Lim l;
    l.e = std::move(base);
    l.lim = n;
    l.upper = upper;
    return MNode(l);
  };
  const auto acc = [&](char32_t c) {
    MNode::Acc a;
    a.chr = c;
    a.e = x;
    return MNode(a);
  };
  const auto bar = [&](bool top) {
    MNode::Bar b;
    b.top = top;
    b.e = x;
    return MNode(b);
  };
  // The same character serves both positions, which shows that the element follows the top flag
  // and not the character.
  const auto group = [&](bool top) {
    MNode::GroupChr g;
    g.chr = U'\u23DF';
    g.top = top;
    g.e = x;
    return MNode(g);
  };
  const auto phant = [&](bool show, bool wid, bool asc, bool desc) {
    MNode::Phant p;
    p.show = show;
    p.zero_wid = wid;
    p.zero_asc = asc;
    p.zero_desc = desc;
    p.e = x;
    return MNode(p);
  };
  // Three columns with two alignments: the third cell gets no columnalign.
  MNode::Matrix matrix;
  matrix.rows = {{x, two, n}};
  matrix.col_jc = {word::ColJc::left, word::ColJc::right};
  MNode::BorderBox struck;
  // The second flag is the bottom side, so the notation lists top, left and right.
  struck.hide = {false, true, false, false};
  struck.strike = {true, false, true, true};
  struck.e = x;
  MNode::Boxed boxed;
  boxed.e = x;
  // The digits have bold forms and the decimal point has none, so the point stays as it is inside
  // the same number.
  MRun bold = MRun::make("10.5");
  bold.sty = word::MathSty::bold;
  // Each upright letter gets an mi of its own; a joint "dx" would read as one name.
  MRun dx = MRun::make("dx");
  dx.sty = word::MathSty::plain;
  const std::string mi_x = "<mrow><mi>x</mi></mrow>";
  struct Case {
    const char* name;
    MNode node;
    std::string mathml;
  };
  // A few forms leave out the mrow: a square root takes its content directly, and a limit's base
  // that is a single element stands alone. Combining accents are written as spacing characters
  // where a counterpart is known, U+0302 as "^", and are otherwise kept. For the padded phantom
  // only the sizes set to zero are written, so height is missing.
  const Case cases[] = {
      {"fraction", frac(word::FracKind::bar), "<mfrac>" + mi_x + "<mrow><mn>2</mn></mrow></mfrac>"},
      {"fraction without bar", frac(word::FracKind::noBar),
       "<mfrac linethickness=\"0\">" + mi_x + "<mrow><mn>2</mn></mrow></mfrac>"},
      {"skewed fraction", frac(word::FracKind::skewed), "<mrow>" + mi_x + "<mo>\u2044</mo><mrow><mn>2</mn></mrow></mrow>"},
      {"linear fraction", frac(word::FracKind::linear), "<mrow>" + mi_x + "<mo>/</mo><mrow><mn>2</mn></mrow></mrow>"},
      {"subscript", script(word::ScriptKind::sub, n, {}), "<msub>" + mi_x + "<mrow><mi>n</mi></mrow></msub>"},
      {"both scripts", script(word::ScriptKind::subSup, n, two),
       "<msubsup>" + mi_x + "<mrow><mi>n</mi></mrow><mrow><mn>2</mn></mrow></msubsup>"},
      {"prescripts", script(word::ScriptKind::pre, {}, two),
       "<mmultiscripts>" + mi_x + "<mprescripts/><none/><mrow><mn>2</mn></mrow></mmultiscripts>"},
      {"square root", rad({}, false), "<msqrt><mi>x</mi></msqrt>"},
      {"hidden degree", rad(two, true), "<msqrt><mi>x</mi></msqrt>"},
      {"root", rad(two, false), "<mroot>" + mi_x + "<mrow><mn>2</mn></mrow></mroot>"},
      {"limit under a word", lim({MRun::make("lim")}, false), "<munder><mi>lim</mi><mrow><mi>n</mi></mrow></munder>"},
      {"limit over", lim({MRun::make("a"), MRun::make("b")}, true),
       "<mover><mrow><mi>a</mi><mi>b</mi></mrow><mrow><mi>n</mi></mrow></mover>"},
      {"accent in spacing form", acc(0x0302), "<mover accent=\"true\">" + mi_x + "<mo>^</mo></mover>"},
      {"vector accent", acc(0x20D7), "<mover accent=\"true\">" + mi_x + "<mo>\u2192</mo></mover>"},
      {"other accent kept", acc(0x20DB), "<mover accent=\"true\">" + mi_x + "<mo>\u20DB</mo></mover>"},
      {"bar over", bar(true), "<mover accent=\"true\">" + mi_x + "<mo>\u203E</mo></mover>"},
      {"bar under", bar(false), "<munder accentunder=\"true\">" + mi_x + "<mo>_</mo></munder>"},
      {"group character under", group(false), "<munder>" + mi_x + "<mo stretchy=\"true\">\u23DF</mo></munder>"},
      {"group character over", group(true), "<mover>" + mi_x + "<mo stretchy=\"true\">\u23DF</mo></mover>"},
      {"struck box", MNode(struck),
       "<menclose notation=\"top left right horizontalstrike updiagonalstrike downdiagonalstrike\"><mi>x</mi></menclose>"},
      {"box", MNode(boxed), mi_x},
      {"matrix", MNode(matrix),
       "<mtable><mtr><mtd columnalign=\"left\"><mi>x</mi></mtd><mtd columnalign=\"right\"><mn>2</mn></mtd>"
       "<mtd><mi>n</mi></mtd></mtr></mtable>"},
      {"phantom", phant(false, false, false, false), "<mphantom><mi>x</mi></mphantom>"},
      {"shown with zero sizes", phant(true, true, false, true),
       "<mpadded width=\"0\" depth=\"0\"><mrow><mi>x</mi></mrow></mpadded>"},
      {"bold number", MNode(bold), "<mn>\U0001D7CF\U0001D7CE.\U0001D7D3</mn>"},
      {"upright letters", MNode(dx), "<mi mathvariant=\"normal\">d</mi><mi mathvariant=\"normal\">x</mi>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nodes_inner({c.node}), c.mathml);
  }
}

// The result is empty when the markup yields no equation.
std::optional<MathReading> read(std::string_view mathml) { return read_mathml_text(mathml); }

std::string linear(std::string_view mathml) {
  auto r = read(mathml);
  // The marker keeps "no equation" apart from any real linear text in the comparisons.
  return r ? r->linear : std::string("<none>");
}

std::string markup(std::string_view body) {
  return "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">" + std::string(body) + "</math>";
}

TEST(MathmlReader, TheAnnotationWins) {
  // The texts hold "&" and "<", so they also prove that escaping in the annotation is undone, and
  // the comparison is exact: the text is not parsed and printed anew.
  for (const char* text : {"x^2+1", "(a+b)/(c)", "\u221A(n&x)", "a<b & c"}) {
    SCOPED_TRACE(text);
    const auto back = read(write_mathml(text, true));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->linear, text);
    EXPECT_TRUE(back->display);
  }
  // The markup says y and the annotation z, so the result shows which was used. The encoding is
  // compared without regard to case.
  EXPECT_EQ(linear(markup("<semantics><mi>y</mi><annotation encoding=\"APPLICATION/X-UNICODEMATH\">z</annotation></semantics>")), "z");
  // An annotation of white space alone does not count, and the markup is read instead.
  EXPECT_EQ(linear(markup("<semantics><mi>y</mi><annotation encoding=\"application/x-unicodemath\"> </annotation></semantics>")), "y");
  // Here the markup is empty, and the TeX annotation supplies the equation.
  EXPECT_EQ(linear(markup("<semantics><mrow></mrow><annotation encoding=\"application/x-tex\">\\frac{1}{2}</annotation></semantics>")),
            word::math_to_linear(word::math_parse_linear("1/2")));
}

TEST(MathmlReader, MarkupBecomesNodes) {
  const auto read_as = [](const std::string& body) { return linear(markup(body)); };
  // Expected values are parsed and printed once, so the cases compare against the printer's own
  // spelling and do not break when that changes.
  const auto equation = [](const char* text) { return word::math_to_linear(word::math_parse_linear(text)); };
  expect_results<std::string, std::string>(read_as, {
      {"<mi>sin</mi><mi>x</mi>", equation("sin\u2061x")},
      {"<mfrac><mi>a</mi><mi>b</mi></mfrac>", equation("a/b")},
      {"<msup><mi>x</mi><mn>2</mn></msup>", equation("x^2")},
      {"<msqrt><mi>x</mi></msqrt>", equation("\u221Ax")},
      {"<mpadded width=\"0pt\"><mi>x</mi></mpadded>", equation("x")},
      {"<menclose><mi>x</mi></menclose>", equation("x")},
  });
  // A function with no argument keeps its application sign.
  EXPECT_EQ(linear(markup("<mi>sin</mi><mo>\u2061</mo>")), "sin\u2061");
  EXPECT_EQ(linear(markup("")), "<none>");
}

// The equation of a math element, through its linear text.
MList node_of(std::string_view body) {
  // The structure has to survive being printed as linear text and parsed again. Markup without an
  // equation gives an empty list, on which the at(0) calls below throw instead of reading past the
  // end.
  const auto m = read_mathml_text(markup(body));
  return m ? word::math_parse_linear(m->linear) : MList{};
}

TEST(MathmlReader, LayoutElements) {
  const MList nary = node_of("<munderover><mo>\u2211</mo><mi>i</mi><mi>n</mi></munderover><mi>x</mi>");
  // One node, not two: the x after the sum has become its operand.
  ASSERT_EQ(nary.size(), 1u);
  ASSERT_NE(nary[0].as<MNode::Nary>(), nullptr);
  EXPECT_FALSE(nary[0].as<MNode::Nary>()->e.empty());
  const MList accent = node_of("<mover><mi>x</mi><mo>^</mo></mover>");
  ASSERT_EQ(accent.size(), 1u);
  ASSERT_NE(accent[0].as<MNode::Acc>(), nullptr);
  // The spacing "^" is turned back into the combining U+0302, the reverse of what the writer does.
  EXPECT_EQ(accent[0].as<MNode::Acc>()->chr, U'\u0302');
  const MList bar = node_of("<mover><mi>x</mi><mo>\u00AF</mo></mover>");
  // A macron over the base is read as a bar and not as an accent.
  ASSERT_NE(bar.at(0).as<MNode::Bar>(), nullptr);
  const MList brace = node_of("<mover><mi>x</mi><mo>\u23DE</mo></mover>");
  ASSERT_NE(brace.at(0).as<MNode::GroupChr>(), nullptr);
  const MList limit = node_of("<mover><mi>x</mi><mi>k</mi></mover>");
  // An identifier above the base is no accent, so it becomes a limit.
  ASSERT_NE(limit.at(0).as<MNode::Lim>(), nullptr);
  const MList fence = node_of("<mfenced><mi>a</mi><mi>b</mi><mi>c</mi></mfenced>");
  ASSERT_NE(fence.at(0).as<MNode::Delim>(), nullptr);
  EXPECT_EQ(fence[0].as<MNode::Delim>()->elems.size(), 3u);
  const MList open_less = node_of("<mfenced open=\"\"><mi>a</mi></mfenced>");
  ASSERT_NE(open_less.at(0).as<MNode::Delim>(), nullptr);
  // An empty open attribute means no opening delimiter, which differs from leaving it out, where
  // MathML's default is a parenthesis.
  EXPECT_FALSE(open_less[0].as<MNode::Delim>()->beg.has_value());
  const MList arr = node_of("<mtable displaystyle=\"true\"><mtr><mtd><mi>a</mi></mtd></mtr><mtr><mtd><mi>b</mi></mtd></mtr></mtable>");
  ASSERT_NE(arr.at(0).as<MNode::EqArr>(), nullptr);
  // The display style alone does not make an equation array: a second column turns the table into
  // a matrix.
  const MList matrix = node_of("<mtable displaystyle=\"true\"><mtr><mtd><mi>a</mi></mtd><mtd><mi>c</mi></mtd></mtr></mtable>");
  ASSERT_NE(matrix.at(0).as<MNode::Matrix>(), nullptr);
}

TEST(MathmlReader, LimitsAndDisplay) {
  std::string deep;
  for (int i = 0; i < 70; ++i) deep += "<mrow>";
  deep += "<mi>x</mi>";
  for (int i = 0; i < 70; ++i) deep += "</mrow>";
  // Seventy rows are nested deeper than the reader follows, so x is lost. Reading goes on after
  // them, and y is still found.
  EXPECT_EQ(linear(markup(deep + "<mi>y</mi>")), "y");
  EXPECT_TRUE(read("<math display=\"BLOCK\"><mi>x</mi></math>")->display);
  // The older mode attribute is enough for display even when display says inline.
  EXPECT_TRUE(read("<math display=\"inline\" mode=\"display\"><mi>x</mi></math>")->display);
  EXPECT_FALSE(read("<math><mi>x</mi></math>")->display);
  std::string rows = "<math><mtable displaystyle=\"true\">";
  for (int i = 0; i < 300; ++i) rows += "<mtr><mtd><mi>r</mi></mtd></mtr>";
  rows += "</mtable></math>";
  const MList arr = word::math_parse_linear(read(rows)->linear);
  ASSERT_EQ(arr.size(), 1u);
  ASSERT_NE(arr[0].as<MNode::EqArr>(), nullptr);
  // The 300 rows are cut to the limit, and the rest still forms a valid equation array.
  EXPECT_EQ(arr[0].as<MNode::EqArr>()->rows.size(), kMathmlMaxTableRows);
  std::string wide = "<math>";
  for (int i = 0; i < 30000; ++i) wide += "<mi>a</mi>";
  wide += "</math>";
  const auto r = read(wide);
  ASSERT_TRUE(r);
  // The input is about 300,000 bytes. The reader stops at its budget and returns what it has
  // instead of failing.
  EXPECT_LE(r->linear.size(), kMathmlReadBudget);
}

TEST(MathmlDocument, FilesBothWays) {
  const auto doc = import_by_extension("mml", "<?xml version=\"1.0\"?>\n" + write_mathml("x^2", true));
  // The outer layer says that the extension was taken, the inner one that the file was read.
  ASSERT_TRUE(doc && *doc);
  const auto written = export_by_extension("mml", **doc, false);
  ASSERT_TRUE(written && *written) << written->error();
  EXPECT_TRUE(written->value().starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<math"));
  const auto again = read_mathml_text(**written);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->linear, "x^2");
  EXPECT_TRUE(again->display);

  // Through the door, by the file's name.
  const auto door = read_document("eq.mml", "<?xml version=\"1.0\"?>\n" + write_mathml("a/b", false));
  ASSERT_TRUE(door) << door.error().text;
  EXPECT_EQ(door->format, FormatId::MathMl);
  const auto tex = read_document("doc.tex", "\\documentclass{article}\\begin{document}$x$ y\\end{document}");
  ASSERT_TRUE(tex) << tex.error().text;
  EXPECT_EQ(tex->format, FormatId::Latex);
  // The equation comes first in the paragraph, so only the end of the text is compared.
  EXPECT_EQ(tex->document.body.at(0)->para()->text.ends_with(" y"), true);

  const auto none = import_by_extension("mml", "<p>no math</p>");
  // The extension is known but the content fails, so the outer layer is set and the inner one
  // holds the error.
  ASSERT_TRUE(none && !*none);
  EXPECT_EQ(none->error(), "MathML: the file holds no math element with an equation");
  // One byte over the limit. The spaces hold no equation either, so getting the size message shows
  // that the size is checked first.
  const auto big = read_mathml_document(std::string(kMathmlMaxFileBytes + 1, ' '));
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error(), "MathML: the file is larger than 16 MiB");
  // Text without an equation is an error, not an empty math element.
  const auto empty = write_mathml_document(word::Document::from_plain_text("text"));
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), "MathML: the document holds no equation");
}

}  // namespace
}  // namespace tavix::formats
