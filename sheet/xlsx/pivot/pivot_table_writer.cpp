/*
 * Writes a definition part for each job whose sheet and pivot table exist. lay_out first turns the
 * rows, columns, filters and values into cache field indexes, and pivot_table_definition_xml then
 * writes the elements from that layout. Field indexes in the XML are positions in cache.fields,
 * and item indexes are positions in a field's label list, so both lists must keep their order
 * throughout. collect_pivot_number_formats walks the same jobs to gather the format codes that the
 * lookup given to the writer is later asked about.
 */
#include "sheet/xlsx/pivot/pivot_table_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>

#include "sheet/core/text.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/pivot/pivot_items.h"
#include "sheet/xlsx/pivot/pivot_names.h"
#include "sheet/xlsx/writers/package_record.h"
#include "sheet/xlsx/writers/sheet_data_writer.h"
#include "sheet/xlsx/writers/spreadsheet_text.h"
#include "sheet/xlsx/writers/xml_names.h"
#include "common/package/xml_text.h"

namespace tavix {
namespace {

constexpr std::string_view kTableType = "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotTable+xml";
constexpr std::string_view kRankExtension = "{E15A36E0-9728-4e99-A89B-3F7291B0FE68}";

bool same_name(std::string_view a, std::string_view b) { return compare_text_caseless(a, b) == 0; }

bool blank(std::string_view s) { return trim_unicode(s).empty(); }

// What the writer derives from a pivot table and its cache before writing.
struct TableLayout {
  // Indexes into cache.fields in axis order. Rows and columns without a cache field are left out,
  // so a position here can be lower than the one in pivot.rows or pivot.columns.
  std::vector<std::size_t> row_fields;
  std::vector<std::size_t> col_fields;
  // Filters on fields that lie on no axis, one per field. The filter pointers refer into the
  // PivotTable, which must outlive the layout.
  std::vector<std::pair<std::size_t, const PivotFilter*>> pages;
  std::map<std::size_t, const PivotFilter*> filters;  // by cache field
  std::vector<std::pair<std::size_t, const PivotValue*>> data;
  // Both flags stay false with fewer than two values, because the values then take no place of
  // their own on an axis.
  bool data_on_rows = false;
  bool data_on_cols = false;
  // The index in row_fields before which the values entry goes; it has a meaning only with
  // data_on_rows.
  std::size_t data_row_position = 0;
};

TableLayout lay_out(const PivotTable& pivot, const PivotCache& cache) {
  TableLayout layout;
  // cache.axis_fields is one list with the rows first and the columns after them: with two rows,
  // entry 2 is the first column.
  const std::size_t rows = pivot.rows.size();
  for (std::size_t i = 0; i < cache.axis_fields.size(); ++i) {
    if (!cache.axis_fields[i]) continue;
    (i < rows ? layout.row_fields : layout.col_fields).push_back(*cache.axis_fields[i]);
  }
  // The outer optional is none when the name is on no axis; the inner one is none when it is on an
  // axis that has no cache field. The difference matters below: only the first case may become a
  // page field.
  auto axis_entry = [&](std::string_view name) -> std::optional<std::optional<std::size_t>> {
    for (std::size_t i = 0; i < pivot.rows.size(); ++i)
      if (same_name(pivot.rows[i].source_col, name))
        return i < cache.axis_fields.size() ? cache.axis_fields[i] : std::nullopt;
    for (std::size_t j = 0; j < pivot.columns.size(); ++j)
      if (same_name(pivot.columns[j].source_col, name))
        return rows + j < cache.axis_fields.size() ? cache.axis_fields[rows + j] : std::nullopt;
    return std::nullopt;
  };
  for (const PivotFilter& filter : pivot.filters) {
    if (const auto entry = axis_entry(filter.source_col)) {
      // try_emplace keeps the first filter of a field, so a later one on the same field has no
      // effect.
      if (*entry) layout.filters.try_emplace(**entry, &filter);
      continue;
    }
    // A filter on no axis becomes a page field on the first database field of that name. The
    // search ends there even if the field is already a page, and a name that matches no such field
    // is dropped.
    for (std::size_t i = 0; i < cache.fields.size(); ++i) {
      if (!cache.fields[i].is_database || !same_name(cache.fields[i].name, filter.source_col)) continue;
      const bool already = std::any_of(layout.pages.begin(), layout.pages.end(),
                                       [&](const auto& page) { return page.first == i; });
      if (!already) {
        layout.pages.emplace_back(i, &filter);
        layout.filters.try_emplace(i, &filter);
      }
      break;
    }
  }
  layout.data = resolve_value_fields(pivot.values, cache.fields);
  if (layout.data.size() >= 2) {
    layout.data_on_rows = pivot.values_on_rows;
    layout.data_on_cols = !pivot.values_on_rows;
  }
  if (layout.data_on_rows) {
    if (pivot.values_position) {
      // values_position counts entries of pivot.rows, while data_row_position counts only those
      // that have a cache field. Position 2 with the first row unresolved therefore gives 1.
      const std::size_t limit = std::min<std::size_t>(*pivot.values_position, rows);
      for (std::size_t i = 0; i < limit && i < cache.axis_fields.size(); ++i)
        if (cache.axis_fields[i]) ++layout.data_row_position;
    } else {
      layout.data_row_position = layout.row_fields.size();
    }
  }
  return layout;
}

// The first row or column field of the pivot table that shows this cache
// field, or null.
const PivotField* axis_pivot_field(const PivotTable& pivot, const PivotCache& cache, std::size_t field) {
  for (std::size_t i = 0; i < cache.axis_fields.size(); ++i) {
    if (cache.axis_fields[i] != std::optional<std::size_t>(field)) continue;
    if (i < pivot.rows.size()) return &pivot.rows[i];
    if (i - pivot.rows.size() < pivot.columns.size()) return &pivot.columns[i - pivot.rows.size()];
  }
  return nullptr;
}

bool contains_caseless(const std::vector<std::string>& list, std::string_view label) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return same_name(s, label); });
}

void append_axis_fields(std::string& out, std::string_view element, const std::vector<std::size_t>& fields,
                        bool with_data, std::size_t data_position) {
  if (fields.empty() && !with_data) return;
  out += '<';
  out += element;
  out += " count=\"";
  append_decimal(out, fields.size() + (with_data ? 1 : 0));
  out += "\">";
  // The loop runs one step past the last field so that the values entry, written as -2, can also
  // come last. Fields 3 and 5 with position 1 give 3, -2, 5; a position beyond the end is taken as
  // the end.
  for (std::size_t i = 0; i <= fields.size(); ++i) {
    if (with_data && i == std::min(data_position, fields.size())) out += "<field x=\"-2\"/>";
    if (i == fields.size()) break;
    out += "<field x=\"";
    append_decimal(out, fields[i]);
    out += "\"/>";
  }
  out += "</";
  out += element;
  out += '>';
}

}  // namespace

std::vector<std::string> collect_pivot_number_formats(const PivotWriteContext& context, const Workbook& workbook) {
  std::vector<std::string> codes;
  for (const PivotTableJob& job : context.jobs) {
    const Sheet* sheet = workbook.sheet(job.sheet);
    if (!sheet || job.table >= sheet->pivots.size()) continue;
    // Codes are kept once each, in the order they are first met.
    for (const PivotValue& value : sheet->pivots[job.table].values)
      if (value.number_format && std::find(codes.begin(), codes.end(), *value.number_format) == codes.end())
        codes.push_back(*value.number_format);
  }
  return codes;
}

std::string pivot_table_definition_xml(const PivotTable& pivot, const PivotCache& cache, uint32_t cache_number,
                                       std::size_t position, PivotNumberFormatLookup number_format_id) {
  const TableLayout layout = lay_out(pivot, cache);

  std::string name = pivot.name;
  if (blank(name)) {
    name = "PivotTable";
    // The position counts from zero, so the first table of a sheet gets the number 1.
    append_decimal(name, position + 1);
  }

  // Location.
  uint32_t bottom = pivot.anchor.row, right = pivot.anchor.col;
  // The location starts at the anchor and reaches the far corner of last_range, but never ends
  // above or left of the anchor. Without last_range it is the anchor cell alone.
  if (pivot.last_range) {
    bottom = std::max(bottom, pivot.last_range->end.row);
    right = std::max(right, pivot.last_range->end.col);
  }
  const RangeRef location = RangeRef::from_corners(pivot.anchor.row, pivot.anchor.col, bottom, right);
  // The row count includes the values entry when it lies on the rows; the column count does not,
  // so the next line adds it separately. One column field gives a first data row of 2, or 3 with
  // the values on the columns as well.
  const std::size_t r_count = layout.row_fields.size() + (layout.data_on_rows ? 1 : 0);
  const std::size_t c_count = layout.col_fields.size();
  const std::size_t first_data_row = c_count == 0 ? 1 : c_count + (layout.data_on_cols ? 1 : 0) + 1;
  std::size_t first_data_col = 0;
  // Compact shares one column among all row fields, so the count is 1 however many there are. The
  // other layouts use a column for each: three row fields with the values on rows give 4.
  if (pivot.layout == PivotLayout::Compact) first_data_col = r_count + c_count > 0 ? 1 : 0;
  else first_data_col = r_count > 0 ? r_count : (c_count > 0 ? 1 : 0);

  std::string out(kXmlPartHeader);
  append_root_start(out, "pivotTableDefinition", {{"", xlsx_names::kSpreadsheetMl}});
  append_text_attr(out, "name", name);
  append_decimal_attr(out, "cacheId", cache_number);
  out += " applyNumberFormats=\"0\" applyBorderFormats=\"0\" applyFontFormats=\"0\" applyPatternFormats=\"0\" "
         "applyAlignmentFormats=\"0\" applyWidthHeightFormats=\"1\" dataCaption=\"Values\" updatedVersion=\"6\" "
         "minRefreshableVersion=\"3\" useAutoFormatting=\"1\" itemPrintTitles=\"1\" createdVersion=\"6\" indent=\"0\"";
  // Only what differs from the format's defaults is written. For the whole table compact is on and
  // outline is off when absent, while for a single pivotField both are on, which is why the
  // attributes differ between here and the fields below.
  switch (pivot.layout) {
    case PivotLayout::Compact: out += " outline=\"1\" outlineData=\"1\""; break;
    case PivotLayout::Outline: out += " compact=\"0\" compactData=\"0\" outline=\"1\" outlineData=\"1\""; break;
    case PivotLayout::Tabular: out += " compact=\"0\" compactData=\"0\""; break;
  }
  if (pivot.values_on_rows) out += " dataOnRows=\"1\"";
  if (!pivot.show_headers) out += " showHeaders=\"0\"";
  if (!pivot.grand_totals_rows) out += " rowGrandTotals=\"0\"";
  if (!pivot.grand_totals_cols) out += " colGrandTotals=\"0\"";
  out += " multipleFieldFilters=\"0\"><location ref=\"";
  out += location.to_a1();
  out += "\" firstHeaderRow=\"1\" firstDataRow=\"";
  append_decimal(out, first_data_row);
  out += "\" firstDataCol=\"";
  append_decimal(out, first_data_col);
  out += '"';
  if (!layout.pages.empty()) {
    out += " rowPageCount=\"";
    append_decimal(out, layout.pages.size());
    out += "\" colPageCount=\"1\"";
  }
  out += "/><pivotFields count=\"";
  append_decimal(out, cache.fields.size());
  out += "\">";

  // Filled only for axis and page fields. The page fields, written after this loop, look up their
  // selected item here.
  std::vector<std::vector<std::string>> labels_of(cache.fields.size());
  // Every cache field gets a pivotField, used or not, because the elements after this list refer
  // to fields by position.
  for (std::size_t f = 0; f < cache.fields.size(); ++f) {
    const CacheField& field = cache.fields[f];
    const auto in = [f](const std::vector<std::size_t>& list) {
      return std::find(list.begin(), list.end(), f) != list.end();
    };
    const bool on_rows = in(layout.row_fields);
    const bool on_cols = in(layout.col_fields);
    const auto page = std::find_if(layout.pages.begin(), layout.pages.end(), [f](const auto& p) { return p.first == f; });
    const bool on_page = page != layout.pages.end();
    const bool is_data = std::any_of(layout.data.begin(), layout.data.end(), [f](const auto& d) { return d.first == f; });
    const PivotField* shown = axis_pivot_field(pivot, cache, f);

    std::vector<std::string> labels;
    std::vector<bool> hidden, collapsed;
    if (on_rows || on_cols || on_page) {
      labels = cache_field_labels(field);
      hidden.assign(labels.size(), false);
      collapsed.assign(labels.size(), false);
      const auto filter = layout.filters.find(f);
      // A page field with exactly one selected label names it through the item attribute of its
      // pageField, so no item is marked hidden for it here.
      const bool single_page = on_page && page->second->selected && page->second->selected->size() == 1;
      if (filter != layout.filters.end() && filter->second->selected && !single_page) {
        bool all = true;
        for (std::size_t i = 0; i < labels.size(); ++i) {
          hidden[i] = !contains_caseless(*filter->second->selected, labels[i]);
          all = all && hidden[i];
        }
        // When the selection matches none of the labels, every item would be hidden; the marks are
        // cleared instead and all items are shown.
        if (all) hidden.assign(labels.size(), false);
      }
      if (shown)
        for (std::size_t i = 0; i < labels.size(); ++i) collapsed[i] = contains_caseless(shown->collapsed_items, labels[i]);
    }

    out += "<pivotField";
    // A field gets one axis at most, with rows taking precedence over columns and columns over the
    // page.
    if (on_rows) out += " axis=\"axisRow\"";
    else if (on_cols) out += " axis=\"axisCol\"";
    else if (on_page) out += " axis=\"axisPage\"";
    if (is_data) out += " dataField=\"1\"";
    if (field.formula) out += " dragToRow=\"0\" dragToCol=\"0\" dragToPage=\"0\"";
    if (pivot.layout == PivotLayout::Outline) out += " compact=\"0\"";
    else if (pivot.layout == PivotLayout::Tabular) out += " compact=\"0\" outline=\"0\"";
    if (field.is_date_group()) out += " numFmtId=\"14\"";
    if (on_page && std::find(hidden.begin(), hidden.end(), true) != hidden.end())
      out += " multipleItemSelectionAllowed=\"1\"";
    out += " showAll=\"0\"";
    if (shown && shown->sort == PivotSort::Asc) out += " sortType=\"ascending\"";
    else if (shown && shown->sort == PivotSort::Desc) out += " sortType=\"descending\"";
    if (!pivot.subtotals) out += " defaultSubtotal=\"0\"";
    if (!pivot.subtotals_top) out += " subtotalTop=\"0\"";
    // Fields outside the axes and the page have no items element, so the tag closes here and their
    // labels stay empty.
    if (!on_rows && !on_cols && !on_page) {
      out += "/>";
      continue;
    }
    out += "><items count=\"";
    // The default subtotal item counts too: three labels with subtotals give a count of 4.
    append_decimal(out, labels.size() + (pivot.subtotals ? 1 : 0));
    out += "\">";
    for (std::size_t i = 0; i < labels.size(); ++i) {
      out += "<item x=\"";
      append_decimal(out, i);
      out += '"';
      if (hidden[i]) out += " h=\"1\"";
      if (collapsed[i]) out += " sd=\"0\"";
      out += "/>";
    }
    if (pivot.subtotals) out += "<item t=\"default\"/>";
    out += "</items></pivotField>";
    labels_of[f] = std::move(labels);
  }
  out += "</pivotFields>";

  append_axis_fields(out, "rowFields", layout.row_fields, layout.data_on_rows, layout.data_row_position);
  // The number of column fields as position puts the values entry after all of them; only the rows
  // let it stand elsewhere.
  append_axis_fields(out, "colFields", layout.col_fields, layout.data_on_cols, layout.col_fields.size());

  if (!layout.pages.empty()) {
    out += "<pageFields count=\"";
    append_decimal(out, layout.pages.size());
    out += "\">";
    for (const auto& [field, filter] : layout.pages) {
      out += "<pageField fld=\"";
      append_decimal(out, field);
      out += '"';
      // With no selection or several labels no item is named, and the hidden marks on the items
      // carry the choice. The same holds for a label the field does not have.
      if (filter->selected && filter->selected->size() == 1) {
        const auto& labels = labels_of[field];
        for (std::size_t i = 0; i < labels.size(); ++i) {
          if (!same_name(labels[i], filter->selected->front())) continue;
          append_decimal_attr(out, "item", i);
          break;
        }
      }
      out += " hier=\"-1\"/>";
    }
    out += "</pageFields>";
  }

  if (!layout.data.empty()) {
    // The field that running totals and ranks are based on: the first row field, else the first
    // column field, else index 0.
    const std::size_t base_field =
        !layout.row_fields.empty() ? layout.row_fields.front()
                                   : (!layout.col_fields.empty() ? layout.col_fields.front() : 0);
    out += "<dataFields count=\"";
    append_decimal(out, layout.data.size());
    out += "\">";
    std::vector<std::string> written;
    for (const auto& [field, value] : layout.data) {
      std::string first = value->name;
      if (blank(first)) first = default_value_caption(value->func, cache.fields[field].name);
      // Captions must differ regardless of case. "Total", "total" and "Total" become "Total",
      // "total2" and "Total3", since each number is tried against all captions written so far.
      std::string caption = first;
      for (uint64_t counter = 2; contains_caseless(written, caption); ++counter) {
        caption = first;
        append_decimal(caption, counter);
      }
      out += "<dataField name=\"";
      append_escaped_xml_attr(out, caption);
      out += "\" fld=\"";
      append_decimal(out, field);
      out += '"';
      written.push_back(std::move(caption));
      // Sum is what the format assumes when the attribute is absent, so it is left out.
      if (value->func != PivotFunction::Sum)
        append_text_attr(out, "subtotal", value_names::name_of(pivot_names::kFunctionNames, value->func));
      const std::string_view show_as = value_names::name_of(pivot_names::kShowAsNames, value->show_as);
      if (value->show_as != PivotShowAs::Normal && !show_as.empty()) append_text_attr(out, "showDataAs", show_as);
      const bool from_base = value->show_as == PivotShowAs::RunningTotal || value->show_as == PivotShowAs::Rank;
      append_decimal_attr(out, "baseField", from_base ? base_field : 0);
      out += " baseItem=\"0\"";
      if (value->number_format) {
        // A code the lookup has no id for leaves the value without a number format.
        if (const auto id = number_format_id(*value->number_format)) append_decimal_attr(out, "numFmtId", *id);
      }
      // Ranking is stated in an extension element inside the dataField, so this case needs a
      // separate closing tag where the others close at once.
      if (value->show_as == PivotShowAs::Rank) {
        out += "><extLst><ext uri=\"";
        out += kRankExtension;
        out += "\" xmlns:x14=\"";
        out += xlsx_names::kX14;
        out += "\"><x14:dataField pivotShowAs=\"rankDescending\"/></ext></extLst></dataField>";
      } else {
        out += "/>";
      }
    }
    out += "</dataFields>";
  }

  out += "<pivotTableStyleInfo";
  // Without a style only the name is omitted; the header and stripe settings are still written.
  if (!pivot.style.empty()) append_text_attr(out, "name", pivot.style);
  out += " showRowHeaders=\"1\" showColHeaders=\"1\" showRowStripes=\"0\" showColStripes=\"0\" showLastColumn=\"1\"/>"
         "</pivotTableDefinition>";
  return out;
}

void write_pivot_table_parts(const PivotWriteContext& context, const Workbook& workbook, XlsxPackage& package,
                             PivotNumberFormatLookup number_format_id) {
  // job.table is both the index of the pivot table on its sheet and the position that an unnamed
  // table is numbered by.
  for (const PivotTableJob& job : context.jobs) {
    const Sheet* sheet = workbook.sheet(job.sheet);
    if (!sheet || job.table >= sheet->pivots.size()) continue;
    package.add_part(job.part, kTableType,
                     pivot_table_definition_xml(sheet->pivots[job.table], job.cache, job.cache_number, job.table,
                                                number_format_id));
  }
}

}  // namespace tavix
