// Legacy form fields (check box, drop-down list, text input) of older Word
// documents, read from the `w:ffData` markup a field keeps in its `form`.
//
// The scanning is textual: it looks for tag names with their "w:" prefix and
// for quote characters, and builds no tree. Every scan is linear in the
// text, and a drop-down keeps at most 64 entries, so any input costs
// bounded work and memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavix::word {

inline constexpr std::size_t FORM_FIELD_MAX_ENTRIES = 64;

struct LegacyFormField {
  struct CheckBox {
    std::string name;
    std::optional<float> size;  // points
    bool checked = false;
    friend bool operator==(const CheckBox&, const CheckBox&) = default;
  };
  struct DropDown {
    std::string name;
    std::vector<std::string> entries;  // at most 64
    std::size_t selected = 0;          // an index into entries (0 when empty)
    friend bool operator==(const DropDown&, const DropDown&) = default;
  };
  struct TextInput {
    std::string name;
    std::optional<std::uint32_t> max_length;
    friend bool operator==(const TextInput&, const TextInput&) = default;
  };

  std::variant<CheckBox, DropDown, TextInput> v;
  friend bool operator==(const LegacyFormField&, const LegacyFormField&) = default;
};

// The form field the data describes, tried as check box, drop-down, then
// text input; none when it is none of them.
std::optional<LegacyFormField> parse_legacy_form_field(std::string_view xml);

// Filling in: the form data with the check box's `w:checked` set to the state; the data
// unchanged when it holds no check box.
std::string form_data_with_checked(std::string_view xml, bool checked);
// The form data with the drop-down's `w:result` set to the index; the data
// unchanged when it holds no drop-down list.
std::string form_data_with_result(std::string_view xml, std::size_t index);

// The first start tag of the element, "<" through ">"; an element whose name
// merely begins with `name` is passed over.
std::optional<std::string_view> xml_find_start_tag(std::string_view xml, std::string_view name);

// The tag's "w:val" value, in single or double quotes, with the five
// entities replaced ("&amp;" last).
std::optional<std::string> xml_attr_val(std::string_view tag);
inline std::optional<std::string> form_field_attr_val(std::string_view tag) { return xml_attr_val(tag); }

// The element from its start tag through its end tag, or the start tag alone
// when it closes itself.
std::optional<std::string_view> xml_element_text(std::string_view xml, std::string_view name);

// The "w:val" values of the element's start tags in order, tags without one
// skipped, at most `max_count`.
std::vector<std::string> xml_collect_attr_vals(std::string_view xml, std::string_view name, std::size_t max_count);
inline std::vector<std::string> scan_list_entries(std::string_view xml, std::string_view name, std::size_t max_count) {
  return xml_collect_attr_vals(xml, name, max_count);
}

}  // namespace tavix::word
