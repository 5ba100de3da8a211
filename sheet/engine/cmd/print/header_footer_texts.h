// Header and footer texts as the user edits them: the friendlier field
// names ("&[Page]") turned into codes, a text split into its three sections
// and joined again, and `pageLayout.headerFooter`, which sets whole texts or
// one section of one of them. Stored texts keep at most 255 characters.
#pragma once

#include <string>
#include <string_view>

#include "sheet/engine/command.h"

namespace tavix {

struct HeaderFooterSections {
  std::string left, center, right;
  friend bool operator==(const HeaderFooterSections&, const HeaderFooterSections&) = default;
};

std::string convert_header_field_names(std::string_view text);
HeaderFooterSections split_header_sections(std::string_view text);
std::string join_header_sections(const HeaderFooterSections& sections);

CommandResult header_footer_command(EngineState& state, const JsonValue& params);
CommandRecord header_footer_record();

}  // namespace tavix
