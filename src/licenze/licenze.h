// The open-source notices the program carries, and the small text routines
// that go with them.
//
// Two texts are data of the build (make_notices.cmake writes them from the
// copyright files of the Debian packages the program links, from the
// licences of the fonts it carries and from the Dear ImGui source): the
// component list, one line per component with four tab-separated fields
// (name, version, licence, source), and the notices
// text, where each component's section starts at a line "name version"
// right after a rule and runs to the next line beginning with eight "=".
//
// Texts for the user come in the interface language, chosen by `english`
// (this library sits below the translation table). Main thread only, except
// the pure text routines, which any thread may call.
#pragma once

#include <ctime>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::licenze {

// The texts of the build.
std::string_view component_list_text();
std::string_view notices_text();

struct Component {
  std::string name;
  std::string version;
  std::string rest;  // licence and source, still separated by their tab
  bool operator==(const Component&) const = default;
};

// One line of the component list: none without a tab (the empty last
// line). With one tab only, the rest repeats the version, and an empty
// version gives none.
std::optional<Component> split_component_line(std::string_view line);

// The licence expression of a component: the rest up to its tab.
std::string_view component_licence(const Component& component);

// The component list of the build, read once, in line order.
const std::vector<Component>& components();

// The section of `name` and `version` in `notices`: from its heading line
// to just before the next line of eight "=", or to the end; empty when
// missing.
std::string_view find_notice_in(std::string_view notices, std::string_view name, std::string_view version);
// The same over the build's notices text.
std::string_view find_notice(std::string_view name, std::string_view version);

// Where texts opened from the About window are written: a folder of this
// user's own (mode 0700) in the system's temporary folder, made when
// missing. A folder there that is a link, another user's, or open to others
// is refused: another local user could otherwise plant a link in place of
// the file or swap its content before the viewer reads it.
// The folder's path, or why it cannot be used.
std::expected<std::string, std::string> private_temp_folder(bool english);

// Writes `text` to `file_name` in `folder`, which must be a folder of this
// user's own that nobody else may enter (made when missing; checked as
// `private_temp_folder` checks its folder). An earlier file of that name is
// removed first, then the file is created exclusively without following
// links, so a link planted under that name is never written through. The
// file's path, or why it cannot be written; a half-written file is removed.
std::expected<std::string, std::string> write_private_file(const std::string& folder, std::string_view file_name,
                                                           std::string_view text, bool english);

// Writes `text` to `file_name` in the private folder, replacing an earlier
// file of that name (removed first, then created exclusively without
// following links), hands the path to `open` (the desktop's default
// program) and returns the status line: "Aperto {p}", or "Impossibile
// aprire {p}: {e}" when the folder or the file cannot be written. A file
// name that is not a plain name (empty, ".", "..", or with a "/") is
// refused the same way.
std::string open_text_in_viewer(std::string_view file_name, std::string_view text, bool english,
                                const std::function<void(const std::string& path)>& open);

// The local time as "HH:MM" (24 hours).
std::string clock_text(std::time_t now);
std::string clock_text();

// "{rows} righe · {cols} colonne", "{rows} righe (le prime) · …" when the
// preview was cut; English " rows · ", " rows (the first) · ", " columns".
std::string preview_summary_text(std::size_t rows, std::size_t columns, bool cut, bool english);

// Full Unicode lower case (ICU).
std::string lower_case(std::string_view text);

// The search of an in-cell list control's entries: true for an empty
// search, else when the lower-cased id or label contains the lower-cased
// search text.
bool filter_item_matches(std::string_view search, std::string_view id, std::string_view label);

// "d/m/yyyy" (day and month of one or two digits, ASCII digits only, blanks
// around trimmed) as "yyyy-mm-dd"; no calendar check; none otherwise.
std::optional<std::string> iso_date_from_text(std::string_view text);

}  // namespace tavix::licenze
