/*
 * Builds the XML text of worksheet protection and its password attributes as strings.
 * write_sheet_protection and write_protected_ranges each start an element, splice in the text of
 * write_password_attributes while the tag is still open, and then close it. An absent protection,
 * or edit ranges without cells, give an empty string rather than an empty element.
 */
#include "sheet/xlsx/writers/protection_writer.h"

#include <charconv>

#include "sheet/xlsx/detail/filter_password_reader.h"
#include "sheet/xlsx/writers/cond_format_writer.h"
#include "sheet/xlsx/writers/spreadsheet_text.h"
#include "common/package/xml_text.h"
#include "common/text/hex.h"

namespace tavix {

namespace {

void append_attribute(std::string& out, std::string_view prefix, std::string_view name, std::string_view value) {
  out += ' ';
  out += prefixed_attribute_name(prefix, name);
  out += "=\"";
  append_escaped_xml_attr(out, value);
  out += '"';
}

}  // namespace

std::string write_password_attributes(const PasswordHash& hash, std::string_view prefix) {
  std::string out;
  // The legacy form returns early, so iterated_record() is asked only of a hash of another kind.
  if (hash.kind() == PasswordHashKind::Legacy) {
    std::string digits;
    ascii::append_hex(digits, hash.legacy_value(), 4);
    append_attribute(out, prefix, "password", digits);
    return out;
  }
  const IteratedPasswordHash& r = hash.iterated_record();
  append_attribute(out, prefix, "algorithmName", r.algorithm);
  append_attribute(out, prefix, "hashValue", r.hash);
  append_attribute(out, prefix, "saltValue", r.salt);
  append_attribute(out, prefix, "spinCount", std::to_string(r.spin_count));
  return out;
}

std::string write_sheet_protection(const std::optional<SheetProtection>& protection) {
  if (!protection) return {};
  const SheetProtection& p = *protection;
  std::string out = "<sheetProtection sheet=\"1\" objects=\"1\" scenarios=\"1\"";
  // The model says what is allowed and the attributes say what is locked, so the sense is
  // reversed. These count as locked when absent, so only an allowed action is written: sort true
  // gives sort="0", false gives nothing. The two select attributes below default to unlocked and
  // are written as 1 only when selection is refused.
  const std::pair<bool, std::string_view> allowed[] = {
      {p.format_cells, "formatCells"}, {p.format_columns, "formatColumns"},
      {p.format_rows, "formatRows"},   {p.insert_columns, "insertColumns"},
      {p.insert_rows, "insertRows"},   {p.delete_columns, "deleteColumns"},
      {p.delete_rows, "deleteRows"},   {p.sort, "sort"},
      {p.autofilter, "autoFilter"},
  };
  for (const auto& [on, name] : allowed) {
    if (!on) continue;
    out += ' ';
    out += name;
    out += "=\"0\"";
  }
  if (!p.select_locked) out += " selectLockedCells=\"1\"";
  if (!p.select_unlocked) out += " selectUnlockedCells=\"1\"";
  if (p.password) out += write_password_attributes(*p.password, "");
  out += "/>";
  return out;
}

std::string write_protected_ranges(std::span<const EditRange> ranges) {
  std::string body;
  for (const EditRange& r : ranges) {
    // A range without cells would give an empty sqref. If every range is skipped, body stays empty
    // and the wrapper is left out too.
    if (r.ranges.empty()) continue;
    body += "<protectedRange name=\"";
    append_escaped_xml_attr(body, r.title);
    body += "\" sqref=\"";
    body += range_list_text(r.ranges);
    body += '"';
    if (r.password) body += write_password_attributes(*r.password, "");
    if (r.security_descriptor) append_text_attr(body, "securityDescriptor", *r.security_descriptor);
    body += "/>";
  }
  if (body.empty()) return body;
  return "<protectedRanges>" + body + "</protectedRanges>";
}

}  // namespace tavix
