/*
 * Turns data validation elements into Validation records on the sheet, and decodes the comparison
 * operators and threshold values used by rules. The validation reader accepts two layouts, with
 * ranges and formulas either directly in the element or in nested children, and brings both to one
 * record. Unknown or missing enumerated values fall back to a default instead of failing; only a
 * validation without ranges is dropped.
 */
#include "sheet/xlsx/detail/validation_reader.h"

#include "sheet/core/text.h"
#include "sheet/xlsx/detail/file_formula.h"
#include "sheet/xlsx/detail/rule_names.h"
#include "sheet/xlsx/detail/sheet_element_helpers.h"

namespace tavix {

using sheet_elements::flag_true;

namespace {

// The trimmed text of a `formula1`/`formula2` child: its `f` child's text
// when it has one, else its own.
std::string_view formula_child_text(const SheetXmlElement& element, std::string_view name) {
  // A missing child and a blank one both come back as an empty view, so callers need only test for
  // emptiness. The view points into the element's text and must not outlive it.
  const SheetXmlElement* formula = element.child(name);
  if (!formula) return {};
  const SheetXmlElement* f = formula->child("f");
  return trim_unicode(f ? f->text : formula->text);
}

std::string attr_or_empty(const SheetXmlElement& e, std::string_view name) {
  return std::string(e.attr_text(name).value_or(""));
}

}  // namespace

std::optional<Validation> read_data_validation(const SheetXmlElement& element) {
  std::string_view cells;
  // The attribute wins; the child is looked at only when there is no attribute at all.
  if (auto sqref = element.attr_text("sqref")) {
    cells = *sqref;
  } else if (const SheetXmlElement* child = element.child("sqref")) {
    cells = child->text;
  }
  Validation v;
  v.ranges = sheet_elements::parse_range_list(cells);
  if (v.ranges.empty()) return std::nullopt;
  v.kind = value_names::value_named<ValidationKind>(rule_names::kValidationKindNames, element.attr_text("type"))
               .value_or(ValidationKind::Any);
  v.op = read_comparison_operator(element.attr_text("operator"));

  if (const std::string_view f1 = formula_child_text(element, "formula1"); !f1.empty()) {
    // A quoted literal such as "Yes,No" is kept as written, quotes included, whatever the kind. A
    // list's first formula therefore begins with either a quote or an equals sign, which tells a
    // literal list from a reference.
    if (f1.front() == '"') {
      v.f1 = std::string(f1);
    } else if (v.kind == ValidationKind::List) {
      v.f1 = "=" + normalise_file_formula(f1);
    } else {
      v.f1 = normalise_file_formula(f1);
    }
  }
  if (const std::string_view f2 = formula_child_text(element, "formula2"); !f2.empty()) {
    v.f2 = normalise_file_formula(f2);
  }
  v.allow_blank = flag_true(element, "allowBlank");
  // The attribute means the opposite of its name: in the file format, showDropDown set to true
  // hides the arrow.
  v.in_cell_dropdown = !flag_true(element, "showDropDown");
  v.input_title = attr_or_empty(element, "promptTitle");
  v.input_message = attr_or_empty(element, "prompt");
  v.error_title = attr_or_empty(element, "errorTitle");
  v.error_message = attr_or_empty(element, "error");
  v.show_input = flag_true(element, "showInputMessage");
  v.show_error = flag_true(element, "showErrorMessage");
  const auto style = element.attr_text("errorStyle");
  // A missing or unrecognised style becomes Stop, the strictest one.
  v.error_style = style == "warning" ? ErrorStyle::Warning
                  : style == "information" ? ErrorStyle::Information
                                           : ErrorStyle::Stop;
  return v;
}

CompareOp read_comparison_operator(std::optional<std::string_view> text) {
  return value_names::value_named<CompareOp>(rule_names::kCompareOpNames, text).value_or(CompareOp::Between);
}

// A missing type counts as "num". The min and max types return before val is looked at, so they
// need none.
CfValueKind read_cf_value(const SheetXmlElement& element) {
  const std::string_view type = element.attr_text("type").value_or("num");
  if (type == "min" || type == "autoMin") return CfValueKind::min();
  if (type == "max" || type == "autoMax") return CfValueKind::max();
  const std::string_view val = element.attr_text("val").value_or("");
  if (type == "formula") return CfValueKind::of_formula(normalise_file_formula(val));
  const auto number = element.attr_f64("val");
  // A val that is no number is taken as a formula whatever the type, so a "percent" threshold with
  // val "A1" becomes a formula and loses its percent meaning.
  if (!number) return CfValueKind::of_formula(normalise_file_formula(val));
  if (type == "percent") return CfValueKind::percent(*number);
  if (type == "percentile") return CfValueKind::percentile(*number);
  return CfValueKind::of_number(*number);
}

// Thresholds may carry their value in an `f` child instead of a val attribute. The text is then
// put into val on a copy, without the children, so that read_cf_value handles both layouts: type
// "percent" with `f` 10 gives percent(10).
CfValueKind decode_cfvo(const SheetXmlElement& element) {
  if (element.attr_text("val")) return read_cf_value(element);
  if (const SheetXmlElement* f = element.child("f")) {
    SheetXmlElement copy;
    copy.name = element.name;
    copy.attributes = element.attributes;
    copy.attributes.emplace_back("val", f->text);
    return read_cf_value(copy);
  }
  return read_cf_value(element);
}

// Appends in document order to what the sheet already has, so a second call adds to the first.
void read_data_validations(Sheet& sheet, const SheetXmlElement& element) {
  for (const SheetXmlElement& c : element.children) {
    if (c.name != "dataValidation") continue;
    if (auto v = read_data_validation(c)) sheet.validations.push_back(std::move(*v));
  }
}

}  // namespace tavix
