/*
 * Reads legacy form fields out of markup by plain text search and writes a changed state back by
 * splicing text. All tag lookups but one go through find_start_tag; xml_element_text narrows the
 * text to one element and xml_attr_val takes the value out of a tag. The parser picks the kind of
 * field first and then searches for most children only inside that element's view. The two
 * form_data functions share with_child, which returns a new string and leaves its input as it was.
 * The views handed out point into the caller's text, so that text must outlive them.
 */
#include "word/doc/form_field.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "word/doc/text_filters.h"

namespace tavix::word {
namespace {

// The position of the first start tag of `name` at or after `from`, and the
// position just past its ">"; none when there is none.
std::optional<std::pair<std::size_t, std::size_t>> find_start_tag(std::string_view xml, std::string_view name,
                                                                  std::size_t from) {
  // An empty name would match any "<" that is followed by a space, "/" or ">".
  if (name.empty()) return std::nullopt;
  while (from < xml.size()) {
    const std::size_t lt = xml.find('<', from);
    if (lt == std::string_view::npos) return std::nullopt;
    // The character after the name must end it, so a search for "w:check" passes over
    // "w:checkBox". A tag cut off right after its name does not match either.
    const std::size_t after = lt + 1 + name.size();
    if (xml.compare(lt + 1, name.size(), name) == 0 && after < xml.size() &&
        (xml[after] == ' ' || xml[after] == '/' || xml[after] == '>')) {
      // When no ">" follows this tag, none follows a later one, so the search can stop here.
      const std::size_t gt = xml.find('>', after);
      if (gt == std::string_view::npos) return std::nullopt;
      return std::pair{lt, gt + 1};
    }
    from = lt + 1;
  }
  return std::nullopt;
}

// Off exactly for "false", "off" and "0" after trimming.
bool reads_on(std::string_view v) {
  // The comparison is case-sensitive, and an empty value reads as on.
  v = trim_whitespace(v);
  return !(v == "false" || v == "off" || v == "0");
}

template <class T>
std::optional<T> read_unsigned(std::string_view v) {
  v = trim_whitespace(v);
  // One leading "+" is dropped because from_chars does not accept it. "+7" gives 7, while "++7",
  // "-7" and a lone "+" give none.
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty() || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  T out{};
  // Only digits are left here, so the error that remains is overflow: "4294967296" read as 32 bits
  // gives none instead of a wrapped number.
  const auto res = std::from_chars(v.data(), v.data() + v.size(), out);
  if (res.ec != std::errc() || res.ptr != v.data() + v.size()) return std::nullopt;
  return out;
}

std::optional<std::string> val_of(std::string_view xml, std::string_view name) {
  // None stands both for a missing tag and for a tag without a value. A caller that must tell the
  // two apart looks up the tag itself, as the parser does for w:checked.
  const auto tag = xml_find_start_tag(xml, name);
  if (!tag) return std::nullopt;
  return xml_attr_val(*tag);
}

std::optional<float> checkbox_size(std::string_view element) {
  const auto v = val_of(element, "w:size");
  if (!v) return std::nullopt;
  const std::string_view text = trim_whitespace(*v);
  // The value counts half points, so "20" gives 10 points and "4000" gives 2000, cut to 1584.
  // from_chars also accepts "inf" and "nan" for a double, hence the finite test below.
  double half_points = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), half_points);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(half_points) || !(half_points > 0)) return std::nullopt;
  return static_cast<float>(std::min(half_points / 2, 1584.0));
}

// Where `part` (a view into `whole`) starts in it.
std::size_t offset_in(std::string_view whole, std::string_view part) {
  // `part` must be a view into the same buffer as `whole`; the pointer difference means nothing
  // for a copy.
  return static_cast<std::size_t>(part.data() - whole.data());
}

// `xml` with [at, at + length) replaced by `with`.
std::string spliced(std::string_view xml, std::size_t at, std::size_t length, std::string_view with) {
  std::string out;
  out.reserve(xml.size() + with.size());
  out.append(xml.substr(0, at)).append(with).append(xml.substr(at + length));
  return out;
}

// Sets the element `child` inside the element `parent` to `tag`: the first
// one is replaced; without one the tag goes in at the start or the end of the
// parent. A self-closing parent is opened around the tag.
std::string with_child(std::string_view xml, std::string_view parent, std::string_view child, std::string_view tag,
                       bool at_end) {
  // A parent that is missing or has no end tag leaves the data unchanged.
  const auto element = xml_element_text(xml, parent);
  if (!element) return std::string(xml);
  const std::size_t start = offset_in(xml, *element);
  if (element->ends_with("/>")) {
    // Drops the "/>" and the spaces before it, then adds ">", the new tag and an end tag for the
    // parent.
    std::string opened(element->substr(0, element->size() - 2));
    while (!opened.empty() && opened.back() == ' ') opened.pop_back();
    opened.append(">").append(tag).append("</").append(parent).append(">");
    return spliced(xml, start, element->size(), opened);
  }
  // The child as the reader finds it: its start tag, with its end tag when
  // it has one.
  if (const auto open = xml_find_start_tag(*element, child)) {
    // Both lookups find the same first start tag. A child that has an end tag is replaced as a
    // whole, so no stray end tag stays behind; one without it has just its start tag replaced.
    const auto old = xml_element_text(*element, child).value_or(*open);
    return spliced(xml, start + offset_in(*element, old), old.size(), tag);
  }
  // The element begins with the parent's start tag, so this lookup has a result.
  const std::size_t open_tag = xml_find_start_tag(*element, parent)->size();
  // The end tag is the name plus three characters, "</" and ">": for w:checkBox that is 10 + 3 =
  // 13, which puts the insertion point just before it.
  const std::size_t at = at_end ? element->size() - (parent.size() + 3) : open_tag;
  return spliced(xml, start + at, 0, tag);
}

}  // namespace

std::optional<std::string_view> xml_find_start_tag(std::string_view xml, std::string_view name) {
  const auto at = find_start_tag(xml, name, 0);
  if (!at) return std::nullopt;
  return xml.substr(at->first, at->second - at->first);
}

std::optional<std::string> xml_attr_val(std::string_view tag) {
  static constexpr std::string_view kKey = "w:val=";
  const std::size_t at = tag.find(kKey);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t open = at + kKey.size();
  if (open >= tag.size() || (tag[open] != '"' && tag[open] != '\'')) return std::nullopt;
  // The value ends at the same kind of quote that opened it, so a double-quoted value may hold an
  // apostrophe.
  const std::size_t close = tag.find(tag[open], open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  std::string v(tag.substr(open + 1, close - open - 1));
  v = replace_all_with_char(v, "&lt;", U'<');
  v = replace_all_with_char(v, "&gt;", U'>');
  v = replace_all_with_char(v, "&quot;", U'"');
  v = replace_all_with_char(v, "&apos;", U'\'');
  // Replacing "&amp;" earlier would decode twice: "&amp;lt;" must become "&lt;" and not "<".
  return replace_all_with_char(v, "&amp;", U'&');
}

std::optional<std::string_view> xml_element_text(std::string_view xml, std::string_view name) {
  const auto at = find_start_tag(xml, name, 0);
  if (!at) return std::nullopt;
  const auto [start, past] = *at;
  // `past` is just beyond the ">", so past - 2 is the character before it, a "/" when the tag
  // closes itself.
  if (past >= 2 && xml[past - 2] == '/') return xml.substr(start, past - start);
  const std::string end_tag = "</" + std::string(name) + ">";
  const std::size_t end = xml.find(end_tag, start);
  if (end == std::string_view::npos) return std::nullopt;
  return xml.substr(start, end + end_tag.size() - start);
}

std::vector<std::string> xml_collect_attr_vals(std::string_view xml, std::string_view name, std::size_t max_count) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (out.size() < max_count) {
    const auto at = find_start_tag(xml, name, from);
    if (!at) break;
    if (auto v = xml_attr_val(xml.substr(at->first, at->second - at->first))) out.push_back(std::move(*v));
    // Continuing behind the tag just read guarantees progress and reads the text once. Tags
    // without a value do not count towards the limit.
    from = at->second;
  }
  return out;
}

std::optional<LegacyFormField> parse_legacy_form_field(std::string_view xml) {
  std::string name;
  if (auto v = val_of(xml, "w:name")) name = std::move(*v);

  if (const auto box = xml_element_text(xml, "w:checkBox")) {
    const auto def = val_of(*box, "w:default");
    const bool default_on = def && reads_on(*def);
    bool checked = default_on;
    if (const auto tag = xml_find_start_tag(*box, "w:checked")) {
      const auto v = xml_attr_val(*tag);
      // A w:checked tag without a value means on, and one with a value overrides the default. The
      // default decides only when the tag is absent.
      checked = !v || reads_on(*v);
    }
    return LegacyFormField{LegacyFormField::CheckBox{std::move(name), checkbox_size(*box), checked}};
  }

  if (const auto list = xml_element_text(xml, "w:ddList")) {
    LegacyFormField::DropDown dd;
    dd.name = std::move(name);
    dd.entries = scan_list_entries(*list, "w:listEntry", FORM_FIELD_MAX_ENTRIES);
    std::optional<std::uint64_t> index;
    if (const auto v = val_of(*list, "w:result")) index = read_unsigned<std::uint64_t>(*v);
    // w:default is consulted only when w:result is missing or is not a readable number.
    if (!index) {
      if (const auto v = val_of(*list, "w:default")) index = read_unsigned<std::uint64_t>(*v);
    }
    // An index out of range selects entry 0 and does not fall back to the default: with 3 entries,
    // a result of 5 and a default of 1, the selection is 0. The comparison is made in 64 bits
    // before the cast, so the cast cannot cut off a large value.
    dd.selected = (index && *index < dd.entries.size()) ? static_cast<std::size_t>(*index) : 0;
    return LegacyFormField{std::move(dd)};
  }

  // The opening of the tag is enough to make this a text input. Without a complete element the
  // field is still returned, with max_length unset.
  if (xml.find("<w:textInput") != std::string_view::npos) {
    LegacyFormField::TextInput input;
    input.name = std::move(name);
    if (const auto element = xml_element_text(xml, "w:textInput")) {
      if (const auto v = val_of(*element, "w:maxLength")) input.max_length = read_unsigned<std::uint32_t>(*v);
    }
    return LegacyFormField{std::move(input)};
  }
  return std::nullopt;
}

std::string form_data_with_checked(std::string_view xml, bool checked) {
  // The off state is written out with the value 0 because the parser takes a missing w:checked
  // from w:default, which may be on.
  return with_child(xml, "w:checkBox", "w:checked", checked ? "<w:checked/>" : "<w:checked w:val=\"0\"/>", true);
}

std::string form_data_with_result(std::string_view xml, std::size_t index) {
  const auto list = xml_element_text(xml, "w:ddList");
  // with_child would open a self-closing list, so that case is returned unchanged here. The index
  // is not compared with the entries; the parser reads one that is out of range as 0.
  if (!list || list->ends_with("/>")) return std::string(xml);
  return with_child(xml, "w:ddList", "w:result", "<w:result w:val=\"" + std::to_string(index) + "\"/>", false);
}

}  // namespace tavix::word
