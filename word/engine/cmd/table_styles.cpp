// The table styles family: new, modify and delete table styles, the lookup
// of a table style by id or name, and deleting a table style everywhere.
#include <array>

#include "word/doc/text_filters.h"
#include "word/engine/command.h"
#include "word/engine/detail/search.h"
#include "word/engine/detail/table_style_part.h"
#include "word/engine/detail/tables.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tables.h"
#include "word/engine/text_helpers.h"
#include "word/json/doc_json_records.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

// Looks through all the ids before any name, so an exact id wins even over an earlier style whose
// name matches. Ids are compared with case, names without ASCII case. Styles of other kinds are
// passed over, and null means no match. The pointer leads into the sheet, so copy what you need
// before styles are added or removed.
const Style* find_table_style(const StyleSheet& sheet, std::string_view text) {
  for (const Style& st : sheet.styles) {
    if (st.kind == StyleKind::Table && st.id == text) return &st;
  }
  for (const Style& st : sheet.styles) {
    if (st.kind == StyleKind::Table && eq_ignore_ascii_case_long(st.name, text)) return &st;
  }
  return nullptr;
}

namespace {

// Limit on tables nested in tables for `replace_table_style_in_blocks`. Top-level tables are depth
// 0; a table at depth 32 is still handled, but its cells aren't entered.
constexpr std::uint32_t kTableStyleDepth = 32;

struct TableStylePartName {
  std::string_view name;
  TableRegion region;
};
// Several names may lead to one region. The order matters: `apply_style_part_args` walks it from
// the top, so when a call gives both `headerRow` and `firstRow`, the second is applied over the
// result of the first. The size must match the rows, as a larger one would leave entries with an
// empty name that an empty part name would match.
constexpr std::array<TableStylePartName, 23> kTableStylePartNames{{
    {"wholeTable", TableRegion::WholeTable},
    {"headerRow", TableRegion::FirstRow},
    {"firstRow", TableRegion::FirstRow},
    {"lastRow", TableRegion::LastRow},
    {"totalRow", TableRegion::LastRow},
    {"firstColumn", TableRegion::FirstCol},
    {"firstCol", TableRegion::FirstCol},
    {"lastColumn", TableRegion::LastCol},
    {"lastCol", TableRegion::LastCol},
    {"bandedColumns", TableRegion::Band1Vert},
    {"band1Vert", TableRegion::Band1Vert},
    {"band2Vert", TableRegion::Band2Vert},
    {"bandedRows", TableRegion::Band1Horz},
    {"band1Horz", TableRegion::Band1Horz},
    {"band2Horz", TableRegion::Band2Horz},
    {"neCell", TableRegion::NeCell},
    {"topRightCell", TableRegion::NeCell},
    {"nwCell", TableRegion::NwCell},
    {"topLeftCell", TableRegion::NwCell},
    {"seCell", TableRegion::SeCell},
    {"bottomRightCell", TableRegion::SeCell},
    {"swCell", TableRegion::SwCell},
    {"bottomLeftCell", TableRegion::SwCell},
}};

}  // namespace

std::optional<TableRegion> table_style_part_named(std::string_view name) {
  // 15 is the length of the longest name, `bottomRightCell`. Raise it when adding a longer one, or
  // that name won't be found here.
  if (name.size() > 15) return std::nullopt;
  for (const auto& p : kTableStylePartNames) {
    if (eq_ignore_ascii_case_long(p.name, name)) return p.region;
  }
  return std::nullopt;
}

namespace {

SessionError table_style_unknown(std::string_view text) {
  return SessionError::bad_params("no table style `" + std::string(text) + "`");
}

// Consulted by `delete_table_style`. The ids and names are checked as well as the flag, so a basic
// table style that isn't marked built-in is still kept.
bool table_style_protected(const Style& st) {
  if (st.builtin) return true;
  for (const std::string_view id : {"TableNormal", "TableGrid"}) {
    if (eq_ignore_ascii_case_long(st.id, id)) return true;
  }
  for (const std::string_view name : {"Table Normal", "Normal Table", "Table Grid"}) {
    if (eq_ignore_ascii_case_long(st.name, name)) return true;
  }
  return false;
}

// Matches in the same two passes as `find_table_style` but returns a copy of the id, which stays
// valid when the sheet changes afterwards. The name pass ignores ASCII case.
std::optional<std::string> table_style_named_exactly(const StyleSheet& sheet, std::string_view key) {
  for (const Style& st : sheet.styles) {
    if (st.kind == StyleKind::Table && st.id == key) return st.id;
  }
  for (const Style& st : sheet.styles) {
    if (st.kind == StyleKind::Table && eq_ignore_ascii_case_long(st.name, key)) return st.id;
  }
  return std::nullopt;
}

// With neither style in the sheet the result is empty, and the new style is then based on nothing.
std::optional<std::string> default_table_base(const StyleSheet& sheet) {
  if (auto id = table_style_named_exactly(sheet, "TableGrid")) return id;
  return table_style_named_exactly(sheet, "TableNormal");
}

// A `style` string decides the target, and an unknown one is an error with no fallback to the
// caret. Without a string, the style of the table around the caret is used. That id comes straight
// from the table and isn't looked up in the sheet here, so callers have to handle an id the sheet
// doesn't have.
std::expected<std::string, SessionError> target_table_style(const Session& s, const JsonValue& args) {
  if (const JsonValue& v = arg(args, "style"); v.is_string()) {
    const std::string& text = v.get_ref<const std::string&>();
    const Style* st = find_table_style(s.state().document.styles.get(), text);
    if (!st) return std::unexpected(table_style_unknown(text));
    return st->id;
  }
  const auto at = path_enclosing_cell(s.state().selection.focus.path);
  const Table* t = at ? s.state().document.table_at_path(s.state().selection.focus.story, at->table) : nullptr;
  if (!t || !t->props.style) {
    return std::unexpected(SessionError::not_available("the cursor isn't in a table with a style"));
  }
  return *t->props.style;
}

std::expected<void, SessionError> apply_style_to_caret_table(Session& s, const std::string& id) {
  const auto at = path_enclosing_cell(s.state().selection.focus.path);
  // Having no table at the caret counts as success, so a style can be created or changed from
  // anywhere in the document.
  if (!at) return {};
  auto t = s.state().document.table_at_or_err(s.state().selection.focus.story, at->table);
  if (!t) return std::unexpected(SessionError::from_edit(t.error()));
  (*t)->props.style = id;
  return tables_cmd::touch_table_paragraphs(s, at->table);
}

// Reads one Part object into a region of the style: the whole table's
// character properties and alignment are the style's own.
std::expected<void, SessionError> parse_style_part(Style& st, TableRegion region, const JsonValue& value) {
  // Edits a scratch record seeded with the region's present format, so the new fields go on top of
  // what the style already has. The style is written after parsing succeeds, which leaves the
  // region unchanged when a field is bad.
  TableStyleParts scratch;
  scratch.set_part_format(region, st.part_format(region));
  if (auto r = apply_style_part(scratch, region, value); !r) return r;
  st.set_part_format(region, scratch.part_format(region));
  return {};
}

// Applies its sources in a fixed order: named parts, then `part`, then `parts`, then `bandSize`
// and `para`. When two sources address one region, the later is applied over the earlier. An error
// can leave `st` partly changed, so callers pass a style that isn't in the sheet yet and drop it
// on failure.
std::expected<void, SessionError> apply_style_part_args(Style& st, const JsonValue& args) {
  for (const auto& p : kTableStylePartNames) {
    // Keys must match in exact case here, unlike the values of `part`, which go through
    // `table_style_part_named`.
    if (!args.is_object() || !args.contains(p.name)) continue;
    if (auto r = parse_style_part(st, p.region, args[std::string(p.name)]); !r) return r;
  }
  if (args.is_object() && args.contains("part")) {
    const JsonValue& v = args["part"];
    if (!v.is_string()) return std::unexpected(SessionError::bad_params("`part` is a part name"));
    const auto region = table_style_part_named(v.get_ref<const std::string&>());
    if (!region) {
      return std::unexpected(SessionError::bad_params("no table style part `" + v.get<std::string>() + "`"));
    }
    // The whole argument object serves as the part, since with `part` the fields sit at the top
    // level beside `name` and `style`.
    if (auto r = parse_style_part(st, *region, args); !r) return r;
  } else {
    static constexpr std::array<std::string_view, 13> kFields{"fill",  "font",      "size",    "bold",       "italic",
                                                             "underline", "color", "align", "vAlign", "cellAlign",
                                                             "borders", "borderColor", "borderWidth"};
    // Without `part`, a top-level field has no region to go to. It is refused instead of ignored,
    // so the caller doesn't take a lost setting for success.
    for (const std::string_view f : kFields) {
      if (args.is_object() && args.contains(f)) {
        return std::unexpected(SessionError::bad_params(
            "`" + std::string(f) + "` is a part field: give `part`, or put it in a part (`wholeTable`, `headerRow`…)"));
      }
    }
  }
  if (args.is_object() && args.contains("parts")) {
    const JsonValue& list = args["parts"];
    if (!list.is_array()) return std::unexpected(SessionError::bad_params("`parts` is a list"));
    std::size_t n = 0;
    for (const JsonValue& element : list) {
      // Reads the first 64 entries and ignores the rest without an error.
      if (n++ == 64) break;
      const JsonValue& name = arg(element, "part");
      if (!name.is_string()) return std::unexpected(SessionError::bad_params("each of `parts` names its `part`"));
      const auto region = table_style_part_named(name.get_ref<const std::string&>());
      if (!region) {
        return std::unexpected(SessionError::bad_params("no table style part `" + name.get<std::string>() + "`"));
      }
      if (auto r = parse_style_part(st, *region, element); !r) return r;
    }
  }
  if (args.is_object() && args.contains("bandSize")) {
    TableStyleParts parts = st.table.value_or(TableStyleParts{});
    const JsonValue& v = args["bandSize"];
    // Whole numbers from zero up are clamped to 1..1000, so 0 becomes 1 and 5000 becomes 1000.
    // Anything else, such as null, a negative number or a fraction, clears the band size.
    if (v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0)) {
      parts.band_size = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(v.get<std::uint64_t>(), 1, 1000));
    } else {
      parts.band_size.reset();
    }
    // Drops a record that equals an empty one, so a style with no table settings has no table
    // record at all.
    if (parts == TableStyleParts{}) st.table.reset();
    else st.table = std::move(parts);
  }
  if (args.is_object() && args.contains("para")) {
    auto para = record_from_json_value<ParaProps>(args["para"]);
    if (!para) return std::unexpected(SessionError::bad_params("para: " + para.error()));
    st.para.apply(*para);
    // A paragraph style or numbering isn't kept in a table style's paragraph properties; both are
    // cleared even if `para` gave them.
    st.para.style.reset();
    st.para.numbering.reset();
  }
  return {};
}

std::size_t replace_table_style_in_blocks(BlockList& blocks, const std::string& old_id,
                                          const std::optional<std::string>& replacement, std::uint32_t depth);

// Returns how many tables had their style changed, nested ones included. An empty `replacement`
// leaves those tables without a style.
std::size_t replace_table_style_in_blocks(BlockList& blocks, const std::string& old_id,
                                          const std::optional<std::string>& replacement, std::uint32_t depth) {
  std::size_t n = 0;
  for (SharedBlock& handle : blocks) {
    const Table* t = handle->table();
    // Tested on the read-only block first, so `make_mut` is called just for tables where the style
    // occurs. The table's own style is compared again below, because a match may come from a table
    // nested in its cells.
    if (!t || !table_uses_style(*t, old_id, depth)) continue;
    Table* mut = Block::make_mut(handle).table();
    if (mut->props.style == old_id) {
      mut->props.style = replacement;
      ++n;
    }
    if (depth + 1 > kTableStyleDepth) continue;
    for (std::size_t r = 0; r < mut->rows.size(); ++r) {
      for (Cell& c : mut->rows[r].cells) n += replace_table_style_in_blocks(c.blocks, old_id, replacement, depth + 1);
    }
  }
  return n;
}

CommandResult table_new_style(Session& s, const JsonValue& args) {
  auto raw = required_text(args, "name");
  if (!raw) return std::unexpected(SessionError::bad_params("`name` (string) is required"));
  const std::string name(trim_unicode_space(*raw));
  if (name.empty()) return std::unexpected(SessionError::bad_params("name is empty"));
  // Asks the sheet itself, not `find_table_style`, so the check isn't limited to table styles.
  if (s.state().document.styles->find(name)) {
    return std::unexpected(SessionError::failed("a style named `" + name + "` already exists"));
  }
  std::optional<std::string> parent;
  if (const JsonValue& b = arg(args, "basedOn"); b.is_string()) {
    const Style* base = find_table_style(s.state().document.styles.get(), b.get_ref<const std::string&>());
    if (!base) return std::unexpected(table_style_unknown(b.get_ref<const std::string&>()));
    parent = base->id;
  } else {
    // Reached when `basedOn` is missing or isn't a string. An unknown string has already failed
    // above.
    parent = default_table_base(s.state().document.styles.get());
  }
  Style st;
  st.id = s.state().document.styles->unique_style_id(name);
  st.name = name;
  st.kind = StyleKind::Table;
  st.based_on = parent;
  if (auto r = apply_style_part_args(st, args); !r) return std::unexpected(r.error());
  // Copied out first, because the style is moved into the sheet on the next line.
  const std::string id = st.id;
  s.state().document.styles.mut().insert_or_replace(std::move(st));
  s.state().modified = true;
  // Applying is the default here, and only an explicit false turns it off. `table_modify_style` is
  // the other way round and applies only on true.
  if (!(arg(args, "apply").is_boolean() && !arg(args, "apply").get<bool>())) {
    if (auto r = apply_style_to_caret_table(s, id); !r) return std::unexpected(r.error());
  }
  return JsonValue{{"id", id}};
}

// Builds the changed style as a copy and puts it in the sheet once all arguments have been
// accepted, so a refused call leaves the old style as it was. A rename changes the name but keeps
// the id, so tables and derived styles that refer to the id still find it. A missing `basedOn`
// keeps the present base.
CommandResult table_modify_style(Session& s, const JsonValue& args) {
  auto target = target_table_style(s, args);
  if (!target) return std::unexpected(target.error());
  std::optional<std::string> new_name;
  if (const auto n = optional_text(args, "name")) {
    const std::string trimmed(trim_unicode_space(*n));
    if (!trimmed.empty()) {
      // Finding the style itself is no clash, so a call may repeat the present name or change just
      // its case.
      if (const Style* other = s.state().document.styles->find(trimmed); other && other->id != *target) {
        return std::unexpected(SessionError::failed("a style named `" + trimmed + "` already exists"));
      }
      new_name = trimmed;
    }
  }
  std::optional<std::string> parent;
  if (const JsonValue& b = arg(args, "basedOn"); b.is_string()) {
    const Style* base = find_table_style(s.state().document.styles.get(), b.get_ref<const std::string&>());
    if (!base) return std::unexpected(table_style_unknown(b.get_ref<const std::string&>()));
    // Prevents a loop of bases. If A is based on B, basing B on A is refused, since the chain from
    // A leads back to B.
    for (const Style* link : s.state().document.styles->based_on_chain(base->id)) {
      if (link->id == *target) return std::unexpected(SessionError::bad_params("a style can't be based on itself"));
    }
    parent = base->id;
  }
  // Still needed after the target was found, as an id taken from the caret's table may have no
  // style in the sheet.
  const Style* current = s.state().document.styles->get(*target);
  if (!current) return std::unexpected(SessionError::bad_params("no such style"));
  Style copy = *current;
  if (new_name) copy.name = *new_name;
  if (parent) copy.based_on = parent;
  if (auto r = apply_style_part_args(copy, args); !r) return std::unexpected(r.error());
  const std::string id = copy.id;
  s.state().document.styles.mut().insert_or_replace(std::move(copy));
  s.state().modified = true;
  if (arg_true(args, "apply")) {
    if (auto r = apply_style_to_caret_table(s, id); !r) return std::unexpected(r.error());
  }
  return JsonValue{{"id", id}};
}

CommandResult table_delete_style(Session& s, const JsonValue& args) {
  auto target = target_table_style(s, args);
  if (!target) return std::unexpected(target.error());
  return delete_table_style(s, *target);
}

}  // namespace

// Removes the style without leaving references to it: derived styles take over its settings and
// its base, and tables that used it get the grid style or none. The checks come before the first
// change, so a refused call alters nothing. The result gives the number of tables changed and the
// ids of the rebased styles.
CommandResult delete_table_style(Session& s, const std::string& id) {
  const Style* found = s.state().document.styles->get(id);
  if (!found) return std::unexpected(SessionError::bad_params("no such style"));
  if (found->kind != StyleKind::Table) return std::unexpected(SessionError::bad_params("`" + id + "` isn't a table style"));
  if (table_style_protected(*found)) {
    return std::unexpected(SessionError::failed("`" + id + "` is a built-in table style and can't be deleted"));
  }
  // A full copy, because `found` points into the sheet that is about to be changed, while the
  // settings and id are needed to the end.
  const Style gone = *found;
  StyleSheet& sheet = s.state().document.styles.mut();
  JsonValue rebased = JsonValue::array();
  for (Style& child : sheet.styles) {
    if (child.based_on != gone.id) continue;
    // Starts from the deleted style's settings and lays the child's own over them, so the child
    // wins where both set something and keeps what it used to inherit. The character properties
    // and table parts below are merged the same way.
    ParaProps para = gone.para;
    para.apply(child.para);
    child.para = std::move(para);
    CharProps chr = gone.chr;
    chr.apply(child.chr);
    child.chr = std::move(chr);
    // A derived style of another kind still gets the paragraph and character settings, but no
    // table parts.
    if (child.kind == StyleKind::Table) {
      TableStyleParts parts = gone.table.value_or(TableStyleParts{});
      if (child.table) parts.apply(*child.table);
      if (parts == TableStyleParts{}) child.table.reset();
      else child.table = std::move(parts);
    }
    // With C based on B and B on A, deleting B puts C on A.
    child.based_on = gone.based_on;
    rebased.push_back(child.id);
  }
  std::erase_if(sheet.styles, [&gone](const Style& st) { return st.id == gone.id; });
  // Looked up after the removal, so the deleted style can't be chosen as its own replacement. If
  // there is no such style, the tables are left without one.
  const std::optional<std::string> replacement = table_style_named_exactly(sheet, "TableGrid");
  std::size_t tables = replace_table_style_in_blocks(s.state().document.body, gone.id, replacement, 0);
  // Tables can also stand in the document's other parts, so these are searched as well and added
  // to the same count.
  for (auto& [pid, part] : s.state().document.parts.mut()) {
    tables += replace_table_style_in_blocks(part.blocks, gone.id, replacement, 0);
  }
  s.state().modified = true;
  return JsonValue{{"deleted", gone.id}, {"tables", tables}, {"rebased", std::move(rebased)}};
}

void register_table_style_commands(std::vector<CommandSpec>& out) {
  constexpr std::string_view kStyles = "Table Design › Table Styles";
  // The shared tail of two argument descriptions. It starts in the middle of an object and closes
  // the brace that each prefix below opens, so a prefix has to end with a comma and a space. Keep
  // its part names in step with `kTableStylePartNames`.
  constexpr std::string_view kPartArgs =
      R"~("<part>"?: Part for each part name (wholeTable, headerRow|firstRow, lastRow|totalRow, firstColumn|firstCol, lastColumn|lastCol, bandedRows|band1Horz, band2Horz, bandedColumns|band1Vert, band2Vert, nwCell, neCell, swCell, seCell), "part"?: part name (the Part fields then sit at the top level), "parts"?: [Part & {"part": name}], "bandSize"?: n (rows per band), "para"?: ParaProps, "apply"?: bool} where Part = {"fill"?: "RRGGBB" | null, "font"?: string | null (null or "": inherited), "size"?: pt, "bold"?: bool, "italic"?: bool, "underline"?: bool | "single" | "double" | "thick" | "words" | "dotted" | "dash" | "wave" | "none", "color"?: "RRGGBB" | null, "align"?: "left" | "center" | "right" | "justify" | null, "vAlign"?: "top" | "center" | "bottom" | null, "cellAlign"?: "topLeft" | "topCenter" | "topRight" | "centerLeft" | "center" | "centerRight" | "bottomLeft" | "bottomCenter" | "bottomRight" | null (both alignments), "borders"?: bool | null (true: single lines on every edge, false: none, null: inherit) | Edges | [Edges], "borderColor"?: "RRGGBB", "borderWidth"?: pt} and Edges = {"edges"?: "all" | "none" | "outside" | "inside" | "top" | "bottom" | "left" | "right" | "insideH" | "insideV" (default all), "style"?: "single" | "double" | "dotted" | "dashed" | "dotDash" | "thick" | "triple" | "wave" | "none", "width"?: pt, "color"?: "RRGGBB" | null})~";
  // Static, so the joined text outlives this call and a record can refer to it without a copy.
  static const std::string kNewArgs = R"({"name": string, "basedOn"?: string, )" + std::string(kPartArgs);
  static const std::string kModifyArgs =
      R"({"style"?: string (default: the current table's), "name"?: string, "basedOn"?: string, )" +
      std::string(kPartArgs);
  out.push_back({"table.newStyle", "New Table Style", kStyles, "", kNewArgs, nullptr, table_new_style, true});
  out.push_back({"table.modifyStyle", "Modify Table Style", kStyles, "", kModifyArgs, nullptr, table_modify_style, true});
  out.push_back({"table.deleteStyle", "Delete Table Style", kStyles, "",
                 R"({"style"?: string (default: the current table's)})", nullptr, table_delete_style, true});
}

}  // namespace tavix::word
