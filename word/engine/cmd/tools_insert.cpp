// Insert commands of the tools family: a document property as a field, a
// signature line, an object given by a file path (its text), and a table
// filled from delimited text.
#include <array>

#include "word/doc/table.h"
#include "word/engine/detail/ribbon_text.h"
#include "word/engine/detail/tools_commands.h"
#include "word/engine/params.h"

namespace tavix::word::tools_cmd {

namespace {

struct DocProperty {
  // Must be lower case, because the requested name is lowered before it is compared.
  std::string_view name;
  // A pointer to member, so one table can choose the field of whichever document's core properties
  // is being read.
  std::string CoreProps::*value;
  std::string_view instruction;  // empty: "DOCPROPERTY " and the name
};

// Several names may share one property: "author" and "creator" both read creator, and "comments"
// and "description" both read description. To add a property, add a row here and raise the array
// size.
constexpr std::array<DocProperty, 8> kDocProperties{{
    {"title", &CoreProps::title, "TITLE"},
    {"author", &CoreProps::creator, "AUTHOR"},
    {"creator", &CoreProps::creator, "AUTHOR"},
    {"subject", &CoreProps::subject, ""},
    {"keywords", &CoreProps::keywords, ""},
    {"comments", &CoreProps::description, ""},
    {"description", &CoreProps::description, ""},
    {"category", &CoreProps::category, ""},
}};

constexpr std::string_view kSignatureLine = "X ______________________________";
constexpr std::string_view kSampleCsv = "A,B,C\n1,2,3\n4,5,6";
constexpr std::size_t kMaxColumns = TABLE_MAX_COLUMNS;

// Picks the candidate that occurs most often in the first line. The comparison is strict, so a tie
// goes to the earlier one, and a line with none of them gives a comma. "a;b;c,d" has two
// semicolons against one comma, so the semicolon wins.
char delimiter_of(std::string_view text) {
  const std::string_view first = text.substr(0, text.find('\n'));
  char best = ',';
  std::size_t best_count = 0;
  for (char c : {',', ';', '\t'}) {
    const auto n = static_cast<std::size_t>(std::count(first.begin(), first.end(), c));
    if (n > best_count) {
      best = c;
      best_count = n;
    }
  }
  return best;
}

}  // namespace

std::vector<std::vector<std::string>> parse_delimited_text(std::string_view text) {
  std::vector<std::vector<std::string>> records;
  const char delimiter = delimiter_of(text);
  std::vector<std::string> record;
  std::string field;
  // field_started tells a field that has begun from one that is merely empty. It stays set after a
  // closing quote, so a later quote in the same field is an ordinary character, and a final ""
  // still counts as a field.
  bool quoted = false, field_started = false;
  auto end_record = [&] {
    record.push_back(std::move(field));
    records.push_back(std::move(record));
    // A moved-from string or vector has an unspecified value, so both are cleared before they are
    // used again.
    record.clear();
    field.clear();
    field_started = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes, delimiters and line breaks are plain text. A doubled quote adds one quote
      // and skips its partner; a single one ends the quoted part. An unclosed quote runs to the
      // end of the text.
      if (c != '"') field += c;
      else if (i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
      else quoted = false;
      continue;
    }
    if (c == '"' && !field_started) {
      quoted = field_started = true;
    } else if (c == delimiter) {
      record.push_back(std::move(field));
      field.clear();
      field_started = false;
    } else if (c == '\n' || c == '\r') {
      // CR LF is taken as one line break. Without the skip, the LF would end a second record
      // holding one empty field.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      end_record();
    } else {
      field += c;
      field_started = true;
    }
  }
  // Emits a last line that has no line break. After a final line break all three conditions are
  // false, so no blank record is added. A record that ended in a delimiter still gets its empty
  // last field.
  if (field_started || !field.empty() || !record.empty()) end_record();
  return records;
}

// Call this after the insertion, with the position before it and the one after it. It does nothing
// when change tracking is off or the range is empty. The whole insertion shares one revision id,
// however many paragraphs it spans.
std::expected<void, SessionError> mark_tracked_insertion(Session& s, const Pos& start, const Pos& end) {
  if (!s.state().document.settings.track_changes || start == end) return {};
  const std::uint32_t revision = s.revision_id(RevisionKind::insert);
  const std::vector<IndexPath> paths = s.state().document.paragraphs_in_range(start, end);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    auto p = s.state().document.paragraph_at_or_err(start.story, paths[i]);
    if (!p) return std::unexpected(SessionError::from_edit(p.error()));
    Paragraph& para = **p;
    // The first paragraph is marked from start.off, the last up to end.off, and those between in
    // full. From offset 5 in one paragraph to offset 3 two paragraphs on, the ranges are 5 to the
    // end, the whole text, and 0 to 3.
    const std::uint64_t from = paths[i] == start.path ? start.off : 0;
    const std::uint64_t to = paths[i] == end.path ? end.off : para.text.size();
    auto marked = para.format_range(from, to, [revision](CharProps& c) { c.ins = revision; });
    if (!marked) return std::unexpected(SessionError::from_edit(marked.error()));
    // The last paragraph's mark lies beyond the end position and so is not part of the insertion.
    // Marking it would record a paragraph break that was not inserted.
    if (i + 1 < paths.size()) para.mark.mut().ins = revision;
    para.renew_rev();
  }
  return {};
}

CommandResult insert_doc_property(Session& s, const JsonValue& args) {
  const std::string name = unicode_lower(optional_text(args, "name").value_or("Title"));
  const DocProperty* property = nullptr;
  for (const DocProperty& p : kDocProperties) {
    if (p.name == name) property = &p;
  }
  // An unknown name is refused here, before the selection is deleted, so a bad request costs the
  // user no text.
  if (!property) return std::unexpected(SessionError::bad_params("unknown property"));
  InlineObject::Field field;
  // "Title" gives TITLE, while "subject", with no instruction of its own, gives "DOCPROPERTY
  // subject". The property's current value is stored beside it as the field's result.
  field.instr = property->instruction.empty() ? "DOCPROPERTY " + name : std::string(property->instruction);
  field.result = s.state().document.core.*property->value;
  // Taken before the deletion, while the caret still has its original surroundings, so the field
  // gets the formatting that applied there.
  const CharProps props = s.caret_char_props();
  auto pos = s.delete_selection();
  if (!pos) return std::unexpected(pos.error());
  auto after = s.state().document.insert_object(*pos, InlineObject(std::move(field)), props);
  if (!after) return std::unexpected(SessionError::from_edit(after.error()));
  if (auto r = mark_tracked_insertion(s, *pos, *after); !r) return std::unexpected(r.error());
  s.state().selection = Selection::collapsed_at(*after);
  return s.selection_value();
}

CommandResult insert_signature_line(Session& s, const JsonValue& args) {
  const std::string signer = optional_text(args, "signer").value_or("");
  const std::string title = optional_text(args, "title").value_or("");
  auto pos = s.delete_selection();
  if (!pos) return std::unexpected(pos.error());
  // Holds one to three paragraphs: the line itself, then the signer and the title when they are
  // not empty. Inserting them as one fragment gives a single start and end for the tracked change.
  Fragment lines;
  lines.blocks.emplace_back(Paragraph::from_text(kSignatureLine, CharProps{}));
  if (!signer.empty()) lines.blocks.emplace_back(Paragraph::from_text(signer, CharProps{}));
  if (!title.empty()) lines.blocks.emplace_back(Paragraph::from_text(title, CharProps{}));
  auto after = s.state().document.insert_fragment(*pos, lines);
  if (!after) return std::unexpected(SessionError::from_edit(after.error()));
  if (auto r = mark_tracked_insertion(s, *pos, *after); !r) return std::unexpected(r.error());
  s.state().selection = Selection::collapsed_at(*after);
  return s.selection_value();
}

CommandResult insert_object(Session& s, const JsonValue& args) {
  auto path = required_text(args, "path");
  if (!path) return std::unexpected(path.error());
  return s.execute("insert.textFromFile", JsonValue{{"path", *path}});
}

// The table is as wide as the longest record, up to the column limit, and has at least one row and
// one column. "a,b" followed by "c" gives two by two, with the last cell left as the table command
// made it.
CommandResult insert_spreadsheet(Session& s, const JsonValue& args) {
  const std::string csv = optional_text(args, "csv").value_or(std::string(kSampleCsv));
  const auto records = parse_delimited_text(csv);
  std::size_t cols = 1;
  for (const auto& r : records) cols = std::max(cols, r.size());
  cols = std::min(cols, kMaxColumns);
  const std::size_t rows = std::max<std::size_t>(records.size(), 1);
  auto inserted = s.execute("insert.table", JsonValue{{"rows", rows}, {"cols", cols}, {"style", "GridTable1Light"}});
  if (!inserted) return std::unexpected(inserted.error());
  // The table is found through the focus that insert.table leaves behind. If the focus is not in a
  // cell, no text is filled in and the call still succeeds.
  const Pos focus = s.state().selection.focus;
  if (auto cell = path_enclosing_cell(focus.path)) {
    auto table = s.state().document.table_at_or_err(focus.story, cell->table);
    if (!table) return std::unexpected(SessionError::from_edit(table.error()));
    // Both loops also stop at the table's real size, so fields beyond the column limit are dropped
    // and nothing is written outside a row.
    for (std::size_t j = 0; j < records.size() && j < (*table)->rows.size(); ++j) {
      Row& row = (*table)->rows[j];
      for (std::size_t k = 0; k < records[j].size() && k < row.cells.size(); ++k) {
        row.cells[k].blocks = BlockList{Block::shared(Paragraph::from_text(records[j][k], CharProps{}))};
      }
    }
  }
  return s.selection_value();
}

}  // namespace tavix::word::tools_cmd
