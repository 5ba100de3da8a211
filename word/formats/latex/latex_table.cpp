// The tabular family of the LaTeX reader: rows cut at "\\", cells at "&",
// spans from \multicolumn and \multirow, shading from \cellcolor, widths
// from the column specification when it gives one for every column.
#include <algorithm>
#include <charconv>

#include "common/text/utf8.h"
#include "word/doc/text_filters.h"
#include "word/formats/latex/latex_reader.h"

namespace tavix::formats {

namespace {

using Kind = LatexTok::Kind;

// Blank text counts as a rule so that the spaces around \hline and its kin go with them. \cline,
// \cmidrule and \addlinespace are absent from the list because strip_leading_rules must also take
// what follows them.
bool is_rule_token(const LatexTok& t) {
  if (t.kind == Kind::Text) return word::trim_whitespace(t.text).empty();
  if (t.kind != Kind::Command) return false;
  static constexpr std::string_view kRules[] = {"hline",    "toprule",      "midrule",     "bottomrule", "endhead",
                                                "endfoot",  "endfirsthead", "endlastfoot", "noalign"};
  return std::find(std::begin(kRules), std::end(kRules), t.text) != std::end(kRules);
}

// The limit counts code points, not bytes; whatever lies beyond it is ignored.
std::u32string decode_chars(std::string_view s, std::size_t limit) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size() && out.size() < limit;) {
    const auto d = utf8::decode_or_replacement(s, i);
    out.push_back(d.code);
    i += d.length;
  }
  return out;
}

// Cells are cut at "&" and "\\", so a rule drawn between two rows arrives at the front of the next
// row's first cell: "\hline Name" must become "Name". The result is a narrower view of the same
// tokens, which the caller has to keep alive.
std::span<const LatexTok> strip_leading_rules(std::span<const LatexTok> cell) {
  while (!cell.empty()) {
    if (is_rule_token(cell.front())) {
      cell = cell.subspan(1);
      continue;
    }
    const LatexTok& t = cell.front();
    if (t.kind != Kind::Command || (t.text != "cline" && t.text != "cmidrule" && t.text != "addlinespace")) break;
    cell = cell.subspan(1);
    while (!cell.empty()) {
      const LatexTok& n = cell.front();
      if (n.kind == Kind::Text) {
        const std::string_view s = word::trim_start_whitespace(n.text);
        if (s.empty() || s.starts_with('(') || s.starts_with('[')) {
          cell = cell.subspan(1);
          continue;
        }
        break;
      }
      // For the {2-3} of \cline{2-3}, k stops at the closing brace and k + 1 tokens go. The min
      // covers a group that never closes, where k reaches cell.size() and k + 1 would run past the
      // end.
      if (n.kind == Kind::BeginGroup) {
        std::size_t k = 1;
        while (k < cell.size() && cell[k].kind != Kind::EndGroup) ++k;
        cell = cell.subspan(std::min(k + 1, cell.size()));
      }
      break;
    }
  }
  while (!cell.empty() && is_rule_token(cell.back())) cell = cell.subspan(0, cell.size() - 1);
  return cell;
}

// Text that is not an integer from end to end, or is 0, gives 1, meaning no span.
std::uint32_t row_span_value(std::string_view text) {
  text = word::trim_whitespace(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int64_t v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return 1;
  // Negating the smallest int64 would overflow, so 1 is added before the sign flips and again
  // after: -3 becomes -2, then 2, then 3.
  const std::uint64_t magnitude = v < 0 ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
  if (magnitude == 0) return 1;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(magnitude, kFlowMaxRowspan));
}

// Parsing as unsigned makes "-2" fail and count as 1, where row_span_value would take its
// magnitude. A span of 200 is cut to the cap.
std::uint32_t col_span_value(std::string_view text) {
  text = word::trim_whitespace(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint32_t v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || v == 0) return 1;
  return std::min(v, kFlowMaxColspan);
}

}  // namespace

// On entry r.pos stands at the environment's arguments; on return it is past the matching \end, or
// at the end of the tokens when there is none. Each cell is read by its own LatexReader over a
// slice of the body, so r changes only through its position, its closed paragraph and the finished
// table.
void read_latex_table(LatexReader& r, std::string_view name) {
  take_latex_optional_argument(r);
  if (name == "tabular*" || name == "tabularx" || name == "tabulary") take_latex_argument(r);
  const std::string spec_source = latex_argument_source(r);
  LatexColumnSpec spec = parse_latex_column_spec(decode_chars(spec_source, 4096), 0);
  // Zero stands for "no usable widths" and makes the test at the end of the function fail.
  std::uint64_t spec_columns = spec.widths ? spec.count : 0;

  const std::size_t start = r.pos;
  // Counting only environments of the same name is enough to find the matching \end: a tabular
  // inside a tabular raises the count, and its own \end lowers it again.
  std::size_t nested = 0;
  std::size_t end = r.tokens.size();
  for (std::size_t i = start; i < r.tokens.size(); ++i) {
    const LatexTok& t = r.tokens[i];
    if (t.kind == Kind::BeginEnv && t.text == name) ++nested;
    else if (t.kind == Kind::EndEnv && t.text == name) {
      if (nested == 0) {
        end = i;
        break;
      }
      --nested;
    }
  }
  const std::span<const LatexTok> body = r.tokens.subspan(start, end - start);
  r.pos = end < r.tokens.size() ? end + 1 : r.tokens.size();
  // The table is pushed onto r.blocks last, so text read before it has to be closed into its
  // paragraph now to stay in front.
  end_latex_paragraph(r);

  // Rows of cells, cut where no brace or environment is open.
  std::vector<std::vector<std::span<const LatexTok>>> rows;
  std::vector<std::span<const LatexTok>> row;
  std::size_t cell_start = 0;
  std::size_t braces = 0;
  std::size_t envs = 0;
  for (std::size_t i = 0; i < body.size() && rows.size() < kLatexMaxTableRows; ++i) {
    const LatexTok& t = body[i];
    // A stray closing token leaves its counter at 0, since an unsigned counter would wrap and no
    // later "&" or "\\" would cut.
    if (t.kind == Kind::BeginGroup) ++braces;
    else if (t.kind == Kind::EndGroup && braces > 0) --braces;
    else if (t.kind == Kind::BeginEnv) ++envs;
    else if (t.kind == Kind::EndEnv && envs > 0) --envs;
    else if (braces == 0 && envs == 0 && t.kind == Kind::AlignTab) {
      row.push_back(body.subspan(cell_start, i - cell_start));
      cell_start = i + 1;
    } else if (braces == 0 && envs == 0 && t.kind == Kind::Command && (t.text == "\\" || t.text == "tabularnewline")) {
      row.push_back(body.subspan(cell_start, i - cell_start));
      cell_start = i + 1;
      rows.push_back(std::move(row));
      // A moved-from vector has no promised content, so it is cleared before reuse.
      row.clear();
    }
  }
  if (rows.size() < kLatexMaxTableRows) {
    if (cell_start < body.size()) row.push_back(body.subspan(cell_start));
    if (!row.empty()) rows.push_back(std::move(row));
  }

  FlowTable table;
  // For each column, how many rows a span from above still covers. A rowspan of 3 stores 3, the
  // row's end lowers it to 2, the next two rows find 2 and 1 and are continuations, and the one
  // after finds 0.
  std::vector<std::uint32_t> pending_spans;
  for (const auto& cells : rows) {
    FlowRow out_row;
    std::size_t column = 0;
    bool any_content = false;
    for (std::span<const LatexTok> tokens : cells) {
      tokens = strip_leading_rules(tokens);
      LatexReader cell_reader;
      cell_reader.tokens = tokens;
      cell_reader.depth = r.depth + 1;
      FlowCell cell;
      // Peels the wrappers off the cell, in whatever order they nest:
      // \multicolumn{2}{c}{\multirow{2}{*}{X}} sets colspan 2, then rowspan 2, and leaves X to be
      // read.
      while (true) {
        while (cell_reader.pos < cell_reader.tokens.size() && cell_reader.tokens[cell_reader.pos].kind == Kind::Text &&
               word::trim_whitespace(cell_reader.tokens[cell_reader.pos].text).empty())
          ++cell_reader.pos;
        if (cell_reader.pos >= cell_reader.tokens.size()) break;
        const LatexTok& t = cell_reader.tokens[cell_reader.pos];
        if (t.kind != Kind::Command) break;
        if (t.text == "cellcolor") {
          ++cell_reader.pos;
          const auto model = take_latex_optional_argument(cell_reader);
          const std::string color = latex_tokens_to_text(take_latex_argument(cell_reader));
          cell.shading = parse_latex_color(model, color);
        } else if (t.text == "multirow" || t.text == "multirow*") {
          ++cell_reader.pos;
          take_latex_optional_argument(cell_reader);
          cell.rowspan = row_span_value(latex_tokens_to_text(take_latex_argument(cell_reader)));
          take_latex_optional_argument(cell_reader);
          take_latex_argument(cell_reader);
          take_latex_optional_argument(cell_reader);
          // pos indexes the old span, so it must restart at 0 whenever tokens is replaced.
          cell_reader.tokens = take_latex_argument(cell_reader);
          cell_reader.pos = 0;
          cell_reader.pending.reset();
        } else if (t.text == "multicolumn") {
          ++cell_reader.pos;
          cell.colspan = col_span_value(latex_tokens_to_text(take_latex_argument(cell_reader)));
          take_latex_argument(cell_reader);
          cell_reader.tokens = take_latex_argument(cell_reader);
          cell_reader.pos = 0;
          cell_reader.pending.reset();
        } else {
          break;
        }
      }
      // A covered cell keeps its place in the row, so later cells stay in their columns, but its
      // own content is not read.
      cell.continuation = column < pending_spans.size() && pending_spans[column] != 0;
      if (r.depth < kLatexMaxNesting && !cell.continuation) {
        parse_latex_blocks(cell_reader, std::nullopt);
        finish_latex_flow(cell_reader);
        cell.blocks = std::move(cell_reader.blocks);
      }
      const std::uint32_t span = effective_colspan(cell.colspan);
      if (pending_spans.size() < column + span) pending_spans.resize(column + span, 0);
      if (!cell.continuation && cell.rowspan >= 2)
        for (std::size_t k = column; k < column + span; ++k) pending_spans[k] = cell.rowspan;
      // A continuation counts as content, so a row consisting of covered cells survives.
      any_content = any_content || !cell.blocks.empty() || cell.continuation;
      out_row.push_back(std::move(cell));
      column += span;
    }
    for (std::uint32_t& s : pending_spans)
      if (s > 0) --s;
    // Drops the lone empty cell left when just a \hline follows the last "\\"; a row of two or
    // more empty cells is kept.
    if (any_content || out_row.size() >= 2) table.rows.push_back(std::move(out_row));
  }
  std::size_t width = 0;
  for (const FlowRow& out_row : table.rows) {
    std::size_t sum = 0;
    for (const FlowCell& c : out_row) sum += effective_colspan(c.colspan);
    width = std::max(width, sum);
  }
  // Widths are used only if they match the widest row, spans included: two p columns fit rows that
  // add up to 2, not 3.
  if (spec_columns >= 1 && spec_columns == width && spec_columns <= kFlowMaxColspan) table.widths = std::move(*spec.widths);
  if (!table.rows.empty()) r.blocks.push_back(std::move(table));
}

}  // namespace tavix::formats
