/*
 * Looks up the name of a control's kind by its variant index, and builds new controls whose prompt
 * depends on that kind.
 */
#include "word/doc/content_control.h"

namespace tavix::word {

// An alternative added to the variant needs its name at the same position in the array, or the
// index picks a wrong name.
std::string_view ControlKind::type_name() const { return kControlKindNames[v.index()]; }

ContentControl ContentControl::make(ControlKind kind) {
  ContentControl c;
  std::visit(
      [&c](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, ControlKind::RichText> || std::is_same_v<K, ControlKind::Text> ||
                      std::is_same_v<K, ControlKind::Gallery>) {
          c.placeholder_text = "Type here.";
        } else if constexpr (std::is_same_v<K, ControlKind::ComboBox> || std::is_same_v<K, ControlKind::DropDown>) {
          c.placeholder_text = "Pick an option.";
        } else if constexpr (std::is_same_v<K, ControlKind::Date>) {
          c.placeholder_text = "Pick a date.";
        }
      },
      kind.v);
  c.kind = std::move(kind);
  return c;
}

}  // namespace tavix::word
