// The JSON form of the sheet record and of the workbook root with its own
// records (DefinedName, CalcSettings, DocProps).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "sheet/model/json_records_charts.h"
#include "sheet/model/json_records_cond.h"
#include "sheet/model/json_records_pivots.h"
#include "sheet/model/json_records_sheet.h"
#include "sheet/model/json_records_tables.h"
#include "sheet/model/workbook.h"

namespace tavix {

// A value shared between workbook copies: its value's form.
template <class T>
struct JsonCodec<CowField<T>> {
  // The value is read into a local that starts from json_default, and f is replaced as a whole
  // only on success. A failed read therefore leaves f holding what it held before.
  static bool read(JsonReader& r, CowField<T>& f) {
    T value = json_default<T>();
    if (!JsonCodec<T>::read(r, value)) return false;
    f = CowField<T>(std::move(value));
    return true;
  }
  // The wrapper leaves no trace in the document, so a member can become a CowField or stop being
  // one without changing the form.
  static void write(JsonWriter& w, const CowField<T>& f) { JsonCodec<T>::write(w, *f); }
};

// Base64 bytes held in a CowField (the macro project).
struct CowBase64Codec {
  // Named explicitly by the vba_project member. The general CowField codec would hand the optional
  // vector to JsonCodec rather than to Base64Codec. As there, f is replaced only after the bytes
  // have been read.
  static bool read(JsonReader& r, CowField<std::optional<std::vector<uint8_t>>>& f) {
    std::optional<std::vector<uint8_t>> bytes;
    if (!Base64Codec::read(r, bytes)) return false;
    f = CowField<std::optional<std::vector<uint8_t>>>(std::move(bytes));
    return true;
  }
  static void write(JsonWriter& w, const CowField<std::optional<std::vector<uint8_t>>>& f) {
    Base64Codec::write(w, *f);
  }
};

template <>
struct JsonRecord<Sheet> : JsonFields<"Sheet"> {
  // The array form holds every member up to `view_top_left`, the lists the
  // object form may leave out included.
  static constexpr int array_required = 34;
  // One list serves reading and writing, and its order is the order of the document. Counting name
  // as 1, view_top_left is the 34th member, which is where array_required comes from; only view
  // lies beyond it. A member added or removed before that point shifts the count, so the constant
  // must change with it.
  static void fields(auto& v, auto& r) {
    v("name", r.name);
    v("cells", r.cells);
    // With OmitEmpty an empty list leaves its key out of the written object; edit_ranges follows
    // the same policy.
    v("cell_pictures", r.cell_pictures, P::OmitEmpty);
    v("cols", r.cols);
    v("rows", r.rows);
    v("default_col_width", r.default_col_width);
    v("default_row_height", r.default_row_height);
    v("merges", r.merges);
    v("freeze", r.freeze, P::Nullable);
    v("tab_color", r.tab_color, P::Nullable);
    v("visibility", r.visibility);
    v("show_gridlines", r.show_gridlines);
    v("show_headings", r.show_headings);
    v("show_formulas", r.show_formulas);
    v("show_zeros", r.show_zeros);
    v("right_to_left", r.right_to_left);
    v("zoom", r.zoom);
    v("cond_formats", r.cond_formats);
    v("validations", r.validations);
    v("tables", r.tables);
    v("autofilter", r.autofilter, P::Nullable);
    v("comments", r.comments);
    v("hyperlinks", r.hyperlinks);
    v("charts", r.charts);
    v("images", r.images);
    v("shapes", r.shapes);
    v("sparklines", r.sparklines);
    // Slicers and pivots may be missing from the object form, in which case they keep their
    // default.
    v("slicers", r.slicers, P::Defaulted);
    v("pivots", r.pivots, P::Defaulted);
    v("protection", r.protection, P::Nullable);
    v("edit_ranges", r.edit_ranges, P::OmitEmpty);
    v("print", r.print);
    v("view_active", r.view_active);
    v("view_top_left", r.view_top_left);
    // Being last and Defaulted, view can be missing from both the object form and the array form.
    v("view", r.view, P::Defaulted);
  }
};

// A sheet of the workbook: a new shared sheet per element.
template <>
struct JsonCodec<Shared<Sheet>> {
  // The new sheet is put into s first and then filled in place. No other holder can see it during
  // the read, but s has been replaced even when the read fails, unlike in the CowField codec.
  static bool read(JsonReader& r, Shared<Sheet>& s) {
    s = Shared<Sheet>::make();
    return JsonCodec<Sheet>::read(r, s.make_mut());
  }
  static void write(JsonWriter& w, const Shared<Sheet>& s) { JsonCodec<Sheet>::write(w, *s); }
};

template <>
struct JsonRecord<DefinedName> : JsonFields<"DefinedName"> {
  // The formula is carried as plain text and is not parsed here, so a name whose formula cannot be
  // parsed still passes through unchanged. Only scope may be null.
  static void fields(auto& v, auto& r) {
    v("name", r.name);
    v("scope", r.scope, P::Nullable);
    v("formula", r.formula);
    v("comment", r.comment);
    v("hidden", r.hidden);
  }
};

template <>
struct JsonRecord<CalcSettings> : JsonFields<"CalcSettings"> {
  // No member names a policy, so each key is required and a missing one fails the read instead of
  // quietly taking a default.
  static void fields(auto& v, auto& r) {
    v("mode", r.mode);
    v("iterative", r.iterative);
    v("max_iterations", r.max_iterations);
    v("max_change", r.max_change);
    v("precision_as_displayed", r.precision_as_displayed);
  }
};

template <>
struct JsonRecord<DocProps> : JsonFields<"DocProps"> {
  static void fields(auto& v, auto& r) {
    v("title", r.title);
    v("subject", r.subject);
    v("author", r.author);
    v("company", r.company);
    v("keywords", r.keywords);
    v("description", r.description);
  }
};

template <>
struct JsonRecord<Workbook> : JsonFields<"Workbook"> {
  // Most members here use the codec of their own type, so the sheets come in through the
  // Shared<Sheet> codec and CowField members through theirs.
  static void fields(auto& v, auto& r) {
    v("sheets", r.sheets);
    v("names", r.names);
    v("styles", r.styles);
    v("theme", r.theme);
    v("date_system", r.date_system);
    v("calc", r.calc);
    v("active_sheet", r.active_sheet);
    v("props", r.props);
    v("protected_structure", r.protected_structure);
    v("structure_password", r.structure_password, P::OmitAbsent);
    v("custom_lists", r.custom_lists);
    v("cell_styles", r.cell_styles);
    // The fourth argument replaces the codec that the member's type would select. The policy
    // differs from OmitAbsent on the neighbouring optional members: an absent value is still
    // written, as null.
    v("vba_project", r.vba_project, P::NullableDefaulted, CowBase64Codec{});
    v("csv_delimiter", r.csv_delimiter, P::OmitAbsent);
  }
};

}  // namespace tavix
