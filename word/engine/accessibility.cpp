// The accessibility checker: one walk over the body's paragraphs with the
// object, heading, link, contrast and blank-paragraph rules, then the
// tables it met and the document title (word/engine/detail/accessibility.h).
#include "word/engine/detail/accessibility.h"

#include <algorithm>
#include <cmath>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "common/text/decimal.h"
#include "word/doc/drawing.h"
#include "word/doc/freeform.h"
#include "word/doc/text_filters.h"
#include "word/engine/command_orderings.h"
#include "word/engine/params.h"

namespace tavix::word {

namespace {

// Collects accessibility issues as JSON objects with a kind, a rule and a message, most of them
// with a path, a position and a suggested fix. A rule builds one with `access_issue`, ties it to
// its place with `access_place` and hands it to `access_add`, which appends in walk order until
// the cap is reached. `check_accessibility` carries three pieces of state from paragraph to
// paragraph: the tables met, the current run of blank paragraphs and the last heading level.
// `accessibility_issues` then sorts the result and shortens it, and `file_accessibility` wraps it
// as the command's answer.
constexpr std::size_t kMaxAccessibilityIssues = 1000;

bool access_blank(std::string_view text) { return trim_whitespace(text).empty(); }

void access_add(JsonValue& issues, JsonValue issue) {
  // A full list drops further issues silently, so rules that run later lose theirs first.
  if (issues.size() < kMaxAccessibilityIssues) issues.push_back(std::move(issue));
}

JsonValue access_issue(std::string_view kind, std::string_view rule, std::string issue) {
  return JsonValue{{"kind", kind}, {"rule", rule}, {"issue", std::move(issue)}};
}

// `where` and `pos` are separate because they can differ: a table issue names the table's path but
// puts its position inside a cell.
void access_place(JsonValue& issue, const IndexPath& where, const Pos& pos) {
  JsonValue path = JsonValue::array();
  for (std::uint32_t i : where) path.push_back(i);
  issue["where"] = std::move(path);
  issue["pos"] = pos_to_json(pos);
}

std::string access_ratio_text(double ratio) { return ascii::fixed_decimal_text(ratio, 1); }

// A block that is not a paragraph, such as a nested table, is never blank, so a cell holding one
// counts as filled.
bool paragraph_blank(const Block& b) {
  const Paragraph* p = b.para();
  return p && access_blank(p->visible_text());
}

// A cell without blocks is blank, since `all_of` holds for an empty list; a null block makes the
// cell count as filled.
bool cell_blank(const Cell& c) {
  return std::all_of(c.blocks.begin(), c.blocks.end(),
                     [](const SharedBlock& b) { return b && paragraph_blank(*b); });
}

// An object of the object rules: its kind name, or none to pass it over.
struct AccessObject {
  std::string what;
  // Borrowed from the inspected object, so it is valid only as long as that paragraph.
  // `access_object` sets it in whatever it returns.
  const Float* anchor = nullptr;
  std::string alt;
  bool chart = false;
  // Set only for a shape that has its own text, whose content can stand in for alternative text.
  std::optional<std::uint32_t> story;
};

std::optional<AccessObject> access_object(const InlineObject& o) {
  AccessObject a;
  if (const auto* img = o.as<InlineObject::Image>()) {
    a = {img->ole ? "object" : "picture", &img->float_, img->alt};
  } else if (const auto* g = o.as<InlineObject::Graphic>()) {
    a = {"chart", &g->float_, g->alt, true};
  } else if (const auto* sh = o.as<InlineObject::Shape>()) {
    // Ink is passed over entirely, for the floating rule as well as for alternative text.
    if (sh->freeform && sh->freeform->ink) return std::nullopt;
    a = {sh->story ? "textBox" : "shape", &sh->float_, sh->float_.alt.text, false, sh->story};
  } else if (const auto* gr = o.as<InlineObject::Group>()) {
    a = {"group", &gr->float_, gr->float_.alt.text};
  } else {
    return std::nullopt;
  }
  // Decorative and hidden objects leave here, so neither object rule sees them.
  if (o.is_decorative() || a.anchor->hidden) return std::nullopt;
  // Matters for pictures and charts, which have an `alt` of their own; shapes and groups took the
  // anchor's text above.
  if (a.alt.empty()) a.alt = a.anchor->alt.text;
  return a;
}

// A table counts as content even with empty cells, while a paragraph needs visible text. A story
// that can't be found has none, so its text box still needs alternative text.
bool story_has_content(const Document& doc, std::uint32_t part) {
  const BlockList* blocks = doc.story(StoryRef::of_part(part));
  if (!blocks) return false;
  for (const SharedBlock& b : *blocks) {
    if (!b) continue;
    if (b->table() || (b->para() && !access_blank(b->para()->visible_text()))) return true;
  }
  return false;
}

void object_rules(const Document& doc, const IndexPath& path, const Paragraph& p, JsonValue& issues) {
  const std::vector<std::size_t> offsets = p.object_offsets();
  // The nth offset belongs to the nth object; stopping at the shorter list keeps both lookups in
  // range.
  for (std::size_t n = 0; n < offsets.size() && n < p.objects.size(); ++n) {
    const std::optional<AccessObject> a = access_object(p.objects[n]);
    if (!a) continue;
    const Pos at{StoryRef::body(), path, offsets[n]};
    const auto place = [&](JsonValue issue) {
      issue["what"] = a->what;
      access_place(issue, path, at);
      issue["select"] = JsonValue{{"anchor", pos_to_json(at)}, {"focus", pos_to_json(Pos{at.story, at.path, at.off + 3})}};
      return issue;
    };
    // A text box with content can be read through that content, so it is excused from alternative
    // text, though not from the floating rule below.
    const bool exempt = a->story && story_has_content(doc, *a->story);
    // Either a description or a title is enough; the issue needs both to be blank.
    if (!exempt && access_blank(a->alt) && access_blank(a->anchor->alt.title)) {
      JsonValue issue = place(access_issue(
          "error", "altText", a->chart ? "Chart or diagram has no alternative text" : "Missing alternative text"));
      issue["fix"] = "Describe it in the Alt Text pane (object.altText), or mark it decorative";
      issue["action"] = JsonValue{{"label", "Mark as decorative"}, {"command", "object.altText"},
                                  {"params", JsonValue{{"decorative", true}}}};
      access_add(issues, std::move(issue));
    }
    // Independent of the check above: one floating picture without a description yields two
    // issues.
    if (a->anchor->wrap != WrapKind::Inline) {
      JsonValue issue =
          place(access_issue("tip", "floating", "Object isn't in line with text, so its reading order is unclear"));
      issue["fix"] = "Place it in line with text (Layout › Wrap Text)";
      if (!a->chart) {
        issue["action"] = JsonValue{{"label", "In Line with Text"}, {"command", "arrange.wrap"},
                                    {"params", JsonValue{{"wrap", "inline"}}}};
      }
      access_add(issues, std::move(issue));
    }
  }
}

// One or two blank paragraphs pass. A longer run gives a single issue at its first paragraph: five
// in a row report "5 empty paragraphs in a row" once.
void report_blank_paragraphs(JsonValue& issues, const std::vector<IndexPath>& run) {
  if (run.size() < 3) return;
  JsonValue issue = access_issue("tip", "blankParagraphs", std::to_string(run.size()) + " empty paragraphs in a row");
  access_place(issue, run.front(), Pos{StoryRef::body(), run.front(), 0});
  issue["fix"] = "Use Space Before/After (Layout › Paragraph) or a page break instead of empty paragraphs";
  access_add(issues, std::move(issue));
}

// Turns an 8-bit sRGB value into linear light between 0 and 1, with a straight segment near black
// and a power curve above it.
double channel(std::uint8_t c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Relative luminance: the weights add up to 1, so black gives 0 and white gives 1.
double luminance(const Rgb& c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b); }

void contrast_rule(const Document& doc, const IndexPath& path, const Paragraph& p, JsonValue& issues) {
  Rgb backdrop{0xFF, 0xFF, 0xFF};
  if (doc.settings.page_color) backdrop = *doc.settings.page_color;
  // The last three steps of a path inside a table are row, cell and block. For {5, 2, 0, 1} the
  // table is at {5}, the row is 2 and the cell 0. Only the innermost cell is looked at; a missing
  // table or an index out of range leaves the page colour as backdrop.
  if (path.size() >= 4) {
    const IndexPath table_path(path.begin(), path.end() - 3);
    const Table* t = doc.table_at_path(StoryRef::body(), table_path);
    const std::uint32_t row = path[path.size() - 3], cell = path[path.size() - 2];
    if (t && row < t->rows.size() && cell < t->rows[row].cells.size()) {
      const auto& shade = t->rows[row].cells[cell].props->shading;
      if (shade && !shade->is_auto) backdrop = shade->rgb;
    }
  }
  const StyleSheet& styles = *doc.styles;
  const ResolvedPara para = styles.resolved_para_props(*p.props, nullptr);
  std::uint64_t start = 0;
  for (const Run& run : p.runs) {
    // Run lengths are added up to find each run's text; the clamp keeps `start` within the text,
    // without which `substr` could throw.
    const std::uint64_t end = std::min<std::uint64_t>(start + run.len, p.text.size());
    const std::string_view text = std::string_view(p.text).substr(start, end - start);
    // Must come before the `continue` statements, or a skipped run would shift the text of those
    // after it.
    start = end;
    if (access_blank(text) || run.props->hidden.value_or(false)) continue;
    const ResolvedChar c = styles.resolved_char_props(p.props->style, nullptr, *run.props);
    // An automatic colour has no fixed value to measure.
    if (c.color.is_auto) continue;
    // The nearest background wins: character shading, then highlight, paragraph shading, and last
    // the cell or page.
    const Rgb back = c.shading ? *c.shading : c.highlight ? *c.highlight : para.shading ? *para.shading : backdrop;
    const double a = luminance(c.color.rgb), b = luminance(back);
    // Lighter over darker, whichever is the text, so the ratio runs from 1 to 21. Grey 0x99 on
    // white has luminance of about 0.319, giving 1.05 / 0.369, or about 2.85.
    const double ratio = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
    const bool large = c.size >= 18 || (c.bold && c.size >= 14);
    const double needed = large ? 3.0 : 4.5;
    if (ratio >= needed) continue;
    // Large text fails only below 3 and so is always a warning; a tip means smaller text between 3
    // and 4.5.
    JsonValue issue = access_issue(ratio < 3 ? "warning" : "tip", "contrast",
                                   "Text is hard to read: contrast " + access_ratio_text(ratio) + ":1, " +
                                       (large ? "3" : "4.5") + ":1 needed");
    access_place(issue, path, Pos{StoryRef::body(), path, 0});
    issue["fix"] = "Use a darker or lighter text colour, or change the shading behind it";
    access_add(issues, std::move(issue));
    // One contrast issue per paragraph is enough, and it points at the paragraph's start,
    // whichever run failed.
    return;
  }
}

std::string lower_visible(const Paragraph& p) {
  std::string out;
  const std::string text = p.visible_text();
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower()
      .toUTF8String(out);
  return out;
}

}  // namespace

void check_table_accessibility(JsonValue& issues, const IndexPath& path, const Table& t) {
  const auto table_issue = [&](std::string_view kind, std::string_view rule, std::string text, std::string fix,
                               std::uint32_t row, std::uint32_t cell) {
    JsonValue issue = access_issue(kind, rule, std::move(text));
    IndexPath at = path;
    // The position is the start of the cell's first block: row 2, cell 0 of the table at {5}
    // becomes {5, 2, 0, 0}.
    at.insert(at.end(), {row, cell, 0});
    access_place(issue, path, Pos{StoryRef::body(), at, 0});
    issue["fix"] = std::move(fix);
    return issue;
  };
  const auto blank_text = [](const std::optional<std::string>& s) { return !s || access_blank(*s); };
  if (blank_text(t.props.caption) && blank_text(t.props.description)) {
    access_add(issues, table_issue("warning", "tableAltText", "Table has no alternative text",
                                   "Give it a title or description (table.altText)", 0, 0));
  }
  // A table of one row has nothing below it for a header to describe.
  if (t.rows.size() >= 2 && !t.rows[0].props.header) {
    JsonValue issue = table_issue("warning", "tableHeader", "Table has no header row",
                                  "Repeat the first row as a header row (table.repeatHeader)", 0, 0);
    issue["action"] = JsonValue{{"label", "Repeat Header Rows"}, {"command", "table.repeatHeader"},
                                {"params", JsonValue{{"value", true}}}};
    access_add(issues, std::move(issue));
  }
  if (t.rows.empty()) return;
  bool any_content = false;
  std::size_t columns = 0;
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    columns = std::max(columns, t.rows[r].cells.size());
    for (const Cell& c : t.rows[r].cells) any_content = any_content || !cell_blank(c);
  }
  // A wholly blank table gets no row or column issues, since each of them would be reported; nor
  // does a table of one row.
  if (t.rows.size() >= 2 && any_content) {
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      const auto& cells = t.rows[r].cells;
      if (std::all_of(cells.begin(), cells.end(), cell_blank)) {
        access_add(issues, table_issue("warning", "blankRow",
                                       "Row " + std::to_string(r + 1) + " of a table is empty: it looks like spacing",
                                       "Delete the row and use cell margins or spacing instead",
                                       static_cast<std::uint32_t>(r), 0));
      }
    }
    if (columns >= 2) {
      // `columns` is the widest row's cell count, and k counts cells within a row, so a spanning
      // cell counts once. At most 63 columns are examined.
      for (std::size_t k = 0; k < std::min<std::size_t>(columns, 63); ++k) {
        bool blank = true;
        for (std::size_t r = 0; r < t.rows.size() && blank; ++r) {
          // A row too short to have cell k says nothing about the column; the first filled cell
          // settles it.
          if (k < t.rows[r].cells.size() && !cell_blank(t.rows[r].cells[k])) blank = false;
        }
        if (blank) {
          access_add(issues, table_issue("warning", "blankColumn",
                                         "Column " + std::to_string(k + 1) +
                                             " of a table is empty: it looks like spacing",
                                         "Delete the column and use cell margins instead", 0,
                                         static_cast<std::uint32_t>(k)));
        }
      }
    }
  }
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    for (const Cell& c : t.rows[r].cells) {
      // One issue covers the whole table. The return ends the function, so a rule added after this
      // loop would be skipped for tables with merged cells.
      if (c.span() > 1 || c.props->vmerge != VMerge::None) {
        access_add(issues, table_issue("tip", "mergedCells",
                                       "Table has merged cells, which screen readers can lose track of",
                                       "Split the merged cells (Table Layout › Merge)", 0, 0));
        return;
      }
    }
  }
}

void check_accessibility(const Document& doc, JsonValue& issues) {
  std::vector<IndexPath> tables;
  std::vector<IndexPath> run;
  std::optional<std::uint32_t> last_level;
  const StoryRef body = StoryRef::body();
  for (const IndexPath& path : doc.paragraph_paths(body)) {
    const Paragraph* p = doc.paragraph_at_path(body, path);
    if (!p) continue;
    // 1
    if (path.size() >= 4) {
      // Cutting off row, cell and block leaves the table's path. Each paragraph in a table yields
      // the same one, so it is kept only once, in the order first met.
      IndexPath table(path.begin(), path.end() - 3);
      if (std::find(tables.begin(), tables.end(), table) == tables.end()) tables.push_back(std::move(table));
    }
    // 2
    object_rules(doc, path, *p, issues);
    // 3
    const bool top = path.size() == 1;
    // The stored text decides here, not the visible text, and a paragraph carrying a section is
    // not blank.
    const bool blank = access_blank(p->text) && !p->section;
    // The run holds only top-level paths, so the first index is the whole position. Blanks at 3
    // and 4 join; blanks at 3 and 5 do not.
    const bool follows = !run.empty() && path[0] == run.back()[0] + 1;
    if (top && blank && (run.empty() || follows)) {
      run.push_back(path);
    } else {
      report_blank_paragraphs(issues, run);
      run.clear();
      // A blank paragraph that doesn't follow the last one closes that run and starts its own.
      if (top && blank) run.push_back(path);
    }
    // 4
    const ResolvedPara para = doc.styles->resolved_para_props(*p->props, nullptr);
    // Levels 0 to 8 are Heading 1 to 9, hence the + 1 in the message; 9 is body text. Blank
    // headings neither raise an issue nor change the last level.
    if (para.outline_level && *para.outline_level < 9 && !access_blank(p->visible_text())) {
      const std::uint32_t level = *para.outline_level;
      // Only a jump downwards counts: 0 to 2 reports "Heading 3 after Heading 1", while 2 to 0 is
      // fine. The first heading may have any level.
      if (last_level && level > *last_level + 1) {
        JsonValue issue = access_issue("warning", "headingOrder",
                                       "Heading level skipped (Heading " + std::to_string(level + 1) +
                                           " after Heading " + std::to_string(*last_level + 1) + ")");
        access_place(issue, path, Pos{body, path, 0});
        issue["fix"] = "Use the next heading level down, so the outline has no gaps";
        access_add(issues, std::move(issue));
      }
      // Updated after a skip too, so further headings at the same level are not reported again.
      last_level = level;
    }
    // 5
    const bool linked = std::any_of(p->runs.begin(), p->runs.end(), [](const Run& r) { return r.props->link.has_value(); });
    // The search covers the paragraph's whole visible text, in lower case so that "Click Here"
    // matches.
    if (linked && lower_visible(*p).find("click here") != std::string::npos) {
      JsonValue issue = access_issue("tip", "linkText", "Link text \"click here\" isn't descriptive");
      access_place(issue, path, Pos{body, path, 0});
      access_add(issues, std::move(issue));
    }
    // 6
    contrast_rule(doc, path, *p, issues);
  }
  // Without this, blank paragraphs at the end of the body would go unreported, as nothing follows
  // to close their run.
  report_blank_paragraphs(issues, run);
  for (const IndexPath& path : tables) {
    if (const Table* t = doc.table_at_path(body, path)) check_table_accessibility(issues, path, *t);
  }
  if (access_blank(doc.core.title)) {
    // This issue concerns the whole document, so it has no `where` or `pos`; readers of the list
    // must allow for that.
    JsonValue issue = access_issue("tip", "docTitle", "Document has no title");
    issue["fix"] = "file.properties {title}";
    access_add(issues, std::move(issue));
  }
}

JsonValue accessibility_issues(const Document& doc) {
  JsonValue issues = JsonValue::array();
  check_accessibility(doc, issues);
  std::vector<JsonValue> list(issues.begin(), issues.end());
  sort_accessibility_issues(list);
  // Cutting after the sort makes the loss fall on the end of the sorted order, not on the end of
  // the document.
  if (list.size() > 500) list.resize(500);
  JsonValue out = JsonValue::array();
  for (JsonValue& i : list) out.push_back(std::move(i));
  return out;
}

CommandResult file_accessibility(Session& s, const JsonValue&) {
  JsonValue issues = accessibility_issues(s.state().document);
  // Read before the list is moved into the result; afterwards its emptiness would mean nothing.
  const bool ok = issues.empty();
  return JsonValue{{"ok", ok}, {"issues", std::move(issues)}};
}

}  // namespace tavix::word
