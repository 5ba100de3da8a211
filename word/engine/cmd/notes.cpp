// The notes and captions family: the table of contents, footnotes and
// endnotes, captions and the field update.
#include <algorithm>
#include <array>

#include "word/engine/command.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/toc.h"

namespace tavix::word {

namespace {

constexpr std::string_view kTocLocation = "References › Table of Contents";

std::optional<TabLeader> notes_toc_leader(const JsonValue& args) {
  const std::optional<std::string> name = optional_text(args, "tabLeader");
  if (name == "none") return TabLeader::None;
  if (name == "hyphen") return TabLeader::Hyphen;
  if (name == "underscore") return TabLeader::Underscore;
  if (name == "middleDot") return TabLeader::MiddleDot;
  return TabLeader::Dot;
}

CommandResult references_toc(Session& s, const JsonValue& args) {
  const TocStyleTabs tabs = collect_toc_style_tabs(s);
  if (auto r = adopt_complex_toc(s); !r) return std::unexpected(r.error());
  const auto range = find_toc_range(s.document.body);
  const bool update_only = !args.is_object() || args.empty();
  if (range && update_only) {
    if (auto r = build_toc(s, std::nullopt, tabs); !r) return std::unexpected(r.error());
    return s.selection_value();
  }
  Pos at;
  if (range) {
    for (std::uint32_t i = range->second + 1; i-- > range->first;)
      if (auto r = s.document.remove_block(StoryRef::body(), {i}); !r)
        return std::unexpected(SessionError::from_edit(r.error()));
    if (auto r = s.document.insert_block(StoryRef::body(), {range->first}, Block(Paragraph())); !r)
      return std::unexpected(SessionError::from_edit(r.error()));
    at = Pos{StoryRef::body(), {range->first}, 0};
    s.selection = Selection::collapsed_at(at);
  } else {
    auto deleted = s.delete_selection();
    if (!deleted) return std::unexpected(deleted.error());
    at = *deleted;
  }
  const JsonValue& title_arg = arg(args, "title");
  const std::string title = title_arg.is_string() ? title_arg.get<std::string>() : std::string("Contents");
  if (!at.story.is_body() || at.path.empty() || at.path.size() > 3)
    return std::unexpected(SessionError::failed("a table of contents goes in the main text"));

  Paragraph heading = Paragraph::with_style(Paragraph::from_text(title, CharProps{}), "TOCHeading");
  InlineObject::Field field;
  field.instr = toc_instruction_from_args(args);
  if (auto r = heading.insert_object(heading.text.size(), field, CharProps{}); !r)
    return std::unexpected(SessionError::from_edit(r.error()));

  std::uint32_t index = at.path[0];
  const Paragraph* here = s.document.paragraph_at(Pos{StoryRef::body(), {index}, 0});
  if (here && here->text.empty()) {
    if (range)
      if (auto r = s.document.remove_block(StoryRef::body(), {index}); !r)
        return std::unexpected(SessionError::from_edit(r.error()));
  } else if (here) {
    if (auto r = s.document.split_paragraph(at); !r) return std::unexpected(SessionError::from_edit(r.error()));
    ++index;
  }
  if (auto r = s.document.insert_block(StoryRef::body(), {index}, Block(std::move(heading))); !r)
    return std::unexpected(SessionError::from_edit(r.error()));
  if (auto r = build_toc(s, notes_toc_leader(args), tabs); !r) return std::unexpected(r.error());
  s.revalidate();
  return s.selection_value();
}

CommandResult references_update_toc(Session& s, const JsonValue&) {
  if (auto r = refresh_toc(s); !r) return std::unexpected(r.error());
  return s.selection_value();
}

CommandResult references_remove_toc(Session& s, const JsonValue&) {
  if (const auto range = find_toc_range(s.document.body)) {
    for (std::uint32_t i = range->second + 1; i-- > range->first;)
      if (auto r = s.document.remove_block(StoryRef::body(), {i}); !r)
        return std::unexpected(SessionError::from_edit(r.error()));
    s.revalidate();
  }
  return s.selection_value();
}

CommandResult references_add_text(Session& s, const JsonValue& args) {
  const std::uint64_t level = std::min<std::uint64_t>(count_value(arg(args, "level")).value_or(0), 9);
  const auto outline = static_cast<std::uint8_t>(level == 0 ? 9 : level - 1);
  return s.for_each_selected_paragraph([outline](ParaProps& p) { p.outline_level = outline; });
}

CommandResult references_update_fields(Session& s, const JsonValue& args) {
  if (auto r = s.update_fields(arg_true(args, "all")); !r) return std::unexpected(r.error());
  if (auto r = s.clear_selected_field_codes(); !r) return std::unexpected(r.error());
  return s.selection_value();
}

}  // namespace

void register_note_commands(std::vector<CommandSpec>& out) {
  const std::array<CommandSpec, 5> records{{
      {"references.toc", "Table of Contents", kTocLocation, "",
       R"({"levels"?: 1-9, "title"?: string, "pageNumbers"?: bool, "rightAlign"?: bool, "tabLeader"?: "dot|hyphen|underscore|none", "hyperlinks"?: bool, "headingStyles"?: bool, "outlineLevels"?: bool, "tcFields"?: bool, "styleLevels"?: {style name: 1-9}} (replaces an existing table; {} updates it))",
       nullptr, references_toc, true},
      {"references.updateToc", "Update Table", kTocLocation, "", "{}", nullptr, references_update_toc, true},
      {"references.removeToc", "Remove Table of Contents", kTocLocation, "", "{}", nullptr, references_remove_toc,
       true},
      {"references.addText", "Add Text", kTocLocation, "", R"({"level": 0 (do not show) | 1-9})", nullptr,
       references_add_text, true},
      {"references.updateFields", "Update Field", "References", "F9",
       R"({"all"?: bool (the body and every header, footer, note and text box, wherever the caret is; default: the story the caret is in)})",
       nullptr, references_update_fields, true},
  }};
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
