// The equation gallery's data: 222 structures in 11 tabs, the 8 symbol
// groups and the 14 builtin equations.
#include <array>
#include <unordered_map>

#include "word/doc/math_linear.h"
#include "word/engine/detail/equations.h"

namespace tavix::word {

namespace {

// Holds the equation gallery as data and turns a chosen entry into math nodes. A builder appends
// tabs, sections and templates in call order, and a template carries its content as linear-format
// text with kBox where an argument is still empty. The gallery is built once, on first use, and an
// index from id to template points into it, so it must not change afterwards. Symbol groups and
// builtin equations are constant arrays handed out as spans. Gallery text is parsed when
// structure_template_nodes is called for an entry, not while the gallery is built.
constexpr std::string_view kBox = "\u2B1A";    // an empty argument
constexpr std::string_view kApply = "\u2061";  // function application

// Works as an append-only cursor: section writes to the last tab, and add writes to the last
// section of that tab. Calls must therefore come in the order tab, section, add; leaving out a
// level calls back() on an empty vector, which is undefined behaviour.
struct EqCatalogueBuilder {
  std::vector<GalleryTab> tabs;

  void tab(std::string id, std::string label) { tabs.push_back({std::move(id), std::move(label), {}}); }
  void section(std::string name) { tabs.back().sections.push_back({std::move(name), {}}); }
  // The id is the key that structure_catalogue_lookup searches by, so it has to be unique across
  // the whole gallery, not just within its section. With lim left empty the parsed nodes keep the
  // limit placement they came with; a value overrides it in structure_template_nodes.
  void add(std::string id, std::string name, std::string linear, std::optional<LimLoc> lim = std::nullopt) {
    tabs.back().sections.back().templates.push_back({std::move(id), std::move(name), std::move(linear), lim});
  }
  static std::string box() { return std::string(kBox); }
  // Yields _⬚^⬚▒⬚: lower limit, upper limit, then ▒ in front of the operand. The caller puts the
  // sign first, as in ∑_⬚^⬚▒⬚.
  static std::string limits() { return "_" + box() + "^" + box() + "\u2592" + box(); }

  // An integral sign in its plain, limits and stacked-limits entries.
  void integral(const std::string& id, const std::string& name, std::string_view sign) {
    const std::string s(sign);
    // The plain integral breaks the suffix pattern: its companions are int.limits and int.stacked,
    // while int.double gives int.doubleLimits and int.doubleStacked.
    const std::string base = id == "int.plain" ? "int." : id;
    add(id, name, s + "\u2592" + box());
    add(id == "int.plain" ? "int.limits" : base + "Limits", name + " with Limits", s + limits(), LimLoc::subSup);
    // Same linear text as the entry before it; only lim tells the two apart, so it must travel
    // with the template.
    add(id == "int.plain" ? "int.stacked" : base + "Stacked", name + " with Stacked Limits", s + limits(),
        LimLoc::undOvr);
  }
  // A large operator in its plain, limits, scripts and lower-limit entries.
  void large_operator(const std::string& id, const std::string& name, std::string_view sign, bool all_four) {
    const std::string s(sign);
    add(id, name, s + "\u2592" + box());
    // For these operators the entry called Limits puts them above and below the sign, whereas in
    // integral() the entry of that name puts them at the side.
    add(id + "Limits", name + " with Limits", s + limits(), LimLoc::undOvr);
    // With all_four false the operator ends with two entries, such as nary.or and nary.orLimits;
    // otherwise ids ending in Scripts and Lower follow.
    if (!all_four) return;
    add(id + "Scripts", name + " with Subscript-Superscript Limits", s + limits(), LimLoc::subSup);
    add(id + "Lower", name + " with Lower Limit", s + "_" + box() + "\u2592" + box(), LimLoc::undOvr);
  }
  void functions(std::string_view prefix, std::string_view name_prefix, bool inverse,
                 const std::array<std::pair<std::string_view, std::string_view>, 6>& fns) {
    for (const auto& [fn, label] : fns) {
      // The prefix goes into the id alone and not into the formula. With prefix "a", sin gets the
      // id fn.asin, while its text still starts with sin.
      std::string id = std::string(prefix) + std::string(fn);
      // An inverse is written as a power: sin becomes sin^(−1), then the function application
      // character, then the box. Without that invisible character the text would not mark where
      // the function name ends and its argument begins.
      std::string text = std::string(fn) + (inverse ? "^(\u2212" "1)" : "") + std::string(kApply) + box();
      add("fn." + id, std::string(name_prefix) + std::string(label) + " Function", std::move(text));
    }
  }
};

// The order of the calls is the order of the resulting tabs, sections and templates, so moving a
// line moves its entry. A helper such as b.integral adds several neighbouring entries at once.
std::vector<GalleryTab> build_gallery() {
  EqCatalogueBuilder b;
  const std::string x = EqCatalogueBuilder::box();

  b.tab("fraction", "Fraction");
  b.section("Fraction");
  // Four separators give four kinds of fraction: / stacks, U+2044 skews, U+2215 stays on one line
  // and ¦ stacks without a bar. The two Unicode slashes look much like the ASCII one but are not
  // interchangeable with it.
  b.add("frac.stacked", "Stacked Fraction", x + "/" + x);
  b.add("frac.skewed", "Skewed Fraction", x + "\u2044" + x);
  b.add("frac.linear", "Linear Fraction", x + "\u2215" + x);
  b.add("frac.nobar", "Stacked, no bar", x + "\u00A6" + x);
  b.section("Common Fractions");
  b.add("frac.dydx", "Differential", "dy/dx");
  b.add("frac.DyDx", "Change in y over change in x", "Δy/Δx");
  b.add("frac.partial", "Partial Differential", "∂y/∂x");
  b.add("frac.delta", "Small change", "δy/δx");
  b.add("frac.pi2", "Pi Over 2", "π/2");
  b.add("frac.half", "One half", "1/2");

  b.tab("script", "Script");
  b.section("Subscripts and Superscripts");
  b.add("script.sup", "Superscript", x + "^" + x);
  b.add("script.sub", "Subscript", x + "_" + x);
  b.add("script.subsup", "Subscript-Superscript", x + "_" + x + "^" + x);
  // The scripts come first with nothing before them, which is what puts them on the left; ▒ then
  // separates them from their base. Compare _1^n▒Y below.
  b.add("script.pre", "Left Subscript-Superscript", "_" + x + "^" + x + "▒" + x);
  b.section("Common Subscripts and Superscripts");
  b.add("script.xy2", "Subscript-Superscript", "x_y^2");
  b.add("script.eiwt", "Exponential", "e^(−iωt)");
  b.add("script.x2", "Square", "x^2");
  b.add("script.pre1n", "Left Subscript-Superscript", "_1^n▒Y");

  b.tab("radical", "Radical");
  b.section("Radicals");
  b.add("rad.sqrt", "Square Root", "√" + x);
  // Inside the parentheses & separates the degree from the radicand, degree first, so √(3&⬚) is a
  // cube root.
  b.add("rad.nth", "Radical with Degree", "√(" + x + "&" + x + ")");
  b.add("rad.sqrt2", "Square Root with Degree", "√(2&" + x + ")");
  b.add("rad.cbrt", "Cube Root", "√(3&" + x + ")");
  b.section("Common Radicals");
  b.add("rad.quadratic", "Quadratic Root", "(−b±√(b^2−4ac))/2a");
  b.add("rad.hyp", "Hypotenuse", "√(a^2+b^2)");

  b.tab("integral", "Integral");
  b.section("Integrals");
  b.integral("int.plain", "Integral", "∫");
  b.integral("int.double", "Double Integral", "∬");
  b.integral("int.triple", "Triple Integral", "∭");
  b.section("Contour Integrals");
  b.integral("int.contour", "Contour Integral", "∮");
  b.integral("int.surface", "Surface Integral", "∯");
  b.integral("int.volume", "Volume Integral", "∰");
  b.section("Differentials");
  b.add("int.dx", "Differential x", "dx");
  b.add("int.dy", "Differential y", "dy");
  b.add("int.dtheta", "Differential theta", "dθ");

  b.tab("largeOperator", "Large\nOperator");
  b.section("Summations");
  b.large_operator("nary.sum", "Summation", "∑", true);
  // Added by hand because large_operator has no such form: it has a lower limit only, like
  // nary.sumLower, but set at the side of the sign. Its id must stay clear of the suffixes that
  // function generates.
  b.add("nary.sumSub", "Summation with Subscript Limit", "∑_" + x + "▒" + x, LimLoc::subSup);
  b.section("Products and Coproducts");
  b.large_operator("nary.prod", "Product", "∏", true);
  b.large_operator("nary.coprod", "Coproduct", "∐", true);
  b.section("Unions and Intersections");
  b.large_operator("nary.union", "Union", "⋃", true);
  b.large_operator("nary.intersection", "Intersection", "⋂", true);
  b.section("Other Large Operators");
  b.large_operator("nary.or", "Logical OR", "⋁", false);
  b.large_operator("nary.and", "Logical AND", "⋀", false);
  b.add("nary.oplus", "Circled Plus", "⨁▒" + x);
  b.add("nary.otimes", "Circled Times", "⨂▒" + x);
  b.add("nary.odot", "Circled Dot", "⨀▒" + x);
  b.add("nary.uplus", "Union with Plus", "⨄▒" + x);
  b.add("nary.sqcup", "Square Union", "⨆▒" + x);
  b.section("Common Large Operators");
  // The brackets 〖 and 〗 group the operand without being shown, while the round brackets around
  // n¦k belong to the formula.
  b.add("nary.binomial", "Summation over binomials", "∑_k▒〖(n¦k)〗", LimLoc::undOvr);
  b.add("nary.sum0n", "Summation from 0 to n", "∑_(i=0)^n▒" + x, LimLoc::undOvr);
  b.add("nary.double", "Double summation", "∑_(0≤i≤m,0<j<n)▒P(i,j)", LimLoc::undOvr);
  b.add("nary.prodA", "Product of A", "∏_(k=1)^n▒A_k", LimLoc::undOvr);
  b.add("nary.unionXY", "Union of intersections", "⋃_(n=1)^m▒〖(X_n∩Y_n)〗", LimLoc::undOvr);

  b.tab("bracket", "Bracket");
  b.section("Brackets");
  const std::array<std::array<std::string_view, 4>, 9> pairs{{{"brk.paren", "Parentheses", "(", ")"},
                                                             {"brk.square", "Brackets", "[", "]"},
                                                             {"brk.brace", "Braces", "{", "}"},
                                                             {"brk.angle", "Angle Brackets", "⟨", "⟩"},
                                                             {"brk.floor", "Floor", "⌊", "⌋"},
                                                             {"brk.ceil", "Ceiling", "⌈", "⌉"},
                                                             {"brk.abs", "Vertical Bars", "|", "|"},
                                                             {"brk.norm", "Double Vertical Bars", "‖", "‖"},
                                                             {"brk.dbl", "Double Square Brackets", "⟦", "⟧"}}};
  // The glyphs alone decide the roles here: the parentheses row gives (⬚), and the abs row gives
  // |⬚| with the same bar on both sides.
  for (const auto& [id, name, open, close] : pairs) {
    b.add(std::string(id), std::string(name), std::string(open) + x + std::string(close));
  }
  // In these three the glyph does not tell which side it closes, so ├ goes before the opening one
  // and ┤ after the closing one. For example, ├]⬚[┤ opens with ] and closes with [.
  b.add("brk.leftSquare", "Left Bracket Twice", "├[" + x + "[┤");
  b.add("brk.rightSquare", "Right Bracket Twice", "├]" + x + "]┤");
  b.add("brk.outward", "Outward Brackets", "├]" + x + "[┤");
  b.section("Brackets with Separators");
  // The separator │ is a box-drawing character, not the ASCII bar that brk.abs uses as a
  // delimiter. Mixing them up would change the structure that the text describes.
  b.add("brk.parenSep", "Parentheses with Separator", "(" + x + "│" + x + ")");
  b.add("brk.braceSep", "Braces with Separator", "{" + x + "│" + x + "}");
  b.add("brk.angleSep", "Angle Brackets with Separator", "⟨" + x + "│" + x + "⟩");
  b.add("brk.angleSep2", "Angle Brackets with Two Separators", "⟨" + x + "│" + x + "│" + x + "⟩");
  b.section("Single Brackets");
  // A lone ┤ closes the group without a visible glyph, and a lone ├ opens one in the same way, so
  // (⬚┤ shows just its left parenthesis.
  b.add("brk.leftParen", "Single Left Parenthesis", "(" + x + "┤");
  b.add("brk.rightParen", "Single Right Parenthesis", "├" + x + ")");
  b.add("brk.leftSquareOnly", "Single Left Bracket", "[" + x + "┤");
  b.add("brk.rightSquareOnly", "Single Right Bracket", "├" + x + "]");
  b.add("brk.leftBrace", "Single Left Brace", "{" + x + "┤");
  b.add("brk.rightBrace", "Single Right Brace", "├" + x + "}");
  // A bar could open or close, so unlike ( or [ it needs ├ in front to count as the opening side.
  b.add("brk.leftBar", "Single Left Bar", "├|" + x + "┤");
  b.add("brk.leftAngle", "Single Left Angle", "⟨" + x + "┤");
  b.section("Cases and Stacks");
  // Rows of a █ stack are separated by @. Two rows give {█(⬚@⬚)┤, a brace on the left and nothing
  // visible on the right; brk.stack2 is the same stack without the brace.
  b.add("brk.cases2", "Cases (Two Conditions)", "{█(" + x + "@" + x + ")┤");
  b.add("brk.cases3", "Cases (Three Conditions)", "{█(" + x + "@" + x + "@" + x + ")┤");
  b.add("brk.stack2", "Stack Object", "█(" + x + "@" + x + ")");
  b.add("brk.stack3", "Stack Object (Three)", "█(" + x + "@" + x + "@" + x + ")");
  b.add("brk.binom", "Binomial Coefficient", "(" + x + "¦" + x + ")");
  b.add("brk.binomAngle", "Binomial Coefficient with Angle Brackets", "⟨" + x + "¦" + x + "⟩");
  b.section("Common Brackets");
  // Within a row & marks the alignment point, so the conditions x<0 and x≥0 line up under each
  // other.
  b.add("brk.casesAbs", "Absolute value cases", "f(x)={█(−x,&x<0@x,&x≥0)┤");
  b.add("brk.nk", "Binomial Coefficient", "(n¦k)");
  b.add("brk.nk2", "Binomial Coefficient (angle)", "⟨n¦k⟩");

  b.tab("function", "Function");
  const std::array<std::pair<std::string_view, std::string_view>, 6> trig{
      {{"sin", "Sine"}, {"cos", "Cosine"}, {"tan", "Tangent"}, {"csc", "Cosecant"}, {"sec", "Secant"}, {"cot", "Cotangent"}}};
  const std::array<std::pair<std::string_view, std::string_view>, 6> hyp{{{"sinh", "Hyperbolic Sine"},
                                                                          {"cosh", "Hyperbolic Cosine"},
                                                                          {"tanh", "Hyperbolic Tangent"},
                                                                          {"csch", "Hyperbolic Cosecant"},
                                                                          {"sech", "Hyperbolic Secant"},
                                                                          {"coth", "Hyperbolic Cotangent"}}};
  b.section("Trigonometric Functions");
  b.functions("", "", false, trig);
  b.section("Inverse Functions");
  // Reuses the table of the section above. The prefix "a" keeps the ids apart, fn.asin beside
  // fn.sin, since both sections go into the same index.
  b.functions("a", "Inverse ", true, trig);
  b.section("Hyperbolic Functions");
  b.functions("", "", false, hyp);
  b.section("Inverse Hyperbolic Functions");
  b.functions("a", "Inverse ", true, hyp);
  b.section("Common Functions");
  const std::string apply(kApply);
  b.add("fn.sintheta", "Sine theta", "sin" + apply + "θ");
  b.add("fn.cos2x", "Cosine 2x", "cos" + apply + "2x");
  b.add("fn.tanIdentity", "Tangent formula", "tan" + apply + "θ=sin" + apply + "θ/cos" + apply + "θ");

  b.tab("accent", "Accent");
  b.section("Accents");
  // Combining marks, written as escapes: typed raw they would attach to the quote before them and
  // be hard to tell apart in an editor.
  const std::array<std::array<std::string_view, 3>, 11> marks{{{"acc.dot", "Dot", "\u0307"},
                                                              {"acc.ddot", "Double Dot", "\u0308"},
                                                              {"acc.dddot", "Triple Dot", "\u20DB"},
                                                              {"acc.hat", "Hat", "\u0302"},
                                                              {"acc.check", "Check", "\u030C"},
                                                              {"acc.acute", "Acute", "\u0301"},
                                                              {"acc.grave", "Grave", "\u0300"},
                                                              {"acc.breve", "Breve", "\u0306"},
                                                              {"acc.tilde", "Tilde", "\u0303"},
                                                              {"acc.bar", "Bar", "\u0305"},
                                                              {"acc.dbar", "Double Bar", "\u033F"}}};
  // A combining mark applies to the character before it, so it has to follow the box. Put first,
  // it would land on whatever text comes before.
  for (const auto& [id, name, mark] : marks) b.add(std::string(id), std::string(name), x + std::string(mark));
  b.add("acc.overbrace", "Overbrace", "⏞" + x);
  b.add("acc.underbrace", "Underbrace", "⏟" + x);
  // Here the brace is a prefix with its argument in parentheses, and a second argument is the
  // label: ┴ sets it above, ┬ below.
  b.add("acc.braceAbove", "Grouping Character Above", "⏞(" + x + ")┴" + x);
  b.add("acc.braceBelow", "Grouping Character Below", "⏟(" + x + ")┬" + x);
  const std::array<std::array<std::string_view, 3>, 5> arrows{{{"acc.leftArrow", "Leftwards Arrow Above", "\u20D6"},
                                                              {"acc.rightArrow", "Rightwards Arrow Above", "\u20D7"},
                                                              {"acc.bothArrow", "Left Right Arrow Above", "\u20E1"},
                                                              {"acc.leftHarpoon", "Leftwards Harpoon Above", "\u20D0"},
                                                              {"acc.rightHarpoon", "Rightwards Harpoon Above", "\u20D1"}}};
  // No section call comes between, so the arrows join the Accents section after the braces.
  for (const auto& [id, name, mark] : arrows) b.add(std::string(id), std::string(name), x + std::string(mark));
  b.section("Boxed Formulas");
  b.add("acc.boxed", "Boxed Formula", "▭(" + x + ")");
  b.add("acc.boxedPythagoras", "Boxed Formula (example)", "▭(a^2=b^2+c^2)");
  b.section("Overbars and Underbars");
  b.add("acc.overbar", "Overbar", "¯(" + x + ")");
  b.add("acc.underbar", "Underbar", "▁(" + x + ")");
  b.section("Common Accent Objects");
  b.add("acc.vecA", "Vector A", "A\u20D7");
  b.add("acc.vecAB", "Vector AB", "(AB)\u20E1");
  b.add("acc.xbar", "x bar", "x\u0305");
  b.add("acc.notAxorB", "A xor B", "¯(A⊕B)");

  b.tab("limitLog", "Limit and\nLog");
  b.section("Functions");
  // The first box is the base, bound by the underscore, and the second is the argument. The lim,
  // min and max entries work alike, with ┬ placing the first box underneath.
  b.add("lim.logBase", "Logarithm with Base", "log_" + x + x);
  b.add("lim.log", "Logarithm", "log" + x);
  b.add("lim.lim", "Limit", "lim┬" + x + x);
  b.add("lim.min", "Minimum", "min┬" + x + x);
  b.add("lim.max", "Maximum", "max┬" + x + x);
  b.add("lim.ln", "Natural Logarithm", "ln" + x);
  b.section("Common Functions");
  b.add("lim.e", "Limit Example", "lim┬(n→∞)〖(1+1/n)^n〗");
  b.add("lim.maxExample", "Maximum Example", "max┬(0≤x≤1)〖xe^(−x^2)〗");

  b.tab("operator", "Operator");
  b.section("Common Operators");
  b.add("op.colonEq", "Colon Equal", "≔");
  b.add("op.eqeq", "Equal Equal", "==");
  b.add("op.plusEq", "Plus Equal", "+=");
  b.add("op.minusEq", "Minus Equal", "−=");
  b.add("op.defEq", "Equal by Definition", "≝");
  b.add("op.measured", "Measured By", "≞");
  b.add("op.delta", "Delta Equal To", "≜");
  b.section("Operator Structures");
  // Several ids differ only in the case of one letter: op.leftArrowBelow is the single arrow and
  // op.LeftArrowBelow the double one. Ids must therefore be compared with case intact, as the
  // index does. The last column chooses the side, ┬ for below and ┴ for above.
  const std::array<std::array<std::string_view, 4>, 12> ops{
      {{"op.leftArrowBelow", "Left Arrow with Text Below", "⟵", "┬"},
       {"op.rightArrowBelow", "Right Arrow with Text Below", "⟶", "┬"},
       {"op.leftArrowAbove", "Left Arrow with Text Above", "⟵", "┴"},
       {"op.rightArrowAbove", "Right Arrow with Text Above", "⟶", "┴"},
       {"op.LeftArrowBelow", "Double Left Arrow with Text Below", "⟸", "┬"},
       {"op.RightArrowBelow", "Double Right Arrow with Text Below", "⟹", "┬"},
       {"op.LeftArrowAbove", "Double Left Arrow with Text Above", "⟸", "┴"},
       {"op.RightArrowAbove", "Double Right Arrow with Text Above", "⟹", "┴"},
       {"op.bothArrowBelow", "Left Right Arrow with Text Below", "⟷", "┬"},
       {"op.bothArrowAbove", "Left Right Arrow with Text Above", "⟷", "┴"},
       {"op.BothArrowBelow", "Double Left Right Arrow with Text Below", "⟺", "┬"},
       {"op.BothArrowAbove", "Double Left Right Arrow with Text Above", "⟺", "┴"}}};
  for (const auto& [id, name, arrow, side] : ops) {
    b.add(std::string(id), std::string(name), std::string(arrow) + std::string(side) + x);
  }
  b.add("op.colonEqAbove", "Text over Colon Equal", "≔┴" + x);
  b.add("op.eqAbove", "Text over Equal", "=┴" + x);
  b.section("Common Operator Structures");
  b.add("op.yields", "Yields", "⟶┴(yields)");
  b.add("op.deltaArrow", "Delta over arrow", "⟶┴∆");

  b.tab("matrix", "Matrix");
  b.section("Empty Matrices");
  const std::array<std::pair<int, int>, 8> sizes{{{1, 2}, {2, 1}, {1, 3}, {3, 1}, {2, 2}, {2, 3}, {3, 2}, {3, 3}}};
  for (const auto& [rows, cols] : sizes) {
    // Cells in a row are joined by & and rows by @, with the separator written before every item
    // but the first. For 2 rows and 3 columns this gives ■(⬚&⬚&⬚@⬚&⬚&⬚).
    std::string text = "■(";
    for (int r = 0; r < rows; ++r) {
      if (r) text += "@";
      for (int c = 0; c < cols; ++c) text += (c ? "&" : "") + x;
    }
    text += ")";
    // The id uses the ASCII letter x, as in mat.2x3, while the shown name uses the × sign; a
    // lookup with × finds nothing.
    const std::string dims = std::to_string(rows) + "x" + std::to_string(cols);
    b.add("mat." + dims, std::to_string(rows) + "×" + std::to_string(cols) + " Empty Matrix", std::move(text));
  }
  b.section("Dots");
  b.add("mat.cdots", "Midline Dots", "⋯");
  b.add("mat.ldots", "Baseline Dots", "…");
  b.add("mat.vdots", "Vertical Dots", "⋮");
  b.add("mat.ddots", "Diagonal Dots", "⋱");
  b.add("mat.adots", "Up Diagonal Dots", "⋰");
  b.section("Identity Matrices");
  b.add("mat.id2", "2×2 Identity Matrix", "■(1&0@0&1)");
  // Off-diagonal zeros are left as empty boxes here, so they are arguments still to be filled and
  // not digits.
  b.add("mat.id2zeros", "2×2 Identity Matrix (sparse)", "■(1&" + x + "@" + x + "&1)");
  b.add("mat.id3", "3×3 Identity Matrix", "■(1&0&0@0&1&0@0&0&1)");
  b.add("mat.id3zeros", "3×3 Identity Matrix (sparse)",
        "■(1&" + x + "&" + x + "@" + x + "&1&" + x + "@" + x + "&" + x + "&1)");
  b.section("Matrices with Brackets");
  // The same text as mat.2x2, shared by the four entries that put delimiters around it.
  const std::string m22 = "■(" + x + "&" + x + "@" + x + "&" + x + ")";
  b.add("mat.paren", "2×2 Matrix in Parentheses", "(" + m22 + ")");
  b.add("mat.square", "2×2 Matrix in Brackets", "[" + m22 + "]");
  b.add("mat.det", "2×2 Determinant", "|" + m22 + "|");
  b.add("mat.norm", "2×2 Matrix in Double Bars", "‖" + m22 + "‖");
  b.section("Sparse Matrices");
  b.add("mat.sparse", "n×n Matrix", "(■(a_11&⋯&a_(1n)@⋮&⋱&⋮@a_(m1)&⋯&a_(mn)))");
  b.add("mat.identityN", "n×n Identity Matrix", "[■(1&0&⋯&0@0&1&⋯&0@⋮&⋮&⋱&⋮@0&0&⋯&1)]");
  // A member of a local object is not moved implicitly on return, so without std::move the whole
  // gallery would be copied.
  return std::move(b.tabs);
}

// The symbols of a group form one UTF-8 string without separators, so a reader must step by code
// point and not by byte: ± takes two bytes, ∞ three and 𝒜 four. A symbol may stand in more than
// one group, as ∄ and ℬ do, so it does not identify its group.
constexpr std::array<SymbolGroup, 8> kSymbolGroups{{
    {"Basic Math", "±∞=≠~×÷!∝<≪>≫≤≥∓≅≈≡∀∁∂√∛∜∪∩∅%°℉℃∆∇∃∄∈∋←↑→↓↔∴+−¬αβγδεϵθϑμπρστφωω∗∙⋮⋯⋰⋱ℵℶ∎"},
    {"Greek Letters", "αβγδεϵζηθϑικλμνξοπϖρϱσςτυφϕχψωΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ"},
    {"Letter-Like Symbols", "∀∁ℂ∂ðℇϝℱℊℋℌℍℎℏıℑȷℒℓℕ℘ℙℚℛℜℝℤ℧Åℬℭℰℯℳℴℵℶℷℸⅅⅆⅇⅈⅉ"},
    {"Operators",
     "+−÷×±∓∝∕∗∘∙√∛∜∩∪⊎⊓⊔∧∨⊕⊖⊗⊘⊙⊚⊛⊞⊟⊠⊡⋄⋅⋆⋉⋊∔∸∖≀=≠<>≤≥≮≰≯≱≡∼≃≈≅≢≄≉≇∝≪≫∈∋∉⊂⊃⊆⊇≺≻≼≽⊏⊐⊑⊒∥⊥⊢⊣⋈≍∴∵∷≐≑≒≓≔≕≖≗≜≝≞≟∑∫∬∭∮∯∰∏∐⋂⋃⋀⋁⨀⨁⨂⨄⨆"},
    {"Arrows", "←→↑↓↔↕⇐⇒⇑⇓⇔⇕⟵⟶⟷⟸⟹⟺↦⟼↩↪↼↽⇀⇁↿↾⇃⇂⇋⇌⇄⇆⇇⇉⇈⇊↖↗↘↙↶↷↺↻⊸↜↝↞↠↢↣↫↬↭⇚⇛↰↱⇝"},
    {"Negated Relations", "≠≮≯≰≱≢≁≄≉≇≭≨≩⊀⊁⋠⋡∉∌⊄⊅⊈⊉⊊⊋⋢⋣⋦⋧⋨⋩⋪⋫⋬⋭∤∦⊬⊭⊮⊯∄"},
    {"Scripts",
     "𝒜ℬ𝒞𝒟ℰℱ𝒢ℋℐ𝒥𝒦ℒℳ𝒩𝒪𝒫𝒬ℛ𝒮𝒯𝒰𝒱𝒲𝒳𝒴𝒵𝒶𝒷𝒸𝒹ℯ𝒻ℊ𝒽𝒾𝒿𝓀𝓁𝓂𝓃ℴ𝓅𝓆𝓇𝓈𝓉𝓊𝓋𝓌𝓍𝓎𝓏𝔄𝔅ℭ𝔇𝔈𝔉𝔊ℌℑ𝔍𝔎𝔏𝔐𝔑𝔒𝔓𝔔ℜ𝔖𝔗𝔘𝔙𝔚𝔛𝔜ℨ𝔸𝔹ℂ𝔻𝔼𝔽𝔾ℍ𝕀𝕁𝕂𝕃𝕄ℕ𝕆ℙℚℝ𝕊𝕋𝕌𝕍𝕎𝕏𝕐ℤ"},
    {"Geometry", "∟∠∡∢⊾⊿⋕⊥∤∥∦∶∷∴∵∎△▭▱○◊□◇⊡⊙"},
}};

// Complete formulas with no empty boxes, given as id, description and linear text. They are not
// part of the gallery index, so structure_catalogue_lookup does not find them. The array size is
// fixed and has to be raised with a new row.
constexpr std::array<BuiltinEquation, 14> kBuiltins{{
    {"pythagoras", "Sides of a right triangle", "a^2+b^2=c^2"},
    {"area", "Circle area from its radius", "A=πr^2"},
    {"quadratic", "Roots of ax²+bx+c", "x=(−b±√(b^2−4ac))/2a"},
    {"binomial", "Binomial expansion of (x+a)ⁿ", "(x+a)^n=∑_(k=0)^n▒〖(n¦k) x^k a^(n−k)〗"},
    {"expansion", "Power series of (1+x)ⁿ", "(1+x)^n=1+nx/1!+(n(n−1)x^2)/2!+⋯"},
    {"euler", "Euler's identity", "e^(iπ)+1=0"},
    {"derivative", "Derivative as a limit", "f'(x)=lim┬(h→0)\u2061〖(f(x+h)−f(x))/h〗"},
    {"taylor", "Exponential series", "e^x=1+x/1!+x^2/2!+x^3/3!+⋯,  −∞<x<∞"},
    {"gaussian", "Integral of e^(−x²)", "∫_(−∞)^∞▒e^(−x^2) dx=√π"},
    {"fourier", "Sine and cosine series of f(x)",
     "f(x)=a_0+∑_(n=1)^∞▒〖(a_n cos\u2061〖nπx/L〗+b_n sin\u2061〖nπx/L〗)〗"},
    {"trig1", "Sum or difference of sines", "sin\u2061α±sin\u2061β=2 sin\u2061〖1/2(α±β)〗 cos\u2061〖1/2(α∓β)〗"},
    {"trig2", "Sum of cosines", "cos\u2061α+cos\u2061β=2 cos\u2061〖1/2(α+β)〗 cos\u2061〖1/2(α−β)〗"},
    {"normal", "Normal probability density", "f(x)=1/(σ√(2π)) e^(−(x−μ)^2/(2σ^2))"},
    {"bayes", "Bayes' rule", "P(A|B)=(P(B|A)P(A))/P(B)"},
}};

}  // namespace

const std::vector<GalleryTab>& equation_gallery_tabs() {
  // Initialised on the first call, and safely so when threads race for it. It is const because the
  // index keeps pointers to its elements and views of their ids; a growing vector would leave both
  // dangling.
  static const std::vector<GalleryTab> tabs = build_gallery();
  return tabs;
}

const StructureTemplate* structure_catalogue_lookup(std::string_view id) {
  // Keys are views into the entries' own id strings, so nothing is copied. Calling
  // equation_gallery_tabs here makes sure the gallery exists first. emplace keeps the first entry
  // for a repeated id, so a later duplicate would show in the gallery but could not be looked up.
  static const std::unordered_map<std::string_view, const StructureTemplate*> index = [] {
    std::unordered_map<std::string_view, const StructureTemplate*> out;
    for (const GalleryTab& tab : equation_gallery_tabs())
      for (const GallerySection& section : tab.sections)
        for (const StructureTemplate& entry : section.templates) out.emplace(entry.id, &entry);
    return out;
  }();
  // The match is exact, and an unknown id gives null. For instance, int.limits is found but
  // int.plainLimits is not, because the plain integral has its own naming.
  auto it = index.find(id);
  return it == index.end() ? nullptr : it->second;
}

// This span and the next refer to constants with static storage, so callers may keep them for the
// whole run.
std::span<const SymbolGroup> equation_symbol_groups() { return kSymbolGroups; }
std::span<const BuiltinEquation> builtin_equations() { return kBuiltins; }

// Parses afresh on each call, so the caller may change the returned list without touching the
// gallery.
MList structure_template_nodes(const StructureTemplate& entry) {
  MList nodes = math_parse_linear(entry.linear);
  // The text cannot express where limits go: nary.sumLimits and nary.sumScripts are both ∑_⬚^⬚▒⬚
  // and become different structures only here.
  if (entry.lim_loc) {
    for (MNode& node : nodes) {
      // Looks at top-level nodes alone, so an n-ary operator nested in an argument keeps the
      // placement it was parsed with.
      if (auto* nary = node.as<MNode::Nary>()) nary->lim_loc = entry.lim_loc;
    }
  }
  return nodes;
}

}  // namespace tavix::word
