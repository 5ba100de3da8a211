// Section choice and the rendering of every kind of value.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "sheet/core/input.h"
#include "sheet/numfmt/digits_detail.h"
#include "sheet/numfmt/render.h"

namespace tavix {

// Turns a value into text through a parsed format: one section is chosen, its renderer fills a
// FormatBuffer, and a minus sign goes in front where the section carries none of its own. Grid
// values and TEXT results take separate entry points that treat empties, arrays and failures
// differently, but their numbers meet in format_number_to. It falls back to the General text when
// no section takes the number. The number, General and date renderers get the absolute value, so
// the sign is decided in that one place. The marks declared here are read while rendering, and
// ItalianOutput swaps them for the length of one format_with_code call.
thread_local numfmt_detail::OutputMarks numfmt_detail::t_output_marks;

using numfmt_detail::fill_of;
using numfmt_detail::fit_general_to;
using numfmt_detail::kGeneralTextMax;

// ---------------------------------------------------------------------------
// FormatBuffer

FormatBuffer::~FormatBuffer() {
  if (data_ != inline_) delete[] data_;
}

void FormatBuffer::grow(size_t need) {
  // Doubling keeps a run of push_back calls cheap, and `need` wins when one append is larger: from
  // 256 bytes, a need of 300 gives 512 and a need of 600 gives 600.
  size_t cap = std::max(need, capacity_ * 2);
  char* p = new char[cap];
  std::memcpy(p, data_, size_);
  // The old block goes only after its bytes are copied, and the inline array must never reach
  // delete[].
  if (data_ != inline_) delete[] data_;
  data_ = p;
  capacity_ = cap;
}

void FormatBuffer::insert_front(char c) {
  if (size_ == capacity_) grow(size_ + 1);
  // The ranges overlap, hence memmove. Byte positions noted earlier, such as that of a fill, are
  // one too low afterwards and the caller has to move them.
  std::memmove(data_ + 1, data_, size_);
  data_[0] = c;
  ++size_;
}

namespace {

constexpr uint32_t kGeneralWidth = 11;

// The Italian marks and names for the renderings made while it lives, on
// this thread only: the grid of the main thread and a recalculation's
// workers never see each other's.
class ItalianOutput {
public:
  // The marks are saved even when nothing changes, so the destructor can restore without a
  // condition.
  explicit ItalianOutput(bool italian) noexcept : saved_(numfmt_detail::t_output_marks) {
    if (italian) numfmt_detail::t_output_marks = {',', '.', true};
  }
  ~ItalianOutput() { numfmt_detail::t_output_marks = saved_; }
  // A copy would put the saved marks back a second time, at some later moment.
  ItalianOutput(const ItalianOutput&) = delete;
  ItalianOutput& operator=(const ItalianOutput&) = delete;

private:
  numfmt_detail::OutputMarks saved_;
};
constexpr std::string_view kOverflow = "########";

// The text a token shows when its section renders a text or a General
// number: whatever it stood for in the code, placeholders included.
void append_literal(const FormatToken& t, FormatBuffer& out) {
  // Fill tokens and the token that stands for the value are handled by the callers first; kinds
  // that reach the default add nothing.
  switch (t.kind) {
    case TokenKind::Literal:
    case TokenKind::Denominator: out.append(t.text); break;
    case TokenKind::Digit: out.push_back(t.digit); break;
    case TokenKind::DecimalPoint: out.push_back('.'); break;
    case TokenKind::Comma: out.push_back(','); break;
    case TokenKind::Percent: out.push_back('%'); break;
    case TokenKind::Slash: out.push_back('/'); break;
    case TokenKind::Exponent:
      out.push_back(t.upper ? 'E' : 'e');
      out.push_back(t.plus ? '+' : '-');
      break;
    default: break;
  }
}

// The General text of a number in width 11 for formats with no section that
// takes it; "########" when it does not fit.
FormatInfo general_number(FormatBuffer& out, double v) {
  char buf[kGeneralTextMax];
  // A length of 0 means no fit. `overflow` stays false even then, so format_with_code returns
  // these hashes as text and not as an error.
  size_t len = fit_general_to(v, kGeneralWidth, buf);
  out.clear();
  out.append(len ? std::string_view(buf, len) : kOverflow);
  FormatInfo info;
  info.numeric = true;
  return info;
}

// Index of the section that shows v, or none for the General text.
std::optional<size_t> choose_section(const ParsedFormat& f, double v) noexcept {
  // Needs at least one section, and as many sections as the count says; format_number_to checks
  // both before calling.
  const size_t n = f.number_section_count;
  const auto& c1 = f.sections[0].condition;
  if (n == 1) {
    if (!c1 || c1->matches(v)) return 0;
    return std::nullopt;
  }
  const auto& c2 = f.sections[1].condition;
  size_t chosen;
  if (!c1 && !c2) {
    // Without conditions the order is positive, negative, zero: -5 takes section 1, and 0 takes
    // section 2 if there are three, otherwise section 0.
    chosen = v < 0 ? 1 : (v == 0 && n == 3) ? 2 : 0;
  } else if (c1) {
    // The first matching condition wins, and what neither matches goes to index 2.
    if (c1->matches(v)) chosen = 0;
    else if (!c2) chosen = 1;
    else chosen = c2->matches(v) ? 1 : 2;
  } else {
    chosen = c2->matches(v) ? 1 : 0;
  }
  // With two conditional sections that both miss, chosen is 2 while n is 2, so the number gets the
  // General text.
  if (chosen >= n) return std::nullopt;
  return chosen;
}

}  // namespace

SectionRender render_text_section(const FormatSection& s, std::string_view text,
                                  FormatBuffer& out) noexcept {
  // `text` must not point into `out`, whose bytes are overwritten from the first token on.
  out.clear();
  SectionRender r;
  for (const FormatToken& t : s.tokens) {
    if (t.kind == TokenKind::TextAt) out.append(text);
    else if (t.kind == TokenKind::Fill) { if (!r.fill) r.fill = fill_of(t, out.size()); }
    else append_literal(t, out);
  }
  return r;
}

SectionRender render_general_section(const FormatSection& s, double a, uint32_t width,
                                     FormatBuffer& out) noexcept {
  out.clear();
  SectionRender r;
  for (const FormatToken& t : s.tokens) {
    if (t.kind == TokenKind::General) {
      char buf[kGeneralTextMax];
      // `width` is the room for this one token, not for the section; literals around it come on
      // top.
      size_t len = fit_general_to(a, width, buf);
      if (len) out.append({buf, len});
      else out.append(width, '#');
    } else if (t.kind == TokenKind::Fill) {
      if (!r.fill) r.fill = fill_of(t, out.size());
    } else {
      append_literal(t, out);
    }
  }
  return r;
}

FormatInfo format_number_to(FormatBuffer& out, const ParsedFormat& f, double v,
                            bool date1904) noexcept {
  if (!std::isfinite(v)) {  // callers pass finite numbers; this keeps a slip visible
    out.clear();
    out.append("#NUM!");
    return {};
  }
  if (f.is_general || f.number_section_count == 0 || f.number_section_count > f.sections.size())
    return general_number(out, v);
  std::optional<size_t> chosen = choose_section(f, v);
  if (!chosen) return general_number(out, v);

  const FormatSection& s = f.sections[*chosen];
  // A lone section also takes the negative numbers, so the sign must be added: -5 is "-5" through
  // "0", but "(5)" through "0;(0)", where the second section shows the sign its own way.
  const bool minus = f.number_section_count == 1 && v < 0;
  const double a = std::fabs(v);
  FormatInfo info;
  info.numeric = true;
  info.color = s.color;

  SectionRender r;
  switch (s.kind) {
    case SectionKind::DateTime: {
      std::optional<SectionRender> dt;
      // A negative number in a lone date section is not rendered at all and ends as hashes, with
      // `overflow` set so that format_with_code can turn it into an error.
      if (!minus) dt = render_date_time(s, a, date1904, out);
      if (!dt) {
        out.clear();
        out.append(kOverflow);
        info.overflow = true;
        return info;
      }
      r = *dt;
      break;
    }
    case SectionKind::Text: {
      char buf[kGeneralTextMax];
      // This takes the signed v, so the case returns before the step that would add a minus sign.
      size_t len = fit_general_to(v, kGeneralWidth, buf);
      info.fill = render_text_section(s, {buf, len}, out).fill;
      return info;
    }
    case SectionKind::General:
      // One character less leaves room for the minus sign within the same total width.
      r = render_general_section(s, a, minus ? kGeneralWidth - 1 : kGeneralWidth, out);
      break;
    case SectionKind::Number:
      r = render_number_format(s, a, out);
      break;
  }
  // The rounded digits decide, not v: -0.4 through "0" shows "0", not "-0".
  if (minus && !r.all_zero) {
    out.insert_front('-');
    if (r.fill) r.fill->position += 1;
  }
  info.fill = r.fill;
  return info;
}

FormattedNumber format_number(const ParsedFormat& f, double v, bool date1904) noexcept {
  FormatBuffer buf;
  FormatInfo info = format_number_to(buf, f, v, date1904);
  return {buf.str(), info.fill, info.color, info.numeric, info.overflow};
}

FormatInfo format_value_to(FormatBuffer& out, const Value& v, const ParsedFormat& f,
                           bool date1904) noexcept {
  // Empty values and empty arrays add no text, so what an earlier call left in a reused buffer has
  // to go first.
  out.clear();
  // Arrays show their first element; nested arrays are followed down
  // without recursion.
  const Value* cur = &v;
  while (cur->is_array()) {
    const Array& arr = cur->as_array();
    if (arr.data.empty()) return {};
    cur = &arr.data.front();
  }
  FormatInfo info;
  switch (cur->kind()) {
    case ValueKind::Empty:
    case ValueKind::Array:
      break;
    case ValueKind::Number:
      if (!std::isfinite(cur->as_number())) {
        out.append("#NUM!");
        break;
      }
      info = format_number_to(out, f, cur->as_number(), date1904);
      info.overflow = false;
      break;
    case ValueKind::Text:
      // The index is checked against the sections; with no usable text section the text appears
      // unchanged and without a color.
      if (f.text_section && *f.text_section < f.sections.size()) {
        const FormatSection& s = f.sections[*f.text_section];
        info.fill = render_text_section(s, cur->as_text(), out).fill;
        info.color = s.color;
      } else {
        out.append(cur->as_text());
      }
      break;
    case ValueKind::Bool:
      out.append(cur->as_bool() ? "TRUE" : "FALSE");
      break;
    case ValueKind::Error:
      out.append(error_literal(cur->as_error()));
      break;
  }
  return info;
}

FormattedValue format_value(const Value& v, const ParsedFormat& f, bool date1904) noexcept {
  FormatBuffer buf;
  FormatInfo info = format_value_to(buf, v, f, date1904);
  return {buf.str(), info.fill, info.color, info.numeric};
}

std::expected<std::string, CellError> format_with_code(const Value& v, std::string_view code, bool date1904,
                                                       TextConventions conventions) noexcept {
  // This comes before the value is looked at, so even an error value gives an empty text here.
  if (code.empty()) return std::string();
  const bool italian = conventions == TextConventions::Italian;
  const ItalianOutput marks(italian);
  // The length is tested before parsing, so codes that are too long never reach parse_cached.
  if (format_code_length(code) >= 256) return std::unexpected(CellError::Value);
  const Shared<ParsedFormat> parsed = parse_cached(code);
  const ParsedFormat& f = *parsed;
  // An array gives its first element, one level only: an array nested there
  // is an error, not something to descend into.
  Value value = v;
  if (v.is_array()) {
    const Array& arr = v.as_array();
    // An empty array becomes an empty value, which the switch below shows as the number 0.
    value = arr.data.empty() ? Value() : arr.data.front();
  }

  FormatBuffer buf;
  auto number = [&](double d) -> std::expected<std::string, CellError> {
    // Tested here because format_number_to would write "#NUM!" as ordinary text instead of
    // reporting an error.
    if (!std::isfinite(d)) return std::unexpected(CellError::Num);
    FormatInfo info = format_number_to(buf, f, d, date1904);
    if (info.overflow) return std::unexpected(CellError::Value);
    return buf.str();
  };
  auto text = [&](std::string_view t) -> std::string {
    if (!f.text_section || *f.text_section >= f.sections.size()) return std::string(t);
    render_text_section(f.sections[*f.text_section], t, buf);
    return buf.str();
  };

  switch (value.kind()) {
    case ValueKind::Number: return number(value.as_number());
    case ValueKind::Empty: return number(0);
    case ValueKind::Text:
      // A text that reads as a number is formatted as one, so "12" through "0.00" gives "12.00";
      // other texts go through the text section.
      if (std::optional<double> d = italian ? parse_number_text_in(value.as_text(), date1904, conventions)
                                             : parse_number_text(value.as_text()))
        return number(*d);
      return text(value.as_text());
    case ValueKind::Bool: return text(value.as_bool() ? "TRUE" : "FALSE");
    case ValueKind::Error: return std::unexpected(value.as_error());
    case ValueKind::Array: return std::unexpected(CellError::Value);
  }
  return std::unexpected(CellError::Value);
}

}  // namespace tavix
