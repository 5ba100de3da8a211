/*
 * Pins the LaTeX text that flow blocks turn into, and checks that reading the text back keeps the
 * content. The first group of tests builds blocks by hand and compares exact strings or fragments,
 * going through small helpers that start from a fresh writer, so output and package flags do not
 * carry over between cases. The second group starts from Word fixtures: document to flow, flow to
 * LaTeX, LaTeX back to flow, then a comparison of texts or equations. Expected strings are
 * sensitive to blank lines and indentation, so a change of spacing in the writer shows up here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "word/formats/flow_convert.h"
#include "word/formats/formats.h"

#include "word/formats/latex/latex_reader.h"
#include "word/formats/latex/latex_writer.h"
#include "word/formats/tests/flow_builders.h"
#include "word/formats/tests/notes_support.h"
#include "common/text/tests/expect_each.h"

namespace tavix::formats {
namespace {

using test::para;
using test::kind;
using test::item;

// Block output gathers in the writer's own output string, while the inline function used below
// returns its text.
std::string body(const FlowBlocks& blocks) {
  LatexWriter w;
  write_latex_blocks(w, blocks);
  return w.output;
}

std::string inlines(const FlowInlines& in, LatexWriter* flags = nullptr) {
  LatexWriter w;
  std::string out = write_latex_inlines(w, in);
  // Copies the whole writer over the caller's one, so flags set by an earlier call are replaced
  // and a later EXPECT_FALSE on them means something.
  if (flags) *flags = w;
  return out;
}

TEST(LatexWriter, EmptyDocumentHasTheFixedFrame) {
  // With no title, equations or colours the preamble loads only fontenc and hyperref, and there is
  // no \maketitle.
  EXPECT_EQ(write_latex_flow({}),
            "% Written by Pennavelo (https://pennavelo.example).\n\\documentclass{article}\n\\usepackage[T1]{fontenc}\n"
            "\\usepackage{hyperref}\n\n\\begin{document}\n\n\n\n\\end{document}\n");
}

TEST(LatexWriter, TextEscaping) {
  expect_each(escape_latex_text, {
      {"a--b", "a-{}-b"},
      {"''", "'{}'"},
      {"[x]", "{[}x]"},
      {"a [x]", "a [x]"},
      {"# $ % & _", "\\# \\$ \\% \\& \\_"},
      {"{}\\~^`<>|", "\\{\\}\\textbackslash{}\\textasciitilde{}\\textasciicircum{}\\textasciigrave{}\\textless{}"
                     "\\textgreater{}\\textbar{}"},
      {"a\tb", "a\\quad{}b"},
      {"a\n\nb", "a\\\\\n\\mbox{}\\\\\nb"},
      {"\nx", "\\mbox{}\\\\\nx"},
      {"a\u00A0b\x01\r", "a~b"},
      {"\"quoted\" è", "\"quoted\" è"},
  });
  // Arguments follow other rules than body text: a backslash is doubled instead of spelled out as
  // a command, and ^^ shrinks to one ^ because TeX reads the pair as the start of a character
  // code.
  EXPECT_EQ(escape_latex_argument("a#b%c\\d{e}^^f\x02"), "a\\#b\\%c\\\\d\\{e\\}^f");
}

TEST(LatexWriter, RunFormatsWrapInsideOut) {
  FlowFormat f;
  f.bold = true;
  f.underline = true;
  LatexWriter w;
  // Bold is applied first and so ends up innermost, with the underline around it. The underline
  // command comes from ulem, hence the flag.
  EXPECT_EQ(inlines(para("x", f).inlines, &w), "\\uline{\\textbf{x}}");
  EXPECT_TRUE(w.uses_ulem);
  // Black text gets no colour command, and so must not ask for xcolor either.
  FlowFormat black;
  black.color = Rgb{0, 0, 0};
  EXPECT_EQ(inlines(para("x", black).inlines, &w), "x");
  EXPECT_FALSE(w.uses_xcolor);
  FlowFormat red;
  red.color = Rgb{255, 0, 0};
  EXPECT_EQ(inlines(para("x", red).inlines, &w), "\\textcolor[HTML]{FF0000}{x}");
  EXPECT_TRUE(w.uses_xcolor);
  // Sizes this small or this large are ignored and the text is written without a size command.
  for (float size : {0.5f, 2000.0f}) {
    FlowFormat s;
    s.size = size;
    EXPECT_EQ(inlines(para("x", s).inlines), "x");
  }
  // The second number is the line spacing, 1.2 times the size: 12 * 1.2 = 14.4.
  FlowFormat twelve;
  twelve.size = 12;
  EXPECT_EQ(inlines(para("x", twelve).inlines), "{\\fontsize{12}{14.4}\\selectfont x}");
  FlowFormat code;
  code.code = true;
  // With both flags set, superscript wins. The space in code becomes a tie.
  code.superscript = code.subscript = true;
  EXPECT_EQ(inlines(para("a b", code).inlines), "\\textsuperscript{\\texttt{a~b}}");
  FlowFormat link;
  // A bare percent sign would start a comment and swallow the rest of the line, so it is escaped
  // inside the address.
  link.link = "https://x.org/a%b";
  EXPECT_EQ(inlines(para("l", link).inlines), "\\href{https://x.org/a\\%b}{l}");
  // A leading # marks a target within the document: it is dropped and the link becomes a
  // \hyperlink, the counterpart of the \hypertarget written for bookmarks.
  link.link = "#sec";
  EXPECT_EQ(inlines(para("l", link).inlines), "\\hyperlink{sec}{l}");
  // A scheme the writer does not accept loses the link but keeps its text.
  link.link = "javascript:alert(1)";
  EXPECT_EQ(inlines(para("l", link).inlines), "l");
  EXPECT_EQ(inlines(para("", link).inlines), "");
}

TEST(LatexWriter, PicturesBookmarksAndEquations) {
  FlowParagraph p;
  // Only a picture's description reaches the LaTeX, trimmed, as a placeholder; without one the
  // bare word remains. The graphic text at the end of this paragraph adds nothing to the output.
  p.inlines.push_back(FlowPicture{"png", " a cat ", {}, 10, 10});
  p.inlines.push_back(FlowPicture{"png", "", {}, 10, 10});
  p.inlines.push_back(FlowBookmark{"b#1"});
  p.inlines.push_back(FlowMath{"x^2", false});
  p.inlines.push_back(FlowGraphicText{"shape"});
  LatexWriter w;
  EXPECT_EQ(inlines(p.inlines, &w), "\\textit{[Picture: a cat]}\\textit{[Picture]}\\hypertarget{b\\#1}{}${x}^{2}$");
  EXPECT_TRUE(w.uses_amsmath);
  FlowParagraph d;
  // The parentheses only group the two halves of the fraction in linear form, so they vanish once
  // \frac has braces.
  d.inlines.push_back(FlowMath{"(a)/(b)", true});
  EXPECT_EQ(inlines(d.inlines), "\n\\[ \\frac{a}{b} \\]\n");
  LatexWriter cell;
  // Inside a table cell the same display equation is written inline, with dollar signs and no line
  // breaks around it.
  cell.in_table_cell = true;
  EXPECT_EQ(write_latex_inlines(cell, d.inlines), "$\\frac{a}{b}$");
}

// Equations go to LaTeX through their structure, and LaTeX read back gives
// the same linear text: grouping of scripts, n-ary operands and fractions
// survives both ways.
TEST(LatexWriter, EquationsKeepTheirGroupingBothWays) {
  // An equation's LaTeX; the document written with it reads back as the
  // same one equation.
  const auto to_latex = [](const char* linear) {
    FlowParagraph p;
    p.inlines.push_back(FlowMath{linear, false});
    // The LaTeX is taken before the paragraph is moved into the document, as p is not to be read
    // after that.
    const std::string tex = inlines(p.inlines);
    FlowDocument doc;
    doc.blocks.push_back(std::move(p));
    const FlowDocument back = read_latex_flow(write_latex_flow(doc));
    // Both counts are checked before indexing, so a wrong shape is reported as a failure instead
    // of reading past the end.
    if (back.blocks.size() == 1 && back.blocks[0].paragraph()->inlines.size() == 1) {
      EXPECT_EQ(std::get<FlowMath>(back.blocks[0].paragraph()->inlines[0]).linear, linear);
    } else {
      ADD_FAILURE() << linear << " reads back as " << back.blocks.size() << " blocks";
    }
    return tex;
  };
  // Grouping parentheses turn into braces, as in e^(iπ), while those that belong to the formula
  // stay: in (n(n+1))/2 the outer pair disappears into \frac and the inner one becomes \left( and
  // \right). U+2592 separates a sum from its operand and U+2061 a function name from its argument;
  // neither is printed.
  expect_each(to_latex, {
      {"e^(i\u03C0)+1=0", "${e}^{i\\pi }+1=0$"},
      {"\u2211_(k=1)^n\u2592k=(n(n+1))/2", "$\\sum_{k=1}^{n} {k}=\\frac{n\\left(n+1\\right)}{2}$"},
      {"x_(ij)^(ab)", "${x}_{ij}^{ab}$"},
      {"sin\u2061x", "$\\sin {x}$"},
      {"50%", "$50\\%$"},
      {"90\u00B0", "$90\\degree$"},
  });
  // \degree is no command of the packages the document loads: it defines it.
  FlowParagraph p;
  p.inlines.push_back(FlowMath{"90\u00B0", false});
  FlowDocument doc;
  doc.blocks.push_back(std::move(p));
  const std::string written = write_latex_flow(doc);
  EXPECT_NE(written.find("\\providecommand{\\degree}{\\ensuremath{^\\circ}}\n"), std::string::npos) << written;
  // An equation without a degree sign must leave the definition out of the preamble.
  FlowParagraph q;
  q.inlines.push_back(FlowMath{"x+1", false});
  FlowDocument plain;
  plain.blocks.push_back(std::move(q));
  EXPECT_EQ(write_latex_flow(plain).find("providecommand"), std::string::npos);
}

TEST(LatexWriter, BlocksHeadingsQuotesCodeAndRules) {
  FlowParagraph centred = para("c");
  centred.align = word::Align::Center;
  FlowParagraph right = para("r");
  right.align = word::Align::Right;
  FlowParagraph broken = para("after");
  broken.page_break_before = true;
  // Levels outside the range go to the nearest end: 0 gives \section* and 9 gives \subparagraph*.
  // Neighbouring quotes share one environment and the empty one between them leaves no trace. The
  // space put into \end {verbatim} matters because the environment ends at the first exact match
  // of its closing text. The rule's own text is not written.
  const FlowBlocks blocks = {kind("H0", FlowParagraphKind::Heading, 0), kind("H9", FlowParagraphKind::Heading, 9),
                             kind("Q1", FlowParagraphKind::Quote), kind("", FlowParagraphKind::Quote),
                             kind("Q2", FlowParagraphKind::Quote), kind("x \\end{verbatim}", FlowParagraphKind::Code),
                             kind("ignored", FlowParagraphKind::Rule), centred, right, broken};
  EXPECT_EQ(body(blocks),
            "\\section*{H0}\n\n\\subparagraph*{H9}\n\n\\begin{quote}\nQ1\n\nQ2\n\\end{quote}\n\n"
            "\\begin{verbatim}\nx \\end {verbatim}\n\\end{verbatim}\n\n\\noindent\\rule{\\linewidth}{0.4pt}\n\n"
            "\\begin{center}\nc\n\\end{center}\n\n\\begin{flushright}\nr\n\\end{flushright}\n\n"
            "\\clearpage\n\nafter\n\n");
}

TEST(LatexWriter, ListsNestAndSwitchKinds) {
  // Level 5 comes out four deep, the most that LaTeX allows for itemize. The outer levels are
  // opened without an \item of their own.
  EXPECT_EQ(body({item("deep", false, 5)}),
            "\\begin{itemize}\n  \\begin{itemize}\n    \\begin{itemize}\n      \\begin{itemize}\n        \\item deep\n"
            "      \\end{itemize}\n    \\end{itemize}\n  \\end{itemize}\n\\end{itemize}\n\n");
  // A change of kind at the same level closes one environment before opening the next, and a plain
  // paragraph closes the list.
  EXPECT_EQ(body({item("a", false), item("b", true), para("p")}),
            "\\begin{itemize}\n  \\item a\n\\end{itemize}\n\n\\begin{enumerate}\n  \\item b\n\\end{enumerate}\n\np\n\n");
}

TEST(LatexWriter, TitleAndProperties) {
  FlowDocument flow;
  flow.title = "A & B";
  flow.author = "  ";
  flow.keywords = "k";
  // The document's title property goes to the PDF metadata, while \title takes the first title
  // paragraph that is not empty. A later one becomes a large centred line. The author of blanks is
  // left out of the metadata, yet \author{} is still written.
  flow.blocks = {kind("", FlowParagraphKind::Title), kind("The title", FlowParagraphKind::Title),
                 kind("Later", FlowParagraphKind::Title)};
  const std::string tex = write_latex_flow(flow);
  EXPECT_NE(tex.find("\\hypersetup{pdftitle={A \\& B}, pdfkeywords={k}}\n"), std::string::npos);
  EXPECT_NE(tex.find("\\title{The title}\n\\author{}\n\\date{}\n"), std::string::npos);
  EXPECT_NE(tex.find("\\maketitle\n\n\\begin{center}\n{\\LARGE Later\\par}\n\\end{center}"), std::string::npos);
  // A single space is enough to count as a title, unlike the empty paragraph above.
  FlowDocument space;
  space.blocks = {kind(" ", FlowParagraphKind::Title)};
  EXPECT_NE(write_latex_flow(space).find("\\title{ }"), std::string::npos);
}

FlowCell cell(std::string_view text, std::uint32_t colspan = 1, std::uint32_t rowspan = 1) {
  FlowCell c;
  // Empty text gives a cell with no blocks at all, not one holding an empty paragraph.
  if (!text.empty()) c.blocks.push_back(para(text));
  c.colspan = colspan;
  c.rowspan = rowspan;
  return c;
}

TEST(LatexWriter, Tables) {
  // Widths share out 345pt, the text width of the article class, less 12pt of column padding: 345
  // / 3 - 12 = 103. Two columns give 172.5 - 12 = 160.5, and one gives 333.
  FlowTable three;
  three.rows = {{cell("a"), cell("b"), cell("c")}};
  EXPECT_EQ(body({three}), "\\noindent\\begin{tabular}{|p{103pt}|p{103pt}|p{103pt}|}\n\\hline\na & b & c \\\\\n\\hline\n"
                           "\\end{tabular}\n\n");
  // One unusable width discards the whole set, and the columns are shared out evenly.
  three.widths = {100, 0.5f, 100};
  EXPECT_NE(body({three}).find("{|p{103pt}|p{103pt}|p{103pt}|}"), std::string::npos);
  // These add up to 690, twice the room there is, and come back as 230 / 2 - 12 = 103.
  three.widths = {230, 230, 230};
  EXPECT_NE(body({three}).find("{|p{103pt}|p{103pt}|p{103pt}|}"), std::string::npos);
  FlowTable two;
  two.rows = {{cell("a"), cell("b")}};
  EXPECT_NE(body({two}).find("p{160.5pt}|p{160.5pt}|"), std::string::npos);

  FlowTable spans;
  // The row span is cut to 1000. Black shading is written, although black text is not coloured.
  FlowCell shaded = cell("", 1, 5000);
  shaded.shading = Rgb{0, 0, 0};
  // A covered cell still takes its place in the row, so that later cells stay in their columns,
  // and it carries its own shading.
  FlowCell covered = cell("");
  covered.continuation = true;
  covered.shading = Rgb{0x12, 0x34, 0x56};
  spans.rows = {{cell("wide", 2), cell("x")}, {shaded, cell("y", 2)}, {covered, cell("z"), cell("w")}};
  LatexWriter w;
  write_latex_blocks(w, {spans});
  // A span over two columns regains the padding between them: 103 + 103 + 12 = 218. Only a span in
  // the first column draws the left border, which is why the next expectation has no bar before
  // its p.
  EXPECT_NE(w.output.find("\\multicolumn{2}{|p{218pt}|}{wide} & x"), std::string::npos) << w.output;
  EXPECT_NE(w.output.find("\\cellcolor[HTML]{000000}\\multirow{1000}{=}{} & \\multicolumn{2}{p{218pt}|}{y}"),
            std::string::npos)
      << w.output;
  EXPECT_NE(w.output.find("\\cellcolor[HTML]{123456} & z & w"), std::string::npos) << w.output;
  EXPECT_TRUE(w.uses_multirow);
  EXPECT_TRUE(w.uses_xcolor);

  FlowTable wide;
  // The first cell uses up the 63 columns, so the second loses its span and is written plainly.
  // The span's width is the full 345 - 12 = 333.
  wide.rows = {{cell("a", 63), cell("b", 5)}};
  const std::string out = body({wide});
  EXPECT_NE(out.find("\\multicolumn{63}{|p{333pt}|}{a} & b \\\\"), std::string::npos) << out;

  FlowTable paragraphs;
  FlowCell two_paras = cell("one");
  two_paras.blocks.push_back(para("two"));
  paragraphs.rows = {{two_paras, cell("")}};
  EXPECT_NE(body({paragraphs}).find("one\\par\ntwo & "), std::string::npos);
  // Without rows there is still one column, since tabular needs a column specification.
  EXPECT_EQ(body({FlowTable{}}), "\\noindent\\begin{tabular}{|p{333pt}|}\n\\hline\n\\end{tabular}\n\n");
}

TEST(LatexWriter, DeepTablesBecomePlainText) {
  FlowTable t;
  t.rows = {{cell("core & more")}};
  // Nine wrappings around the first table make ten levels. The count below expects nine tabulars,
  // so the innermost table gives only its text, still escaped.
  for (int i = 0; i < 9; ++i) {
    FlowTable outer;
    FlowCell c;
    c.blocks.push_back(t);
    outer.rows = {{c}};
    t = outer;
  }
  const std::string out = body({t});
  EXPECT_NE(out.find("core \\& more"), std::string::npos);
  std::size_t tabulars = 0;
  for (std::size_t at = out.find("\\begin{tabular}"); at != std::string::npos; at = out.find("\\begin{tabular}", at + 1))
    ++tabulars;
  EXPECT_EQ(tabulars, 9u);
}

TEST(LatexWriter, WhatIsWrittenReadsBack) {
  FlowFormat bold;
  bold.bold = true;
  FlowDocument flow;
  flow.blocks = {kind("Heading", FlowParagraphKind::Heading, 2), para("plain & bold", bold), item("one", true),
                 item("two", true), kind("quoted", FlowParagraphKind::Quote), kind("  code  ", FlowParagraphKind::Code)};
  const FlowDocument back = read_latex_flow(write_latex_flow(flow));
  // Must stop here on a wrong count, as the lines below index the blocks directly.
  ASSERT_EQ(back.blocks.size(), 6u);
  EXPECT_EQ(back.blocks[0].paragraph()->kind, FlowParagraphKind::Heading);
  EXPECT_EQ(back.blocks[0].paragraph()->heading_level, 2);
  EXPECT_EQ(back.blocks[1], FlowBlock(para("plain & bold", bold)));
  EXPECT_EQ(back.blocks[2].paragraph()->list, (FlowList{1, 0, true}));
  EXPECT_EQ(back.blocks[4].paragraph()->kind, FlowParagraphKind::Quote);
  // Code keeps its leading and trailing spaces, which ordinary text would not need to.
  EXPECT_EQ(FlowParagraph::plain_text(back.blocks[5].paragraph()->inlines), "  code  ");
}

}  // namespace
}  // namespace tavix::formats

namespace tavix::formats {
namespace {

std::string fixture(std::string_view name) {
  // The directory is a macro that the build has to define.
  return read_fixture_file(std::string(TAVIX_DOCX_FIXTURES) + "/" + std::string(name));
}

// Every run of white space one space, none at the ends.
std::string collapsed(std::string_view t) {
  std::string out;
  for (char c : t) {
    const bool space = c == ' ' || c == '\n' || c == '\t';
    // Leading white space is skipped as long as nothing has been written, so at most one space is
    // left to trim at the end. A no-break space does not count as white space here.
    if (space && (out.empty() || out.back() == ' ')) continue;
    out += space ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::vector<std::string> texts(const FlowBlocks& blocks) {
  std::vector<std::string> out;
  for (const FlowBlock& b : blocks) {
    if (const FlowParagraph* p = b.paragraph()) {
      std::string t = collapsed(FlowParagraph::plain_text(p->inlines));
      // Blank paragraphs and rules are left out, as they have no text to look for.
      if (!t.empty() && p->kind != FlowParagraphKind::Rule) out.push_back(t);
    } else {
      // A block that is not a paragraph is taken to be a table; its cells are visited row by row,
      // and nested tables by recursion.
      for (const FlowRow& row : b.table()->rows)
        for (const FlowCell& c : row)
          for (const std::string& t : texts(c.blocks)) out.push_back(t);
    }
  }
  return out;
}

// The Word fixtures written as LaTeX and read back keep their paragraphs'
// texts (equations as their linear text; a picture's caption may follow).
TEST(LatexRoundTrip, WordFixturesKeepTheirParagraphs) {
  for (const char* name : {"writer-features.docx", "pandoc-features.docx"}) {
    SCOPED_TRACE(name);
    auto read = read_document(name, fixture(name));
    ASSERT_TRUE(read) << read.error().text;
    const FlowDocument flow = flow_from_document(read->document, false);
    const std::string tex = write_latex_flow(flow);
    const FlowDocument back = read_latex_flow(tex);
    const std::vector<std::string> want = texts(flow.blocks);
    const std::vector<std::string> got = texts(back.blocks);
    std::size_t found = 0;
    std::vector<std::string> missing;
    for (const std::string& t : want) {
      // The prefix match leaves room for a caption after the text. Position is not compared, only
      // presence.
      if (std::any_of(got.begin(), got.end(), [&t](const std::string& g) { return g.starts_with(t); })) ++found;
      else missing.push_back(t);
    }
    // Keeps the comparison from passing on a fixture that yields next to nothing.
    EXPECT_GT(want.size(), 10u);
    EXPECT_EQ(found, want.size()) << tex;
    for (const std::string& m : missing) ADD_FAILURE() << "missing: " << m;
  }
}

// The Word fixture's equations: scripts of several letters come out grouped
// in the linear text and in the LaTeX written from it.
TEST(LatexRoundTrip, WordEquationsKeepTheirScripts) {
  auto read = read_document("pandoc-features.docx", fixture("pandoc-features.docx"));
  ASSERT_TRUE(read) << read.error().text;
  const FlowDocument flow = flow_from_document(read->document, false);
  std::vector<std::string> linear;
  for (const FlowBlock& b : flow.blocks)
    if (const FlowParagraph* p = b.paragraph())
      for (const FlowInline& inl : p->inlines)
        if (const auto* m = std::get_if<FlowMath>(&inl)) linear.push_back(m->linear);
  // Compares the whole list, so a missing, extra or reordered equation in the top-level paragraphs
  // fails too.
  EXPECT_EQ(linear, (std::vector<std::string>{"e^(i\u03C0)+1=0", "\u2211_(k=1)^n\u2592k=(n(n+1))/2"}));
  const std::string tex = write_latex_flow(flow);
  EXPECT_NE(tex.find("{e}^{i\\pi }+1=0"), std::string::npos) << tex;
  EXPECT_NE(tex.find("\\sum_{k=1}^{n} {k}=\\frac{n\\left(n+1\\right)}{2}"), std::string::npos) << tex;
}

}  // namespace
}  // namespace tavix::formats
