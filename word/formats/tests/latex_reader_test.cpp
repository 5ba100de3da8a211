/*
 * Checks how LaTeX source becomes a flow document, and below that the parsers for lengths,
 * colours, column specifications and font sizes. Most tests pass a short source to read_latex_flow
 * and look at the result in one of two ways: as one descriptive string per block, or field by
 * field through the first and run helpers. The last tests cover the limits on nesting, table rows
 * and file size.
 */
#include <gtest/gtest.h>

#include "word/formats/entry_points.h"
#include "word/formats/latex/latex_reader.h"
#include "word/formats/tests/flow_describe.h"
#include "common/text/tests/expect_each.h"

namespace tavix::formats {
namespace {

std::vector<std::string> blocks_of(std::string_view tex) { return test::describe_blocks(read_latex_flow(tex)); }

using Lines = std::vector<std::string>;

// The reference points into the document passed in, so that document must be a named variable that
// outlives it. The first block has to be a paragraph; at throws if there are no blocks.
const FlowParagraph& first(const FlowDocument& flow) { return *flow.blocks.at(0).paragraph(); }

// The index counts all inlines, bookmarks and equations included, and std::get throws if the one
// asked for isn't text.
const FlowText& run(const FlowDocument& flow, std::size_t block, std::size_t index) {
  return std::get<FlowText>(flow.blocks.at(block).paragraph()->inlines.at(index));
}

TEST(LatexReader, DocumentBlocksAndEnvironments) {
  // The prefixes tell the kind of block: "ul0:" is a bullet at level 0, "q:" a quote, "^" a page
  // break before the paragraph. Heading levels depend on the commands used: a section is h1 alone
  // but h2 after a chapter, and a chapter is h2 after a part. A rule as wide as the line becomes
  // "hr", while a 2cm one leaves nothing. Spaces after a control word are swallowed, and so is a
  // single line break, which gives "onetwo".
  const test::BlocksCase cases[] = {
      {"a % comment\nb", {"a b"}},
      {"\\title{T}\\author{A}\\begin{document}x\\end{document} after", {"x"}},
      {"one\n\ntwo", {"one", "two"}},
      {"\\noindent\n\nnext", {"next"}},
      // A blank line after a control word still ends the paragraph.
      {"one\\relax\n\ntwo", {"one", "two"}},
      {"one\\relax\n two", {"onetwo"}},
      {"$$x$$ and \\[y\\]", {"x", "and", "y"}},
      {"\\begin{equation}E=mc^2\\end{equation}", {"E=mc^2"}},
      // A label, a numbering switch and a comment in an equation show nothing.
      {"\\begin{align}E \\label{eq:e} % rest\n=mc^2 \\nonumber\\end{align}", {"E=mc^2"}},
      {"\\begin{lstlisting}[language=C]\nint a;\n\n  b\n\\end{lstlisting}", {"code:int a;", "code:", "code:  b"}},
      {"a\\begin{comment} rest\ngone\n\\end{comment}b", {"ab"}},
      {"\\begin{itemize}\\end{itemize}", {}},
      {"\\begin{itemize}\\item a\\item b\\begin{enumerate}\\item c\\end{enumerate}\\end{itemize}",
       {"ul0:a", "ul0:b", "ol1:c"}},
      {"\\begin{quote}q\\end{quote}after", {"q:q", "after"}},
      {"\\begin{abstract}text\\end{abstract}", {"Abstract", "q:text"}},
      {"\\chapter{C}\\section{S}\\begin{thebibliography}{9}\\bibitem{k} Ref\\end{thebibliography}",
       {"h1:C", "h2:S", "h2:References", "[k] Ref"}},
      {"\\subparagraph{x}\\part{P}\\chapter{C}", {"h6:x", "h1:P", "h2:C"}},
      {"\\section*{A}", {"h1:A"}},
      {"a\\newpage b", {"a", "^b"}},
      {"\\rule{\\linewidth}{0.4pt}\\rule{2cm}{1pt}x", {"hr", "x"}},
      {"\\begin{verylongnameverylongnameverylongnameverylongnameverylongnameverylongname}x",
       {"verylongnameverylongnameverylongnameverylongnameverylongnameverylongnamex"}},
      {"\\begin\n{center}x", {"centerx"}},
  };
  test::expect_blocks(cases, [](const std::string& tex) { return read_latex_flow(tex); });
}

// The title and author are collected in the preamble, with markup such as \textbf reduced to plain
// text. \maketitle then puts them in front of the body, which makes three blocks, and it makes
// none when there is nothing to show.
TEST(LatexReader, PreambleGivesTitleAndAuthor) {
  const FlowDocument flow =
      read_latex_flow("\\documentclass{article}\\title{My \\textbf{Title}}\\author{Me}\\usepackage{x}\n"
                      "\\begin{document}\\maketitle Body\\end{document}");
  EXPECT_EQ(flow.title, "My Title");
  EXPECT_EQ(flow.author, "Me");
  ASSERT_EQ(flow.blocks.size(), 3u);
  EXPECT_EQ(flow.blocks[0].paragraph()->kind, FlowParagraphKind::Title);
  EXPECT_EQ(flow.blocks[1].paragraph()->align, word::Align::Center);
  EXPECT_TRUE(blocks_of("\\maketitle").empty());
}

TEST(LatexReader, MathBecomesEquations) {
  const FlowDocument inline_math = read_latex_flow("see $\\frac{a}{b}$ and \\begin{math}x\\end{math}");
  const FlowParagraph& p = first(inline_math);
  // The four inlines are "see ", the first equation, " and " and the second equation. Both forms
  // of inline math give the same kind of inline, with display false.
  ASSERT_EQ(p.inlines.size(), 4u);
  EXPECT_EQ(std::get<FlowMath>(p.inlines[1]), (FlowMath{"a/b", false}));
  EXPECT_EQ(std::get<FlowMath>(p.inlines[3]), (FlowMath{"x", false}));
  const FlowDocument display = read_latex_flow("\\[x\\]");
  EXPECT_EQ(std::get<FlowMath>(first(display).inlines.at(0)).display, true);
}

TEST(LatexReader, VerbKeepsItsText) {
  const FlowDocument flow = read_latex_flow("\\verb|a b| x \\verb a");
  // The character after \verb is the delimiter, so the space inside the bars belongs to the text.
  EXPECT_EQ(run(flow, 0, 0).text, "a b");
  EXPECT_TRUE(run(flow, 0, 0).format.code);
  // A space or a letter after \verb is consumed and nothing is made.
  EXPECT_EQ(FlowParagraph::plain_text(first(flow).inlines), "a b x a");
}

TEST(LatexReader, NestingDeeperThanTheLimitIsPlainText) {
  std::string tex;
  // Forty levels are more than the reader follows. What counts is that the text at the centre
  // still comes out, whatever happens to the formatting around it.
  for (int i = 0; i < 40; ++i) tex += "{\\textbf";
  tex += "{x}";
  for (int i = 0; i < 40; ++i) tex += "}";
  const FlowDocument flow = read_latex_flow(tex);
  EXPECT_EQ(FlowParagraph::plain_text(first(flow).inlines).find("x") != std::string::npos, true);
  std::string envs;
  for (int i = 0; i < 40; ++i) envs += "\\begin{quote}";
  envs += "deep";
  // However deep the environments go, the text lands in a single quote paragraph.
  EXPECT_EQ(blocks_of(envs), Lines{"q:deep"});
}

TEST(LatexReader, EnvironmentsScopeTheirSettings) {
  const FlowDocument flow = read_latex_flow(
      "\\begin{center}c\\end{center}n\n\n\\begin{theorem}[Name] body\\end{theorem}\\begin{proof}p\\end{proof}");
  // The blocks are "c", "n", the theorem and the proof. The "n" directly after \end{center} must
  // start a paragraph of its own, or it would take over the centring.
  ASSERT_EQ(flow.blocks.size(), 4u);
  EXPECT_EQ(flow.blocks[0].paragraph()->align, word::Align::Center);
  EXPECT_EQ(flow.blocks[1].paragraph()->align, std::nullopt);
  EXPECT_EQ(run(flow, 2, 0).text, "Theorem. ");
  EXPECT_TRUE(run(flow, 2, 0).format.bold);
  // The space between "[Name]" and "body" is dropped, since the heading run already ends in one.
  EXPECT_EQ(run(flow, 2, 1).text, "body");
  EXPECT_TRUE(run(flow, 3, 0).format.italic);
  EXPECT_EQ(run(flow, 3, 0).text, "Proof. ");
}

TEST(LatexReader, InlineCommands) {
  const auto text_of = [](const char* tex) {
    const FlowDocument flow = read_latex_flow(tex);
    // A source such as "\alpha" gives no block at all, and first would throw on it, so that case
    // is answered with an empty string.
    return flow.blocks.empty() ? std::string() : FlowParagraph::plain_text(first(flow).inlines);
  };
  // Definitions are skipped with their bodies, so only "z" is left of that row. Empty keys in
  // \cite are dropped and the others trimmed. A footnote gets one space before it whether or not
  // the source has one. An accent applies to the first letter only, "{abc}" giving "äbc", and
  // where no single character exists, as for x, a combining mark follows the letter.
  expect_each(text_of, {
      {"\\foo{bar}", "bar"},
      {"\\foo[opt]{bar}", "bar"},
      {"\\alpha", ""},
      {"\\newcommand{\\x}[1]{#1!}\\def\\y#1{y}\\let\\a\\b z", "z"},
      {"\\cite{a,,b }", "[a, b]"},
      {"\\cite[p.~3]{k}", "[k]"},
      {"\\cite{}", "[]"},
      {"word\\footnote{note}", "word (note)"},
      {"word \\footnote{note}", "word (note)"},
      {"\\includegraphics[width=3cm]{ fig.png }", "[Picture: fig.png]"},
      {"a\\\\[2pt]b", "a\nb"},
      {"\\S \\textbackslash\\backslash \\ss\\SS", "§\\\\ßSS"},
      {"\\'e\\'{e}\\'{\\i}\\c{c}\\v{s}", "ééíçš"},
      {"\\'x", "x\u0301"},
      {"\\'{}", "\u0301"},
      {"\\d{a}", "a\u0323"},
      {"\\'etait", "était"},
      {"\\\"{abc}", "äbc"},
      {"a---b--c ``q'' `s' <<g>>", "a—b–c “q” ‘s' «g»"},
      {"\\enquote{x}", "“x”"},
      {"\\ref{sec:intro}", "sec:intro"},
      {"\\LaTeXe{} and \\TeX", "LaTeX2ε and TeX"},
      {"x~y", "x\u00A0y"},
  });
}

TEST(LatexReader, FormatsAndTheirScope) {
  const FlowDocument flow = read_latex_flow("\\textbf{a \\textit{b}} c");
  EXPECT_TRUE(run(flow, 0, 0).format.bold);
  EXPECT_FALSE(run(flow, 0, 0).format.italic);
  EXPECT_TRUE(run(flow, 0, 1).format.bold && run(flow, 0, 1).format.italic);
  EXPECT_EQ(run(flow, 0, 2).text, " c");
  EXPECT_FALSE(run(flow, 0, 2).format.bold);
  // \emph switches italics over rather than on, so the inner one cancels the outer.
  const FlowDocument emph = read_latex_flow("\\emph{\\emph{x}}");
  EXPECT_FALSE(run(emph, 0, 0).format.italic);
  // \em holds until the closing brace of its group, which leaves " y" upright.
  const FlowDocument em = read_latex_flow("{\\em x} y");
  EXPECT_TRUE(run(em, 0, 0).format.italic);
  EXPECT_FALSE(run(em, 0, 1).format.italic);
  const FlowDocument sized = read_latex_flow("\\fontsize{1cm}{1cm}\\selectfont a");
  // One centimetre counts as 28.45 points.
  EXPECT_FLOAT_EQ(run(sized, 0, 0).format.size.value_or(0), 28.45f);
  // The half share of green is 127.5, rounded up to 128. A colour name that isn't known leaves the
  // run without a colour.
  const FlowDocument colours = read_latex_flow("\\textcolor[rgb]{1,0.5,0}{o}\\colorbox{yellow}{h}\\color{nope}n");
  EXPECT_EQ(run(colours, 0, 0).format.color, (Rgb{255, 128, 0}));
  EXPECT_EQ(run(colours, 0, 1).format.background, (Rgb{255, 255, 0}));
  EXPECT_EQ(run(colours, 0, 2).format.color, std::nullopt);
  // The escaped "\%" reaches the link as a plain "%". A target that isn't allowed leaves text
  // without a link. \label makes a bookmark, which takes index 2, so the reference is run 3, and
  // it links to "#k" because that label exists.
  const FlowDocument links = read_latex_flow("\\href{https://x.org/a\\%b}{l}\\url{javascript:x}\\label{k}\\ref{k}");
  EXPECT_EQ(run(links, 0, 0).format.link, "https://x.org/a%b");
  EXPECT_EQ(run(links, 0, 1).format.link, std::nullopt);
  EXPECT_EQ(std::get<FlowBookmark>(first(links).inlines.at(2)).name, "k");
  EXPECT_EQ(run(links, 0, 3).format.link, "#k");
  // The optional label becomes a bold run of its own in front of the item text. An \item outside a
  // list environment makes an ordinary paragraph.
  const FlowDocument labelled = read_latex_flow("\\begin{itemize}\\item[Label] text\\end{itemize}\\item plain");
  EXPECT_EQ(run(labelled, 0, 0).text, "Label ");
  EXPECT_TRUE(run(labelled, 0, 0).format.bold);
  EXPECT_EQ(run(labelled, 0, 1).text, "text");
  EXPECT_FALSE(labelled.blocks.at(1).paragraph()->list.has_value());
  const FlowDocument caption = read_latex_flow("\\begin{figure}\\caption{C}\\end{figure}");
  EXPECT_EQ(first(caption).align, word::Align::Center);
  EXPECT_TRUE(run(caption, 0, 0).format.italic);
}

TEST(LatexReader, Tables) {
  const FlowDocument flow = read_latex_flow(
      "\\begin{tabular}{|p{3cm}|p{2cm}|}\\hline a & {x & y} \\\\\\hline \\multirow{2}{*}{X} & b\\\\ ignored & c "
      "\\\\\\hline\\end{tabular}");
  ASSERT_EQ(flow.blocks.size(), 1u);
  const FlowTable& t = *flow.blocks[0].table();
  ASSERT_EQ(t.rows.size(), 3u);
  // The "&" inside the braces doesn't split the cell, so the row has two cells and not three.
  EXPECT_EQ(t.rows[0].size(), 2u);
  EXPECT_EQ(t.rows[1][0].rowspan, 2u);
  // The \multirow above spans two rows, so this cell is only a placeholder, and its text "ignored"
  // is dropped.
  EXPECT_TRUE(t.rows[2][0].continuation);
  EXPECT_TRUE(t.rows[2][0].blocks.empty());
  ASSERT_EQ(t.widths.size(), 2u);
  // A column is its declared width plus 12 points: 3 * 28.45 + 12 = 97.35.
  EXPECT_FLOAT_EQ(t.widths[0], 3 * 28.45f + 12);

  // The table is copied out, because the document it comes from is a temporary that is gone at the
  // end of the statement.
  const FlowTable spans = *read_latex_flow(
      "\\begin{tabular}{lll}\\multicolumn{3}{c}{Total}\\\\ \\multicolumn{0}{c}{x} & \\multicolumn{abc}{c}{y} & "
      "\\multicolumn{100}{c}{z}\\\\ \\multirow{-3}{*}{m} & \\cellcolor[HTML]{FF0000}\\multicolumn{2}{c}{r}\\end{tabular}")
                               .blocks[0]
                               .table();
  EXPECT_EQ(spans.rows[0][0].colspan, 3u);
  // Spans are forced into range: 0 and "abc" count as 1, 100 is cut to 63, and a negative row span
  // is taken by its size, so -3 becomes 3.
  EXPECT_EQ(spans.rows[1][0].colspan, 1u);
  EXPECT_EQ(spans.rows[1][1].colspan, 1u);
  EXPECT_EQ(spans.rows[1][2].colspan, 63u);
  EXPECT_EQ(spans.rows[2][0].rowspan, 3u);
  EXPECT_EQ(spans.rows[2][1].shading, (Rgb{255, 0, 0}));
  EXPECT_EQ(spans.rows[2][1].colspan, 2u);
  // Columns given as "l" carry no length, so the table has no widths at all.
  EXPECT_TRUE(spans.widths.empty());

  // Lines alone make no rows, and a table without rows leaves no block.
  EXPECT_TRUE(read_latex_flow("\\begin{tabular}{l}\\hline\\end{tabular}").blocks.empty());
  const FlowTable three = *read_latex_flow("\\begin{tabular}{p{3cm}|p{2cm}}a&b&c\\end{tabular}").blocks[0].table();
  // The specification has two columns but the row has three cells, so the widths are dropped
  // rather than applied to some of the columns.
  EXPECT_TRUE(three.widths.empty());
}

TEST(LatexReader, TablesAtTheNestingLimitKeepTheirShape) {
  std::string tex;
  // With 31 quotes around it, the tabular is the 32nd level. The block is still a table there, but
  // its first cell holds no content.
  for (int i = 0; i < 31; ++i) tex += "\\begin{quote}";
  tex += "\\begin{tabular}{ll}a & b\\\\\\multirow{2}{*}{c}\\end{tabular}";
  const FlowDocument flow = read_latex_flow(tex);
  ASSERT_EQ(flow.blocks.size(), 1u);
  const FlowTable& t = *flow.blocks[0].table();
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_TRUE(t.rows[0][0].blocks.empty());
}

TEST(LatexReader, RowsStopAtTheLimit) {
  std::string tex = "\\begin{tabular}{l}";
  // The count must stay above kLatexMaxTableRows. If that limit is raised past 33000, this loop
  // has to grow with it, or the comparison below fails.
  for (int i = 0; i < 33000; ++i) tex += "x\\\\";
  tex += "\\end{tabular}";
  const FlowDocument flow = read_latex_flow(tex);
  EXPECT_EQ(flow.blocks.at(0).table()->rows.size(), kLatexMaxTableRows);
}

TEST(LatexReader, AnOversizedFileIsRefusedBeforeItIsRead) {
  // One byte over the limit is the smallest input that must be refused.
  const std::string big(kLatexMaxBytes + 1, 'a');
  const auto read = read_latex(big);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "LaTeX: the file is larger than 32 MiB");
  EXPECT_TRUE(read_latex(std::string_view(big).substr(0, 1000)));
  const auto door = import_by_extension("tex", big);
  // The entry point passes the refusal on: the outer layer holds an answer, and that answer is an
  // error.
  ASSERT_TRUE(door && !*door);
}

TEST(LatexValues, LengthsColoursAndColumnSpecs) {
  EXPECT_FLOAT_EQ(parse_latex_length("1in").value(), 72.27f);
  EXPECT_FLOAT_EQ(parse_latex_length("10pt").value(), 10.0f);
  EXPECT_FLOAT_EQ(parse_latex_length("1.5 cm").value(), 42.675f);
  // \linewidth and \textwidth both stand for 345 points, so half of it is 172.5.
  EXPECT_FLOAT_EQ(parse_latex_length("0.5\\linewidth").value(), 172.5f);
  EXPECT_FLOAT_EQ(parse_latex_length("\\textwidth").value(), 345.0f);
  // Zero, negative and very large lengths are refused, and so is a number with a missing or
  // unknown unit.
  for (const char* bad : {"0pt", "10000pt", "12", "-1cm", "3 furlongs"}) EXPECT_FALSE(parse_latex_length(bad)) << bad;
  // Font sizes may leave out the unit, unlike the lengths above: "12" is read as 12 points.
  EXPECT_EQ(latex_size_or_number(std::nullopt, "12"), 12.0f);

  struct Color {
    std::optional<std::string_view> model;
    const char* spec;
    std::optional<Rgb> rgb;
  };
  // Names are matched by exact case, so "Red" is unknown. In a mix such as "blue!50!black" only
  // the first name counts. A name is accepted under a model it doesn't fit, as in the "cmyk" row,
  // but "RGB" with two numbers gives no colour.
  const Color colors[] = {
      {std::nullopt, "red", Rgb{255, 0, 0}},      {"rgb", "1,0.5,0", Rgb{255, 128, 0}},
      {"RGB", "255, 128, 0", Rgb{255, 128, 0}},   {"RGB", "1,2", std::nullopt},
      {"HTML", "FF8000", Rgb{255, 128, 0}},       {"gray", "0.5", Rgb{128, 128, 128}},
      {"cmyk", "red", Rgb{255, 0, 0}},            {std::nullopt, "Red", std::nullopt},
      {std::nullopt, "blue!50!black", Rgb{0, 0, 255}},
  };
  for (const Color& c : colors) {
    SCOPED_TRACE(c.spec);
    EXPECT_EQ(parse_latex_color(c.model, c.spec), c.rgb);
  }

  // The bars are not counted as columns.
  EXPECT_EQ(parse_latex_column_spec(U"|l|c|r|", 0).count, 3u);
  EXPECT_FALSE(parse_latex_column_spec(U"|l|c|r|", 0).widths);
  const auto two = parse_latex_column_spec(U"p{2cm}p{1in}", 0);
  ASSERT_TRUE(two.widths);
  // The same 12 points are added here as in the tables: 2 * 28.45 + 12 = 68.9, and 72.27 + 12 =
  // 84.27 for the inch.
  EXPECT_FLOAT_EQ((*two.widths)[0], 68.9f);
  EXPECT_FLOAT_EQ((*two.widths)[1], 84.27f);
  const auto repeated = parse_latex_column_spec(U"*{3}{p{1cm}}", 0);
  ASSERT_TRUE(repeated.widths);
  EXPECT_EQ(repeated.widths->size(), 3u);
  EXPECT_FLOAT_EQ((*repeated.widths)[2], 40.45f);
  // A repeat count can't push the number of columns past 64.
  EXPECT_EQ(parse_latex_column_spec(U"*{100}{c}", 0).count, 64u);
  // Widths are given only if each column has one; a single "c" is enough to lose them all.
  EXPECT_FALSE(parse_latex_column_spec(U"p{2cm}c", 0).widths);
  EXPECT_EQ(latex_text_ligatures("a'b"), "a'b");
  EXPECT_EQ(latex_font_size_command("Large"), 14.4f);
  // The normal size is reported as 0, not as a number of points, so callers must not take 0 for a
  // real size.
  EXPECT_EQ(latex_font_size_command("normalsize"), 0.0f);
}

}  // namespace
}  // namespace tavix::formats
