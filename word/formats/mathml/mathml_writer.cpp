/*
 * Prints equation nodes as Presentation MathML, with the linear text added as an annotation. The
 * text is parsed into nodes, the root function opens the envelope, and a dispatcher sends each
 * node to its own printer, which comes back to the list writer for nested lists with a greater
 * depth. All printers append to one output string, so each must close what it opens. Runs are
 * split into number, identifier and operator tokens, with a range table deciding what is an
 * operator.
 */
#include "word/formats/mathml/mathml_writer.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "common/package/xml_text.h"
#include "common/text/utf8.h"
#include "word/doc/math_linear.h"
#include "word/doc/math_symbols.h"

namespace tavix::formats {

namespace {

using word::MList;
using word::MNode;
using word::MRun;

// Both ends are included. The table built from these must stay ascending and without overlaps,
// because is_mathml_operator searches it by halves.
struct Range {
  char32_t lo, hi;
};

// Arrows, relations and the n-ary operators, in ascending order.
constexpr Range kOperatorRanges[] = {
    {0x2061, 0x2061}, {0x2190, 0x2199}, {0x219C, 0x219E}, {0x21A0, 0x21A0}, {0x21A2, 0x21A3}, {0x21A6, 0x21A6},
    {0x21A9, 0x21AD}, {0x21B0, 0x21B1}, {0x21B6, 0x21B7}, {0x21BA, 0x21C4}, {0x21C6, 0x21CC}, {0x21D0, 0x21D5},
    {0x21DA, 0x21DB}, {0x21DD, 0x21DD}, {0x2208, 0x2209}, {0x220B, 0x220C}, {0x220F, 0x2211}, {0x2212, 0x2214},
    {0x2216, 0x2219}, {0x221D, 0x221D}, {0x2223, 0x222A}, {0x222B, 0x2233}, {0x2234, 0x2238}, {0x223A, 0x223C},
    {0x2240, 0x2241}, {0x2243, 0x2245}, {0x2247, 0x2249}, {0x224D, 0x2257}, {0x2259, 0x225A}, {0x225C, 0x2262},
    {0x2264, 0x226B}, {0x226D, 0x2273}, {0x2276, 0x2277}, {0x227A, 0x227D}, {0x2280, 0x228B}, {0x228E, 0x229B},
    {0x229E, 0x22A3}, {0x22A5, 0x22A5}, {0x22A8, 0x22AA}, {0x22AC, 0x22AF}, {0x22B2, 0x22B5}, {0x22B8, 0x22B8},
    {0x22BB, 0x22BD}, {0x22C0, 0x22C3}, {0x22C4, 0x22C6}, {0x22C8, 0x22CC}, {0x22CE, 0x22D3}, {0x22D8, 0x22D9},
    {0x22E0, 0x22E3}, {0x22E6, 0x22ED}, {0x2308, 0x230B}, {0x27E6, 0x27E9}, {0x27F5, 0x27FA}, {0x27FC, 0x27FC},
    {0x2A00, 0x2A02}, {0x2A04, 0x2A04}, {0x2A06, 0x2A06}, {0x2A0C, 0x2A0C}, {0x2A3F, 0x2A3F}, {0x2A7D, 0x2A7E},
    {0x3008, 0x3009},
};

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

bool is_letter(char32_t c) {
  // No character between "z" and U+00AA is alphabetic, so the Unicode lookup is skipped below
  // that.
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC));
}

bool is_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

bool is_integral(char32_t c) { return (c >= 0x222B && c <= 0x2233) || c == 0x2A0C; }

std::u32string decode(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto d = utf8::decode_or_replacement(s, i);
    out.push_back(d.code);
    i += d.length;
  }
  return out;
}

// Goes through the escaper, so that characters such as "<" and "&" can stand as content.
void append_char(std::string& out, char32_t c) {
  std::string one;
  utf8::append(one, c);
  append_escaped_markup(out, one);
}

// `attributes` is inserted as it is: it must be finished markup and start with a space unless it
// is empty.
void mo(std::string& out, char32_t c, std::string_view attributes) {
  out += "<mo";
  out += attributes;
  out += '>';
  append_char(out, c);
  out += "</mo>";
}

// The mrow makes any list exactly one child, which elements such as msub and mfrac need since they
// tell their parts by position. An empty or too deeply nested list still leaves an empty mrow in
// its place.
void wrapped(const MList& list, std::string& out, int depth) {
  out += "<mrow>";
  write_mathml_nodes(list, out, depth + 1, false);
  out += "</mrow>";
}

// `<name>` around the lists, each in its own mrow.
void element(std::string_view name, std::initializer_list<const MList*> lists, std::string& out, int depth) {
  out += '<';
  out += name;
  out += '>';
  for (const MList* list : lists) wrapped(*list, out, depth);
  out += "</";
  out += name;
  out += '>';
}

// Writes a name such as "sin" as one mi; run would split it into three. This holds for a single
// run of letters that is not normal text, and other lists go into an mrow. Callers pass a depth
// already raised by one.
void function_name(const MList& list, std::string& out, int depth) {
  if (list.size() == 1) {
    if (const MRun* r = list[0].run(); r && !r->nor && !r->text.empty()) {
      const std::u32string chars = decode(r->text);
      if (std::all_of(chars.begin(), chars.end(), is_letter)) {
        out += "<mi>";
        append_escaped_markup(out, r->text);
        out += "</mi>";
        return;
      }
    }
  }
  out += "<mrow>";
  write_mathml_nodes(list, out, depth, false);
  out += "</mrow>";
}

// Gives the spacing form of a combining mark, for example U+0302 to U+005E, the reverse of the
// reader's mapping. A mark not listed is written unchanged.
char32_t spacing_accent(char32_t c) {
  static constexpr std::pair<char32_t, char32_t> kSpacing[] = {
      {0x300, 0x60},    {0x301, 0xB4},    {0x302, U'^'},    {0x303, U'~'},    {0x304, 0xAF},   {0x305, 0x203E},
      {0x306, 0x2D8},   {0x307, 0x2D9},   {0x308, 0xA8},    {0x30A, 0x2DA},   {0x30C, 0x2C7},  {0x20D0, 0x21BC},
      {0x20D1, 0x21C0}, {0x20D6, 0x2190}, {0x20D7, 0x2192}, {0x20E1, 0x2194}};
  for (const auto& [mark, spacing] : kSpacing)
    if (mark == c) return spacing;
  return c;
}

// Normal text becomes one mtext with its blanks kept. Other text is split into tokens and loses
// its blanks, as MathML sets the spacing between tokens itself.
void run(const MRun& r, std::string& out, bool skip_ampersand) {
  const std::string color = r.color ? " mathcolor=\"#" + r.color->to_hex() + "\"" : std::string();
  if (r.nor) {
    if (r.text.empty()) return;
    out += "<mtext" + color + ">";
    append_escaped_markup(out, r.text);
    out += "</mtext>";
    return;
  }
  using word::MathScr;
  using word::MathSty;
  const bool bold = r.sty == MathSty::bold || r.sty == MathSty::boldItalic;
  // A roman run with no style counts as italic, which is how MathML shows a single-letter mi
  // anyway; such letters need no attribute.
  const bool italic = r.sty == MathSty::italic || r.sty == MathSty::boldItalic || (!r.sty && r.scr == MathScr::roman);
  const bool variant = bold || r.scr != MathScr::roman;
  const std::u32string s = decode(r.text);
  std::size_t i = 0;
  while (i < s.size()) {
    const char32_t c = s[i];
    // A number may begin with a point if a digit follows. Inside it a point is always taken but a
    // comma only before a digit: "1,000" is one number, while "3.14,x" gives "3.14", a comma
    // operator and "x".
    if (is_digit(c) || (c == U'.' && i + 1 < s.size() && is_digit(s[i + 1]))) {
      std::size_t j = i + 1;
      while (j < s.size() &&
             (is_digit(s[j]) || s[j] == U'.' || (s[j] == U',' && j + 1 < s.size() && is_digit(s[j + 1]))))
        ++j;
      std::string number;
      for (std::size_t k = i; k < j; ++k)
        utf8::append(number, bold ? word::math_variant_char(s[k], true, false, MathScr::roman) : s[k]);
      out += "<mn" + color + ">";
      append_escaped_markup(out, number);
      out += "</mn>";
      i = j;
      continue;
    }
    ++i;
    if (is_space(c)) continue;
    // In rows of an equation array "&" marks alignment and is not shown.
    if (c == U'&' && skip_ampersand) continue;
    if (is_letter(c)) {
      if (variant) {
        const char32_t m = word::math_variant_char(c, bold, italic, r.scr);
        out += "<mi";
        // If the character has no styled form, the mapping returns it unchanged, and a lone mi
        // would then be shown italic; "normal" keeps it upright.
        if (m == c && !italic) out += " mathvariant=\"normal\"";
        out += color + ">";
        append_char(out, m);
      } else if (italic) {
        out += "<mi" + color + ">";
        append_char(out, c);
      } else {
        out += "<mi mathvariant=\"normal\"" + color + ">";
        append_char(out, c);
      }
      out += "</mi>";
    } else if (is_mathml_operator(c)) {
      mo(out, c, color);
    } else {
      // Symbols that are neither letters nor operators, such as U+221E, are written as
      // identifiers.
      out += "<mi" + color + ">";
      append_char(out, c);
      out += "</mi>";
    }
  }
}

void nary(const MNode::Nary& n, std::string& out, int depth) {
  // Without a stored location, integrals take their limits at the side and other operators above
  // and below; the reader leaves the location unset by the same rule.
  const bool scripts = n.lim_loc ? *n.lim_loc == word::LimLoc::subSup : is_integral(n.chr);
  const bool has_sub = !n.sub_hide && !n.sub.empty();
  const bool has_sup = !n.sup_hide && !n.sup.empty();
  std::string_view wrapper;
  // The element depends on which limits are shown: a sum with both and no location gives
  // munderover, with only the lower one munder. Without limits the operator stands bare.
  if (has_sub && has_sup) wrapper = scripts ? "msubsup" : "munderover";
  else if (has_sub) wrapper = scripts ? "msub" : "munder";
  else if (has_sup) wrapper = scripts ? "msup" : "mover";
  out += "<mrow>";
  if (!wrapper.empty()) out += "<" + std::string(wrapper) + ">";
  // Turning movablelimits off keeps limits above and below in inline equations too, where they
  // would otherwise move to the side.
  mo(out, n.chr, " largeop=\"true\" movablelimits=\"false\"");
  if (has_sub) wrapped(n.sub, out, depth);
  if (has_sup) wrapped(n.sup, out, depth);
  if (!wrapper.empty()) out += "</" + std::string(wrapper) + ">";
  wrapped(n.e, out, depth);
  out += "</mrow>";
}

// A missing fence writes nothing, but a missing separator falls back to "|", so elements a and b
// in parentheses give (a|b).
void delimiter(const MNode::Delim& d, std::string& out, int depth) {
  const std::string s = d.grow ? std::string() : std::string(" stretchy=\"false\"");
  out += "<mrow>";
  if (d.beg) mo(out, *d.beg, " fence=\"true\" form=\"prefix\"" + s);
  for (std::size_t i = 0; i < d.elems.size(); ++i) {
    if (i) mo(out, d.sep.value_or(U'|'), " separator=\"true\"" + s);
    wrapped(d.elems[i], out, depth);
  }
  if (d.end) mo(out, *d.end, " fence=\"true\" form=\"postfix\"" + s);
  out += "</mrow>";
}

void border_box(const MNode::BorderBox& b, std::string& out, int depth) {
  std::vector<std::string_view> words;
  static constexpr std::string_view kSides[] = {"top", "bottom", "left", "right"};
  // The order of the names has to match that of `hide`, and further down that of `strike`; the
  // reader fills both in the same order.
  for (std::size_t i = 0; i < 4; ++i)
    if (!b.hide[i]) words.push_back(kSides[i]);
  if (words.size() == 4) words = {"box"};
  static constexpr std::string_view kStrikes[] = {"horizontalstrike", "verticalstrike", "updiagonalstrike",
                                                  "downdiagonalstrike"};
  for (std::size_t i = 0; i < 4; ++i)
    if (b.strike[i]) words.push_back(kStrikes[i]);
  // The attribute is written even without any words, because a menclose lacking it means
  // "longdiv".
  out += "<menclose notation=\"";
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i) out += ' ';
    out += words[i];
  }
  out += "\">";
  write_mathml_nodes(b.e, out, depth + 1, false);
  out += "</menclose>";
}

// Tests the node's kind and prints it. `skip_ampersand` reaches only runs that stand directly in
// the list; nested lists are written with it off.
void node(const MNode& n, std::string& out, int depth, bool skip_ampersand) {
  using word::FracKind;
  using word::ScriptKind;
  if (const auto* r = n.run()) return run(*r, out, skip_ampersand);
  if (const auto* f = n.as<MNode::Frac>()) {
    // Skewed and linear fractions are set in a row around a slash, U+2044 or "/", and not as an
    // mfrac.
    if (f->kind == FracKind::skewed || f->kind == FracKind::linear) {
      out += "<mrow>";
      wrapped(f->num, out, depth);
      mo(out, f->kind == FracKind::skewed ? 0x2044 : U'/', "");
      wrapped(f->den, out, depth);
      out += "</mrow>";
      return;
    }
    out += f->kind == FracKind::noBar ? "<mfrac linethickness=\"0\">" : "<mfrac>";
    wrapped(f->num, out, depth);
    wrapped(f->den, out, depth);
    out += "</mfrac>";
    return;
  }
  if (const auto* s = n.as<MNode::Script>()) {
    switch (s->kind) {
      case ScriptKind::sup: return element("msup", {&s->base, &s->sup}, out, depth);
      case ScriptKind::sub: return element("msub", {&s->base, &s->sub}, out, depth);
      case ScriptKind::subSup: return element("msubsup", {&s->base, &s->sub, &s->sup}, out, depth);
      case ScriptKind::pre:
        out += "<mmultiscripts>";
        wrapped(s->base, out, depth);
        // Scripts after this marker are read by position, the lower one first, so an empty script
        // needs a `none` to hold its place.
        out += "<mprescripts/>";
        if (s->sub.empty()) out += "<none/>";
        else wrapped(s->sub, out, depth);
        if (s->sup.empty()) out += "<none/>";
        else wrapped(s->sup, out, depth);
        out += "</mmultiscripts>";
        return;
    }
  }
  if (const auto* r = n.as<MNode::Rad>()) {
    // An empty degree is treated like a hidden one, which avoids an mroot with a blank index.
    // msqrt takes its content without an mrow, as it implies one.
    if (r->deg_hide || r->deg.empty()) {
      out += "<msqrt>";
      write_mathml_nodes(r->e, out, depth + 1, false);
      out += "</msqrt>";
    } else {
      element("mroot", {&r->e, &r->deg}, out, depth);
    }
    return;
  }
  if (const auto* x = n.as<MNode::Nary>()) return nary(*x, out, depth);
  if (const auto* d = n.as<MNode::Delim>()) return delimiter(*d, out, depth);
  if (const auto* f = n.as<MNode::Func>()) {
    out += "<mrow>";
    function_name(f->name, out, depth + 1);
    // U+2061, the invisible function application sign, tells a function with its argument from a
    // product.
    mo(out, 0x2061, "");
    wrapped(f->e, out, depth);
    out += "</mrow>";
    return;
  }
  if (const auto* l = n.as<MNode::Lim>()) {
    out += l->upper ? "<mover>" : "<munder>";
    // The base is often a word such as "lim", which should stay one identifier.
    function_name(l->e, out, depth + 1);
    wrapped(l->lim, out, depth);
    out += l->upper ? "</mover>" : "</munder>";
    return;
  }
  if (const auto* a = n.as<MNode::Acc>()) {
    out += "<mover accent=\"true\">";
    wrapped(a->e, out, depth);
    mo(out, spacing_accent(a->chr), "");
    out += "</mover>";
    return;
  }
  if (const auto* b = n.as<MNode::Bar>()) {
    out += b->top ? "<mover accent=\"true\">" : "<munder accentunder=\"true\">";
    wrapped(b->e, out, depth);
    // The reader recognises these two characters as bars above and below.
    mo(out, b->top ? 0x203E : U'_', "");
    out += b->top ? "</mover>" : "</munder>";
    return;
  }
  if (const auto* b = n.as<MNode::BorderBox>()) return border_box(*b, out, depth);
  if (const auto* b = n.as<MNode::Boxed>()) return wrapped(b->e, out, depth);
  if (const auto* g = n.as<MNode::GroupChr>()) {
    out += g->top ? "<mover>" : "<munder>";
    wrapped(g->e, out, depth);
    mo(out, g->chr, " stretchy=\"true\"");
    out += g->top ? "</mover>" : "</munder>";
    return;
  }
  if (const auto* e = n.as<MNode::EqArr>()) {
    // The displaystyle attribute is what lets the reader tell this from a one-column matrix.
    out += "<mtable displaystyle=\"true\">";
    for (const MList& row : e->rows) {
      out += "<mtr><mtd>";
      write_mathml_nodes(row, out, depth + 1, true);
      out += "</mtd></mtr>";
    }
    out += "</mtable>";
    return;
  }
  if (const auto* m = n.as<MNode::Matrix>()) {
    out += "<mtable>";
    for (const auto& row : m->rows) {
      out += "<mtr>";
      for (std::size_t i = 0; i < row.size(); ++i) {
        // The alignment list may be shorter than the row; columns past its end are centred, which
        // is the default and needs no attribute.
        const auto jc = i < m->col_jc.size() ? m->col_jc[i] : word::ColJc::center;
        out += jc == word::ColJc::left ? "<mtd columnalign=\"left\">"
               : jc == word::ColJc::right ? "<mtd columnalign=\"right\">"
                                          : "<mtd>";
        write_mathml_nodes(row[i], out, depth + 1, false);
        out += "</mtd>";
      }
      out += "</mtr>";
    }
    out += "</mtable>";
    return;
  }
  if (const auto* p = n.as<MNode::Phant>()) {
    std::string attributes;
    if (p->zero_wid) attributes += " width=\"0\"";
    if (p->zero_asc) attributes += " height=\"0\"";
    if (p->zero_desc) attributes += " depth=\"0\"";
    // Zeroed sizes go on an mpadded outside the visible or hidden content, the nesting that the
    // reader folds back into one phantom.
    if (!attributes.empty()) out += "<mpadded" + attributes + ">";
    out += p->show ? "<mrow>" : "<mphantom>";
    write_mathml_nodes(p->e, out, depth + 1, false);
    out += p->show ? "</mrow>" : "</mphantom>";
    if (!attributes.empty()) out += "</mpadded>";
  }
}

}  // namespace

// ASCII punctuation and four Latin-1 signs are tested directly, the rest through the range table.
bool is_mathml_operator(char32_t c) {
  if ((c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E))
    return true;
  if (c == 0xB1 || c == 0xB7 || c == 0xD7 || c == 0xF7) return true;
  // Finds the first range that starts after `c`, so only the one before it can hold `c`. For
  // U+2192 that is U+2190 to U+2199, a match; U+219A lands on the same range but lies past its
  // end. A character before the first range has no candidate.
  const auto it = std::upper_bound(std::begin(kOperatorRanges), std::end(kOperatorRanges), c,
                                   [](char32_t v, const Range& r) { return v < r.lo; });
  return it != std::begin(kOperatorRanges) && c <= std::prev(it)->hi;
}

void write_mathml_nodes(const MList& nodes, std::string& out, int depth, bool skip_ampersand) {
  // The depth limit that ends the recursion. Nodes below it are dropped, while the tags around
  // them are still closed by the callers.
  if (nodes.empty() || depth > kMathmlMaxDepth) return;
  for (const MNode& n : nodes) node(n, out, depth, skip_ampersand);
}

// The markup comes first in `semantics`, held together by an mrow because only the first child
// counts as the formula. The annotation keeps the linear text itself, which the reader prefers
// over the markup.
std::string write_mathml_root(const MList& nodes, bool display, std::string_view linear) {
  std::string out = "<math xmlns=\"";
  out += kMathmlNamespace;
  out += '"';
  if (display) out += " display=\"block\"";
  out += "><semantics><mrow>";
  write_mathml_nodes(nodes, out, 0, false);
  out += "</mrow>";
  // With no text given, the annotation is printed from the nodes, and it is left out if that gives
  // nothing either.
  const std::string annotation = linear.empty() ? word::math_to_linear(nodes) : std::string(linear);
  if (!annotation.empty()) {
    out += "<annotation encoding=\"application/x-unicodemath\">";
    append_escaped_markup(out, annotation);
    out += "</annotation>";
  }
  out += "</semantics></math>";
  return out;
}

// Passes the original text along with the parsed nodes, so the annotation holds exactly what the
// caller gave and not a reprinted form.
std::string write_mathml(std::string_view linear, bool display) {
  return write_mathml_root(word::math_parse_linear(linear), display, linear);
}

}  // namespace tavix::formats
