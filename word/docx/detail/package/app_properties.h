// The extended properties (docProps/app.xml) a document carries from the
// file it was opened from and writes again, as "name TAB value" lines under
// "pennavelo:app.kept": those the model has no field of its own for.
#pragma once

#include <algorithm>
#include <iterator>
#include <string_view>

namespace tavix::docx_detail {

inline constexpr std::string_view kKeptAppProperties[] = {
    "Template", "Manager", "Company", "HyperlinkBase", "ScaleCrop", "LinksUpToDate", "SharedDoc", "HyperlinksChanged"};

inline bool is_kept_app_property(std::string_view name) {
  return std::find(std::begin(kKeptAppProperties), std::end(kKeptAppProperties), name) != std::end(kKeptAppProperties);
}

// The kept properties that name people: a document that asks for its
// personal information to be removed saves neither.
inline bool is_personal_app_property(std::string_view name) { return name == "Manager" || name == "Company"; }

}  // namespace tavix::docx_detail
