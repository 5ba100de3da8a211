// The LaTeX writer: a document as one self-contained source text for the
// article class, through the flow model. Headings are unnumbered sections,
// lists itemize and enumerate (four levels at most), quotes and code their
// environments, tables a tabular of fixed-width columns with full rules,
// equations math from their linear text; pictures become bracketed
// captions. The packages the body needs (ulem, xcolor, multirow, amsmath)
// are declared after the body is written. Never fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/formats/flow_model.h"

namespace tavix::formats {

// The state of one conversion; a table cell gets a writer of its own whose
// package flags are ORed into its parent's.
struct LatexWriter {
  std::optional<std::size_t> title_paragraph;  // top-level block written as \maketitle
  std::string output;
  std::uint32_t depth = 0;  // table nesting: 0 for the body
  bool uses_ulem = false;
  bool uses_xcolor = false;
  bool uses_multirow = false;
  bool uses_amsmath = false;
  bool in_table_cell = false;
};

inline constexpr float kLatexTableWidth = 345.0f;
inline constexpr std::uint32_t kLatexMaxCellDepth = 8;

std::string write_latex(const word::Document& document);
std::string write_latex_flow(const FlowDocument& flow);
void write_latex_blocks(LatexWriter& writer, const FlowBlocks& blocks);
std::string write_latex_inlines(LatexWriter& writer, const FlowInlines& inlines);
void write_latex_table(LatexWriter& parent, const FlowTable& table);

// Text-mode escaping, its state restarting at every call.
std::string escape_latex_text(std::string_view text);
// Escaping of a hyperref argument (a link target, an anchor name).
std::string escape_latex_argument(std::string_view text);
// A width or size rounded to hundredths, written in the fewest digits.
std::string latex_number(float value);
std::string latex_column_width_spec(float width);
std::string latex_column_spec(const std::vector<float>& widths);

}  // namespace tavix::formats
