// The document queries and the whole-text edit of the file family: the
// inspection listings (blocks with their formatted runs, part stories,
// sections, cell texts, laid-out pages), one paragraph in full, the text of
// a story, the selection with its formatting, and replacing the body text.
#include "word/engine/detail/file_commands.h"

#include <chrono>

#include "word/engine/detail/format_commands.h"
#include "word/engine/detail/tables.h"
#include "word/engine/params.h"
#include "word/json/doc_json_records.h"
#include "word/json/doc_json_value.h"

namespace tavix::word::file_cmd {

namespace {

using Result = CommandResult;

// Answers questions about a document as JSON and, in document_set_text alone, replaces its body.
// document_inspect assembles most of the small listing helpers into one answer, while
// document_layout reports the pages and the caret box. The paragraph and text queries read a story
// argument that defaults to the body. Page figures come from the session's layout, the rest from
// the document state.
constexpr std::size_t kMaxBlocks = 2000;
constexpr std::size_t kMaxRuns = 50;

// Takes off one line feed only, so "a\n\n" becomes "a\n" and a last empty paragraph remains
// visible in the text.
std::string without_final_newline(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Serializes the whole paragraph to reuse its "objects" record. A failed serialization gives an
// empty array, so one paragraph can't make the listing fail.
JsonValue object_values(const Paragraph& p) {
  auto full = serialize_value(p);
  if (!full || !full->is_object() || !full->contains("objects")) return JsonValue::array();
  return (*full)["objects"];
}

}  // namespace

// Offsets are running sums of run lengths with an exclusive end: runs of 5, 3 and 4 with only the
// second formatted give one entry, start 5 and end 8.
JsonValue formatted_runs(const Paragraph& p) {
  JsonValue out = JsonValue::array();
  std::uint64_t at = 0;
  for (const Run& run : p.runs) {
    const std::uint64_t start = at;
    // Must come before the skip below, or the plain runs would be missing from later offsets.
    at += run.len;
    if (*run.props == CharProps{}) continue;
    // Plain runs have been skipped by now, so the limit counts formatted runs only.
    if (out.size() >= kMaxRuns) break;
    out.push_back(JsonValue{{"start", start}, {"end", at}, {"props", serialize_char_props_value(*run.props)}});
  }
  return out;
}

JsonValue section_listing(const Document& doc) {
  JsonValue out = JsonValue::array();
  for (const SectionBreak& b : doc.section_breaks()) {
    out.push_back(JsonValue{{"endBlock", b.last_block}, {"props", serialize_section_props_value(b.props)}});
  }
  return out;
}

JsonValue part_listing(const Document& doc) {
  JsonValue out = JsonValue::array();
  for (const auto& [id, part] : doc.parts) {
    std::string text;
    for (const auto& b : part.blocks) {
      // Only paragraphs add text; a table in a header or another part leaves no trace here.
      if (const Paragraph* p = b->para()) text += p->visible_text() + "\n";
    }
    out.push_back(JsonValue{{"id", id}, {"kind", std::string(part_kind_name(part.kind))}, {"text", without_final_newline(text)}});
  }
  return out;
}

JsonValue table_text(const Table& table) {
  JsonValue rows = JsonValue::array();
  for (const Row& row : table.rows) {
    JsonValue cells = JsonValue::array();
    // A row lists just its own cells, so the inner arrays may differ in length.
    for (const Cell& cell : row.cells) cells.push_back(cell_text(cell));
    rows.push_back(std::move(cells));
  }
  return rows;
}

JsonValue page_listing(const DocumentLayout& layout) {
  JsonValue out = JsonValue::array();
  for (const auto& page : layout.pages) {
    std::uint64_t lines = 0;
    for (const auto& item : page.items) {
      if (const auto* l = item.as<layout::LinesItem>()) lines += l->l1 - l->l0;
    }
    JsonValue v = JsonValue::object();
    v["number"] = page.number;
    v["w"] = page.width;
    v["h"] = page.height;
    v["section"] = page.section_index;
    v["lines"] = lines;
    v["firstBlock"] = page.first_block;
    v["header"] = page.header_part ? JsonValue(*page.header_part) : JsonValue();
    v["footer"] = page.footer_part ? JsonValue(*page.footer_part) : JsonValue();
    out.push_back(std::move(v));
  }
  return out;
}

Result document_inspect(Session& s, const JsonValue& args) {
  // Turning this off drops only the paragraphs' own text. Cell texts, part texts and the selection
  // text are still returned.
  const bool with_text = arg_bool(args, "text").value_or(true);
  const Document& doc = s.state().document;
  JsonValue blocks = JsonValue::array();
  // Blocks past the limit are left out without a mark, while the page, word and section figures
  // below still cover the whole document.
  for (std::size_t i = 0; i < doc.body.size() && i < kMaxBlocks; ++i) {
    const Block& b = *doc.body[i];
    JsonValue v = JsonValue::object();
    v["index"] = i;
    if (const Paragraph* p = b.para()) {
      v["type"] = "paragraph";
      v["style"] = p->props->style.value_or("Normal");
      // Measures the stored text, while "text" holds the visible text, so the two lengths need not
      // agree.
      v["len"] = p->text.size();
      if (with_text) v["text"] = p->visible_text();
      // A numbering with num 0 is treated as no list.
      if (p->props->numbering && p->props->numbering->num != 0) {
        v["list"] = JsonValue{{"num", p->props->numbering->num}, {"level", p->props->numbering->level}};
      }
      // Properties, runs and objects appear only when there is something to tell, so a missing key
      // means default or none.
      if (!(*p->props == ParaProps{})) v["props"] = serialize_para_props_value(*p->props);
      if (JsonValue runs = formatted_runs(*p); !runs.empty()) v["runs"] = std::move(runs);
      if (!p->objects.empty()) v["objects"] = object_values(*p);
      if (p->section) v["sectionBreak"] = true;
    } else if (const Table* t = b.table()) {
      v["type"] = "table";
      v["style"] = t->props.style ? JsonValue(*t->props.style) : JsonValue();
      v["rows"] = t->rows.size();
      v["cols"] = t->grid_columns();
      v["cells"] = table_text(*t);
    }
    blocks.push_back(std::move(v));
  }
  JsonValue selection = s.selection_value();
  selection["text"] = s.selection_text();
  const auto layout = s.layout();
  JsonValue v = JsonValue::object();
  v["blocks"] = std::move(blocks);
  v["parts"] = part_listing(doc);
  v["selection"] = std::move(selection);
  v["pages"] = layout->pages.size();
  v["words"] = doc.body_word_count();
  v["sections"] = section_listing(doc);
  v["comments"] = doc.comments.size();
  v["trackChanges"] = doc.settings.track_changes;
  v["properties"] = core_properties_value(doc);
  v["canUndo"] = !s.state().undo.empty();
  v["canRedo"] = !s.state().redo.empty();
  return v;
}

Result document_layout(Session& s, const JsonValue&) {
  const auto t0 = std::chrono::steady_clock::now();
  const auto layout = s.layout();
  // The time covers the layout call alone, not the building of the page listing.
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  JsonValue caret;
  if (auto box = layout->caret_box(s.state().selection.focus, s.state().pointer_page)) {
    // A box with width but no height is a caret lying flat, and reports height 0. Other carets are
    // at least 4 high, so 2.5 becomes 4. Without a caret box the answer holds null.
    const bool vertical = box->height <= 0 && box->width > 0;
    caret = JsonValue{{"page", box->page}, {"x", box->x}, {"y", box->y},
                      {"h", vertical ? 0.0f : std::max(4.0f, box->height)}};
  }
  JsonValue v = JsonValue::object();
  v["pages"] = page_listing(*layout);
  v["caret"] = std::move(caret);
  v["ms"] = ms;
  return v;
}

Result document_paragraph(Session& s, const JsonValue& args) {
  // Without a path the first block is meant. A path that leads to no paragraph, for example to a
  // table, ends in the error below.
  IndexPath path{0};
  if (const JsonValue& p = arg(args, "path"); !p.is_null()) {
    auto read = record_from_json_value<std::vector<std::uint32_t>>(p);
    if (!read) return std::unexpected(SessionError::bad_params(read.error()));
    path.assign(read->begin(), read->end());
  }
  auto story = parse_story_param(StoryRef::body(), args);
  if (!story) return std::unexpected(story.error());
  const Paragraph* para = s.state().document.paragraph_at_path(*story, path);
  if (!para) return std::unexpected(SessionError::bad_params("no paragraph there"));
  auto full = serialize_value(*para);
  if (!full) return std::unexpected(SessionError::failed(full.error()));
  JsonValue v = JsonValue::object();
  v["paragraph"] = std::move(*full);
  // The record above holds the paragraph's own properties; this adds the values resolved through
  // the style sheet, so a caller can tell set from inherited.
  v["resolved"] = serialize_resolved_para_value(s.state().document.styles->resolved_para_props(*para->props, nullptr));
  return v;
}

Result document_text(Session& s, const JsonValue& args) {
  auto story = parse_story_param(StoryRef::body(), args);
  if (!story) return std::unexpected(story.error());
  // A part that does not exist reads as empty text, not as an error.
  if (!story->is_body() && !s.state().document.parts.get().contains(story->part)) return JsonValue{{"text", ""}};
  // The story's text already leaves out the line feed after its last
  // paragraph: a trailing empty paragraph stays a final line feed.
  return JsonValue{{"text", s.state().document.story_text(*story)}};
}

Result document_selection(Session& s, const JsonValue&) {
  JsonValue v = s.selection_value();
  if (v.is_object()) {
    v["text"] = s.selection_text();
    v["format"] = format_cmd::formatting_state(s);
  }
  return v;
}

Result document_set_text(Session& s, const JsonValue& args) {
  auto text = required_text(args, "text");
  if (!text) return std::unexpected(text.error());
  Document plain = Document::from_plain_text(*text);
  // Only the body is taken from the temporary document; styles, settings and parts stay those of
  // the open one.
  s.state().document.body = std::move(plain.body);
  s.state().document.ensure_trailing_paragraph();
  // The old selection may point to blocks that are gone, so the caret moves to the start, and only
  // after the new body has its trailing paragraph.
  s.state().selection = Selection::collapsed_at(s.state().document.story_start(StoryRef::body()));
  return s.selection_value();
}

}  // namespace tavix::word::file_cmd
