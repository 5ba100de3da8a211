// Protection enforcement: the dispatcher's two checks (word/engine/detail/protection.h).
#include "word/engine/detail/protection.h"

#include <set>
#include <unordered_set>

#include "word/doc/debug_form.h"
#include "word/engine/command_orderings.h"
#include "word/engine/detail/revisions.h"
#include "word/engine/detail/search.h"
#include "word/engine/params.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

bool protect_starts_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// Puts the command id before the reason, as in "review.accept: changes to this document are
// tracked".
SessionError protect_refusal(std::string_view command, std::string_view reason) {
  return SessionError::not_available(std::string(command) + ": " + std::string(reason));
}

// The word "Comment" may stand anywhere after "review.", with that capital letter. The reply
// command is listed apart because its id lacks the word.
bool is_comment_command(std::string_view id) {
  return (protect_starts_with(id, "review.") && id.find("Comment") != std::string_view::npos) ||
         id == "review.reply";
}

// The style a style-applying command names, when it names one as a text.
// `known` tells whether the command is one of the style-applying ones.
std::optional<std::string> protect_named_style(std::string_view id, const JsonValue& args, bool& known) {
  // Set at the top and cleared only when no id matched, so an empty result with known still true
  // means a style command whose arguments name no style as text.
  known = true;
  if (id == "para.style" || id == "table.style" || id == "format.charStyle") return optional_text(args, "style");
  if (id == "para.normal") return std::string("Normal");
  if (id == "para.heading1") return std::string("Heading1");
  if (id == "para.heading2") return std::string("Heading2");
  if (id == "para.heading3") return std::string("Heading3");
  known = false;
  return std::nullopt;
}

// The "format." and "para." families are limited by default with a few exceptions, so a new
// command under either prefix is refused under formatting protection unless it is excepted here.
// Commands outside them are limited only when listed.
bool limited_to_styles(std::string_view id, const JsonValue& args) {
  if (protect_starts_with(id, "format.")) {
    return id != "format.state" && id != "format.changeCase" && id != "format.fontDialog";
  }
  if (protect_starts_with(id, "para.")) return id != "para.dialog" && id != "para.sort";
  for (std::string_view p : {"styles.create", "styles.modify", "styles.update", "styles.delete"}) {
    if (protect_starts_with(id, p)) return true;
  }
  static const std::set<std::string_view> kFormatting = {
      "table.shading",     "table.borders",    "table.newStyle",     "table.cellAlign",    "table.rowHeight",
      "table.properties",  "table.cellMargins", "table.modifyStyle", "table.deleteStyle",  "table.borderPainter",
      "table.textDirection", "edit.pasteFormat", "tools.updateStyles"};
  if (kFormatting.contains(id)) return true;
  // Attaching a template counts as formatting only when it is also told to update; the value must
  // be JSON true, not 1 or "true".
  return id == "tools.attachTemplate" && arg(args, "update") == JsonValue(true);
}

}  // namespace

// A group other than everyone adds no name, so such a range can match only through its editor.
bool region_belongs_to(const PermissionRange& region, std::string_view user) {
  // The range's names: its group when that is everyone, and its editor.
  std::vector<std::string> names;
  if (region.group && is_everyone_group(*region.group)) names.emplace_back("everyone");
  if (region.editor && !region.editor->empty()) names.push_back(*region.editor);
  return permission_names_match(names, user);
}

bool user_has_editable_region(const Document& doc, std::string_view user) {
  for (const PermissionRange& r : doc.permission_ranges()) {
    if (region_belongs_to(r, user)) return true;
  }
  return false;
}

// The checks run from the specific to the general, and the first one that decides ends the call. A
// verdict of true marks commands allowed only because some part of the document is editable to the
// user, the case check_editable_regions can judge afterwards by comparing documents. The default
// verdict carries no such condition.
std::expected<ProtectionVerdict, SessionError> check_protection(const Session& s, std::string_view id,
                                                                const CommandArgs& call) {
  const Settings& settings = s.state().document.settings;
  // 1, 2
  if (!settings.protection) return ProtectionVerdict{};
  // Has to come before the checks on the mode: read-only protection would otherwise refuse the
  // very command that manages it.
  if (id == "review.restrict" || protect_starts_with(id, "file.")) return ProtectionVerdict{};
  const std::string& mode = *settings.protection;
  // 3
  if (id == "developer.properties" && call.json().is_object() &&
      (call.json().contains("lockEdit") || call.json().contains("lockDelete"))) {
    return std::unexpected(protect_refusal(id, "stop protection before changing a content control's locks"));
  }
  // 4
  if (mode == "forms") {
    // These refusals must precede the general forms check further down, which lets a command
    // through as soon as the document has one editable control.
    if (id == "developer.removeControl") {
      return std::unexpected(protect_refusal(id, "stop protection before removing a content control"));
    }
    if (id == "developer.properties") {
      return std::unexpected(protect_refusal(id, "stop protection before changing a content control's properties"));
    }
    static const std::set<std::string_view> kInserts = {
        "developer.buildingBlock", "developer.picture",  "developer.richText",   "developer.checkBox",
        "developer.comboBox",      "developer.dropDown", "developer.plainText",  "developer.datePicker",
        "developer.repeatingSection"};
    if (kInserts.contains(id)) {
      return std::unexpected(protect_refusal(id, "stop protection before inserting a content control"));
    }
  }
  // 5
  if (settings.protect_formatting) {
    const JsonValue& args = call.json();
    bool applies_style = false;
    const std::optional<std::string> named = protect_named_style(id, args, applies_style);
    // Set when a style is applied by name and isn't locked, or when table.style names none. It
    // skips limited_to_styles, which would refuse the command: para.heading1 passes this way,
    // while para.style without a style text is refused.
    bool go_to_mode = false;
    if (named) {
      for (const Style& st : s.state().document.styles->styles) {
        if (st.locked && (st.id == *named || ascii_names_equal(st.name, *named))) {
          // Dumping the name as JSON quotes and escapes it, and the replace handler keeps invalid
          // UTF-8 from throwing.
          return std::unexpected(protect_refusal(
              id, "the style " + JsonValue(*named).dump(-1, ' ', false, JsonValue::error_handler_t::replace) +
                      " is locked in this document"));
        }
      }
      go_to_mode = true;
    } else if (applies_style && id == "table.style") {
      go_to_mode = true;
    }
    if (!go_to_mode && limited_to_styles(id, args)) {
      return std::unexpected(protect_refusal(id, "formatting is limited to the document's styles"));
    }
  }
  // 6
  if (mode == "readOnly") {
    if (user_has_editable_region(s.state().document, s.user_name())) return ProtectionVerdict{true};
    return std::unexpected(protect_refusal(id, "the document is protected (read only)"));
  }
  if (mode == "comments") {
    // Comment commands pass unconditionally here; anything else needs a region of the user's own,
    // as in read-only mode.
    if (is_comment_command(id)) return ProtectionVerdict{};
    if (user_has_editable_region(s.state().document, s.user_name())) return ProtectionVerdict{true};
    return std::unexpected(protect_refusal(id, "only comments are allowed in this document"));
  }
  if (mode == "forms") {
    // A legacy form field is filled in through its own commands, which
    // change that field and nothing else: what forms protection is for.
    if (protect_starts_with(id, "formField.")) return ProtectionVerdict{};
    if (s.state().document.editable_control_count() != 0) return ProtectionVerdict{true};
    return std::unexpected(protect_refusal(id, "the document is protected (read only)"));
  }
  if (mode == "trackedChanges") {
    // Editing stays possible in this mode, but switching tracking or settling the recorded changes
    // would defeat it.
    if (id == "review.trackChanges" || id == "review.accept" || id == "review.reject" || id == "review.acceptAll" ||
        id == "review.rejectAll") {
      return std::unexpected(protect_refusal(id, "changes to this document are tracked"));
    }
  }
  return ProtectionVerdict{};
}

// ---------------------------------------------------------------------------
// Protected content

namespace {

using PathSet = std::set<IndexPath>;

// State shared by the walk over one document's stories. An empty user means forms mode, where
// content controls decide what is editable; otherwise user_ids holds the permission ranges open to
// that user. It keeps references, so it mustn't outlive the call to protected_content.
struct ProtectWalk {
  const Document& doc;
  std::optional<std::string_view> user;
  std::unordered_set<std::uint32_t> user_ids;
  std::vector<ProtectedItem>& out;
};

// Adds the properties of tables, rows and cells, which the paragraph walk doesn't see. Paths grow
// by one index per level: block 2, row 0, cell 1 is {2, 0, 1}, and the blocks in that cell extend
// it further.
void protected_table_items(const BlockList& blocks, const IndexPath& path, const PathSet& with_content,
                           const PathSet& with_paragraphs, std::vector<ProtectedItem>& out, std::uint32_t depth) {
  // Stops the recursion on deeply nested tables. Whatever lies below is written out as text, so a
  // change there still shows up in the comparison.
  if (depth > 16) {
    if (!blocks.empty()) {
      std::string dump;
      for (const SharedBlock& b : blocks) {
        if (b) append_debug_form(dump, *b);
        dump += '\n';
      }
      out.push_back(ProtectedDump{std::move(dump)});
    }
    return;
  }
  // A table, row or cell is left out only if it holds paragraphs and none of them yielded a
  // protected item. A row lying wholly in the user's region may thus change its properties, while
  // one with no paragraphs at all is still recorded.
  const auto counts = [&](const IndexPath& p) { return with_content.contains(p) || !with_paragraphs.contains(p); };
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Table* table = blocks[i] ? blocks[i]->table() : nullptr;
    if (!table) continue;
    IndexPath tp = path;
    tp.push_back(static_cast<std::uint32_t>(i));
    if (counts(tp)) out.push_back(ProtectedTable{table->grid, table->props});
    for (std::size_t j = 0; j < table->rows.size(); ++j) {
      const Row& row = table->rows[j];
      IndexPath rp = tp;
      rp.push_back(static_cast<std::uint32_t>(j));
      if (counts(rp)) out.push_back(ProtectedRow{row.props});
      for (std::size_t k = 0; k < row.cells.size(); ++k) {
        const Cell& cell = row.cells[k];
        IndexPath cp = rp;
        cp.push_back(static_cast<std::uint32_t>(k));
        if (counts(cp)) out.push_back(ProtectedCell{*cell.props});
        protected_table_items(cell.blocks, cp, with_content, with_paragraphs, out, depth + 1);
      }
    }
  }
}

// Walks the story's text in order and records what lies outside the editable stretches. Protected
// text is gathered in a buffer and flushed whenever a run, an object or a region boundary ends it,
// so the items keep document order.
void protected_story(ProtectWalk& w, StoryRef story) {
  const BlockList* blocks = w.doc.story(story);
  if (!blocks) return;
  // Mode "forms": the marker positions of the story's content controls,
  // and whether each control's contents can be edited.
  std::set<std::pair<IndexPath, std::uint64_t>> control_starts, control_ends;
  std::map<std::pair<IndexPath, std::uint64_t>, bool> start_editable;
  if (!w.user) {
    for (const ControlRange& c : w.doc.story_controls(story)) {
      control_starts.insert({c.start.path, c.start.off});
      control_ends.insert({c.end.path, c.end.off});
      // Both of these lock settings leave the contents open to editing; SdtLocked holds on to the
      // control itself.
      start_editable[{c.start.path, c.start.off}] =
          c.control.lock == ControlLock::Unlocked || c.control.lock == ControlLock::SdtLocked;
    }
  }
  // Declared outside the paragraph loop, because a region or control may open in one paragraph and
  // close in a later one.
  std::vector<std::uint32_t> open_ids;
  std::vector<bool> flags;
  // With a user, one open range is enough. In forms mode the innermost control decides, so a
  // locked control inside an editable one is protected, as is text outside every control.
  const auto inside = [&] { return w.user ? !open_ids.empty() : (!flags.empty() && flags.back()); };
  PathSet with_content, with_paragraphs;
  for (const IndexPath& path : w.doc.paragraph_paths(story)) {
    const Paragraph* p = w.doc.paragraph_at_path(story, path);
    if (!p) continue;
    const std::size_t items_before = w.out.size();
    std::string buffer;
    // The explicit clear is needed because a moved-from string has no guaranteed contents.
    const auto flush = [&](const CharProps& props) {
      if (!buffer.empty()) w.out.push_back(ProtectedText{std::move(buffer), props});
      buffer.clear();
    };
    std::uint64_t start = 0;
    std::size_t marker = 0;
    for (const Run& run : p->runs) {
      // Clamped to the text, so run lengths adding up to more than the paragraph holds can't lead
      // to reads past its end.
      const std::uint64_t end = std::min<std::uint64_t>(start + run.len, p->text.size());
      const CharProps& props = *run.props;
      for (std::uint64_t i = start; i < end;) {
        // These three bytes are U+FFFC, the object replacement character. The n-th one in the
        // paragraph stands for the n-th entry of p->objects.
        const bool is_marker = i + 3 <= end && p->text.compare(i, 3, "\xEF\xBF\xBC") == 0;
        if (!is_marker) {
          if (!inside()) buffer += p->text[i];
          ++i;
          continue;
        }
        const InlineObject* obj = marker < p->objects.size() ? &p->objects[marker] : nullptr;
        // Counted inside editable stretches too; otherwise later markers would be paired with the
        // wrong objects.
        ++marker;
        const std::pair<IndexPath, std::uint64_t> here{path, i};
        i += 3;
        if (w.user && obj && obj->as<InlineObject::PermStart>() &&
            w.user_ids.contains(obj->as<InlineObject::PermStart>()->id)) {
          // Text before the region has to go out while it still counts as protected, so the flush
          // comes before the id is pushed.
          if (open_ids.empty()) flush(props);
          open_ids.push_back(obj->as<InlineObject::PermStart>()->id);
        } else if (w.user && obj && obj->as<InlineObject::PermEnd>() &&
                   w.user_ids.contains(obj->as<InlineObject::PermEnd>()->id)) {
          if (open_ids.empty()) flush(props);
          const std::uint32_t id = obj->as<InlineObject::PermEnd>()->id;
          // Ranges can overlap instead of nesting, so the latest entry with this id is removed,
          // wherever it stands: with 5 and 7 open, the end of 5 leaves 7 open.
          // std::next(it).base() is the forward iterator to the same element, which erase needs.
          for (auto it = open_ids.rbegin(); it != open_ids.rend(); ++it) {
            if (*it == id) {
              open_ids.erase(std::next(it).base());
              break;
            }
          }
        } else if (!w.user && obj && obj->is<InlineObject::ControlStart>() && control_starts.contains(here)) {
          if (!inside()) flush(props);
          flags.push_back(start_editable[here]);
        } else if (!w.user && obj && obj->is<InlineObject::ControlEnd>() && control_ends.contains(here)) {
          if (!inside()) flush(props);
          // An end without an open control, as when its start wasn't recognised, must not pop an
          // empty list.
          if (!flags.empty()) flags.pop_back();
        } else if (!inside()) {
          // Flushing first keeps text and object in their order. A marker with no matching object
          // is recorded as an empty one, so it still takes part in the comparison.
          flush(props);
          w.out.push_back(ProtectedObject{obj ? std::optional<InlineObject>(*obj) : std::nullopt});
        }
      }
      // Each run ends with an empty buffer, so its text isn't merged with that of a following run
      // whose properties may differ.
      if (inside()) {
        buffer.clear();
      } else {
        flush(props);
      }
      start = end;
    }
    // The state at the end of the paragraph decides about its mark and properties: a region still
    // open here makes them editable, even if the paragraph began as protected text.
    if (!inside()) {
      flush(*p->mark);
      w.out.push_back(ProtectedParagraphEnd{*p->props, *p->mark});
    } else {
      buffer.clear();
    }
    // Every proper ancestor of the paragraph's path.
    path_prefixes(path, 1, path.size(), with_paragraphs);
    // Marks the enclosing tables, rows and cells only if this paragraph added an item. For a
    // paragraph at {2, 0, 1, 0} these are {2}, {2, 0} and {2, 0, 1}.
    if (w.out.size() > items_before) path_prefixes(path, 1, path.size(), with_content);
  }
  // Must run last, as both path sets are complete only after every paragraph has been visited.
  protected_table_items(*blocks, {}, with_content, with_paragraphs, w.out, 0);
}

}  // namespace

// Lists in story order what the user may not change, so two documents that differ only in editable
// places give equal lists. Without a user the content controls decide, as in forms mode.
std::vector<ProtectedItem> protected_content(const Document& doc, std::optional<std::string_view> user) {
  std::vector<ProtectedItem> out;
  ProtectWalk w{doc, user, {}, out};
  if (user) {
    for (const PermissionRange& r : doc.permission_ranges()) {
      if (region_belongs_to(r, *user)) w.user_ids.insert(r.id);
    }
  }
  for (StoryRef story : doc.story_list()) protected_story(w, story);
  return out;
}

// Collects the breaks held by body paragraphs in document order. The final section isn't among
// them, which is why check_editable_regions compares last_section separately.
std::vector<SectionProps> body_section_breaks(const Document& doc) {
  std::vector<SectionProps> out;
  for (const IndexPath& path : doc.paragraph_paths(StoryRef::body())) {
    const Paragraph* p = doc.paragraph_at_path(StoryRef::body(), path);
    if (p && p->section) out.push_back(*p->section);
  }
  return out;
}

// Returns true when the command changed nothing it shouldn't have. The short comparisons come
// first, and the walk over both documents is left until they have passed.
bool check_editable_regions(const Document& before, const Document& after, std::string_view user) {
  // The mode is read from the document before the change, so a command that alters the protection
  // is still judged by the rules it started under.
  const bool forms = before.settings.protection && *before.settings.protection == "forms";
  if (!(before.last_section == after.last_section)) return false;
  if (!(body_section_breaks(before) == body_section_breaks(after))) return false;
  const StyleSheet& a = *before.styles;
  const StyleSheet& b = *after.styles;
  if (!(a.default_chr == b.default_chr) || !(a.default_para == b.default_para)) return false;
  // Goes through the old styles only: each must still exist unchanged, while newly added ones are
  // accepted.
  for (const Style& st : a.styles) {
    const Style* other = b.get(st.id);
    if (!other || !(*other == st)) return false;
  }
  const std::optional<std::string_view> who = forms ? std::nullopt : std::optional<std::string_view>(user);
  return protected_content(before, who) == protected_content(after, who);
}

// Connects the checks above to the session through its hooks, replacing what was set there. The
// precheck sees a command's id and arguments, while the postcheck compares the document before and
// after. The lambdas capture nothing, so they hold no reference to s.
void install_review_hooks(Session& s) {
  s.state().hooks.protection_precheck = [](Session& session, std::string_view id, const CommandArgs& args) {
    return check_protection(session, id, args);
  };
  s.state().hooks.editable_regions_postcheck = [](const Document& before, const Document& after, std::string_view user) {
    return check_editable_regions(before, after, user);
  };
  s.state().hooks.record_format_revisions = [](Session& session, std::string_view id, const Document& before) {
    record_format_revisions(session, id, before);
  };
}

}  // namespace tavix::word
