/*
 * Appends individual worksheet elements to a string that the caller owns and positions. The
 * functions do not call one another in sequence; the caller is responsible for placing them in the
 * order the format demands. Several of them write nothing when the sheet has no matching content,
 * so they can be called unconditionally. Hyperlinks also add to the sheet's relationship list, and
 * the sparkline text has to be wrapped in an extension list by the caller.
 */
#include "sheet/xlsx/writers/worksheet_elements_writer.h"

#include <array>

#include "sheet/core/text.h"
#include "sheet/formula/print.h"
#include "sheet/model/sheet.h"
#include "sheet/xlsx/writers/sheet_data_writer.h"
#include "sheet/xlsx/writers/styles_writer.h"
#include "sheet/xlsx/writers/writer_selections.h"
#include "sheet/xlsx/writers/xml_names.h"
#include "sheet/xlsx/writers/spreadsheet_text.h"

namespace tavix {

namespace {

bool starts_with_caseless(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equals_ascii_caseless(s.substr(0, prefix.size()), prefix);
}


}  // namespace

// Both the emptiness test and the count use the selected merges rather than the sheet's raw list,
// so no empty element appears and the count matches.
void append_merge_cells(std::string& out, const Sheet& sheet) {
  const auto merges = written_merges(sheet.merges);
  if (merges.empty()) return;
  out += "<mergeCells count=\"";
  append_decimal(out, merges.size());
  out += "\">";
  for (const RangeRef* r : merges) {
    out += "<mergeCell ref=\"";
    append_range_a1(out, *r);
    out += "\"/>";
  }
  out += "</mergeCells>";
}

// The prefix tests look at the first characters, so the target must already be trimmed. "://"
// counts anywhere in the text, and two leading backslashes mark a network path. "Sheet1!A1" meets
// none of the tests and stays internal unless the flag is set.
bool hyperlink_is_external(std::string_view t, bool external_flag) {
  return external_flag || t.find("://") != std::string_view::npos || starts_with_caseless(t, "mailto:") ||
         t.starts_with("\\\\") || starts_with_caseless(t, "file:");
}

void append_hyperlinks(std::string& out, const Sheet& sheet, RelationshipList& relationships) {
  bool any = false;
  for (const auto& [cell, link] : sheet.hyperlinks) {
    const std::string_view t = trim_unicode(link.target);
    // Links with a blank target are skipped, and the enclosing element is opened at the first one
    // that remains, so a sheet with only blank targets gets no element.
    if (t.empty()) continue;
    if (!any) out += "<hyperlinks>";
    any = true;
    out += "<hyperlink ref=\"";
    append_cell_a1(out, cell.row, cell.col);
    out += '"';
    if (hyperlink_is_external(t, link.external)) {
      // The part after "#" goes into location, because the relationship holds the target alone:
      // "book.xlsx#B2" splits into "book.xlsx" and "B2". Searching from position 1 leaves a "#" at
      // the very start inside the target.
      const std::size_t hash = t.find('#', 1);
      const std::string_view target = hash == std::string_view::npos ? t : t.substr(0, hash);
      const std::string id = add_external_relationship(relationships, "hyperlink", target);
      out += " r:id=\"";
      out += id;
      out += '"';
      if (hash != std::string_view::npos) append_text_attr(out, "location", t.substr(hash + 1));
    } else {
      // An internal place is written without its leading "#" signs, so "#Sheet1!A1" becomes
      // "Sheet1!A1"; the same text serves as location and display.
      std::string_view x = t;
      while (x.starts_with('#')) x.remove_prefix(1);
      out += " location=\"";
      append_escaped_xml_attr(out, x);
      out += "\" display=\"";
      append_escaped_xml_attr(out, x);
      out += '"';
    }
    if (link.tooltip) append_text_attr(out, "tooltip", *link.tooltip);
    out += "/>";
  }
  if (any) out += "</hyperlinks>";
}

void append_print_options(std::string& out, const PrintSettings& p) {
  if (!(p.gridlines || p.headings || p.center_h || p.center_v)) return;
  out += "<printOptions";
  if (p.center_h) out += " horizontalCentered=\"1\"";
  if (p.center_v) out += " verticalCentered=\"1\"";
  if (p.headings) out += " headings=\"1\"";
  if (p.gridlines) out += " gridLines=\"1\"";
  out += "/>";
}

void append_page_margins(std::string& out, const PrintSettings& p) {
  // From the second entry on, a name begins with the quote that closes the value before it, and
  // the last quote is added after the loop. The entries must stay in the order of p.margins, since
  // the index pairs them.
  static constexpr std::array<std::string_view, 6> kNames{" left=\"", "\" right=\"", "\" top=\"",
                                                          "\" bottom=\"", "\" header=\"", "\" footer=\""};
  out += "<pageMargins";
  for (std::size_t i = 0; i < 6; ++i) {
    out += kNames[i];
    append_xml_number_text(out, double(p.margins[i]));
  }
  out += "\"/>";
}

// The whole name has to match, so "a4" gives 9 but "A4 plus" gives none, and the caller then
// leaves paperSize out.
std::optional<int> paper_size_code(std::string_view paper) {
  struct Paper {
    std::string_view name;
    int code;
  };
  static constexpr Paper kPapers[] = {
      {"Tabloid", 3},  {"Ledger", 4}, {"Legal", 5}, {"Statement", 6}, {"Executive", 7},     {"A3", 8},
      {"A4", 9},       {"A5", 11},    {"B4", 12},   {"B5", 13},        {"Envelope #10", 20}, {"Envelope DL", 27},
      {"Envelope B5", 34},
  };
  const std::string_view name = trim_unicode(paper);
  for (const Paper& p : kPapers)
    if (equals_ascii_caseless(name, p.name)) return p.code;
  return std::nullopt;
}

void append_page_setup(std::string& out, const PrintSettings& p, std::optional<std::string_view> kept_relationship_id) {
  out += "<pageSetup";
  if (auto code = paper_size_code(p.paper)) append_decimal_attr(out, "paperSize", uint64_t(*code));
  // A scale outside 10 to 400 is dropped, not clamped: 500 writes nothing and so reads as 100, the
  // default.
  if (p.scale != 100 && p.scale >= 10 && p.scale <= 400) append_decimal_attr(out, "scale", p.scale);
  // These page counts take effect through the fitToPage flag, which the worksheet writer puts into
  // sheetPr under the same condition.
  if (p.fit_to) {
    out += " fitToWidth=\"";
    append_decimal(out, p.fit_to->first);
    out += "\" fitToHeight=\"";
    append_decimal(out, p.fit_to->second);
    out += '"';
  }
  out += p.orientation == PageOrientation::Landscape ? " orientation=\"landscape\"" : " orientation=\"portrait\"";
  if (kept_relationship_id) {
    out += " r:id=\"";
    out += *kept_relationship_id;
    out += '"';
  }
  out += "/>";
}

void append_header_footer(std::string& out, const PrintSettings& p) {
  // The element also carries the flags of a setup whose texts are all
  // empty, so that they are not lost.
  if (!(p.has_header_footer() || p.different_odd_even || p.different_first || !p.hf_scale_with_doc || !p.hf_align_with_margins))
    return;
  out += "<headerFooter";
  if (p.different_odd_even) out += " differentOddEven=\"1\"";
  if (p.different_first) out += " differentFirst=\"1\"";
  // Scaling with the document and aligning with the margins are on by default in the format, so
  // just the "off" state is written.
  if (!p.hf_scale_with_doc) out += " scaleWithDoc=\"0\"";
  if (!p.hf_align_with_margins) out += " alignWithMargins=\"0\"";
  out += '>';
  // The format prescribes this order of the children; empty texts are left out without disturbing
  // it.
  const std::pair<std::string_view, const std::string*> children[] = {
      {"oddHeader", &p.header},        {"oddFooter", &p.footer},         {"evenHeader", &p.even_header},
      {"evenFooter", &p.even_footer}, {"firstHeader", &p.first_header}, {"firstFooter", &p.first_footer},
  };
  for (const auto& [name, text] : children) {
    if (!text->empty()) append_text_element(out, name, *text);
  }
  out += "</headerFooter>";
}

namespace {

// Zero entries are ignored, as there is nothing before the first row or column to break from. The
// count comes first because it stands in the opening tag: breaks 0, 5 and 10 give a count of 2 and
// two brk elements.
void append_breaks(std::string& out, std::string_view element, const std::vector<uint32_t>& breaks,
                   std::string_view max) {
  std::size_t n = 0;
  for (uint32_t b : breaks) n += b != 0;
  if (n == 0) return;
  out += '<';
  out += element;
  append_decimal_attr(out, "count", n);
  append_decimal_attr(out, "manualBreakCount", n);
  out += '>';
  for (uint32_t b : breaks) {
    if (b == 0) continue;
    out += "<brk";
    append_decimal_attr(out, "id", b);
    append_text_attr(out, "max", max);
    out += " man=\"1\"/>";
  }
  out += "</";
  out += element;
  out += '>';
}

}  // namespace

// A break spans the other direction, hence the crossed limits: a row break runs to the last
// column, 16383, and a column break to the last row, 1048575, both zero-based.
void append_page_breaks(std::string& out, const PrintSettings& p) {
  append_breaks(out, "rowBreaks", p.row_breaks, "16383");
  append_breaks(out, "colBreaks", p.col_breaks, "1048575");
}

void append_sparkline_extension(std::string& out, const Sheet& sheet) {
  if (sheet.sparklines.empty()) return;
  out += "<ext uri=\"{05C60535-1F16-4fd2-B633-F4F36F0B64E0}\" xmlns:x14=\"";
  out += xlsx_names::kX14;
  out += "\"><x14:sparklineGroups xmlns:xm=\"";
  out += xlsx_names::kXm;
  out += "\">";
  // A sparkline becomes a group of its own, so its kind, markers and colour stay independent of
  // its neighbours. A line needs no type attribute, being the default.
  for (const Sparkline& s : sheet.sparklines) {
    out += "<x14:sparklineGroup displayEmptyCellsAs=\"gap\"";
    if (s.kind == SparklineKind::Column) out += " type=\"column\"";
    if (s.kind == SparklineKind::WinLoss) out += " type=\"stacked\"";
    if (s.markers) out += " markers=\"1\"";
    out += "><x14:colorSeries ";
    if (s.color.is_auto())
      out += "rgb=\"FF376092\"";
    else
      out += write_color_attributes(s.color);
    out += "/><x14:sparklines><x14:sparkline><xm:f>";
    // A source that already names a sheet is written as it stands. Otherwise this sheet's name is
    // put in front, so "A1:A5" on a sheet S becomes S!A1:A5.
    if (s.source.find('!') != std::string::npos)
      append_escaped_xml_text(out, s.source);
    else
      append_escaped_xml_text(out, quote_sheet_name(sheet.name) + "!" + s.source);
    out += "</xm:f><xm:sqref>";
    append_cell_a1(out, s.cell.row, s.cell.col);
    out += "</xm:sqref></x14:sparkline></x14:sparklines></x14:sparklineGroup>";
  }
  out += "</x14:sparklineGroups></ext>";
}

}  // namespace tavix
