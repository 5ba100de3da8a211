/*
 * Builds the copy of a document that a save writes when its settings ask for names or dates to be
 * removed; the document passed in is const and stays as it was. Comments, revisions and core
 * properties are changed field by field, while kept XML, in blocks and in kept parts, goes through
 * Removal::markup. Blocks are walked twice: holds looks for markup that would change, and apply
 * then rewrites it in the copy. Both passes use the same walkers and the same test, so they agree
 * on what needs a change.
 */
#include "word/docx/personal_information.h"

#include <set>
#include <string>
#include <utility>

#include "common/package/opc_package.h"
#include "word/doc/block.h"
#include "word/doc/content_control.h"
#include "word/doc/table.h"
#include "word/docx/detail/package/app_properties.h"
#include "word/docx/detail/package/relationship_types.h"
#include "word/docx/detail/wml/kept_xml.h"

namespace tavix {

namespace {

// Deeper tables than this are not looked into; the writers stop earlier.
constexpr int kMaxDepth = 64;

// The walkers are templates over the node type, so holds can pass const blocks with a test and
// apply mutable ones with a rewriter.
struct Removal {
  bool names = false;
  bool dates = false;

  // The markup as a save writes it, or nothing when it stays as it is.
  std::optional<std::string> markup(const std::string& xml) const {
    // Plain searches spare most texts the full rewrite. They may match too much, as "w:date" also
    // occurs in "w:dateFormat", so the comparison with the result below decides.
    const bool named = names && xml.find("w:author") != std::string::npos;
    const bool dated = dates && (xml.find("w:date") != std::string::npos || xml.find("dateUtc") != std::string::npos);
    if (!named && !dated) return std::nullopt;
    std::string out = without_review_marks(xml, names, dates);
    if (out == xml) return std::nullopt;
    return out;
  }

  // Calls `fn` with every kept markup text of a content control.
  template <class Control, class Fn> static bool control_markup(Control& c, Fn&& fn) {
    // The single | matters here: || would skip the second text once the first had changed, and
    // leave it unrewritten. For the same reason the later steps call `fn` before or'ing in `any`.
    bool any = fn(c.rpr_xml) | fn(c.end_pr_xml);
    for (auto& extra : c.extra) any = fn(extra) | any;
    return any;
  }

  template <class Wrap, class Fn> static bool wrap_markup(Wrap& wrap, Fn&& fn) {
    bool any = false;
    for (auto& control : wrap.open)
      if (control) any = control_markup(*control, fn) | any;
    return any;
  }

  // Calls `fn` with every kept markup text of a paragraph's objects; the
  // answers or'ed.
  template <class Para, class Fn> static bool paragraph_markup(Para& p, Fn&& fn) {
    bool any = false;
    for (auto& object : p.objects) {
      // A control start keeps its markup in several texts, an opaque object in one; other kinds of
      // object are passed over.
      if (auto* start = object.template as<word::InlineObject::ControlStart>()) {
        if (start->control) any = control_markup(*start->control, fn) | any;
      } else if (auto* opaque = object.template as<word::InlineObject::Opaque>()) {
        any = fn(opaque->xml) | any;
      }
    }
    return any;
  }

  bool holds(const word::Block& block, int depth) const {
    const auto marked = [&](const std::string& xml) { return markup(xml).has_value(); };
    // Paragraphs are answered before the depth test, so those in cells at the limit are still
    // looked into. A block that is not a paragraph is taken to be a table.
    if (const word::Paragraph* p = block.para()) return paragraph_markup(*p, marked);
    // The depth counts enclosing tables: a table directly in the list has 0, one in its cell 1,
    // and the last one looked into has 63.
    if (depth >= kMaxDepth) return false;
    const word::Table& t = *block.table();
    if (wrap_markup(t.controls, marked)) return true;
    for (const word::Row& row : t.rows) {
      if (wrap_markup(row.controls, marked)) return true;
      for (const word::Cell& cell : row.cells)
        if (wrap_markup(cell.controls, marked) || holds(cell.blocks, depth + 1)) return true;
    }
    return false;
  }

  bool holds(const word::BlockList& blocks, int depth) const {
    for (const word::SharedBlock& h : blocks)
      if (holds(*h, depth)) return true;
    return false;
  }

  // There is no depth test here because the list overload, which leads to this one, asks holds
  // first, and that says no for a table at the limit.
  void apply(word::Block& block, int depth) const {
    const auto rewrite = [&](std::string& xml) {
      std::optional<std::string> out = markup(xml);
      if (out) xml = std::move(*out);
      return out.has_value();
    };
    if (word::Paragraph* p = block.para()) {
      // The paragraph gets a new rev only if one of its texts really changed.
      if (paragraph_markup(*p, rewrite)) p->renew_rev();
      return;
    }
    word::Table& t = *block.table();
    wrap_markup(t.controls, rewrite);
    for (word::Row& row : t.rows) {
      wrap_markup(row.controls, rewrite);
      for (word::Cell& cell : row.cells) {
        wrap_markup(cell.controls, rewrite);
        apply(cell.blocks, depth + 1);
      }
    }
  }

  // Only the blocks that hold such markup are copied.
  void apply(word::BlockList& blocks, int depth) const {
    // Asked again in each cell's list on the way down, so inside a table that is copied, nested
    // blocks without such markup stay shared.
    for (word::SharedBlock& h : blocks)
      if (holds(*h, depth)) apply(word::Block::make_private(h), depth);
  }

  void apply_if_held(word::BlockList& blocks) const {
    if (holds(blocks, 0)) apply(blocks, 0);
  }
};

std::string text_of(const word::MediaBytes& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// A fresh buffer each time: the bytes are shared and const, so the old ones are replaced, not
// written to.
word::MediaBytes bytes_of(const std::string& text) {
  return std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end());
}

// The lines of a kept list ("field TAB field ..." each) for which `drop`
// says no, with their line feeds.
template <class Drop> std::string kept_lines_without(const std::string& text, Drop&& drop) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    std::string_view line(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
    // The carriage return is hidden from `drop` only. A kept line is copied from `text`, so
    // "a\r\n" comes out whole, and a last line without a line feed gains none.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!drop(line)) out.append(text, start, next - start);
    start = next;
  }
  return out;
}

// The field of a tab-separated line at `index`, or nothing.
std::optional<std::string_view> tab_field(std::string_view line, std::size_t index) {
  // Indexes start at 0: in "x TAB y", 0 gives "x", 1 gives "y" and 2 nothing. An empty field is an
  // empty view, not nothing. The view points into the caller's line.
  for (std::size_t i = 0; i < index; ++i) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    line.remove_prefix(tab + 1);
  }
  return line.substr(0, line.find('\t'));
}

// The parts kept from the opened file as a save copies them back.
void remove_from_kept_parts(word::MediaMap& kept, const Removal& removal) {
  // These lists hold names, not dates, so removing dates alone leaves them untouched.
  if (removal.names) {
    if (auto app = kept.find("pennavelo:app.kept"); app != kept.end())
      app->second = bytes_of(kept_lines_without(text_of(app->second), [](std::string_view line) {
        return docx_detail::is_personal_app_property(line.substr(0, line.find('\t')));
      }));
    // The people part pairs each reviewer's name with an account: it goes
    // with its relationship and its place in the list of kept parts.
    std::set<std::string, std::less<>> people;
    if (auto roots = kept.find("pennavelo:unmodelled.roots"); roots != kept.end())
      roots->second = bytes_of(kept_lines_without(text_of(roots->second), [&](std::string_view line) {
        const auto type = tab_field(line, 1);
        const auto target = tab_field(line, 2);
        // A line too short to have both fields is kept, as is a relationship of another type.
        if (!type || !target || !rel_type_matches(*type, docx_detail::extension_relationship_type("people"))) return false;
        // The set stores its own string, because the view points into a temporary text that is
        // gone after this statement, while the names are needed below.
        people.emplace(*target);
        return true;
      }));
    // The target text must equal the key in `kept` and field 1 of the embedded parts list, as both
    // are matched exactly.
    for (const std::string& part : people) kept.erase(part);
    if (auto manifest = kept.find("pennavelo:embedded.parts"); manifest != kept.end() && !people.empty())
      manifest->second = bytes_of(kept_lines_without(text_of(manifest->second), [&](std::string_view line) {
        const auto name = tab_field(line, 1);
        return name && people.contains(*name);
      }));
  }
  // Every WordprocessingML part kept, as the package writer treats the
  // parts it writes.
  for (auto& [name, bytes] : kept) {
    // Runs after the erasures, so a removed people part is not rewritten first. Assigning to
    // `bytes` replaces a value and leaves the map's keys alone.
    if (!name.starts_with("word/") || !name.ends_with(".xml") || !bytes) continue;
    if (std::optional<std::string> out = removal.markup(text_of(bytes))) bytes = bytes_of(*out);
  }
}

}  // namespace

// Depends on the names setting alone; with only dates removed, the properties are copied
// unchanged.
word::CoreProps core_as_saved(const word::CoreProps& core, bool remove_personal_info) {
  word::CoreProps out = core;
  if (remove_personal_info) {
    out.creator.clear();
    out.last_modified_by.clear();
  }
  return out;
}

bool removes_personal_information(const word::Document& document) {
  return document.settings.remove_personal_info || document.settings.remove_date_time;
}

word::Document document_as_saved(const word::Document& document) {
  word::Document out = document;
  if (!removes_personal_information(document)) return out;
  // Filled by position, names first and then dates. Both are bool, so reordering the fields of
  // Removal would swap the settings without a compile error.
  const Removal removal{document.settings.remove_personal_info, document.settings.remove_date_time};
  if (!document.comments.empty())
    for (auto& [id, comment] : out.comments) {
      // Names are replaced by fixed texts, while dates are emptied; a comment has its date in two
      // fields and both must go.
      if (removal.names) {
        comment.author = kRemovedAuthor;
        comment.initials = kRemovedInitials;
      }
      if (removal.dates) {
        comment.date.clear();
        comment.date_utc.reset();
      }
    }
  if (!document.revisions.empty())
    for (word::Revision& revision : out.revisions) {
      if (removal.names) revision.author = kRemovedAuthor;
      if (removal.dates) revision.date.clear();
    }
  out.core = core_as_saved(document.core, removal.names);
  remove_from_kept_parts(out.passthrough, removal);

  removal.apply_if_held(out.body);
  // The test reads the const document, and `out` is opened for change only on a hit. As `out` is a
  // copy, the id is already there and [] adds no part; the glossary indexes below match for the
  // same reason.
  for (const auto& [id, part] : document.parts)
    if (removal.holds(part.blocks, 0)) removal.apply(out.parts[id].blocks, 0);
  for (std::size_t i = 0; i < document.glossary.size(); ++i)
    if (removal.holds(document.glossary[i].blocks, 0)) removal.apply(out.glossary[i].blocks, 0);
  // Separators are optional, and each set present has three block lists of its own, outside the
  // body and the parts.
  for (std::optional<word::NoteSeparators>* separators : {&out.footnote_separators, &out.endnote_separators})
    if (*separators)
      for (word::BlockList* list : {&(*separators)->separator, &(*separators)->continuation_separator,
                                    &(*separators)->continuation_notice})
        removal.apply_if_held(*list);
  return out;
}

}  // namespace tavix
