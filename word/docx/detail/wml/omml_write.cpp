// The model's equations written as Office Math markup, the counterpart of
// the reader in omml.cpp: what it reads back is the tree written. An
// equation read from a file and left as it was goes back as its own markup.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "word/docx/detail/wml/omml.h"
#include "word/doc/math_linear.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/text_filters.h"
#include "word/docx/detail/xml/xml_reader.h"
#include "word/docx/detail/xml/xml_write.h"
#include "word/docx/xml_tree.h"

namespace tavix {

namespace {

using word::MList;
using word::MNode;

// Stands for "no character" when a structure's character is absent. It lies above the last Unicode
// code point, 0x10FFFF, so it can't collide with a real one.
constexpr char32_t kNoChar = 0xFFFFFFFF;
// The same font name is spelled out inside kCtrlPr below, so the two have to change together or
// the structures' glyphs and their runs will differ.
constexpr std::string_view kMathFont = "Cambria Math";
// The closing child of every structure's property element: the run
// properties Word gives the structure's own glyphs.
constexpr std::string_view kCtrlPr =
    "<m:ctrlPr><w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/><w:i/></w:rPr></m:ctrlPr>";

void val(std::string& out, std::string_view name, std::string_view v) { write_empty_element(out, name, {{"m:val", std::string(v)}}); }
// Leaves the element out when the flag is off, so it only suits flags whose absence reads as off.
// A delimiter's "m:grow" is on by default and is therefore written explicitly as "0" instead.
void flag_if(std::string& out, std::string_view name, bool on) {
  if (on) val(out, name, "1");
}

// Looks only at the row's own runs: a "#" inside a fraction or another nested structure is not
// found, and neither is one in a literal or normal-text run.
bool row_has_number_mark(const MList& row) {
  for (const MNode& n : row) {
    if (const auto* r = n.run(); r && !r->lit && !r->nor && r->text.find('#') != std::string::npos) return true;
  }
  return false;
}

// Whether the row's first "#" ends its run and nothing follows that run.
bool ends_with_bare_mark(const MList& row) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    const auto* r = row[i].run();
    if (!r) continue;
    const auto hash = r->text.find('#');
    if (hash == std::string::npos) continue;
    // Only the first "#" decides. A last run "x#" passes, since 1 + 1 equals its length 2, while
    // "#1" fails, and so does "x#" with another node after it.
    return hash + 1 == r->text.size() && i + 1 == row.size();
  }
  return false;
}

// Twice the points, halves away from zero, within what "w:sz" may hold.
std::string half_points(float size) {
  // NaN passes through std::clamp unchanged and std::llround has no defined result for it, so it
  // is answered first.
  if (std::isnan(size)) return "0";
  // A size of 10.25 gives 20.5 and so "21"; 0.3 is raised to "2" and 2000 is lowered to "3276".
  return std::to_string(std::llround(std::clamp(double(size) * 2, 2.0, 3276.0)));
}

// Writes the tree by recursion: node() opens a structure, writes its property element first, then
// hands each argument to arg(), which goes through list() back to node(). Everything is appended
// straight to the caller's string, so that string has to outlive the writer. A node that matches
// no branch of node() writes nothing.
struct MathWriter {
  std::string& out;

  void list(const MList& l, std::uint32_t depth) {
    // Lists at depth 64 are still written, those at 65 are not. The tags around a dropped list
    // come from arg(), so the markup stays balanced.
    if (depth > kMathMaxDepth) return;
    for (const MNode& n : l) node(n, depth);
  }
  // Callers pass the depth of the node itself; the step to the next level is added here alone. An
  // empty list still yields an empty element, so the structure keeps its full set of children.
  void arg(std::string_view name, const MList& l, std::uint32_t depth) {
    if (l.empty()) {
      write_empty_element(out, name);
      return;
    }
    write_start_tag(out, name);
    list(l, depth + 1);
    write_end_tag(out, name);
  }
  // The caller must already have opened the property element `name`. Since "m:ctrlPr" comes last
  // in it, every other property has to be written before this call.
  void end_pr(std::string_view name) {
    out += kCtrlPr;
    write_end_tag(out, name);
  }
  // A property element holding only the control properties.
  void bare_pr(std::string_view name) {
    write_start_tag(out, name);
    end_pr(name);
  }
  void run(const word::MRun& r) {
    write_start_tag(out, "m:r");
    // The math properties are written only when at least one of them differs from its default. A
    // new property needs adding to this condition too, or it is lost on runs that have nothing
    // else set.
    if (r.sty || r.scr != word::MathScr::roman || r.nor || r.lit || r.brk) {
      write_start_tag(out, "m:rPr");
      if (r.lit) write_empty_element(out, "m:lit");
      if (r.nor) write_empty_element(out, "m:nor");
      if (r.scr != word::MathScr::roman) {
        // Indexed by the enum's value, so the table must follow the order of MathScr; the
        // remainder keeps an unexpected value within the array.
        static constexpr std::string_view scr[] = {"roman", "script", "fraktur", "double-struck", "sans-serif", "monospace"};
        val(out, "m:scr", scr[static_cast<int>(r.scr) % 6]);
      }
      if (r.sty) {
        static constexpr std::string_view sty[] = {"p", "b", "i", "bi"};
        val(out, "m:sty", sty[static_cast<int>(*r.sty) & 3]);
      }
      if (r.brk) {
        // A break of 0 is a plain break; any other value is written as the alignment point, so 2
        // gives "m:alnAt" of "2".
        if (*r.brk == 0) {
          write_empty_element(out, "m:brk");
        } else {
          write_empty_element(out, "m:brk", {{"m:alnAt", std::to_string(*r.brk)}});
        }
      }
      write_end_tag(out, "m:rPr");
    }
    write_start_tag(out, "w:rPr");
    // A run's own font counts only for normal text. A math run that carries one is still written
    // in the math font.
    const std::string font(r.nor && r.font ? std::string_view(*r.font) : kMathFont);
    write_empty_element(out, "w:rFonts", {{"w:ascii", font}, {"w:hAnsi", font}});
    if (r.color) write_val_element(out, "w:color", r.color->to_hex());
    if (r.size) {
      const std::string sz = half_points(*r.size);
      // The same size goes to "w:sz" and "w:szCs", so complex-script text in the run matches the
      // rest.
      write_val_element(out, "w:sz", sz);
      write_val_element(out, "w:szCs", sz);
    }
    write_end_tag(out, "w:rPr");
    // Without "preserve", leading and trailing spaces of the run's text could be dropped when the
    // markup is read.
    write_text_element(out, "m:t", {{"xml:space", "preserve"}}, r.text);
    write_end_tag(out, "m:r");
  }
  void node(const MNode& n, std::uint32_t depth) {
    if (const auto* r = n.run()) {
      run(*r);
    } else if (const auto* f = n.as<MNode::Frac>()) {
      write_start_tag(out, "m:f");
      static constexpr std::string_view kinds[] = {"bar", "skw", "lin", "noBar"};
      write_start_tag(out, "m:fPr");
      // A bar fraction is the default and needs no "m:type". The mask keeps the index inside the
      // table, which follows the order of FracKind.
      if (f->kind != word::FracKind::bar) val(out, "m:type", kinds[static_cast<int>(f->kind) & 3]);
      end_pr("m:fPr");
      arg("m:num", f->num, depth);
      arg("m:den", f->den, depth);
      write_end_tag(out, "m:f");
    } else if (const auto* s = n.as<MNode::Script>()) {
      static constexpr std::string_view names[] = {"m:sSup", "m:sSub", "m:sSubSup", "m:sPre"};
      static constexpr std::string_view prs[] = {"m:sSupPr", "m:sSubPr", "m:sSubSupPr", "m:sPrePr"};
      // One index picks both the structure's name and the name of its property element, so the two
      // tables must stay in step with each other and with ScriptKind.
      const int kind = static_cast<int>(s->kind) & 3;
      write_start_tag(out, names[kind]);
      bare_pr(prs[kind]);
      // The schema fixes the order of the children: scripts placed before the base come first in
      // the markup too, while the other kinds begin with the base. A superscript then leaves out
      // "m:sub" and a subscript leaves out "m:sup".
      if (s->kind == word::ScriptKind::pre) {
        arg("m:sub", s->sub, depth);
        arg("m:sup", s->sup, depth);
        arg("m:e", s->base, depth);
      } else {
        arg("m:e", s->base, depth);
        if (s->kind != word::ScriptKind::sup) arg("m:sub", s->sub, depth);
        if (s->kind != word::ScriptKind::sub) arg("m:sup", s->sup, depth);
      }
      write_end_tag(out, names[kind]);
    } else if (const auto* r = n.as<MNode::Rad>()) {
      write_start_tag(out, "m:rad");
      write_start_tag(out, "m:radPr");
      flag_if(out, "m:degHide", r->deg_hide);
      end_pr("m:radPr");
      // The degree is written even when it is hidden; "m:degHide" is what keeps it from showing.
      arg("m:deg", r->deg, depth);
      arg("m:e", r->e, depth);
      write_end_tag(out, "m:rad");
    } else if (const auto* a = n.as<MNode::Nary>()) {
      write_start_tag(out, "m:nary");
      write_start_tag(out, "m:naryPr");
      // The integral sign is what a reader assumes without "m:chr".
      if (a->chr != U'\u222B') write_char_val(out, "m:chr", a->chr);
      if (a->lim_loc) val(out, "m:limLoc", *a->lim_loc == word::LimLoc::undOvr ? "undOvr" : "subSup");
      flag_if(out, "m:grow", a->grow);
      flag_if(out, "m:subHide", a->sub_hide);
      flag_if(out, "m:supHide", a->sup_hide);
      end_pr("m:naryPr");
      arg("m:sub", a->sub, depth);
      arg("m:sup", a->sup, depth);
      arg("m:e", a->e, depth);
      write_end_tag(out, "m:nary");
    } else if (const auto* d = n.as<MNode::Delim>()) {
      write_start_tag(out, "m:d");
      write_start_tag(out, "m:dPr");
      // Each of the three characters has three cases. The default is left out; an absent one
      // compares unequal to the default and goes through kNoChar to an empty "m:val"; any other,
      // such as "[", is written as itself.
      if (d->beg != U'(') write_char_val(out, "m:begChr", d->beg.value_or(kNoChar));
      if (d->sep != U'|') write_char_val(out, "m:sepChr", d->sep.value_or(kNoChar));
      if (d->end != U')') write_char_val(out, "m:endChr", d->end.value_or(kNoChar));
      if (!d->grow) val(out, "m:grow", "0");
      if (d->shp_match) val(out, "m:shp", "match");
      end_pr("m:dPr");
      for (const MList& e : d->elems) arg("m:e", e, depth);
      write_end_tag(out, "m:d");
    } else if (const auto* f = n.as<MNode::Func>()) {
      write_start_tag(out, "m:func");
      bare_pr("m:funcPr");
      arg("m:fName", f->name, depth);
      arg("m:e", f->e, depth);
      write_end_tag(out, "m:func");
    } else if (const auto* l = n.as<MNode::Lim>()) {
      const std::string_view name = l->upper ? "m:limUpp" : "m:limLow";
      write_start_tag(out, name);
      bare_pr(l->upper ? "m:limUppPr" : "m:limLowPr");
      arg("m:e", l->e, depth);
      arg("m:lim", l->lim, depth);
      write_end_tag(out, name);
    } else if (const auto* a = n.as<MNode::Acc>()) {
      write_start_tag(out, "m:acc");
      write_start_tag(out, "m:accPr");
      write_char_val(out, "m:chr", a->chr);
      end_pr("m:accPr");
      arg("m:e", a->e, depth);
      write_end_tag(out, "m:acc");
    } else if (const auto* b = n.as<MNode::Bar>()) {
      write_start_tag(out, "m:bar");
      write_start_tag(out, "m:barPr");
      val(out, "m:pos", b->top ? "top" : "bot");
      end_pr("m:barPr");
      arg("m:e", b->e, depth);
      write_end_tag(out, "m:bar");
    } else if (const auto* b = n.as<MNode::BorderBox>()) {
      write_start_tag(out, "m:borderBox");
      write_start_tag(out, "m:borderBoxPr");
      static constexpr std::string_view hide[] = {"m:hideTop", "m:hideBot", "m:hideLeft", "m:hideRight"};
      static constexpr std::string_view strike[] = {"m:strikeH", "m:strikeV", "m:strikeBLTR", "m:strikeTLBR"};
      // The positions in hide and strike carry the meaning: index 0 of hide is the top edge and
      // index 3 the right one. The tables must keep the order of the model's arrays.
      for (int i = 0; i < 4; ++i) flag_if(out, hide[i], b->hide[i]);
      for (int i = 0; i < 4; ++i) flag_if(out, strike[i], b->strike[i]);
      end_pr("m:borderBoxPr");
      arg("m:e", b->e, depth);
      write_end_tag(out, "m:borderBox");
    } else if (const auto* b = n.as<MNode::Boxed>()) {
      write_start_tag(out, "m:box");
      bare_pr("m:boxPr");
      arg("m:e", b->e, depth);
      write_end_tag(out, "m:box");
    } else if (const auto* g = n.as<MNode::GroupChr>()) {
      write_start_tag(out, "m:groupChr");
      write_start_tag(out, "m:groupChrPr");
      write_char_val(out, "m:chr", g->chr);
      val(out, "m:pos", g->top ? "top" : "bot");
      // The vertical alignment is the opposite of the character's position: a character on top
      // gives "m:pos" of "top" and "m:vertJc" of "bot".
      val(out, "m:vertJc", g->top ? "bot" : "top");
      end_pr("m:groupChrPr");
      arg("m:e", g->e, depth);
      write_end_tag(out, "m:groupChr");
    } else if (const auto* a = n.as<MNode::EqArr>()) {
      write_start_tag(out, "m:eqArr");
      write_start_tag(out, "m:eqArrPr");
      // A single marked row sets this for the whole array, since it is a property of the array and
      // not of a row.
      if (std::any_of(a->rows.begin(), a->rows.end(), row_has_number_mark)) val(out, "m:maxDist", "1");
      end_pr("m:eqArrPr");
      for (const MList& row : a->rows) arg("m:e", row, depth);
      write_end_tag(out, "m:eqArr");
    } else if (const auto* m = n.as<MNode::Matrix>()) {
      write_start_tag(out, "m:m");
      std::size_t columns = 1;
      // The widest row sets the column count, with at least one column even when there are no
      // rows. Rows of 2 and 3 cells give 3 columns.
      for (const auto& row : m->rows) columns = std::max(columns, row.size());
      write_start_tag(out, "m:mPr");
      write_start_tag(out, "m:mcs");
      for (std::size_t c = 0; c < columns; ++c) {
        write_start_tag(out, "m:mc");
        write_start_tag(out, "m:mcPr");
        val(out, "m:count", "1");
        // Columns beyond the end of col_jc are centred.
        val(out, "m:mcJc", c < m->col_jc.size() ? word::col_jc_name(m->col_jc[c]) : "center");
        write_end_tag(out, "m:mcPr");
        write_end_tag(out, "m:mc");
      }
      write_end_tag(out, "m:mcs");
      end_pr("m:mPr");
      for (const auto& row : m->rows) {
        write_start_tag(out, "m:mr");
        // A row shorter than the widest is filled up with empty cells, so every "m:mr" holds as
        // many "m:e" as there are declared columns.
        for (std::size_t c = 0; c < columns; ++c) arg("m:e", c < row.size() ? row[c] : MList{}, depth);
        write_end_tag(out, "m:mr");
      }
      write_end_tag(out, "m:m");
    } else if (const auto* p = n.as<MNode::Phant>()) {
      write_start_tag(out, "m:phant");
      write_start_tag(out, "m:phantPr");
      // Written for both values, because a phantom without "m:show" is read as shown.
      val(out, "m:show", p->show ? "1" : "0");
      flag_if(out, "m:zeroWid", p->zero_wid);
      flag_if(out, "m:zeroAsc", p->zero_asc);
      flag_if(out, "m:zeroDesc", p->zero_desc);
      end_pr("m:phantPr");
      arg("m:e", p->e, depth);
      write_end_tag(out, "m:phant");
    }
  }
};

// What the kept markup says of itself: whether it parses as a fragment, and
// the colour all its runs share (none when they differ or have none).
struct KeptMarkup {
  // Stays false for empty, unbalanced or unparsable markup, which makes write_equation write the
  // tree instead.
  bool parses = false;
  std::optional<word::Rgb> color;
};

// Whether every start tag of the text is closed by an end tag of its own
// name. The tree reader forgives what Word does not: kept text written back
// unbalanced would spoil the whole part.
bool tags_balance(std::string_view text) {
  // The names of the elements still open, innermost last.
  std::vector<std::string_view> open;
  docx_detail::XmlTokenizer tokens(text);
  for (;;) {
    const auto ev = tokens.next();
    if (!ev) return false;
    switch (ev->kind) {
      case docx_detail::XmlEventKind::Start: open.push_back(ev->name); break;
      case docx_detail::XmlEventKind::End:
        // An end tag must match the innermost open element. Closing an outer element while an
        // inner one is still open fails here, even if the inner one is closed later.
        if (open.empty() || open.back() != ev->name) return false;
        open.pop_back();
        break;
      case docx_detail::XmlEventKind::Eof: return open.empty();
      default: break;
    }
  }
}

// The cheap balance check comes first, then the text is parsed inside its dummy root and read with
// the ordinary reader to learn the runs' colour. Markup that parses but has no "m:oMath" child
// still counts as parsed, with no colour.
KeptMarkup read_kept(std::string_view omml) {
  KeptMarkup k;
  if (omml.empty() || !tags_balance(omml)) return k;
  const auto root = parse_xml_tree(wrap_omml_fragment(omml));
  if (!root) return k;
  k.parses = true;
  const XmlElement* omath = root->child("m:oMath");
  if (!omath) return k;
  // Only the nodes of this copy are used, so the justification passed in has no effect here.
  const word::Math copy = read_omath(*omath, word::MathJc::centerGroup);
  bool seen = false, same = true;
  std::optional<word::Rgb> first;
  word::Math::for_each_run(copy.nodes, [&](const word::MRun& r) {
    if (!seen) {
      // Having no colour counts as a value of its own: one red run and one without a colour
      // differ, and the result is none. An equation without runs gives none as well.
      seen = true;
      first = r.color;
    } else if (r.color != first) {
      same = false;
    }
  });
  if (same) k.color = first;
  return k;
}

}  // namespace

void write_char_val(std::string& out, std::string_view name, char32_t cp) {
  std::string v;
  // The no-character value must not reach the UTF-8 encoder, as it is not a code point; skipping
  // it leaves the value empty.
  if (cp != kNoChar) docx_detail::append_utf8(v, cp);
  write_empty_element(out, name, {{"m:val", std::move(v)}});
}

std::string wrap_omml_fragment(std::string_view kept) {
  std::string out = "<w:x" + xmlns_declarations_text(document_namespace_attrs()) + ">";
  out += kept;
  out += "</w:x>";
  return out;
}

void write_math_nodes(std::string& out, const word::MList& nodes, std::uint32_t depth) {
  MathWriter{out}.list(nodes, depth);
}

std::optional<word::MList> number_equation_rows(const word::MList& math, bool display, std::uint32_t& counter) {
  // Only a display equation whose single top-level node is an equation array can be numbered. All
  // others return before the counter is touched.
  if (!display || math.size() != 1) return std::nullopt;
  const auto* array = math.front().as<MNode::EqArr>();
  if (!array) return std::nullopt;
  // The rows are changed in a copy, so the caller's equation stays as it was.
  MNode::EqArr copy = *array;
  bool changed = false;
  for (MList& row : copy.rows) {
    if (!row_has_number_mark(row)) continue;
    // Stops at the largest 32-bit value instead of wrapping round to 0.
    if (counter < 4294967295u) ++counter;
    // A marked row that does not end in the bare mark uses up a number but shows none. With the
    // counter at 4 and plain rows "a#", "b" and "c#x", the first gets (5), the second is passed
    // over, the third only moves the counter to 6.
    if (!ends_with_bare_mark(row)) continue;
    MNode::Delim d;
    d.beg = U'(';
    d.end = U')';
    d.sep = std::nullopt;
    d.grow = true;
    d.shp_match = false;
    d.elems.push_back(MList{MNode(word::MRun::make(std::to_string(counter)))});
    // The "#" stays and the delimiter follows it, so the row no longer ends in the bare mark.
    // Numbering the result again would advance the counter but add no second number.
    row.push_back(MNode(std::move(d)));
    changed = true;
  }
  if (!changed) return std::nullopt;
  return MList{MNode(std::move(copy))};
}

void write_equation(std::string& out, std::string_view source, bool display, const word::Math& math,
                    std::optional<word::Rgb> run_color) {
  const KeptMarkup kept = read_kept(math.omml);
  // Compares two optional colours. Red markup in a red run matches; recolouring the run to blue
  // does not, and forces the tree to be written. Markup with mixed colours counts as none and so
  // matches a run without a colour.
  const bool unchanged = run_color == kept.color;
  if (display) {
    write_start_tag(out, "m:oMathPara");
    if (math.jc != word::MathJc::centerGroup) {
      write_start_tag(out, "m:oMathParaPr");
      val(out, "m:jc", word::math_jc_name(math.jc));
      write_end_tag(out, "m:oMathParaPr");
    }
  }
  if (unchanged && kept.parses && math.omml.starts_with("<m:oMath")) {
    out += math.omml;
  } else {
    write_start_tag(out, "m:oMath");
    // The linear text is parsed only when the tree is empty. `nodes` may refer to `parsed`, which
    // therefore has to live until the writing below is done.
    const MList parsed = math.nodes.empty() ? word::math_parse_linear(source) : MList{};
    const MList& nodes = math.nodes.empty() ? parsed : math.nodes;
    if (run_color) {
      // The run's colour reaches the runs that have none of their own.
      MList coloured = nodes;
      word::Math::for_each_run(coloured, [&](word::MRun& r) {
        // Runs with a colour of their own keep it. The change is made to a copy because `math` is
        // const.
        if (!r.color) r.color = run_color;
      });
      write_math_nodes(out, coloured, 0);
    } else {
      write_math_nodes(out, nodes, 0);
    }
    write_end_tag(out, "m:oMath");
  }
  if (display) write_end_tag(out, "m:oMathPara");
}

void write_math_props(std::string& out, const word::MathProps& props) {
  write_start_tag(out, "m:mathPr");
  static constexpr std::string_view bins[] = {"before", "after", "repeat"};
  static constexpr std::string_view subs[] = {"--", "-+", "+-"};
  val(out, "m:brkBin", bins[static_cast<std::size_t>(props.brkBin) % 3]);
  val(out, "m:brkBinSub", subs[static_cast<std::size_t>(props.brkBinSub) % 3]);
  // The schema allows either "m:wrapRight" or "m:wrapIndent", not both, so an indent is lost when
  // wrapping to the right is set.
  if (props.wrapRight) {
    write_empty_element(out, "m:wrapRight");
  } else {
    // Infinite values fall back to 72 points as well. Clamping before the conversion keeps the
    // integer in range: 72 gives "1440" and the upper limit 1584 gives "31680".
    const double indent = std::isfinite(props.wrapIndent) ? std::clamp(double(props.wrapIndent), 0.0, 1584.0) : 72.0;
    val(out, "m:wrapIndent", std::to_string(static_cast<std::int64_t>(std::round(indent * 20))));
  }
  write_end_tag(out, "m:mathPr");
}

}  // namespace tavix
