// The model's equation trees written as Office Math markup, the exact
// counterpart of the reader in omml.cpp: what it reads back is the tree
// written.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "word/docx/detail/wml/omml.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix {

namespace {

using word::MList;
using word::MNode;

std::string utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s.push_back(char(cp));
  } else if (cp < 0x800) {
    s.push_back(char(0xC0 | (cp >> 6)));
    s.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    s.push_back(char(0xE0 | (cp >> 12)));
    s.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    s.push_back(char(0xF0 | (cp >> 18)));
    s.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    s.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(char(0x80 | (cp & 0x3F)));
  }
  return s;
}

void val(std::string& out, std::string_view name, std::string_view v) { write_empty_element(out, name, {{"m:val", std::string(v)}}); }
void flag(std::string& out, std::string_view name, bool on) { val(out, name, on ? "1" : "0"); }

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
    return hash + 1 == r->text.size() && i + 1 == row.size();
  }
  return false;
}

struct MathWriter {
  std::string& out;
  std::optional<word::Rgb> color;

  void list(const MList& l, std::uint32_t depth) {
    if (depth > kMathMaxDepth) return;
    for (const MNode& n : l) node(n, depth);
  }
  void arg(std::string_view name, const MList& l, std::uint32_t depth) {
    write_start_tag(out, name);
    list(l, depth + 1);
    write_end_tag(out, name);
  }
  void run(const word::MRun& r) {
    write_start_tag(out, "m:r");
    std::string pr;
    if (r.sty) {
      static constexpr std::string_view sty[] = {"p", "b", "i", "bi"};
      val(pr, "m:sty", sty[static_cast<int>(*r.sty) & 3]);
    }
    if (r.scr != word::MathScr::roman) {
      static constexpr std::string_view scr[] = {"roman", "script", "fraktur", "double-struck", "sans-serif", "monospace"};
      val(pr, "m:scr", scr[static_cast<int>(r.scr) % 6]);
    }
    if (r.nor) write_empty_element(pr, "m:nor");
    if (r.lit) write_empty_element(pr, "m:lit");
    if (r.brk) write_empty_element(pr, "m:brk", {{"m:alnAt", std::to_string(*r.brk)}});
    write_element_if_any(out, "m:rPr", pr);
    std::string wpr;
    if (r.nor && r.font) write_empty_element(wpr, "w:rFonts", {{"w:ascii", *r.font}, {"w:hAnsi", *r.font}});
    if (r.nor && r.sty) {
      if (*r.sty == word::MathSty::bold || *r.sty == word::MathSty::boldItalic) write_empty_element(wpr, "w:b");
      if (*r.sty == word::MathSty::italic || *r.sty == word::MathSty::boldItalic) write_empty_element(wpr, "w:i");
    }
    std::optional<word::Rgb> c = r.color ? r.color : color;
    if (c) write_val_element(wpr, "w:color", c->to_hex());
    if (r.size && std::isfinite(*r.size)) write_val_element(wpr, "w:sz", std::to_string(std::lround(*r.size * 2)));
    write_element_if_any(out, "w:rPr", wpr);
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
      val(out, "m:type", kinds[static_cast<int>(f->kind) & 3]);
      write_end_tag(out, "m:fPr");
      arg("m:num", f->num, depth);
      arg("m:den", f->den, depth);
      write_end_tag(out, "m:f");
    } else if (const auto* s = n.as<MNode::Script>()) {
      static constexpr std::string_view names[] = {"m:sSup", "m:sSub", "m:sSubSup", "m:sPre"};
      const std::string_view name = names[static_cast<int>(s->kind) & 3];
      write_start_tag(out, name);
      if (s->kind == word::ScriptKind::pre) {
        arg("m:sub", s->sub, depth);
        arg("m:sup", s->sup, depth);
        arg("m:e", s->base, depth);
      } else {
        arg("m:e", s->base, depth);
        if (s->kind != word::ScriptKind::sup) arg("m:sub", s->sub, depth);
        if (s->kind != word::ScriptKind::sub) arg("m:sup", s->sup, depth);
      }
      write_end_tag(out, name);
    } else if (const auto* r = n.as<MNode::Rad>()) {
      write_start_tag(out, "m:rad");
      write_start_tag(out, "m:radPr");
      flag(out, "m:degHide", r->deg_hide);
      write_end_tag(out, "m:radPr");
      arg("m:deg", r->deg, depth);
      arg("m:e", r->e, depth);
      write_end_tag(out, "m:rad");
    } else if (const auto* a = n.as<MNode::Nary>()) {
      write_start_tag(out, "m:nary");
      write_start_tag(out, "m:naryPr");
      val(out, "m:chr", utf8(a->chr));
      if (a->lim_loc) val(out, "m:limLoc", *a->lim_loc == word::LimLoc::undOvr ? "undOvr" : "subSup");
      flag(out, "m:grow", a->grow);
      flag(out, "m:subHide", a->sub_hide);
      flag(out, "m:supHide", a->sup_hide);
      write_end_tag(out, "m:naryPr");
      arg("m:sub", a->sub, depth);
      arg("m:sup", a->sup, depth);
      arg("m:e", a->e, depth);
      write_end_tag(out, "m:nary");
    } else if (const auto* d = n.as<MNode::Delim>()) {
      write_start_tag(out, "m:d");
      write_start_tag(out, "m:dPr");
      val(out, "m:begChr", d->beg ? utf8(*d->beg) : std::string());
      val(out, "m:sepChr", d->sep ? utf8(*d->sep) : std::string());
      val(out, "m:endChr", d->end ? utf8(*d->end) : std::string());
      flag(out, "m:grow", d->grow);
      if (d->shp_match) val(out, "m:shp", "match");
      write_end_tag(out, "m:dPr");
      for (const MList& e : d->elems) arg("m:e", e, depth + 1);
      write_end_tag(out, "m:d");
    } else if (const auto* f = n.as<MNode::Func>()) {
      write_start_tag(out, "m:func");
      arg("m:fName", f->name, depth);
      arg("m:e", f->e, depth);
      write_end_tag(out, "m:func");
    } else if (const auto* l = n.as<MNode::Lim>()) {
      const char* name = l->upper ? "m:limUpp" : "m:limLow";
      write_start_tag(out, name);
      arg("m:e", l->e, depth);
      arg("m:lim", l->lim, depth);
      write_end_tag(out, name);
    } else if (const auto* a = n.as<MNode::Acc>()) {
      write_start_tag(out, "m:acc");
      write_start_tag(out, "m:accPr");
      val(out, "m:chr", utf8(a->chr));
      write_end_tag(out, "m:accPr");
      arg("m:e", a->e, depth);
      write_end_tag(out, "m:acc");
    } else if (const auto* b = n.as<MNode::Bar>()) {
      write_start_tag(out, "m:bar");
      write_start_tag(out, "m:barPr");
      val(out, "m:pos", b->top ? "top" : "bot");
      write_end_tag(out, "m:barPr");
      arg("m:e", b->e, depth);
      write_end_tag(out, "m:bar");
    } else if (const auto* b = n.as<MNode::BorderBox>()) {
      write_start_tag(out, "m:borderBox");
      write_start_tag(out, "m:borderBoxPr");
      static constexpr std::string_view hide[] = {"m:hideTop", "m:hideBot", "m:hideLeft", "m:hideRight"};
      static constexpr std::string_view strike[] = {"m:strikeH", "m:strikeV", "m:strikeBLTR", "m:strikeTLBR"};
      for (int i = 0; i < 4; ++i)
        if (b->hide[i]) flag(out, hide[i], true);
      for (int i = 0; i < 4; ++i)
        if (b->strike[i]) flag(out, strike[i], true);
      write_end_tag(out, "m:borderBoxPr");
      arg("m:e", b->e, depth);
      write_end_tag(out, "m:borderBox");
    } else if (const auto* b = n.as<MNode::Boxed>()) {
      write_start_tag(out, "m:box");
      arg("m:e", b->e, depth);
      write_end_tag(out, "m:box");
    } else if (const auto* g = n.as<MNode::GroupChr>()) {
      write_start_tag(out, "m:groupChr");
      write_start_tag(out, "m:groupChrPr");
      val(out, "m:chr", utf8(g->chr));
      val(out, "m:pos", g->top ? "top" : "bot");
      write_end_tag(out, "m:groupChrPr");
      arg("m:e", g->e, depth);
      write_end_tag(out, "m:groupChr");
    } else if (const auto* a = n.as<MNode::EqArr>()) {
      write_start_tag(out, "m:eqArr");
      if (std::any_of(a->rows.begin(), a->rows.end(), row_has_number_mark)) {
        write_start_tag(out, "m:eqArrPr");
        val(out, "m:maxDist", "1");
        write_end_tag(out, "m:eqArrPr");
      }
      for (const MList& row : a->rows) arg("m:e", row, depth + 1);
      write_end_tag(out, "m:eqArr");
    } else if (const auto* m = n.as<MNode::Matrix>()) {
      write_start_tag(out, "m:m");
      if (!m->col_jc.empty()) {
        write_start_tag(out, "m:mPr");
        write_start_tag(out, "m:mcs");
        static constexpr std::string_view jc[] = {"center", "left", "right"};
        for (word::ColJc c : m->col_jc) {
          write_start_tag(out, "m:mc");
          write_start_tag(out, "m:mcPr");
          val(out, "m:count", "1");
          val(out, "m:mcJc", jc[static_cast<int>(c) % 3]);
          write_end_tag(out, "m:mcPr");
          write_end_tag(out, "m:mc");
        }
        write_end_tag(out, "m:mcs");
        write_end_tag(out, "m:mPr");
      }
      for (const auto& row : m->rows) {
        write_start_tag(out, "m:mr");
        for (const MList& cell : row) arg("m:e", cell, depth + 1);
        write_end_tag(out, "m:mr");
      }
      write_end_tag(out, "m:m");
    } else if (const auto* p = n.as<MNode::Phant>()) {
      write_start_tag(out, "m:phant");
      write_start_tag(out, "m:phantPr");
      flag(out, "m:show", p->show);
      flag(out, "m:zeroWid", p->zero_wid);
      flag(out, "m:zeroAsc", p->zero_asc);
      flag(out, "m:zeroDesc", p->zero_desc);
      write_end_tag(out, "m:phantPr");
      arg("m:e", p->e, depth);
      write_end_tag(out, "m:phant");
    }
  }
};

}  // namespace

std::optional<word::MList> number_equation_rows(const word::MList& math, bool display, std::uint32_t& counter) {
  if (!display || math.size() != 1) return std::nullopt;
  const auto* array = math.front().as<MNode::EqArr>();
  if (!array) return std::nullopt;
  MNode::EqArr copy = *array;
  bool changed = false;
  for (MList& row : copy.rows) {
    if (!row_has_number_mark(row)) continue;
    if (counter < 4294967295u) ++counter;
    if (!ends_with_bare_mark(row)) continue;
    MNode::Delim d;
    d.beg = U'(';
    d.end = U')';
    d.sep = std::nullopt;
    d.grow = true;
    d.shp_match = false;
    d.elems.push_back(MList{MNode(word::MRun::make(std::to_string(counter)))});
    row.push_back(MNode(std::move(d)));
    changed = true;
  }
  if (!changed) return std::nullopt;
  return MList{MNode(std::move(copy))};
}

void write_omml(std::string& out, std::string_view linear, bool display, const word::MList& math,
                std::optional<word::Rgb> color) {
  if (display) {
    write_start_tag(out, "m:oMathPara");
    write_start_tag(out, "m:oMathParaPr");
    val(out, "m:jc", "centerGroup");
    write_end_tag(out, "m:oMathParaPr");
  }
  write_start_tag(out, "m:oMath");
  MathWriter writer{out, color};
  if (math.empty() && !linear.empty()) {
    writer.run(word::MRun::make(std::string(linear)));
  } else {
    writer.list(math, 0);
  }
  write_end_tag(out, "m:oMath");
  if (display) write_end_tag(out, "m:oMathPara");
}

void write_math_props(std::string& out, const word::MathProps& props) {
  write_start_tag(out, "m:mathPr");
  static constexpr std::string_view bins[] = {"before", "after", "repeat"};
  static constexpr std::string_view subs[] = {"--", "-+", "+-"};
  val(out, "m:brkBin", bins[static_cast<std::size_t>(props.brkBin) % 3]);
  val(out, "m:brkBinSub", subs[static_cast<std::size_t>(props.brkBinSub) % 3]);
  if (props.wrapRight) {
    write_empty_element(out, "m:wrapRight");
  } else {
    const double indent = std::isfinite(props.wrapIndent) ? std::clamp(double(props.wrapIndent), 0.0, 1584.0) : 72.0;
    val(out, "m:wrapIndent", std::to_string(static_cast<std::int64_t>(std::round(indent * 20))));
  }
  write_end_tag(out, "m:mathPr");
}

}  // namespace tavix
