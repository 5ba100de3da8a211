// The insert family: the Insert tab's commands for pages and breaks,
// tables, text from another file, dates, times, fields, symbols, the
// horizontal line and bookmarks.
#include <algorithm>
#include <cmath>
#include <set>

#include "common/text/ascii.h"
#include "word/engine/char_format.h"
#include "word/engine/command.h"
#include "word/engine/detail/fields.h"
#include "word/engine/detail/headers.h"
#include "word/engine/detail/insert_objects.h"
#include "word/engine/detail/orderings.h"
#include "word/engine/detail/paste.h"
#include "word/engine/detail/toc.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tables.h"
#include "word/engine/text_helpers.h"
#include "word/formats/formats.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

// The form feed is how the page commands here write a page break: it goes into paragraph text like
// an ordinary character.
constexpr std::string_view kPageBreak = "\f";
constexpr std::size_t kInsertMaxFieldCode = 4096;
// Counted in characters, while the font and field code limits beside it are compared with a size
// in bytes.
constexpr std::size_t kInsertMaxSymbolChars = 64;
constexpr std::size_t kInsertMaxFontBytes = 256;
constexpr std::size_t kInsertMaxBookmarkChars = 40;
// An inline object takes up this many bytes of its paragraph's text, so a marker at offset 7 spans
// offsets 7 to 10. remove_bookmark uses this both to delete a marker and to move the caret back
// over the gap.
constexpr std::uint64_t kInsertMarkerBytes = 3;
constexpr Rgb kCoverAccent{0x15, 0x60, 0x82};

Result insert_page_break(Session& s, const JsonValue&) {
  if (auto done = s.insert_text(kPageBreak, true); !done) return std::unexpected(done.error());
  return s.selection_value();
}

// Two page breaks enclose the new page. The first goes in at the selection, the paragraph is then
// broken after it, and the second break opens the new paragraph. The caret ends up before that
// second break, which is on the blank page rather than on the text that follows it.
Result insert_blank_page(Session& s, const JsonValue&) {
  if (auto done = s.insert_text(kPageBreak, true); !done) return std::unexpected(done.error());
  auto second = s.break_paragraph(s.state().selection.focus, false);
  if (!second) return std::unexpected(second.error());
  if (auto put = s.state().document.insert_text(*second, kPageBreak, CharProps{}); !put) {
    return std::unexpected(SessionError::from_edit(put.error()));
  }
  s.state().selection = Selection::collapsed_at(*second);
  return s.selection_value();
}

// The fallback stands in for an argument that is missing or not a string. An empty string counts
// as given, so a cover page with the title "" gets an empty title and not the default one.
std::string insert_text_or(const JsonValue& args, std::string_view key, std::string_view fallback) {
  const JsonValue& v = arg(args, key);
  return v.is_string() ? v.get<std::string>() : std::string(fallback);
}

// The cover is built as a separate fragment of 26 paragraphs (8 empty, title, subtitle, 14 empty,
// author, date) and goes to the start of the body wherever the caret is. The vertical placing
// comes from the empty paragraphs alone, so changing their number moves the title or the author
// line.
Result insert_cover_page(Session& s, const JsonValue& args) {
  const std::string title = insert_text_or(args, "title", "Document Title");
  const std::string subtitle = insert_text_or(args, "subtitle", "Document subtitle");
  const std::string author = insert_text_or(args, "author", s.user_name());
  Fragment cover;
  auto empty = [&](int n) {
    for (int i = 0; i < n; ++i) cover.blocks.emplace_back(Paragraph::make());
  };
  empty(8);
  CharProps title_run;
  title_run.size = 44.0f;
  title_run.color = Color::of(kCoverAccent);
  Paragraph title_para = Paragraph::with_style(Paragraph::from_text(title, title_run), "Title");
  Borders rule;
  rule.bottom = Border{BorderStyle::Single, 2.0f, kCoverAccent, 6.0f};
  title_para.props.mut().borders = rule;
  cover.blocks.emplace_back(std::move(title_para));
  cover.blocks.emplace_back(Paragraph::with_style(Paragraph::from_text(subtitle, CharProps{}), "Subtitle"));
  empty(14);
  CharProps author_run;
  author_run.bold = true;
  author_run.color = Color::of(kCoverAccent);
  cover.blocks.emplace_back(Paragraph::from_text(author, author_run));
  // The page break at the end of the date, the last paragraph of the cover, pushes the existing
  // text to the next page.
  cover.blocks.emplace_back(Paragraph::from_text(format_current_date_time("MMMM d, yyyy") + std::string(kPageBreak), CharProps{}));
  const Pos start = s.state().document.story_start(StoryRef::body());
  // Splitting at the very start leaves an empty paragraph ahead of the existing text. The fragment
  // goes in at that same position, so the cover does not run into the document's first paragraph.
  auto split = s.state().document.split_paragraph(start);
  if (!split) return std::unexpected(SessionError::from_edit(split.error()));
  if (auto put = s.state().document.insert_fragment(start, cover); !put) {
    return std::unexpected(SessionError::from_edit(put.error()));
  }
  // The start of the body is asked for again because the blocks there are new; the caret lands at
  // the top of the cover.
  s.state().selection = Selection::collapsed_at(s.state().document.story_start(StoryRef::body()));
  return s.selection_value();
}

Result insert_table_command(Session& s, const JsonValue& args) { return insert_table(s, read_table_insert_params(args)); }

constexpr float kInsertMaxDropCapDistance = 1584.0f;
constexpr std::size_t kInsertMaxDropCapFontChars = 64;

// Returns the reason why a drop cap can't be made, or nothing when it can. It looks at the
// paragraph at the focus end of the selection. The test for empty text has to come before the one
// for a leading space, which reads the character at offset 0.
std::optional<std::string_view> drop_cap_availability(const Session& s) {
  const Pos& focus = s.state().selection.focus;
  if (path_enclosing_cell(focus.path)) return "drop caps can't go in a table";
  const Paragraph* p = s.state().document.paragraph_at(focus);
  if (!p || p->text.empty()) return "the paragraph is empty";
  if (is_unicode_space(utf8_at(p->text, 0).first)) return "the paragraph starts with a space";
  return std::nullopt;
}

Result insert_drop_cap(Session& s, const JsonValue& args) {
  const JsonValue& lines_arg = arg(args, "lines");
  const bool lines_given = lines_arg.is_number() && std::isfinite(lines_arg.get<double>());
  std::uint8_t lines = 3;
  // The value is rounded and clamped before the cast, so it fits the byte: 2.6 gives 3 and 25
  // gives 10. The finite check above keeps infinities and NaN away from the cast.
  if (lines_given) lines = static_cast<std::uint8_t>(std::clamp(std::round(lines_arg.get<double>()), 1.0, 10.0));
  const std::optional<std::string> position = optional_text(args, "position");
  // Removal compares the number as given, not the clamped count, which is at least 1. So 0 removes
  // the drop cap, while 0.4 rounds to 0, is clamped to 1 and makes a drop cap one line high.
  const bool remove = position == "none" || (lines_given && lines_arg.get<double>() == 0.0);
  const bool margin = position == "margin";
  const float distance = std::clamp(arg_points(args, "distance").value_or(0.0f), 0.0f, kInsertMaxDropCapDistance);
  std::optional<std::string> font;
  // A font that is blank after trimming counts as not given, and a name over the limit is cut, not
  // refused.
  if (auto given = optional_text(args, "font")) {
    const std::string_view trimmed = trim_unicode_space(*given);
    if (!trimmed.empty()) font = std::string(utf8_prefix(trimmed, kInsertMaxDropCapFontChars));
  }
  return s.for_each_selected_paragraph([&](ParaProps& p) {
    if (remove) {
      p.drop_cap.reset();
      p.drop_cap_margin.reset();
      p.drop_cap_distance.reset();
      p.drop_cap_font.reset();
      return;
    }
    p.drop_cap = lines;
    // The defaults are stored as no value instead of false or 0. Assigning all four fields also
    // clears what an earlier drop cap left: going from "margin" with a distance to a plain
    // "dropped" leaves neither setting behind.
    p.drop_cap_margin = margin ? std::optional<bool>(true) : std::nullopt;
    p.drop_cap_distance = distance > 0 ? std::optional<float>(distance) : std::nullopt;
    p.drop_cap_font = font;
  });
}

// The line is a bottom border on the selected paragraphs, not an object in the text. Assigning a
// whole new Borders value replaces the borders a paragraph had, including those on its other
// sides.
Result insert_horizontal_line(Session& s, const JsonValue&) {
  return s.for_each_selected_paragraph([](ParaProps& p) {
    Borders line;
    line.bottom = Border{BorderStyle::Single, 1.5f, std::nullopt, 0.0f};
    p.borders = line;
  });
}

Result insert_text_from_file(Session& s, const JsonValue& args) {
  auto path = required_text(args, "path");
  if (!path) return std::unexpected(path.error());
  auto read = read_document_file(*path);
  if (!read) return std::unexpected(SessionError::failed(read.error().text));
  // The file's pictures, lists, styles and revisions join the document as
  // a pasted document's do; its section breaks come without its headers.
  Fragment fragment = merge_pasted_document(s, std::move(read->document));
  // The selection is deleted after the file has been read and merged, so a missing path or an
  // unreadable file returns its error with the selected text still in place.
  auto at = s.delete_selection();
  if (!at) return std::unexpected(at.error());
  auto after = s.state().document.insert_fragment(*at, fragment);
  if (!after) return std::unexpected(SessionError::from_edit(after.error()));
  s.state().selection = Selection::collapsed_at(*after);
  return s.selection_value();
}

// With "update" set, the date becomes a field whose code keeps the picture, for example DATE \@
// "M/d/yyyy", and today's text is its first result. Otherwise the same text goes in as plain
// characters that stay as they are.
Result insert_date_time(Session& s, const JsonValue& args) {
  const std::string picture = insert_text_or(args, "format", "M/d/yyyy");
  const std::string text = format_current_date_time(picture);
  if (arg_true(args, "update")) {
    if (auto done = replace_selection_with_field(s, "DATE \\@ \"" + picture + "\"", text); !done) return std::unexpected(done.error());
  } else if (auto done = s.insert_text(text, true); !done) {
    return std::unexpected(done.error());
  }
  return s.selection_value();
}

// Shared by the general field command and the date, time and page ones. An update of the fields
// follows the insertion, so callers may pass an empty result. The outcome of that update is
// ignored: once the field is in, the command succeeds.
Result insert_field_code(Session& s, std::string_view instr, std::string result) {
  const std::string_view code = trim_unicode_space(instr);
  if (code.empty() || code.size() > kInsertMaxFieldCode) return std::unexpected(SessionError::bad_params("bad field code"));
  if (auto done = replace_selection_with_field(s, std::string(code), std::move(result)); !done) return std::unexpected(done.error());
  (void)s.update_fields(false);
  return s.selection_value();
}

Result insert_field(Session& s, const JsonValue& args) {
  auto instr = required_text(args, "instr");
  if (!instr) return std::unexpected(instr.error());
  return insert_field_code(s, *instr, optional_text(args, "result").value_or(""));
}

Result insert_date_field(Session& s, const JsonValue&) { return insert_field_code(s, "DATE", ""); }
Result insert_time_field(Session& s, const JsonValue&) { return insert_field_code(s, "TIME", ""); }
Result insert_page_field(Session& s, const JsonValue&) { return insert_field_code(s, "PAGE", ""); }

// The whole name is compared, ignoring ASCII case and outer spaces: " Wingdings 2 " matches,
// "Wingdings 4" does not. A match makes insert_symbol store the family in sym_font instead of
// font.
bool is_symbol_font(std::string_view family) {
  const std::string_view name = trim_unicode_space(family);
  static constexpr std::string_view kFonts[] = {"symbol", "webdings", "wingdings", "wingdings 2", "wingdings 3",
                                                "symbol (pcl6)"};
  return std::any_of(std::begin(kFonts), std::end(kFonts), [&](std::string_view f) { return ascii::iequal(name, f); });
}

Result insert_symbol(Session& s, const JsonValue& args) {
  auto text = required_text(args, "char");
  if (!text) return std::unexpected(text.error());
  const std::size_t chars = utf8_count(*text);
  if (chars < 1 || chars > kInsertMaxSymbolChars) return std::unexpected(SessionError::bad_params("char: 1–64 characters"));
  std::string font;
  if (auto given = optional_text(args, "font")) font = std::string(trim_unicode_space(*given));
  if (font.size() > kInsertMaxFontBytes) return std::unexpected(SessionError::bad_params("font: a family name"));
  // With no font, the characters go in as ordinary typed text in one call, and the loop below is
  // not needed.
  if (font.empty()) {
    if (auto done = s.insert_text(*text, true); !done) return std::unexpected(done.error());
    return s.selection_value();
  }
  // The caret's formatting is read before the loop, because the loop overwrites typing_format for
  // each character. It is the base for their properties and the value put back at the end.
  const CharProps caret = s.caret_char_props();
  const bool symbol = is_symbol_font(font);
  std::expected<void, SessionError> done;
  // Characters go in one at a time because their properties can differ within one string. With the
  // font "Arial", U+F041 lies in the range F020 to F0FF and gets sym_font, while a plain "A" gets
  // font. With "Wingdings", both get sym_font.
  for (std::size_t i = 0; i < text->size() && done;) {
    const auto [c, len] = utf8_at(*text, i);
    // A step of at least one byte keeps the loop moving even if utf8_at reports a length of 0.
    const std::size_t step = std::max<std::size_t>(len, 1);
    CharProps props = caret;
    if (symbol || (c >= 0xF020 && c <= 0xF0FF)) props.sym_font = font;
    else props.font = font;
    // insert_text takes no properties of its own, so the character's formatting is handed over
    // through typing_format.
    s.state().typing_format = props;
    done = s.insert_text(std::string_view(*text).substr(i, step), true);
    i += step;
  }
  // Restored before the error check, so a failure halfway through does not leave the symbol's font
  // as the typing format.
  s.state().typing_format = caret;
  if (!done) return std::unexpected(done.error());
  return s.selection_value();
}

constexpr std::size_t kInsertMaxLinkTarget = 4096;

// The headings of the body, as the table of contents of levels 1 to 9
// collects them; link_target_entries keeps those a link may target.
std::vector<TocEntry> link_heading_entries(const Session& s) {
  return collect_toc_entries(s, parse_field_instruction("TOC \\o \"1-9\" \\u"));
}

// Lists what insert_link can point to inside the document. A heading is identified by its block
// number, the value insert_link expects back as "heading", and its level is null when it has none.
Result link_targets(Session& s, const JsonValue&) {
  JsonValue headings = JsonValue::array();
  for (const LinkTargetEntry& h : link_target_entries(link_heading_entries(s))) {
    const JsonValue level = h.level ? JsonValue(*h.level) : JsonValue(nullptr);
    headings.push_back(JsonValue{{"block", h.block}, {"level", level}, {"text", h.text}});
  }
  JsonValue names = JsonValue::array();
  std::set<std::string> seen;
  for (const Bookmark& b : s.state().document.bookmarks()) {
    // Names starting with an underscore are left out of the list, and a name that occurs more than
    // once is listed at its first occurrence.
    if (b.name.starts_with("_") || !seen.insert(b.name).second) continue;
    names.push_back(b.name);
  }
  return JsonValue{{"top", true}, {"headings", std::move(headings)}, {"bookmarks", std::move(names)}};
}

// The kinds of target are tried in the order url, top, bookmark, heading, and the first one
// present wins: given both "url" and "top", the url is used. Each branch sets the target and the
// text to show for it. Targets within the document start with "#".
Result insert_link(Session& s, const JsonValue& args) {
  std::string target, shown;
  if (const JsonValue& url = arg(args, "url"); url.is_string()) {
    target = shown = url.get<std::string>();
    if (target.empty()) return std::unexpected(SessionError::bad_params("bad url"));
  } else if (arg_true(args, "top")) {
    target = "#_top";
    shown = "Top of the Document";
  } else if (const JsonValue& name = arg(args, "bookmark"); name.is_string()) {
    const std::string wanted = name.get<std::string>();
    const auto marks = s.state().document.bookmarks();
    // The bookmark has to exist under exactly this name, upper and lower case included, so a
    // mistyped name is refused here and no link to it is made.
    if (std::none_of(marks.begin(), marks.end(), [&](const Bookmark& b) { return b.name == wanted; })) {
      return std::unexpected(SessionError::bad_params("no bookmark `" + wanted + "`"));
    }
    target = "#" + wanted;
    shown = wanted;
  } else if (auto block = count_value(arg(args, "heading"))) {
    // Both lists are needed: the filtered one decides whether the block may be a target, and the
    // full one holds the entry's offset within the paragraph, which is passed to toc_bookmark_for.
    const std::vector<TocEntry> entries = link_heading_entries(s);
    const std::vector<LinkTargetEntry> headings = link_target_entries(entries);
    auto it = std::find_if(headings.begin(), headings.end(), [&](const LinkTargetEntry& h) { return h.block == *block; });
    if (it == headings.end()) {
      return std::unexpected(SessionError::bad_params("block " + std::to_string(*block) + " is not a heading"));
    }
    const IndexPath path{it->block};
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const TocEntry& e) { return e.path == path; });
    auto name = toc_bookmark_for(s, path, entry == entries.end() ? 0 : entry->offset);
    if (!name) return std::unexpected(name.error());
    target = "#" + *name;
    shown = it->text;
  } else {
    // With no target given, the command asks the interface to open the link dialog and returns
    // without touching the document.
    s.state().ui_requests.push_back(JsonValue{{"open", "link"}});
    return s.selection_value();
  }
  if (target.empty() || target.size() > kInsertMaxLinkTarget) return std::unexpected(SessionError::bad_params("bad url"));
  // At a bare caret the link needs text of its own, the "text" argument or else the target's
  // default. With a selection, the selected text becomes the link and "text" is not used.
  if (s.state().selection.collapsed()) {
    const std::string text = optional_text(args, "text").value_or(shown);
    CharProps props = s.caret_char_props();
    props.link = target;
    props.style = "Hyperlink";
    auto after = s.state().document.insert_text(s.state().selection.focus, text, props);
    if (!after) return std::unexpected(SessionError::from_edit(after.error()));
    s.state().selection = Selection::collapsed_at(*after);
    // The typing format goes back to plain, so the link and its style are not carried into what is
    // typed after it.
    s.state().typing_format = CharProps{};
  } else {
    auto [start, end] = s.state().selection.ordered();
    auto done = s.state().document.format_range(start, end, [&](CharProps& c) {
      c.link = target;
      c.style = "Hyperlink";
    });
    if (!done) return std::unexpected(SessionError::from_edit(done.error()));
  }
  return s.selection_value();
}

// The character style is taken off only where it is the one insert_link applied; text in some
// other style loses its link and keeps its look.
Result remove_link(Session& s, const JsonValue&) {
  return apply_char_format(s, [](CharProps& c) {
    c.link.reset();
    if (c.style == "Hyperlink") c.style.reset();
  });
}

// Removes every bookmark marker of `name` from every story; whether a start
// of that name was there.
std::expected<bool, SessionError> remove_bookmark(Session& s, std::string_view name) {
  bool found = false;
  // A bookmark may sit in a header, a footer or another part as well as in the body, so the search
  // covers the body and every part of the document.
  std::vector<StoryRef> stories{StoryRef::body()};
  for (const auto& entry : s.state().document.parts) stories.push_back(StoryRef::of_part(entry.first));
  for (const StoryRef story : stories) {
    for (const IndexPath& path : s.state().document.paragraph_paths(story)) {
      const Paragraph* p = s.state().document.paragraph_at(Pos{story, path, 0});
      if (!p) continue;
      // The offsets are collected first and the deletions made afterwards, because a deletion
      // changes the paragraph that p points to.
      std::vector<std::size_t> marks;
      for (std::size_t off : p->object_offsets()) {
        const InlineObject* o = p->object_at(off);
        if (const auto* b = o->as<InlineObject::BookmarkStart>(); b && b->name == name) {
          marks.push_back(off);
          found = true;
        } else if (const auto* e = o->as<InlineObject::BookmarkEnd>(); e && e->name == name) {
          marks.push_back(off);
        }
      }
      // Deleting from the last marker to the first keeps the remaining offsets valid. With markers
      // at 2 and 9, removing 9 leaves 2 where it was; removing 2 first would have moved the other
      // to 6.
      for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
        const Pos from{story, path, *it};
        if (auto gone = s.state().document.delete_range(from, Pos{story, path, *it + kInsertMarkerBytes}); !gone) {
          return std::unexpected(SessionError::from_edit(gone.error()));
        }
        // The document is edited directly, so both ends of the selection are corrected here. An
        // end behind the marker moves back by its length: with a marker at 4, offset 10 becomes 7.
        // An end at or before the marker stays.
        for (Pos* end : {&s.state().selection.anchor, &s.state().selection.focus}) {
          if (end->story == story && end->path == path && end->off > *it) {
            end->off = end->off >= kInsertMarkerBytes ? end->off - kInsertMarkerBytes : 0;
          }
        }
      }
    }
  }
  s.revalidate();
  return found;
}

std::expected<std::string, SessionError> bookmark_name_arg(const JsonValue& args) {
  return required_trimmed_text(args, "name");
}

Result insert_bookmark(Session& s, const JsonValue& args) {
  auto name = bookmark_name_arg(args);
  if (!name) return std::unexpected(name.error());
  // The name arrives trimmed, so a space found here lies inside it. The empty test must stay
  // first, since the last test reads the first character. Length is counted in characters, so
  // accented letters don't use up the limit faster.
  if (name->empty() || name->find(' ') != std::string::npos || utf8_count(*name) > kInsertMaxBookmarkChars ||
      ((*name)[0] >= '0' && (*name)[0] <= '9')) {
    return std::unexpected(
        SessionError::bad_params("bookmark names start with a letter, have no spaces and at most 40 characters"));
  }
  // An existing bookmark of this name is removed first, so adding it again moves it and the name
  // stays unique. The selection is read after that, because the removal can shift its offsets.
  if (auto removed = remove_bookmark(s, *name); !removed) return std::unexpected(removed.error());
  auto [start, end] = s.state().selection.ordered();
  InlineObject::BookmarkEnd close;
  close.name = *name;
  // The end marker goes in before the start marker. In the other order, the start marker would
  // push the end position three bytes along when both are in one paragraph. With a collapsed
  // selection, the start marker is put at the same offset and so lands ahead of the end marker.
  if (auto put = s.state().document.insert_object(end, InlineObject(std::move(close)), CharProps{}); !put) {
    return std::unexpected(SessionError::from_edit(put.error()));
  }
  InlineObject::BookmarkStart open;
  open.name = *name;
  if (auto put = s.state().document.insert_object(start, InlineObject(std::move(open)), CharProps{}); !put) {
    return std::unexpected(SessionError::from_edit(put.error()));
  }
  return s.selection_value();
}

// Unlike insert_bookmark, which doesn't mind whether the name was in use, this reports an error
// when no start marker of that name was found.
Result delete_bookmark(Session& s, const JsonValue& args) {
  auto name = bookmark_name_arg(args);
  if (!name) return std::unexpected(name.error());
  auto removed = remove_bookmark(s, *name);
  if (!removed) return std::unexpected(removed.error());
  if (!*removed) return std::unexpected(SessionError::bad_params("no bookmark `" + *name + "`"));
  return s.selection_value();
}

}  // namespace

// The handlers become reachable through the specs added here, each under its id. The object and
// header commands are added by their own functions at their place in the sequence. The last value
// is false for link.targets, which just reads the document.
void register_insert_commands(std::vector<CommandSpec>& out) {
  out.push_back({"insert.pageBreak", "Page Break", "Insert › Pages", "", "{}", nullptr, insert_page_break, true});
  out.push_back({"insert.blankPage", "Blank Page", "Insert › Pages", "", "{}", nullptr, insert_blank_page, true});
  out.push_back({"insert.coverPage", "Cover Page", "Insert › Pages", "",
                 R"({"title"?: string, "subtitle"?: string, "author"?: string})", nullptr, insert_cover_page, true});
  out.push_back({"insert.table", "Table", "Insert › Tables", "", R"({"rows": n, "cols": n, "style"?: string})", nullptr,
                 insert_table_command, true});
  register_insert_object_commands(out);
  out.push_back({"insert.link", "Link", "Insert › Links", "Mod+K",
                 R"({"url": string} | {"bookmark": name} | {"heading": block (see link.targets)} | {"top": true}, "text"?: string (Place in This Document: a bookmark, a heading or the top of the document))",
                 nullptr, insert_link, true});
  out.push_back({"link.targets", "Link", "Insert › Links", "", "{}", nullptr, link_targets, false});
  out.push_back({"insert.removeLink", "Remove Hyperlink", "Insert › Links", "", "{}", nullptr, remove_link, true});
  out.push_back({"insert.bookmark", "Bookmark", "Insert › Links", "Mod+Shift+F5", R"({"name": string})", nullptr,
                 insert_bookmark, true});
  out.push_back({"insert.deleteBookmark", "Delete Bookmark", "Insert › Links", "", R"({"name": string})", nullptr,
                 delete_bookmark, true});
  register_insert_header_commands(out);
  out.push_back({"insert.dateTime", "Date & Time", "Insert › Text", "", R"({"format"?: "M/d/yyyy", "update"?: bool})",
                 nullptr, insert_date_time, true});
  out.push_back({"insert.symbol", "Symbol", "Insert › Symbols", "",
                 R"({"char": string, "font"?: family (the symbol's own font)})", nullptr, insert_symbol, true});
  out.push_back({"insert.field", "Field", "Insert › Text › Quick Parts", "Mod+F9", R"({"instr": string, "result"?: string})",
                 nullptr, insert_field, true});
  out.push_back({"insert.dateField", "Insert Date Field", "Insert › Text › Quick Parts", "Alt+Shift+D", "{}", nullptr,
                 insert_date_field, true});
  out.push_back({"insert.timeField", "Insert Time Field", "Insert › Text › Quick Parts", "Alt+Shift+T", "{}", nullptr,
                 insert_time_field, true});
  out.push_back({"insert.pageField", "Insert Page Field", "Insert › Text › Quick Parts", "Alt+Shift+P", "{}", nullptr,
                 insert_page_field, true});
  // The limits in this description repeat those that insert_drop_cap clamps to, 1 to 10 lines and
  // 0 to 1584 points, so the two have to be changed together.
  out.push_back({"insert.dropCap", "Drop Cap", "Insert › Text", "",
                 R"({"position"?: "none"|"dropped"|"margin" (default dropped), "lines"?: 1..10 (default 3; 0 = none), "distance"?: pt from the text (0..1584, default 0), "font"?: family (omit for the text's font)})",
                 drop_cap_availability, insert_drop_cap, true});
  out.push_back({"insert.horizontalLine", "Horizontal Line", "Home › Paragraph › Borders", "", "{}", nullptr,
                 insert_horizontal_line, true});
  out.push_back({"insert.textFromFile", "Text from File", "Insert › Text › Object", "", R"({"path": string})", nullptr,
                 insert_text_from_file, true});
}

}  // namespace tavix::word
