// The field update: the SEQ and STYLEREF pass over the body, the results of
// the simple fields of the chosen stories, and DATE and TIME on open.
//
// Each paragraph's new results are computed first and then written with
// one mutable lookup; a paragraph without fields keeps its revision id.
#include <limits>
#include <memory>
#include <unordered_map>

#include "common/text/decimal.h"
#include "word/engine/detail/fields.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/detail/table_formula.h"
#include "word/engine/text_helpers.h"
#include "word/layout/fields.h"

namespace tavix::word {

namespace {

using FieldUpdates = std::vector<std::pair<std::size_t, std::string>>;  // (object index, result)

// The new results of a paragraph's unlocked fields, each that `new_result`
// gives one for.
template <class NewResult>
FieldUpdates unlocked_field_updates(const Paragraph& p, NewResult new_result) {
  // Each update keeps the object's index rather than a pointer, because the write goes through a
  // separate mutable lookup. A nullopt from new_result leaves the field's present text alone.
  FieldUpdates updates;
  for (std::size_t k = 0; k < p.objects.size(); ++k) {
    const auto* f = p.objects[k].as<InlineObject::Field>();
    if (!f || f->locked) continue;
    if (std::optional<std::string> result = new_result(*f)) updates.emplace_back(k, std::move(*result));
  }
  return updates;
}

// The body, then every part by id.
std::vector<StoryRef> body_and_parts(const Document& doc) {
  std::vector<StoryRef> stories{StoryRef::body()};
  for (const auto& entry : doc.parts) stories.push_back(StoryRef::of_part(entry.first));
  return stories;
}

// The indexes in updates must come from this same paragraph, with no object added or removed
// since. Empty updates return before the mutable lookup, so nothing is renewed for them.
std::expected<void, SessionError> fields_write_updates(Document& doc, StoryRef story, const IndexPath& path,
                                                       const FieldUpdates& updates) {
  if (updates.empty()) return {};
  auto p = doc.paragraph_at_or_err(story, path);
  if (!p) return std::unexpected(SessionError::from_edit(p.error()));
  for (const auto& [index, text] : updates) {
    if (index >= (*p)->objects.size()) continue;
    if (auto* f = (*p)->objects[index].as<InlineObject::Field>()) {
      f->result = text;
      f->dirty = false;
    }
  }
  (*p)->renew_rev();
  return {};
}

// A decimal number with an optional "+"; none for anything else or overflow.
std::uint32_t fields_saturating_inc(std::uint32_t v) {
  // Stays at the maximum instead of wrapping to 0, which would restart a numbering or make a
  // heading count look like a new one.
  return v == std::numeric_limits<std::uint32_t>::max() ? v : v + 1;
}

// The state of one SEQ name: value is the last number given, and mark is the heading count at
// which the \s switch last reset it. Both start at 0, so a field ahead of the first heading causes
// no reset.
struct SequenceCounter {
  std::uint32_t value = 0;
  std::uint32_t mark = 0;
};

using BookmarkPageMap = std::unordered_map<std::string, std::pair<std::uint32_t, NumFormat>>;

// Gives each bookmark name the page number and number format that PAGEREF shows.
BookmarkPageMap fields_bookmark_pages(Session& s) {
  BookmarkPageMap out;
  const std::vector<Bookmark> marks = s.state().document.bookmarks();
  // Without bookmarks no page is needed, so this returns before asking for the layout.
  if (marks.empty()) return out;
  std::vector<NumFormat> formats;
  for (const SectionBreak& b : s.state().document.section_breaks()) formats.push_back(b.props.page_num_format);
  const auto layout = s.layout();
  for (const Bookmark& b : marks) {
    // The first bookmark of a name wins, the same choice bookmark_text makes for REF.
    if (out.contains(b.name)) continue;
    // Stands when the layout has no place for the bookmark: page 1, in decimal.
    std::pair<std::uint32_t, NumFormat> entry{1, NumFormat::Decimal};
    if (const auto box = layout->locate_position(b.pos); box && box->page < layout->pages.size()) {
      const layout::LayoutPage& page = layout->pages[box->page];
      entry.first = page.number;
      entry.second = page.section_index < formats.size() ? formats[page.section_index] : NumFormat::Decimal;
    }
    out.emplace(b.name, entry);
  }
  return out;
}

// The bookmark name of REF and PAGEREF: the first argument, cut at a
// backslash, without surrounding double quotes.
std::string fields_bookmark_name(std::string_view instruction) {
  const FieldInstruction parsed = parse_field_instruction(instruction);
  if (parsed.args.empty()) return {};
  std::string_view name = parsed.args[0];
  // Without a backslash, find gives npos and substr keeps the whole name.
  name = name.substr(0, name.find('\\'));
  while (!name.empty() && name.front() == '"') name.remove_prefix(1);
  while (!name.empty() && name.back() == '"') name.remove_suffix(1);
  return std::string(name);
}

// Without a picture, five past two in the afternoon shows as 2:05 PM for a time, and 5 March 2024
// as 3/5/2024 for a date.
std::string fields_date_result(std::string_view instruction, bool time) {
  const std::optional<std::string> picture = date_picture_switch(instruction);
  return format_current_date_time(picture ? std::string_view(*picture) : (time ? "h:mm am/pm" : "M/d/yyyy"));
}

// Holds references only, so the session and the page map must outlive it; update_fields keeps the
// map as a local for the whole pass.
struct FieldUpdateContext {
  Session& session;
  const BookmarkPageMap& bookmark_pages;
};

// A formula field in a table cell: the evaluator's text, or "!" and its
// error; none outside a table.
std::optional<std::string> fields_formula_result(const Session& s, StoryRef story, const IndexPath& path,
                                                 std::string_view instr) {
  const auto cell = path_enclosing_cell(path);
  if (!cell) return std::nullopt;
  const Table* table = s.state().document.table_at_path(story, cell->table);
  if (!table) return std::nullopt;
  std::optional<std::string_view> language;
  // The document's own default language comes before the session's; with neither, the evaluator is
  // given none.
  if (const auto& lang = s.state().document.styles->default_chr.lang) language = *lang;
  else if (s.state().default_language) language = *s.state().default_language;
  auto result = formula_field_result(*table, &s.state().document, language, cell->row, cell->cell, instr);
  if (!result) return "!" + result.error().display();
  return std::move(*result);
}

// The new result of one simple field, or none when no rule applies.
std::optional<std::string> fields_new_result(FieldUpdateContext& ctx, StoryRef story, const IndexPath& path,
                                             const InlineObject::Field& field) {
  const std::string_view instr = field.instr;
  // Tested ahead of the keyword, since what follows the equals sign is a formula and not a field
  // type.
  if (trim_unicode_space(instr).starts_with("=")) return fields_formula_result(ctx.session, story, path, instr);
  const std::string type = layout::field_keyword(instr);
  const Document& doc = ctx.session.state().document;
  if (type == "REF") {
    // With \p the field keeps its present result, as only the bookmark's text is produced here.
    if (has_p_switch(instr)) return std::nullopt;
    return bookmark_text(doc, fields_bookmark_name(instr));
  }
  if (type == "PAGEREF") {
    if (has_p_switch(instr)) return std::nullopt;
    const auto it = ctx.bookmark_pages.find(fields_bookmark_name(instr));
    if (it == ctx.bookmark_pages.end()) return std::nullopt;
    // A number format named in the instruction wins over the format of the section that holds the
    // bookmark.
    return format_number(layout::field_number_format(instr).value_or(it->second.second), it->second.first);
  }
  if (type == "DATE" || type == "SAVEDATE" || type == "PRINTDATE" || type == "CREATEDATE")
    return fields_date_result(instr, false);
  if (type == "TIME") return fields_date_result(instr, true);
  if (type == "TITLE") return doc.core.title;
  if (type == "AUTHOR") return doc.core.creator;
  if (type == "NUMWORDS") return std::to_string(doc.body_word_count());
  return std::nullopt;
}

}  // namespace

// Goes through the body in document order, because heading counts and counters carry over from one
// paragraph to the next. Three plain SEQ Figure fields give 1, 2 and 3; then \c repeats 3, \r 7
// gives 7, and the next plain one gives 8.
std::expected<void, SessionError> update_sequence_fields(Session& s) {
  std::array<std::uint32_t, 9> headings{};
  std::unordered_map<std::string, SequenceCounter> counters;
  // Built at the first unlocked STYLEREF field and shared by later ones, so a body without any
  // never builds it.
  std::shared_ptr<const layout::StyleRefIndex> styleref;
  for (const IndexPath& path : s.state().document.paragraph_paths(StoryRef::body())) {
    const Paragraph* p = s.state().document.paragraph_at_path(StoryRef::body(), path);
    if (!p) continue;
    // Counted before the paragraph's own fields are read, so a SEQ field inside a heading already
    // belongs to that heading.
    if (const auto level = heading_level(*p)) headings[*level - 1] = fields_saturating_inc(headings[*level - 1]);
    FieldUpdates updates;
    for (std::size_t k = 0; k < p->objects.size(); ++k) {
      const auto* f = p->objects[k].as<InlineObject::Field>();
      // A locked SEQ field is passed over entirely and does not advance its counter.
      if (!f || f->locked) continue;
      const FieldInstruction parsed = parse_field_instruction(f->instr);
      if (parsed.field_type == "STYLEREF") {
        if (!styleref) styleref = std::make_shared<const layout::StyleRefIndex>(layout::build_styleref_index(s.state().document));
        const auto ordinal = styleref->paragraph_ordinal(path);
        if (!ordinal) continue;
        layout::StyleRefAnchor anchor;
        anchor.first = anchor.last = *ordinal;
        updates.emplace_back(k, layout::evaluate_styleref(*styleref, f->instr, anchor));
      } else if (parsed.field_type == "SEQ" && !parsed.args.empty()) {
        // Creates the counter at 0 on first use. The name is matched as written, so Figure and
        // figure count separately.
        SequenceCounter& counter = counters[parsed.args[0]];
        // With \s 1, the figures under the first heading run 1, 2 with mark at 1. After the second
        // heading headings[0] is 2, which differs from mark, so value drops to 0 and the next
        // figure is 1 again. Levels outside 1 to 9 are ignored, which keeps the index inside the
        // array.
        if (const auto level_text = parsed.switch_arg("s")) {
          if (const auto level = ascii::parse_unsigned<std::uint32_t>(*level_text); level && *level >= 1 && *level <= 9) {
            if (counter.mark != headings[*level - 1]) {
              counter.value = 0;
              counter.mark = headings[*level - 1];
            }
          }
        }
        const auto reset_text = parsed.switch_arg("r");
        const auto reset = reset_text ? ascii::parse_unsigned<std::uint32_t>(*reset_text) : std::nullopt;
        // \r sets the number outright and wins over \c, which repeats the last one. An \r argument
        // that is not a number counts as no reset.
        if (reset) counter.value = *reset;
        else if (!parsed.has_switch("c")) counter.value = fields_saturating_inc(counter.value);
        // \h writes an empty result, but the counter has already moved, so later fields still
        // count this one.
        updates.emplace_back(k, parsed.has_switch("h") ? std::string()
                                                       : format_number(layout::field_number_format(f->instr).value_or(
                                                                           NumFormat::Decimal),
                                                                       counter.value));
      }
    }
    if (auto w = fields_write_updates(s.state().document, StoryRef::body(), path, updates); !w) return w;
  }
  return {};
}

// The order of the steps matters: sequence numbers are written first, so bookmark text and pages
// are read after them, and the generated references come last, once the simple fields have their
// results.
std::expected<void, SessionError> Session::update_fields(bool all) {
  const bool body_pass = all || state().selection.focus.story.is_body();
  if (body_pass) {
    if (auto r = update_sequence_fields(*this); !r) return r;
  }
  // Taken once, before the loop below writes any result, and shared by all its stories.
  const BookmarkPageMap pages = fields_bookmark_pages(*this);
  FieldUpdateContext ctx{*this, pages};
  // Without all, only the story that holds the focus is updated; a focus outside the body also
  // skips the body passes before and after.
  const std::vector<StoryRef> stories = all ? body_and_parts(state().document) : std::vector<StoryRef>{state().selection.focus.story};
  for (const StoryRef story : stories) {
    for (const IndexPath& path : state().document.paragraph_paths(story)) {
      const Paragraph* p = state().document.paragraph_at_path(story, path);
      if (!p || p->objects.empty()) continue;
      const FieldUpdates updates = unlocked_field_updates(
          *p, [&](const InlineObject::Field& f) { return fields_new_result(ctx, story, path, f); });
      if (auto w = fields_write_updates(state().document, story, path, updates); !w) return w;
    }
  }
  if (body_pass) {
    if (auto r = update_generated_references(); !r) return r;
  }
  return {};
}

// Handles DATE and TIME alone and writes the results itself instead of through
// fields_write_updates. The dirty flag therefore stays as it was, and a paragraph whose lookup
// fails is passed over, as there is no error to return.
void refresh_date_time_fields(Document& doc) {
  for (const StoryRef story : body_and_parts(doc)) {
    for (const IndexPath& path : doc.paragraph_paths(story)) {
      const Paragraph* p = doc.paragraph_at_path(story, path);
      if (!p || p->objects.empty()) continue;
      const FieldUpdates updates = unlocked_field_updates(*p, [](const InlineObject::Field& f) {
        const std::string type = layout::field_keyword(f.instr);
        if (type != "DATE" && type != "TIME") return std::optional<std::string>();
        return std::optional<std::string>(fields_date_result(f.instr, type == "TIME"));
      });
      // Leaves the revision ids of paragraphs without such a field untouched.
      if (updates.empty()) continue;
      auto m = doc.paragraph_at_or_err(story, path);
      if (!m) continue;
      for (const auto& [index, text] : updates)
        if (auto* f = index < (*m)->objects.size() ? (*m)->objects[index].as<InlineObject::Field>() : nullptr)
          f->result = text;
      (*m)->renew_rev();
    }
  }
}

}  // namespace tavix::word
