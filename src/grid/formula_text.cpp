/*
 * Splits formula text into coloured sections and builds the text that a picked range writes into
 * an edit. The formula is tokenized without its "=", the tokens become spans, and the spans become
 * colours held at the same indices. The section builder then walks both lists together, relying on
 * spans that run in text order and do not overlap. No state is kept between calls.
 */
#include "src/grid/formula_text.h"

#include <array>

#include "sheet/formula/print.h"
#include "sheet/formula/tokenizer.h"

namespace tavix::grid {

namespace {

constexpr std::array<uint32_t, 7> kPalette{0x1F6FD0, 0x2E8B57, 0x8E44AD, 0xD35400, 0xC0392B, 0x16A085, 0xB7950B};

bool is_word(const Token& t) { return t.kind == TokenKind::Word || t.kind == TokenKind::Number; }

}  // namespace

std::vector<ReferenceSpan> formula_reference_spans(std::string_view text) {
  std::vector<ReferenceSpan> out;
  if (!text.starts_with('=')) return out;
  const std::string_view body = text.substr(1);
  std::vector<Token> tokens;
  // A formula being typed rarely scans to its end ("=SUM(A1;\"ab"): the
  // tokens read before the fault still colour their references.
  (void)tokenize_formula(body, tokens);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    std::optional<std::string> sheet;
    uint32_t start = tokens[i].start;
    std::size_t j = i;
    if (tokens[j].kind == TokenKind::Sheet) {
      if (tokens[j].has_last) continue;  // a 3-D reference covers no one sheet
      sheet = tokens[j].text;
      ++j;
      // A sheet prefix with nothing typed after it yet gives no span.
      if (j >= tokens.size()) break;
    }
    // A Number token opens a reference only after a sheet prefix, so the 2 in "=A1*2" gets no
    // span.
    if (tokens[j].kind != TokenKind::Word && !(sheet && tokens[j].kind == TokenKind::Number)) continue;
    std::optional<RangeRef> range;
    uint32_t end = tokens[j].end;
    // "A1:B2", "A:C", "1:3": two words around a colon.
    if (j + 2 < tokens.size() && tokens[j + 1].kind == TokenKind::Colon && is_word(tokens[j + 2]) &&
        tokens[j + 1].start == tokens[j].end && tokens[j + 2].start == tokens[j + 1].end) {
      range = parse_range_ref(body.substr(tokens[j].start, tokens[j + 2].end - tokens[j].start));
      if (range) end = tokens[j + 2].end;
    }
    // Without a parsed pair around a colon, the first word is tried alone and `end` still marks
    // that word.
    if (!range) {
      if (auto cell = parse_cell_ref(tokens[j].text)) {
        range = RangeRef::single(*cell);
      } else {
        range = parse_range_ref(tokens[j].text);
      }
    }
    if (!range) continue;
    // Token offsets count from after the "=", so both ends move up by one: in "=A1+B2" the spans
    // are 1..3 and 4..6. `start` is the sheet token's when there is one, so the prefix is coloured
    // too.
    out.push_back({std::move(sheet), start + 1, end + 1, *range});
    // Resumes after the last token used; otherwise the B2 of A1:B2 would be reported a second
    // time.
    i = end == tokens[j].end ? j : j + 2;
  }
  return out;
}

std::vector<uint32_t> reference_colours(std::span<const ReferenceSpan> spans) {
  std::vector<uint32_t> out;
  out.reserve(spans.size());
  std::size_t distinct = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    std::optional<uint32_t> seen;
    // A span without a sheet matches only another without one, so A1 and Foglio1!A1 take two
    // colours.
    for (std::size_t k = 0; k < i && !seen; ++k)
      if (spans[k].sheet == spans[i].sheet && spans[k].range == spans[i].range) seen = out[k];
    if (seen) {
      out.push_back(*seen);
    } else {
      // Indexed by distinct references, not by spans: A1, B2, A1, C3 take entries 0, 1, 0, 2.
      out.push_back(kPalette[distinct % kPalette.size()]);
      ++distinct;
    }
  }
  return out;
}

paint::TextJob formula_text_job(std::string_view text, const paint::FontSpec& font, paint::Rgba default_colour) {
  paint::TextJob job;
  job.text = std::string(text);
  const std::vector<ReferenceSpan> spans = formula_reference_spans(text);
  const std::vector<uint32_t> colours = reference_colours(spans);
  uint32_t at = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // Fills the gap before a reference. "=A1+B2" gives 0..1 default, 1..3 coloured, 3..4 default,
    // 4..6 coloured.
    if (spans[i].start > at) job.sections.push_back({at, spans[i].start, font, default_colour, false, false});
    job.sections.push_back({spans[i].start, spans[i].end, font, paint::opaque(colours[i]), false, false});
    at = spans[i].end;
  }
  // The second test gives an empty text one empty section, so a job has at least one.
  if (at < text.size() || job.sections.empty())
    job.sections.push_back({at, static_cast<uint32_t>(text.size()), font, default_colour, false, false});
  return job;
}

std::string reference_text(std::string_view sheet, std::optional<std::string_view> selection_sheet,
                           const RangeRef& range) {
  std::string a1 = range.start == range.end ? range.start.to_a1() : range.to_a1();
  if (selection_sheet && *selection_sheet == sheet) return a1;
  return quote_sheet_name(sheet) + "!" + a1;
}

void insert_reference_text(std::string& edit_text, std::size_t cut, std::string_view reference) {
  // The min keeps resize from lengthening the text with null characters when `cut` lies past its
  // end.
  edit_text.resize(std::min(cut, edit_text.size()));
  edit_text.append(reference);
}

}  // namespace tavix::grid
