/*
 * Turns the pivot parts of an XLSX package into the model's PivotTable values, sheet by sheet.
 * read_pivot_cache_ids maps cache ids to parts first; read_sheet_pivot_tables then follows a
 * sheet's relationships to its pivot tables, finds and parses the cache of each, and hands both to
 * read_pivot_table_definition. The PivotReadContext carries parsed caches, custom number formats
 * and the next table id between sheets, so one context must serve the whole workbook. Unsupported
 * features are reported through the notices of XlsxReadContext, while an unusable cache or
 * location drops the pivot table and leaves its cells.
 */
#include "sheet/xlsx/pivot/pivot_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <unordered_set>

#include "common/text/decimal.h"
#include "sheet/core/text.h"
#include "sheet/core/value.h"
#include "sheet/formula/print.h"
#include "sheet/xlsx/detail/dates.h"
#include "sheet/xlsx/package.h"
#include "sheet/xlsx/pivot/pivot_cache.h"
#include "sheet/xlsx/pivot/pivot_fields.h"
#include "sheet/xlsx/pivot/pivot_items.h"
#include "sheet/xlsx/pivot/pivot_names.h"
#include "sheet/xlsx/pivot/pivot_refs.h"
#include "sheet/xlsx/detail/read_context.h"
#include "sheet/xlsx/detail/workbook_reader.h"
#include "sheet/xlsx/writers/workbook_part.h"

namespace tavix {

using ascii::decimal_text;
namespace {

bool blank(std::string_view s) { return trim_unicode(s).empty(); }

// The x14 `pivotShowAs` of a data field's extension list, if any.
std::optional<std::string_view> extension_show_as(const SheetXmlElement& data_field) {
  // Takes the first `ext` whose `dataField` carries the attribute; extensions of other kinds are
  // passed over.
  const SheetXmlElement* list = data_field.child("extLst");
  if (!list) return std::nullopt;
  for (const SheetXmlElement& ext : list->children) {
    if (ext.name != "ext") continue;
    if (const SheetXmlElement* inner = ext.child("dataField"))
      if (const auto v = inner->attr_text("pivotShowAs")) return v;
  }
  return std::nullopt;
}

// The `pivotField` children of `pivotFields`, by position.
std::vector<const SheetXmlElement*> pivot_field_elements(const SheetXmlElement& definition) {
  // Positions in this list are the same numbers the axes and page fields use for cache fields, so
  // other children are skipped to keep the count right. The pointers are valid while the
  // definition tree lives.
  std::vector<const SheetXmlElement*> out;
  if (const SheetXmlElement* fields = definition.child("pivotFields"))
    for (const SheetXmlElement& f : fields->children)
      if (f.name == "pivotField") out.push_back(&f);
  return out;
}

std::span<const SheetXmlElement> children_of(const SheetXmlElement* e) {
  return e ? std::span<const SheetXmlElement>(e->children) : std::span<const SheetXmlElement>();
}

}  // namespace

// Fills only `cache_targets`, the fallback for pivot tables without a cache relationship of their
// own. `custom_formats` must be filled before tables are read, or custom number formats are not
// found.
PivotReadContext read_pivot_cache_ids(const SheetXmlElement& workbook,
                                      const std::vector<RelationshipRecord>& workbook_relationships) {
  PivotReadContext context;
  const SheetXmlElement* caches = workbook.child("pivotCaches");
  if (!caches) return context;
  for (const SheetXmlElement& cache : caches->children) {
    if (cache.name != "pivotCache") continue;
    const auto id = cache.attr_u32("cacheId");
    const auto rel = cache.attr_text("id");
    if (!id || !rel) continue;
    if (const RelationshipRecord* r = find_relationship_by_id(workbook_relationships, *rel); r && !r->external)
      context.cache_targets.emplace(*id, r->target);
  }
  return context;
}

// Labels take the form pivot_item_label gives on writing, so item names agree in both directions.
// A number is reprinted, so "1.50" becomes "1.5"; a date becomes its serial, so 2024-01-01 becomes
// "45292" in the 1900 date system. Values that do not parse, and text and error items, keep their
// stored text.
std::string pivot_item_element_label(const SheetXmlElement& item, bool date1904) {
  const std::string_view v = item.attr_text("v").value_or("");
  if (item.name == "m") return "(blank)";
  if (item.name == "b") {
    const std::string_view t = trim_xml_space(v);
    return t == "1" || t == "true" ? "TRUE" : "FALSE";
  }
  if (item.name == "n") {
    if (const auto d = xml_f64(v); d && std::isfinite(*d)) return format_general_number(*d);
    return std::string(v);
  }
  if (item.name == "d") {
    if (const auto serial = parse_stored_date_text(v, date1904)) return format_general_number(*serial);
    return std::string(v);
  }
  return std::string(v);
}

// Checks the source first, then collects fields and labels. Each failure pushes its own notice
// before returning none, so the caller need not report it again.
std::optional<ReadCache> read_pivot_cache_definition(XlsxReadContext& context, std::string_view target,
                                                     std::shared_ptr<const SheetXmlElement> root,
                                                     std::string_view sheet_name) {
  if (root->name != "pivotCacheDefinition") {
    push_notice(context.notices,
                std::string(target) + " is not a pivot cache definition; its PivotTable was kept as plain cells");
    return std::nullopt;
  }
  const SheetXmlElement* source = root->child("cacheSource");
  if (source) {
    // An absent `type` is accepted as a worksheet source; the `worksheetSource` check below still
    // has to pass.
    if (const auto type = source->attr_text("type"); type && *type != "worksheet") {
      push_notice(context.notices,
                  "PivotTables with a " + std::string(*type) + " data source are not supported; kept as plain cells");
      return std::nullopt;
    }
  }
  const SheetXmlElement* sheet_source = source ? source->child("worksheetSource") : nullptr;
  if (!sheet_source) {
    push_notice(context.notices, std::string_view("a PivotTable's cache has no worksheet source; kept as plain cells"));
    return std::nullopt;
  }
  ReadCache cache;
  // A name, such as that of a table or defined range, takes precedence over `ref`; with one
  // present, `sheet` and `ref` are not read.
  if (const auto name = sheet_source->attr_text("name"); name && !blank(*name)) {
    cache.source = std::string(trim_unicode(*name));
  } else {
    // An `id` gives only a notice. Reading goes on with `ref`, since the table can still be kept
    // with its reference as text.
    if (sheet_source->attr_text("id"))
      push_notice(context.notices,
                  std::string_view("a PivotTable's source is in another workbook; its source reference may not resolve"));
    const auto range = parse_owned_range_ref(strip_dollar_signs(sheet_source->attr_text("ref").value_or("")));
    if (!range || !sheet_source->attr_text("ref")) {
      push_notice(context.notices,
                  std::string_view("a PivotTable's source reference is missing or invalid; kept as plain cells"));
      return std::nullopt;
    }
    const auto sheet = sheet_source->attr_text("sheet");
    // An absent or empty `sheet` falls back to the sheet name passed in, so the source text is
    // always qualified by a sheet.
    cache.source = quote_sheet_name(sheet && !sheet->empty() ? *sheet : sheet_name) + "!" + range_reference_text(*range);
  }

  const bool date1904 = context.date1904;
  std::size_t dropped_fields = 0;
  if (const SheetXmlElement* fields = root->child("cacheFields")) {
    for (const SheetXmlElement& field : fields->children) {
      if (field.name != "cacheField") continue;
      // Fields past the limit are counted instead of ending the loop, so the notice can give their
      // number: 16,390 fields report 6 ignored.
      if (cache.fields.size() == kMaxReadCacheFields) {
        ++dropped_fields;
        continue;
      }
      cache.fields.push_back(&field);
      std::vector<std::string> labels;
      const SheetXmlElement* group = field.child("fieldGroup");
      const SheetXmlElement* group_items = group ? group->child("groupItems") : nullptr;
      // The `x` of a grouped field's items points into its group items (months, for example), not
      // its raw dates. An empty `groupItems` falls back to the shared items.
      const SheetXmlElement* list =
          group_items && !group_items->children.empty() ? group_items : field.child("sharedItems");
      if (list) {
        labels.reserve(std::min(list->children.size(), kMaxPivotSharedItems));
        for (const SheetXmlElement& item : list->children) {
          // Cutting the list here is harmless to lookups: an `x` past the end names no item and is
          // passed over.
          if (labels.size() == kMaxPivotSharedItems) {
            push_notice(context.notices, "PivotTable field \"" + std::string(field.attr_text("name").value_or("")) +
                                             "\" has more than 1,048,576 items; the rest were ignored");
            break;
          }
          labels.push_back(pivot_item_element_label(item, date1904));
        }
      }
      // Pushed even when empty, so that labels[i] belongs to fields[i]; skipping one would shift
      // the labels of later fields.
      cache.labels.push_back(std::move(labels));
    }
  }
  if (dropped_fields)
    push_notice(context.notices, "a PivotTable's cache has more than 16,384 fields; " + decimal_text(dropped_fields) +
                                     " fields were ignored");
  if (cache.fields.empty()) {
    push_notice(context.notices, std::string_view("a PivotTable's cache has no fields; kept as plain cells"));
    return std::nullopt;
  }
  // `cache.fields` points into this tree. Moving the shared pointer leaves the tree where it is,
  // and holding it here keeps those pointers valid as long as the cache.
  cache.root = std::move(root);
  return cache;
}

// Builds one model table from a definition and its parsed cache. Only a missing or invalid
// location makes it fail; fields, filters and values that do not resolve are left out singly. The
// order matters in places: values are positioned after the axes are read, because the position
// depends on how many row fields were kept.
std::optional<PivotTable> read_pivot_table_definition(XlsxReadContext& context, PivotReadContext& pivots,
                                                      const SheetXmlElement& definition, const ReadCache& cache) {
  Notices& notices = context.notices;
  PivotTable table;
  table.id = pivots.next_id;
  if (const auto name = definition.attr_text("name"); name && !blank(*name)) {
    table.name = std::string(*name);
  } else {
    // Uses the id as the number, so an unnamed table with id 3 becomes "PivotTable3".
    table.name = "PivotTable" + decimal_text(table.id);
  }
  table.source = cache.source;

  const SheetXmlElement* location_element = definition.child("location");
  const auto location =
      location_element ? parse_owned_range_ref(strip_dollar_signs(location_element->attr_text("ref").value_or("")))
                       : std::nullopt;
  if (!location) {
    push_notice(notices, "PivotTable \"" + table.name + "\" has no valid location; kept as plain cells");
    return std::nullopt;
  }

  const std::vector<const SheetXmlElement*> pivot_fields = pivot_field_elements(definition);
  const SheetXmlElement* row_list = definition.child("rowFields");
  const SheetXmlElement* col_list = definition.child("colFields");
  const std::vector<int64_t> row_indexes = pivot_field_indexes(children_of(row_list), "x");
  const std::vector<int64_t> col_indexes = pivot_field_indexes(children_of(col_list), "x");
  // Takes the signed number as read, since axis lists may hold negatives; those and positions past
  // the end give null.
  auto pivot_field_at = [&](int64_t i) -> const SheetXmlElement* {
    return i >= 0 && static_cast<uint64_t>(i) < pivot_fields.size() ? pivot_fields[static_cast<std::size_t>(i)]
                                                                     : nullptr;
  };
  auto labels_at = [&](std::size_t i) -> std::span<const std::string> {
    return i < cache.labels.size() ? std::span<const std::string>(cache.labels[i]) : std::span<const std::string>();
  };

  // Layout and subtotals, from the first field on an axis when there is one.
  std::optional<int64_t> first_axis_field;
  // Rows are searched before columns, and negative entries are skipped because they stand for no
  // field. With rows [-2] and columns [3] the result is 3.
  for (const auto* list : {&row_indexes, &col_indexes}) {
    for (const int64_t x : *list) {
      if (x >= 0) {
        first_axis_field = x;
        break;
      }
    }
    if (first_axis_field) break;
  }
  if (const SheetXmlElement* field = first_axis_field ? pivot_field_at(*first_axis_field) : nullptr) {
    // An absent `outline` means different things at the two levels: with `compact` false, a field
    // without it is Outline, while the definition in the else branch without it is Tabular. The
    // two conditions therefore compare with opposite values and cannot be merged.
    table.layout = field->attr_flag("compact") == std::optional<bool>(false)
                       ? (field->attr_flag("outline") == std::optional<bool>(false) ? PivotLayout::Tabular
                                                                                    : PivotLayout::Outline)
                       : PivotLayout::Compact;
    table.subtotals = field->attr_flag("defaultSubtotal").value_or(true);
    table.subtotals_top = field->attr_flag("subtotalTop").value_or(true);
  } else {
    table.layout = definition.attr_flag("compact") == std::optional<bool>(false)
                       ? (definition.attr_flag("outline") == std::optional<bool>(true) ? PivotLayout::Outline
                                                                                       : PivotLayout::Tabular)
                       : PivotLayout::Compact;
  }
  table.grand_totals_rows = definition.attr_flag("rowGrandTotals").value_or(true);
  table.grand_totals_cols = definition.attr_flag("colGrandTotals").value_or(true);
  table.show_headers = definition.attr_flag("showHeaders").value_or(true);
  const SheetXmlElement* style = definition.child("pivotTableStyleInfo");
  table.style = style ? std::string(style->attr_text("name").value_or("")) : std::string();

  const SheetXmlElement* label_filters = definition.child("filters");
  if (definition.child("calculatedItems") || (label_filters && label_filters->child("filter")))
    push_notice(notices,
                "PivotTable \"" + table.name + "\": calculated items and label/value filters are not supported");

  // Page fields.
  std::vector<PivotFilter> page_filters;
  std::size_t page_count = 0;
  if (const SheetXmlElement* pages = definition.child("pageFields")) {
    for (const SheetXmlElement& page : pages->children) {
      if (page.name != "pageField") continue;
      // Counted before any check, because even a page field that is dropped below takes up a row
      // above the report, which `last_range` must cover.
      ++page_count;
      const auto fld = page.attr_number("fld");
      if (!fld || *fld < 0) continue;
      const auto index = static_cast<std::size_t>(std::min<int64_t>(*fld, int64_t(1) << 40));
      const auto resolved = resolve_pivot_cache_field(notices, cache.fields, index);
      if (!resolved) continue;
      PivotFilter filter;
      filter.source_col = resolved->first;
      const std::span<const std::string> labels = labels_at(index);
      // An explicit `item` is a single selection and overrides the hidden marks; if it is past the
      // labels, no selection is set. Without `item`, a selection is made only when something is
      // hidden, so an unset selection means everything is shown, while an empty list means every
      // item is hidden.
      if (const auto item = page.attr_u32("item")) {
        if (*item < labels.size()) filter.selected = std::vector<std::string>{labels[*item]};
      } else if (const SheetXmlElement* field = pivot_field_at(*fld)) {
        const auto items = pivot_data_items(*field);
        if (any_item_hidden(items)) filter.selected = visible_item_names(items, labels);
      }
      page_filters.push_back(std::move(filter));
    }
  }

  // Row and column fields. The item lists of a pivot field are read once,
  // however often the axes name it.
  struct ItemMarks {
    std::vector<std::string> collapsed;
    std::optional<std::vector<std::string>> visible;  // when some item is hidden
  };
  std::map<std::size_t, ItemMarks> marks;
  std::vector<PivotFilter> hidden_filters;
  // Caseless source columns that already have a filter from hidden items. A column and its date
  // groupings resolve to the same name, so only the first of them with hidden items adds a filter.
  std::unordered_set<std::string> hidden_names;
  std::optional<std::size_t> row_mark, col_mark;
  // Serves both axes, sharing `marks` and the hidden-item filters between them. A field that does
  // not resolve is left out, so positions in `out` can be lower than those in the file.
  auto read_axis = [&](const std::vector<int64_t>& indexes, std::vector<PivotField>& out,
                       std::optional<std::size_t>& mark) {
    for (const int64_t x : indexes) {
      // -2 stands for the values among the axis fields. The mark is the number of fields kept
      // before it: for 0, -2, 3 with field 0 resolved it is 1. Later -2 entries are ignored.
      if (x == -2) {
        if (!mark) mark = out.size();
        continue;
      }
      if (x < 0) continue;
      const auto index = static_cast<std::size_t>(std::min<int64_t>(x, int64_t(1) << 40));
      const auto resolved = resolve_pivot_cache_field(notices, cache.fields, index);
      if (!resolved) continue;
      PivotField field;
      field.source_col = resolved->first;
      field.date_group = resolved->second;
      if (const SheetXmlElement* element = pivot_field_at(x)) {
        const std::string_view sort = element->attr_text("sortType").value_or("");
        field.sort = sort == "ascending" ? PivotSort::Asc : sort == "descending" ? PivotSort::Desc : PivotSort::None;
        // Keyed by cache field index, so a field named twice reuses the lists of its first reading
        // instead of walking its items again.
        auto [it, fresh] = marks.try_emplace(index);
        if (fresh) {
          const auto items = pivot_data_items(*element);
          it->second.collapsed = collapsed_item_names(items, labels_at(index));
          if (any_item_hidden(items)) it->second.visible = visible_item_names(items, labels_at(index));
        }
        field.collapsed_items = it->second.collapsed;
        if (it->second.visible && hidden_names.insert(caseless_key(field.source_col)).second)
          hidden_filters.push_back(PivotFilter{field.source_col, it->second.visible});
      }
      out.push_back(std::move(field));
    }
  };
  read_axis(row_indexes, table.rows, row_mark);
  read_axis(col_indexes, table.columns, col_mark);

  if (row_mark) {
    table.values_on_rows = true;
    // The position is set only when row fields follow the values. Rows A, -2, B give mark 1 of 2
    // fields, so position 1; A, B, -2 give mark 2, equal to the count, and the position keeps its
    // default, as values come last.
    if (*row_mark < table.rows.size()) table.values_position = static_cast<uint32_t>(*row_mark);
  } else if (col_mark) {
    table.values_on_rows = false;
  } else {
    // Without -2 on either axis, the definition's own attributes decide. A `dataPosition` at or
    // past the number of kept row fields is ignored.
    table.values_on_rows = definition.attr_flag("dataOnRows").value_or(false);
    if (const auto position = definition.attr_u32("dataPosition"); position && *position < table.rows.size())
      table.values_position = *position;
  }

  table.filters = std::move(page_filters);
  for (PivotFilter& f : hidden_filters) table.filters.push_back(std::move(f));

  if (const SheetXmlElement* data = definition.child("dataFields")) {
    for (const SheetXmlElement& d : data->children) {
      if (d.name != "dataField") continue;
      // Read straight from the cache and not through resolve_pivot_cache_field, which refuses
      // calculated fields; a value may well summarise one.
      const auto fld = d.attr_u32("fld");
      if (!fld || *fld >= cache.fields.size()) continue;
      PivotValue value;
      value.source_col = std::string(cache.fields[*fld]->attr_text("name").value_or(""));
      // With no `subtotal`, or an unknown one, `func` keeps its default.
      if (const auto subtotal = d.attr_text("subtotal")) {
        if (const auto func = value_names::value_named<PivotFunction>(pivot_names::kFunctionNames, subtotal)) {
          value.func = *func;
        } else {
          push_notice(notices, "PivotTable function " + std::string(*subtotal) + " is not supported; using Sum");
        }
      }
      // The extension takes precedence: when it is present `showDataAs` is not consulted, even if
      // the extension's form is unsupported. Rank can be read only here, as it has no name in the
      // main list.
      if (const auto ext = extension_show_as(d)) {
        if (*ext == "rankDescending") value.show_as = PivotShowAs::Rank;
        else push_notice(notices, "PivotTable show-values-as " + std::string(*ext) + " is not supported");
      } else if (const auto show = d.attr_text("showDataAs")) {
        if (const auto known = value_names::value_named<PivotShowAs>(pivot_names::kShowAsNames, show)) {
          value.show_as = *known;
        } else {
          push_notice(notices, "PivotTable show-values-as " + std::string(*show) + " is not supported");
        }
      }
      // Id 0 is General and needs no code. Built-in ids are tried before the workbook's custom
      // formats; an id found in neither leaves the format unset.
      if (const auto id = d.attr_u32("numFmtId"); id && *id != 0) {
        if (const auto code = builtin_number_format(*id)) {
          value.number_format = std::string(*code);
        } else if (const auto it = pivots.custom_formats.find(*id); it != pivots.custom_formats.end()) {
          value.number_format = it->second;
        }
      }
      // The default caption depends on `func`, so this has to come after the subtotal is read.
      if (const auto name = d.attr_text("name")) value.name = std::string(*name);
      else value.name = default_value_caption(value.func, value.source_col);
      table.values.push_back(std::move(value));
    }
  }

  // Calculated fields are taken from the cache whether or not a value uses them. Names are
  // compared without case and the first wins, so "Margin" followed by "MARGIN" gives one field.
  std::unordered_set<std::string> calculated_names;
  for (const SheetXmlElement* field : cache.fields) {
    const auto formula = field->attr_text("formula");
    if (!formula) continue;
    const std::string name(field->attr_text("name").value_or(""));
    if (blank(name) || !calculated_names.insert(caseless_key(name)).second) continue;
    std::string text(trim_unicode(*formula));
    // The model's formula text starts with an equals sign, which the cache may omit: "Sales*2"
    // becomes "=Sales*2".
    if (!text.starts_with('=')) text.insert(text.begin(), '=');
    table.calculated_fields.push_back(PivotCalcField{name, std::move(text)});
  }

  table.anchor = location->start;
  RangeRef last = *location;
  // The location leaves out the page fields, so the range is extended upward by a row for each and
  // one separating row. With two page fields, start row 4 becomes 4 - 3 = 1; start row 2 would go
  // below zero and is held at 0. `anchor` keeps the unextended start.
  if (page_count > 0) {
    const uint64_t up = page_count + 1;
    last.start.row = up > last.start.row ? 0 : static_cast<uint32_t>(last.start.row - up);
  }
  table.last_range = last;
  // Advanced only once a table is complete, so a rejected one uses up no id. It stops at the
  // maximum instead of wrapping to 0.
  if (pivots.next_id != UINT32_MAX) ++pivots.next_id;
  return table;
}

// An error in the relationships or in a pivot table part is returned and ends the sheet; trouble
// with a cache only drops the tables that use it.
std::expected<std::vector<PivotTable>, SpreadsheetFileError> read_sheet_pivot_tables(
    XlsxReadContext& context, PivotReadContext& pivots, std::string_view sheet_name, std::string_view sheet_part) {
  std::vector<PivotTable> tables;
  auto relationships = read_relationships_part(context.package, sheet_part);
  if (!relationships) return std::unexpected(relationships.error());
  for (const RelationshipRecord& r : *relationships) {
    if (r.kind() != "pivotTable" || r.external) continue;
    auto part = read_optional_xml_part(context, r.target);
    if (!part) return std::unexpected(part.error());
    if (!*part) continue;
    const SheetXmlElement& definition = **part;
    if (definition.name != "pivotTableDefinition") {
      push_notice(context.notices, r.target + " is not a PivotTable definition; skipped");
      continue;
    }
    auto table_rels = read_relationships_part(context.package, r.target);
    if (!table_rels) return std::unexpected(table_rels.error());
    // The table's own relationship to its cache is preferred; `cacheId` with the workbook's list
    // is the fallback.
    std::optional<std::string> cache_target;
    for (const RelationshipRecord& t : *table_rels) {
      if (t.kind() == "pivotCacheDefinition" && !t.external) {
        cache_target = t.target;
        break;
      }
    }
    if (!cache_target) {
      if (const auto id = definition.attr_u32("cacheId")) {
        if (const auto it = pivots.cache_targets.find(*id); it != pivots.cache_targets.end()) cache_target = it->second;
      }
    }
    if (!cache_target) {
      push_notice(context.notices, "PivotTable in " + r.target + " has no cache; kept as plain cells");
      continue;
    }
    // Normalizing lets differently spelled targets of one part share a memo entry, so a cache used
    // by several tables is parsed once.
    const std::string key = normalize_part_name(*cache_target);
    auto memo = pivots.cache_memo.find(key);
    if (memo == pivots.cache_memo.end()) {
      // Stored in the memo even when it stays empty, so a broken cache is neither read again nor
      // reported again for the next table that uses it.
      std::optional<ReadCache> cache;
      // A failure of the package here only makes this cache unusable.
      if (auto root = context.package.read_xml_part(*cache_target); !root) {
        if (root.error().kind == SpreadsheetFileErrorKind::InvalidXml)
          push_notice(context.notices, "skipped " + *cache_target + ": " + spreadsheet_file_error_message(root.error()));
      } else if (!*root) {
        push_notice(context.notices, "missing part " + *cache_target);
      } else {
        // The parsed tree moves to shared ownership because the cache keeps pointers into it and
        // outlives this loop in the memo.
        cache = read_pivot_cache_definition(context, *cache_target,
                                            std::make_shared<const SheetXmlElement>(std::move(**root)), sheet_name);
      }
      memo = pivots.cache_memo.emplace(key, std::move(cache)).first;
    }
    if (!memo->second) continue;
    if (auto table = read_pivot_table_definition(context, pivots, definition, *memo->second))
      tables.push_back(std::move(*table));
  }
  return tables;
}

}  // namespace tavix
