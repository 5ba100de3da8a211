/*
 * Reads the properties of a w:sdt into a content control and writes them back. The reader goes
 * through the children of w:sdtPr by name, filling plain fields, one kind with its own data, and a
 * size-limited list of raw XML for children it does not know. The writer emits these pieces in
 * schema order and stops with w:sdt and w:sdtContent open, so the caller must add the content and
 * close both. Run properties are held as XML and, given a context, also parsed; only the XML is
 * written.
 */
#include "word/docx/detail/wml/content_control_xml.h"

#include <charconv>

#include "word/docx/detail/wml/prop_numbers.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/wml/run_props_xml.h"
#include "word/docx/detail/xml/text_filters.h"
#include "word/docx/detail/xml/child_lists.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix {

using word::ContentControl;
using word::ControlKind;
namespace dd = docx_detail;

namespace {

std::string cleaned(std::optional<std::string_view> v) {
  return v ? printable_text_limited(dd::carried_text(*v)) : std::string();
}

std::string child_val_cleaned(const XmlElement& e, std::string_view name) {
  // A missing child and a missing w:val both give an empty string, which the writer takes as
  // nothing to write.
  const XmlElement* c = e.child(name);
  return c ? cleaned(c->attr("w:val")) : std::string();
}

bool child_on_off(const XmlElement& e, std::string_view name) {
  // Absence means off, while a child present without a value means on: a bare w:docPartUnique
  // gives true.
  const XmlElement* c = e.child(name);
  return c ? control_on_off(*c) : false;
}

std::optional<std::int64_t> parse_id(std::string_view v) {
  std::string_view t = dd::trim_unicode(v);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  // from_chars accepts a minus but no plus, so the sign is stripped first and only digits may
  // follow: "+12" gives 12, "--12" none.
  for (char c : t)
    if (c < '0' || c > '9') return std::nullopt;
  // Parse with the sign so that the most negative value still fits.
  std::string digits;
  if (negative) digits.push_back('-');
  digits.append(t);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Values outside 64 bits fail here: "9223372036854775808" gives none, while the same digits with
  // a minus are the smallest id accepted.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

ControlKind::Gallery read_gallery(const XmlElement& e, bool list) {
  ControlKind::Gallery g;
  g.list = list;
  g.gallery = child_val_cleaned(e, "w:docPartGallery");
  g.category = child_val_cleaned(e, "w:docPartCategory");
  g.unique = child_on_off(e, "w:docPartUnique");
  return g;
}

std::string hex_code(char32_t c) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::uint32_t(c), 16);
  std::string s(buf, r.ptr);
  for (char& ch : s) ch = dd::ascii_upper(ch);
  // Short codes are padded to four digits and longer ones left alone: 0xA8 gives "00A8", 0x1F5F9
  // gives "1F5F9".
  if (s.size() < 4) s.insert(0, 4 - s.size(), '0');
  return s;
}

// The kept children the schema places before the kind element.
bool goes_before_kind(std::string_view xml) {
  for (std::string_view name : {"<w:dataBinding", "<w:label", "<w:tabIndex"}) {
    if (!xml.starts_with(name)) continue;
    if (xml.size() == name.size()) return false;
    // The next character must end the name, so that a longer name such as w:labelText does not
    // pass for w:label.
    const char next = xml[name.size()];
    if (next == ' ' || next == '/' || next == '>') return true;
  }
  return false;
}

void write_items(std::string& out, std::string_view name, const std::vector<word::ListItem>& items,
                 const std::string& last_value) {
  XmlAttrs a;
  if (!last_value.empty()) a.emplace_back("w:lastValue", last_value);
  write_start_tag(out, name, a);
  // An item without a value is written with its display text as the value, so both fields come
  // back filled when the output is read.
  for (const word::ListItem& item : items)
    write_empty_element(out, "w:listItem",
                        {{"w:displayText", item.display}, {"w:value", item.value.empty() ? item.display : item.value}});
  write_end_tag(out, name);
}

void write_kind(std::string& out, const ControlKind& kind) {
  // A kind without a branch, such as RichText, writes nothing. The compiler does not report a
  // missing branch, so a kind added to the variant needs one here to reach the output.
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, ControlKind::Text>) {
          if (k.multi_line) write_empty_element(out, "w:text", {{"w:multiLine", "1"}});
          else write_empty_element(out, "w:text");
        } else if constexpr (std::is_same_v<K, ControlKind::CheckBox>) {
          write_start_tag(out, "w14:checkbox");
          write_empty_element(out, "w14:checked", {{"w14:val", k.checked ? "1" : "0"}});
          const auto state = [&](std::string_view name, char32_t ch, const std::string& font) {
            XmlAttrs a{{"w14:val", hex_code(ch)}};
            if (!font.empty()) a.emplace_back("w14:font", font);
            write_empty_element(out, name, a);
          };
          // The schema wants the checked flag first, then the checked state, then the unchecked
          // one.
          state("w14:checkedState", k.checked_char, k.checked_font);
          state("w14:uncheckedState", k.unchecked_char, k.unchecked_font);
          write_end_tag(out, "w14:checkbox");
        } else if constexpr (std::is_same_v<K, ControlKind::ComboBox>) {
          write_items(out, "w:comboBox", k.items, k.last_value);
        } else if constexpr (std::is_same_v<K, ControlKind::DropDown>) {
          write_items(out, "w:dropDownList", k.items, k.last_value);
        } else if constexpr (std::is_same_v<K, ControlKind::Date>) {
          XmlAttrs a;
          if (!k.full_date.empty()) a.emplace_back("w:fullDate", k.full_date);
          write_start_tag(out, "w:date", a);
          // These children follow the schema's sequence, although the reader finds them by name in
          // any order.
          if (!k.format.empty()) write_val_element(out, "w:dateFormat", k.format);
          if (!k.lid.empty()) write_val_element(out, "w:lid", k.lid);
          if (!k.store_as.empty()) write_val_element(out, "w:storeMappedDataAs", k.store_as);
          if (!k.calendar.empty()) write_val_element(out, "w:calendar", k.calendar);
          write_end_tag(out, "w:date");
        } else if constexpr (std::is_same_v<K, ControlKind::Picture>) {
          write_empty_element(out, "w:picture");
        } else if constexpr (std::is_same_v<K, ControlKind::Gallery>) {
          const std::string_view name = k.list ? "w:docPartList" : "w:docPartObj";
          write_start_tag(out, name);
          if (!k.gallery.empty()) write_val_element(out, "w:docPartGallery", k.gallery);
          if (!k.category.empty()) write_val_element(out, "w:docPartCategory", k.category);
          if (k.unique) write_empty_element(out, "w:docPartUnique");
          write_end_tag(out, name);
        } else if constexpr (std::is_same_v<K, ControlKind::RepeatingSection>) {
          write_start_tag(out, "w15:repeatingSection");
          if (!k.title.empty()) write_val_element(out, "w15:sectionTitle", k.title);
          if (k.no_insert_delete) write_empty_element(out, "w15:doNotAllowInsertDeleteSection");
          write_end_tag(out, "w15:repeatingSection");
        } else if constexpr (std::is_same_v<K, ControlKind::RepeatingSectionItem>) {
          write_empty_element(out, "w15:repeatingSectionItem");
        }
      },
      kind.v);
}

}  // namespace

bool control_on_off(const XmlElement& element) {
  // The attribute may carry one of three prefixes, and the first one present decides. No attribute
  // means on, and so does a value outside the off list, even an empty one.
  auto v = element.attr("w:val");
  if (!v) v = element.attr("w14:val");
  if (!v) v = element.attr("w15:val");
  if (!v) return true;
  return !dd::one_of(*v, {"0", "off", "false"});
}

CheckState read_check_state(const XmlElement* state, char32_t default_char) {
  // Starting from the default character lets each early return below keep it, along with a font
  // already read.
  CheckState out{default_char, {}};
  if (!state) return out;
  out.font = cleaned(state->attr("w14:font"));
  const auto v = state->attr("w14:val");
  if (!v) return out;
  std::string_view t = dd::trim_unicode(*v);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  std::uint32_t code = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), code, 16);
  // The whole string must be a number that fits: in "0x2612" parsing stops at the x, and
  // "100000000" overflows 32 bits, so both keep the default.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return out;
  // Codes below 0x20, surrogates, values past the Unicode range and the object replacement
  // character U+FFFC are refused as check marks.
  if (code < 0x20 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFC) return out;
  out.ch = char32_t(code);
  return out;
}

std::string keep_xml_limited(const XmlElement* element) {
  if (!element) return {};
  std::string xml;
  element->write_to(xml, 0);
  // Oversized XML is dropped whole, since a cut piece would not be well formed. A result of
  // exactly the limit is kept.
  if (xml.size() > kKeptControlXmlLimit) return {};
  return xml;
}

std::vector<word::ListItem> read_list_items(const XmlElement& list, std::size_t limit) {
  std::vector<word::ListItem> items;
  for (const XmlNode& node : list.children) {
    // Only accepted items count towards the limit; text and other elements do not use it up.
    if (items.size() >= limit) break;
    const XmlElement* e = node.element();
    if (!e || e->name != "w:listItem") continue;
    items.push_back({cleaned(e->attr("w:displayText")), cleaned(e->attr("w:value"))});
  }
  return items;
}

ContentControl read_sdt_pr(const XmlElement* sdt_pr, bool block, const ReadContext* context) {
  ContentControl c;
  c.block = block;
  if (!sdt_pr) return c;
  std::size_t extra_bytes = 0;
  // Children may come in any order, and a repeated known one overwrites the earlier: with two kind
  // elements, the last decides.
  for (const XmlElement& e : child_elements(*sdt_pr)) {
    const std::string_view n = e.name;
    if (n == "w:id") {
      const auto v = e.attr("w:val");
      c.id = v ? parse_id(*v) : std::nullopt;
    } else if (n == "w:tag") {
      c.tag = cleaned(e.attr("w:val"));
    } else if (n == "w:alias") {
      c.title = cleaned(e.attr("w:val"));
    } else if (n == "w:rPr") {
      c.rpr_xml = e.to_xml();
      // write_sdt_start uses rpr_xml alone, so a change made only to run_props does not reach its
      // output.
      if (context) c.run_props = read_char_props(*context, e);
    } else if (n == "w:lock") {
      const std::string_view v = e.attr("w:val").value_or("");
      // An unknown or missing value reads as Unlocked, which the writer leaves out.
      c.lock = v == "sdtLocked"          ? word::ControlLock::SdtLocked
               : v == "contentLocked"    ? word::ControlLock::ContentLocked
               : v == "sdtContentLocked" ? word::ControlLock::SdtContentLocked
                                         : word::ControlLock::Unlocked;
    } else if (n == "w:placeholder") {
      c.placeholder = child_val_cleaned(e, "w:docPart");
    } else if (n == "w:temporary") {
      c.temporary = control_on_off(e);
    } else if (n == "w:showingPlcHdr") {
      c.showing_placeholder = control_on_off(e);
    } else if (n == "w:richText") {
      c.kind.v = ControlKind::RichText{};
    } else if (n == "w:text") {
      const auto v = e.attr("w:multiLine");
      // A missing w:multiLine means off, the reverse of control_on_off, so that function cannot
      // serve here.
      c.kind.v = ControlKind::Text{v && !dd::one_of(*v, {"false", "off", "0"})};
    } else if (n == "w14:checkbox") {
      ControlKind::CheckBox k;
      k.checked = child_on_off(e, "w14:checked");
      // U+2612 is a crossed box and U+2610 an empty one; they stand in when a state element or its
      // code is missing or unusable.
      const CheckState on = read_check_state(e.child("w14:checkedState"), U'\u2612');
      const CheckState off = read_check_state(e.child("w14:uncheckedState"), U'\u2610');
      k.checked_char = on.ch;
      k.checked_font = on.font;
      k.unchecked_char = off.ch;
      k.unchecked_font = off.font;
      c.kind.v = std::move(k);
    } else if (n == "w:comboBox") {
      c.kind.v = ControlKind::ComboBox{read_list_items(e, kControlListItemLimit), cleaned(e.attr("w:lastValue"))};
    } else if (n == "w:dropDownList") {
      c.kind.v = ControlKind::DropDown{read_list_items(e, kControlListItemLimit), cleaned(e.attr("w:lastValue"))};
    } else if (n == "w:date") {
      ControlKind::Date d;
      d.full_date = cleaned(e.attr("w:fullDate"));
      d.format = child_val_cleaned(e, "w:dateFormat");
      d.lid = child_val_cleaned(e, "w:lid");
      d.calendar = child_val_cleaned(e, "w:calendar");
      d.store_as = child_val_cleaned(e, "w:storeMappedDataAs");
      c.kind.v = std::move(d);
    } else if (n == "w:picture") {
      c.kind.v = ControlKind::Picture{};
    } else if (n == "w:docPartObj" || n == "w:docPartList") {
      c.kind.v = read_gallery(e, n == "w:docPartList");
    } else if (n == "w15:repeatingSection") {
      ControlKind::RepeatingSection r;
      if (const XmlElement* t = e.child("w15:sectionTitle")) {
        auto v = t->attr("w:val");
        if (!v) v = t->attr("w15:val");
        r.title = cleaned(v);
      }
      r.no_insert_delete = child_on_off(e, "w15:doNotAllowInsertDeleteSection");
      c.kind.v = std::move(r);
    } else if (n == "w15:repeatingSectionItem") {
      c.kind.v = ControlKind::RepeatingSectionItem{};
    } else {
      std::string xml;
      e.write_to(xml, 0);
      // The budget covers all kept children together. With 100 bytes left, a child of 150 is
      // dropped, yet a later one of 80 is still kept.
      if (!xml.empty() && extra_bytes + xml.size() <= kKeptControlXmlLimit) {
        extra_bytes += xml.size();
        c.extra.push_back(std::move(xml));
      }
    }
  }
  return c;
}

void write_sdt_start(std::string& out, const ContentControl& c) {
  write_start_tag(out, "w:sdt");
  write_start_tag(out, "w:sdtPr");
  write_raw(out, c.rpr_xml);
  if (!c.title.empty()) write_val_element(out, "w:alias", c.title);
  if (!c.tag.empty()) write_val_element(out, "w:tag", c.tag);
  if (c.id) write_val_element(out, "w:id", dd::decimal(*c.id));
  // enum_name must give the strings read_sdt_pr compares with, or the lock would be lost on the
  // next read.
  if (c.lock != word::ControlLock::Unlocked) write_val_element(out, "w:lock", word::enum_name(c.lock));
  if (!c.placeholder.empty()) {
    write_start_tag(out, "w:placeholder");
    write_val_element(out, "w:docPart", c.placeholder);
    write_end_tag(out, "w:placeholder");
  }
  if (c.temporary) write_empty_element(out, "w:temporary");
  if (c.showing_placeholder) write_empty_element(out, "w:showingPlcHdr");
  // The kept children go out in two passes around the kind element. The two tests are opposites,
  // so each child is written once and keeps its order within its group.
  for (const std::string& x : c.extra)
    if (goes_before_kind(x)) write_raw(out, x);
  write_kind(out, c.kind);
  for (const std::string& x : c.extra)
    if (!goes_before_kind(x)) write_raw(out, x);
  write_end_tag(out, "w:sdtPr");
  // The end properties are a sibling of w:sdtPr, placed between it and w:sdtContent, so they must
  // wait until w:sdtPr is closed.
  write_raw(out, c.end_pr_xml);
  write_start_tag(out, "w:sdtContent");
}

}  // namespace tavix
