/*
 * Reads OMML equations into the model's tree of math nodes, and the document's math settings into
 * MathProps. read_omath hands each child to read_math_node, which picks a node type by element
 * name and comes back to itself through the argument, row and matrix readers. Nodes are appended
 * to a list the caller owns, so wrappers without a structure of their own simply add their content
 * to the surrounding list. A depth travels down the calls, and lists past kMathMaxDepth are read
 * as empty. Elements with no matching branch add nothing.
 */
#include "word/docx/detail/wml/omml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <variant>

#include "word/doc/symbol_fonts.h"
#include "word/docx/detail/wml/prop_numbers.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/xml_values.h"

namespace tavix {

using word::MList;
using word::MNode;
using word::MRun;
namespace dd = docx_detail;

namespace {

// Accepts null so that lookups through optional property elements can be chained; a missing parent
// reads the same as a missing child.
const XmlElement* child_of(const XmlElement* e, std::string_view name) { return e ? e->child(name) : nullptr; }

std::optional<std::string_view> mval(const XmlElement* e) { return e ? e->attr("m:val") : std::nullopt; }

// A character property: the child is absent, its value is absent or empty,
// or its first character.
struct CharProp {
  // Kept apart from an empty `ch` because delimiters treat the two differently: an absent child
  // means the default character, an empty value means no character.
  bool absent = true;
  std::optional<char32_t> ch;
};

CharProp math_child_char(const XmlElement* pr, std::string_view name) {
  const XmlElement* c = child_of(pr, name);
  if (!c) return {};
  const auto v = c->attr("m:val");
  if (!v || v->empty()) return {false, std::nullopt};
  return {false, dd::decode_utf8(*v, 0).ch};
}

// The fallback is used only when the element is missing. An element without m:val is on, whatever
// the fallback says.
bool math_child_flag(const XmlElement* pr, std::string_view name, bool fallback) {
  const XmlElement* c = child_of(pr, name);
  return c ? math_on_off(*c) : fallback;
}

// An unsigned decimal: white space trimmed, one "+" allowed.
std::optional<std::uint64_t> unsigned_decimal(std::optional<std::string_view> v) {
  if (!v) return std::nullopt;
  std::string_view t = dd::trim_unicode(*v);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  std::uint64_t n = 0;
  // from_chars takes no leading "+", hence the removal above. The whole text must be consumed and
  // fit 64 bits: "+5" gives 5, while "12px", "-1" and an overflowing number give none.
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return n;
}

std::string run_font(const XmlElement& run) {
  const XmlElement* fonts = child_of(run.child("w:rPr"), "w:rFonts");
  if (!fonts) return {};
  // w:ascii wins over w:hAnsi; an empty result means that the run names no font.
  if (auto a = fonts->attr("w:ascii")) return std::string(*a);
  if (auto a = fonts->attr("w:hAnsi")) return std::string(*a);
  return {};
}

std::string read_math_run_text(const XmlElement& run) {
  const std::string font = run_font(run);
  std::string text;
  for (const XmlNode& node : run.children) {
    const XmlElement* e = node.element();
    if (!e) continue;
    if (e->name == "m:t" || e->name == "w:t") {
      // The font goes along with the text because in a symbol font the same codes stand for other
      // characters.
      text += word::symbol_font_text(font, e->text());
    } else if (e->name == "w:tab") {
      text += '\t';
    } else if (e->name == "w:sym") {
      const auto raw = e->attr("w:char");
      if (!raw) continue;
      std::string_view t = dd::trim_unicode(*raw);
      if (!t.empty() && t.front() == '+') t.remove_prefix(1);
      std::uint32_t code = 0;
      // Base 16 without a "0x" prefix: "F0B7" is read as 0xF0B7, and a code with trailing
      // characters is skipped.
      const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), code, 16);
      if (t.empty() || ec != std::errc() || end != t.data() + t.size()) continue;
      // Surrogates and values above 0x10FFFF are not Unicode characters that UTF-8 can carry;
      // control codes below 0x20 are dropped as well.
      if (code < 0x20 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) continue;
      // The symbol's own font takes precedence over the run's. A code without a mapping in that
      // font is added as it is.
      const std::string sym_font = e->attr("w:font") ? std::string(*e->attr("w:font")) : font;
      dd::append_utf8(text, word::symbol_font_char(sym_font, char32_t(code)).value_or(char32_t(code)));
    } else if (e->name == "w:noBreakHyphen") {
      text += "\u2011";
    }
  }
  return text;
}

void read_math_run_rpr(const XmlElement* rpr, MRun& run) {
  if (!rpr) return;
  if (const auto v = child_of(rpr, "w:sz") ? rpr->child("w:sz")->attr("w:val") : std::nullopt) {
    const std::string_view t = dd::trim_unicode(*v);
    double d = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
    if (!t.empty() && ec == std::errc() && end == t.data() + t.size()) {
      // w:sz counts half-points: 22 becomes 11 points. A value outside 1 to 1638 points, or one
      // that does not parse in full, leaves the size unset.
      const double half = d / 2;
      if (std::isfinite(half) && half >= 1 && half <= 1638) run.size = float(half);
    }
  }
  if (const XmlElement* c = rpr->child("w:color"))
    if (const auto v = c->attr("w:val")) run.color = word::Rgb::parse_hex(*v);
  // Size and colour apply to every run, but the font and bold or italic only to normal text. `nor`
  // must therefore be set before this function is called.
  if (!run.nor) return;
  if (const XmlElement* f = rpr->child("w:rFonts")) {
    auto name = f->attr("w:ascii");
    if (!name) name = f->attr("w:hAnsi");
    // A symbol font's name is not kept, as read_math_run_text has already passed the characters
    // through the symbol mapping.
    if (name && !word::is_symbol_font(*name)) run.font = std::string(*name);
  }
  const XmlElement* b = rpr->child("w:b");
  const XmlElement* i = rpr->child("w:i");
  const bool bold = b && b->on_off();
  const bool italic = i && i->on_off();
  // With neither flag on, the style set by the caller stays.
  if (bold && italic) run.sty = word::MathSty::boldItalic;
  else if (bold) run.sty = word::MathSty::bold;
  else if (italic) run.sty = word::MathSty::italic;
}

void read_run(const XmlElement& e, bool word_run, MList& out) {
  MRun run;
  run.text = read_math_run_text(e);
  // A run without text adds no node, so its properties are dropped with it.
  if (run.text.empty()) return;
  if (word_run) {
    // A Word run inside an equation is ordinary text. Plain is set first so that read_math_run_rpr
    // can still replace it with bold or italic.
    run.nor = true;
    run.sty = word::MathSty::plain;
  } else if (const XmlElement* pr = e.child("m:rPr")) {
    const auto sty = mval(pr->child("m:sty"));
    // An absent or unknown m:sty leaves the default style of MRun, whereas an absent or unknown
    // m:scr below becomes roman.
    if (sty == std::optional<std::string_view>("p")) run.sty = word::MathSty::plain;
    else if (sty == std::optional<std::string_view>("b")) run.sty = word::MathSty::bold;
    else if (sty == std::optional<std::string_view>("i")) run.sty = word::MathSty::italic;
    else if (sty == std::optional<std::string_view>("bi")) run.sty = word::MathSty::boldItalic;
    const std::string_view scr = mval(pr->child("m:scr")).value_or("");
    run.scr = scr == "script"          ? word::MathScr::script
              : scr == "fraktur"       ? word::MathScr::fraktur
              : scr == "double-struck" ? word::MathScr::doubleStruck
              : scr == "sans-serif"    ? word::MathScr::sansSerif
              : scr == "monospace"     ? word::MathScr::monospace
                                       : word::MathScr::roman;
    run.nor = math_child_flag(pr, "m:nor", false);
    run.lit = math_child_flag(pr, "m:lit", false);
    if (const XmlElement* brk = pr->child("m:brk")) {
      const auto n = unsigned_decimal(brk->attr("m:alnAt"));
      // A break without a usable m:alnAt is stored as 0, which differs from having no break at
      // all. The value is capped to fit 8 bits, so 300 becomes 255.
      run.brk = std::uint8_t(n ? std::min<std::uint64_t>(*n, 255) : 0);
    }
  }
  read_math_run_rpr(e.child("w:rPr"), run);
  out.emplace_back(std::move(run));
}

// Expands column groups into one entry per column: a centred group with count 3 followed by a
// right-aligned one with count 1 gives centre, centre, centre, right.
std::vector<word::ColJc> read_col_jc(const XmlElement& m) {
  std::vector<word::ColJc> out;
  const XmlElement* mcs = child_of(m.child("m:mPr"), "m:mcs");
  if (!mcs) return out;
  for (const XmlNode& node : mcs->children) {
    const XmlElement* mc = node.element();
    if (!mc || mc->name != "m:mc") continue;
    const XmlElement* pr = mc->child("m:mcPr");
    const std::string_view jc = mval(child_of(pr, "m:mcJc")).value_or("");
    const word::ColJc value = jc == "right" ? word::ColJc::right : jc == "left" ? word::ColJc::left : word::ColJc::center;
    auto count = unsigned_decimal(mval(child_of(pr, "m:count")));
    // A missing, unreadable or zero count stands for one column. The cap of 64 on the list matches
    // the cell limit in read_matrix_rows.
    std::uint64_t n = count && *count != 0 ? std::min<std::uint64_t>(*count, 64) : 1;
    while (n-- > 0 && out.size() < 64) out.push_back(value);
  }
  return out;
}

// Adds the children to the caller's own list, one level deeper, so the wrapper leaves no node
// behind.
void read_transparent(const XmlElement& e, std::uint32_t depth, MList& out) {
  if (depth > kMathMaxDepth) return;
  for (const XmlNode& node : e.children)
    if (const XmlElement* c = node.element()) read_math_node(*c, depth + 1, out);
}

}  // namespace

bool math_on_off(const XmlElement& element) {
  const auto v = element.attr("m:val");
  if (!v) return true;
  return !dd::one_of(dd::trim_unicode(*v), {"0", "off", "false", "False", "FALSE"});
}

MList read_math_children(const XmlElement& element, std::uint32_t depth) {
  MList out;
  // Content that is too deep reads as an empty list, not as an error; the enclosing node is still
  // made.
  if (depth > kMathMaxDepth) return out;
  for (const XmlNode& node : element.children)
    if (const XmlElement* c = node.element()) read_math_node(*c, depth, out);
  return out;
}

MList read_math_arg(const XmlElement& parent, std::string_view name, std::uint32_t depth) {
  const XmlElement* arg = parent.child(name);
  // The content of an argument stands two levels below the structure: one for the structure, one
  // for the argument element. A missing argument and one that is too deep both come back empty.
  if (!arg || depth + 2 > kMathMaxDepth) return {};
  return read_math_children(*arg, depth + 2);
}

// Unlike read_math_arg, this uses the depth as given, so the caller adds the level. An empty m:e
// still yields an entry, which keeps the positions of the others.
std::vector<MList> read_math_arguments(const XmlElement& element, std::uint32_t depth) {
  std::vector<MList> out;
  for (const XmlNode& node : element.children) {
    const XmlElement* c = node.element();
    if (c && c->name == "m:e") out.push_back(read_math_children(*c, depth));
  }
  return out;
}

// Reads at most 1000 rows of 64 cells. Rows keep their own lengths: a short row is not padded, so
// code that goes through columns must check each row.
std::vector<std::vector<MList>> read_matrix_rows(const XmlElement& matrix, std::uint32_t depth) {
  std::vector<std::vector<MList>> rows;
  for (const XmlNode& node : matrix.children) {
    if (rows.size() >= 1000) break;
    const XmlElement* mr = node.element();
    if (!mr || mr->name != "m:mr") continue;
    std::vector<MList> cells;
    for (const XmlNode& cn : mr->children) {
      if (cells.size() >= 64) break;
      const XmlElement* e = cn.element();
      if (e && e->name == "m:e") cells.push_back(read_math_children(*e, depth));
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

void read_math_node(const XmlElement& e, std::uint32_t depth, MList& out) {
  const std::string_view n = e.name;
  const auto arg = [&](std::string_view name) { return read_math_arg(e, name, depth); };
  if (n == "m:r" || n == "w:r") {
    read_run(e, n == "w:r", out);
  } else if (n == "m:f") {
    MNode::Frac f;
    const std::string_view t = mval(child_of(e.child("m:fPr"), "m:type")).value_or("");
    f.kind = t == "skw" ? word::FracKind::skewed : t == "lin" ? word::FracKind::linear
             : t == "noBar" ? word::FracKind::noBar : word::FracKind::bar;
    f.num = arg("m:num");
    f.den = arg("m:den");
    out.emplace_back(std::move(f));
  } else if (n == "m:sSup" || n == "m:sSub" || n == "m:sSubSup" || n == "m:sPre") {
    MNode::Script s;
    s.kind = n == "m:sSup" ? word::ScriptKind::sup : n == "m:sSub" ? word::ScriptKind::sub
             : n == "m:sSubSup" ? word::ScriptKind::subSup : word::ScriptKind::pre;
    s.base = arg("m:e");
    // Superscript alone has no lower part and subscript alone no upper part; the combined and the
    // leading forms fill both.
    if (n != "m:sSup") s.sub = arg("m:sub");
    if (n != "m:sSub") s.sup = arg("m:sup");
    out.emplace_back(std::move(s));
  } else if (n == "m:rad") {
    MNode::Rad r;
    r.deg_hide = math_child_flag(e.child("m:radPr"), "m:degHide", false);
    r.deg = arg("m:deg");
    r.e = arg("m:e");
    out.emplace_back(std::move(r));
  } else if (n == "m:nary") {
    const XmlElement* pr = e.child("m:naryPr");
    MNode::Nary a;
    // Here an absent and an empty character both give the integral sign, since only `ch` is looked
    // at.
    a.chr = math_child_char(pr, "m:chr").ch.value_or(U'\u222B');
    const auto loc = mval(child_of(pr, "m:limLoc"));
    if (loc == std::optional<std::string_view>("undOvr")) a.lim_loc = word::LimLoc::undOvr;
    else if (loc == std::optional<std::string_view>("subSup")) a.lim_loc = word::LimLoc::subSup;
    a.grow = math_child_flag(pr, "m:grow", false);
    a.sub_hide = math_child_flag(pr, "m:subHide", false);
    a.sup_hide = math_child_flag(pr, "m:supHide", false);
    a.sub = arg("m:sub");
    a.sup = arg("m:sup");
    a.e = arg("m:e");
    out.emplace_back(std::move(a));
  } else if (n == "m:d") {
    const XmlElement* pr = e.child("m:dPr");
    MNode::Delim d;
    // Absent and empty differ: without m:begChr the delimiter is "(", while m:begChr with an empty
    // value gives no opening delimiter.
    const auto delim_char = [&](std::string_view name, char32_t fallback) -> std::optional<char32_t> {
      const CharProp c = math_child_char(pr, name);
      return c.absent ? std::optional(fallback) : c.ch;
    };
    d.beg = delim_char("m:begChr", U'(');
    d.end = delim_char("m:endChr", U')');
    d.sep = delim_char("m:sepChr", U'|');
    // Delimiters grow unless told otherwise, the opposite of the default for m:nary.
    d.grow = math_child_flag(pr, "m:grow", true);
    d.shp_match = mval(child_of(pr, "m:shp")) == std::optional<std::string_view>("match");
    d.elems = read_math_arguments(e, depth + 1);
    // Keeps at least one element, so code using the node finds content between the delimiters even
    // when the markup has no m:e.
    if (d.elems.empty()) d.elems.emplace_back();
    out.emplace_back(std::move(d));
  } else if (n == "m:func") {
    MNode::Func f;
    f.name = arg("m:fName");
    f.e = arg("m:e");
    out.emplace_back(std::move(f));
  } else if (n == "m:limLow" || n == "m:limUpp") {
    MNode::Lim l;
    l.upper = n == "m:limUpp";
    l.e = arg("m:e");
    l.lim = arg("m:lim");
    out.emplace_back(std::move(l));
  } else if (n == "m:acc") {
    MNode::Acc a;
    // The default accent is the combining circumflex.
    a.chr = math_child_char(e.child("m:accPr"), "m:chr").ch.value_or(U'\u0302');
    a.e = arg("m:e");
    out.emplace_back(std::move(a));
  } else if (n == "m:bar") {
    MNode::Bar b;
    // Only an explicit "top" puts the bar above; an absent or other value leaves it below.
    b.top = mval(child_of(e.child("m:barPr"), "m:pos")) == std::optional<std::string_view>("top");
    b.e = arg("m:e");
    out.emplace_back(std::move(b));
  } else if (n == "m:box") {
    MNode::Boxed b;
    b.e = arg("m:e");
    out.emplace_back(std::move(b));
  } else if (n == "m:borderBox") {
    const XmlElement* pr = e.child("m:borderBoxPr");
    MNode::BorderBox b;
    static constexpr std::string_view hide[] = {"m:hideTop", "m:hideBot", "m:hideLeft", "m:hideRight"};
    static constexpr std::string_view strike[] = {"m:strikeH", "m:strikeV", "m:strikeBLTR", "m:strikeTLBR"};
    // The order of the names fixes what each index of `hide` and `strike` means, so a change here
    // must be matched wherever those arrays are used.
    for (std::size_t i = 0; i < 4; ++i) {
      b.hide[i] = math_child_flag(pr, hide[i], false);
      b.strike[i] = math_child_flag(pr, strike[i], false);
    }
    b.e = arg("m:e");
    out.emplace_back(std::move(b));
  } else if (n == "m:groupChr") {
    const XmlElement* pr = e.child("m:groupChrPr");
    MNode::GroupChr g;
    // The default is the bottom curly bracket.
    g.chr = math_child_char(pr, "m:chr").ch.value_or(U'\u23DF');
    g.top = mval(child_of(pr, "m:pos")) == std::optional<std::string_view>("top");
    g.e = arg("m:e");
    out.emplace_back(std::move(g));
  } else if (n == "m:eqArr") {
    MNode::EqArr a;
    a.rows = read_math_arguments(e, depth + 1);
    out.emplace_back(std::move(a));
  } else if (n == "m:m") {
    MNode::Matrix m;
    m.col_jc = read_col_jc(e);
    m.rows = read_matrix_rows(e, depth + 1);
    out.emplace_back(std::move(m));
  } else if (n == "m:phant") {
    const XmlElement* pr = e.child("m:phantPr");
    MNode::Phant p;
    // Content is shown unless m:show turns it off; the three zero-size flags are off by default.
    p.show = math_child_flag(pr, "m:show", true);
    p.zero_wid = math_child_flag(pr, "m:zeroWid", false);
    p.zero_asc = math_child_flag(pr, "m:zeroAsc", false);
    p.zero_desc = math_child_flag(pr, "m:zeroDesc", false);
    p.e = arg("m:e");
    out.emplace_back(std::move(p));
  } else if (dd::one_of(n, {"w:ins", "w:dir", "w:bdo", "w:moveTo", "w:customXml", "w:hyperlink", "w:smartTag",
                            "w:fldSimple", "m:oMath"})) {
    // Inserted and moved-in content is read as part of the equation. Deleted content (w:del)
    // matches no branch, so it stays out of the tree.
    read_transparent(e, depth, out);
  } else if (n == "w:sdt") {
    // A control inside an equation is dropped; its content is not structure,
    // so it keeps the depth it stands at.
    if (const XmlElement* content = e.child("w:sdtContent"))
      for (const XmlNode& node : content->children)
        if (const XmlElement* c = node.element()) read_math_node(*c, depth, out);
  } else if (n == "mc:AlternateContent") {
    // Takes the first choice whatever it requires; the fallback is read only when there is no
    // choice.
    const XmlElement* branch = e.child("mc:Choice");
    if (!branch) branch = e.child("mc:Fallback");
    if (branch) read_transparent(*branch, depth, out);
  }
}

word::Math read_omath(const XmlElement& omath, word::MathJc jc) {
  word::Math m;
  MList nodes;
  for (const XmlNode& node : omath.children)
    if (const XmlElement* c = node.element()) read_math_node(*c, 0, nodes);
  // Merging comes last, on the complete list, so runs that came out of different wrappers stand
  // side by side by then.
  m.nodes = word::math_merge_runs(std::move(nodes));
  // The source markup is stored next to the nodes, so elements that the tree leaves out are still
  // present in `omml`.
  omath.write_to(m.omml, 0);
  m.jc = jc;
  m.linear = false;
  return m;
}

word::MathJc read_math_para_jc(const XmlElement& omath_para) {
  const auto v = mval(child_of(omath_para.child("m:oMathParaPr"), "m:jc"));
  if (v == std::optional<std::string_view>("left")) return word::MathJc::left;
  if (v == std::optional<std::string_view>("right")) return word::MathJc::right;
  if (v == std::optional<std::string_view>("center")) return word::MathJc::center;
  // Also the result for a missing m:jc or an unknown value.
  return word::MathJc::centerGroup;
}

word::MathProps read_math_props(const XmlElement& math_pr) {
  word::MathProps p;
  const std::string_view bin = mval(math_pr.child("m:brkBin")).value_or("");
  p.brkBin = bin == "after" ? word::BrkBin::after : bin == "repeat" ? word::BrkBin::repeat : word::BrkBin::before;
  const std::string_view sub = mval(math_pr.child("m:brkBinSub")).value_or("");
  p.brkBinSub = sub == "-+" ? word::BrkBinSub::minusPlus : sub == "+-" ? word::BrkBinSub::plusMinus
                                                                     : word::BrkBinSub::minusMinus;
  // Stays at 72 when the element is missing or its value is unreadable, negative or not finite;
  // larger values are cut to 1584.
  p.wrapIndent = 72;
  if (const auto v = mval(math_pr.child("m:wrapIndent")))
    if (const auto f = parse_xml_float(*v, 20); f && std::isfinite(*f) && *f >= 0) p.wrapIndent = std::min(*f, 1584.0f);
  p.wrapRight = math_child_flag(&math_pr, "m:wrapRight", false);
  return p;
}

// Moves a colour shared by all runs from the runs to the caller. Two red runs give red and lose
// their own colour; a red run beside an uncoloured one gives none.
std::optional<word::Rgb> equation_uniform_color(word::Math& math) {
  bool seen = false, all_same = true;
  std::optional<word::Rgb> state;
  word::Math::for_each_run(std::as_const(math.nodes), [&](const MRun& run) {
    // The first run sets the colour to compare with, even when it has none. `seen` is needed
    // because an empty `state` alone could not tell that case from no run yet.
    if (!seen) {
      seen = true;
      state = run.color;
    } else if (run.color != state) {
      all_same = false;
    }
  });
  // Returns before anything is changed, so an equation with mixed colours or none keeps its runs
  // as they were.
  if (!state || !all_same) return std::nullopt;
  // From here on only the returned value holds the colour, so the caller has to keep it.
  word::Math::for_each_run(math.nodes, [](MRun& run) { run.color.reset(); });
  return state;
}

}  // namespace tavix
