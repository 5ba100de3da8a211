// The layout fingerprint: the document-wide state that every cached
// paragraph layout depends on (styles, lists, a few settings, the options
// of the run and the proofing generation) condensed into 64 bits.
#include "word/layout/detail/siphash.h"
#include "word/layout/fields.h"
#include "word/layout/fingerprint.h"
#include "word/layout/pages.h"

#include "word/json/doc_json.h"
#include "word/json/doc_json_records.h"
#include "word/proof/proof.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tavix::word::layout {
namespace {

// The document JSON text without its layout white space: every blank, tab
// and line break outside strings dropped.
void append_compact(std::string_view indented, std::string& out) {
  bool in_string = false;
  for (std::size_t i = 0; i < indented.size(); ++i) {
    const char c = indented[i];
    if (in_string) {
      out += c;
      if (c == '\\' && i + 1 < indented.size()) out += indented[++i];
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') continue;
    if (c == '"') in_string = true;
    out += c;
  }
}

// Shortest text that reads back to the same float, with a fraction or an
// exponent; NaN, inf and -inf spelled out.
void append_float(float v, std::string& out) {
  if (std::isnan(v)) {
    out += "NaN";
    return;
  }
  if (std::isinf(v)) {
    out += v > 0 ? "inf" : "-inf";
    return;
  }
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string_view t(buf, std::size_t(r.ptr - buf));
  out += t;
  if (t.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// The record's document JSON text, compact; a record whose writer refuses
// a value falls back to its text with every float spelled out. Property
// records write every float they hold, so the fallback is never needed.
template <class T> std::string record_key(std::string_view name, const T& v) {
  std::string out(name);
  out += ' ';
  if (auto t = write_doc_json(v)) append_compact(*t, out);
  return out;
}

}  // namespace

std::string key_text(const CharProps& props) { return record_key("CharProps", props); }
std::string key_text(const ParaProps& props) { return record_key("ParaProps", props); }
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
  const auto styles = write_doc_json(*doc.styles);
  const auto numbering = write_doc_json(*doc.numbering);
  if (!styles || !numbering) return {};
  std::string text;
  append_compact(*styles, text);
  text += ',';
  append_compact(*numbering, text);
  return text;
}

namespace {

std::string fingerprint_text_with(const Document& doc, std::string_view records) {
  if (records.empty()) return {};
  std::string text = "[";
  text += records;
  text += ',';
  const float tab = doc.settings.default_tab;
  if (std::isfinite(tab)) {
    const auto t = write_doc_json(tab);
    if (!t) return {};
    append_compact(*t, text);
  } else {
    text += "null";
  }
  text += ',';
  serialize_num_format_json(doc.settings.footnote_format, text);
  text += ']';
  return text;
}

}  // namespace

std::string layout_fingerprint_text(const Document& doc) { return fingerprint_text_with(doc, layout_records_text(doc)); }

std::uint64_t layout_fingerprint(const Document& doc, const LayoutOptions& o) {
  return layout_fingerprint_with(doc, o, layout_records_text(doc));
}

std::uint64_t layout_fingerprint_with(const Document& doc, const LayoutOptions& o, std::string_view records) {
  const std::string text = fingerprint_text_with(doc, records);
  detail::SipHash13 h;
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
