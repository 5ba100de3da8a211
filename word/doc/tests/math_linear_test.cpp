/*
 * Checks linear math text against the equation tree in both directions. Parsing is compared
 * through dump, writing through exact text from hand-built nodes, and later tests chain the two to
 * see what survives a round trip. The parser has three separate guards that are pushed past their
 * limits here: input length, nesting depth and a step budget. Passing one cuts the input or leaves
 * the rest as plain text instead of failing.
 */
#include <gtest/gtest.h>

#include "word/doc/math_linear.h"
#include "word/doc/detail/math_linear_within.h"
#include "word/doc/tests/math_dump.h"
#include "common/text/tests/expect_each.h"

namespace tavix::word {
namespace {

using testing_dump::dump;
using testing_dump::expect_round_trips;
using testing_dump::expect_written;

// The test that uses this type puts expected linear text into tree, not a dump.
struct Case {
  const char* text;
  const char* tree;
};

// The fences U+251C and U+2524 allow uneven pairs, such as one that opens with [ and closes with a
// round bracket. After its limits, an n-ary sign takes an operand only behind U+2592; with a space
// instead, a_i stays outside as a sibling. A single | without a partner stays text.
TEST(MathParseLinear, BuildsStructures) {
  // Brackets that only group are dropped, so (a+b)/(c+d) has bare lists in its fraction, while
  // brackets standing alone become a delimiter. Fractions group to the left: a/b/c is a/b over c.
  // A script takes the whole stretch of letters and digits, so x^2y raises 2y and x^(2)y only the
  // 2. A function name needs a break after it: sin x is a function, sinx is one run.
  expect_each([](const char* text) { return dump(math_parse_linear(text)); }, {
      {"", "[]"},
      {"   ", "[]"},
      {"a+b/c", "['a+',frac:bar(['b'],['c'])]"},
      {"(a+b)/(c+d)", "[frac:bar(['a+b'],['c+d'])]"},
      {"a b/c", "['a',frac:bar(['b'],['c'])]"},
      {"/b", "[frac:bar([],['b'])]"},
      {"a/b/c", "[frac:bar([frac:bar(['a'],['b'])],['c'])]"},
      {"1/+", "[frac:bar(['1'],['+'])]"},
      {"1/)", "[frac:bar(['1'],[]),')']"},
      {"x_i^2", "[script:subSup(['x'],['i'],['2'])]"},
      {"x^2_i", "[script:subSup(['x'],['i'],['2'])]"},
      {"x^a^b", "[script:sup([script:sup(['x'],[],['a'])],[],['b'])]"},
      {"_a^b x", "[script:pre(['x'],['a'],['b'])]"},
      {"x^2y", "[script:sup(['x'],[],['2y'])]"},
      {"x^(2)y", "[script:sup(['x'],[],['2']),'y']"},
      {"e^ix", "[script:sup(['e'],[],['ix'])]"},
      {"x^1.5", "[script:sup(['x'],[],['1.5'])]"},
      {"x^-1", "[script:sup(['x'],[],['-1'])]"},
      {"sin x", "[func(['sin':p],['x'])]"},
      {"sin(x)", "[func(['sin':p],['x'])]"},
      {"sinx", "['sinx']"},
      {"sin^2 x", "[func([script:sup(['sin':p],[],['2'])],['x'])]"},
      {"log_2 x", "[func([script:sub(['log':p],['2'],[])],['x'])]"},
      {"sin", "['sin':p]"},
      {"lim_(n→∞) a_n", "[func([lim:low(['lim':p],['n→∞'])],[script:sub(['a'],['n'],[])])]"},
      {"∑_(i=1)^n▒a_i", "[nary:∑(['i=1'],['n'],[script:sub(['a'],['i'],[])])]"},
      {"∑_(i=1)^n a_i", "[nary:∑(['i=1'],['n'],[]),script:sub(['a'],['i'],[])]"},
      {"∫x", "[nary:∫:nosub:nosup([],[],['x'])]"},
      {"√(n&x)", "[rad(['n'],['x'])]"},
      {"∛x", "[rad(['3'],['x'])]"},
      {"√x", "[rad:hide([],['x'])]"},
      {"■(a&b@c&d)", "[matrix({['a'],['b']},{['c'],['d']})]"},
      {"█(a&b@c)", "[eqArr(['a&b'],['c'])]"},
      {"█x", "['█x']"},
      {"E=mc^2#(1)", "[eqArr(['E=m',script:sup(['c'],[],['2']),'#',delim()(['1'])])]"},
      {"|x|", "[delim||(['x'])]"},
      {"|x", "['|x']"},
      {"(a", "[delim(-(['a'])]"},
      {"a)", "['a)']"},
      {"(a│b)", "[delim()|(['a'],['b'])]"},
      {"〖x〗", "[delim--(['x'])]"},
      {"├[a,b)┤", "[delim[)(['a,b'])]"},
      {"├(a(b)┤", "[delim(-(['a',delim()(['b'])])]"},
      {"├]a,b[┤", "[delim][(['a,b'])]"},
      {"├x)", "[delim-)(['x'])]"},
      {"⏞(a+b)┴c", "[lim:up([groupChr⏞:top(['a+b'])],['c'])]"},
      {"cot^(−1)⬚", "[func([script:sup(['cot':p],[],['−1'])],[])]"},
      {"x̂", "[acĉ(['x'])]"},
      {"(a+b)̂", "[acĉ(['a+b'])]"},
      {"¯x", "[bar:top(['x'])]"},
      {"▁(a+b)", "[bar:bot(['a+b'])]"},
      {"□x▭y⟡z", "[boxed(['x',borderBox(['y',phant(['z'])])])]"},
      {"x┬y", "[lim:low(['x'],['y'])]"},
      {"a_b┬c", "[lim:low([script:sub(['a'],['b'],[])],['c'])]"},
      {"12", "['12']"},
  });
}

TEST(MathParseLinear, LimitsOnInputLengthAndDepth) {
  std::string big(25000, 'a');
  // Input past 20000 characters is cut, not refused; the text of exactly 20000 below loses
  // nothing.
  MList l = math_parse_linear(big);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].run()->text.size(), 20000u);
  std::string exact(20000, 'b');
  EXPECT_EQ(math_parse_linear(exact)[0].run()->text.size(), 20000u);

  // 70 open brackets: groups down to the nesting limit, then the rest as text.
  std::string nested(70, '(');
  nested += "x";
  MList n = math_parse_linear(nested);
  // The depth is checked as a range, so the test does not fix the exact level at which grouping
  // gives up. It must stay below 70, the number of brackets.
  std::size_t depth = math_list_depth(n);
  EXPECT_GE(depth, 60u);
  EXPECT_LE(depth, 66u);
  // Follows the brackets that hold nothing else down to the first list that is not a lone group.
  // That list must be a single run ending in x, so the brackets past the limit share one text with
  // it.
  const MList* cur = &n;
  while (cur->size() == 1 && cur->front().kind() == MNodeKind::delim) cur = &cur->front().as<MNode::Delim>()->elems[0];
  ASSERT_EQ(cur->size(), 1u);
  ASSERT_TRUE(cur->front().is_run());
  EXPECT_EQ(cur->front().run()->text.back(), 'x');

  // 60 open brackets stay within the limit: every group is built and the
  // innermost holds just x.
  std::string within(60, '(');
  within += "x";
  MList w = math_parse_linear(within);
  // 60 groups and the list holding x make 61.
  EXPECT_EQ(math_list_depth(w), 61u);
  const MList* in = &w;
  while (in->size() == 1 && in->front().kind() == MNodeKind::delim) in = &in->front().as<MNode::Delim>()->elems[0];
  EXPECT_EQ(dump(*in), "['x']");

  // Very deep input of every kind stays within bounds and does not crash.
  for (const char* unit : {"(", "√", "x^", "¯", "├(", "■(", "a/", "sin ", "∑_", "⏞"}) {
    SCOPED_TRACE(unit);
    // size counts bytes, so a three-byte sign such as the root is repeated 20000 times.
    std::string s;
    while (s.size() < 60000) s += unit;
    MList t = math_parse_linear(s);
    EXPECT_LT(math_list_depth(t), 200u);
  }
}

TEST(MathParseLinear, StepBudgetBackstop) {
  const std::string text = "(a+b)/(c-d)+x^2+√(y)";
  // The first parse runs under the normal limit to measure the steps it takes. The budgets below
  // are derived from that number, so they still fit if the parser comes to need more or fewer
  // steps.
  std::size_t used = 0;
  const MList full = detail::math_parse_linear_within(text, kLinearMaxSteps, &used);
  // More than ten steps keeps used / 2 well apart from the budget of one, so the loop below tests
  // two different cuts.
  ASSERT_GT(used, 10u);
  ASSERT_LE(used, kLinearMaxSteps);
  EXPECT_EQ(dump(math_parse_linear(text)), dump(full));

  // A budget of exactly the steps needed builds the same structure.
  std::size_t at_limit = 0;
  EXPECT_EQ(dump(detail::math_parse_linear_within(text, used, &at_limit)), dump(full));
  EXPECT_EQ(at_limit, used);

  // Past the budget the parse stops and the rest stays as text: the
  // structure differs, but no character is lost.
  for (const std::size_t budget : {used / 2, std::size_t{1}}) {
    SCOPED_TRACE(budget);
    std::size_t over = 0;
    const MList cut = detail::math_parse_linear_within(text, budget, &over);
    // The counter ends above the budget when the parse was cut, and equals it when the steps just
    // sufficed, so the two cases can be told apart.
    EXPECT_GT(over, budget);
    EXPECT_NE(dump(cut), dump(full));
    const std::string back = math_to_linear(cut);
    // Only the presence of each piece is checked, not its place or how often it occurs.
    for (const char* piece : {"a", "b", "c", "d", "x", "2", "y", "√"}) EXPECT_NE(back.find(piece), std::string::npos) << piece;
  }
}

TEST(MathParseLinear, RefusesToWrapTooDeepNodes) {
  // Superscripts pile up on the base; at depth 32 the "^" stays text.
  std::string s = "x";
  for (int i = 0; i < 40; ++i) s += "^a";
  MList t = math_parse_linear(s);
  EXPECT_LE(math_list_depth(t), 33u);
  bool caret_text = false;
  // Held in a std::function so that the lambda can call itself through the reference it captures.
  // run() is tested before use because a node of another kind has no run.
  std::function<void(const MList&)> walk = [&](const MList& l) {
    for (const auto& n : l) {
      if (n.run() && n.run()->text.find('^') != std::string::npos) caret_text = true;
      for (std::size_t i = 0; i < n.child_count(); ++i) walk(*n.child(i));
    }
  };
  walk(t);
  EXPECT_TRUE(caret_text);
}

// Builds a node of one run. Function names have to pass the plain style: in a script, plain sin is
// written bare, while ordinary letters such as ab get brackets.
MNode run(const char* t, std::optional<MathSty> sty = std::nullopt) {
  MRun r = MRun::make(t);
  r.sty = sty;
  return r;
}

TEST(MathWriteLinear, WritesEachKind) {
  auto frac = [](MList a, MList b, FracKind k = FracKind::bar) {
    MNode::Frac f;
    f.kind = k;
    f.num = std::move(a);
    f.den = std::move(b);
    return MNode(std::move(f));
  };
  // The subscript comes last and is empty by default, so a call passes x, 2, the kind and then i
  // for what is written as x_i^2.
  auto sup = [](MList base, MList s, ScriptKind k = ScriptKind::sup, MList sub = {}) {
    MNode::Script x;
    x.kind = k;
    x.base = std::move(base);
    x.sup = std::move(s);
    x.sub = std::move(sub);
    return MNode(std::move(x));
  };
  // The name and its argument are joined by the invisible sign U+2061. The copy below with a+b
  // gets brackets, which keep the sum together as one argument.
  MNode::Func fn{.name = {run("sin", MathSty::plain)}, .e = {run("x")}};
  MNode::Func fn2 = fn;
  fn2.e = {run("a+b")};
  // The separator is left at its default and written as U+2502. A plain | can itself be a
  // delimiter, as in the next node.
  MNode::Delim paren{.beg = U'(', .end = U')', .elems = {{run("a")}, {run("b")}}};
  // Both sides look alike, so the written pair is fenced by U+251C and U+2524. The pair with only
  // an opening bracket gets the same fence, while the one with no delimiters uses U+3016 and
  // U+3017.
  MNode::Delim bars{.beg = U'|', .end = U'|', .elems = {{run("x")}}};
  MNode::Delim none{.elems = {{run("x")}}};
  MNode::Delim open{.beg = U'(', .elems = {{run("x")}}};
  MNode::Rad rad3{.deg = {run("3")}, .e = {run("x")}};
  // The degree stays stored, but the flag leaves it out of the text and the root needs no
  // brackets.
  MNode::Rad rad3h = rad3;
  rad3h.deg_hide = true;
  // A single row with a number mark is written bare, because the mark alone makes the parser build
  // the array again. The two-row array below needs its leading sign U+2588.
  MNode::EqArr numbered{.rows = {{run("E=mc#(1)")}}};
  MNode::EqArr two{.rows = {{run("a")}, {run("b")}}};
  MNode::Matrix m{.rows = {{{run("a")}, {run("b")}}, {{run("c")}, {run("d")}}}};
  // A space goes between a script and a following letter, since x^2y would read as the exponent
  // 2y; before + none is needed. Scripts that read as one unit stay bare, such as 2.5 and the
  // function name sin, while ab and 2x get brackets. A plain style on 2.5 brings brackets too. An
  // empty part is written as () so that its place is kept.
  expect_written([](const MList& in) { return math_to_linear(in); }, {
      {"empty", {}, ""},
      {"empty numerator", {frac({}, {run("2")})}, "()/2"},
      {"sum over 2", {frac({run("a+b")}, {run("2")})}, "(a+b)/2"},
      {"a over 2", {frac({run("a")}, {run("2")})}, "a/2"},
      {"minus over 1", {frac({run("\u2212")}, {run("1")})}, "(\u2212)/1"},
      {"skewed", {frac({run("a")}, {run("b")}, FracKind::skewed)}, "a\u2044b"},
      {"space rule", {sup({run("x")}, {run("2")}), run("y")}, "x^2 y"},
      {"no space before +", {sup({run("x")}, {run("2")}), run("+y")}, "x^2+y"},
      {"subSup", {sup({run("x")}, {run("2")}, ScriptKind::subSup, {run("i")})}, "x_i^2"},
      {"pre empty", {sup({run("x")}, {}, ScriptKind::pre)}, "_()^()\u2592x"},
      {"function script", {sup({run("x")}, {run("sin", MathSty::plain)})}, "x^sin"},
      {"plain word script", {sup({run("x")}, {run("ab", MathSty::plain)})}, "x^(ab)"},
      {"word script", {sup({run("x")}, {run("ab")})}, "x^(ab)"},
      {"number and letter script", {sup({run("x")}, {run("2x")})}, "x^(2x)"},
      {"number script", {sup({run("x")}, {run("2.5")})}, "x^2.5"},
      {"plain number script", {sup({run("x")}, {run("2.5", MathSty::plain)})}, "x^(2.5)"},
      {"func", {fn}, "sin\u2061x"},
      {"func sum", {fn2}, "sin\u2061(a+b)"},
      {"parens", {paren}, "(a\u2502b)"},
      {"bars", {bars}, "\u251C|x|\u2524"},
      {"no delimiters", {none}, "\u3016x\u3017"},
      {"open only", {open}, "\u251C(x\u2524"},
      {"root degree", {rad3}, "\u221A(3&x)"},
      {"root hidden degree", {rad3h}, "\u221Ax"},
      {"numbered", {numbered}, "E=mc#(1)"},
      {"eqarr", {two}, "\u2588(a@b)"},
      {"matrix", {m}, "\u25A0(a&b@c&d)"},
  });
}

// The kinds the table above leaves out.
TEST(MathWriteLinear, WritesTheOtherKinds) {
  const MList x{run("x")};
  // The two fractions differ only in the sign between their parts: U+00A6 without a bar, U+2215
  // for linear.
  MNode::Frac nobar{.kind = FracKind::noBar, .num = {run("a")}, .den = {run("b")}};
  MNode::Frac linear = nobar;
  linear.kind = FracKind::linear;
  MNode::Nary sum{.chr = 0x2211, .sub = {run("i=1")}, .sup = {run("n")}, .e = {run("k")}};
  // The copy still stores i=1 below the sign; the flag alone keeps it out of the text.
  MNode::Nary upper = sum;
  upper.sub_hide = true;
  MNode::Lim below{.e = {run("x")}, .lim = {run("y")}};
  MNode::Lim above = below;
  above.upper = true;
  // The z after the upper limit checks the dividing space: without it, y and z would stand
  // together as one limit. Behind a prefix sign, a+b is bracketed and a lone x is not.
  expect_written([](const MList& in) { return math_to_linear(in); }, {
      {"no bar", {nobar}, "a\u00A6b"},
      {"linear", {linear}, "a\u2215b"},
      {"sum", {sum}, "\u2211_(i=1)^n\u2592k"},
      {"sum hiding its lower limit", {upper}, "\u2211^n\u2592k"},
      {"limit below", {below}, "x\u252Cy"},
      {"limit above, then a letter", {above, run("z")}, "x\u2534y z"},
      {"accent", {MNode::Acc{.chr = 0x0302, .e = x}}, "x\u0302"},
      {"overbar", {MNode::Bar{.top = true, .e = x}}, "\u00AFx"},
      {"underbar", {MNode::Bar{.e = x}}, "\u2581x"},
      {"border box", {MNode::BorderBox{.e = x}}, "\u25ADx"},
      {"boxed", {MNode::Boxed{.e = {run("a+b")}}}, "\u25A1(a+b)"},
      {"group character", {MNode::GroupChr{.chr = 0x23DE, .top = true, .e = {run("a+b")}}}, "\u23DE(a+b)"},
      {"phantom", {MNode::Phant{.e = x}}, "\u27E1x"},
  });
}

// Equations as a Word file holds them (a script or an argument of several
// letters in one run) write text that reads back to the same equation.
TEST(MathLinear, WrittenTreesReadBackTheSame) {
  // The kind follows from which scripts are given: no subscript makes it sup, no superscript makes
  // it sub, and both make it subSup. With neither, it is sup.
  auto script = [](MList base, MList sup, MList sub = {}) {
    MNode::Script x;
    x.kind = sub.empty() ? ScriptKind::sup : sup.empty() ? ScriptKind::sub : ScriptKind::subSup;
    x.base = std::move(base);
    x.sup = std::move(sup);
    x.sub = std::move(sub);
    return MNode(std::move(x));
  };
  auto frac = [](MList num, MList den) { return MNode(MNode::Frac{.num = std::move(num), .den = std::move(den)}); };
  auto parens = [](MList inside) {
    return MNode(MNode::Delim{.beg = U'(', .end = U')', .elems = {std::move(inside)}});
  };
  MNode::Nary sum{.chr = U'\u2211', .sub = {run("k=1")}, .sup = {run("n")}, .e = {run("k")}};
  // Each part is one run of two characters. The limits ab and 2x need brackets, but the operand
  // after U+2592 is written bare as xy.
  MNode::Nary integral{.chr = U'\u222B', .sub = {run("ab")}, .sup = {run("2x")}, .e = {run("xy")}};
  MNode::Lim lim{.e = {run("lim", MathSty::plain)}, .lim = {run("n\u2192\u221E")}};
  struct TCase {
    const char* name;
    MList tree;
    const char* text;
  };
  // In the sum formula, the outer brackets of (n(n+1))/2 only group the numerator and vanish on
  // reading, while the inner pair is a delimiter node and has to come back. In the same way, the
  // brackets around a script such as ij must not turn into nodes.
  const TCase cases[] = {
      {"Euler", {script({run("e")}, {run("i\u03C0")}), run("+1=0")}, "e^(i\u03C0)+1=0"},
      {"sum formula",
       {MNode(sum), run("="), frac({run("n"), parens({run("n+1")})}, {run("2")})},
       "\u2211_(k=1)^n\u2592k=(n(n+1))/2"},
      {"letters in both scripts", {script({run("x")}, {run("ab")}, {run("ij")})}, "x_(ij)^(ab)"},
      {"number scripts", {script({run("x")}, {run("10")}, {run("2.5")})}, "x_2.5^10"},
      {"number then letter", {script({run("x")}, {run("2n")})}, "x^(2n)"},
      {"script of a script", {script({run("e")}, {script({run("x")}, {run("2")})})}, "e^(x^2)"},
      {"limits of several letters", {MNode(integral)}, "\u222B_(ab)^(2x)\u2592xy"},
      {"limit below", {MNode(lim)}, "lim\u252C(n\u2192\u221E)"},
      {"fraction of products", {frac({run("ab")}, {run("cd")})}, "ab/cd"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The text is checked before the tree, so a change in spelling and a change in meaning show up
    // as separate failures.
    const std::string written = math_to_linear(c.tree);
    EXPECT_EQ(written, c.text);
    EXPECT_EQ(dump(math_parse_linear(written)), dump(c.tree)) << "written: " << written;
  }
}

TEST(MathLinear, RoundTripsAreStable) {
  // The text of a sample may change on the way: (a is read as a delimiter without a closing side
  // and written with the fences U+251C and U+2524. What has to hold is the equation behind it.
  expect_round_trips(math_parse_linear, math_to_linear, {
      "a+b/c", "(a+b)/(c+d)", "x_i^2", "_a^b x", "x^2y", "sin^2 x", "lim_(n→∞) a_n", "∑_(i=1)^n▒a_i",
      "√(n&x)", "∛x", "■(a&b@c&d)", "█(x&=1@y&=2)", "E=mc^2#(1)", "|x|", "(a", "├[a,b)┤", "⏞(a+b)┴c",
      "x̂", "¯x", "□x▭y⟡z", "a/b/c", "∫_0^1▒x+1", "f(x)=x^2+1", "├(a(b)┤", "〖a+b〗^2",
      "1/(2/(3/4))", "e^(iπ)+1=0", "x^(-1)", "a┬b┴c",
  });
}

// What the notation cannot carry: a nested superscript comes back with its
// base in brackets, a function without an argument loses the function, and
// an operand is not separated from the run after it. Writing once more is
// then stable.
TEST(MathLinear, KnownLossesSettleAfterOneRound) {
  // In the first row, x^a is the base of the script b and gains brackets when written. In the
  // last, the space ends the operand x on reading but is not written back, so dx joins it as xdx.
  const Case cases[] = {
      {"x^a^b", "(x^a)^b"},
      {"cot^(−1)⬚", "cot^(−1)\u2061()"},
      {"∫_0^1▒x dx", "∫_0^1▒xdx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string once = math_to_linear(math_parse_linear(c.text));
    EXPECT_EQ(once, c.tree);
    // The first round has taken the loss; from here the tree is compared with its own rewrite and
    // must not change again.
    MList again = math_parse_linear(once);
    EXPECT_EQ(dump(math_parse_linear(math_to_linear(again))), dump(again));
  }
}

TEST(MathLinear, NumberMarkAndOperators) {
  MRun lit = MRun::make("#");
  // A literal # is a character to show, so it does not count as a number mark.
  lit.lit = true;
  EXPECT_FALSE(math_list_has_number_mark({lit}));
  // The mark may stand in a later run and in the middle of its text, here between x and 1.
  EXPECT_TRUE(math_list_has_number_mark({run("a"), run("x#1")}));
  // A space counts as an operator, and so does the closing bracket U+3017, although an opening
  // round bracket does not. U+2264 counts while its neighbour U+2263 does not, so nearby codes
  // must not be taken in with it.
  EXPECT_TRUE(is_linear_operator(U' '));
  EXPECT_TRUE(is_linear_operator(0x2264));
  EXPECT_TRUE(is_linear_operator(0x3017));
  EXPECT_FALSE(is_linear_operator(U'('));
  EXPECT_FALSE(is_linear_operator(U'|'));
  EXPECT_FALSE(is_linear_operator(U'^'));
  EXPECT_FALSE(is_linear_operator(0x2263));
}

}  // namespace
}  // namespace tavix::word
