// The equation writer read back: the markup of each structure, run and
// justification as a table of the exact text written, kept markup going
// back unchanged, and what the DOCX reader makes of a saved equation.
#include "word/docx/detail/wml/omml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/package/tests/package_entries.h"
#include "word/doc/math_linear.h"
#include "word/docx/docx_reader.h"
#include "word/docx/docx_writer.h"
#include "word/docx/tests/element_xml_fixture.h"
#include "word/docx/tests/small_docx.h"

namespace tavix {
namespace {

using word::MList;
using word::MNode;
using word::MRun;

// Closes the property element of each structure in the expected texts below, after any properties
// of its own.
const std::string kCtrl =
    "<m:ctrlPr><w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/><w:i/></w:rPr></m:ctrlPr>";
const std::string kMathFonts = "<w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/>";

// The markup expected for a plain run. The text goes in as given, so a caller must pass it already
// escaped.
std::string r(const std::string& text) {
  return "<m:r><w:rPr>" + kMathFonts + "</w:rPr><m:t xml:space=\"preserve\">" + text + "</m:t></m:r>";
}
// The tree side of the same run: written(x("a")) is expected to equal r("a").
MList x(const std::string& text) { return MList{MNode(MRun::make(text))}; }

std::string written(const MList& nodes) {
  std::string out;
  // Depth 0 marks the outermost list; the nesting test counts its limit from here.
  write_math_nodes(out, nodes, 0);
  return out;
}

// Runs the whole equation writer. The defaults stand for an inline equation without colour or
// source text, so a test names only what it is about.
std::string equation(const word::Math& math, bool display = false, std::optional<word::Rgb> colour = std::nullopt,
                     std::string_view source = "") {
  std::string out;
  write_equation(out, source, display, math, colour);
  return out;
}

// Leaves the kept markup empty, which makes the writer work from the nodes.
word::Math math_of(MList nodes, word::MathJc jc = word::MathJc::centerGroup) {
  word::Math m;
  m.nodes = std::move(nodes);
  m.jc = jc;
  return m;
}

TEST(OmmlWrite, DisplayJustification) {
  struct Case {
    bool display;
    word::MathJc jc;
    std::string head;
  };
  const std::string body = "<m:oMath>" + r("x") + "</m:oMath>";
  // centerGroup is what a display equation has by default, so no property is written for it. An
  // inline equation has no m:oMathPara to carry a justification, so right is dropped there without
  // a trace.
  const Case cases[] = {
      {true, word::MathJc::centerGroup, "<m:oMathPara>"},
      {true, word::MathJc::center, "<m:oMathPara><m:oMathParaPr><m:jc m:val=\"center\"/></m:oMathParaPr>"},
      {true, word::MathJc::left, "<m:oMathPara><m:oMathParaPr><m:jc m:val=\"left\"/></m:oMathParaPr>"},
      {true, word::MathJc::right, "<m:oMathPara><m:oMathParaPr><m:jc m:val=\"right\"/></m:oMathParaPr>"},
      {false, word::MathJc::right, ""},
      {false, word::MathJc::centerGroup, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(word::math_jc_name(c.jc)) + (c.display ? " display" : " inline"));
    EXPECT_EQ(equation(math_of(x("x"), c.jc), c.display), c.head + body + (c.display ? "</m:oMathPara>" : ""));
  }
}

// Returns a reference into the document, which must outlive it. An empty body throws here.
const word::Paragraph& first_paragraph(const word::Document& doc) { return *doc.body.at(0)->para(); }

// A display equation's justification set in the program survives a save
// and a reopen.
TEST(OmmlWrite, JustificationSurvivesTheDocxFile) {
  for (word::MathJc jc : {word::MathJc::centerGroup, word::MathJc::center, word::MathJc::left, word::MathJc::right}) {
    SCOPED_TRACE(std::string(word::math_jc_name(jc)));
    word::Document doc = word::Document::from_plain_text("");
    word::InlineObject::Equation e;
    e.math = x("y");
    // The same equation as a tree and as linear text.
    e.linear = "y";
    e.display = true;
    e.jc = jc;
    ASSERT_TRUE(doc.insert_object(word::Pos::body_start_of_block(0, 0), word::InlineObject(std::move(e)), {}));
    const auto bytes = write_docx(doc, DocxKind::Docx);
    ASSERT_TRUE(bytes);
    std::string document;
    // Picks the main part out of the package by name. If it were absent, the string would stay
    // empty and the searches below would fail for three of the four justifications.
    for (const auto& [name, data] : test::zip_entries_in_order(*bytes))
      if (name == "word/document.xml") document = data;
    const bool has_pr = document.find("<m:oMathParaPr>") != std::string::npos;
    EXPECT_EQ(has_pr, jc != word::MathJc::centerGroup);
    if (has_pr) {
      EXPECT_NE(document.find("<m:jc m:val=\"" + std::string(word::math_jc_name(jc)) + "\"/>"), std::string::npos);
    }
    const auto read = open_docx(*bytes);
    ASSERT_TRUE(read);
    const word::Paragraph& p = first_paragraph(*read);
    ASSERT_FALSE(p.objects.empty());
    const auto* eq = p.objects[0].as<word::InlineObject::Equation>();
    ASSERT_TRUE(eq);
    EXPECT_TRUE(eq->display);
    // For centerGroup nothing was written, so this also checks that the reader takes a missing
    // property for the same default.
    EXPECT_EQ(eq->jc, jc);
  }
}

// A file read and written again: the markup read goes back as it stood,
// unless the writer numbers the equation's rows.
TEST(OmmlWrite, KeptMarkupSurvivesTheDocxFile) {
  // Holds details that the writer would not produce from the tree, such as another math font on an
  // ordinary run and text without xml:space. Finding it letter for letter therefore shows that the
  // markup was copied and not built again.
  const std::string kept =
      "<m:oMath><m:r><w:rPr><w:rFonts w:ascii=\"XITS Math\" w:hAnsi=\"XITS Math\"/></w:rPr><m:t>k</m:t></m:r>"
      "<m:rad><m:radPr><m:degHide m:val=\"1\"/><m:ctrlPr><w:rPr><w:sz w:val=\"30\"/></w:rPr></m:ctrlPr></m:radPr>"
      "<m:deg/><m:e><m:argPr><m:argSz m:val=\"1\"/></m:argPr><m:r><m:t>2</m:t></m:r></m:e></m:rad></m:oMath>";
  // The # marks an equation array row for numbering, which forces the writer to build this
  // equation anew.
  const std::string numbered = "<m:oMath><m:eqArr><m:e><m:r><m:t>y#</m:t></m:r></m:e></m:eqArr></m:oMath>";
  struct Case {
    const char* name;
    std::string body;
    std::string kept;  // what the written part holds
    bool written_back;
  };
  const Case cases[] = {
      {"inline", "<w:p>" + kept + "</w:p>", kept, true},
      {"display", "<w:p><m:oMathPara>" + kept + "</m:oMathPara></w:p>", kept, true},
      {"rows numbered on writing", "<w:p><m:oMathPara>" + numbered + "</m:oMathPara></w:p>", numbered, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto doc = open_docx(test::docx_with_body(c.body));
    ASSERT_TRUE(doc);
    const auto* eq = first_paragraph(*doc).objects.at(0).as<word::InlineObject::Equation>();
    ASSERT_TRUE(eq);
    // Reading keeps the markup in all three cases; only writing treats the numbered one
    // differently.
    EXPECT_EQ(eq->omml, c.kept);
    const auto bytes = write_docx(*doc, DocxKind::Docx);
    ASSERT_TRUE(bytes);
    std::string document;
    for (const auto& [name, data] : test::zip_entries_in_order(*bytes))
      if (name == "word/document.xml") document = data;
    EXPECT_EQ(document.find(c.kept) != std::string::npos, c.written_back) << document;
    if (!c.written_back) {
      // The source has no m:d, so finding one shows that the writer changed the equation.
      EXPECT_NE(document.find("<m:d>"), std::string::npos) << document;
    }
  }
}

TEST(OmmlWrite, KeptMarkupGoesBackUnlessTheColourChanged) {
  // The attributes on the root are kept as well, although nothing in the tree stands for them.
  const std::string plain =
      "<m:oMath xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" w:rsidR=\"00AB\">"
      "<m:r><m:t>k</m:t></m:r></m:oMath>";
  // The second colour is in lower case: the two have to match by value, not by spelling.
  const std::string red = "<m:oMath><m:r><w:rPr><w:color w:val=\"FF0000\"/></w:rPr><m:t>k</m:t></m:r>"
                          "<m:r><w:rPr><w:color w:val=\"ff0000\"/></w:rPr><m:t>j</m:t></m:r></m:oMath>";
  const std::string para = "<m:oMathPara><m:oMath><m:r><m:t>k</m:t></m:r></m:oMath></m:oMathPara>";
  const word::Rgb kRed{255, 0, 0};
  MRun blue = MRun::make("b");
  blue.color = word::Rgb{0, 0, 255};
  // The text differs from the k in the kept markup, so the output shows at once which of the two
  // the writer used.
  const MList nodes{MNode(MRun::make("n")), MNode(MNode::Boxed{MList{MNode(blue)}})};
  const std::string from_nodes = "<m:oMath>" + r("n") + "<m:box><m:boxPr>" + kCtrl + "</m:boxPr><m:e><m:r><w:rPr>" +
                                 kMathFonts + "<w:color w:val=\"0000FF\"/></w:rPr><m:t xml:space=\"preserve\">b</m:t>" +
                                 "</m:r></m:e></m:box></m:oMath>";
  // The equation's colour reaches only runs without one of their own: n turns red and the boxed b
  // stays blue.
  const std::string recoloured = "<m:oMath><m:r><w:rPr>" + kMathFonts + "<w:color w:val=\"FF0000\"/></w:rPr>" +
                                 "<m:t xml:space=\"preserve\">n</m:t></m:r><m:box><m:boxPr>" + kCtrl +
                                 "</m:boxPr><m:e><m:r><w:rPr>" + kMathFonts +
                                 "<w:color w:val=\"0000FF\"/></w:rPr><m:t xml:space=\"preserve\">b</m:t>" +
                                 "</m:r></m:e></m:box></m:oMath>";
  struct Case {
    const char* name;
    std::string kept;
    std::optional<word::Rgb> colour;
    std::string expected;
  };
  // Kept markup goes back only if it parses, holds an equation and has the same colour as the
  // equation now. If one of these fails, the text comes from the nodes. An m:oMathPara around the
  // equation is accepted as it stands, while a Word run is not.
  const Case cases[] = {
      {"no colour either side", plain, std::nullopt, plain},
      {"the run turned red", plain, kRed, recoloured},
      {"red in both", red, kRed, red},
      {"the run lost its red", red, std::nullopt, from_nodes},
      {"markup that does not parse", "<m:oMath><m:r>", std::nullopt, from_nodes},
      {"end tags that do not match", "<m:oMath><m:r><m:t>k</m:r></m:t></m:oMath>", std::nullopt, from_nodes},
      {"text that is not markup", "<m:oMath <", std::nullopt, from_nodes},
      {"markup that is not an equation", "<w:r><w:t>k</w:t></w:r>", std::nullopt, from_nodes},
      {"no equation at the top, still written", para, std::nullopt, para},
      {"nothing kept", "", std::nullopt, from_nodes},
      {"nothing kept, a coloured run", "", kRed, recoloured},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same nodes serve each case; only the kept markup and the colour vary.
    word::Math m = math_of(nodes);
    m.omml = c.kept;
    EXPECT_EQ(equation(m, false, c.colour), c.expected);
  }
}

TEST(OmmlWrite, AnEmptyTreeIsItsSourceText) {
  for (std::string_view source : {"", "x", "a/b", "x^2+1"}) {
    SCOPED_TRACE(std::string(source));
    // With neither nodes nor kept markup, the source is parsed as linear text and that tree is
    // written.
    const std::string expected = "<m:oMath>" + written(word::math_parse_linear(source)) + "</m:oMath>";
    EXPECT_EQ(equation(word::Math{}, false, std::nullopt, source), expected);
  }
  // These two are checked against fixed text, since the loop would also pass if parsing and
  // writing both gave nothing. An empty source still leaves an equation element.
  EXPECT_EQ(equation(word::Math{}, false, std::nullopt, ""), "<m:oMath></m:oMath>");
  EXPECT_NE(equation(word::Math{}, false, std::nullopt, "a/b").find("<m:f>"), std::string::npos);
}

// Takes both scripts for each kind; the caller leaves empty the one that the kind does not use.
MNode script(word::ScriptKind kind, MList base, MList sub, MList sup) {
  return MNode(MNode::Script{kind, std::move(base), std::move(sub), std::move(sup)});
}

TEST(OmmlWrite, StructuresAndTheirProperties) {
  struct Case {
    const char* name;
    MNode node;
    std::string expected;
  };
  // Sets the fields by name, so the cases do not depend on their order in the struct.
  const auto frac = [](word::FracKind kind, MList num, MList den) {
    MNode::Frac f;
    f.kind = kind;
    f.num = std::move(num);
    f.den = std::move(den);
    return MNode(std::move(f));
  };
  // The arguments stay empty, as the cases look at the properties alone.
  const auto nary = [](char32_t chr, std::optional<word::LimLoc> loc, bool grow, bool sup_hide) {
    MNode::Nary n;
    n.chr = chr;
    n.lim_loc = loc;
    n.grow = grow;
    n.sup_hide = sup_hide;
    return MNode(std::move(n));
  };
  // These three characters are the defaults, so the writer leaves them out. The other delimiters
  // start from this one and change only what they test.
  MNode::Delim plain_delim;
  plain_delim.beg = U'(';
  plain_delim.sep = U'|';
  plain_delim.end = U')';
  plain_delim.elems = {x("x")};
  MNode::Delim angle = plain_delim;
  angle.beg = U'<';
  // No separator is not the same as the default bar: it has to be written as an empty value, or
  // the reader would put the bar back.
  angle.sep = std::nullopt;
  angle.grow = false;
  angle.shp_match = true;
  angle.elems = {MList{}, x("x")};
  MNode::Delim empty_delim = plain_delim;
  // No elements gives no m:e at all, in contrast to one empty element, which gives <m:e/>.
  empty_delim.elems.clear();
  MNode::Rad hidden;
  // The hidden degree still leaves an empty m:deg in the output, next to the degHide switch.
  hidden.deg_hide = true;
  hidden.e = x("x");
  MNode::BorderBox border;
  // Index 1 comes out as hideBot and index 3 as strikeTLBR, the positions that the reader fills.
  border.hide[1] = true;
  border.strike[3] = true;
  MNode::GroupChr over;
  over.chr = U'\u23DE';
  // The vertical alignment is not a field of its own. It is written as the opposite of the
  // position: top gives bot, and bottom gives top.
  over.top = true;
  MNode::GroupChr under;
  // This is the character the reader assumes when none is given, yet it is written out, unlike the
  // default integral of an n-ary operator.
  under.chr = U'\u23DF';
  MNode::EqArr rows;
  rows.rows = {x("x"), MList{}};
  MNode::EqArr marked;
  // A # in a row adds maxDist to the array's properties; an array without one gets no such
  // property.
  marked.rows = {x("a#")};
  MNode::Phant ghost;
  // The show property is written for both values, while zeroAsc appears only when it is set.
  ghost.show = false;
  ghost.zero_asc = true;
  MNode::Matrix matrix;
  // The widest row sets the number of columns, here two. The second row is filled up with an empty
  // cell.
  matrix.rows = {{x("a"), x("b")}, {x("c")}};
  // One justification for two columns: the second column falls back to center.
  matrix.col_jc = {word::ColJc::right};
  // Without rows the matrix still declares one centred column.
  MNode::Matrix no_rows;
  MNode::Lim upper;
  upper.upper = true;
  upper.e = x("x");
  MNode::Acc hat;
  hat.chr = U'\u0302';
  // Each column gets a group of its own with a count of 1; equal neighbours are not joined.
  const auto mc = [](std::string_view jc) {
    return "<m:mc><m:mcPr><m:count m:val=\"1\"/><m:mcJc m:val=\"" + std::string(jc) + "\"/></m:mcPr></m:mc>";
  };
  const Case cases[] = {
      {"fraction with a bar and an empty denominator", frac(word::FracKind::bar, x("a"), {}),
       "<m:f><m:fPr>" + kCtrl + "</m:fPr><m:num>" + r("a") + "</m:num><m:den/></m:f>"},
      {"skewed fraction", frac(word::FracKind::skewed, x("a"), x("b")),
       "<m:f><m:fPr><m:type m:val=\"skw\"/>" + kCtrl + "</m:fPr><m:num>" + r("a") + "</m:num><m:den>" + r("b") +
           "</m:den></m:f>"},
      {"superscript", script(word::ScriptKind::sup, x("x"), {}, x("2")),
       "<m:sSup><m:sSupPr>" + kCtrl + "</m:sSupPr><m:e>" + r("x") + "</m:e><m:sup>" + r("2") + "</m:sup></m:sSup>"},
      {"subscript", script(word::ScriptKind::sub, x("x"), x("i"), {}),
       "<m:sSub><m:sSubPr>" + kCtrl + "</m:sSubPr><m:e>" + r("x") + "</m:e><m:sub>" + r("i") + "</m:sub></m:sSub>"},
      {"both scripts", script(word::ScriptKind::subSup, x("x"), {}, {}),
       "<m:sSubSup><m:sSubSupPr>" + kCtrl + "</m:sSubSupPr><m:e>" + r("x") + "</m:e><m:sub/><m:sup/></m:sSubSup>"},
      {"scripts in front", script(word::ScriptKind::pre, x("x"), {}, {}),
       "<m:sPre><m:sPrePr>" + kCtrl + "</m:sPrePr><m:sub/><m:sup/><m:e>" + r("x") + "</m:e></m:sPre>"},
      {"radical", MNode(MNode::Rad{{}, false, x("x")}),
       "<m:rad><m:radPr>" + kCtrl + "</m:radPr><m:deg/><m:e>" + r("x") + "</m:e></m:rad>"},
      {"radical without its degree", MNode(hidden),
       "<m:rad><m:radPr><m:degHide m:val=\"1\"/>" + kCtrl + "</m:radPr><m:deg/><m:e>" + r("x") + "</m:e></m:rad>"},
      {"integral", nary(U'\u222B', std::nullopt, false, false),
       "<m:nary><m:naryPr>" + kCtrl + "</m:naryPr><m:sub/><m:sup/><m:e/></m:nary>"},
      {"sum", nary(U'\u2211', word::LimLoc::undOvr, true, true),
       "<m:nary><m:naryPr><m:chr m:val=\"\u2211\"/><m:limLoc m:val=\"undOvr\"/><m:grow m:val=\"1\"/>"
       "<m:supHide m:val=\"1\"/>" + kCtrl + "</m:naryPr><m:sub/><m:sup/><m:e/></m:nary>"},
      {"operator without a character", nary(0xFFFFFFFF, word::LimLoc::subSup, false, false),
       "<m:nary><m:naryPr><m:chr m:val=\"\"/><m:limLoc m:val=\"subSup\"/>" + kCtrl +
           "</m:naryPr><m:sub/><m:sup/><m:e/></m:nary>"},
      {"parentheses", MNode(plain_delim), "<m:d><m:dPr>" + kCtrl + "</m:dPr><m:e>" + r("x") + "</m:e></m:d>"},
      {"angle bracket, no separator, fixed size", MNode(angle),
       "<m:d><m:dPr><m:begChr m:val=\"&lt;\"/><m:sepChr m:val=\"\"/><m:grow m:val=\"0\"/><m:shp m:val=\"match\"/>" +
           kCtrl + "</m:dPr><m:e/><m:e>" + r("x") + "</m:e></m:d>"},
      {"delimiter without elements", MNode(empty_delim), "<m:d><m:dPr>" + kCtrl + "</m:dPr></m:d>"},
      {"function", MNode(MNode::Func{x("sin"), x("x")}),
       "<m:func><m:funcPr>" + kCtrl + "</m:funcPr><m:fName>" + r("sin") + "</m:fName><m:e>" + r("x") +
           "</m:e></m:func>"},
      {"lower limit", MNode(MNode::Lim{false, x("lim"), x("n")}),
       "<m:limLow><m:limLowPr>" + kCtrl + "</m:limLowPr><m:e>" + r("lim") + "</m:e><m:lim>" + r("n") +
           "</m:lim></m:limLow>"},
      {"upper limit", MNode(upper),
       "<m:limUpp><m:limUppPr>" + kCtrl + "</m:limUppPr><m:e>" + r("x") + "</m:e><m:lim/></m:limUpp>"},
      {"accent", MNode(hat), "<m:acc><m:accPr><m:chr m:val=\"\u0302\"/>" + kCtrl + "</m:accPr><m:e/></m:acc>"},
      {"bar below", MNode(MNode::Bar{false, x("x")}),
       "<m:bar><m:barPr><m:pos m:val=\"bot\"/>" + kCtrl + "</m:barPr><m:e>" + r("x") + "</m:e></m:bar>"},
      {"border box", MNode(border),
       "<m:borderBox><m:borderBoxPr><m:hideBot m:val=\"1\"/><m:strikeTLBR m:val=\"1\"/>" + kCtrl +
           "</m:borderBoxPr><m:e/></m:borderBox>"},
      {"box", MNode(MNode::Boxed{x("x")}), "<m:box><m:boxPr>" + kCtrl + "</m:boxPr><m:e>" + r("x") + "</m:e></m:box>"},
      {"group character above", MNode(over),
       "<m:groupChr><m:groupChrPr><m:chr m:val=\"\u23DE\"/><m:pos m:val=\"top\"/><m:vertJc m:val=\"bot\"/>" + kCtrl +
           "</m:groupChrPr><m:e/></m:groupChr>"},
      {"group character below", MNode(under),
       "<m:groupChr><m:groupChrPr><m:chr m:val=\"\u23DF\"/><m:pos m:val=\"bot\"/><m:vertJc m:val=\"top\"/>" + kCtrl +
           "</m:groupChrPr><m:e/></m:groupChr>"},
      {"equation array", MNode(rows),
       "<m:eqArr><m:eqArrPr>" + kCtrl + "</m:eqArrPr><m:e>" + r("x") + "</m:e><m:e/></m:eqArr>"},
      {"numbered equation array", MNode(marked),
       "<m:eqArr><m:eqArrPr><m:maxDist m:val=\"1\"/>" + kCtrl + "</m:eqArrPr><m:e>" + r("a#") + "</m:e></m:eqArr>"},
      {"equation array without rows", MNode(MNode::EqArr{}),
       "<m:eqArr><m:eqArrPr>" + kCtrl + "</m:eqArrPr></m:eqArr>"},
      {"phantom shown", MNode(MNode::Phant{}),
       "<m:phant><m:phantPr><m:show m:val=\"1\"/>" + kCtrl + "</m:phantPr><m:e/></m:phant>"},
      {"phantom hidden", MNode(ghost),
       "<m:phant><m:phantPr><m:show m:val=\"0\"/><m:zeroAsc m:val=\"1\"/>" + kCtrl + "</m:phantPr><m:e/></m:phant>"},
      {"matrix with a short row", MNode(matrix),
       "<m:m><m:mPr><m:mcs>" + mc("right") + mc("center") + "</m:mcs>" + kCtrl + "</m:mPr><m:mr><m:e>" + r("a") +
           "</m:e><m:e>" + r("b") + "</m:e></m:mr><m:mr><m:e>" + r("c") + "</m:e><m:e/></m:mr></m:m>"},
      {"matrix without rows", MNode(no_rows), "<m:m><m:mPr><m:mcs>" + mc("center") + "</m:mcs>" + kCtrl + "</m:mPr></m:m>"},
  };
  // The whole text is compared, so the order of properties and arguments counts as well. Scripts
  // in front, for example, put their base last.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(written(MList{c.node}), c.expected);
  }
}

TEST(OmmlWrite, RunProperties) {
  struct Case {
    const char* name;
    MRun run;
    // The math part disappears when empty, whereas the Word part is there for each run, since it
    // holds at least the font.
    std::string math_pr;  // inside m:rPr; empty: no m:rPr
    std::string word_pr;  // inside w:rPr
    std::string text;
  };
  // Starts from a plain x, so what differs in the output comes from the one change made.
  const auto with = [](auto set) {
    MRun r = MRun::make("x");
    set(r);
    return r;
  };
  const auto sized = [&](float size) { return with([&](MRun& r) { r.size = size; }); };
  // The size goes out twice with the same value, as w:sz and as w:szCs.
  const auto sz = [](std::string_view v) {
    return kMathFonts + "<w:sz w:val=\"" + std::string(v) + "\"/><w:szCs w:val=\"" + std::string(v) + "\"/>";
  };
  // Sizes are doubled to half-points, rounded and kept from 2 to 3276: 10.25 gives 20.5 and then
  // 21, 0.4 gives 2, and 2000 gives 3276. A size that is not a number comes out as 0. In the text,
  // a tab becomes a character reference, so it is not lost as plain white space.
  const Case cases[] = {
      {"plain", MRun::make("x"), "", kMathFonts, "x"},
      {"upright only", with([](MRun& r) { r.sty = word::MathSty::plain; }), "<m:sty m:val=\"p\"/>", kMathFonts, "x"},
      {"every math property", with([](MRun& r) {
         r.lit = r.nor = true;
         r.scr = word::MathScr::script;
         r.sty = word::MathSty::boldItalic;
         // Zero is a break without alignment, written as a bare m:brk; 2 adds alnAt.
         r.brk = 0;
         // The font is used only because nor is set too. Without it the run gets the math font, as
         // a later case shows.
         r.font = "Arial";
       }),
       "<m:lit/><m:nor/><m:scr m:val=\"script\"/><m:sty m:val=\"bi\"/><m:brk/>",
       "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/>", "x"},
      {"normal text without a font", with([](MRun& r) { r.nor = true; }), "<m:nor/>", kMathFonts, "x"},
      {"a font outside normal text", with([](MRun& r) { r.font = "Arial"; }), "", kMathFonts, "x"},
      {"break aligned under the second operator", with([](MRun& r) { r.brk = 2; }), "<m:brk m:alnAt=\"2\"/>",
       kMathFonts, "x"},
      {"double-struck", with([](MRun& r) { r.scr = word::MathScr::doubleStruck; }), "<m:scr m:val=\"double-struck\"/>",
       kMathFonts, "x"},
      {"colour", with([](MRun& r) { r.color = word::Rgb{0, 0x80, 0xFF}; }), "",
       kMathFonts + "<w:color w:val=\"0080FF\"/>", "x"},
      {"size 11", sized(11), "", sz("22"), "x"},
      {"size 10.25 rounds up", sized(10.25f), "", sz("21"), "x"},
      {"size 0.4", sized(0.4f), "", sz("2"), "x"},
      {"size 2000", sized(2000), "", sz("3276"), "x"},
      {"size not a number", sized(std::nanf("")), "", sz("0"), "x"},
      {"spaces, a less-than sign and a tab", MRun::make(" a<b\tc "), "", kMathFonts, " a&lt;b&#9;c "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty math part must leave out m:rPr altogether, not write an empty one.
    const std::string expected = "<m:r>" + (c.math_pr.empty() ? "" : "<m:rPr>" + c.math_pr + "</m:rPr>") + "<w:rPr>" +
                                 c.word_pr + "</w:rPr><m:t xml:space=\"preserve\">" + c.text + "</m:t></m:r>";
    EXPECT_EQ(written(MList{MNode(c.run)}), expected);
  }
}

TEST(OmmlWrite, DeepListsLeaveTheirContainersEmpty) {
  MList list = x("z");
  // 66 boxes around z. The writer counts one level for each box, so z lies in the list at depth
  // 66.
  for (int i = 0; i < 66; ++i) list = MList{MNode(MNode::Boxed{std::move(list)})};
  const std::string out = written(list);
  std::size_t boxes = 0;
  // Starts one character further on after each hit, so the same box is not counted twice.
  for (std::size_t at = out.find("<m:box>"); at != std::string::npos; at = out.find("<m:box>", at + 1)) ++boxes;
  EXPECT_EQ(boxes, 65u);  // the lists at depths 0 to 64
  // The list below the last box is cut and not empty, which shows in the output: the element has a
  // start and an end tag, where an empty list gives <m:e/>.
  EXPECT_NE(out.find("</m:boxPr><m:e></m:e></m:box>"), std::string::npos);
  EXPECT_EQ(out.find(">z<"), std::string::npos);
}

// Everything the writer puts down, the reader takes back as the same tree.
TEST(OmmlWrite, TheReaderGetsTheTreeBack) {
  // The two runs stand side by side in the tree, so their properties must differ, or the reader
  // would join them into one.
  MRun styled = MRun::make("k");
  styled.sty = word::MathSty::bold;
  styled.scr = word::MathScr::fraktur;
  styled.size = 12;
  styled.color = word::Rgb{1, 2, 3};
  MRun normal = MRun::make("text");
  normal.nor = true;
  normal.sty = word::MathSty::italic;
  // Survives only because this is normal text; the font of an ordinary math run is not written.
  normal.font = "Arial";
  normal.brk = 3;
  MNode::Delim delim;
  // Comes back as no character only if it is written as an empty value, since a missing begChr
  // reads as a parenthesis.
  delim.beg = std::nullopt;
  delim.sep = U',';
  delim.end = U']';
  delim.grow = false;
  delim.elems = {x("p"), x("q")};
  MNode::Nary sum;
  sum.chr = U'\u2211';
  sum.lim_loc = word::LimLoc::undOvr;
  sum.sub_hide = true;
  sum.sub = x("i");
  sum.e = x("a");
  MNode::Matrix matrix;
  // Both rows are full and each column has its justification. A short row or list would be filled
  // up on writing and would not come back equal.
  matrix.rows = {{x("a"), x("b")}, {x("c"), x("d")}};
  matrix.col_jc = {word::ColJc::left, word::ColJc::right};
  MNode::GroupChr brace;
  brace.chr = U'\u23DE';
  brace.top = true;
  brace.e = x("g");
  MNode::Phant phant;
  phant.show = false;
  phant.zero_desc = true;
  phant.e = x("h");
  MNode::Rad rad;
  rad.deg = x("3");
  rad.e = x("8");
  const MList tree{
      MNode(styled),
      MNode(normal),
      MNode(delim),
      MNode(sum),
      MNode(matrix),
      MNode(brace),
      MNode(phant),
      MNode(rad),
      script(word::ScriptKind::pre, x("b"), x("s"), x("t")),
      MNode(MNode::Frac{word::FracKind::noBar, x("n"), x("m")}),
      MNode(MNode::Acc{U'\u0303', x("e")}),
      MNode(MNode::Bar{true, x("o")}),
      MNode(MNode::EqArr{{x("u"), x("v")}}),
      MNode(MNode::Func{x("cos"), x("w")}),
      MNode(MNode::Lim{true, x("y"), x("z")}),
  };
  // Goes through the equation writer and not written, because the reader starts from an m:oMath
  // element.
  const std::string out = equation(math_of(tree));
  const word::Math back = read_omath(test::parse_fragment(out), word::MathJc::centerGroup);
  EXPECT_EQ(back.nodes, tree) << out;
}

TEST(OmmlWrite, CharacterValuesAndTheFragmentRoot) {
  const auto char_val = [](char32_t cp) {
    std::string out;
    write_char_val(out, "m:chr", cp);
    return out;
  };
  EXPECT_EQ(char_val(U'\u2211'), "<m:chr m:val=\"\u2211\"/>");
  EXPECT_EQ(char_val(U'<'), "<m:chr m:val=\"&lt;\"/>");
  // 0xFFFFFFFF lies outside Unicode and stands for no character; it is written as an empty value
  // and not left out.
  EXPECT_EQ(char_val(0xFFFFFFFF), "<m:chr m:val=\"\"/>");
  // The fragment uses prefixes that it does not declare itself, as happens when markup is cut out
  // of a larger part.
  const std::string kept = "<m:oMath><m:r><w:rPr><w14:glow/></w:rPr><m:t>a</m:t></m:r></m:oMath>";
  // The wrapper's root declares the namespaces, so the fragment can be parsed, and the fragment
  // inside it stays unchanged.
  const std::string wrapped = wrap_omml_fragment(kept);
  EXPECT_TRUE(wrapped.starts_with("<w:x xmlns:"));
  EXPECT_TRUE(wrapped.ends_with(">" + kept + "</w:x>"));
  const auto root = parse_xml_tree(wrapped);
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->child("m:oMath"));
}

TEST(OmmlWrite, MathSettings) {
  struct Case {
    float indent;
    bool right;
    std::string expected;
  };
  const std::string head = "<m:mathPr><m:brkBin m:val=\"before\"/><m:brkBinSub m:val=\"--\"/>";
  // Points become twips, 20 to the point, rounded and kept from 0 to 31680: 0.025 gives 0.5 and
  // then 1, and 2000 gives 40000 and then the limit. A value that is not a number gives 1440, the
  // 72 points of the default. With wrapRight set, the indent of 10 is not written at all.
  const Case cases[] = {
      {72, false, "<m:wrapIndent m:val=\"1440\"/>"}, {std::nanf(""), false, "<m:wrapIndent m:val=\"1440\"/>"},
      {-5, false, "<m:wrapIndent m:val=\"0\"/>"},    {2000, false, "<m:wrapIndent m:val=\"31680\"/>"},
      {0.025f, false, "<m:wrapIndent m:val=\"1\"/>"}, {10, true, "<m:wrapRight/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    word::MathProps p;
    p.wrapIndent = c.indent;
    p.wrapRight = c.right;
    std::string out;
    write_math_props(out, p);
    EXPECT_EQ(out, head + c.expected + "</m:mathPr>");
  }
}

}  // namespace
}  // namespace tavix
