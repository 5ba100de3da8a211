/*
 * Turns a parsed tree of MathML elements into equation nodes and prints them as linear text. A
 * sibling reader and a node reader call each other: the node reader picks a branch by element
 * name, and the sibling reader joins neighbours that belong together, such as an operator and its
 * body. One depth count and one shared budget pass by argument through the whole descent, so the
 * order in which children are read decides which are lost when the budget ends. The entry for a
 * whole math element chooses between annotations and markup; the entry for text lets the HTML
 * reader find the math first.
 */
#include "word/formats/mathml/mathml_reader.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/text/ascii.h"
#include "common/text/utf8.h"
#include "word/doc/math_latex.h"
#include "word/doc/math_linear.h"
#include "word/doc/math_symbols.h"
#include "word/doc/text_filters.h"
#include "word/formats/html/html_reader.h"

namespace tavix::formats {

namespace {

using word::MList;
using word::MNode;
using word::MRun;

// The pointer leads into the node, and null means the attribute is absent. Callers depend on
// telling absent from present but empty, as in the fences of mfenced.
const std::string* attribute(const HtmlNode& node, std::string_view name) {
  for (const auto& [n, v] : node.attributes)
    if (n == name) return &v;
  return nullptr;
}

std::string_view local(const HtmlNode& n) { return local_name(n.name); }

// Concatenates descendant text in document order. The depth here starts at 0 for each call from
// text_of and is separate from the equation depth; text nested too deep is left out.
void text_content(const HtmlNode& node, int depth, std::string& out) {
  if (depth > kMathmlReadMaxDepth) return;
  for (const HtmlNode& child : node.children) {
    if (child.is_text) out += child.text;
    else text_content(child, depth + 1, out);
  }
}

std::string text_of(const HtmlNode& node) {
  std::string out;
  text_content(node, 0, out);
  return out;
}

std::string trimmed_text(const HtmlNode& node) { return std::string(word::trim_whitespace(text_of(node))); }

std::vector<const HtmlNode*> element_children(const HtmlNode& node) {
  std::vector<const HtmlNode*> out;
  for (const HtmlNode& c : node.children)
    if (!c.is_text) out.push_back(&c);
  return out;
}

// Gives the character only when it fills the whole string, so "ab" and an empty string both give
// none. The decoded length is compared with the byte size, which lets a multi-byte character count
// as one.
std::optional<char32_t> single_char(std::string_view s) {
  if (s.empty()) return std::nullopt;
  const auto d = utf8::decode_or_replacement(s, 0);
  if (d.length != s.size()) return std::nullopt;
  return d.code;
}

// The first character of the trimmed value; none when blank.
std::optional<char32_t> first_char_trimmed(std::string_view value) {
  value = word::trim_whitespace(value);
  if (value.empty()) return std::nullopt;
  return utf8::decode_or_replacement(value, 0).code;
}

// True for a zero number with an optional unit: "0px" splits into 0 and "px", and "0.0em" and "0%"
// pass as well. A keyword such as "thin" has no leading number and is false.
bool is_zero_length(std::string_view value) {
  value = word::trim_whitespace(value);
  std::size_t n = 0;
  while (n < value.size() && ((value[n] >= '0' && value[n] <= '9') || value[n] == '.' || value[n] == '-' || value[n] == '+'))
    ++n;
  if (n == 0) return false;
  double v = 1;
  // from_chars takes a minus sign but no plus, so a leading plus is stepped over. The end pointer
  // is checked because the scan above also accepts runs such as "1-2", where parsing stops at the
  // second sign.
  const auto r = std::from_chars(value.data() + (value[0] == '+' ? 1 : 0), value.data() + n, v);
  if (r.ec != std::errc() || r.ptr != value.data() + n) return false;
  const std::string_view unit = value.substr(n);
  return v == 0 && std::all_of(unit.begin(), unit.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '%'; });
}

// Matches whole words between blanks, so looking for "top" does not succeed on "topleft".
bool has_word(std::string_view list, std::string_view word) {
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && (list[i] == ' ' || list[i] == '\t' || list[i] == '\n' || list[i] == '\r')) ++i;
    std::size_t j = i;
    while (j < list.size() && !(list[j] == ' ' || list[j] == '\t' || list[j] == '\n' || list[j] == '\r')) ++j;
    if (j > i && list.substr(i, j - i) == word) return true;
    i = j;
  }
  return false;
}

// The views point into `list` and are valid only as long as its text is.
std::vector<std::string_view> words_of(std::string_view list) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && word::is_white_space(static_cast<unsigned char>(list[i]))) ++i;
    std::size_t j = i;
    while (j < list.size() && !word::is_white_space(static_cast<unsigned char>(list[j]))) ++j;
    if (j > i) out.push_back(list.substr(i, j - i));
    i = j;
  }
  return out;
}

bool is_integral(char32_t c) { return (c >= 0x222B && c <= 0x2233) || c == 0x2A0C; }

// Characters that become an n-ary operator when they carry limits: products and sums, integrals,
// and the large logical, set and circled operators. Without limits they stay ordinary runs, since
// only scripts and under_over ask.
bool is_nary_char(char32_t c) {
  return (c >= 0x220F && c <= 0x2211) || is_integral(c) || (c >= 0x22C0 && c <= 0x22C3) || c == 0x2A00 || c == 0x2A01 ||
         c == 0x2A02 || c == 0x2A04 || c == 0x2A06;
}

// The operator character when the list is one run holding exactly it.
std::optional<char32_t> lone_nary(const MList& l) {
  if (l.size() != 1) return std::nullopt;
  const MRun* r = l[0].run();
  if (!r) return std::nullopt;
  const auto c = single_char(word::trim_whitespace(r->text));
  if (!c || !is_nary_char(*c)) return std::nullopt;
  return c;
}

std::optional<char32_t> lone_char(const MList& l) {
  if (l.size() != 1) return std::nullopt;
  const MRun* r = l[0].run();
  if (!r) return std::nullopt;
  return single_char(word::trim_whitespace(r->text));
}

// True for one run of two or more alphabetic characters, such as "AB". A single letter, or letters
// spread over several runs, does not count.
bool is_letter_word(const MList& l) {
  if (l.size() != 1) return false;
  const MRun* r = l[0].run();
  if (!r) return false;
  std::size_t count = 0;
  for (std::size_t i = 0; i < r->text.size();) {
    const auto d = utf8::decode_or_replacement(r->text, i);
    if (!u_hasBinaryProperty(static_cast<UChar32>(d.code), UCHAR_ALPHABETIC)) return false;
    ++count;
    i += d.length;
  }
  return count >= 2;
}

// Maps the spacing character found in an mover to the combining mark an accent node stores, for
// example U+005E to U+0302. Some marks map to themselves because files may hold the combining form
// directly.
std::optional<char32_t> accent_to_combining(char32_t c) {
  static constexpr std::pair<char32_t, char32_t> kAccents[] = {
      {U'^', 0x302},    {0x2C6, 0x302},   {0x60, 0x300},    {U'~', 0x303},    {0x2DC, 0x303},   {0xA8, 0x308},
      {0xAF, 0x304},    {0xB4, 0x301},    {0x2C7, 0x30C},   {0x2D8, 0x306},   {0x2D9, 0x307},   {0x2DA, 0x30A},
      {0x203E, 0x305},  {0x2190, 0x20D6}, {0x2192, 0x20D7}, {0x2194, 0x20E1}, {0x21BC, 0x20D0}, {0x21C0, 0x20D1},
      {0x302, 0x302},   {0x303, 0x303},   {0x307, 0x307},   {0x308, 0x308},   {0x20D7, 0x20D7}};
  for (const auto& [from, to] : kAccents)
    if (from == c) return to;
  return std::nullopt;
}

MList one(MNode n) {
  MList l;
  l.push_back(std::move(n));
  return l;
}

// Reads all child elements as one row, which is how elements with an implied mrow, such as msqrt,
// take several children. Text directly inside such an element is ignored.
MList children_of(const HtmlNode& e, int depth, std::size_t& budget) {
  const std::vector<const HtmlNode*> kids = element_children(e);
  return read_mathml_siblings(kids, depth + 1, budget);
}

// A missing child reads as an empty list and spends no budget, so an incomplete element still
// gives a node.
MList nth_child(const std::vector<const HtmlNode*>& kids, std::size_t i, int depth, std::size_t& budget) {
  if (i >= kids.size()) return {};
  return read_mathml_node(*kids[i], depth + 1, budget);
}

// Like nth_child, but a `none` placeholder is recognised without spending budget.
MList script_child(const std::vector<const HtmlNode*>& kids, std::size_t i, int depth, std::size_t& budget) {
  if (i >= kids.size() || local(*kids[i]) == "none") return {};
  return read_mathml_node(*kids[i], depth + 1, budget);
}

// The body is left empty here; read_mathml_siblings fills it from the next element. An empty limit
// is marked hidden.
MNode nary_node(char32_t c, std::optional<word::LimLoc> loc, MList sub, MList sup) {
  MNode::Nary n;
  n.chr = c;
  n.lim_loc = loc;
  n.grow = false;
  n.sub_hide = sub.empty();
  n.sup_hide = sup.empty();
  n.sub = std::move(sub);
  n.sup = std::move(sup);
  return n;
}

// Chooses the kind by which script is empty. Callers make sure at least one is filled, because two
// empty scripts would come out as a superscript.
MNode script_node(MList base, MList sub, MList sup) {
  MNode::Script s;
  s.kind = sub.empty() ? word::ScriptKind::sup : sup.empty() ? word::ScriptKind::sub : word::ScriptKind::subSup;
  s.base = std::move(base);
  s.sub = std::move(sub);
  s.sup = std::move(sup);
  return s;
}

// The base of a scripted element and its two scripts (below or before,
// above or after): the element's second child is the only one when
// `only` says which (1 the first script, 2 the second), else they are its
// second and third children.
struct BaseAndScripts {
  MList base, first, second;
};
// The base is read first, then the scripts in document order, all from the same budget.
BaseAndScripts base_and_scripts(const HtmlNode& e, int only, int depth, std::size_t& budget) {
  const auto kids = element_children(e);
  BaseAndScripts out;
  out.base = nth_child(kids, 0, depth, budget);
  if (only == 2) out.second = nth_child(kids, 1, depth, budget);
  else if (only == 1) out.first = nth_child(kids, 1, depth, budget);
  else {
    out.first = nth_child(kids, 1, depth, budget);
    out.second = nth_child(kids, 2, depth, budget);
  }
  return out;
}

// Handles msup, msub and msubsup. A base that is just an n-ary character becomes an operator node
// with limits at its side. For an integral that is the default place, so no location is stored; a
// sum with msubsup gets an explicit subSup.
MList scripts(const HtmlNode& e, std::string_view name, int depth, std::size_t& budget) {
  auto [base, sub, sup] = base_and_scripts(e, name == "msup" ? 2 : (name == "msub" ? 1 : 0), depth, budget);
  if (auto c = lone_nary(base))
    return one(nary_node(*c, is_integral(*c) ? std::nullopt : std::optional(word::LimLoc::subSup), std::move(sub),
                         std::move(sup)));
  MNode::Script s;
  s.kind = name == "msup" ? word::ScriptKind::sup : name == "msub" ? word::ScriptKind::sub : word::ScriptKind::subSup;
  s.base = std::move(base);
  s.sub = std::move(sub);
  s.sup = std::move(sup);
  return one(std::move(s));
}

// Handles munder, mover and munderover. For a lone n-ary base the location rule is the reverse of
// that in scripts: a sum leaves it unset, while an integral needs an explicit undOvr. Otherwise
// the script's single character is tried as a bar, then a group character, then an accent, and
// what is left becomes a limit.
MList under_over(const HtmlNode& e, std::string_view name, int depth, std::size_t& budget) {
  auto [base, under, over] = base_and_scripts(e, name == "mover" ? 2 : (name == "munder" ? 1 : 0), depth, budget);
  if (auto c = lone_nary(base))
    return one(nary_node(*c, is_integral(*c) ? std::optional(word::LimLoc::undOvr) : std::nullopt, std::move(under),
                         std::move(over)));
  // Two limits become two nested nodes, the lower one inside the upper one, because a Lim node
  // holds a single limit.
  if (name == "munderover") {
    MNode::Lim inner;
    inner.upper = false;
    inner.e = std::move(base);
    inner.lim = std::move(under);
    MNode::Lim outer;
    outer.upper = true;
    outer.lim = std::move(over);
    outer.e = one(std::move(inner));
    return one(std::move(outer));
  }
  const bool upper = name == "mover";
  // A reference, so the list can be moved into the limit node at the end if none of the character
  // cases applies.
  MList& script = upper ? over : under;
  if (auto c = lone_char(script)) {
    if (*c == U'_' && !upper) {
      MNode::Bar b;
      b.top = false;
      b.e = std::move(base);
      return one(std::move(b));
    }
    // Tested before the accents, whose table also lists both characters; an overline therefore
    // reads as a bar and not as an accent.
    if (*c == 0xAF || *c == 0x203E) {
      MNode::Bar b;
      b.top = upper;
      b.e = std::move(base);
      return one(std::move(b));
    }
    static constexpr char32_t kGroups[] = {0x2190, 0x2192, 0x2194, 0x21D0, 0x21D2, 0x21D4,
                                           0x23B4, 0x23B5, 0x23DC, 0x23DD, 0x23DE, 0x23DF};
    // Arrows, brackets and braces group the base unless it is a letter word. U+2192 over "x" gives
    // a group character, while over the run "AB" it goes on to the accent table and becomes
    // U+20D7.
    if (std::find(std::begin(kGroups), std::end(kGroups), *c) != std::end(kGroups) && !is_letter_word(base)) {
      MNode::GroupChr g;
      g.chr = *c;
      g.top = upper;
      g.e = std::move(base);
      return one(std::move(g));
    }
    if (upper) {
      if (auto mark = accent_to_combining(*c)) {
        MNode::Acc a;
        a.chr = *mark;
        a.e = std::move(base);
        return one(std::move(a));
      }
    }
  }
  MNode::Lim l;
  l.upper = upper;
  l.e = std::move(base);
  l.lim = std::move(script);
  return one(std::move(l));
}

// Reads one pair of scripts after the base and one pair after `mprescripts`. Pre-scripts bind to
// the base first, and post-scripts then wrap that whole node. Without either, the base comes back
// alone.
MList multiscripts(const HtmlNode& e, int depth, std::size_t& budget) {
  const auto kids = element_children(e);
  MList base = nth_child(kids, 0, depth, budget);
  std::optional<std::size_t> pre_at;
  for (std::size_t i = 0; i < kids.size(); ++i)
    if (local(*kids[i]) == "mprescripts") {
      pre_at = i;
      break;
    }
  if (pre_at) {
    MNode::Script pre;
    pre.kind = word::ScriptKind::pre;
    pre.base = std::move(base);
    pre.sub = script_child(kids, *pre_at + 1, depth, budget);
    pre.sup = script_child(kids, *pre_at + 2, depth, budget);
    // With `mprescripts` right after the base there are no post-scripts, and child 2 is already
    // the first pre-script; going on would read it a second time as a superscript. When the marker
    // is child 2, it stands in the superscript's place and reads as empty.
    if (*pre_at <= 1) return one(std::move(pre));
    MList post_sub = script_child(kids, 1, depth, budget);
    MList post_sup = script_child(kids, 2, depth, budget);
    if (post_sub.empty() && post_sup.empty()) return one(std::move(pre));
    return one(script_node(one(std::move(pre)), std::move(post_sub), std::move(post_sup)));
  }
  MList post_sub = script_child(kids, 1, depth, budget);
  MList post_sup = script_child(kids, 2, depth, budget);
  if (post_sub.empty() && post_sup.empty()) return base;
  return one(script_node(std::move(base), std::move(post_sub), std::move(post_sup)));
}

// Looks for alignment elements below `n`. With `levels` 3, as table passes it, the search reaches
// four levels down from the row, and the count also bounds the recursion.
bool has_alignment_mark(const HtmlNode& n, int levels) {
  if (levels < 0) return false;
  for (const HtmlNode& c : n.children) {
    if (c.is_text) continue;
    const std::string_view l = local(c);
    if (l == "malignmark" || l == "maligngroup") return true;
    if (has_alignment_mark(c, levels - 1)) return true;
  }
  return false;
}

// Words other than "right" and "left" become center, so the list keeps one entry for each word and
// the columns stay in step.
std::vector<word::ColJc> column_alignments(std::string_view value) {
  std::vector<word::ColJc> out;
  for (std::string_view w : words_of(value))
    out.push_back(w == "right" ? word::ColJc::right : w == "left" ? word::ColJc::left : word::ColJc::center);
  return out;
}

// Builds an equation array or a matrix. Rows and cells are walked directly, so mtr and mtd spend
// no budget, but each adds a level of depth to the cell's content.
MList table(const HtmlNode& e, int depth, std::size_t& budget) {
  std::vector<const HtmlNode*> rows;
  bool labeled = false;
  bool marks = false;
  for (const HtmlNode& c : e.children) {
    if (c.is_text) continue;
    const std::string_view l = local(c);
    labeled = labeled || l == "mlabeledtr";
    marks = marks || has_alignment_mark(c, 3);
    if ((l == "mtr" || l == "mlabeledtr") && rows.size() < kMathmlMaxTableRows) rows.push_back(&c);
  }
  if (rows.empty()) return {};
  std::vector<std::vector<MList>> cells;
  for (const HtmlNode* row : rows) {
    std::vector<MList> out;
    for (const HtmlNode& c : row->children) {
      // Elements other than mtd are skipped, and so are cells past the limit.
      if (c.is_text || local(c) != "mtd" || out.size() >= kMathmlMaxTableRows) continue;
      out.push_back(children_of(c, depth + 1, budget));
    }
    cells.push_back(std::move(out));
  }
  const bool single = std::all_of(cells.begin(), cells.end(), [](const auto& r) { return r.size() <= 1; });
  const std::string* ds = attribute(e, "displaystyle");
  const bool display = ds && word::trim_whitespace(*ds) == "true";
  // A table of at most one cell a row is an equation array only with a further sign: displaystyle
  // "true", a labelled row or alignment marks. A plain one-column table stays a matrix. The writer
  // sets displaystyle on its equation arrays, which keeps the two apart.
  if (single && (display || labeled || marks)) {
    MNode::EqArr a;
    // An empty row keeps its place as an empty list.
    for (auto& r : cells) a.rows.push_back(r.empty() ? MList{} : std::move(r[0]));
    return one(std::move(a));
  }
  MNode::Matrix m;
  m.rows = std::move(cells);
  if (const std::string* ca = attribute(e, "columnalign")) m.col_jc = column_alignments(*ca);
  // Without a usable alignment on the table, the first row's cells decide, which suits the writer,
  // as it puts columnalign on cells. The list is stored only if some column is not centred.
  if (m.col_jc.empty()) {
    std::vector<word::ColJc> first;
    for (const HtmlNode& c : rows[0]->children) {
      if (c.is_text || local(c) != "mtd") continue;
      const std::string* a = attribute(c, "columnalign");
      first.push_back(!a ? word::ColJc::center
                         : *a == "right" ? word::ColJc::right
                         : *a == "left"  ? word::ColJc::left
                                         : word::ColJc::center);
    }
    if (std::any_of(first.begin(), first.end(), [](word::ColJc j) { return j != word::ColJc::center; }))
      m.col_jc = std::move(first);
  }
  return one(std::move(m));
}

// Only the exact value "0", after trimming, counts as zero here; with none of the three set, the
// element reads through to its content.
MList padded(const HtmlNode& e, int depth, std::size_t& budget) {
  const auto zero = [&e](std::string_view name) {
    const std::string* v = attribute(e, name);
    return v && word::trim_whitespace(*v) == "0";
  };
  const bool zw = zero("width"), za = zero("height"), zd = zero("depth");
  MList content = children_of(e, depth, budget);
  if (!zw && !za && !zd) return content;
  MNode::Phant p;
  // The writer puts mpadded around mphantom for a single phantom node, so a lone phantom inside is
  // folded into this one, keeping its visibility. Other content becomes a visible phantom with
  // zeroed sizes.
  if (content.size() == 1 && content[0].as<MNode::Phant>()) {
    MNode::Phant& inner = *content[0].as<MNode::Phant>();
    p.show = inner.show;
    p.e = std::move(inner.e);
  } else {
    p.show = true;
    p.e = std::move(content);
  }
  p.zero_wid = zw;
  p.zero_asc = za;
  p.zero_desc = zd;
  return one(std::move(p));
}

// A missing notation stands for "longdiv", MathML's default, which names neither a side nor a
// strike, so only the content remains.
MList enclose(const HtmlNode& e, int depth, std::size_t& budget) {
  const std::string* n = attribute(e, "notation");
  const std::string notation = n ? *n : std::string("longdiv");
  const auto has = [&notation](std::string_view w) { return has_word(notation, w); };
  const bool boxlike = has("box") || has("roundedbox") || has("circle");
  const bool side_words = has("top") || has("bottom") || has("left") || has("right");
  const bool sides = boxlike || side_words;
  const bool strikes = has("horizontalstrike") || has("verticalstrike") || has("updiagonalstrike") || has("downdiagonalstrike");
  MList content = children_of(e, depth, budget);
  if (!sides && !strikes) return content;
  MNode::BorderBox b;
  // `hide` is ordered top, bottom, left, right. "top left" gives {false, true, false, true},
  // strikes alone hide all four sides, and a box-like word leaves the node's default.
  if (!boxlike) {
    if (!side_words) b.hide = {true, true, true, true};
    else b.hide = {!has("top"), !has("bottom"), !has("left"), !has("right")};
  }
  b.strike = {has("horizontalstrike"), has("verticalstrike"), has("updiagonalstrike"), has("downdiagonalstrike")};
  b.e = std::move(content);
  return one(std::move(b));
}

MList fenced(const HtmlNode& e, int depth, std::size_t& budget) {
  // An absent attribute gives MathML's default character, but a blank one gives none, so open=""
  // means no opening fence. Of several separators only the first is kept: ";," gives ";".
  const auto fence = [&e](std::string_view name, char32_t fallback) -> std::optional<char32_t> {
    const std::string* v = attribute(e, name);
    if (!v) return fallback;
    return first_char_trimmed(*v);
  };
  MNode::Delim d;
  d.beg = fence("open", U'(');
  d.end = fence("close", U')');
  d.sep = fence("separators", U',');
  d.grow = true;
  d.shp_match = false;
  // Each child is an element of its own, so neighbours are not joined as they would be in a row.
  for (const HtmlNode* c : element_children(e)) d.elems.push_back(read_mathml_node(*c, depth + 1, budget));
  return one(std::move(d));
}

// Drops control characters up to U+001F, including tabs and line feeds, and U+007F to U+009F.
// Nothing takes their place, so text broken over two lines is joined directly.
std::string strip_control_chars(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto d = utf8::decode_or_replacement(text, i);
    if (!(d.code <= 0x1F || (d.code >= 0x7F && d.code <= 0x9F))) out.append(text, i, d.length);
    i += d.length;
  }
  return out;
}

// Finds the first annotation with a fitting encoding, ignoring ASCII case: the exact UnicodeMath
// type, or for TeX a name that contains "tex", such as "application/x-tex". If that first match is
// blank, the search ends with none.
std::optional<std::string> annotation(const HtmlNode& semantics, bool unicodemath) {
  for (const HtmlNode& a : semantics.children) {
    if (a.is_text || local(a) != "annotation") continue;
    const std::string* enc = attribute(a, "encoding");
    if (!enc) continue;
    std::string lower = *enc;
    for (char& ch : lower)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (unicodemath ? lower != "application/x-unicodemath" : lower.find("tex") == std::string::npos) continue;
    std::string text = text_of(a);
    if (word::trim_whitespace(text).empty()) return std::nullopt;
    return text;
  }
  return std::nullopt;
}

// Starts with a fresh budget for each math element. Neighbouring runs are merged before printing
// because every token element produced a run of its own.
std::string linear_of(const HtmlNode& math) {
  std::size_t budget = kMathmlReadBudget;
  const auto kids = element_children(math);
  MList nodes = word::math_merge_runs(read_mathml_siblings(kids, 0, budget));
  return nodes.empty() ? std::string() : word::math_to_linear(nodes);
}

}  // namespace

MList read_mathml_siblings(std::span<const HtmlNode* const> elements, int depth, std::size_t& budget) {
  MList out;
  std::size_t j = 0;
  while (j < elements.size()) {
    const HtmlNode& e = *elements[j];
    // A function name takes the next element as its argument. If an mo follows, the name is read
    // as an ordinary run.
    if (local(e) == "mi" && j + 1 < elements.size() && local(*elements[j + 1]) != "mo") {
      const std::string name = trimmed_text(e);
      // The name does not pass through read_mathml_node, so its budget is taken here; the test for
      // zero keeps the unsigned count from wrapping round.
      if (word::math_is_function_name(std::string_view(name)) && budget > 0) {
        --budget;
        MRun r = MRun::make(name);
        r.sty = word::MathSty::plain;
        MNode::Func f;
        f.name = one(std::move(r));
        f.e = read_mathml_node(*elements[j + 1], depth + 1, budget);
        out.push_back(std::move(f));
        j += 2;
        continue;
      }
    }
    MList nodes = read_mathml_node(e, depth, budget);
    if (nodes.size() == 1 && j + 1 < elements.size()) {
      // Only an operator still without a body takes the next sibling. One that found its body
      // inside its own mrow arrives here filled, and the element after it must stay separate.
      if (auto* n = nodes[0].as<MNode::Nary>(); n && n->e.empty()) {
        n->e = read_mathml_node(*elements[j + 1], depth, budget);
        j += 1;
      }
    }
    j += 1;
    for (MNode& n : nodes) out.push_back(std::move(n));
  }
  return out;
}

MList read_mathml_node(const HtmlNode& e, int depth, std::size_t& budget) {
  // The single place where depth and budget end the descent. Since an empty list is a normal
  // result, parents need no error path and keep a node with an empty part.
  if (depth > kMathmlReadMaxDepth || budget == 0) return {};
  --budget;
  const std::string_view name = local(e);
  if (name == "mi" || name == "mn" || name == "mo" || name == "ms") {
    std::string text = trimmed_text(e);
    if (text.empty()) return {};
    MRun r = MRun::make(std::move(text));
    const std::string* variant = attribute(e, "mathvariant");
    // A one-character mi is italic by default in MathML, so "normal" has to be recorded as the
    // plain style.
    if (name == "mi" && variant && *variant == "normal" && single_char(r.text)) r.sty = word::MathSty::plain;
    return one(std::move(r));
  }
  if (name == "mtext") {
    // Text is taken untrimmed, since blanks at its ends are part of the words; only wholly blank
    // text is dropped.
    std::string text = text_of(e);
    if (word::trim_whitespace(text).empty()) return {};
    MRun r = MRun::make(std::move(text));
    r.nor = true;
    return one(std::move(r));
  }
  if (name == "mfrac") {
    const auto kids = element_children(e);
    MNode::Frac f;
    f.num = nth_child(kids, 0, depth, budget);
    f.den = nth_child(kids, 1, depth, budget);
    const std::string* bevelled = attribute(e, "bevelled");
    const std::string* thickness = attribute(e, "linethickness");
    // Bevelled wins over a zero line thickness when both are given.
    f.kind = bevelled && *bevelled == "true"           ? word::FracKind::skewed
             : thickness && is_zero_length(*thickness) ? word::FracKind::noBar
                                                       : word::FracKind::bar;
    return one(std::move(f));
  }
  if (name == "msqrt") {
    MNode::Rad r;
    r.deg_hide = true;
    r.e = children_of(e, depth, budget);
    return one(std::move(r));
  }
  if (name == "mroot") {
    const auto kids = element_children(e);
    MNode::Rad r;
    r.deg_hide = false;
    // In mroot the radicand comes before the degree.
    r.e = nth_child(kids, 0, depth, budget);
    r.deg = nth_child(kids, 1, depth, budget);
    return one(std::move(r));
  }
  if (name == "msup" || name == "msub" || name == "msubsup") return scripts(e, name, depth, budget);
  if (name == "munder" || name == "mover" || name == "munderover") return under_over(e, name, depth, budget);
  if (name == "mmultiscripts") return multiscripts(e, depth, budget);
  if (name == "mtable") return table(e, depth, budget);
  if (name == "mfenced") return fenced(e, depth, budget);
  if (name == "mpadded") return padded(e, depth, budget);
  if (name == "mphantom") {
    MNode::Phant p;
    p.show = false;
    p.e = children_of(e, depth, budget);
    return one(std::move(p));
  }
  if (name == "menclose") return enclose(e, depth, budget);
  // Only the first child is the formula; annotations are left to read_mathml_element.
  if (name == "semantics") {
    const auto kids = element_children(e);
    return kids.empty() ? MList{} : read_mathml_node(*kids[0], depth + 1, budget);
  }
  // These have no content of their own to show. Listing the annotations matters, as their text or
  // markup would otherwise be read into the equation by the fallthrough below.
  if (name == "none" || name == "mspace" || name == "mprescripts" || name == "maligngroup" || name == "malignmark" ||
      name == "annotation" || name == "annotation-xml")
    return {};
  // Elements such as mrow and mstyle vanish here and leave their children as one row.
  return children_of(e, depth, budget);
}

// Tries the UnicodeMath annotation, then the markup, and a TeX annotation only if the markup gives
// nothing. Annotations count only in a `semantics` that is a direct child of the math element.
std::optional<MathReading> read_mathml_element(const HtmlNode& math) {
  MathReading reading;
  const std::string* display = attribute(math, "display");
  if (display && ascii::iequal(*display, "block")) reading.display = true;
  else if (const std::string* mode = attribute(math, "mode")) reading.display = ascii::iequal(*mode, "display");
  const HtmlNode* semantics = nullptr;
  for (const HtmlNode& c : math.children)
    if (!c.is_text && local(c) == "semantics") {
      semantics = &c;
      break;
    }
  std::string text;
  if (semantics) {
    if (auto a = annotation(*semantics, true)) {
      text = std::move(*a);
    } else {
      text = linear_of(math);
      if (text.empty()) {
        if (auto tex = annotation(*semantics, false)) text = word::math_to_linear(word::latex_to_math(*tex));
      }
    }
  } else {
    text = linear_of(math);
  }
  reading.linear = std::string(word::trim_whitespace(strip_control_chars(text)));
  if (reading.linear.empty()) return std::nullopt;
  return reading;
}

// The HTML reader finds and converts the math elements. Only paragraphs at the top level of its
// flow are searched, and the first equation wins.
std::optional<MathReading> read_mathml_text(std::string_view text) {
  const FlowDocument flow = read_html_flow(text);
  for (const FlowBlock& b : flow.blocks) {
    const FlowParagraph* p = b.paragraph();
    if (!p) continue;
    for (const FlowInline& inl : p->inlines)
      if (const auto* m = std::get_if<FlowMath>(&inl)) return MathReading{m->linear, m->display};
  }
  return std::nullopt;
}

}  // namespace tavix::formats
