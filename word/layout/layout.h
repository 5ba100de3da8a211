// Paragraph layout: one paragraph of the document model, at one width,
// beside the floating objects it wraps around, becomes a `ParaLayout` of
// shaped clusters set in lines.
//
// The road of a paragraph through `layout_paragraph`:
//   resolve properties -> embedding levels -> clusters run by run (font
//   choice, style runs, shaping) -> break opportunities -> hyphenation
//   points -> `build_lines` -> the finished, immutable `ParaLayout`.
//
// Conventions: lengths are f32 points, y grows downwards from the
// paragraph's top, x from the left edge of the available width. Offsets are
// byte offsets into the paragraph's UTF-8 text, where every inline object
// stands as one U+FFFC. Nothing here reports an error: missing fonts, styles
// and objects fall back to defaults, and every loop is bounded (a line is
// refilled at most 50 times, a paragraph ends with its 200,001st line).
//
// `layout_paragraph` keeps no cache and has no side effect; callers share
// the result (`SharedParaLayout`) and memoize it by their own key. It runs
// on the caller's thread and takes no lock of its own beyond the font
// database's caches.
#pragma once

#include "word/doc/document.h"
#include "word/doc/para.h"
#include "word/doc/resolved_props.h"
#include "word/proof/language.h"
#include "word/proof/proof.h"
#include "word/layout/fields.h"
#include "word/layout/math_layout.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace tavix::word::fonts {
class FontFace;
}

namespace tavix::word::layout {

using fonts::FontFace;

// ---- records of a laid-out paragraph ----

enum class ClusterKind : std::uint8_t { Text, Space, Tab, LineBreak, PageBreak, ColumnBreak, Object, Marker };

enum class LineEnd : std::uint8_t { Wrapped, LineBreak, PageBreak, ColumnBreak, ParagraphEnd };

struct Glyph {
  std::uint32_t gid = 0;
  float dx = 0;  // from the start of the glyph's cluster
  float dy = 0;
  friend bool operator==(const Glyph&, const Glyph&) = default;
};

// One unit that line building places as a whole. A paragraph holds one
// per character, so the fields are ordered to pack into 48 bytes.
struct Cluster {
  std::uint64_t start = 0, end = 0;
  float adv = 0;
  std::uint32_t style = 0;
  std::uint32_t g0 = 0, g1 = 0;  // glyphs [g0, g1)
  float obj_h = 0;  // above the baseline (objects)
  float obj_d = 0;  // below the baseline (objects)
  std::uint32_t object = 0;  // kind Object: index in the paragraph's object list
  ClusterKind kind = ClusterKind::Text;
  bool break_after = false;
  bool dot = false;  // the single character "." or ","
  friend bool operator==(const Cluster&, const Cluster&) = default;
};
static_assert(sizeof(Cluster) <= 48);

// The font of a group of clusters: the face that draws them and the
// metrics at their size.
struct StyleRun {
  const FontFace* face = nullptr;  // pinned for the life of the process
  float size = 11;
  bool synth_bold = false;
  bool synth_italic = false;
  std::shared_ptr<const ResolvedChar> rc;
  float ascent = 0;   // positive
  float descent = 0;  // positive
  float shift = 0;    // positive raises
};

struct HyphenGlyph {
  std::uint32_t style = 0;
  std::uint32_t gid = 0;
  float adv = 0;
  friend bool operator==(const HyphenGlyph&, const HyphenGlyph&) = default;
};

struct VisCl {
  float x = 0, w = 0;
  std::uint8_t level = 0;
  friend bool operator==(const VisCl&, const VisCl&) = default;
};

// One line, or one segment of a row split by a floating object.
struct Line {
  float top = 0, height = 0, baseline = 0;
  float text_asc = 0, text_desc = 0;
  std::uint64_t c0 = 0, c1 = 0;  // clusters [c0, c1)
  std::vector<float> xs;          // x of each cluster, then the end x
  std::vector<std::pair<std::uint64_t, TabLeader>> leaders;
  LineEnd end = LineEnd::Wrapped;
  std::uint64_t start = 0, stop = 0;  // bytes of the line's text
  float left = 0, right = 0;
  std::optional<HyphenGlyph> hyphen;
  bool beside = false;
  std::vector<VisCl> vis;  // reordered lines only, one per cluster
  bool rtl = false;
};

// What the text shows where it is not the paragraph text at that place
// (field results, note marks): the shaped text and, per glyph, the bytes of
// that text it shows.
struct AtomicText {
  std::string text;
  std::uint64_t cluster = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> sources;
};

enum class LevelSuffix : std::uint8_t { Tab, Space, Nothing };
enum class LabelAlign : std::uint8_t { Left, Center, Right };

// The list label that pagination builds from the numbering.
struct LabelInput {
  std::string text;
  CharProps props;
  float indent_left = 0;
  float hanging = 0;
  std::optional<float> tab;
  LevelSuffix suffix = LevelSuffix::Tab;
  LabelAlign align = LabelAlign::Left;
  std::uint8_t format = 0;  // 9: bullet
};

struct LabelRun {
  std::string text;  // as displayed
  std::uint64_t g0 = 0, g1 = 0;  // the label's glyphs [g0, g1)
  std::uint32_t style = 0;
};

// The laid-out label of a list paragraph.
struct Label {
  std::string text;
  float ascent = 0;
  std::uint32_t style = 0;
  std::vector<Glyph> glyphs;  // dx from the label's start
  std::vector<LabelRun> runs;
  float x = 0;  // written by line building
  float width = 0;
};

// ---- floating objects ----

struct ExclusionContour {
  std::vector<std::pair<float, float>> points;  // relative to the exclusion's top left
  std::uint64_t fingerprint = 0;
  float side_distance = 0;
  float top_distance = 0;
  float bottom_distance = 0;
  bool through = false;
};

enum class WrapSide : std::uint8_t { BothSides, Left, Right, Largest };

struct Exclusion {
  float top = 0, bottom = 0, left = 0, right = 0;
  bool top_bottom = false;
  std::shared_ptr<const ExclusionContour> contour;
  WrapSide side = WrapSide::BothSides;
};

// The intervals (left, right) that a contour covers within a band given
// relative to its exclusion's top; relative to the exclusion's left edge.
std::vector<std::pair<float, float>> contour_band_intervals(const ExclusionContour& contour, float band_top,
                                                            float band_bottom);
std::vector<Exclusion> mirror_exclusions(const std::vector<Exclusion>& exclusions, float width);
float nearest_exclusion_bottom(const std::vector<Exclusion>& exclusions, float y, float band_height, float row_left,
                               float row_right, float start);

// The convex outline of the opaque cells of an RGBA picture, in fractions
// of the grid (columns x rows cells of `cell` pixels from the crop box's
// top left, sampled every `stride` pixels); none when nothing or everything
// is opaque, or fewer than 3 vertices remain.
std::optional<std::vector<std::pair<float, float>>> alpha_contour(std::uint32_t columns, std::uint32_t rows,
                                                                  std::uint32_t left, std::uint32_t top,
                                                                  std::uint32_t right, std::uint32_t bottom,
                                                                  std::uint32_t cell, std::uint32_t stride,
                                                                  std::uint32_t width, std::uint32_t height,
                                                                  std::span<const std::uint8_t> rgba);

// The points of a contour (fractions of the object's box) on the page:
// each box point turned about the centre; at most `limit` of them.
std::vector<std::pair<float, float>> contour_points_to_page(const std::vector<std::pair<float, float>>& points,
                                                            std::size_t limit, float x, float y, float w, float h,
                                                            float cx, float cy, const Rotation& rotation);
// The points whose coordinates are both finite, at most `limit` of them.
std::vector<std::pair<float, float>> finite_polygon_points(const std::vector<std::pair<float, float>>& points,
                                                           std::size_t limit);
struct ExclusionBox {
  float x = 0, y = 0, width = 0, height = 0;
  std::shared_ptr<const ExclusionContour> contour;
};
// The exclusion of a floating object wrapped tight or through, from its
// placed box, its placement and its outline; none when the outline has too
// few usable points (the object then wraps by its box).
std::optional<ExclusionBox> exclusion_contour_from_wrap(float x, float y, float w, float h, const Float& placement,
                                                        const std::vector<std::pair<float, float>>& outline);

// ---- the section's document grid ----

struct DocGridMetrics {
  std::uint32_t line_grid = 0;
  float line_pitch = 0;
  std::uint32_t char_grid = 0;
  float char_pitch = 0;
  float default_size = 0;
  std::uint8_t snap_to_chars = 0;
  friend bool operator==(const DocGridMetrics&, const DocGridMetrics&) = default;
};
DocGridMetrics document_grid_metrics(const StyleSheet& styles, const SectionProps& section);

// ---- input and result of paragraph layout ----

// Hyphenation points of one word: character counts from the word's start
// after which it may be broken. Without one the proofing library's
// hyphenation (minimum word 5, 2 characters before and after, capitals
// allowed) supplies them.
using Hyphenator = std::function<std::vector<std::uint32_t>(std::string_view word, proof::ProofLanguage language)>;

// The view's proofing options: byte 0 is 2 when no proofing is wanted,
// otherwise its bit 0 asks for grammar; bytes 1 to 3 ignore words in
// capitals, words with digits and internet addresses.
using ProofingOptions = std::array<std::uint8_t, 4>;

// What a table style gives the paragraphs of a cell, by the regions the
// cell lies in: laid over the document defaults, under the paragraph's
// style and its own properties.
struct CellParagraphFormat {
  ParaProps para;
  CharProps chr;
  std::uint64_t key = 0;  // tells the formats of one style sheet apart; never 0
};

struct ParaLayoutContext {
  const Document* document = nullptr;  // none: the built-in style sheet and default settings
  std::shared_ptr<const CellParagraphFormat> cell_format;  // none: not in a cell of a styled table
  std::optional<LabelInput> label;
  std::optional<float> line_spacing_override;
  DocGridMetrics grid;
  std::vector<Exclusion> exclusions;
  std::vector<std::pair<std::uint64_t, float>> object_heights;
  bool in_table = false;
  float width = 0;
  bool hide_deleted = false;
  bool hide_moved = false;
  bool show_hidden = false;
  bool show_field_codes = false;
  bool fit_objects = false;
  std::uint8_t numeral_mode = 0;  // 0 arabic, 1 hindi, 2 context, 3 system
  Hyphenator hyphenate;
  std::optional<ProofingOptions> proofing;  // absent: no spelling or grammar marks
  // Issues whose kind has bit 0 clear are left out within these bytes.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> exempt_range;
  std::uint32_t equation_counter = 0;  // numbered equation rows before the paragraph
  // The page the paragraph is laid out for; none: fields show their stored results.
  std::shared_ptr<const FieldPageContext> fields;
  // The numbers of the note references (none: each shows the number 1).
  std::shared_ptr<const NoteNumberTable> notes;
};

// The small text over the base text of a ruby object: its glyphs with x
// from the start of the base's cluster.
struct RubyLayout {
  struct RubyGlyph {
    std::uint32_t style = 0, gid = 0;
    float x = 0, dy = 0;
    friend bool operator==(const RubyGlyph&, const RubyGlyph&) = default;
  };
  std::uint64_t cluster = 0;  // the base's cluster
  std::vector<RubyGlyph> glyphs;
  std::string text;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;  // per glyph: its cluster's bytes of `text`
  float raise = 0;  // of the ruby baseline above the base's ascent
};

// A character drawn inside a shape: the shape's box from its cluster's
// start and above the baseline.
struct Enclosed {
  float x = 0, top = 0, w = 0, h = 0, stroke = 0;
  std::uint8_t kind = 2;  // 2 circle, 3 square, 4 triangle, 6 diamond
  friend bool operator==(const Enclosed&, const Enclosed&) = default;
};

struct ParaLayout {
  ResolvedPara rp;
  std::vector<StyleRun> styles;
  std::vector<Glyph> glyphs;
  std::vector<Cluster> clusters;
  std::vector<Line> lines;
  std::optional<Label> label;
  float height = 0;
  std::uint64_t text_len = 0;
  bool has_page_fields = false;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> notes;
  std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint8_t>> issues;
  struct DropCap {
    std::uint64_t clusters = 0;
    std::uint8_t lines = 0;
    float indent = 0;
  };
  std::optional<DropCap> drop_cap;
  std::vector<std::uint32_t> hyph_after;
  std::vector<std::uint8_t> bidi_levels;
  float drop_cap_w = 0;
  std::vector<std::pair<std::uint64_t, std::uint8_t>> displays;
  struct PositionalTab {
    std::uint64_t cluster = 0;
    std::uint8_t relative_to = 0, alignment = 0, leader = 0;
  };
  std::vector<PositionalTab> ptabs;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> left_out;
  std::vector<AtomicText> shown;
  std::vector<std::pair<std::uint64_t, float>> auto_space;
  std::vector<RubyLayout> rubies;
  std::vector<std::pair<std::uint64_t, Enclosed>> enclosures;
  // The equations: object index and layout (its Object cluster carries the index).
  std::vector<std::pair<std::uint64_t, SharedEquationLayout>> maths;
};
using SharedParaLayout = std::shared_ptr<const ParaLayout>;

ParaLayout layout_paragraph(const Paragraph& paragraph, const ParaLayoutContext& context);

// Sets the clusters of `layout` in lines (replacing its lines, writing its
// height and its label's x). `mark_style` indexes `layout.styles`.
void build_lines(ParaLayout& layout, const ParaLayoutContext& context, std::uint32_t mark_style);

// ---- proofing inputs ----

// One per run, in run order; the language is None when the run has no
// language or one that proofing does not know.
struct LanguageSpan {
  std::uint64_t start = 0, end = 0;
  proof::ProofLanguage language = proof::ProofLanguage::None;
  bool skip = false;  // hidden, marked not to be proofed, or part of a link
  friend bool operator==(const LanguageSpan&, const LanguageSpan&) = default;
};
std::vector<LanguageSpan> paragraph_language_spans(const Document& doc, const Paragraph& paragraph);
bool paragraph_is_numbered(const Document& doc, const Paragraph& paragraph);

// The paragraph text with tracked deletions and object characters turned
// into bytes 0x01 of the same length, so issue offsets are text offsets.
std::string proof_text(const Paragraph& paragraph);
// The spelling and grammar issues of one paragraph: none for an empty or
// all-blank paragraph or one over 100,000 bytes; issues that touch a
// skipped span are left out.
std::vector<proof::ProofIssue> proof_paragraph(const Paragraph& paragraph, const std::vector<LanguageSpan>& spans,
                                               const proof::ProofOptions& options, bool grammar, bool numbered);
// The options record and grammar flag of the view's proofing bytes; none
// when no proofing is wanted.
std::optional<std::pair<proof::ProofOptions, bool>> proofing_request(const std::optional<ProofingOptions>& bytes);

// ---- bidirectional text ----

// One level per byte, or empty when nothing needs reordering.
std::vector<std::uint8_t> bidi_levels(std::string_view text, bool rtl);
// The logical index of the item shown k-th.
std::vector<std::uint64_t> reorder_line_levels(const std::vector<std::uint8_t>& levels);

// ---- break opportunities ----

bool kinsoku_allows_break(std::string_view text, std::size_t offset);
bool is_slash_word_start(std::string_view text, std::size_t offset);
std::vector<std::uint64_t> soft_hyphen_break_offsets(std::string_view text, std::uint64_t base);
std::vector<std::uint32_t> break_candidate_clusters(const std::vector<Cluster>& clusters, std::uint32_t first,
                                                    const std::vector<std::uint64_t>& sorted_offsets);
void push_display_char(const ResolvedChar& rc, char32_t c, std::string& out);
// The text with `caps` (every letter) or `small_caps` (lower-case letters)
// upper-cased, each character to the first character of its full
// upper-case mapping. The painting form leaves a character whose mapping
// has another UTF-8 length unchanged, so byte offsets stay valid.
void caps_text_for_layout(std::string_view text, bool caps, bool small_caps, std::string& out);
void caps_text_for_paint(std::string_view text, bool caps, bool small_caps, std::string& out);
// The offsets of `text` after which a line may end (sorted, unique).
std::vector<std::uint64_t> break_opportunities(std::string_view text, bool kinsoku, bool word_wrap);

// ---- caret and selection geometry ----

float line_end_x(const Line& line);
std::pair<float, float> line_end_mark_box(const Line& line);
std::vector<std::pair<float, float>> cluster_range_spans(const Line& line, std::uint64_t from, std::uint64_t to);
std::optional<float> line_text_end_x(const ParaLayout& layout, std::uint64_t line);
std::vector<std::uint64_t> line_caret_offsets(const ParaLayout& layout, std::uint64_t line);
std::optional<float> caret_x_in_line(const ParaLayout& layout, std::uint64_t line, std::uint64_t offset);
std::vector<std::pair<float, float>> selection_spans_in_line(const ParaLayout& layout, std::uint64_t line,
                                                             std::uint64_t from, std::uint64_t to);
std::uint64_t offset_at_x_in_line(const ParaLayout& layout, std::uint64_t line, float x);

// ---- limits ----
inline constexpr std::size_t MAX_LINES = 200'000;
inline constexpr int MAX_ROW_MOVES = 50;

}  // namespace tavix::word::layout
