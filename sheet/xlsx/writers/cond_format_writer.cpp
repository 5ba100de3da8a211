/*
 * Turns conditional formats into worksheet XML. cond_format_priorities numbers the list,
 * write_conditional_formattings wraps each rule that write_cond_format_rule builds, and
 * write_data_bar_extension adds the separate entries for solid data bars. Both writers must be
 * given the same priorities, because a solid bar's two halves are linked by an id made from its
 * number. Rules that style cells add to the shared `dxfs` list while their text is built; colour
 * scales, data bars and icon sets leave it alone.
 */
#include "sheet/xlsx/writers/cond_format_writer.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <numeric>
#include <optional>
#include <type_traits>
#include <variant>

#include "sheet/core/text.h"
#include "sheet/xlsx/detail/file_formula.h"
#include "sheet/xlsx/detail/rule_names.h"
#include "sheet/xlsx/writers/sheet_data_writer.h"
#include "sheet/xlsx/writers/styles_writer.h"
#include "sheet/xlsx/writers/writer_selections.h"
#include "sheet/xlsx/writers/xml_names.h"
#include "sheet/xlsx/writers/spreadsheet_text.h"

namespace tavix {

namespace {

// Fills "{}" with the next argument and "{N}" with argument N.
std::string fill_template(std::string_view tpl, std::initializer_list<std::string_view> args) {
  // Only the template is scanned, so braces inside an argument, such as a user's search text, come
  // out unchanged. "{N}" does not advance `next`, which lets a template repeat an argument:
  // "LEFT({},LEN({}))={1}" with B2 and "ab" in quotes gives LEFT(B2,LEN("ab"))="ab".
  const std::string_view* list = args.begin();
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < tpl.size(); ++i) {
    if (tpl[i] == '{' && i + 1 < tpl.size()) {
      if (tpl[i + 1] == '}') {
        // A placeholder with no argument left is dropped rather than copied.
        if (next < args.size()) out += list[next++];
        ++i;
        continue;
      }
      // A single digit is read, so arguments 0 to 9 can be named; a brace that fits neither form
      // is copied as text.
      if (i + 2 < tpl.size() && tpl[i + 2] == '}' && tpl[i + 1] >= '0' && tpl[i + 1] <= '9') {
        const std::size_t k = static_cast<std::size_t>(tpl[i + 1] - '0');
        if (k < args.size()) out += list[k];
        i += 2;
        continue;
      }
    }
    out += tpl[i];
  }
  return out;
}

// Takes the formula unescaped. It is converted to the file's form first and escaped last, since
// generated formulas contain `<` and quotes may come from the user.
void append_formula_element(std::string& out, std::string_view formula) {
  out += "<formula>";
  append_escaped_xml_text(out, formula_to_file_text(formula));
  out += "</formula>";
}

// One time period and the formula that tests for it. The template has a single argument, so `{}`
// is its first use and `{0}` each later one.
struct TimePeriodFormula {
  std::string_view period;
  std::string_view tpl;
  bool floored;  // the argument is FLOOR(anchor,1) rather than the anchor
};

// The day rows need a floored argument because a cell may hold a time as well: 45000.75 would not
// equal a whole day. The week rows round down themselves, and MONTH and YEAR ignore the time.
// Weeks run from Sunday to Saturday: on a Wednesday, WEEKDAY is 4, so `thisWeek` accepts 3 days
// back to 3 days ahead, `lastWeek` 4 to 10 days back and `nextWeek` 4 to 10 days ahead. `today`
// must stay last, as the lookup below falls back to the last row.
constexpr std::array<TimePeriodFormula, 10> kTimePeriods{{
    {"yesterday", "{}=TODAY()-1", true},
    {"tomorrow", "{}=TODAY()+1", true},
    {"last7Days", "AND(TODAY()-{}<=6,{0}<=TODAY())", true},
    {"thisWeek", "AND(TODAY()-ROUNDDOWN({},0)<=WEEKDAY(TODAY())-1,ROUNDDOWN({0},0)-TODAY()<=7-WEEKDAY(TODAY()))",
     false},
    {"lastWeek", "AND(TODAY()-ROUNDDOWN({},0)>=(WEEKDAY(TODAY())),TODAY()-ROUNDDOWN({0},0)<(WEEKDAY(TODAY())+7))",
     false},
    {"nextWeek", "AND(ROUNDDOWN({},0)-TODAY()>(7-WEEKDAY(TODAY())),ROUNDDOWN({0},0)-TODAY()<(15-WEEKDAY(TODAY())))",
     false},
    {"thisMonth", "AND(MONTH({})=MONTH(TODAY()),YEAR({0})=YEAR(TODAY()))", false},
    {"lastMonth", "AND(MONTH({})=MONTH(EDATE(TODAY(),0-1)),YEAR({0})=YEAR(EDATE(TODAY(),0-1)))", false},
    {"nextMonth", "AND(MONTH({})=MONTH(EDATE(TODAY(),0+1)),YEAR({0})=YEAR(EDATE(TODAY(),0+1)))", false},
    {"today", "{}=TODAY()", true},
}};

std::string time_period_formula(std::string_view period, std::string_view anchor) {
  const TimePeriodFormula* found = &kTimePeriods.back();  // any other name reads as today
  for (const TimePeriodFormula& p : kTimePeriods) {
    if (p.period == period) {
      found = &p;
      break;
    }
  }
  if (!found->floored) return fill_template(found->tpl, {anchor});
  // For `yesterday` and anchor B2 the result is FLOOR(B2,1)=TODAY()-1.
  const std::string floored = fill_template("FLOOR({},1)", {anchor});
  return fill_template(found->tpl, {floored});
}

// The return after the switch serves a value outside the listed enumerators, so the `type`
// attribute is never empty.
std::string_view cfvo_type_name(CfValueType type) noexcept {
  switch (type) {
    case CfValueType::Min: return "min";
    case CfValueType::Max: return "max";
    case CfValueType::Number: return "num";
    case CfValueType::Percent: return "percent";
    case CfValueType::Percentile: return "percentile";
    case CfValueType::Formula: return "formula";
  }
  return "min";
}

// The value text of a cfvo other than min and max, unescaped.
std::string cfvo_value_text(const CfValueKind& value) {
  // Number, percent and percentile all keep their value in `number`; only the type name tells them
  // apart.
  if (value.type == CfValueType::Formula) return formula_to_file_text(value.formula);
  return xml_number_text(value.number);
}

// The start of a rule that styles cells, up to and including the extra
// attributes' place: `<cfRule type=".." dxfId=".." priority=".."[ stopIfTrue="1"]`.
void open_styled_rule(std::string& out, std::string_view type, const Style& style, uint32_t priority, bool stop_if_true,
                      std::vector<Style>& dxfs) {
  out += "<cfRule type=\"";
  out += type;
  out += "\" dxfId=\"";
  append_decimal(out, intern_dxf(dxfs, style));
  out += "\" priority=\"";
  append_decimal(out, priority);
  out += '"';
  if (stop_if_true) out += " stopIfTrue=\"1\"";
}

// Unlike open_styled_rule, this closes the start tag and writes no `dxfId`: the rules using it
// carry their own colours or icons instead of a cell style. Further attributes can therefore not
// be added after the call.
void open_drawn_rule(std::string& out, std::string_view type, uint32_t priority, bool stop_if_true) {
  out += "<cfRule type=\"";
  out += type;
  out += '"';
  append_decimal_attr(out, "priority", priority);
  if (stop_if_true) out += " stopIfTrue=\"1\"";
  out += '>';
}

// To be called after open_styled_rule and before the closing `>`, while the start tag is still
// open.
void append_text_attributes(std::string& out, std::string_view op, std::string_view text) {
  out += " operator=\"";
  out += op;
  out += '"';
  append_text_attr(out, "text", text);
}

// Joins several lambdas into one callable, so that std::visit picks the one matching the rule
// held. A rule type that no lambda accepts fails to compile, which shows where a new rule must be
// handled.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Lets the lambda types be deduced from the braces at the point of use.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

std::string range_list_text(std::span<const RangeRef> ranges) {
  std::string out;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (i != 0) out += ' ';
    out += ranges[i].to_a1();
  }
  return out;
}

// Sorts positions rather than the formats, then turns the order round so that the result is
// indexed like `formats`. Stored priorities 5, 2, 5 sort as positions 1, 0, 2 and give 2, 1, 3.
std::vector<uint32_t> cond_format_priorities(std::span<const CondFormat> formats) {
  std::vector<std::size_t> order(formats.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return formats[a].priority < formats[b].priority; });
  std::vector<uint32_t> written(formats.size());
  for (std::size_t k = 0; k < order.size(); ++k) written[order[k]] = static_cast<uint32_t>(k + 1);
  return written;
}

std::string quote_formula_text(std::string_view text) { return quote_doubled(text, '"'); }

std::string_view compare_op_file_name(CompareOp op) noexcept {
  // An operator missing from the name table is written as `between`.
  const std::string_view name = value_names::name_of(rule_names::kCompareOpNames, op);
  return name.empty() ? "between" : name;
}

std::string write_cfvo(const CfValueKind& value) {
  std::string out = "<cfvo type=\"";
  out += cfvo_type_name(value.type);
  out += '"';
  // The smallest and largest value are found from the cells, so these two types carry no `val`.
  if (value.type != CfValueType::Min && value.type != CfValueType::Max) {
    append_text_attr(out, "val", cfvo_value_text(value));
  }
  out += "/>";
  return out;
}

// The extension's form puts the value in a child `xm:f` element instead of an attribute. The `x14`
// and `xm` prefixes are declared by write_data_bar_extension, so the text is only valid inside its
// element.
std::string write_x14_cfvo(const CfValueKind& value) {
  std::string out = "<x14:cfvo type=\"";
  out += cfvo_type_name(value.type);
  out += '"';
  if (value.type == CfValueType::Min || value.type == CfValueType::Max) {
    out += "/>";
    return out;
  }
  out += "><xm:f>";
  append_escaped_xml_text(out, cfvo_value_text(value));
  out += "</xm:f></x14:cfvo>";
  return out;
}

std::string data_bar_extension_id(uint32_t priority) {
  // A 32-bit number has at most 10 decimal digits, so padding always brings the last group to
  // exactly 12. Priority 42 ends in 000000000042.
  std::string digits = std::to_string(priority);
  if (digits.size() < 12) digits.insert(0, 12 - digits.size(), '0');
  return "{00000000-0000-0000-0000-" + digits + "}";
}

std::string write_cond_format_rule(const CondFormat& format, uint32_t priority, std::vector<Style>& dxfs) {
  // Generated formulas are written for the first cell of the first range; for B2:B9 they refer to
  // B2. A1 stands in when there are no ranges, which can only happen on a direct call, as
  // write_conditional_formattings skips such formats.
  const std::string anchor = format.ranges.empty() ? std::string("A1") : format.ranges.front().start.to_a1();
  const bool stop = format.stop_if_true;
  std::string out;
  // A styling rule: its type and its one formula, or none; an expression's
  // formula is written even when it is empty.
  auto styled = [&](std::string_view type, const Style& style, std::optional<std::string_view> formula) {
    // `formula` is a view, often of a temporary string from fill_template. That string lives until
    // the call ends, so the view must not be kept.
    open_styled_rule(out, type, style, priority, stop, dxfs);
    out += '>';
    if (formula) append_formula_element(out, *formula);
    out += "</cfRule>";
  };
  // A rule on a cell's text: its type, its operator, the text and the
  // generated formula.
  auto text_rule = [&](std::string_view type, std::string_view op, const Style& style, std::string_view text,
                       std::string_view formula) {
    open_styled_rule(out, type, style, priority, stop, dxfs);
    append_text_attributes(out, op, text);
    out += '>';
    append_formula_element(out, formula);
    out += "</cfRule>";
  };
  std::visit(
      Overloaded{
          [&](const cf::CellIs& r) {
            open_styled_rule(out, "cellIs", r.style, priority, stop, dxfs);
            out += " operator=\"";
            out += compare_op_file_name(r.op);
            out += "\">";
            append_formula_element(out, r.a);
            // The second operand is written whenever it is set, whatever the operator.
            if (r.b) append_formula_element(out, *r.b);
            out += "</cfRule>";
          },
          [&](const cf::Expression& r) { styled("expression", r.style, r.formula); },
          [&](const cf::ContainsText& r) {
            text_rule("containsText", "containsText", r.style, r.text,
                      fill_template("NOT(ISERROR(SEARCH({},{})))", {quote_formula_text(r.text), anchor}));
          },
          [&](const cf::NotContainsText& r) {
            // The operator is `notContains`, without the `Text` that ends the rule type.
            text_rule("notContainsText", "notContains", r.style, r.text,
                      fill_template("ISERROR(SEARCH({},{}))", {quote_formula_text(r.text), anchor}));
          },
          [&](const cf::BeginsWith& r) {
            // Here the anchor is argument 0 and the text argument 1, the reverse of the two search
            // rules above, because the text is needed twice.
            text_rule("beginsWith", "beginsWith", r.style, r.text,
                      fill_template("LEFT({},LEN({}))={1}", {anchor, quote_formula_text(r.text)}));
          },
          [&](const cf::EndsWith& r) {
            text_rule("endsWith", "endsWith", r.style, r.text,
                      fill_template("RIGHT({},LEN({}))={1}", {anchor, quote_formula_text(r.text)}));
          },
          [&](const cf::Blanks& r) { styled("containsBlanks", r.style, fill_template("LEN(TRIM({}))=0", {anchor})); },
          [&](const cf::NoBlanks& r) {
            styled("notContainsBlanks", r.style, fill_template("LEN(TRIM({}))>0", {anchor}));
          },
          [&](const cf::Errors& r) { styled("containsErrors", r.style, fill_template("ISERROR({})", {anchor})); },
          [&](const cf::NoErrors& r) {
            styled("notContainsErrors", r.style, fill_template("NOT(ISERROR({}))", {anchor}));
          },
          [&](const cf::Duplicate& r) { styled("duplicateValues", r.style, std::nullopt); },
          [&](const cf::Unique& r) { styled("uniqueValues", r.style, std::nullopt); },
          [&](const cf::Top10& r) {
            open_styled_rule(out, "top10", r.style, priority, stop, dxfs);
            // `percent` and `bottom` are false by default in the file, so they are written only
            // when set; the rank is always written.
            if (r.percent) out += " percent=\"1\"";
            if (r.bottom) out += " bottom=\"1\"";
            out += " rank=\"";
            append_decimal(out, r.rank);
            out += "\"></cfRule>";
          },
          [&](const cf::AboveAverage& r) {
            open_styled_rule(out, "aboveAverage", r.style, priority, stop, dxfs);
            // The file's default is above the average, so the attribute appears only to turn that
            // off.
            if (r.below) out += " aboveAverage=\"0\"";
            if (r.equal) out += " equalAverage=\"1\"";
            if (r.std_dev != 0) append_decimal_attr(out, "stdDev", r.std_dev);
            out += "></cfRule>";
          },
          [&](const cf::TimePeriod& r) {
            open_styled_rule(out, "timePeriod", r.style, priority, stop, dxfs);
            out += " timePeriod=\"";
            append_escaped_xml_attr(out, r.period);
            out += "\">";
            append_formula_element(out, time_period_formula(r.period, anchor));
            out += "</cfRule>";
          },
          [&](const cf::ColorScale& r) {
            open_drawn_rule(out, "colorScale", priority, stop);
            out += "<colorScale>";
            // All value objects come first, then all colours. They are paired by position, so both
            // loops must run over the stops in the same order.
            for (const auto& stop_entry : r.stops) out += write_cfvo(stop_entry.first);
            for (const auto& stop_entry : r.stops) {
              out += "<color ";
              out += write_color_attributes(stop_entry.second);
              out += "/>";
            }
            out += "</colorScale></cfRule>";
          },
          [&](const cf::DataBar& r) {
            open_drawn_rule(out, "dataBar", priority, stop);
            out += "<dataBar";
            if (!r.show_value) out += " showValue=\"0\"";
            out += '>';
            out += write_cfvo(r.min);
            out += write_cfvo(r.max);
            out += "<color ";
            // The file's own default bar colour stands for "automatic".
            out += r.color.kind == ColorKind::Auto ? std::string("rgb=\"FF638EC6\"") : write_color_attributes(r.color);
            out += "/></dataBar>";
            // The plain `dataBar` element has no way to say that a bar is solid. This id points to
            // the entry that write_data_bar_extension writes under the same priority.
            if (!r.gradient) {
              out += "<extLst><ext uri=\"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}\" xmlns:x14=\"";
              out += xlsx_names::kX14;
              out += "\"><x14:id>";
              out += data_bar_extension_id(priority);
              out += "</x14:id></ext></extLst>";
            }
            out += "</cfRule>";
          },
          [&](const cf::IconSet& r) {
            open_drawn_rule(out, "iconSet", priority, stop);
            out += "<iconSet iconSet=\"";
            append_escaped_xml_attr(out, r.set);
            out += '"';
            if (r.reverse) out += " reverse=\"1\"";
            if (!r.show_value) out += " showValue=\"0\"";
            out += '>';
            // A set of n icons needs n thresholds. A full list is written as it is; a list one
            // short lacks the lowest bound, so 0 percent is put in front. For three icons, 33 and
            // 67 become 0, 33, 67. A list of any other length is replaced by the set's defaults.
            const std::size_t n = icon_set_size(r.set);
            if (r.thresholds.size() == n) {
              for (const CfValueKind& t : r.thresholds) out += write_cfvo(t);
            } else if (r.thresholds.size() + 1 == n) {
              out += write_cfvo(CfValueKind::percent(0));
              for (const CfValueKind& t : r.thresholds) out += write_cfvo(t);
            } else {
              for (const CfValueKind& t : default_icon_thresholds(r.set)) out += write_cfvo(t);
            }
            out += "</iconSet></cfRule>";
          },
      },
      format.rule);
  return out;
}

std::string write_conditional_formattings(std::span<const CondFormat> formats, std::span<const uint32_t> priorities,
                                          std::vector<Style>& dxfs) {
  std::string out;
  // `priorities[i]` belongs to `formats[i]`, and the loop ends with the shorter of the two lists.
  for (std::size_t i = 0; i < formats.size() && i < priorities.size(); ++i) {
    const CondFormat& f = formats[i];
    // A skipped format leaves a gap in the written numbers and adds no style to `dxfs`.
    if (f.ranges.empty()) continue;
    out += "<conditionalFormatting sqref=\"";
    out += range_list_text(f.ranges);
    out += "\">";
    out += write_cond_format_rule(f, priorities[i], dxfs);
    out += "</conditionalFormatting>";
  }
  return out;
}

std::string write_data_bar_extension(const std::vector<CondFormat>& formats, const std::vector<uint32_t>& priorities) {
  std::string body;
  for (const auto& [f, number] : x14_data_bars(formats, 0, priorities)) {
    // std::get throws for any other rule, so this relies on x14_data_bars selecting data bars
    // only. `f` points to a format and is used only within the loop.
    const auto& bar = std::get<cf::DataBar>(f->rule);
    body += "<x14:conditionalFormatting><x14:cfRule type=\"dataBar\" id=\"";
    body += data_bar_extension_id(number);
    body += "\"><x14:dataBar gradient=\"0\">";
    body += write_x14_cfvo(bar.min);
    body += write_x14_cfvo(bar.max);
    body += "</x14:dataBar></x14:cfRule><xm:sqref>";
    body += range_list_text(f->ranges);
    body += "</xm:sqref></x14:conditionalFormatting>";
  }
  // The entries are collected first so that a sheet with no solid bars gets no wrapper at all.
  if (body.empty()) return body;
  std::string out = "<ext uri=\"{78C0D931-6437-407d-A8A1-0F90B4350D7D}\" xmlns:x14=\"";
  out += xlsx_names::kX14;
  out += "\" xmlns:xm=\"";
  out += xlsx_names::kXm;
  out += "\"><x14:conditionalFormattings>";
  out += body;
  out += "</x14:conditionalFormattings></ext>";
  return out;
}

}  // namespace tavix
