// Envelopes and labels: an envelope page (a new document or the first
// section of this one) and a sheet of labels as a borderless table.
#include <algorithm>
#include <array>
#include <cmath>

#include "common/text/ascii.h"
#include "word/engine/detail/label_presets.h"
#include "word/engine/detail/mailings_commands.h"
#include "word/engine/detail/merge_fields.h"
#include "word/engine/envelopes.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

// Sizes are in points with the long side as the width: 684 by 297 is 9.5 by 4.125 inches.
struct EnvelopeSize {
  std::string_view name;
  float width;
  float height;
};

constexpr std::array<EnvelopeSize, 8> kEnvelopeSizes{{
    {"Envelope #10", 684, 297},
    {"Envelope #9", 639, 279},
    {"Envelope Monarch", 540, 279},
    {"Envelope DL", 623.6f, 311.8f},
    {"Envelope C4", 918.4f, 649.1f},
    {"Envelope C5", 649.1f, 459.2f},
    {"Envelope C6", 459.2f, 323.1f},
    {"Envelope B5", 708.7f, 498.9f},
}};

// Finds a size by its full name or by the part after "Envelope ", ignoring ASCII case, so "dl" and
// "Envelope DL" are the same. Each name in the table has to begin with that prefix, because it is
// cut off by length. The pointer refers to the constant table and stays valid.
const EnvelopeSize* find_envelope_size(std::string_view name) {
  constexpr std::string_view kPrefix = "Envelope ";
  for (const EnvelopeSize& e : kEnvelopeSizes)
    if (ascii::iequal(name, e.name) || ascii::iequal(name, e.name.substr(kPrefix.size()))) return &e;
  return nullptr;
}

Paragraph labels_paragraph(std::string_view text, const CharProps& props) {
  return Paragraph::with_style(Paragraph::from_text(text, props), "NoSpacing");
}

// A rows or cols argument: the preset's value unless a finite, non-negative
// number is given; then clamped to 1..most.
std::uint32_t labels_count(const JsonValue& args, std::string_view key, std::uint32_t preset, std::uint32_t most) {
  const std::uint64_t v = count_value(arg(args, key)).value_or(preset);
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(v, 1, most));
}

// "row" or "col" of the single label: a non-negative integer, else 1; 0 is 1.
std::uint32_t labels_single_index(const JsonValue& single, std::string_view key, std::uint32_t most) {
  const JsonValue& v = arg(single, key);
  std::uint64_t n = 1;
  // A JSON integer may be held as signed or unsigned, so both forms are read. A negative,
  // fractional or missing value leaves 1, and the clamp takes row 9 of a 5-row sheet to 5.
  if (v.is_number_unsigned()) n = v.get<std::uint64_t>();
  else if (v.is_number_integer() && v.get<std::int64_t>() >= 0) n = static_cast<std::uint64_t>(v.get<std::int64_t>());
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(n, 1, most));
}

}  // namespace

// Built once, on the first call, and kept for the life of the program, so the returned span stays
// valid. The order is that of the size table.
std::span<const std::string_view> envelope_size_names() {
  static const std::array<std::string_view, kEnvelopeSizes.size()> names = [] {
    std::array<std::string_view, kEnvelopeSizes.size()> out{};
    for (std::size_t i = 0; i < kEnvelopeSizes.size(); ++i) out[i] = kEnvelopeSizes[i].name;
    return out;
  }();
  return names;
}

CommandResult mailings_envelopes(Session& s, const JsonValue& args) {
  const MergeState& m = s.state().merge;
  std::string delivery;
  // A delivery string wins even when it is empty. Without one, the address of the record at the
  // current preview position is used, and the placeholder lines only when there are no records.
  if (const JsonValue& d = arg(args, "delivery"); d.is_string()) delivery = d.get<std::string>();
  else if (!m.records.empty()) delivery = address_block_text(m, m.current);
  else delivery = "Recipient Name\nStreet Address\nCity, ST 00000";
  const std::string ret = optional_text(args, "return").value_or("");

  float width = 0, height = 0;
  const auto w = arg_points(args, "width"), h = arg_points(args, "height");
  // A custom size needs both values; with just one of them the named size applies. Each side is
  // held to 144 to 1584 points (2 to 22 inches), and the longer becomes the width: 300 by 700
  // gives a page of 700 by 300.
  if (w && h) {
    const float a = std::clamp(*w, 144.0f, 1584.0f), b = std::clamp(*h, 144.0f, 1584.0f);
    width = std::max(a, b);
    height = std::min(a, b);
  } else {
    const std::string name(trim_unicode_space(optional_text(args, "size").value_or("Envelope #10")));
    const EnvelopeSize* size = find_envelope_size(name);
    if (!size) return std::unexpected(SessionError::bad_params("unknown envelope size `" + name + "`"));
    width = size->width;
    height = size->height;
  }

  // Starts from the section of a fresh document, so the envelope does not take over the page setup
  // of the open one.
  SectionProps section = Document().last_section;
  section.page_w = width;
  section.page_h = height;
  section.landscape = true;
  section.margin_top = section.margin_bottom = section.margin_left = section.margin_right = 22;
  section.header = section.footer = 36;
  section.gutter = 0;
  section.start = SectionStart::NextPage;

  std::vector<Paragraph> paras;
  std::size_t return_lines = 0;
  if (!ret.empty()) {
    CharProps small;
    small.size = 10;
    for (const std::string& line : mailings_text_lines(ret)) paras.push_back(labels_paragraph(line, small));
    return_lines = paras.size();
  }
  // The blank lines push the delivery address down the page. No return address gives 8, and 2
  // return lines give 6, so the delivery starts on the ninth line in both cases. From 6 return
  // lines on, the minimum of 3 applies and it starts lower. The test for 8 keeps the unsigned
  // subtraction from wrapping.
  const std::size_t blanks = ret.empty() ? 8 : std::max<std::size_t>(3, return_lines >= 8 ? 0 : 8 - return_lines);
  for (std::size_t i = 0; i < blanks; ++i) paras.push_back(labels_paragraph("", CharProps{}));
  for (const std::string& line : mailings_text_lines(delivery)) {
    Paragraph p = labels_paragraph(line, CharProps{});
    // The indent grows with the envelope: 0.42 of 684 points is about 287, counted from the left
    // margin.
    p.props.mut().indent_left = 0.42f * width;
    paras.push_back(std::move(p));
  }

  JsonValue out{{"width", static_cast<double>(width)}, {"height", static_cast<double>(height)}};
  if (arg_true(args, "add")) {
    // Section properties sit on the last paragraph of their section. Setting them here makes the
    // envelope the first section and leaves the page setup of the following text alone. There is a
    // last paragraph even for an empty delivery, since splitting a text gives at least one line.
    paras.back().section = section;
    BlockList front;
    for (Paragraph& p : paras) front.push_back(Block::shared(std::move(p)));
    s.state().document.body.insert(s.state().document.body.begin(), front.begin(), front.end());
    // The insertion moves every block of the body down, so the selection is set anew at the start,
    // on the envelope.
    s.state().selection = Selection::collapsed_at(s.state().document.story_start(StoryRef::body()));
    out["added"] = front.size();
    return out;
  }
  Document doc;
  // A new document has just this one section, so its properties go in `last_section` and not on a
  // paragraph.
  doc.last_section = section;
  doc.body.clear();
  for (Paragraph& p : paras) doc.body.push_back(Block::shared(std::move(p)));
  mailings_replace_document(s, std::move(doc));
  return out;
}

CommandResult mailings_labels(Session& s, const JsonValue& args) {
  const MergeState& m = s.state().merge;
  const LabelPreset* preset = label_preset("letter-3x10");
  // An unknown product is an error, while a missing one, or one that is not a string, keeps the
  // default sheet.
  if (const JsonValue& product = arg(args, "product"); product.is_string()) {
    preset = label_preset(product.get_ref<const std::string&>());
    if (!preset)
      return std::unexpected(
          SessionError::bad_params("unknown label product `" + product.get<std::string>() + "`"));
  }
  const std::uint32_t rows = labels_count(args, "rows", preset->rows, 40);
  const std::uint32_t cols = labels_count(args, "cols", preset->columns, 10);

  const JsonValue& single = arg(args, "single");
  // Any value other than null selects the single label, so an empty object means row 1, column 1.
  const bool single_mode = !single.is_null();
  std::uint32_t single_row = 1, single_col = 1;
  if (single_mode) {
    single_row = labels_single_index(single, "row", rows);
    single_col = labels_single_index(single, "col", cols);
  }
  const JsonValue& text_arg = arg(args, "text");
  // A single label rules out recipients. Otherwise an explicit `fromRecipients` decides, and
  // without it the records are used if there are some and no text was given.
  const bool from_recipients = !single_mode && arg_bool(args, "fromRecipients")
                                                   .value_or(!m.records.empty() && !text_arg.is_string());
  const std::string text = text_arg.is_string() ? text_arg.get<std::string>() : std::string("Name\nAddress\nCity, ST 00000");

  const bool letter = preset->paper == "Letter";
  const float page_w = letter ? 612.0f : 595.3f, page_h = letter ? 792.0f : 841.9f;
  // The pitch runs from the start of one label to the start of the next, so the gap is what
  // remains after the label itself. Labels that touch give 0, and the lower bound prevents a
  // negative track.
  const float gap_x = std::max(0.0f, preset->pitch_x - preset->width);
  const float gap_y = std::max(0.0f, preset->pitch_y - preset->height);

  SectionProps section = Document().last_section;
  section.page_w = page_w;
  section.page_h = page_h;
  section.margin_top = preset->top;
  section.margin_bottom = 0;
  section.margin_left = preset->left;
  // What is left of the page after the last label: three columns take up two pitches and one label
  // width. It is held at 0 when the columns fill or exceed the page.
  section.margin_right =
      std::max(0.0f, page_w - preset->left - preset->pitch_x * static_cast<float>(cols - 1) - preset->width);
  section.header = section.footer = 0;

  // Grid columns and rows: labels, with gap tracks between them only when the
  // gap is wider than half a point.
  std::vector<float> col_widths;
  std::vector<bool> label_col;
  // The flags run in step with the widths and tell labels from gaps. Three columns with a wide gap
  // give five tracks: label, gap, label, gap, label.
  for (std::uint32_t c = 0; c < cols; ++c) {
    if (c > 0 && gap_x > 0.5f) col_widths.push_back(gap_x), label_col.push_back(false);
    col_widths.push_back(preset->width), label_col.push_back(true);
  }
  std::vector<float> row_heights;
  std::vector<bool> label_row;
  for (std::uint32_t r = 0; r < rows; ++r) {
    if (r > 0 && gap_y > 0.5f) row_heights.push_back(gap_y), label_row.push_back(false);
    row_heights.push_back(preset->height), label_row.push_back(true);
  }
  float total = 0;
  for (float w : col_widths) total += w;
  Table table = Table::new_grid(static_cast<std::uint32_t>(row_heights.size()),
                                static_cast<std::uint32_t>(col_widths.size()), total);
  // Clearing the style and the borders makes the table invisible. The fixed layout and the
  // explicit grid hold the track widths whatever the text, so the labels stay in place on the
  // sheet.
  table.props.style.reset();
  table.props.borders = Borders{};
  table.props.fixed = true;
  table.grid = col_widths;

  std::size_t next_record = 0, filled = 0;
  std::uint32_t label_r = 0;
  for (std::size_t r = 0; r < row_heights.size(); ++r) {
    Row& row = table.rows[r];
    row.props.height = row_heights[r];
    // An exact height stops a long address from stretching its row and pushing the rows below off
    // their labels.
    row.props.height_rule = HeightRule::Exact;
    std::uint32_t label_c = 0;
    for (std::size_t c = 0; c < row.cells.size() && c < col_widths.size(); ++c) {
      Cell& cell = row.cells[c];
      cell.props.mut().width = col_widths[c];
      // Cells in gap tracks get their width and nothing else: no text, no record and no place in
      // the label count.
      if (!label_row[r] || !label_col[c]) continue;
      ++label_c;
      std::string label_text;
      if (single_mode) {
        // `label_c` has already been raised for this cell, while `label_r` is raised only after
        // the row, hence the + 1. Both skip gaps, so column 3 on a sheet with gap columns is the
        // cell at index 4.
        if (label_r + 1 == single_row && label_c == single_col) label_text = text;
      } else if (from_recipients) {
        // Records fill the sheet row by row, one for each label. When they run out the text stays
        // empty: 12 records on 30 labels leave 18 blank.
        if (next_record < m.records.size()) label_text = address_block_text(m, next_record++);
      } else {
        label_text = text;
      }
      if (!label_text.empty()) ++filled;
      cell.props.mut().valign = CellVAlign::Center;
      cell.blocks.clear();
      // An empty text still splits into one empty line, so the cell, cleared just above, ends up
      // with a paragraph.
      for (const std::string& line : mailings_text_lines(label_text)) {
        Paragraph p = labels_paragraph(line, CharProps{});
        p.props.mut().indent_left = 9;
        p.props.mut().align = Align::Left;
        cell.blocks.push_back(Block::shared(std::move(p)));
      }
    }
    if (label_row[r]) ++label_r;
  }

  Document doc;
  doc.last_section = section;
  doc.body.clear();
  doc.body.push_back(Block::shared(std::move(table)));
  // The document has to end in a paragraph, and the table alone would not give it one.
  doc.body.push_back(Block::shared(Paragraph()));
  mailings_replace_document(s, std::move(doc));
  // `labels` counts the places on the sheet, or 1 for a single label, while `filled` counts those
  // that received text.
  return JsonValue{{"labels", single_mode ? 1u : rows * cols}, {"filled", filled}, {"product", std::string(preset->name)}};
}

}  // namespace tavix::word
