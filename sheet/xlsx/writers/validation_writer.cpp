/*
 * Turns a sheet's validation rules and filter criteria into markup by appending to a single
 * string. The validation path first narrows the rules to those that are written, then emits one
 * element per rule, with formulas passing through a shared text conversion. The filter path walks
 * the criteria in column order and picks the markup by the type a criterion holds. Colour criteria
 * also change state outside the text: they register a style in the caller's list and write its
 * index, so the text makes sense only together with that list.
 */
#include "sheet/xlsx/writers/validation_writer.h"

#include <type_traits>
#include <variant>

#include "sheet/core/text.h"
#include "sheet/xlsx/detail/file_formula.h"
#include "sheet/xlsx/detail/rule_names.h"
#include "sheet/xlsx/writers/cond_format_writer.h"
#include "sheet/xlsx/writers/sheet_data_writer.h"
#include "sheet/xlsx/writers/spreadsheet_text.h"
#include "sheet/xlsx/writers/styles_writer.h"
#include "sheet/xlsx/writers/writer_selections.h"
#include "common/package/xml_text.h"

namespace tavix {

namespace {

// A kind the name table does not list has an empty name and is written as "none", which the format
// reads as no restriction.
std::string_view validation_type_name(ValidationKind kind) noexcept {
  const std::string_view name = value_names::name_of(rule_names::kValidationKindNames, kind);
  return name.empty() ? "none" : name;
}

void append_text_attribute(std::string& out, std::string_view name, std::string_view text) {
  if (!text.empty()) append_text_attr(out, name, text);
}

void append_validation(std::string& out, const Validation& v) {
  out += "<dataValidation type=\"";
  out += validation_type_name(v.kind);
  out += '"';
  if (v.error_style == ErrorStyle::Warning) out += " errorStyle=\"warning\"";
  if (v.error_style == ErrorStyle::Information) out += " errorStyle=\"information\"";
  // Any, List and Custom have no comparison to make, so op is ignored for them. For the other
  // kinds Between is left out as well, because the format assumes it when the attribute is
  // missing.
  const bool takes_operator =
      v.kind != ValidationKind::Any && v.kind != ValidationKind::List && v.kind != ValidationKind::Custom;
  if (takes_operator && v.op != CompareOp::Between) {
    out += " operator=\"";
    out += compare_op_file_name(v.op);
    out += '"';
  }
  if (v.allow_blank) out += " allowBlank=\"1\"";
  // In the file this flag hides the in-cell list.
  if (!v.in_cell_dropdown) out += " showDropDown=\"1\"";
  if (v.show_input) out += " showInputMessage=\"1\"";
  if (v.show_error) out += " showErrorMessage=\"1\"";
  append_text_attribute(out, "errorTitle", v.error_title);
  append_text_attribute(out, "error", v.error_message);
  append_text_attribute(out, "promptTitle", v.input_title);
  append_text_attribute(out, "prompt", v.input_message);
  out += " sqref=\"";
  out += range_list_text(v.ranges);
  out += "\">";
  if (!v.f1.empty()) {
    out += "<formula1>";
    out += validation_formula_text(v.f1);
    out += "</formula1>";
  }
  // The second formula can be absent or present but empty; neither case writes an element.
  if (v.f2 && !v.f2->empty()) {
    out += "<formula2>";
    out += validation_formula_text(*v.f2);
    out += "</formula2>";
  }
  out += "</dataValidation>";
}

// Returns a ready attribute with its leading space, or nothing. Blanks around the sign are trimmed
// first, so " >= " gives greaterThanOrEqual, while "=" and unknown text both end up as equality.
std::string_view custom_filter_operator(std::string_view comparison) {
  const std::string_view c = trim_unicode(comparison);
  if (c == "<") return " operator=\"lessThan\"";
  if (c == ">") return " operator=\"greaterThan\"";
  if (c == "<=") return " operator=\"lessThanOrEqual\"";
  if (c == "<>") return " operator=\"notEqual\"";
  if (c == ">=") return " operator=\"greaterThanOrEqual\"";
  return "";  // equality is the file's default
}

void append_custom_condition(std::string& out, const filter::Comparison& condition) {
  out += "<customFilter";
  out += custom_filter_operator(condition.first);
  out += " val=\"";
  append_escaped_xml_attr(out, condition.second);
  out += "\"/>";
}

}  // namespace

// A leading quote marks a literal list such as "Yes,No", which is escaped but not converted.
// Otherwise a single "=" is dropped, so "=A1>5" reaches the conversion as "A1>5".
std::string validation_formula_text(std::string_view text) {
  std::string_view t = trim_unicode(text);
  if (t.starts_with('"')) return escape_xml_text(t);
  if (t.starts_with('=')) t.remove_prefix(1);
  return escape_xml_text(formula_to_file_text(t));
}

std::string write_data_validations(const std::vector<Validation>& validations) {
  // The count attribute comes from this narrowed list, so it matches the number of elements that
  // follow.
  const std::vector<const Validation*> written = written_validations(validations);
  if (written.empty()) return {};
  std::string out = "<dataValidations count=\"";
  append_decimal(out, written.size());
  out += "\">";
  for (const Validation* v : written) append_validation(out, *v);
  out += "</dataValidations>";
  return out;
}

// The colour branches may add to dxfs, and the dxfId values in the result index that list.
// Reordering it after this call would point the filters at other styles.
std::string write_auto_filter(const RangeRef& range, const std::map<uint32_t, FilterCriterion>& criteria,
                              std::vector<Style>& dxfs) {
  std::string out = "<autoFilter ref=\"";
  out += range.to_a1();
  out += '"';
  if (criteria.empty()) {
    out += "/>";
    return out;
  }
  out += '>';
  for (const auto& [column, criterion] : criteria) {
    out += "<filterColumn colId=\"";
    append_decimal(out, column);
    out += "\">";
    // The branch is chosen at compile time from the criterion's type. A type added to the variant
    // without a branch here would still compile and leave its filterColumn empty.
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, filter::Values>) {
            out += c.blanks ? "<filters blank=\"1\">" : "<filters>";
            for (const std::string& value : c.values) {
              out += "<filter val=\"";
              append_escaped_xml_attr(out, value);
              out += "\"/>";
            }
            out += "</filters>";
          } else if constexpr (std::is_same_v<T, filter::Custom>) {
            out += c.and_ ? "<customFilters and=\"1\">" : "<customFilters>";
            append_custom_condition(out, c.a);
            if (c.b) append_custom_condition(out, *c.b);
            out += "</customFilters>";
          } else if constexpr (std::is_same_v<T, filter::Top10>) {
            // Top items by number are the format's defaults, so only departures are written: the
            // bottom 10 percent gives top="0" percent="1" val="10".
            out += "<top10";
            if (c.bottom) out += " top=\"0\"";
            if (c.percent) out += " percent=\"1\"";
            out += " val=\"";
            append_decimal(out, c.count);
            out += "\"/>";
          } else if constexpr (std::is_same_v<T, filter::AboveAverage>) {
            out += c.above ? "<dynamicFilter type=\"aboveAverage\"/>" : "<dynamicFilter type=\"belowAverage\"/>";
          } else if constexpr (std::is_same_v<T, filter::FillColor>) {
            // The wanted cell colour travels as a solid fill in a differential format. No
            // cellColor attribute is needed, since the format takes a colour filter to mean the
            // cell's fill.
            Style style;
            style.fill.pattern = FillPattern::Solid;
            style.fill.fg = c.color;
            style.fill.bg = Color{};
            out += "<colorFilter dxfId=\"";
            append_decimal(out, intern_dxf(dxfs, style));
            out += "\"/>";
          } else if constexpr (std::is_same_v<T, filter::FontColor>) {
            // Here the colour is that of the font, which cellColor="0" has to state; without it
            // the filter would be read as one on the fill.
            Style style;
            style.font.color = c.color;
            out += "<colorFilter dxfId=\"";
            append_decimal(out, intern_dxf(dxfs, style));
            out += "\" cellColor=\"0\"/>";
          } else if constexpr (std::is_same_v<T, filter::Icon>) {
            out += "<iconFilter iconSet=\"";
            append_escaped_xml_attr(out, c.set);
            out += '"';
            if (c.id) append_decimal_attr(out, "iconId", *c.id);
            out += "/>";
          }
        },
        criterion);
    out += "</filterColumn>";
  }
  out += "</autoFilter>";
  return out;
}

}  // namespace tavix
