// The starting states of the reference dialogs (table of contents, index,
// Mark Entry, cross-reference) and of the templates dialog, read from the
// open document so that reopening a dialog shows the options in force.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/engine/session.h"

namespace tavix::word::ui {

struct TocDialog {
  std::string tab_leader = "dot";
  std::vector<std::pair<std::string, std::uint8_t>> style_levels;  // (style name, level; 0 not listed)
  bool page_numbers = true;
  bool right_align = true;
  bool hyperlinks = true;
  bool heading_styles = true;
  bool outline_levels = true;
  bool tc_fields = false;
  std::uint8_t levels = 3;
  friend bool operator==(const TocDialog&, const TocDialog&) = default;
};

struct IndexDialog {
  std::string entry_layout = "indented";
  std::string tab_leader = "dot";
  std::uint32_t columns = 2;
  bool right_align = false;
  bool headings = true;
  friend bool operator==(const IndexDialog&, const IndexDialog&) = default;
};

struct MarkEntryDialog {
  std::string main_entry;
  std::string subentry;
  std::string option = "page";
  std::string cross_reference;
  std::string bookmark;
  std::vector<std::string> bookmarks;
  std::string note;
  std::uint32_t count = 0;
  friend bool operator==(const MarkEntryDialog&, const MarkEntryDialog&) = default;
};

struct CrossReferenceDialog {
  std::optional<std::size_t> selected;
  std::string kind;
  std::string show = "text";
  std::vector<std::string> targets;
  friend bool operator==(const CrossReferenceDialog&, const CrossReferenceDialog&) = default;
};

struct TemplatesDialog {
  std::string template_path;
  std::string template_before;
  std::string note;
  bool link_styles = false;
  bool link_styles_before = false;
  friend bool operator==(const TemplatesDialog&, const TemplatesDialog&) = default;
};

// The parsed instruction of a field item whose type word is exactly `type`
// ("TOC" or "INDEX"); a TOC with "\c" (a table of figures) does not match.
std::optional<FieldInstruction> find_field(std::string_view type, const InlineObject& item);
// The first such field among the top-level paragraphs of the body.
std::optional<FieldInstruction> find_body_field(const Document& doc, std::string_view type);

TocDialog toc_dialog_state(const Session& s);
IndexDialog index_dialog_state(const Session& s);
MarkEntryDialog mark_entry_dialog_state(const Session& s);
CrossReferenceDialog cross_reference_dialog_state(const Session& s, std::string_view kind);
// Also forgets the template file the file dialog picked.
TemplatesDialog templates_dialog_state(const Session& s, std::optional<std::string>& picked_template);

}  // namespace tavix::word::ui
