// The elements of a worksheet part after its sheet data that this writer
// makes itself: merged cells, hyperlinks (with their relationships), print
// options, page margins and setup, header and footer, manual breaks and
// the sparkline groups of the extension list.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sheet/xlsx/writers/package_record.h"

namespace tavix {

class Sheet;
struct PrintSettings;

void append_merge_cells(std::string& out, const Sheet& sheet);

// External links get a relationship each, added to `relationships` in
// cell order.
void append_hyperlinks(std::string& out, const Sheet& sheet, RelationshipList& relationships);

void append_print_options(std::string& out, const PrintSettings& print);
void append_page_margins(std::string& out, const PrintSettings& print);
// `kept_relationship_id`: printer settings carried over from a read file.
void append_page_setup(std::string& out, const PrintSettings& print,
                       std::optional<std::string_view> kept_relationship_id);
void append_header_footer(std::string& out, const PrintSettings& print);
void append_page_breaks(std::string& out, const PrintSettings& print);

// The SpreadsheetML paper size code of a paper name (ASCII case ignored,
// trimmed); none for Letter, the format's default, and for unknown names.
std::optional<int> paper_size_code(std::string_view paper);

// The extension holding the sheet's sparkline groups; nothing without
// sparklines.
void append_sparkline_extension(std::string& out, const Sheet& sheet);

// True when the hyperlink target leaves the workbook.
bool hyperlink_is_external(std::string_view trimmed_target, bool external_flag);

}  // namespace tavix
