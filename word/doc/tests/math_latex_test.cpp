/*
 * Checks the conversions between LaTeX math, the equation tree and linear text. Trees read from
 * LaTeX are compared through dump, which prints a tree as one line; LaTeX output is compared as
 * exact text from hand-built nodes, so the writer is tested without the reader. Later tests chain
 * the two, then go from linear text to LaTeX and from LaTeX to linear text. Length and nesting
 * limits are tested with oversized input, where the result may be cut but has to stay bounded.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "word/doc/math_latex.h"
#include "word/doc/tests/math_dump.h"
#include "common/text/tests/expect_each.h"

namespace tavix::word {
namespace {

using testing_dump::dump;
using testing_dump::expect_round_trips;
using testing_dump::expect_written;

// In a dump, square brackets enclose a list, quotes a run, and a dash stands for a missing
// delimiter. Missing arguments become empty lists instead of failing, so \frac alone gives a bar
// fraction with two empty parts. The operand of an n-ary sign ends before + or = in these rows:
// \int f(x) dx = 0 leaves =0 outside.
TEST(LatexToMath, GrammarAndCommands) {
  // x^2^3 shows how scripts nest: x^2 is built first and becomes the base of the script 3, while
  // x_1^2 joins both scripts in one node. \frac12 takes one digit per argument. \tag{1} turns the
  // line into a one-row array with the mark # before the number, and \tag* leaves out the
  // brackets.
  expect_each([](const char* text) { return dump(latex_to_math(text)); }, {
      {"", "[]"},
      {"x", "['x']"},
      {"a & b", "['a&b']"},
      {"a \\\\ b", "['ab']"},
      {"x_1^2", "[script:subSup(['x'],['1'],['2'])]"},
      {"x^2^3", "[script:sup([script:sup(['x'],[],['2'])],[],['3'])]"},
      {"^2", "[script:sup([],[],['2'])]"},
      {"\\sum_{i=1}^{n} x_i + 1", "[nary:∑(['i=1'],['n'],[script:sub(['x'],['i'],[])]),'+1']"},
      {"\\int f(x) dx = 0", "[nary:∫:nosub:nosup([],[],['f(x)dx']),'=0']"},
      {"\\sum\\limits_{k}", "[nary:∑:undOvr:nosup(['k'],[],[])]"},
      {"\\sum\\nolimits", "[nary:∑:subSup:nosub:nosup([],[],[])]"},
      {"\\text{a  b}", "['a b':p!nor]"},
      {"\\text {x}", "['x':p!nor]"},
      {"a~b", "['a\u00A0b']"},
      {"x=1\\tag{1}", "[eqArr(['x=1# (1)'])]"},
      {"\\tag{3}", "[eqArr(['# (3)'])]"},
      {"\\tag*{A}", "[eqArr(['#A'])]"},
      {"\\frac12", "[frac:bar(['1'],['2'])]"},
      {"\\frac", "[frac:bar([],[])]"},
      {"\\binom{n}{k}", "[delim()([frac:noBar(['n'],['k'])])]"},
      {"\\sqrt[3]{x}", "[rad(['3'],['x'])]"},
      {"\\sqrt{x}", "[rad:hide([],['x'])]"},
      {"\\left( a \\middle| b \\right)", "[delim()|(['a'],['b'])]"},
      {"\\left. x \\right|", "[delim-|(['x'])]"},
      {"\\left( x", "[delim(-(['x'])]"},
      {"\\sin^2 x", "[func([script:sup(['sin':p],[],['2'])],['x'])]"},
      {"\\sin x^2", "[func(['sin':p],[script:sup(['x'],[],['2'])])]"},
      {"\\lim_{n\\to\\infty} a_n", "[func([lim:low(['lim':p],['n→∞'])],[script:sub(['a'],['n'],[])])]"},
      {"\\sin", "['sin':p]"},
      {"\\mathrm{d}x", "['d':p,'x']"},
      {"\\mathbb{\\mathbf{R}}", "['R':b~doubleStruck]"},
      {"\\overbrace{a+b}^{2}", "[lim:up([groupChr⏞:top(['a+b'])],['2'])]"},
      {"\\overbrace{a+b}_{2}", "[script:sub([groupChr⏞:top(['a+b'])],['2'],[])]"},
      {"\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}", "[delim()([matrix({['a'],['b']},{['c'],['d']})])]"},
      {"\\begin{pmatrix} a \\\\ \\end{pmatrix}", "[delim()([matrix({['a']})])]"},
      {"\\begin{cases} x & y \\\\ z \\end{cases}", "[delim{-([eqArr(['x&y'],['z'])])]"},
      {"\\begin{array}{|c|l|} a & b \\end{array}", "[matrix({['a'],['b']}:cl)]"},
      {"\\begin{align*} a &= b \\end{align*}", "[eqArr(['a&=b'])]"},
      {"\\foo", "['\\foo']"},
      {"\\alpha", "['α']"},
      {"\\sum", "[nary:∑:nosub:nosup([],[],[])]"},
      {"\\text{\\alpha{} and \\%}", "['α and %':p!nor]"},
      {"\\hat{x}\\vec v", "[acc\u0302(['x']),acc\u20D7(['v'])]"},
      {"\\overset{!}{=}", "[lim:up(['='],['!'])]"},
      {"\\operatorname{f}_x", "['f':p,'x']"},
      {"\\operatorname*{argmax}_x y", "[func([lim:low(['argmax':p],['x'])],['y'])]"},
      {"\\#", "['#'!lit]"},
      {"a\\#b", "['a','#'!lit,'b']"},
      {"\\big( x \\big)", "['(x)']"},
      {"}x{", "['x']"},
      {"\\mathcal{L}", "['L'~script]"},
      {"\\boxed{x}\\phantom{y}", "[borderBox(['x']),phant(['y'])]"},
  });
}

TEST(LatexToMath, Limits) {
  // 70 nested braces pass the nesting limit and the whole result is dropped, while the 60 below
  // still unwrap to a single x.
  std::string nested(70, '{');
  nested += "x";
  nested += std::string(70, '}');
  EXPECT_TRUE(latex_to_math(nested).empty());
  std::string ok(60, '{');
  ok += "x";
  ok += std::string(60, '}');
  EXPECT_EQ(dump(latex_to_math(ok)), "['x']");

  // 30000 letters are cut to 20000 and still end up in one run. The token list has the same cap:
  // 20001 letters give 20000 tokens.
  std::string big(30000, 'a');
  MList l = latex_to_math(big);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].run()->text.size(), 20000u);
  EXPECT_EQ(latex_tokens(std::string(20001, 'b')).size(), 20000u);

  // Hostile nestings stay within bounds.
  for (const char* unit : {"\\frac", "\\sqrt", "x^", "\\left(", "\\sin", "\\sum", "\\mathbf{", "\\begin{matrix}",
                           "\\overbrace", "{"}) {
    SCOPED_TRACE(unit);
    std::string s;
    while (s.size() < 40000) s += unit;
    // The units are repeated without closing, so this also covers unfinished arguments. The bound
    // is loose: it shows only that depth does not grow with the input, which holds thousands of
    // units.
    MList t = latex_to_math(s);
    EXPECT_LT(math_list_depth(t), 200u);
  }
  std::string scripts = "x";
  // If each ^a wrapped the tree so far as its base, the depth would pass 60. At most 33 is
  // allowed, so the nesting has to stop early even though no brace is open.
  for (int i = 0; i < 60; ++i) scripts += "^a";
  EXPECT_LE(math_list_depth(latex_to_math(scripts)), 33u);
}

TEST(MathToLatex, WritesEachKind) {
  // The style is optional because unset and plain differ when written: sin with plain becomes the
  // command \sin, without a style it stays the letters sin.
  auto run = [](const char* t, std::optional<MathSty> sty = std::nullopt) {
    MRun r = MRun::make(t);
    r.sty = sty;
    return MNode(r);
  };
  // The kind alone picks the form: a bar gives \frac, linear a slash between two groups, and noBar
  // a \genfrac whose line is 0pt thick.
  auto frac = [](FracKind k) {
    return MNode(MNode::Frac{.kind = k, .num = {MRun::make("x")}, .den = {MRun::make("2")}});
  };
  MNode::Script sup{.base = {run("x")}, .sup = {run("2")}};
  MNode::Script pre{.kind = ScriptKind::pre, .base = {run("C")}, .sub = {run("1")}, .sup = {run("2")}};
  // The nor flag outranks the bold style set with it: the run is written as \text{50\%} and the
  // bold is not expressed.
  MRun nor = MRun::make("50%");
  nor.nor = true;
  nor.sty = MathSty::bold;
  MRun bbR = MRun::make("R");
  bbR.sty = MathSty::bold;
  bbR.scr = MathScr::doubleStruck;
  // No separator is given, yet the expected text holds \middle|, so the bar is the default between
  // elements.
  MNode::Delim d{.beg = U'(', .end = U')', .elems = {{run("a")}, {run("b")}}};
  MNode::Delim dn{.end = U')', .elems = {{run("x")}}};
  // A letter used as a delimiter needs a space before it: without one, \left and x would run
  // together and read as the single command \leftx.
  MNode::Delim letters{.beg = U'x', .end = U'y', .sep = U'z', .elems = {{run("a")}, {run("b")}}};
  // Limits at the side are the usual place for an integral, so nothing extra is written; the copy
  // below changes only the character to a sum, which then needs \nolimits. The hidden limits are
  // omitted and the missing operand appears as empty braces.
  MNode::Nary integral{.chr = 0x222B, .lim_loc = LimLoc::subSup, .sub_hide = true, .sup_hide = true};
  MNode::Nary sum = integral;
  sum.chr = 0x2211;
  MNode::Nary sum2{.chr = 0x2211, .lim_loc = LimLoc::undOvr, .sub = {run("i")}, .sup = {run("n")}, .e = {run("x")}};
  MNode::Acc ring{.chr = 0x030A, .e = {run("a")}};
  // The & in the run text is an alignment mark here and stays bare. Outside an array it is a
  // character to show: linear a&b becomes a\&b.
  MNode::EqArr arr{.rows = {{run("a&=b")}, {run("c&=d")}}};
  MNode::Matrix m{.rows = {{{run("a")}, {run("b")}}, {{run("c")}, {run("d")}}}};
  MNode::GroupChr brace{.chr = 0x23DE, .top = true, .e = {run("a+b")}};
  // An upper limit on a top brace becomes a superscript, \overbrace{a+b}^{n}, and not an \overset.
  MNode::Lim over{.upper = true, .e = {brace}, .lim = {run("n")}};
  MNode::Lim lim{.e = {run("lim", MathSty::plain)}, .lim = {run("n")}};
  MNode::Lim under{.e = {run("x")}, .lim = {run("y")}};
  expect_written([](const MList& in) { return math_to_latex(in); }, {
      {"empty", {}, ""},
      {"frac", {frac(FracKind::bar)}, "\\frac{x}{2}"},
      {"linear frac", {frac(FracKind::linear)}, "{x}/{2}"},
      {"nobar frac", {frac(FracKind::noBar)}, "\\genfrac{}{}{0pt}{}{x}{2}"},
      {"sup", {sup}, "{x}^{2}"},
      {"pre", {pre}, "{}_{1}^{2}{C}"},
      {"function run", {run("sin", MathSty::plain)}, "\\sin"},
      {"function text without style", {run("sin")}, "sin"},
      {"plain letters", {run("dx", MathSty::plain)}, "\\mathrm{dx}"},
      {"plain digit", {run("2", MathSty::plain)}, "2"},
      {"escapes", {run("a_b#")}, "a\\_b\\#"},
      {"tilde and caret", {run("a~b^c")}, "a\\sim b\\hat{}c"},
      {"minus", {run("a\u2212b")}, "a-b"},
      {"greek", {run("\u03B1")}, "\\alpha"},
      {"kept characters", {run("\u2592\u221A")}, "\u2592\u221A"},
      {"text", {nor}, "\\text{50\\%}"},
      {"script beats style", {bbR}, "\\mathbb{R}"},
      {"delim", {d}, "\\left(a\\middle|b\\right)"},
      {"delim without beg", {dn}, "\\left.x\\right)"},
      {"letter delimiters", {letters}, "\\left xa\\middle zb\\right y"},
      {"integral side", {integral}, "\\int {}"},
      {"sum side", {sum}, "\\sum\\nolimits {}"},
      {"sum limits", {sum2}, "\\sum\\limits_{i}^{n} {x}"},
      {"ring accent", {ring}, "\\vec{a}"},
      {"aligned", {arr}, "\\begin{aligned}a&=b\\\\c&=d\\end{aligned}"},
      {"matrix", {m}, "\\begin{matrix}a&b\\\\c&d\\end{matrix}"},
      {"overbrace", {over}, "\\overbrace{a+b}^{n}"},
      {"lim", {lim}, "\\lim _{n}"},
      {"underset", {under}, "\\underset{y}{x}"},
  });
  // An absent delimiter still needs a dot, since \left and \right must be followed by one. \langle
  // ends in a space so that a following letter cannot join the name; \| is a single symbol and
  // needs none.
  EXPECT_EQ(latex_delimiter_text(std::nullopt), ".");
  EXPECT_EQ(latex_delimiter_text(0x27E8), "\\langle ");
  EXPECT_EQ(latex_delimiter_text(0x2016), "\\|");
}

// The kinds and run forms the table above leaves out, and the depth past
// which children are no longer written.
TEST(MathToLatex, WritesTheOtherKindsAndForms) {
  auto run = [](const char* t, std::optional<MathSty> sty = std::nullopt,
                MathScr scr = MathScr::roman, bool nor = false) {
    MRun r = MRun::make(t);
    r.sty = sty;
    r.scr = scr;
    r.nor = nor;
    return MNode(r);
  };
  const MList x{run("x")};
  MNode::Script sub{.kind = ScriptKind::sub, .base = x, .sub = {run("i")}};
  MNode::Script subsup{.kind = ScriptKind::subSup, .base = x, .sub = {run("i")}, .sup = {run("2")}};
  MNode::Rad root{.deg = {run("3")}, .e = x};
  // The degree 3 stays in the node; only the flag keeps it out of the text.
  MNode::Rad hidden = root;
  hidden.deg_hide = true;
  // No limit place is set, so the sum writes neither \limits nor \nolimits. The product copied
  // from it sets the side place and hides its lower limit, so its text has only ^{n} although sub
  // still holds i.
  MNode::Nary sum{.chr = 0x2211, .sub = {run("i")}, .sup = {run("n")}, .e = x};
  MNode::Nary product = sum;
  product.chr = 0x220F;
  product.lim_loc = LimLoc::subSup;
  product.sub_hide = true;
  // These delimiters are written as \{ and \} because a bare brace would open or close a group.
  MNode::Delim braces{.beg = U'{', .end = U'}', .sep = U',', .elems = {{run("a")}, {run("b")}}};
  MNode::Delim norm{.beg = 0x2016, .end = 0x2016, .elems = {x}};
  MNode nested = MNode(MNode::Phant{.e = x});
  // One phantom plus 69 wraps gives 70 levels. The expected text stops at 65 opened commands with
  // nothing inside, so the inner five levels and the x are dropped while the written braces stay
  // balanced.
  for (int i = 0; i < 69; ++i) nested = MNode(MNode::Phant{.e = {nested}});
  std::string deep;
  for (int i = 0; i < 65; ++i) deep += "\\phantom{";
  deep += std::string(65, '}');
  // An array of one row with a number mark is written as that row alone; a single row without the
  // mark keeps the aligned environment. After \backslash a text run puts {} and a math run a
  // space, so the next letter cannot join the command name.
  expect_written([](const MList& in) { return math_to_latex(in); }, {
      {"sub", {sub}, "{x}_{i}"},
      {"subSup", {subsup}, "{x}_{i}^{2}"},
      {"root with degree", {root}, "\\sqrt[3]{x}"},
      {"root hiding its degree", {hidden}, "\\sqrt{x}"},
      {"sum without limit place", {sum}, "\\sum_{i}^{n} {x}"},
      {"product without its lower limit", {product}, "\\prod\\nolimits^{n} {x}"},
      {"func", {MNode::Func{.name = {run("sin", MathSty::plain)}, .e = x}}, "\\sin {x}"},
      {"overline", {MNode::Bar{.top = true, .e = x}}, "\\overline{x}"},
      {"underline", {MNode::Bar{.e = x}}, "\\underline{x}"},
      {"border box", {MNode::BorderBox{.e = x}}, "\\boxed{x}"},
      {"boxed", {MNode::Boxed{.e = x}}, "{x}"},
      {"phantom", {MNode::Phant{.e = x}}, "\\phantom{x}"},
      {"hat", {MNode::Acc{.chr = 0x0302, .e = x}}, "\\hat{x}"},
      {"macron", {MNode::Acc{.chr = 0x00AF, .e = x}}, "\\bar{x}"},
      {"two-way arrow", {MNode::Acc{.chr = 0x20E1, .e = x}}, "\\overleftrightarrow{x}"},
      {"over bracket", {MNode::GroupChr{.chr = 0x23B4, .top = true, .e = x}}, "\\overbracket{x}"},
      {"under paren", {MNode::GroupChr{.chr = 0x23DD, .e = x}}, "\\underparen{x}"},
      {"under brace", {MNode::GroupChr{.chr = 0x23DF, .e = x}}, "\\underbrace{x}"},
      {"braces and a separator", {braces}, "\\left\\{a\\middle,b\\right\\}"},
      {"norm", {norm}, "\\left\\|x\\right\\|"},
      {"numbered row", {MNode::EqArr{.rows = {{run("E=mc#(1)")}}}}, "E=mc\\#(1)"},
      {"one row without number", {MNode::EqArr{.rows = {{run("a&=b")}}}}, "\\begin{aligned}a&=b\\end{aligned}"},
      {"bold italic", {run("x", MathSty::boldItalic)}, "\\boldsymbol{x}"},
      {"bold", {run("x", MathSty::bold)}, "\\mathbf{x}"},
      {"fraktur", {run("g", std::nullopt, MathScr::fraktur)}, "\\mathfrak{g}"},
      {"script", {run("L", std::nullopt, MathScr::script)}, "\\mathcal{L}"},
      {"sans serif", {run("x", std::nullopt, MathScr::sansSerif)}, "\\mathsf{x}"},
      {"monospace", {run("x", std::nullopt, MathScr::monospace)}, "\\mathtt{x}"},
      {"math backslash and braces", {run("a\\b{c}")}, "a\\backslash b\\{c\\}"},
      {"text escapes", {run("a\\b~$", std::nullopt, MathScr::roman, true)}, "\\text{a\\backslash{}b\\~\\$}"},
      {"children past the depth", {nested}, deep.c_str()},
  });
}

// A numbered equation's mark is written as an escaped "#", which reads back
// as a literal character rather than a number mark.
TEST(MathLatex, NumberMarkIsWrittenAsText) {
  // The tag becomes a one-row array holding x=1# (1). After one round the array is gone, # is a
  // run of its own and the blank before (1) is lost.
  MList first = latex_to_math("x=1\\tag{1}");
  std::string written = math_to_latex(first);
  EXPECT_EQ(written, "x=1\\# (1)");
  EXPECT_EQ(dump(latex_to_math(written)), "['x=1','#'!lit,'(1)']");
}

TEST(MathLatex, RoundTrips) {
  // This source is already in the writer's own form, so even its text returns unchanged.
  EXPECT_EQ(math_to_latex(latex_to_math("\\frac{a}{b}")), "\\frac{a}{b}");
  EXPECT_EQ(math_to_latex(latex_to_math("\\tag{1}")), "\\# (1)");
  // Some samples are not in the writer's form: x_1^2 is written as {x}_{1}^{2}, so the spelling
  // may change on the way while the equation has to stay.
  expect_round_trips(latex_to_math, math_to_latex, {
      "\\frac{a}{b}",
      "x_1^2",
      "\\sum_{i=1}^{n} x_i + 1",
      "\\sqrt[3]{x}+\\sqrt{y}",
      "\\left( a \\middle| b \\right)",
      "\\sin^2 x",
      "\\lim_{n\\to\\infty} a_n",
      "\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}",
      "\\begin{aligned} a &= b \\\\ c &= d \\end{aligned}",
      "\\overbrace{a+b}^{n}",
      "\\text{if } x > 0",
      "\\mathbb{R}^n",
      "\\alpha\\beta\\le\\gamma",
      "\\hat{x}\\bar{y}",
      "e^{i\\pi}+1=0",
      "\\int_0^1 f(x) dx",
  });
}

// Linear text becomes the LaTeX of its equation: scripts, fractions, roots
// and n-ary operands keep their grouping, a function application is a
// function command, and whatever LaTeX would read as markup is escaped.
TEST(LatexMathFromLinear, WritesTheEquationOfTheLinearText) {
  // Brackets that only group a numerator or a script turn into LaTeX braces. An unclosed (a is
  // completed with \right. because \left needs a partner, while a lone closing bracket stays a
  // character. A symbol command takes a space before a letter or digit, as in \alpha x. A
  // backslash in linear text starts no command, so \alpha comes out as \backslash alpha, and the
  // control character is dropped.
  expect_each([](const char* linear) { return latex_math_from_linear(linear); }, {
      {"(a+b)/(c-d)", "\\frac{a+b}{c-d}"},
      {"((1)/(2))/(3)", "\\frac{\\frac{1}{2}}{3}"},
      {"(a)/b", "\\frac{a}{b}"},
      {"x^(2n)", "{x}^{2n}"},
      {"x_(i)^(2)", "{x}_{i}^{2}"},
      {"x^2", "{x}^{2}"},
      {"\u221A(x)", "\\sqrt{x}"},
      {"\u221Ax", "\\sqrt{x}"},
      {"\u221A(3&x+1)", "\\sqrt[3]{x+1}"},
      {"\u2211_(k=1)^n\u2592k", "\\sum_{k=1}^{n} {k}"},
      {"sin\u2061x", "\\sin {x}"},
      {"\u03B1\u2264\u03B2", "\\alpha \\le \\beta"},
      {"\u03B1x", "\\alpha x"},
      {"\u03B12", "\\alpha 2"},
      {"2\u00B0", "2\\degree"},
      {"a&b", "a\\&b"},
      {"50%", "50\\%"},
      {"{x}", "\\left\\{x\\right\\}"},
      {"a~b", "a\\sim b"},
      {"(a", "\\left(a\\right."},
      {"a)", "a)"},
      {"a\\", "a\\backslash"},
      {"\\alpha+\\foo", "\\backslash alpha+\\backslash foo"},
      {"  x  ", "x"},
      {"a\x01" "b", "ab"},
  });
}

TEST(LatexMathFromLinear, DeepFractionsFinish) {
  std::string text = "x";
  // Each turn makes the text so far a numerator and adds & and #, which LaTeX would read as
  // markup, so nesting and escaping grow together.
  for (int i = 0; i < 40; ++i) text = "(" + text + "&#)/(1)";
  const std::string latex = latex_math_from_linear(text);
  EXPECT_NE(latex.find("\\frac"), std::string::npos);
  EXPECT_NE(latex.find('x'), std::string::npos);
  // The exact text is left open; equal counts of the two braces show that no group was cut off
  // halfway.
  EXPECT_EQ(std::count(latex.begin(), latex.end(), '{'), std::count(latex.begin(), latex.end(), '}'));
  // Here special characters and the control code are removed rather than escaped, and a doubled
  // caret shrinks to one.
  EXPECT_EQ(strip_latex_math_specials("a^^b\\{c}&#$%\x02"), "a^bc");
}

TEST(LatexMathSymbols, CommandsAndCharacters) {
  EXPECT_EQ(latex_symbol_for_command("alpha"), U'\u03B1');
  // Two commands may share one character, so leq and le both have to be found.
  EXPECT_EQ(latex_symbol_for_command("leq"), U'\u2264');
  EXPECT_EQ(latex_symbol_for_command("le"), U'\u2264');
  EXPECT_EQ(latex_symbol_for_command("mid"), U'|');
  EXPECT_EQ(latex_symbol_for_command("cdot"), U'\u22C5');
  EXPECT_EQ(latex_symbol_for_command("circ"), U'\u2218');
  EXPECT_EQ(latex_symbol_for_command("foo"), std::nullopt);
  // The LaTeX reader treats sin as a function name, so the symbol lookup must not claim it.
  EXPECT_EQ(latex_symbol_for_command("sin"), std::nullopt);
  // The two lookups are not inverses: circ reads as U+2218, yet the degree sign is named circ as
  // well.
  EXPECT_EQ(latex_command_for_symbol(U'\u00B0'), "circ");
  EXPECT_TRUE(is_latex_math_function("Pr"));
  EXPECT_FALSE(is_latex_math_function("mod"));
  // The table maps an opening position to its closing one: the inner pair is 2 and 4, the outer 0
  // and 5. The surplus bracket at 7 has no partner.
  const auto table = match_latex_brackets(U"(a(b))c)", U'(', U')');
  EXPECT_EQ(table[0], 5u);
  EXPECT_EQ(table[2], 4u);
  EXPECT_EQ(table[7], std::nullopt);
}

// LaTeX math becomes the linear text of its equation; comments, labels and
// numbering switches show nothing.
TEST(LatexMathToLinear, ReadsTheEquationOfTheSource) {
  // Brackets are added where an argument would not read as one unit: a+b over 2 gives (a+b)/2 and
  // a_{ij} gives a_(ij), while 12/34 and x^10 stay bare. A comment runs to the end of its line,
  // but \% is a character and stays. A stray closing brace is skipped. With \left. one side is
  // missing, so the pair is fenced by U+251C and U+2524.
  expect_each([](const char* latex) { return latex_math_to_linear(latex); }, {
      {"\\frac{a}{b}", "a/b"},
      {"\\frac{a+b}{2}", "(a+b)/2"},
      {"\\frac{12}{34}", "12/34"},
      {"x^2", "x^2"},
      {"x^{10}", "x^10"},
      {"x^{n+1}", "x^(n+1)"},
      {"a_{ij}", "a_(ij)"},
      {"x^{}", "x^()"},
      {"x^\\alpha", "x^\u03B1"},
      {"\\sqrt{x}", "\u221Ax"},
      {"\\sqrt[3]{x}", "\u221A(3&x)"},
      {"\\binom{n}{k}", "(n\u00A6k)"},
      {"\\alpha + \\beta", "\u03B1+\u03B2"},
      {"\\sin x", "sin\u2061x"},
      {"\\lim_{n}", "lim\u252Cn"},
      {"\\hat{x}", "x\u0302"},
      {"\\text{if } x", "if x"},
      {"\\mathbb{R}", "R"},
      {"\\overline{ab}", "\u00AFab"},
      {"\\left( x \\right)", "(x)"},
      {"\\left. x \\right|", "\u251Cx|\u2524"},
      {"\\begin{array}{cc} a & b \\end{array}", "\u25A0(a&b)"},
      {"\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}", "(\u25A0(a&b@c&d))"},
      {"\\foo", "\\foo"},
      {"a % comment\n+ b", "a+b"},
      {"50\\% % and a comment", "50%"},
      {"a } b", "ab"},
      {"x \\label{eq} = 1 \\nonumber", "x=1"},
      {"x \\notag", "x"},
      {"\\{a\\}", "{a}"},
      // Commands only the LaTeX symbol table and its aliases know.
      {"p \\land q \\lor r", "p\u2227q\u2228r"},
      {"\\lvert x \\rvert", "|x|"},
      {"a \\dotsb b", "a\u22EFb"},
  });
}

TEST(LatexMathToLinear, DeepBracesFinish) {
  // The y after the braces shows that reading goes on past the deep group and that both letters
  // survive.
  const std::string deep = std::string(40, '{') + "x" + std::string(40, '}') + "y";
  EXPECT_EQ(latex_math_to_linear(deep), "xy");
  std::string scripts = "x";
  // Nothing closes these 200 groups, so the test asks only for a result that is not empty.
  for (int i = 0; i < 200; ++i) scripts += "^{";
  EXPECT_FALSE(latex_math_to_linear(scripts).empty());
}

}  // namespace
}  // namespace tavix::word
