// The smaller records of a sheet: page setup, protection and the ranges
// that stay editable under it, row and column settings, comments and links.
//
// Plain records; field names are the stored keys of the workbook's JSON
// form and every enumeration has its stored name table.
//
// Protection passwords: a sheet or an edit range keeps only a PasswordHash.
// New passwords are set with set_password, which writes the salted,
// iterated form with random salt and drops any older check value. The
// numeric `password_hash` of a SheetProtection is carried as read and only
// ever verified, never made.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/core/ref.h"
#include "common/json/enum_names.h"
#include "sheet/model/password_hash.h"
#include "sheet/model/style.h"

namespace tavix {

enum class PageOrientation : uint8_t { Portrait, Landscape };
template <> struct EnumNames<PageOrientation> {
  static constexpr std::array<std::string_view, 2> names{"Portrait", "Landscape"};
};

// A default-constructed PrintSettings is the page setup of a new sheet.
struct PrintSettings {
  PageOrientation orientation = PageOrientation::Portrait;
  std::string paper = "Letter";
  // Inches: left, right, top, bottom, header, footer.
  std::array<float, 6> margins{0.7f, 0.7f, 0.75f, 0.75f, 0.3f, 0.3f};
  std::optional<RangeRef> print_area;
  std::optional<std::pair<uint32_t, uint32_t>> title_rows;  // first and last row repeated on each page
  std::optional<std::pair<uint32_t, uint32_t>> title_cols;  // first and last column
  uint16_t scale = 100;                                     // percent
  std::optional<std::pair<uint16_t, uint16_t>> fit_to;      // pages wide, pages tall
  bool gridlines = false;
  bool headings = false;
  bool center_h = false;
  bool center_v = false;
  std::string header;
  std::string footer;
  std::vector<uint32_t> row_breaks;  // manual breaks before these rows
  std::vector<uint32_t> col_breaks;  // manual breaks before these columns
  bool different_first = false;
  bool different_odd_even = false;
  std::string first_header;
  std::string first_footer;
  std::string even_header;
  std::string even_footer;
  bool hf_scale_with_doc = true;
  bool hf_align_with_margins = true;

  // True when any of the six header and footer texts is non-empty.
  bool has_header_footer() const noexcept;

  friend bool operator==(const PrintSettings&, const PrintSettings&) = default;
};

// The portrait width and height in points of a paper name, or none when
// the name is not a known paper. The name is matched after trimming white
// space, lower-casing ASCII letters and dropping spaces, hyphens and
// underscores, so " US-Letter " and "A_4" are found. Ledger is the one
// paper stored wider than tall.
std::optional<std::pair<float, float>> paper_size_points(std::string_view name) noexcept;

// Present on a protected sheet. Each flag says whether the action stays
// allowed while the sheet is protected. A new protection lets users select
// cells and forbids the rest, as protecting a sheet offers by default.
struct SheetProtection {
  std::optional<PasswordHash> password;
  // A numeric check value as read from a stored workbook; the check used
  // only when `password` is none. Never made by this program.
  std::optional<uint64_t> password_hash;
  bool select_locked = true;
  bool select_unlocked = true;
  bool format_cells = false;
  bool format_columns = false;
  bool format_rows = false;
  bool insert_columns = false;
  bool insert_rows = false;
  bool delete_columns = false;
  bool delete_rows = false;
  bool sort = false;
  bool autofilter = false;

  // Sets `password` to a new salted, iterated hash with random salt and
  // clears `password_hash`. Fails only when the system's random generator
  // does; the record is then unchanged.
  std::expected<void, std::string> set_password(std::string_view new_password);

  // Whether `given` lifts the protection: checked against `password` when
  // present (its errors pass through), else against `password_hash` with
  // `numeric_hash` (the protection command's own 64-bit hash of a password;
  // without one a stored number matches nothing), else true: a protection
  // without password lifts with any text.
  std::expected<bool, std::string> check_password(std::string_view given,
                                                  uint64_t (*numeric_hash)(std::string_view) = nullptr) const;

  friend bool operator==(const SheetProtection&, const SheetProtection&) = default;
};

// A range that stays editable while the sheet is protected.
struct EditRange {
  std::string title;
  std::vector<RangeRef> ranges;
  std::optional<PasswordHash> password;
  std::optional<std::string> security_descriptor;  // as read from a file

  // True when (row, col) lies in one of `ranges`, both ends inclusive;
  // false for an empty list.
  bool contains(uint32_t row, uint32_t col) const noexcept;

  friend bool operator==(const EditRange&, const EditRange&) = default;
};

// Settings of one row or one column.
struct LineInfo {
  std::optional<float> size;  // height or width; none: the sheet's default
  bool hidden = false;
  uint8_t outline = 0;  // outline (grouping) level
  bool collapsed = false;
  std::optional<StyleId> style;  // style of the whole row or column
  bool custom = false;           // the size was set explicitly
  friend bool operator==(const LineInfo&, const LineInfo&) = default;
};

// A note or threaded comment on one cell.
struct Comment {
  std::string author;
  std::string text;
  std::vector<std::pair<std::string, std::string>> replies;  // (author, text), in order
  bool threaded = false;
  bool resolved = false;
  bool visible = false;  // the note is shown permanently
  std::vector<std::string> dates;
  friend bool operator==(const Comment&, const Comment&) = default;
};

// A link on one cell.
struct Hyperlink {
  std::string target;  // an address, or a place in the workbook
  std::optional<std::string> tooltip;
  bool external = false;  // the target lies outside the workbook
  friend bool operator==(const Hyperlink&, const Hyperlink&) = default;
};

}  // namespace tavix
