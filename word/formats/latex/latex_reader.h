// The LaTeX reader: a source text into a document, through the flow model.
// It is no TeX engine: the text is cut once into tokens, and a recursive
// reader walks them, giving every command its meaning from fixed tables
// (formats, sectioning, lists, links, references, citations, symbols and
// accents); macros are never expanded, definitions are dropped, and an
// unknown command vanishes while the text of its arguments stays. Math
// becomes equations through their linear text, the tabular family tables.
//
// Bounds, checked before the work: a source above 32 MiB is refused with an
// error; groups, environments and nested readings stop nesting at 32 levels
// (deeper content is read as plain text); a table keeps 32,767 rows, column
// spans 1..63 and row spans 1..1000; a paragraph ends with at most 64
// bookmarks. Anything else never fails: malformed input still yields a
// document.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/formats/flow_model.h"

namespace tavix::formats {

inline constexpr std::size_t kLatexMaxBytes = 32u << 20;
inline constexpr std::uint32_t kLatexMaxNesting = 32;
inline constexpr std::size_t kLatexMaxTableRows = word::TABLE_MAX_ROWS;
inline constexpr std::size_t kLatexMaxParagraphBookmarks = 64;

struct LatexTok {
  enum class Kind : std::uint8_t {
    Command, BeginGroup, EndGroup, Text, ParBreak, AlignTab, Tilde, MathText, Verbatim, Verb, BeginEnv, EndEnv
  };
  Kind kind = Kind::Text;
  std::string text;  // command or environment name, text, math source
  bool display = false;
  friend bool operator==(const LatexTok&, const LatexTok&) = default;
};

// The reader's state: one per reading, one per nested reading (an argument
// reduced to text, a table cell). `format`, `block_kind`, `block_level` and
// `alignment` are saved by groups and environments and restored on exit.
struct LatexReader {
  FlowBlocks blocks;
  FlowParagraph paragraph;
  std::vector<bool> list_kinds;  // one per open list: true numbered
  std::array<std::string, 6> properties;  // title, author, then unused
  FlowFormat format;
  std::optional<std::string> pending;
  std::span<const LatexTok> tokens;
  std::size_t pos = 0;
  std::uint32_t depth = 0;
  bool page_break_pending = false;
  FlowParagraphKind block_kind = FlowParagraphKind::Normal;
  std::uint8_t block_level = 0;
  std::optional<word::Align> alignment;
  std::uint8_t section_shift = 0;
};

// The whole import; the only error is a source above 32 MiB.
std::expected<word::Document, std::string> read_latex(std::string_view bytes);
FlowDocument read_latex_flow(std::string_view text);
std::vector<LatexTok> tokenize_latex(std::string_view text);

// --- the reader's operations (shared by blocks, tables and commands)
void parse_latex_blocks(LatexReader& r, std::optional<std::string_view> end_name);
void parse_latex_environment(LatexReader& r, std::string_view name);
void read_latex_table(LatexReader& r, std::string_view name);
void handle_latex_command(LatexReader& r, std::string_view name);
std::span<const LatexTok> take_latex_argument(LatexReader& r);
std::string latex_argument_source(LatexReader& r);
std::optional<std::string> take_latex_optional_argument(LatexReader& r);
std::string latex_argument_plain_text(LatexReader& r);
std::string latex_tokens_to_text(std::span<const LatexTok> tokens);
void append_latex_text(LatexReader& r, std::string_view text);
void end_latex_paragraph(LatexReader& r);
void push_latex_bookmark(LatexReader& r, std::string_view name);
void flush_pending_latex_text(LatexReader& r);
void finish_latex_flow(LatexReader& r);
// Reads `tokens` in place of the reader's own, one level deeper, and puts
// the reader's tokens and position back.
void parse_latex_tokens_nested(LatexReader& r, std::span<const LatexTok> tokens);

// --- tables and value parsers
std::optional<std::string_view> latex_text_symbol(std::string_view name);
std::string latex_text_ligatures(std::string_view text);
std::optional<float> latex_font_size_command(std::string_view name);
// A length in points, valid when finite and 0 < value < 10000.
std::optional<float> parse_latex_length(std::string_view text);
// The length when valid, else the trimmed text as a plain number.
std::optional<float> latex_size_or_number(std::optional<float> length, std::string_view text);
std::optional<Rgb> parse_latex_color(std::optional<std::string_view> model, std::string_view spec);
struct LatexColumnSpec {
  std::uint64_t count = 0;
  std::optional<std::vector<float>> widths;  // points, one per column
};
LatexColumnSpec parse_latex_column_spec(std::u32string_view chars, std::uint32_t depth);
// The precomposed character of a listed (base, mark) pair.
std::optional<char32_t> latex_accent_composition(char32_t base, char32_t mark);

}  // namespace tavix::formats
