// The layout fingerprint: the document-wide state that every cached
// paragraph layout depends on (styles, lists, a few settings, the options
// of the run and the proofing generation) condensed into 64 bits.
#include "word/layout/siphash.h"
#include "word/layout/fingerprint.h"
#include "word/layout/pages.h"

#include "word/doc/debug_form.h"
#include "word/proof/proof.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <type_traits>

namespace tavix::word::layout {
namespace {

// Shortest text that reads back to the same float, with a fraction or an
// exponent; NaN, inf and -inf spelled out.
void append_float(float v, std::string& out) { out += debug_float(v); }

// The key text of the records the model's diagnostic form does not cover
// (styles, table styles, list levels), in the same grammar: every field by
// name, an unset optional `None` and a set one `Some(...)`, so that equal
// records give equal texts and records that differ in any field differ.
class Key {
public:
  explicit Key(std::string& out) : out_(out) {}

  template <class T> void value(const T& v) {
    if constexpr (std::is_same_v<T, bool>) out_ += v ? "true" : "false";
    else if constexpr (std::is_same_v<T, float>) append_float(v, out_);
    else if constexpr (std::is_same_v<T, std::string>) out_ += debug_text(v);
    else if constexpr (std::is_enum_v<T>) out_ += std::to_string(std::uint64_t(v));
    else if constexpr (std::is_integral_v<T>) out_ += std::to_string(std::uint64_t(v));
    else append_debug_form(out_, v);
  }
  template <class T> void value(const std::optional<T>& v) {
    if (!v) {
      out_ += "None";
      return;
    }
    out_ += "Some(";
    value(*v);
    out_ += ')';
  }
  template <class T, std::size_t N> void value(const std::array<T, N>& v) { list(v); }
  template <class T> void value(const std::vector<T>& v) { list(v); }
  template <class A, class B> void value(const std::pair<A, B>& v) {
    out_ += '(';
    value(v.first);
    out_ += ", ";
    value(v.second);
    out_ += ')';
  }
  template <class K, class V> void value(const std::map<K, V>& v) { list(v); }
  void value(const PartFormat& v) {
    open("PartFormat");
    field("chr", v.chr);
    field("fill", v.fill);
    field("borders", v.borders);
    field("align", v.align);
    field("v_align", v.v_align);
    close();
  }
  void value(const TableStyleParts& v) {
    open("TableStyleParts");
    field("borders", v.borders);
    field("fill", v.fill);
    field("cell_margins", v.cell_margins);
    field("header_fill", v.header_fill);
    field("header_chr", v.header_chr);
    field("header_borders", v.header_borders);
    field("band_fill", v.band_fill);
    field("band_chr", v.band_chr);
    field("band_borders", v.band_borders);
    field("band_size", v.band_size);
    field("first_col_chr", v.first_col_chr);
    field("total_chr", v.total_chr);
    field("total_border_top", v.total_border_top);
    field("first_col_fill", v.first_col_fill);
    field("first_col_borders", v.first_col_borders);
    field("last_col_fill", v.last_col_fill);
    field("last_col_chr", v.last_col_chr);
    field("last_col_borders", v.last_col_borders);
    field("total_fill", v.total_fill);
    field("total_borders", v.total_borders);
    field("col_band_fill", v.col_band_fill);
    field("col_band_chr", v.col_band_chr);
    field("col_band_borders", v.col_band_borders);
    field("regions", v.regions);
    close();
  }
  void value(const Style& v) {
    open("Style");
    field("id", v.id);
    field("name", v.name);
    field("kind", v.kind);
    field("based_on", v.based_on);
    field("next", v.next);
    field("linked", v.linked);
    field("para", v.para);
    field("chr", v.chr);
    field("priority", v.priority);
    field("quick", v.quick);
    field("hidden", v.hidden);
    field("builtin", v.builtin);
    field("locked", v.locked);
    field("default", v.default_);
    field("table", v.table);
    close();
  }
  void value(const StyleSheet& v) {
    open("StyleSheet");
    field("default_chr", v.default_chr);
    field("default_para", v.default_para);
    field("default_para_present", v.default_para_present);
    field("styles", v.styles);
    field("latent_styles", v.latent_styles);
    close();
  }
  void value(const Level& v) {
    open("Level");
    field("start", v.start);
    field("format", v.format);
    field("text", v.text);
    field("align", v.align);
    field("indent", v.indent);
    field("hanging", v.hanging);
    field("suffix", v.suffix);
    field("chr", v.chr);
    field("restart", v.restart);
    field("restart_after", v.restart_after);
    field("tab", v.tab);
    field("legal", v.legal);
    field("style", v.style);
    close();
  }
  void value(const AbstractNum& v) {
    open("AbstractNum");
    field("id", v.id);
    field("name", v.name);
    field("levels", v.levels);
    field("nsid", v.nsid);
    field("tmpl", v.tmpl);
    field("multi_level_type", v.multi_level_type);
    close();
  }
  void value(const Num& v) {
    open("Num");
    field("id", v.id);
    field("abstract_id", v.abstract_id);
    field("start_overrides", v.start_overrides);
    field("level_overrides", v.level_overrides);
    close();
  }
  void value(const Numbering& v) {
    open("Numbering");
    field("abstracts", v.abstracts);
    field("nums", v.nums);
    close();
  }

private:
  template <class L> void list(const L& items) {
    out_ += '[';
    bool first = true;
    for (const auto& item : items) {
      if (!first) out_ += ", ";
      first = false;
      value(item);
    }
    out_ += ']';
  }
  void open(std::string_view name) {
    out_ += name;
    out_ += " { ";
    first_ = true;
  }
  template <class T> void field(std::string_view name, const T& v) {
    if (!first_) out_ += ", ";
    first_ = false;
    out_ += name;
    out_ += ": ";
    value(v);
    first_ = false;
  }
  void close() {
    out_ += " }";
    first_ = false;
  }

  std::string& out_;
  bool first_ = true;
};

}  // namespace

std::string key_text(const CharProps& props) { return debug_form(props); }
std::string key_text(const ParaProps& props) { return debug_form(props); }
std::string key_text(const CellText& cell) {
  return "CellText { para: " + key_text(cell.para) + ", chr: " + key_text(cell.chr) + " }";
}

std::string key_text(const std::vector<Exclusion>& exclusions) {
  std::string out = "[";
  for (std::size_t i = 0; i < exclusions.size(); ++i) {
    const Exclusion& e = exclusions[i];
    if (i) out += ", ";
    out += "Exclusion { top: ";
    append_float(e.top, out);
    out += ", bottom: ";
    append_float(e.bottom, out);
    out += ", left: ";
    append_float(e.left, out);
    out += ", right: ";
    append_float(e.right, out);
    out += e.top_bottom ? ", top_bottom: true" : ", top_bottom: false";
    out += ", contour: ";
    out += e.contour ? "Some(" + std::to_string(e.contour->fingerprint) + ")" : "None";
    out += ", side: " + std::to_string(int(e.side)) + " }";
  }
  return out + "]";
}

std::string key_text(const std::vector<std::pair<std::uint64_t, float>>& pairs) {
  std::string out = "[";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i) out += ", ";
    out += "(" + std::to_string(pairs[i].first) + ", ";
    append_float(pairs[i].second, out);
    out += ")";
  }
  return out + "]";
}

std::string layout_records_text(const Document& doc) {
  std::string key;
  Key k(key);
  k.value(*doc.styles);
  key += ", ";
  k.value(*doc.numbering);
  return key;
}

namespace {

// The records' key followed by the default tab stop (any value that is not
// finite is the same unset stop) and the footnote number format.
std::string fingerprint_key_with(const Document& doc, std::string_view records) {
  std::string key(records);
  key += ", default_tab: ";
  const float tab = doc.settings.default_tab;
  if (std::isfinite(tab)) append_float(tab, key);
  else key += "None";
  key += ", footnote_format: ";
  append_debug_form(key, doc.settings.footnote_format);
  return key;
}

}  // namespace

std::string layout_fingerprint_text(const Document& doc) { return fingerprint_key_with(doc, layout_records_text(doc)); }

std::uint64_t layout_fingerprint(const Document& doc, const LayoutOptions& o) {
  return layout_fingerprint_with(doc, o, layout_records_text(doc));
}

std::uint64_t layout_fingerprint_with(const Document& doc, const LayoutOptions& o, std::string_view records) {
  const std::string text = fingerprint_key_with(doc, records);
  SipHash13 h;
  h.bytes(text.data(), text.size());
  std::string tail;
  const auto byte = [&](bool v) { tail += char(v ? 1 : 0); };
  const auto put = [&](const auto& v) {
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);  // little-endian machines
    tail.append(b, sizeof v);
  };
  tail += '\xff';
  byte(o.show_hidden);
  byte(o.hide_markup);
  byte(o.hide_deletions);
  byte(o.hide_moves);
  byte(o.revision_balloons != 0);
  byte(o.check_spelling);
  put(std::uint64_t(o.numeral_mode));
  byte(o.show_field_codes);
  byte(o.mark_grammar);
  byte(o.ignore_uppercase);
  byte(o.ignore_numbers);
  byte(o.ignore_internet);
  put(std::uint64_t(proof::proof_generation()));
  byte(doc.settings.auto_hyphenation);
  put(std::bit_cast<std::uint32_t>(doc.settings.hyphenation_zone));
  byte(doc.settings.hyphenate_caps);
  put(std::uint32_t(doc.settings.consecutive_hyphen_limit));
  const bool outline = o.view_mode == 4;
  put(std::uint64_t(outline));
  if (outline) byte(o.outline && o.outline->show_formatting);
  h.bytes(tail.data(), tail.size());
  return h.finish();
}

}  // namespace tavix::word::layout
