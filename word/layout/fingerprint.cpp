// The layout fingerprint: the document-wide state that every cached
// paragraph layout depends on (styles, lists, a few settings, the options
// of the run and the proofing generation) condensed into 64 bits.
#include "word/layout/siphash.h"
#include "word/layout/fields.h"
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
  // Holds a reference to the caller's string, which must outlive this object. The caller may
  // append to the string itself between two values.
  explicit Key(std::string& out) : out_(out) {}

  // The order of the tests matters: bool is an integral type and NumFormat an enumeration, so both
  // must be caught before the general cases. Integers and enumerators are widened to 64 bits; a
  // negative one becomes a large number (-1 gives 18446744073709551615) but stays distinct within
  // its type.
  template <class T> void value(const T& v) {
    if constexpr (std::is_same_v<T, bool>) out_ += v ? "true" : "false";
    else if constexpr (std::is_same_v<T, float>) append_float(v, out_);
    else if constexpr (std::is_same_v<T, std::string>) out_ += debug_text(v);
    else if constexpr (std::is_same_v<T, NumFormat>) serialize_num_format_json(v, out_);  // list level formats
    else if constexpr (std::is_enum_v<T>) out_ += std::to_string(std::uint64_t(v));
    else if constexpr (std::is_integral_v<T>) out_ += std::to_string(std::uint64_t(v));
    else append_debug_form(out_, v);
  }
  // The wrapper keeps an unset value apart from a set default: an unset integer gives `None`, a
  // zero gives `Some(0)`.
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
  // A std::map iterates in key order, so the text does not depend on the order of insertion. Its
  // entries are written by the pair overload.
  template <class K, class V> void value(const std::map<K, V>& v) { list(v); }
  // In this and the following overloads the names and the values must agree in number and order,
  // which the compiler does not check. A new field of the record has to be added to both lists;
  // otherwise records that differ only in it give the same text and share cached layouts.
  void value(const PartFormat& v) {
    record("PartFormat", "chr fill borders align v_align", v.chr, v.fill, v.borders, v.align, v.v_align);
  }
  void value(const TableStyleParts& v) {
    record("TableStyleParts",
           "borders fill cell_margins header_fill header_chr header_borders band_fill band_chr band_borders "
           "band_size first_col_chr total_chr total_border_top first_col_fill first_col_borders last_col_fill "
           "last_col_chr last_col_borders total_fill total_borders col_band_fill col_band_chr col_band_borders "
           "regions",
           v.borders, v.fill, v.cell_margins, v.header_fill, v.header_chr, v.header_borders, v.band_fill, v.band_chr,
           v.band_borders, v.band_size, v.first_col_chr, v.total_chr, v.total_border_top, v.first_col_fill,
           v.first_col_borders, v.last_col_fill, v.last_col_chr, v.last_col_borders, v.total_fill, v.total_borders,
           v.col_band_fill, v.col_band_chr, v.col_band_borders, v.regions);
  }
  void value(const Style& v) {
    record("Style",
           "id name kind based_on next linked para chr priority quick hidden builtin locked default table",
           v.id, v.name, v.kind, v.based_on, v.next, v.linked, v.para, v.chr, v.priority, v.quick, v.hidden, v.builtin,
           v.locked, v.default_, v.table);
  }
  void value(const StyleSheet& v) {
    record("StyleSheet",
           "default_chr default_para default_para_present styles latent_styles",
           v.default_chr, v.default_para, v.default_para_present, v.styles, v.latent_styles);
  }
  void value(const Level& v) {
    record("Level",
           "start format text align indent hanging suffix chr restart restart_after tab legal style",
           v.start, v.format, v.text, v.align, v.indent, v.hanging, v.suffix, v.chr, v.restart, v.restart_after, v.tab,
           v.legal, v.style);
  }
  void value(const AbstractNum& v) {
    record("AbstractNum",
           "id name levels nsid tmpl multi_level_type",
           v.id, v.name, v.levels, v.nsid, v.tmpl, v.multi_level_type);
  }
  void value(const Num& v) {
    record("Num",
           "id abstract_id start_overrides level_overrides",
           v.id, v.abstract_id, v.start_overrides, v.level_overrides);
  }
  void value(const Numbering& v) {
    record("Numbering", "abstracts nums", v.abstracts, v.nums);
  }

private:
  // `Name { a: .., b: .. }` with the field names given space-separated in
  // the order of the values.
  template <class... T> void record(std::string_view name, std::string_view names, const T&... values) {
    open(name);
    // Takes the next name off the front of the list: "abstracts nums" yields "abstracts", then
    // "nums", then empty names. The comma fold below runs from left to right, which is what pairs
    // each name with its value.
    const auto next_name = [&names] {
      const std::size_t end = names.find(' ');
      const std::string_view head = names.substr(0, end);
      names = end == std::string_view::npos ? std::string_view() : names.substr(end + 1);
      return head;
    };
    (field(next_name(), values), ...);
    close();
  }
  template <class L> void list(const L& items) {
    out_ += '[';
    // A local flag rather than `first_`, because the items can be records that overwrite the
    // member while they are written.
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
    // Cleared before the value is written and again after it, since a nested record shares the
    // flag and its `open` sets it to true. Were it left true, the comma before the next field
    // would be lost.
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

  // Not owned; all nested values append to this one string.
  std::string& out_;
  // True between the opening of a record and its first field, so that no comma is written there.
  bool first_ = true;
};

}  // namespace

std::string key_text(const CharProps& props) { return debug_form(props); }
std::string key_text(const ParaProps& props) { return debug_form(props); }
std::string key_text(const CellText& cell) {
  return "CellText { para: " + key_text(cell.para) + ", chr: " + key_text(cell.chr) + " }";
}

// Writes the numbers through `append_float`, so any change of position that the float can hold
// gives another text.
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
    // A contour enters only by its fingerprint, not by its address or points. Equal contours in
    // separate allocations therefore give equal texts, and a changed contour is noticed only if
    // its fingerprint changed too.
    out += e.contour ? "Some(" + std::to_string(e.contour->fingerprint) + ")" : "None";
    out += ", side: " + std::to_string(int(e.side)) + " }";
  }
  return out + "]";
}

// Two entries read `[(3, 12.5), (7, 0.25)]`. The order of the pairs is kept, so the same pairs in
// another order make a different key.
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
  // Both records are dereferenced without a check, so the document must have a style sheet and a
  // numbering.
  k.value(*doc.styles);
  key += ", ";
  k.value(*doc.numbering);
  return key;
}

namespace {

// The records' key followed by the default tab stop (any value that is not
// finite is the same unset stop) and the footnote number format.
std::string fingerprint_key_with(const Document& doc, std::string_view records) {
  // `records` may be empty: the result is then just the part that follows the records, which
  // `layout_fingerprint_with` feeds to a hash that has already taken them in.
  std::string key(records);
  key += ", default_tab: ";
  const float tab = doc.settings.default_tab;
  if (std::isfinite(tab)) append_float(tab, key);
  else key += "None";
  key += ", footnote_format: ";
  serialize_num_format_json(doc.settings.footnote_format, key);
  return key;
}

}  // namespace

std::string layout_fingerprint_text(const Document& doc) { return fingerprint_key_with(doc, layout_records_text(doc)); }

std::uint64_t layout_fingerprint(const Document& doc, const LayoutOptions& o) {
  // Goes through the same two steps as a caller that keeps the records' hash, so both ways give
  // the same value for the same document and options.
  return layout_fingerprint_with(doc, o, layout_records_hash(layout_records_text(doc)));
}

SipHash13 layout_records_hash(std::string_view records) {
  // The state is returned before `finish`, so more bytes can follow. A cache can keep it and skip
  // writing out the records again as long as they are unchanged.
  SipHash13 h;
  h.bytes(records.data(), records.size());
  return h;
}

// The hash goes on from the records' text with the rest of the key text.
std::uint64_t layout_fingerprint_with(const Document& doc, const LayoutOptions& o, SipHash13 h) {
  const std::string text = fingerprint_key_with(doc, {});
  h.bytes(text.data(), text.size());
  std::string tail;
  const auto byte = [&](bool v) { tail += char(v ? 1 : 0); };
  // Appends the value's raw bytes at its full width. Callers cast to a fixed-size type first, so
  // the length of each entry does not vary with the type of the option.
  const auto put = [&](const auto& v) {
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);  // little-endian machines
    tail.append(b, sizeof v);
  };
  // Ends the text part with a byte that UTF-8 never contains, so the text cannot run into the
  // binary values after it.
  tail += '\xff';
  byte(o.show_hidden);
  byte(o.hide_markup);
  byte(o.hide_deletions);
  byte(o.hide_moves);
  // Only whether the option is zero counts; changing between two non-zero values keeps the
  // fingerprint.
  byte(o.revision_balloons != 0);
  byte(o.check_spelling);
  put(std::uint64_t(o.numeral_mode));
  byte(o.show_field_codes);
  byte(o.mark_grammar);
  byte(o.ignore_uppercase);
  byte(o.ignore_numbers);
  byte(o.ignore_internet);
  // A new proofing generation changes the fingerprint, so paragraphs laid out under the previous
  // one are no longer matched.
  put(std::uint64_t(proof::proof_generation()));
  byte(doc.settings.auto_hyphenation);
  // The bit pattern is hashed, not a rounded number, so every change of the float counts, even
  // from 0 to -0.
  put(std::bit_cast<std::uint32_t>(doc.settings.hyphenation_zone));
  byte(doc.settings.hyphenate_caps);
  put(std::uint32_t(doc.settings.consecutive_hyphen_limit));
  // Of the view modes only 4 makes a difference; a switch among the others leaves the fingerprint
  // as it was.
  const bool outline = o.view_mode == 4;
  put(std::uint64_t(outline));
  // This byte is present only in that mode. The value written just before tells the two lengths
  // apart, and missing outline options count as false.
  if (outline) byte(o.outline && o.outline->show_formatting);
  h.bytes(tail.data(), tail.size());
  return h.finish();
}

}  // namespace tavix::word::layout
