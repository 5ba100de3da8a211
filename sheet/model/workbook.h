// The workbook: the root of the spreadsheet model.
//
// Workbooks are copied for every undo step and document snapshot, so a copy
// must cost references, not data:
//  - `sheets` holds each sheet behind Shared<>; a copy shares every sheet,
//    and `sheet_mut` copies a sheet only while another workbook still holds
//    it (after that the sheet is private and later writes go in place);
//  - the tables a snapshot would otherwise copy in full (defined names, the
//    style table with its index, custom lists, named cell styles, macro
//    bytes) sit in copy-on-write fields (CowField): reading is free, `mut()`
//    copies the table once when it is shared;
//  - the XLSX reader's kept package parts are shared as they are.
// Every other field is small and copied by value.
//
// Invariants: `active_sheet` indexes `sheets` (readers check the bound
// before use); sheet names are unique without regard to ASCII case (the
// sheet-name rules enforce it where names are given). A sheet reached
// through a workbook is never written while another holder can see it.
//
// Field names are the stored keys of the workbook's JSON form, in stored
// order; `kept_parts` and `kept_source` are never stored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/memory/shared.h"
#include "common/json/enum_names.h"
#include "sheet/model/formula_language.h"
#include "sheet/model/password_hash.h"
#include "sheet/model/sheet.h"
#include "sheet/model/style.h"

namespace tavix {

// A value shared between workbook copies and copied on the first write.
// Reading gives the value; `mut()` gives it for writing, copied first when
// another copy still shares it.
template <class T>
class CowField {
public:
  CowField() : box_(Shared<Box>::make()) {}
  CowField(T value) : box_(Shared<Box>::make(std::move(value))) {}  // NOLINT: implicit, like assigning a T

  const T& operator*() const noexcept { return box_->value; }
  const T* operator->() const noexcept { return &box_->value; }
  const T& get() const noexcept { return box_->value; }
  T& mut() { return box_.make_mut().value; }

  // Both fields refer to one shared value (for tests and change detection).
  bool shares_with(const CowField& o) const noexcept { return box_ == o.box_; }

private:
  struct Box : Counted {
    Box() = default;
    explicit Box(T v) : value(std::move(v)) {}
    T value{};
  };
  Shared<Box> box_;
};

enum class DateSystem : uint8_t { D1900 = 0, D1904 = 1 };
template <> struct EnumNames<DateSystem> {
  static constexpr std::array<std::string_view, 2> names{"D1900", "D1904"};
};

enum class CalcMode : uint8_t { Automatic = 0, AutomaticExceptTables = 1, Manual = 2 };
template <> struct EnumNames<CalcMode> {
  static constexpr std::array<std::string_view, 3> names{"Automatic", "AutomaticExceptTables", "Manual"};
};

struct CalcSettings {
  CalcMode mode = CalcMode::Automatic;
  bool iterative = false;
  uint32_t max_iterations = 100;
  double max_change = 0.001;
  bool precision_as_displayed = false;

  // Stores n held to 1..32767.
  void set_max_iterations(uint32_t n) noexcept;

  friend bool operator==(const CalcSettings&, const CalcSettings&) = default;
};

struct DefinedName {
  std::string name;              // as written; lookups ignore ASCII case
  std::optional<uint64_t> scope; // none: the whole workbook; else that sheet index
  std::string formula;
  std::string comment;
  bool hidden = false;

  friend bool operator==(const DefinedName&, const DefinedName&) = default;
};

struct DocProps {
  std::string title;
  std::string subject;
  std::string author;
  std::string company;
  std::string keywords;
  std::string description;

  friend bool operator==(const DocProps&, const DocProps&) = default;
};

// The XLSX reader's record of package parts the model does not cover; the
// reader defines it, the model only shares it.
struct KeptParts;

struct TableLocation {
  std::size_t sheet = 0;
  std::size_t table = 0;
  friend bool operator==(const TableLocation&, const TableLocation&) = default;
};

class Workbook {
public:
  // A new workbook: one sheet "Sheet1", no names, the default style table
  // and theme, 1900 dates, the default calculation settings, nothing else.
  Workbook();

  // --- stored fields, in stored order
  std::vector<Shared<Sheet>> sheets;
  CowField<std::vector<DefinedName>> names;
  CowField<StyleTable> styles;
  Theme theme = Theme::default_theme();
  DateSystem date_system = DateSystem::D1900;
  CalcSettings calc;
  uint64_t active_sheet = 0;
  DocProps props;
  bool protected_structure = false;
  std::optional<PasswordHash> structure_password;
  CowField<std::vector<std::vector<std::string>>> custom_lists;
  CowField<std::vector<std::pair<std::string, Style>>> cell_styles;
  // The macro project part of a macro-enabled file, kept to be written back;
  // never run.
  CowField<std::optional<std::vector<uint8_t>>> vba_project;
  // Field delimiter for CSV output; a comma when absent.
  std::optional<uint8_t> csv_delimiter;

  // --- never stored
  std::shared_ptr<const KeptParts> kept_parts;
  std::optional<std::string> kept_source;

  // --- sheets
  // The index of the first sheet whose name equals `name` without regard to
  // ASCII case.
  std::optional<std::size_t> sheet_index(std::string_view name) const noexcept;
  // The sheet for reading, or null when the index is out of range.
  const Sheet* sheet(std::size_t index) const noexcept;
  // The sheet for writing, made private to this workbook first (copied only
  // when another workbook shares it); null when the index is out of range.
  Sheet* sheet_mut(std::size_t index);
  // The sheets' names in order (views into the sheets).
  std::vector<std::string_view> sheet_names() const;

  // --- lookups
  // The name scoped to `sheet`, else the workbook-wide one; ASCII case
  // ignored. A name scoped to another sheet is never returned.
  const DefinedName* defined_name(std::string_view name, uint64_t sheet) const noexcept;
  // The first table of that name (ASCII case ignored), sheets in order.
  std::optional<TableLocation> find_table(std::string_view name) const noexcept;
  // The id for the next chart, picture, shape, table or slicer: one above
  // the highest in use. Never 0: past the last id, the lowest unused one.
  uint32_t next_object_id() const;

  // --- calls of LAMBDA names (lambda_case.h)
  // The names of the LAMBDA definitions, in `names` order, scope ignored.
  std::vector<std::string> lambda_names() const;
  // The tree with every call of a LAMBDA name spelled as the name is
  // defined; returned as given when there is no LAMBDA name.
  std::unique_ptr<FormulaTree> respell_lambda_calls(std::unique_ptr<FormulaTree> tree) const;
  // Respells the calls in every cell formula and every defined name. Sheets
  // and names that do not change stay shared.
  void respell_all_lambda_calls();
};

// The styles typed cells take while a workbook is filled: for each number
// format code the workbook's default style with that format, interned once
// and found again by the code's exact text (an import meets few codes).
class FormatCodeStyles {
 public:
  StyleId style_for(Workbook& book, std::string_view code) {
    for (const auto& [c, id] : codes_) {
      if (c == code) return id;
    }
    return add(book, code);
  }

 private:
  StyleId add(Workbook& book, std::string_view code);

  std::vector<std::pair<std::string, StyleId>> codes_;
};

}  // namespace tavix
