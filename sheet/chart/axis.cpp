// Axis scales and chart number texts.
#include "sheet/chart/detail/axis.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "sheet/core/text.h"
#include "common/text/white_space.h"
#include "sheet/core/value.h"
#include "sheet/numfmt/interface.h"
#include "sheet/numfmt/render.h"

namespace tavix::chart {

namespace {

// Turns an axis or label value into text. A format code is first parsed into a ChartNumberFormat;
// the engine function then writes the number, and the outer function trades the separators for
// Italian as the last step. Values are made finite on entry, so NaN and infinity print as zero and
// magnitudes stop at 1e300.
double clean(double v) { return std::isfinite(v) ? std::clamp(v, -1e300, 1e300) : 0.0; }

std::string fixed_text(double v, int decimals) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

}  // namespace

ChartNumberFormat chart_number_format(std::string_view code, bool italian) {
  const std::string_view t = trim_unicode(code);
  if (t.empty() || equals_ascii_caseless(t, "general")) return {parse_number_format("General"), true, italian};
  return {parse_number_format(interface_date_code(t, italian)), false, italian};
}

namespace {

std::string engine_number_text(const ChartNumberFormat& format, std::optional<double> step, double value) {
  value = clean(value);
  // Ticks built by repeated addition can miss zero slightly. With a step of 0.2, a value of
  // 5.6e-17 is far below a billionth of the step and prints as plain zero.
  if (step && *step > 0 && std::abs(value / *step) < 1e-9) value = 0;
  if (format.general) {
    if (value == 0) return "0";
    const double a = std::abs(value);
    if (step && std::isfinite(*step) && *step > 0 && a >= 1e-9 && a < 1e11) {
      // The step decides the decimals: 0.2 has a log of about -0.7, floored to -1, giving one
      // decimal, while 50 gives -1, which is clamped to none.
      const int d = int(std::clamp(-std::floor(std::log10(*step)), 0.0, 10.0));
      std::string text = fixed_text(value, d);
      const std::string_view digits = std::string_view(text).substr(text.find_first_not_of('-') == std::string::npos
                                                                        ? text.size()
                                                                        : text.find_first_not_of('-'));
      // A small negative value can round to "-0.0", so a text with no digit but zero loses its
      // sign and decimals.
      if (digits.find_first_not_of("0.") == std::string_view::npos) return "0";
      return text;
    }
    return format_general_number(value);
  }
  std::string text = format_value(Value::number(value), *format.format, false).text;
  // Cut to 40 characters, never inside one.
  text.resize(utf8::first_chars(text, 40).size());
  return text;
}

}  // namespace

std::string chart_number_text(const ChartNumberFormat& format, std::optional<double> step, double value) {
  std::string text = engine_number_text(format, step, value);
  // A date format writes its own separators, so swapping them here would damage it.
  if (format.italian && (format.general || !has_date_section(*format.format))) return swap_decimal_separators(text);
  return text;
}

}  // namespace tavix::chart
