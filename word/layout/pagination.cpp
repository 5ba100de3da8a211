// The pagination driver: sections, pages, columns, body paragraphs with
// their keeps, widows and footnotes, tables across pages, column
// balancing, endnotes, headers and footers.
//
// The passes, in order (`Paginator::run`):
//   note references and collapsible paragraphs in reading order
//   -> sections (`section_loop`): read the sections -> the reuse plan
//      (which pages of the previous pagination may be taken over) -> per
//      section: enter it, resume there or open its first page, flow its
//      blocks (`place_range`: paragraphs by `flow_paragraph`, tables by
//      `place_table`), balance its columns, its endnotes -> the document's
//      end (`finish_flow`)
//   -> the flow views' page height, turned sections rotated
//   -> headers and footers of every page (`headers_and_footers`)
//   -> the body index, comment balloons, the memo for the next pagination
//      (`finish_record`).
// A paragraph's own passes are listed above `flow_paragraph`.
#include "word/doc/wrap.h"
#include "word/layout/detail/balloons.h"
#include "word/layout/detail/pagination.h"
#include "word/layout/detail/text_box_content.h"
#include "word/layout/collections.h"
#include "word/layout/fingerprint.h"
#include "word/layout/notes.h"
#include "word/layout/outline.h"
#include "word/layout/text_boxes.h"
#include "word/geom/finite.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>

namespace tavix::word::layout {
namespace {

using namespace detail;

constexpr float kUnboundedHeight = 8.5070587e37f;
constexpr float kUnboundedBottom = 4.2535293e37f;
constexpr float kNoFooter = std::numeric_limits<float>::max();

float text_width(const SectionProps& s) { return std::max(finite_or(s.page_w - s.margin_left - s.margin_right - s.gutter), 18.0f); }

bool is_footnote(const Document& doc, std::uint32_t id) {
  auto it = doc.parts.find(id);
  return it != doc.parts.end() && it->second.kind == PartKind::footnote;
}

// The state of the page flow; copied whole for a balancing checkpoint, so
// the pages themselves live apart from it.
struct Pass {
  std::vector<std::pair<float, float>> columns;
  std::size_t col = 0;
  float y = 0, col_top = 0, col_bottom = 0, body_bottom = 0, max_prev_cols = 0, lowest = 0;
  std::uint32_t page_number = 0;
  bool restart_pending = false;
  std::uint32_t restart_value = 1;
  const SectionProps* sect = nullptr;
  const SectionProps* page_sect = nullptr;  // the section of the open page
  std::uint64_t section_index = 0;
  std::size_t first_body_item = 0;
  std::vector<LaidOutNote> notes, carry;
  std::array<std::optional<Separator>, 3> seps;
  bool endnotes_separated = false;  // the separator above the endnotes being placed stands
  bool unbounded = false;
  bool beneath_setting = false, beneath_page = false;
  std::optional<PrevParagraph> prev;
  bool after_page_break = false;
  bool next_section_new_page = false;
  float body_top = 0, first_body_top = 0;
  float footer_limit = kNoFooter, first_footer_limit = kNoFooter;
  bool section_first_page = false;  // the next page opened is its section's first
  std::vector<PageExclusion> exclusions;
  std::vector<Rect> float_tables;  // positioned tables of the page, grown by their distances
  bool trial = false;
  std::uint64_t trial_page = 0;
  float trial_h = 0;
  std::vector<std::uint64_t> block_starts;
  PageVAlign valign = PageVAlign::Top;
  std::uint32_t line_counter = 0;  // lines counted for line numbers
};

// The flow before a stretch of blocks, to lay it out again from there: the
// pass without its pages, how far the pages went (their count, the last
// page's items and the items put at its front since it was opened), and
// what of the layout context the stretch advances.
struct PassCheckpoint {
  Pass pass;
  std::size_t pages = 0;
  std::size_t items = 0;
  std::uint64_t front = 0;
  ListCounters counters;
  std::uint32_t page_number = 0;  // the page-number value of page fields
  std::uint64_t work = 0;         // the context's work counter
};

// One column-balancing trial: the section's blocks [first, end) laid out
// again from the checkpoint, its columns starting at columns_top on the
// trial page; pages the trial opens start their body at body_top.
struct TrialRequest {
  const PassCheckpoint* checkpoint = nullptr;
  std::uint64_t first = 0, end = 0;
  std::uint64_t trial_page = 0;
  float columns_top = 0;
  float body_top = 0;
};

struct Sections {
  std::vector<SectionProps> props;          // as laid out
  std::vector<std::uint32_t> last_block;    // inclusive
  std::vector<HeaderSet> headers, footers;  // after inheritance
  // The turned frame of each section whose text runs down or up.
  std::vector<std::optional<SectionProps>> turned;
  bool any_turned = false;
};

struct Floats {
  std::vector<LayoutBlock> behind, front;
};

// The flow where a page met its first block boundary: the next block to
// place and the state before it. The pass holds no section pointers; their
// section indices stand beside it.
struct PageCheckpoint {
  std::uint64_t block = 0;
  std::size_t page_section = 0;
  PassCheckpoint cp;
  std::size_t endnotes_done = 0;
  bool valid = true;  // the page's items before cp.items stayed as they were
};

}  // namespace

namespace {

// The thin black line of note separators and column separators.
Border thin_rule() {
  Border line;
  line.width = 0.5f;
  line.color = Rgb{0, 0, 0};
  return line;
}

}  // namespace

Separator detail::layout_note_separator(Context& ctx, const BlockList& blocks, float width) {
  PlacedBlocks pb = place_blocks(ctx, StoryRef::of_part(0xffffffffu), blocks, {}, width, false, 0);
  Separator out{std::move(pb.blocks), pb.height};
  // A separator mark takes its room in the line; the rule across that room
  // is what the page shows of it.
  std::vector<LayoutBlock> rules;
  for (const LayoutBlock& b : out.items) {
    const LinesItem* li = b.as<LinesItem>();
    if (!li || li->path.size() != 1 || li->turn != 0 || !li->para || li->path[0] >= blocks.size()) continue;
    const Paragraph* p = blocks[li->path[0]]->para();
    const ParaLayout& L = *li->para;
    if (!p || li->l0 >= L.lines.size()) continue;
    const float t0 = L.lines[li->l0].top;
    for (std::uint64_t i = li->l0; i < li->l1 && i < L.lines.size(); ++i) {
      const Line& line = L.lines[i];
      for (std::uint64_t c = line.c0; c < line.c1 && c < L.clusters.size(); ++c) {
        const Cluster& cl = L.clusters[c];
        if (cl.kind != ClusterKind::Object || cl.object >= p->objects.size()) continue;
        const auto* mark = p->objects[cl.object].as<InlineObject::Opaque>();
        if (!mark || mark->format != "docx" ||
            (mark->xml != "<w:r><w:separator/></w:r>" && mark->xml != "<w:r><w:continuationSeparator/></w:r>"))
          continue;
        const std::size_t k = c - line.c0;
        const float x0 = li->x + (k < line.xs.size() ? line.xs[k] : line.left);
        const float y = li->y + (line.top - t0) + line.height / 2;
        rules.push_back(RuleItem{x0, y, x0 + cl.adv, y, thin_rule()});
      }
    }
  }
  for (auto& r : rules) out.items.push_back(std::move(r));
  return out;
}

namespace detail {

// What one pagination leaves for the next.
struct PaginationMemo {
  BlockList body;
  PartMap parts;
  Settings settings;
  std::vector<SectionProps> sections;
  std::vector<std::uint32_t> last_block;
  std::vector<std::pair<std::uint32_t, std::uint64_t>> endnotes;
  std::vector<std::uint32_t> footnotes;
  std::optional<NoteSeparators> footnote_separators, endnote_separators;
  bool equations = false;  // numbered equations, whose numbers run through the document
  std::uint8_t view_mode = 0;
  float view_width = 0, view_height = 0;
  std::optional<float> reading_line_spacing;
  bool show_hidden = false, hide_deletions = false, hide_moves = false, hide_markup = false;
  bool check_spelling = false, show_field_codes = false;
  std::uint8_t revision_balloons = 0, numeral_mode = 0;
  std::optional<LayoutFocus> focus;
  // What note references and property fields showed: a change shows on
  // pages the edit did not reach.
  std::uint64_t note_numbers = 0;
  std::string title, author, file_name;
  std::vector<PageCheckpoint> checkpoints;
  std::vector<LayoutPage> pages;
  std::vector<std::uint64_t> front;
  // The list counters where the flow ended, which headers and footers are
  // laid out with (a list may go on from the body into them).
  ListCounters flow_end_counters;
  bool headers_laid = false;  // headers and footers were laid out with them
};

}  // namespace detail

namespace {

class Paginator {
public:
  Paginator(Context& ctx, const Document& doc) : ctx_(ctx), doc_(doc) {}
  // `old`: the memo of the previous pagination, which this one may take
  // pages from (and empties); `record`: the memo this one fills.
  DocumentLayout run(PaginationMemo* old, PaginationMemo* record);

private:
  Context& ctx_;
  const Document& doc_;
  Pass ps_;
  std::vector<LayoutPage> pages_;
  std::vector<std::uint64_t> front_;
  Sections sections_;
  std::vector<std::pair<std::uint32_t, std::uint64_t>> endnotes_;  // part id, section index
  std::size_t endnotes_done_ = 0;
  std::vector<std::uint32_t> footnotes_;  // footnote references in reading order
  std::uint64_t balance_trials_ = 0;

  // reuse of the previous pagination's pages
  PaginationMemo* old_ = nullptr;
  PaginationMemo* record_ = nullptr;
  std::optional<std::size_t> resume_;  // the old checkpoint the flow resumes from
  std::uint64_t changed_end_ = 0;      // blocks from here on are the old ones, moved by shift_
  std::int64_t shift_ = 0;
  bool converged_ = false;
  bool no_checkpoints_ = false;  // a balanced section is being laid out
  // A one-off layout into an empty cache lays the plain paragraphs of each
  // section out ahead on the cores.
  bool ahead_ = ctx_.options.paragraphs_ahead && ctx_.cache.layouts.empty();
  std::size_t checkpoint_page_ = std::numeric_limits<std::size_t>::max();
  StoryRef flow_story_ = StoryRef::body();  // the story whose blocks open pages
  bool reusable(const PaginationMemo& old, const Sections& sections) const;
  void plan_reuse();
  void page_checkpoint(std::uint64_t block);
  bool same_flow(const PageCheckpoint& a, const PageCheckpoint& b) const;
  // The first block of an old page after the edit: a body block moves with
  // the blocks the edit inserted or removed, a note's block stays.
  std::uint64_t moved_block(const LayoutPage& old_page) const {
    return old_page.first_story.is_body() ? std::uint64_t(std::int64_t(old_page.first_block) + shift_)
                                          : old_page.first_block;
  }
  void take_over(std::size_t k);
  void finish_record(const DocumentLayout& out);

  bool at_top() const { return ps_.y <= ps_.col_top + 0.01f; }
  float col_x() const {
    const SectionProps& s = *ps_.sect;
    const float cx = ps_.col < ps_.columns.size() ? ps_.columns[ps_.col].first : 0;
    return s.margin_left + s.gutter + cx;
  }
  float col_w() const {
    return ps_.col < ps_.columns.size() ? std::max(ps_.columns[ps_.col].second, 1.0f) : text_width(*ps_.sect);
  }

  // notes
  float sep_height(bool continued) const {
    const auto& s = ps_.seps[continued ? 1 : 0];
    return s ? s->height : 12.0f;
  }
  float note_area_height() const {
    if (ps_.notes.empty()) return 0;
    float h = sep_height(ps_.notes.front().continued);
    for (const auto& n : ps_.notes) h += n.height;
    return h;
  }
  const LaidOutNote* footnote(std::uint32_t id);
  static std::vector<float> note_break_candidates(const LaidOutNote& note);
  static std::pair<LaidOutNote, LaidOutNote> split_note(const LaidOutNote& note, float c);
  bool note_on_page(std::uint32_t id, const std::vector<LaidOutNote>& pending) const;
  float body_content_bottom() const;
  void place_page_footnotes();

  // pages
  void apply_vertical_alignment();
  static std::vector<LayoutBlock> page_border_items(const SectionProps& s);
  void start_new_page(std::uint64_t first_block, bool finish_previous = true);
  void number_lines(std::vector<LayoutBlock>& out, const ParaLayout& L, std::uint64_t start, std::uint64_t end,
                    float frag_top);
  void next_column_or_page(std::uint64_t block);
  void reset_trial_limit() {
    ps_.col_bottom = ps_.body_bottom - note_area_height();
    if (ps_.trial && pages_.size() - 1 == ps_.trial_page)
      ps_.col_bottom = std::min(ps_.col_bottom, ps_.col_top + ps_.trial_h);
  }

  // floating objects
  std::vector<Exclusion> exclusions_at(float para_y) const;
  Rect float_rect(const Float& f, float w, float h, float para_y, std::optional<float> char_x = std::nullopt) const;
  Floats place_floats(const Paragraph& p, StoryRef story, const IndexPath& path, float para_y,
                      const ParaLayout* laid = nullptr);

  // paragraphs
  float keep_chain_height(const BlockList& blocks, std::uint64_t index, std::uint64_t depth, float width);
  void place_body_paragraph(StoryRef story, const BlockList& blocks, const IndexPath& path, const Paragraph& p,
                            std::uint64_t block);
  void flow_paragraph(StoryRef story, const BlockList& blocks, const IndexPath& path, const Paragraph& p,
                      std::uint64_t block);
  // One paragraph on its way down the columns: the layout in force and
  // what it was made with (see flow_paragraph for the passes).
  struct ParagraphFlow {
    ParagraphFlow(const Paragraph& p, StoryRef s, const IndexPath& at) : source(p), story(s), path(at), para(&p) {}
    ParagraphFlow(const ParagraphFlow&) = delete;  // `para` may point into `fitted`
    ParagraphFlow& operator=(const ParagraphFlow&) = delete;
    const Paragraph& source;
    StoryRef story;
    const IndexPath& path;
    std::optional<LabelInput> label;
    bool numbered = false;
    SharedParaLayout L;
    Floats floats;
    // An inline object taller than an empty column is scaled down to fit
    // it: `para` is then the fitted copy.
    std::optional<Paragraph> fitted;
    const Paragraph* para;
    float first_width = 0;
    bool fields = false;      // any field, which may show the page
    bool page_field = false;  // a PAGE field
    std::uint32_t laid_page = 0;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> page_marks;
    int page_field_attempts = 0;
    int exclusion_attempts = 0;
    std::vector<Exclusion> made_with;  // the obstacles the layout in force was made with
    NoteRefs note_refs;                // of the layout in force, text boxes included
  };
  // Where a fragment of a paragraph stops, and why.
  struct FragmentEnd {
    std::uint64_t end;
    enum Kind { Overflow, PageBreak, ColumnBreak } kind;
  };
  void space_before_paragraph(const ResolvedPara& rp, bool numbered, StoryRef story, std::uint64_t block);
  void keep_paragraph_together(const BlockList& blocks, std::uint64_t block, const ResolvedPara& rp, float height);
  void prepare_flow(ParagraphFlow& f);
  FragmentEnd fit_fragment(const ParagraphFlow& f, std::uint64_t start, float frag_top, bool top, float space_after,
                           std::vector<LaidOutNote>& pending);
  void relayout_page_fields(ParagraphFlow& f, std::uint64_t& end);
  void relayout_around_obstacles(ParagraphFlow& f, std::uint64_t& start);
  void page_for_objects();
  void place_page_objects(const std::vector<CellPageObject>& objects);
  void place_text_frame(StoryRef story, const IndexPath& path, const Paragraph& p,
                        const std::optional<LabelInput>& label, SharedParaLayout L);
  void commit(StoryRef story, const BlockList& blocks, const IndexPath& path, const Paragraph& p,
              const SharedParaLayout& L, std::uint64_t start, std::uint64_t end, float frag_top,
              const NoteRefs& note_refs, std::vector<LaidOutNote>& pending, Floats& floats);
  void join_borders(StoryRef story, const BlockList& blocks, const IndexPath& path, const Paragraph& p,
                    std::vector<LayoutBlock>& fragment);

  // tables
  void place_table(StoryRef story, const IndexPath& path, const Table& t, std::uint64_t block);
  float floating_table_x(const TableFloat& f, float width, float lead) const;
  bool place_floating_table(const Table& t, const TableLayout& tl, std::uint64_t block);

  // sections
  void section_loop();
  bool is_flow_view() const {
    const std::uint32_t view = ctx_.options.view_mode;
    return view == 1 || view == 2 || view == 4;
  }
  void read_sections();
  const SectionProps* enter_section(std::size_t si, const SectionProps& props);
  void resume_section(const SectionProps& props);
  std::uint64_t resume_from_ = 0;  // the block a resumed flow goes on from
  void section_notes_and_margins(std::size_t si, const SectionProps& props);
  void open_section(const SectionProps& props, const SectionProps* previous, std::uint64_t first);
  bool flow_section(std::size_t si, const SectionProps& props, std::uint64_t first, std::uint64_t last);
  void finish_flow();
  void place_endnotes(std::uint64_t upto_section, bool all);
  void place_endnote_separator();
  void headers_and_footers();
  float header_extent(std::size_t si, const SectionProps& s, std::optional<std::uint32_t> id, bool footer);
  // The width a header or footer part's percentage tables are sized
  // against when the part comes from an earlier section of another text
  // width; none when it is the section's own.
  std::optional<float> inherited_width(std::size_t si, std::uint32_t id) const;
  std::optional<std::uint32_t> page_story(bool footer, bool first, std::uint32_t number) const;
  PlacedBlocks nested_story(std::uint32_t id, const SectionProps& s, std::uint32_t number, const PageFrame* frame);
  void header_footer_obstacles(bool first);
  // The obstacles the header and footer of a page leave for its body, by
  // section, page number and first page of its section.
  using PageKey = std::tuple<std::uint64_t, std::uint32_t, bool>;
  std::map<PageKey, std::vector<PageExclusion>> footer_obstacles_;
  std::map<PageKey, std::vector<Rect>> header_rects_;
  ListCounters flow_end_counters_;  // for the record
  bool headers_laid_ = false;
  void balance(const PassCheckpoint& cp, std::uint64_t first, std::uint64_t end);
  void restore(const PassCheckpoint& cp);
  PassCheckpoint take_pass_checkpoint() const;
  bool try_column_height(const TrialRequest& request, float height);
  void place_range(std::uint64_t first, std::uint64_t end);

  // The outline view: each body block's level and hidden flag, computed
  // once for the layout, and the shown paragraphs stacked with their
  // markers.
  struct OutlineBlocks {
    std::vector<std::uint8_t> levels, hidden;
    std::vector<std::uint8_t> steps;  // indent steps of 21.6 pt
  };
  std::optional<OutlineBlocks> outline_;
  void prepare_outline();
  void place_outline_paragraph(const IndexPath& path, const Paragraph& p, std::uint64_t block);
};

// ---- notes ----

const LaidOutNote* Paginator::footnote(std::uint32_t id) {
  if (!is_footnote(doc_, id)) return nullptr;
  const float w = text_width(*ps_.sect);
  const auto key = std::pair{id, std::bit_cast<std::uint32_t>(w)};
  auto it = ctx_.notes.find(key);
  if (it == ctx_.notes.end()) {
    PlacedBlocks pb = place_blocks(ctx_, StoryRef::of_part(id), doc_.parts.at(id).blocks, {}, w, false, 0);
    it = ctx_.notes.emplace(key, LaidOutNote{std::move(pb.blocks), id, pb.height, false, std::move(pb.page_objects)}).first;
  }
  return &it->second;
}

// A note may be cut below a line of its own top-level paragraphs, never
// through anything else it holds (tables, pictures, nested content).
std::vector<float> Paginator::note_break_candidates(const LaidOutNote& note) {
  const auto keep = item_extents_except_part_text(note.items, note.id);
  std::vector<float> bottoms;
  float largest_top = -std::numeric_limits<float>::infinity();
  for (const auto& b : note.items) {
    const auto* l = b.as<LinesItem>();
    if (!l || !l->para || l->turn != 0 || l->story.kind != 1 || l->story.part != note.id || l->path.size() != 1 ||
        l->l0 >= l->para->lines.size())
      continue;
    const auto& lines = l->para->lines;
    for (std::uint64_t i = l->l0; i < l->l1 && i < lines.size(); ++i) {
      const float top = l->y + lines[i].top - lines[l->l0].top;
      largest_top = std::max(largest_top, top);
      bottoms.push_back(top + lines[i].height);
    }
  }
  std::vector<float> out;
  for (const float b : bottoms) {
    if (!(b > 0.01f) || !(b <= largest_top + 0.01f)) continue;
    const bool inside = std::any_of(keep.begin(), keep.end(),
                                    [b](const auto& k) { return k.first < b - 0.01f && b + 0.01f < k.second; });
    if (!inside) out.push_back(b);
  }
  sort_positions(out);
  std::vector<float> kept;
  for (const float b : out)
    if (kept.empty() || b - kept.back() > 0.01f) kept.push_back(b);
  return kept;
}

std::pair<LaidOutNote, LaidOutNote> Paginator::split_note(const LaidOutNote& note, float c) {
  LaidOutNote head{{}, note.id, c, note.continued, note.page_objects}, tail{{}, note.id, std::max(note.height - c, 0.0f), true, {}};
  for (const auto& b : note.items) {
    if (const auto* l = b.as<LinesItem>(); l && l->para && l->turn == 0 && l->l0 < l->para->lines.size()) {
      const auto& lines = l->para->lines;
      std::uint64_t k = l->l0;
      const float t0 = lines[l->l0].top;
      while (k < l->l1 && l->y + lines[k].top - t0 + lines[k].height <= c + 0.01f) ++k;
      if (k > l->l0) {
        LinesItem h = *l;
        h.l1 = k;
        head.items.push_back(h);
      }
      if (k < l->l1) {
        LinesItem t = *l;
        t.l0 = k;
        t.y = l->y + lines[k].top - t0 - c;
        tail.items.push_back(t);
      }
      continue;
    }
    if (block_vertical_extent(b).first + 0.01f < c) {
      head.items.push_back(b);
    } else {
      LayoutBlock t = b;
      translate_block(t, 0, -c);
      tail.items.push_back(std::move(t));
    }
  }
  return {std::move(head), std::move(tail)};
}

bool Paginator::note_on_page(std::uint32_t id, const std::vector<LaidOutNote>& pending) const {
  for (const auto& n : ps_.notes)
    if (n.id == id) return true;
  for (const auto& n : ps_.carry)
    if (n.id == id) return true;
  for (const auto& n : pending)
    if (n.id == id) return true;
  return false;
}

float Paginator::body_content_bottom() const {
  float bottom = ps_.col_top;
  if (pages_.empty()) return bottom;
  const auto& items = pages_.back().items;
  for (std::size_t i = std::min(ps_.first_body_item, items.size()); i < items.size(); ++i) {
    const auto& b = items[i];
    const auto* l = b.as<LinesItem>();
    const auto* c = b.as<CellItem>();
    if ((l && l->story.is_body()) || (c && c->story.is_body())) bottom = std::max(bottom, block_vertical_extent(b).second);
  }
  return bottom;
}

void Paginator::place_page_footnotes() {
  if (ps_.notes.empty() || pages_.empty()) return;
  const float total = note_area_height();
  const SectionProps& s = ps_.page_sect ? *ps_.page_sect : *ps_.sect;
  const float x = s.margin_left + s.gutter;
  const float content = body_content_bottom();
  const float eff = std::max(ps_.col_bottom, content);
  const float room = ps_.body_bottom - eff + 0.01f;
  float top = total <= room ? ps_.body_bottom - total : eff;
  if (total <= room && ps_.beneath_page) top = std::min(ps_.body_bottom - total, content);
  std::vector<LaidOutNote> notes = std::move(ps_.notes);
  ps_.notes.clear();
  const bool continued = notes.front().continued;
  float y = top + sep_height(continued);
  std::vector<std::pair<LaidOutNote, float>> placed;
  bool cut = false;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    LaidOutNote& n = notes[i];
    if (total <= room || ps_.body_bottom - y + 0.01f >= n.height) {
      const float h = n.height;
      placed.emplace_back(std::move(n), y);
      y += h;
      continue;
    }
    const auto cands = note_break_candidates(n);
    const float notice = ps_.seps[2] ? ps_.seps[2]->height : 0;
    const float space = ps_.body_bottom - y;
    std::optional<float> c;
    for (float v : cands)
      if (v <= space - notice + 0.01f) c = v;
    if (!c && placed.empty() && !cands.empty()) c = cands.front();
    if (c) {
      auto [head, tail] = split_note(n, *c);
      const float h = head.height;
      placed.emplace_back(std::move(head), y);
      y += h;
      ps_.carry.push_back(std::move(tail));
      cut = true;
    } else if (placed.empty()) {
      const float h = n.height;
      placed.emplace_back(std::move(n), y);
      y += h;
    } else {
      ps_.carry.push_back(std::move(n));
    }
    for (std::size_t k = i + 1; k < notes.size(); ++k) ps_.carry.push_back(std::move(notes[k]));
    break;
  }
  auto& items = pages_.back().items;
  const auto& slot = ps_.seps[continued ? 1 : 0];
  if (slot) {
    append_shifted_items(items, slot->items, x, top);
  } else {
    const float len = continued ? text_width(s) : 144.0f;
    items.push_back(RuleItem{x, top + 6, x + len, top + 6, thin_rule()});
  }
  for (auto& [n, ny] : placed) {
    for (auto& b : n.items) {
      translate_block(b, x, ny);
      items.push_back(std::move(b));
    }
    place_page_objects(n.page_objects);
  }
  if (cut && ps_.seps[2]) append_shifted_items(items, ps_.seps[2]->items, x, y);
}

// ---- pages ----

void Paginator::apply_vertical_alignment() {
  if (ps_.unbounded || pages_.empty() || ps_.valign == PageVAlign::Top) return;
  auto& items = pages_.back().items;
  // Measured below the lowest content: an earlier column may reach lower
  // than the cursor of the last one.
  const float free = ps_.body_bottom - note_area_height() - std::max(ps_.y, ps_.lowest);
  if (ps_.valign == PageVAlign::Justify) {
    if (ps_.columns.size() > 1 || !(free > 0) || !std::isfinite(free)) return;
    const std::uint64_t f = front_.empty() ? 0 : front_.back();
    const std::uint64_t body_end = items.size() > f ? items.size() - f : 0;
    std::vector<std::uint64_t> s = offsets_strictly_between(ps_.block_starts, ps_.first_body_item, body_end);
    std::sort(s.begin(), s.end());
    s.erase(std::unique(s.begin(), s.end()), s.end());
    if (s.empty()) return;
    for (std::size_t i = ps_.first_body_item + f; i < items.size(); ++i) {
      const std::size_t k = std::size_t(std::upper_bound(s.begin(), s.end(), i - f) - s.begin());
      if (k) translate_block(items[i], 0, float(k) * free / float(s.size()));
    }
    return;
  }
  const float factor = ps_.valign == PageVAlign::Bottom ? 1.0f : 0.5f;
  const float d = factor * std::max(free, 0.0f);
  if (!(d > 0) || !std::isfinite(d)) return;
  for (std::size_t i = ps_.first_body_item; i < items.size(); ++i) translate_block(items[i], 0, d);
}

std::vector<LayoutBlock> Paginator::page_border_items(const SectionProps& s) {
  std::vector<LayoutBlock> out;
  if (!s.page_borders) return out;
  const Borders& b = *s.page_borders;
  const auto styled = [](const std::optional<Border>& x) { return x && x->style != BorderStyle::None; };
  const float top = styled(b.top) ? b.top->space : 24;
  const float left = styled(b.left) ? b.left->space : 24;
  const float bottom = s.page_h - (styled(b.bottom) ? b.bottom->space : 24);
  const float right = s.page_w - (styled(b.right) ? b.right->space : 24);
  // A border in automatic colour draws in the automatic (black) colour, as
  // paragraph and cell borders do.
  const auto drawn = [&](const std::optional<Border>& x) { return styled(x) && x->width > 0; };
  if (drawn(b.top)) out.push_back(RuleItem{left, top, right, top, *b.top});
  if (drawn(b.bottom)) out.push_back(RuleItem{left, bottom, right, bottom, *b.bottom});
  if (drawn(b.left)) out.push_back(RuleItem{left, top, left, bottom, *b.left});
  if (drawn(b.right)) out.push_back(RuleItem{right, top, right, bottom, *b.right});
  return out;
}

void Paginator::start_new_page(std::uint64_t first_block, bool finish_previous) {
  if (!pages_.empty() && finish_previous) {
    apply_vertical_alignment();
    place_page_footnotes();
  }
  ++ctx_.work;
  const SectionProps& s = *ps_.sect;
  ps_.beneath_page = ps_.beneath_setting;
  ps_.exclusions.clear();
  ps_.float_tables.clear();
  if (ps_.restart_pending) {
    ps_.page_number = ps_.restart_value;
    ps_.restart_pending = false;
  } else if (ps_.page_number < std::numeric_limits<std::uint32_t>::max()) {
    ++ps_.page_number;
  }
  const bool first = ps_.section_first_page;
  ps_.section_first_page = false;
  if (s.line_numbers && (s.line_numbers->restart == LineNumberRestart::Page ||
                         (first && s.line_numbers->restart == LineNumberRestart::Section)))
    ps_.line_counter = 0;
  const float body_top = first ? ps_.first_body_top : ps_.body_top;
  const float footer_limit = first ? ps_.first_footer_limit : ps_.footer_limit;
  const float H = ps_.unbounded ? kUnboundedHeight : s.page_h;
  const float B = std::min(s.page_h - std::abs(s.margin_bottom), std::max(footer_limit, body_top + 36));
  LayoutPage page;
  if (!ps_.unbounded) {
    page.items = page_border_items(s);
    const auto cols = s.column_boxes();
    if (s.columns.separator && cols.size() > 1)
      for (std::size_t i = 0; i + 1 < cols.size(); ++i) {
        const auto& a = cols[i].first < cols[i + 1].first ? cols[i] : cols[i + 1];
        const float lo = a.first, hi = std::max(cols[i].first, cols[i + 1].first);
        const float x = s.margin_left + s.gutter + (lo + a.second + hi) / 2;
        page.items.push_back(RuleItem{x, body_top, x, B, thin_rule()});
      }
  }
  page.section_index = ps_.section_index;
  ps_.page_sect = &s;
  page.body = make_rect(s.margin_left + s.gutter, body_top, text_width(s), std::max(finite_or(B - body_top), 36.0f));
  page.first_block = first_block;
  page.first_story = flow_story_;
  page.width = std::max(finite_or(s.page_w), 0.0f);
  page.height = std::max(finite_or(H), 0.0f);
  page.number = ps_.page_number;
  ps_.first_body_item = page.items.size();
  pages_.push_back(std::move(page));
  header_footer_obstacles(first);
  front_.push_back(0);
  ps_.block_starts.clear();
  ps_.valign = s.valign;
  ps_.columns = s.column_boxes();
  ps_.col = 0;
  ps_.col_top = ps_.y = body_top;
  ps_.body_bottom = ps_.col_bottom = ps_.unbounded ? kUnboundedBottom : B;
  if (!ps_.unbounded && !ps_.carry.empty()) {
    ps_.notes = std::move(ps_.carry);
    ps_.carry.clear();
  }
  ps_.max_prev_cols = ps_.lowest = body_top;
  reset_trial_limit();
}

void Paginator::next_column_or_page(std::uint64_t block) {
  if (ps_.col + 1 < ps_.columns.size()) {
    ps_.max_prev_cols = std::max(ps_.max_prev_cols, ps_.y);
    ++ps_.col;
    ps_.y = ps_.col_top;
  } else {
    start_new_page(block);
  }
}

// ---- floating objects ----

}  // namespace

std::vector<Exclusion> exclusions_from_objects(const std::vector<WrapObject>& objects, float origin_x, float origin_y) {
  std::vector<Exclusion> out;
  for (const auto& o : objects) {
    Exclusion x;
    x.top = o.rect.y - origin_y;
    x.bottom = o.rect.y + o.rect.height - origin_y;
    x.left = o.rect.x - origin_x;
    x.right = o.rect.x + o.rect.width - origin_x;
    x.top_bottom = o.top_bottom;
    x.side = o.side;
    x.contour = o.contour;
    if (x.bottom > 0) out.push_back(std::move(x));
  }
  return out;
}

namespace {

// The obstacles of the page that reach into the column below `para_y`.
std::vector<Exclusion> Paginator::exclusions_at(float para_y) const {
  const float left = col_x(), w = col_w();
  std::vector<WrapObject> near;
  for (const auto& e : ps_.exclusions)
    if (e.rect.x < left + w && e.rect.x + e.rect.width > left) near.push_back(e);
  return exclusions_from_objects(near, left, para_y);
}

// Across, an object placed against its anchor character measures from the
// page x where that character stands (`char_x`), as a column of no width.
Rect Paginator::float_rect(const Float& f, float w, float h, float para_y, std::optional<float> char_x) const {
  if (f.h_rel == RelativeFrom::Character && char_x) {
    Float at = f;
    at.h_rel = RelativeFrom::Column;
    return float_object_rect(at, w, h, *ps_.sect, *char_x, 0, para_y);
  }
  return float_object_rect(f, w, h, *ps_.sect, col_x(), col_w(), para_y);
}

// Where the paragraph's object `k` stands in the lines of `L`, across from
// the layout's origin; none when no line holds it.
std::optional<float> object_line_x(const ParaLayout& L, std::size_t k) {
  for (const Line& line : L.lines)
    for (std::uint64_t c = line.c0; c < line.c1 && c < L.clusters.size(); ++c)
      if (L.clusters[c].kind == ClusterKind::Object && L.clusters[c].object == k) {
        const std::uint64_t i = c - line.c0;
        return finite_or(i < line.xs.size() ? line.xs[i] : line.left);
      }
  return std::nullopt;
}

// The floating objects of a paragraph, placed before its text: their
// exclusions join the page's, their blocks (and the text of their text
// boxes) wait for the first fragment. An object placed against its
// character takes that character's place in `laid`, the paragraph as the
// page's other floats wrap it.
Floats Paginator::place_floats(const Paragraph& p, StoryRef story, const IndexPath& path, float para_y,
                               const ParaLayout* laid) {
  Floats out;
  if (p.objects.empty()) return out;
  page_for_objects();
  const auto offs = p.object_offsets();
  for (std::size_t k = 0; k < p.objects.size(); ++k) {
    const InlineObject& o = p.objects[k];
    const Float* f = o.float_anchor();
    if (!f || f->wrap == WrapKind::Inline || f->hidden || !drawable(o)) continue;
    const std::uint64_t off = k < offs.size() ? offs[k] : 0;
    if (!ctx_.options.show_hidden && p.char_props_at(off).hidden.value_or(false)) continue;
    const auto [w, h] = anchored_object_size(ctx_, o);
    std::optional<float> char_x;
    if (f->h_rel == RelativeFrom::Character && laid)
      if (const auto x = object_line_x(*laid, k)) char_x = col_x() + *x;
    const Rect r = float_rect(*f, w, h, para_y, char_x);
    auto blocks = object_blocks(o, r, story, path, off);
    auto& into = f->wrap == WrapKind::BehindText ? out.behind : out.front;
    for (auto& b : blocks) into.push_back(std::move(b));
    out.front.push_back(
        ObjectItem{path, story, record_text_box(ctx_, o), f->rotation(), r, off, {col_x(), para_y}, f->wrap});
    text_box_blocks(ctx_, o, r, 0, into);
    if (auto e = object_exclusion(ctx_, o, *f, r)) ps_.exclusions.push_back(std::move(*e));
  }
  return out;
}

// A copy of the paragraph whose inline objects are scaled down, keeping
// their shape, so that no line of `L` holding one is taller than `limit`;
// none when every line holding an object fits. The copy has a revision of
// its own, so the cache keeps both layouts apart.
std::optional<Paragraph> fit_tall_objects(const Paragraph& p, const ParaLayout& L, float limit) {
  if (p.objects.empty() || !(limit > 0)) return std::nullopt;
  std::vector<float> scale(p.objects.size(), 1.0f);
  bool any = false;
  for (const Line& line : L.lines) {
    if (!(line.height > limit + 0.01f)) continue;
    float tallest = 0;
    for (std::uint64_t c = line.c0; c < line.c1 && c < L.clusters.size(); ++c)
      if (L.clusters[c].kind == ClusterKind::Object && L.clusters[c].object < p.objects.size())
        tallest = std::max(tallest, L.clusters[c].obj_h + L.clusters[c].obj_d);
    if (!(tallest > 0)) continue;
    const float target = std::max(limit - (line.height - tallest), 1.0f);
    for (std::uint64_t c = line.c0; c < line.c1 && c < L.clusters.size(); ++c) {
      const Cluster& cl = L.clusters[c];
      const float h = cl.obj_h + cl.obj_d;
      if (cl.kind != ClusterKind::Object || cl.object >= p.objects.size() || !(h > target)) continue;
      scale[cl.object] = std::min(scale[cl.object], target / h);
      any = true;
    }
  }
  if (!any) return std::nullopt;
  Paragraph out = p;
  for (std::size_t k = 0; k < out.objects.size(); ++k) {
    if (scale[k] >= 1.0f) continue;
    std::visit(
        [&](auto& v) {
          if constexpr (requires { v.w; v.h; v.float_; }) {
            const float w = std::clamp(finite_or(v.w, 1), 1.0f, 4000.0f), h = std::clamp(finite_or(v.h, 1), 1.0f, 4000.0f);
            v.w = std::max(w * scale[k], 1.0f);
            v.h = std::max(h * scale[k], 1.0f);
          }
        },
        out.objects[k].v);
  }
  out.rev = (std::uint64_t(1) << 63) | ((p.rev * 0x9E3779B97F4A7C15ull) ^ std::bit_cast<std::uint32_t>(limit));
  return out;
}

// ---- paragraphs ----

float Paginator::keep_chain_height(const BlockList& blocks, std::uint64_t index, std::uint64_t depth, float width) {
  if (index + 1 >= blocks.size()) return 0;
  const Paragraph* p = blocks[index + 1]->para();
  if (!p) return 24;
  ListCounters saved = ctx_.counters;
  auto label = paragraph_label(ctx_, *p);
  ctx_.counters = std::move(saved);
  auto L = layout_paragraph_cached(ctx_, *p, label, {}, width, false);
  const auto& rp = L->rp;
  const float sb = finite_or(rp.space_before), sa = finite_or(rp.space_after), h = L->height;
  if (depth <= MAX_KEEP_CHAIN_DEPTH && rp.keep_next)
    return sb + h + sa + keep_chain_height(blocks, index + 1, depth + 1, width);
  if (rp.keep_lines) return sb + h;
  if (rp.widow_control && L->lines.size() >= 2) return sb + (L->lines[1].top + L->lines[1].height - L->lines[0].top);
  return sb + (L->lines.empty() ? 0 : L->lines[0].height);
}

void Paginator::place_body_paragraph(StoryRef story, const BlockList& blocks, const IndexPath& path,
                                     const Paragraph& p, std::uint64_t block) {
  const bool collapsible =
      story.is_body() && std::binary_search(ctx_.collapsible.begin(), ctx_.collapsible.end(), block);
  const std::size_t page_before = pages_.size();
  const float y_before = ps_.y;
  const bool top_before = at_top();
  flow_paragraph(story, blocks, path, p, block);
  if (collapsible && !top_before && pages_.size() == page_before) ps_.y = y_before;
}

// A paragraph flows down the columns in these passes:
//   lay out at the column width -> (a text frame is placed whole) ->
//   page break before and space before -> keeps -> prepare the layout at
//   the cursor (floats, exclusions, tall objects) -> for each fragment:
//   fit lines (with their footnotes) -> widows and orphans -> commit ->
//   break to the next column or page -> lay out again for page fields ->
//   space after.
void Paginator::flow_paragraph(StoryRef story, const BlockList& blocks, const IndexPath& path, const Paragraph& p,
                               std::uint64_t block) {
  ParagraphFlow f{p, story, path};
  f.label = paragraph_label(ctx_, p);
  f.numbered = f.label.has_value();
  ctx_.page_numbers.page = ps_.page_number;
  f.L = layout_paragraph_cached(ctx_, p, f.label, {}, col_w(), false);
  const ResolvedPara& rp = f.L->rp;
  const std::string style = rp.style;
  if (!pages_.empty()) ps_.block_starts.push_back(pages_.back().items.size() - front_.back());
  if (rp.frame && !pages_.empty()) {
    place_text_frame(story, path, p, f.label, f.L);
    return;
  }
  space_before_paragraph(rp, f.numbered, story, block);
  keep_paragraph_together(blocks, block, rp, f.L->height);

  f.first_width = col_w();
  f.fields = std::any_of(p.objects.begin(), p.objects.end(),
                         [](const InlineObject& o) { return o.as<InlineObject::Field>() != nullptr; });
  f.page_field = has_page_number_field(p);
  f.laid_page = ps_.page_number;
  prepare_flow(f);

  std::uint64_t start = 0;
  std::vector<LaidOutNote> pending;
  int moves = 0;
  bool plain = false;  // laid out without the page's floats
  while (start < f.L->lines.size()) {
    if (start > 0) relayout_around_obstacles(f, start);
    const auto& lines = f.L->lines;
    const std::uint64_t n = lines.size();
    const float first_offset = start == 0 ? std::max(0.0f, lines[0].top) : 0.0f;
    const float frag_top = ps_.y + first_offset;
    const bool top = at_top();
    if (start == 0 && top && !plain && lines[0].top > 0.5f &&
        ps_.y + lines[0].top + lines[0].height > ps_.col_bottom + 0.01f) {
      // Floats of the page push even the first line off an empty column
      // (a float taller than the page): the text gives up wrapping here.
      plain = true;
      f.made_with.clear();
      f.L = layout_paragraph_cached(ctx_, *f.para, f.label, {}, col_w(), false);
      continue;
    }
    f.note_refs = note_refs_with_text_boxes(doc_, *f.L, *f.para);
    const FragmentEnd cut = fit_fragment(f, start, frag_top, top, rp.space_after, pending);
    std::uint64_t end = cut.end;
    if (cut.kind == FragmentEnd::Overflow) end = widow_orphan_end(start, end, n, rp.widow_control, top);
    if (end == start) {
      if (top || ++moves > 2 * MAX_RELAYOUTS) {
        end = start + 1;
      } else {
        next_column_or_page(block);
        pending.clear();
        if (start == 0) prepare_flow(f);
        continue;
      }
    }
    commit(story, blocks, path, *f.para, f.L, start, end, frag_top, f.note_refs, pending, f.floats);
    if (cut.kind == FragmentEnd::Overflow && end < n) next_column_or_page(block);
    else if (cut.kind == FragmentEnd::PageBreak) start_new_page(block);
    else if (cut.kind == FragmentEnd::ColumnBreak) next_column_or_page(block);
    if (f.page_field && end < n) relayout_page_fields(f, end);
    start = end;
  }
  const float after = ps_.after_page_break ? 0 : finite_or(rp.space_after);
  ps_.y += after;
  ps_.prev = PrevParagraph{style, after, rp.contextual_spacing, rp.after_auto, f.numbered};
}

// The page break before and the space before, collapsed with the space
// after of the paragraph above as the settings say.
void Paginator::space_before_paragraph(const ResolvedPara& rp, bool numbered, StoryRef story, std::uint64_t block) {
  const Settings& settings = doc_.settings;
  bool made_break = false;
  if (rp.page_break_before && !at_top() && !ps_.unbounded) {
    start_new_page(block);
    made_break = true;
  }
  const bool apb = ps_.after_page_break;
  ps_.after_page_break = false;
  std::optional<PrevParagraph> prev = std::move(ps_.prev);
  ps_.prev.reset();
  float s = finite_or(rp.space_before);
  if (at_top()) {
    if (apb) s = 0;
    else if (made_break && settings.compat_mode > 14) s = 0;
    else if (prev && !settings.sum_paragraph_spacing) s = std::max(s - std::max(prev->space_after, 0.0f), 0.0f);
  } else if (prev) {
    float pa = prev->space_after;
    bool skip_collapse = false;
    if (prev->style_id == rp.style) {
      if (prev->contextual) {
        ps_.y -= pa;
        s = std::max(s - pa, 0.0f);
        pa = 0;
      }
      if (rp.contextual_spacing) s = 0;
    }
    if (prev->numbered && numbered) {
      if (prev->after_auto) {
        ps_.y -= pa;
        pa = 0;
      }
      if (rp.before_auto) {
        s = 0;
        skip_collapse = true;
      }
    }
    if (!skip_collapse && s > 0 && pa > 0 && !settings.sum_paragraph_spacing) s = std::max(s - pa, 0.0f);
  }
  if (rp.before_auto && block == 0 && story.is_body()) s = 0;
  ps_.y += s;
}

// Keeps: the paragraph (and the chain kept with it) moves as a whole when
// a fresh column would hold it.
void Paginator::keep_paragraph_together(const BlockList& blocks, std::uint64_t block, const ResolvedPara& rp,
                                        float height) {
  if (ps_.unbounded) return;
  std::optional<float> need;
  // The paragraph kept with the next one holds its own space after too.
  const float kept = finite_or(rp.space_after);
  if (rp.keep_lines) need = height + (rp.keep_next ? kept + keep_chain_height(blocks, block, 0, col_w()) : 0);
  else if (rp.keep_next && ps_.y + height <= ps_.col_bottom + 0.01f)
    need = height + kept + keep_chain_height(blocks, block, 0, col_w());
  if (need && ps_.y + *need > ps_.col_bottom && !at_top()) {
    const float room = ps_.body_bottom - ps_.col_top - note_area_height();
    if (room >= *need) {
      next_column_or_page(block);
      ps_.y += std::min(finite_or(rp.space_before), 0.0f);
    }
  }
}

// The layout at the cursor: the column may differ, and the floats of the
// page and of this paragraph may wrap it.
void Paginator::prepare_flow(ParagraphFlow& f) {
  ctx_.page_numbers.page = f.laid_page = ps_.page_number;  // page fields show the page the text lands on
  f.page_marks.clear();
  // Objects placed against their character need the line that character
  // stands in first.
  SharedParaLayout laid;
  if (std::any_of(f.source.objects.begin(), f.source.objects.end(), [](const InlineObject& o) {
        const Float* a = o.float_anchor();
        return a && a->h_rel == RelativeFrom::Character;
      }))
    laid = layout_paragraph_cached(ctx_, *f.para, f.label, exclusions_at(ps_.y), col_w(), false);
  f.floats = place_floats(f.source, f.story, f.path, ps_.y, laid.get());
  // Without floats around it, at the same width and without fields that
  // may show the page, the layout made above holds.
  std::vector<Exclusion> around = exclusions_at(ps_.y);
  if (!around.empty() || col_w() != f.first_width || f.para != &f.source || f.fields)
    f.L = layout_paragraph_cached(ctx_, *f.para, f.label, around, col_w(), false);
  f.made_with = std::move(around);
  if (ps_.unbounded) return;
  // A body that a tall header leaves shorter than 36 points counts as 36,
  // as the page records it.
  const float limit = std::max(ps_.body_bottom - (at_top() ? ps_.col_top : ps_.body_top), 36.0f);
  for (int round = 0; round < 4; ++round) {
    auto smaller = fit_tall_objects(*f.para, *f.L, limit);
    if (!smaller) break;
    f.fitted = std::move(smaller);
    f.para = &*f.fitted;
    f.made_with = exclusions_at(ps_.y);
    f.L = layout_paragraph_cached(ctx_, *f.para, f.label, f.made_with, col_w(), false);
  }
}

// The lines from `start` that fit the column with their footnotes, and how
// the fragment ends.
Paginator::FragmentEnd Paginator::fit_fragment(const ParagraphFlow& f, std::uint64_t start, float frag_top, bool top,
                                               float space_after, std::vector<LaidOutNote>& pending) {
  const ParaLayout& L = *f.L;
  const auto& lines = L.lines;
  const std::uint64_t n = lines.size();
  const float top0 = lines[start].top;
  FragmentEnd out{start, FragmentEnd::Overflow};
  for (std::uint64_t i = start; i < n; ++i) {
    const Line& line = lines[i];
    std::vector<LaidOutNote> line_notes;
    if (!ps_.unbounded)
      for (const auto& [c, id] : f.note_refs)
        if (c >= line.c0 && c < line.c1 && !note_on_page(id, pending)) {
          bool dup = false;
          for (const auto& x : line_notes) dup |= x.id == id;
          if (dup) continue;
          if (const LaidOutNote* note = footnote(id)) line_notes.push_back(*note);
        }
    float limit = ps_.col_bottom;
    for (const auto& x : pending) limit -= x.height;
    if (ps_.notes.empty() && (!pending.empty() || !line_notes.empty())) limit -= sep_height(false);
    for (const auto& x : line_notes) limit -= x.height;
    limit += 0.01f;
    const float b = frag_top + line.top + line.height - top0;
    float r = 0;
    if (i + 1 == n && (!ps_.notes.empty() || !pending.empty() || !line_notes.empty()))
      r = std::max(finite_or(space_after), 0.0f);
    const bool over = !ps_.unbounded && b + r > limit;
    bool cont = false;
    if (over && !line_notes.empty()) {
      // The line stays when the first piece of its last note fits.
      const LaidOutNote& last = line_notes.back();
      const auto cands = note_break_candidates(last);
      const float first_piece = cands.empty() ? last.height : std::min(cands.front(), last.height);
      float sum = sep_height(!ps_.notes.empty() && ps_.notes.front().continued) + std::max(b, body_content_bottom());
      for (const auto& x : ps_.notes) sum += x.height;
      for (const auto& x : pending) sum += x.height;
      for (std::size_t k = 0; k + 1 < line_notes.size(); ++k) sum += line_notes[k].height;
      sum += first_piece + (ps_.seps[2] ? ps_.seps[2]->height : 0);
      cont = sum <= ps_.body_bottom + 0.01f;
    }
    if (i > start) {
      if (over && !cont) {
        out.end = i;
        break;
      }
    } else if (over && !cont && !top) {
      out.end = start;
      break;
    }
    for (auto& x : line_notes) pending.push_back(std::move(x));
    out.end = i + 1;
    if ((line.end == LineEnd::PageBreak || line.end == LineEnd::ColumnBreak) && !ps_.unbounded) {
      out.kind = line.end == LineEnd::PageBreak ? FragmentEnd::PageBreak : FragmentEnd::ColumnBreak;
      // A page break before an empty last line: the line stays here and
      // the break follows the paragraph.
      if (out.kind == FragmentEnd::PageBreak && i + 2 == n && lines[n - 1].stop <= lines[n - 1].start) {
        out.end = n;
        ps_.after_page_break = true;
      }
      break;
    }
    if (cont) break;
  }
  return out;
}

// A paragraph that goes on in another column or on another page wraps its
// lines from `start` around the obstacles there: those it was laid out
// with above the cut, the new place's below it. The new layout is taken
// when line `start` begins at the same byte and height (at most 64 times).
void Paginator::relayout_around_obstacles(ParagraphFlow& f, std::uint64_t& start) {
  if (ps_.unbounded || f.exclusion_attempts > 63) return;
  const float cut = f.L->lines[start].top;
  std::vector<Exclusion> combined =
      carry_exclusions_across_cut(f.made_with, exclusions_at(ps_.y - cut), cut, col_w());
  const auto same = [](const Exclusion& a, const Exclusion& b) {
    return a.top == b.top && a.bottom == b.bottom && a.left == b.left && a.right == b.right &&
           a.top_bottom == b.top_bottom && a.contour == b.contour && a.side == b.side;
  };
  if (std::equal(combined.begin(), combined.end(), f.made_with.begin(), f.made_with.end(), same)) return;
  ++f.exclusion_attempts;
  ctx_.page_marks = f.page_marks;
  SharedParaLayout again = layout_paragraph_cached(ctx_, *f.para, f.label, combined, col_w(), false);
  ctx_.page_marks.clear();
  const std::uint64_t at = f.L->lines[start].start;
  for (std::uint64_t k = 0; again && k < again->lines.size(); ++k)
    if (again->lines[k].start == at && std::abs(again->lines[k].top - cut) < 0.01f) {
      f.L = std::move(again);
      f.made_with = std::move(combined);
      start = k;
      return;
    }
}

// A PAGE field in a paragraph that runs onto later pages shows on each the
// page its part stands on: the paragraph is laid out again with the byte
// offset at which each later page begins (at most 64 times). Fields before
// the new page's first byte show the pages they were shown on, so the
// lines already placed stay as they are; `end` moves to the same line of
// the new layout.
void Paginator::relayout_page_fields(ParagraphFlow& f, std::uint64_t& end) {
  if (ps_.unbounded || f.page_field_attempts >= 64 ||
      (f.page_marks.empty() ? f.laid_page : f.page_marks.back().second) == ps_.page_number)
    return;
  const std::uint64_t at = f.L->lines[end].start;
  f.page_marks.emplace_back(at, ps_.page_number);
  ctx_.page_numbers.page = f.laid_page;
  ctx_.page_marks = f.page_marks;
  SharedParaLayout again = layout_paragraph_cached(ctx_, *f.para, f.label, f.made_with, col_w(), false);
  ctx_.page_marks.clear();
  ctx_.page_numbers.page = ps_.page_number;
  ++f.page_field_attempts;
  std::optional<std::uint64_t> same;
  for (std::uint64_t k = 0; again && k < again->lines.size() && !same; ++k)
    if (again->lines[k].start == at) same = k;
  if (same) {
    f.L = std::move(again);
    end = *same;
  } else {
    f.page_marks.pop_back();
  }
}

// The page the body's objects go on, in page coordinates: objects of the
// cells of their text boxes set against the page stand on it.
void Paginator::page_for_objects() {
  ctx_.page_section = pages_.empty() || ps_.unbounded ? nullptr : ps_.page_sect ? ps_.page_sect : ps_.sect;
  ctx_.page_number = pages_.empty() ? 0 : pages_.back().number;
  ctx_.page_x = ctx_.page_y = 0;
  ctx_.page_mirror = doc_.settings.mirror_margins;
}

// Objects of cells set against the page, on the current page; those behind
// the text go before the page's body items.
void Paginator::place_page_objects(const std::vector<CellPageObject>& objects) {
  if (objects.empty() || pages_.empty()) return;
  page_for_objects();
  auto& items = pages_.back().items;
  const std::size_t first = std::min(ps_.first_body_item, items.size());
  std::size_t at = first;
  place_cell_page_objects(ctx_, objects, {ps_.page_sect ? ps_.page_sect : ps_.sect, 0, 0, pages_.back().number,
                                          doc_.settings.mirror_margins}, items, &at);
  front_.back() += at - first;
}

// A paragraph with frame properties stands where its frame puts it on the
// page, whole, and takes no room in the flow: the text after it wraps round
// it. A paragraph right after one in a frame with the same properties goes
// on in that frame, below it.
void Paginator::place_text_frame(StoryRef story, const IndexPath& path, const Paragraph& p,
                                 const std::optional<LabelInput>& label, SharedParaLayout L) {
  const TextFrame& tf = *L->rp.frame;
  const float fw = frame_width(tf, *L);
  if (std::abs(fw - col_w()) > 0.01f) L = layout_paragraph_cached(ctx_, p, label, {}, fw, false);
  const float fh = frame_height(tf, L->height);
  const Float anchor = frame_as_float(tf);
  Rect r = float_rect(anchor, fw, fh, ps_.y);
  auto& page = pages_.back();
  if (!path.empty() && path.back() > 0) {
    IndexPath before = path;
    --before.back();
    for (std::size_t k = page.items.size(); k-- > ps_.first_body_item;) {
      const auto* l = page.items[k].as<LinesItem>();
      if (!l || !(l->story == story) || l->path != before) continue;
      if (l->para && l->para->rp.frame && *l->para->rp.frame == tf)
        r = make_rect(l->x, l->y + frame_height(tf, l->para->height), fw, fh);
      break;
    }
  }
  std::vector<LayoutBlock> blocks;
  page_for_objects();
  place_fragment(blocks, story, path, L, r.x, r.y, fw, 0, L->lines.size());
  if (!L->lines.empty()) inline_object_blocks(ctx_, blocks, p, *L, story, path, r.x, r.y, 0, L->lines.size());
  for (auto& b : blocks) page.items.push_back(std::move(b));
  if (auto e = box_exclusion(anchor, r)) ps_.exclusions.push_back(std::move(*e));
}

// Joins a fragment's border box to those of the paragraphs next to it that
// share it; the paragraph above counts as right above when its last piece is
// the latest text of the story in this column.
void Paginator::join_borders(StoryRef story, const BlockList& blocks, const IndexPath& path, const Paragraph& p,
                             std::vector<LayoutBlock>& fragment) {
  const std::uint32_t at = path.back();
  const auto neighbour = [&](std::size_t i) -> const Paragraph* {
    return i < blocks.size() && blocks[i] ? blocks[i]->para() : nullptr;
  };
  const ResolvedPara own = doc_.styles->resolved_para_props(*p.props, nullptr);
  const auto shares = [&](const Paragraph* q) {
    return q && same_border_box(own, doc_.styles->resolved_para_props(*q->props, nullptr));
  };
  const bool above = at > 0 && shares(neighbour(at - 1));
  const bool below = shares(neighbour(std::size_t(at) + 1));
  if (!above && !below) return;
  std::optional<float> above_bottom;
  if (above) {
    IndexPath before = path;
    --before.back();
    const auto& items = pages_.back().items;
    for (std::size_t k = items.size(); k-- > ps_.first_body_item;) {
      const auto* l = items[k].as<LinesItem>();
      if (!l || !(l->story == story) || l->path.size() != path.size()) continue;
      if (l->path == before && l->para && l->turn == 0 && l->l0 < l->l1 && l->l1 == l->para->lines.size() &&
          l->x == col_x()) {
        const auto& last = l->para->lines[l->l1 - 1];
        above_bottom = l->y + last.top + last.height - l->para->lines[l->l0].top;
      }
      break;
    }
  }
  join_fragment_borders(fragment, col_w(), above, below, above_bottom);
}

void Paginator::commit(StoryRef story, const BlockList& blocks, const IndexPath& path, const Paragraph& p,
                       const SharedParaLayout& L, std::uint64_t start, std::uint64_t end, float frag_top,
                       const NoteRefs& note_refs, std::vector<LaidOutNote>& pending, Floats& floats) {
  const auto& lines = L->lines;
  if (!pending.empty()) {
    const std::uint64_t end_cluster = lines[end - 1].c1;
    for (auto& note : pending) {
      bool in = false;
      for (const auto& [c, id] : note_refs) in |= id == note.id && c < end_cluster;
      if (in) ps_.notes.push_back(std::move(note));
    }
    pending.clear();
    reset_trial_limit();
  }
  const float x = col_x();
  const float y = frag_top;
  const float bottom = y + lines[end - 1].top + lines[end - 1].height - lines[start].top;
  if (!ps_.unbounded && !ps_.notes.empty() && bottom > ps_.col_bottom + 0.01f)
    ps_.col_bottom = std::min(ps_.body_bottom, std::max(bottom, body_content_bottom()));
  std::vector<LayoutBlock> fragment;
  page_for_objects();
  place_fragment(fragment, story, path, L, x, y, col_w(), start, end);
  if (L->rp.borders && !path.empty()) join_borders(story, blocks, path, p, fragment);
  inline_object_blocks(ctx_, fragment, p, *L, story, path, x, y, start, end);
  auto& page = pages_.back();
  if (start == 0) {
    for (auto& b : floats.front) {
      b.front_layer = true;
      fragment.push_back(std::move(b));
    }
    if (!floats.behind.empty()) {
      page.items.insert(page.items.begin() + std::ptrdiff_t(std::min(ps_.first_body_item, page.items.size())),
                        floats.behind.begin(), floats.behind.end());
      front_.back() += floats.behind.size();
    }
    floats = Floats{};
  }
  number_lines(fragment, *L, start, end, y);
  for (auto& b : fragment) page.items.push_back(std::move(b));
  ps_.y = bottom;
  ps_.lowest = std::max(ps_.lowest, ps_.y);
}

// The line numbers of a fragment's lines [start, end) in the left margin,
// each label's baseline on its line's baseline, `distance` (18 when unset)
// left of the text area. Lines placed beside an earlier segment of their
// row are not counted.
void Paginator::number_lines(std::vector<LayoutBlock>& out, const ParaLayout& L, std::uint64_t start,
                             std::uint64_t end, float frag_top) {
  const SectionProps& s = *ps_.sect;
  if (!s.line_numbers || ps_.unbounded || L.rp.style == "Header" || L.rp.suppress_line_numbers) return;
  const LineNumbering& n = *s.line_numbers;
  const std::uint32_t first = n.start > 0 ? n.start - 1 : 0;
  const float gap = n.distance > 0 ? n.distance : 18.0f;
  constexpr std::uint32_t top_value = std::numeric_limits<std::uint32_t>::max();
  for (std::uint64_t k = start; k < end && k < L.lines.size(); ++k) {
    const Line& line = L.lines[k];
    if (line.beside) continue;
    if (ps_.line_counter < top_value) ++ps_.line_counter;
    const std::uint64_t sum = std::uint64_t(ps_.line_counter) + first;
    const std::uint32_t number = sum > top_value ? top_value : std::uint32_t(sum);
    if (n.count_by > 1 && number % n.count_by != 0) continue;
    auto& label = ctx_.line_number_labels[number];
    if (!label) {
      CharProps props;
      props.size = 10;
      const Paragraph text = Paragraph::from_text(std::to_string(number), props);
      ParaLayoutContext pc;
      pc.document = &ctx_.doc;
      pc.width = 60;
      pc.numeral_mode = ctx_.options.numeral_mode;
      label = std::make_shared<const ParaLayout>(layout_paragraph(text, pc));
    }
    if (label->lines.empty()) continue;  // nothing to show
    const float w = label->lines[0].xs.empty() ? 10.0f : label->lines[0].xs.back();
    const float b = label->lines[0].baseline;
    const float x = s.margin_left + s.gutter - gap - w;
    const float y = frag_top + (line.top - L.lines[start].top) + (line.baseline - line.top) - b;
    out.push_back(LinesItem{StoryRef::of_part(top_value), {}, label, 0, 1, finite_or(x), finite_or(y), 0});
  }
}

// ---- tables ----

// A row cut at `cut` moved up where widow control keeps lines of a cell
// paragraph together below it; the cut itself when nothing moves it or
// when moving would leave nothing above it.
float widow_safe_cut(const RowLayout& row, float cut, float from) {
  const auto points = row_split_points(row, cut, from);
  float best = cut;
  for (std::size_t c = 0; c < row.cells.size() && c < points.size(); ++c) {
    const auto& content = row.cells[c].content;
    for (std::size_t k = 0; k < content.size() && k < points[c].size(); ++k) {
      const auto* l = content[k].as<LinesItem>();
      if (!l || l->turn != 0 || !l->para) continue;
      const std::uint64_t t = points[c][k];
      if (t >= l->l1 || t < l->l0 || t >= l->para->lines.size()) continue;
      const auto& lines = l->para->lines;
      const float top = l->y + lines[t].top - lines[l->l0].top;
      if (top > from + 0.5f && top < best) best = top;
    }
  }
  return best;
}

// The mirror shift of an even page with mirrored margins.
float mirror_shift(const SectionProps& s, bool mirror, std::uint32_t page_number) {
  const float d = s.margin_right - (s.margin_left + s.gutter);
  return mirror && page_number % 2 == 0 && std::isfinite(d) ? d : 0.0f;
}

// The horizontal area a positioned table is placed in: its left and room.
std::pair<float, float> table_area(const SectionProps& s, const TableFloat& f, float shift, float col_x, float col_w,
                                   bool in_column) {
  const float L = s.margin_left + s.gutter;
  switch (f.h_rel) {
    case RelativeFrom::Margin: return {L, text_width(s)};
    case RelativeFrom::Page: return {-shift, s.page_w};
    default: return in_column ? std::pair{L + col_x, col_w} : std::pair{L, text_width(s)};
  }
}

bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Whether a page item strictly overlaps a rectangle: fragments by their
// lines, rules by their end points, others by their box.
bool item_overlaps(const LayoutBlock& b, const Rect& r) {
  if (const auto* l = b.as<LinesItem>()) {
    if (!l->para || l->turn != 0) return false;
    const auto& lines = l->para->lines;
    for (std::uint64_t i = l->l0; i < l->l1 && i < lines.size(); ++i) {
      const Line& line = lines[i];
      const float top = l->y + line.top - lines[l->l0].top;
      const float left = l->x + (line.xs.empty() ? line.left : line.xs.front());
      const float right = l->x + (line.xs.empty() ? line.left : line.xs.back());
      if (overlaps(Rect{std::min(left, right), top, std::abs(right - left), line.height}, r)) return true;
    }
    return false;
  }
  if (const auto* rule = b.as<RuleItem>()) {
    const Rect box{std::min(rule->x0, rule->x1), std::min(rule->y0, rule->y1), std::abs(rule->x1 - rule->x0),
                   std::abs(rule->y1 - rule->y0)};
    return overlaps(box, r);
  }
  return std::visit(
      [&](const auto& v) {
        if constexpr (requires { v.rect; }) return overlaps(v.rect, r);
        return false;
      },
      b.v);
}

// The x of a positioned table on the page.
float Paginator::floating_table_x(const TableFloat& f, float width, float lead) const {
  const SectionProps& s = *ps_.sect;
  const float shift = mirror_shift(s, doc_.settings.mirror_margins, ps_.page_number);
  const bool in_column = ps_.col < ps_.columns.size();
  const auto [left, room] = table_area(s, f, shift, in_column ? ps_.columns[ps_.col].first : 0, col_w(), in_column);
  std::optional<FloatAlign> a = f.h_align;
  const bool odd = ps_.page_number % 2 == 1;
  if (a == FloatAlign::Inside) a = odd ? FloatAlign::Start : FloatAlign::End;
  else if (a == FloatAlign::Outside) a = odd ? FloatAlign::End : FloatAlign::Start;
  if (a == FloatAlign::Start) return left;
  if (a == FloatAlign::Center) return left + (room - width) * 0.5f;
  if (a == FloatAlign::End) return left + room - width;
  return left + std::clamp(finite_or(f.x), -31680.0f, 31680.0f) - lead;
}

// A table with a floating position: placed whole where its position puts
// it, clear of the page's other positioned tables, leaving an obstacle that
// later text wraps around; the cursor stays. False when it is taller than
// an empty page body: it then goes into the flow.
bool Paginator::place_floating_table(const Table& t, const TableLayout& tl, std::uint64_t block) {
  const TableFloat& f = *t.props.float_;
  float height = 0;
  for (const auto& row : tl.rows) height += row.height;
  if (!ps_.unbounded && height > ps_.body_bottom - note_area_height() - ps_.col_top + 0.01f) return false;
  const float lead = doc_.settings.compat_mode < 15 ? first_cell_left_margin(doc_, t) : 0.0f;
  const float width = std::clamp(finite_or(tl.width, 1), 1.0f, 100000.0f);
  height = std::clamp(finite_or(height), 0.0f, 100000.0f);
  const float offset = std::clamp(finite_or(f.y), -31680.0f, 31680.0f);
  Rect r;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const SectionProps& s = *ps_.sect;
    float top = ps_.y, room = 0;
    if (f.v_rel == RelativeFrom::Margin) {
      top = s.margin_top;
      room = std::max(s.page_h - s.margin_top - s.margin_bottom, 18.0f);
    } else if (f.v_rel == RelativeFrom::Page) {
      top = 0;
      room = s.page_h;
    }
    const float x = floating_table_x(f, width, lead);
    std::vector<Rect> obstacles = ps_.float_tables;
    float y = top + offset;
    switch (f.v_align.value_or(FloatAlign::Start)) {
      case FloatAlign::Center: y = top + (room - height) * 0.5f; break;
      case FloatAlign::End:
      case FloatAlign::Outside: y = top + room - height; break;
      default: y = f.v_align ? top : top + offset; break;
    }
    r = Rect{finite_or(x), finite_or(y), width, height};
    const float shift = mirror_shift(s, doc_.settings.mirror_margins, ps_.page_number);
    const bool in_column = ps_.col < ps_.columns.size();
    const float anchor_left =
        table_area(s, f, shift, in_column ? ps_.columns[ps_.col].first : 0, col_w(), in_column).first;
    avoid_floating_tables(r, f, obstacles, lead, anchor_left);
    float bottom = r.y + r.height;
    if (f.v_rel != RelativeFrom::Paragraph && !pages_.empty())
      for (const auto& b : pages_.back().items)
        if (item_overlaps(b, r)) {
          bottom = ps_.y + r.height;
          break;
        }
    if (attempt == 0 && !ps_.unbounded && bottom > ps_.col_bottom + 0.01f && !at_top()) {
      next_column_or_page(block);
      continue;
    }
    break;
  }
  auto& page = pages_.back();
  float row_top = r.y;
  for (const auto& row : tl.rows) {
    append_shifted_items(page.items, row.blocks, r.x, row_top);
    page_for_objects();
    place_page_objects(row.page_objects);
    row_top += row.height;
  }
  const auto d = f.clamped_dist();
  const Rect grown = make_rect(r.x - d[0], r.y - d[1], r.width + d[0] + d[2], r.height + d[1] + d[3]);
  WrapObject obstacle;
  obstacle.rect = grown;
  ps_.exclusions.push_back(obstacle);
  ps_.float_tables.push_back(grown);
  return true;
}

void Paginator::place_table(StoryRef story, const IndexPath& path, const Table& t, std::uint64_t block) {
  ps_.prev.reset();
  if (!pages_.empty()) ps_.block_starts.push_back(pages_.back().items.size() - front_.back());
  TableLayout tl = layout_table(ctx_, story, t, path, col_w(), 1);
  if (t.props.float_) {
    if (place_floating_table(t, tl, block)) return;
    // Taller than a page body: in the flow, its left edge where its
    // position puts it.
    const float lead = doc_.settings.compat_mode < 15 ? first_cell_left_margin(doc_, t) : 0.0f;
    const float cx = ps_.col < ps_.columns.size() ? ps_.columns[ps_.col].first : 0;
    tl.x = finite_or(floating_table_x(*t.props.float_, tl.width, lead) - (ps_.sect->margin_left + ps_.sect->gutter) - cx);
  }
  // The table starts below the obstacles of the page that reach across it
  // at the cursor: floating objects, positioned tables, the footer's.
  if (!ps_.unbounded) {
    const float left = col_x() + tl.x, right = left + tl.width;
    for (int push = 0; push < MAX_PUSH_DOWNS; ++push) {
      std::optional<float> lowest;
      for (const auto& e : ps_.exclusions) {
        const Rect& r = e.rect;
        if (r.y <= ps_.y + 0.01f && r.y + r.height > ps_.y && r.x < right && left < r.x + r.width)
          lowest = std::max(lowest.value_or(r.y + r.height), r.y + r.height);
      }
      if (!lowest || !(*lowest > ps_.y)) break;
      ps_.y = *lowest;
    }
  }
  std::size_t header_rows = 0;
  float header_h = 0;
  while (header_rows < tl.rows.size() && tl.rows[header_rows].header) header_h += tl.rows[header_rows++].height;
  std::uint64_t repeats = 0;
  const auto put = [&](const RowLayout& piece) {
    auto& page = pages_.back();
    const float x = col_x() + tl.x;
    append_shifted_items(page.items, piece.blocks, x, ps_.y);
    place_page_objects(piece.page_objects);
    ps_.y += piece.height;
    ps_.lowest = std::max(ps_.lowest, ps_.y);
  };
  // A new column or page; the header rows come again when they leave room.
  const auto move = [&](std::size_t row) -> bool {
    next_column_or_page(block);
    if (row >= header_rows && header_rows > 0 && header_h < (ps_.col_bottom - ps_.col_top) / 2 &&
        repeats < MAX_HEADER_REPEATS) {
      ++repeats;
      for (std::size_t h = 0; h < header_rows; ++h) put(tl.rows[h]);
      return true;
    }
    return false;
  };
  bool only_headers = false;  // the column holds nothing but repeated headers
  for (std::size_t r = 0; r < tl.rows.size(); ++r) {
    const RowLayout& row = tl.rows[r];
    float from = 0;
    for (int tries = 0; tries < MAX_ROW_TRIES; ++tries) {
      const float remaining = row.height - from;
      const float room = ps_.col_bottom - ps_.y;
      if (ps_.unbounded || remaining <= room + 0.01f) {
        put(from == 0 ? row : row_piece(row, from, remaining));
        only_headers = false;
        break;
      }
      const bool top = at_top() || only_headers;
      if (!row.cant_split || top) {
        auto sp = row_split_point(row, from + room);
        // An empty column shorter than the row's next line (a header taller
        // than the page leaves a sliver of body): one line per cell goes
        // here rather than the whole row running off the page.
        if (top && (!sp || *sp <= from + 0.5f)) sp = row_least_split_point(row, from);
        else if (sp) sp = widow_safe_cut(row, *sp, from);
        if (sp && *sp > from + 0.5f) {
          put(row_piece(row, from, *sp - from));
          from = *sp;
          only_headers = move(r);
          continue;
        }
      }
      if (top || tries + 1 == MAX_ROW_TRIES) {
        put(from == 0 ? row : row_piece(row, from, remaining));
        only_headers = false;
        break;
      }
      only_headers = move(r);
    }
  }
}

// ---- sections ----

float Paginator::header_extent(std::size_t si, const SectionProps& s, std::optional<std::uint32_t> id, bool footer) {
  // A negative margin is a fixed one: its size, and the header or footer
  // does not move the body.
  if (!footer && s.margin_top < 0) return -s.margin_top;
  if (footer && s.margin_bottom < 0) return kNoFooter;
  const float none = footer ? kNoFooter : s.margin_top;
  if (!id) return none;
  auto it = doc_.parts.find(*id);
  if (it == doc_.parts.end()) return none;
  const bool collecting = ctx_.collecting;
  ctx_.collecting = false;
  ListCounters saved = ctx_.counters;
  const InheritedWidth inherited(ctx_, inherited_width(si, *id));
  PlacedBlocks pb = place_blocks(ctx_, StoryRef::of_part(*id), it->second.blocks, {}, text_width(s), false, 0);
  ctx_.counters = std::move(saved);
  ctx_.collecting = collecting;
  if (!footer) {
    const float v = s.header + pb.height;
    return std::isnan(v) ? s.margin_top : std::max(s.margin_top, v);
  }
  const float top = s.page_h - s.footer - pb.height;
  // A rule along the top of a footer table keeps the body clear of its
  // upper half.
  float limit = top;
  const auto frames = part_table_item_values(pb.blocks, *id, it->second.blocks);
  for (const auto& b : pb.blocks) {
    const auto* r = b.as<RuleItem>();
    if (!r || !r->border.color || !(r->border.width > 0) || !(std::abs(r->y0 - r->y1) < 0.01f)) continue;
    for (const Rect* f : frames)
      if (std::abs(f->y - r->y0) < 0.01f && r->x0 <= f->x + 0.01f && f->x + f->width - 0.01f <= r->x1)
        limit = std::min(limit, top + r->y0 - r->border.width / 2);
  }
  return limit;
}

std::optional<float> Paginator::inherited_width(std::size_t si, std::uint32_t id) const {
  const auto refers = [&](const SectionProps& p) {
    for (const HeaderSet* set : {&p.headers, &p.footers})
      if (set->default_ == id || set->first == id || set->even == id) return true;
    return false;
  };
  if (si >= sections_.props.size() || refers(sections_.props[si])) return std::nullopt;
  for (std::size_t j = si; j-- > 0;)
    if (refers(sections_.props[j])) {
      const float there = text_width(sections_.props[j]);
      if (std::abs(there - text_width(sections_.props[si])) > 0.01f) return there;
      return std::nullopt;
    }
  return std::nullopt;
}

// The header or footer story a page shows: the first-page one on the first
// page of a section with a title page, the even-pages one on even pages
// when they differ, else the default one.
std::optional<std::uint32_t> Paginator::page_story(bool footer, bool first, std::uint32_t number) const {
  const std::uint64_t si = ps_.section_index;
  if (si >= sections_.props.size()) return std::nullopt;
  const SectionProps& s = sections_.props[si];
  if (s.text_direction != TextDirection::Horizontal) return std::nullopt;
  const HeaderSet& set = footer ? sections_.footers[si] : sections_.headers[si];
  std::optional<std::uint32_t> id;
  if (first && s.title_page) id = set.first;
  else if (doc_.settings.even_odd_headers && number % 2 == 0 && set.even) id = set.even;
  else id = set.default_;
  if (id && !doc_.parts.contains(*id)) id.reset();
  return id;
}

// A header or footer story laid out for one page apart from the running
// pagination: list numbering, page fields and the document grid of the
// body are left as they were.
PlacedBlocks Paginator::nested_story(std::uint32_t id, const SectionProps& s, std::uint32_t number,
                                     const PageFrame* frame) {
  const bool collecting = ctx_.collecting;
  const std::uint32_t page = ctx_.page_numbers.page;
  const DocGridMetrics grid = ctx_.grid;
  ListCounters saved = ctx_.counters;
  ctx_.collecting = false;
  ctx_.page_numbers.page = number;
  ctx_.grid = DocGridMetrics{};
  const InheritedWidth inherited(ctx_, inherited_width(ps_.section_index, id));
  PlacedBlocks pb = place_blocks(ctx_, StoryRef::of_part(id), doc_.parts.at(id).blocks, {}, text_width(s), false, 0, frame);
  ctx_.counters = std::move(saved);
  ctx_.grid = grid;
  ctx_.page_numbers.page = page;
  ctx_.collecting = collecting;
  return pb;
}

// Positioned content of the header and footer reaching into the body: the
// footer's tables placed against the page are obstacles the body text
// wraps around, the header's positioned tables are kept clear by the
// body's own.
void Paginator::header_footer_obstacles(bool first) {
  if (ps_.unbounded || ctx_.options.view_mode != 0 || pages_.empty()) return;
  const SectionProps& s = *ps_.sect;
  const std::uint32_t number = ps_.page_number;
  const PageKey key{ps_.section_index, number, first};
  const float L = s.margin_left + s.gutter;
  auto f = footer_obstacles_.find(key);
  if (f == footer_obstacles_.end()) {
    std::vector<PageExclusion> found;
    if (const auto id = page_story(true, first, number)) {
      const float h = nested_story(*id, s, number, nullptr).height;
      const PageFrame frame{&s, L, finite_or(s.page_h - s.footer - h), number, doc_.settings.mirror_margins};
      for (auto e : nested_story(*id, s, number, &frame).page_exclusions) {
        e.rect.x += frame.x;
        e.rect.y += frame.y;
        found.push_back(std::move(e));
      }
    }
    f = footer_obstacles_.emplace(key, std::move(found)).first;
  }
  ps_.exclusions.insert(ps_.exclusions.begin(), f->second.begin(), f->second.end());
  auto h = header_rects_.find(key);
  if (h == header_rects_.end()) {
    std::vector<Rect> found;
    if (const auto id = page_story(false, first, number)) {
      const PageFrame frame{&s, L, finite_or(s.header), number, doc_.settings.mirror_margins};
      for (auto r : nested_story(*id, s, number, &frame).float_rects) {
        r.x += frame.x;
        r.y += frame.y;
        found.push_back(r);
      }
    }
    h = header_rects_.emplace(key, std::move(found)).first;
  }
  ps_.float_tables.insert(ps_.float_tables.begin(), h->second.begin(), h->second.end());
}

// ---- pages taken over from the previous pagination ----

namespace {

bool same_notes(const std::vector<LaidOutNote>& a, const std::vector<LaidOutNote>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].id != b[i].id || a[i].height != b[i].height || a[i].continued != b[i].continued ||
        a[i].items.size() != b[i].items.size())
      return false;
  return true;
}

bool same_counters(const ListCounters& a, const ListCounters& b) { return a.counters == b.counters && a.seen == b.seen; }

bool same_prev(const std::optional<PrevParagraph>& a, const std::optional<PrevParagraph>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->style_id == b->style_id && a->space_after == b->space_after && a->contextual == b->contextual &&
                a->after_auto == b->after_auto && a->numbered == b->numbered);
}

bool same_exclusions(const std::vector<PageExclusion>& a, const std::vector<PageExclusion>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i].rect == b[i].rect) || a[i].top_bottom != b[i].top_bottom || a[i].side != b[i].side ||
        a[i].contour != b[i].contour)
      return false;
  return true;
}

// The body path of a page item, when it has one.
template <class F>
void with_body_path(LayoutBlock& b, const F& f) {
  std::visit(
      [&](auto& v) {
        if constexpr (requires {
                        v.path;
                        v.story;
                      })
          if (v.story.is_body() && !v.path.empty()) f(v.path);
      },
      b.v);
}

// Whether two page items show the same thing at the same place, the
// body paths of `b` taken `shift` blocks further.
bool same_item(const LayoutBlock& a, const LayoutBlock& b, std::int64_t shift) {
  if (a.v.index() != b.v.index()) return false;
  if (const auto* x = a.as<LinesItem>()) {
    const auto* y = b.as<LinesItem>();
    if (x->para != y->para || x->l0 != y->l0 || x->l1 != y->l1 || x->x != y->x || x->y != y->y || x->turn != y->turn ||
        !(x->story == y->story) || x->path.size() != y->path.size())
      return false;
    for (std::size_t i = 0; i < x->path.size(); ++i) {
      const std::int64_t want = std::int64_t(y->path[i]) + (i == 0 && x->story.is_body() ? shift : 0);
      if (std::int64_t(x->path[i]) != want) return false;
    }
    return true;
  }
  LayoutBlock moved = b;
  with_body_path(moved, [&](BlockPath& p) { p[0] = std::uint32_t(std::int64_t(p[0]) + shift); });
  bool same = block_vertical_extent(a) == block_vertical_extent(moved);
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        const T& w = std::get<T>(moved.v);
        if constexpr (requires { v.rect; }) same = same && v.rect == w.rect;
        if constexpr (requires { v.path; }) same = same && v.path == w.path;
        if constexpr (requires { v.x0; }) same = same && v.x0 == w.x0 && v.x1 == w.x1;
      },
      a.v);
  return same;
}

// Whether a paragraph of revision `rev` stands in the blocks of the body or
// of a part, table cells included.
bool holds_paragraph_rev(const BlockList& body, const PartMap& parts, std::uint64_t rev) {
  bool found = false;
  const auto look = [&](const BlockList& blocks) {
    for (const SharedBlock& b : blocks) {
      if (found) return;
      if (const Paragraph* p = b->para()) {
        found = p->rev == rev;
        continue;
      }
      Block::for_each_paragraph(*b, [&](const Paragraph& p) { found = found || p.rev == rev; });
    }
  };
  look(body);
  for (const auto& [id, part] : parts) look(part.blocks);
  return found;
}

}  // namespace

// Whether the previous pagination's pages may be taken over at all: the
// same document-wide input and nothing that lays out pages again after
// the flow (balancing, vertical alignment, mirrored margins, page counts).
bool Paginator::reusable(const PaginationMemo& old, const Sections& sections) const {
  const LayoutOptions& o = ctx_.options;
  if (o.view_mode != 0 && o.view_mode != 3) return false;
  if (o.export_balloons || o.outline || doc_.settings.mirror_margins) return false;
  if (old.view_mode != o.view_mode || old.view_width != o.view_width || old.view_height != o.view_height ||
      old.reading_line_spacing != o.reading_line_spacing || old.show_hidden != o.show_hidden ||
      old.hide_deletions != o.hide_deletions || old.hide_moves != o.hide_moves || old.hide_markup != o.hide_markup ||
      old.check_spelling != o.check_spelling || old.show_field_codes != o.show_field_codes ||
      old.revision_balloons != o.revision_balloons || old.numeral_mode != o.numeral_mode)
    return false;
  // The word being typed is left unmarked: a page may be taken over only
  // when no paragraph it can hold was laid out for one focus and is due
  // for another, that is when neither focused paragraph stands unchanged on
  // both sides (typing renews the paragraph's revision, so the paragraph
  // typed into is among the changed blocks).
  if (o.check_spelling && old.focus != o.focus &&
      ((old.focus && holds_paragraph_rev(doc_.body, doc_.parts, old.focus->rev)) ||
       (o.focus && holds_paragraph_rev(old.body, old.parts, o.focus->rev))))
    return false;
  if (old.note_numbers != ctx_.note_numbers_fingerprint || old.title != doc_.core.title ||
      old.author != doc_.core.creator || old.file_name != o.file_name)
    return false;
  if (!(old.settings == doc_.settings) || old.endnotes != endnotes_ || old.footnotes != footnotes_) return false;
  if (old.equations) return false;
  const auto same_separators = [](const std::optional<NoteSeparators>& a, const std::optional<NoteSeparators>& b) {
    return a.has_value() == b.has_value() &&
           (!a || (a->separator == b->separator && a->continuation_separator == b->continuation_separator &&
                   a->continuation_notice == b->continuation_notice));
  };
  if (!same_separators(old.footnote_separators, doc_.footnote_separators) ||
      !same_separators(old.endnote_separators, doc_.endnote_separators))
    return false;
  if (old.sections != sections.props || old.last_block.size() != sections.last_block.size()) return false;
  for (const auto& props : sections.props)
    if (props.valign != PageVAlign::Top) return false;
  if (old.parts.size() != doc_.parts.size()) return false;
  for (auto a = old.parts.begin(), b = doc_.parts.begin(); a != old.parts.end(); ++a, ++b)
    if (a->first != b->first || a->second.kind != b->second.kind || a->second.blocks != b->second.blocks ||
        a->second.kind == PartKind::textBox)
      return false;
  if (parts_have_styleref(doc_)) return false;
  return true;
}

// Where the flow may resume and from which block on it may take the old
// pages over: the body is compared with the previous one from both ends.
void Paginator::plan_reuse() {
  if (!old_ || old_->checkpoints.empty() || sections_.any_turned || !reusable(*old_, sections_)) {
    old_ = nullptr;
    return;
  }
  const BlockList& now = doc_.body;
  const BlockList& was = old_->body;
  const auto [prefix, suffix] = unchanged_ends(now, was);
  shift_ = std::int64_t(now.size()) - std::int64_t(was.size());
  changed_end_ = now.size() - suffix;
  // Sections end at the same blocks before the change and at the moved
  // ones after it.
  for (std::size_t si = 0; si < sections_.last_block.size(); ++si) {
    const std::int64_t a = old_->last_block[si], b = sections_.last_block[si];
    if (a != b && a + shift_ != b) {
      old_ = nullptr;
      return;
    }
  }
  // A paragraph kept with the next looks at the blocks after it: the flow
  // resumes before the chain that leads to the first changed block.
  std::uint64_t e = prefix;
  for (int steps = 0; e > 0 && steps < 4096; ++steps, --e) {
    const Paragraph* p = doc_.body[e - 1]->para();
    if (!p) break;
    if (!doc_.styles->resolved_para_props(*p->props, nullptr).keep_next) break;
  }
  std::optional<std::size_t> best;
  for (std::size_t k = 0; k < old_->checkpoints.size(); ++k) {
    const PageCheckpoint& c = old_->checkpoints[k];
    if (c.block > e) break;
    if (c.valid && c.cp.pages > 0 && c.cp.pages <= old_->pages.size()) best = k;
  }
  resume_ = best;
}

void Paginator::page_checkpoint(std::uint64_t block) {
  checkpoint_page_ = pages_.size();
  if (pages_.empty() || (!record_ && !old_) || sections_.any_turned) return;
  PageCheckpoint here{block, 0, take_pass_checkpoint(), endnotes_done_, true};
  here.page_section = std::size_t(ps_.page_sect ? ps_.page_sect - sections_.props.data() : 0);
  here.cp.pass.sect = here.cp.pass.page_sect = nullptr;
  if (old_ && block >= changed_end_) {
    // The old checkpoint of the same block: when the flow stands as it did
    // there, every page from here on is the old one.
    const std::int64_t was = std::int64_t(block) - shift_;
    auto it = std::lower_bound(old_->checkpoints.begin(), old_->checkpoints.end(), was,
                               [](const PageCheckpoint& c, std::int64_t b) { return std::int64_t(c.block) < b; });
    if (it != old_->checkpoints.end() && std::int64_t(it->block) == was && same_flow(here, *it)) {
      take_over(std::size_t(it - old_->checkpoints.begin()));
      return;
    }
  }
  if (record_) record_->checkpoints.push_back(std::move(here));
}

bool Paginator::same_flow(const PageCheckpoint& now, const PageCheckpoint& was) const {
  const Pass& a = now.cp.pass;
  const Pass& b = was.cp.pass;
  if (!was.valid || now.page_section != was.page_section || now.endnotes_done != was.endnotes_done) return false;
  if (now.cp.pages != was.cp.pages || now.cp.items != was.cp.items || now.cp.front != was.cp.front) return false;
  if (was.cp.pages == 0 || was.cp.pages > old_->pages.size()) return false;
  if (a.columns != b.columns || a.col != b.col || a.y != b.y || a.col_top != b.col_top || a.col_bottom != b.col_bottom ||
      a.body_bottom != b.body_bottom || a.max_prev_cols != b.max_prev_cols || a.lowest != b.lowest ||
      a.page_number != b.page_number || a.restart_pending != b.restart_pending || a.restart_value != b.restart_value ||
      a.section_index != b.section_index || a.first_body_item != b.first_body_item || a.unbounded != b.unbounded ||
      a.beneath_setting != b.beneath_setting || a.beneath_page != b.beneath_page ||
      a.after_page_break != b.after_page_break || a.next_section_new_page != b.next_section_new_page ||
      a.body_top != b.body_top || a.first_body_top != b.first_body_top || a.footer_limit != b.footer_limit ||
      a.first_footer_limit != b.first_footer_limit || a.section_first_page != b.section_first_page ||
      a.float_tables != b.float_tables || a.valign != b.valign || a.line_counter != b.line_counter ||
      a.endnotes_separated != b.endnotes_separated)
    return false;
  if (!same_notes(a.notes, b.notes) || !same_notes(a.carry, b.carry) || !same_prev(a.prev, b.prev) ||
      !same_exclusions(a.exclusions, b.exclusions))
    return false;
  if (!(now.cp.counters.counters == was.cp.counters.counters) || !(now.cp.counters.seen == was.cp.counters.seen))
    return false;
  const LayoutPage& page = pages_.back();
  const LayoutPage& old_page = old_->pages[was.cp.pages - 1];
  if (page.first_story != old_page.first_story || page.first_block != moved_block(old_page) || page.number != old_page.number ||
      page.section_index != old_page.section_index || !(page.body == old_page.body) || page.width != old_page.width ||
      page.height != old_page.height || old_page.items.size() < now.cp.items)
    return false;
  for (std::size_t i = 0; i < now.cp.items; ++i)
    if (!same_item(page.items[i], old_page.items[i], shift_)) return false;
  return true;
}

// The old pages from the checkpoint's page on become this pagination's,
// their body paths moved with the blocks.
void Paginator::take_over(std::size_t k) {
  const std::size_t j = old_->checkpoints[k].cp.pages - 1;
  pages_.pop_back();
  front_.pop_back();
  for (std::size_t i = j; i < old_->pages.size(); ++i) {
    LayoutPage page = std::move(old_->pages[i]);
    if (shift_ != 0) {
      page.first_block = moved_block(page);
      for (auto& b : page.items) with_body_path(b, [&](BlockPath& p) { p[0] = std::uint32_t(std::int64_t(p[0]) + shift_); });
    }
    pages_.push_back(std::move(page));
    front_.push_back(i < old_->front.size() ? old_->front[i] : 0);
  }
  // The flow from here on is the old one: it ends with the old counters,
  // which what comes after the flow reads (a footer's list going on from
  // the body's).
  ctx_.counters = old_->flow_end_counters;
  if (record_)
    for (std::size_t i = k; i < old_->checkpoints.size(); ++i) {
      PageCheckpoint c = std::move(old_->checkpoints[i]);
      c.block = std::uint64_t(std::int64_t(c.block) + shift_);
      record_->checkpoints.push_back(std::move(c));
    }
  converged_ = true;
}

void Paginator::finish_record(const DocumentLayout& out) {
  PaginationMemo& m = *record_;
  m.body = doc_.body;
  m.parts = doc_.parts;
  m.settings = doc_.settings;
  m.sections = sections_.props;
  m.last_block = sections_.last_block;
  m.endnotes = endnotes_;
  m.footnotes = footnotes_;
  m.footnote_separators = doc_.footnote_separators;
  m.endnote_separators = doc_.endnote_separators;
  m.equations = ctx_.equation_bases && !ctx_.equation_bases->empty();
  const LayoutOptions& o = ctx_.options;
  m.view_mode = o.view_mode;
  m.view_width = o.view_width;
  m.view_height = o.view_height;
  m.reading_line_spacing = o.reading_line_spacing;
  m.show_hidden = o.show_hidden;
  m.hide_deletions = o.hide_deletions;
  m.hide_moves = o.hide_moves;
  m.hide_markup = o.hide_markup;
  m.check_spelling = o.check_spelling;
  m.show_field_codes = o.show_field_codes;
  m.revision_balloons = o.revision_balloons;
  m.numeral_mode = o.numeral_mode;
  m.focus = o.focus;
  m.note_numbers = ctx_.note_numbers_fingerprint;
  m.title = doc_.core.title;
  m.author = doc_.core.creator;
  m.file_name = o.file_name;
  m.pages = out.pages;
  m.front = front_;
  m.flow_end_counters = flow_end_counters_;
  m.headers_laid = headers_laid_;
  // A checkpoint whose page later took objects behind its text at its
  // start cannot be resumed from.
  for (auto& c : m.checkpoints)
    if (c.cp.pages == 0 || c.cp.pages > m.front.size() || m.front[c.cp.pages - 1] != c.cp.front) c.valid = false;
}

// The pass as it stands, without its pages (they stay where they are).
PassCheckpoint Paginator::take_pass_checkpoint() const {
  PassCheckpoint cp;
  cp.pass = ps_;
  cp.pages = pages_.size();
  cp.items = pages_.empty() ? 0 : pages_.back().items.size();
  cp.front = front_.empty() ? 0 : front_.back();
  cp.counters = ctx_.counters;
  cp.page_number = ctx_.page_numbers.page;
  cp.work = ctx_.work;
  return cp;
}

void Paginator::restore(const PassCheckpoint& cp) {
  pages_.resize(cp.pages);
  front_.resize(cp.pages);
  if (!pages_.empty()) {
    auto& items = pages_.back().items;
    const std::uint64_t extra = front_.back() > cp.front ? front_.back() - cp.front : 0;
    items.erase(items.begin(), items.begin() + std::ptrdiff_t(std::min<std::uint64_t>(extra, items.size())));
    if (items.size() > cp.items) items.resize(cp.items);
    front_.back() = cp.front;
  }
  ps_ = cp.pass;
  ctx_.counters = cp.counters;
}

void Paginator::place_range(std::uint64_t first, std::uint64_t end) {
  const BlockList& body = doc_.body;
  for (std::uint64_t b = first; b < end && b < body.size(); ++b) {
    if (ps_.trial && pages_.size() > ps_.trial_page + 1) break;
    if (!ps_.trial && !no_checkpoints_ && pages_.size() != checkpoint_page_) page_checkpoint(b);
    if (converged_) return;
    const Block& block = *body[b];
    const IndexPath path{std::uint32_t(b)};
    if (outline_ && b < outline_->hidden.size() && outline_->hidden[b]) continue;
    if (const Paragraph* p = block.para(); p && outline_) place_outline_paragraph(path, *p, b);
    else if (p) place_body_paragraph(StoryRef::body(), body, path, *p, b);
    else if (const Table* t = block.table()) place_table(StoryRef::body(), path, *t, b);
  }
}

// One balancing trial: the flow put back to the checkpoint (later pages
// dropped, the last page cut back to its items then), the section's blocks
// laid out again with the trial page's columns cut at `height`, and whether
// they stayed on that page within it. The pass stays as the trial left it.
bool Paginator::try_column_height(const TrialRequest& request, float height) {
  const PassCheckpoint& cp = *request.checkpoint;
  restore(cp);
  ctx_.page_numbers.page = cp.page_number;
  ps_.trial = true;
  ps_.trial_page = request.trial_page;
  ps_.trial_h = height;
  reset_trial_limit();
  place_range(request.first, request.end);
  ps_.trial = false;
  ps_.col_bottom = ps_.body_bottom - note_area_height();
  return ps_.lowest <= request.columns_top + height + 0.5f && pages_.size() == request.trial_page + 1;
}

// Columns as short as the section allows while it stays on its page: a
// bisection over trial layouts from the checkpoint.
void Paginator::balance(const PassCheckpoint& cp, std::uint64_t first, std::uint64_t end) {
  const float full = ps_.body_bottom - note_area_height() - ps_.col_top;
  const float content = ps_.lowest - ps_.col_top;
  if (!(content > 1) || !(full > 1) || cp.pages == 0) return;
  const TrialRequest request{&cp, first, end, cp.pages - 1, cp.pass.col_top, ps_.body_top};
  const std::uint64_t work = ctx_.work;
  int tries = 0;
  const auto trial = [&](float h) {
    ++tries;
    return try_column_height(request, h);
  };
  const float n = float(std::max<std::size_t>(cp.pass.columns.size(), 1));
  float lo = std::max(content / n - 1, 0.0f), hi = full;
  float last = -1;
  bool last_fit = false;
  if (content < full - 0.5f) {
    last = content;
    last_fit = trial(content);
    (last_fit ? hi : lo) = content;
  }
  while (hi - lo > 1 && tries < MAX_BALANCE_TRIALS) {
    const float mid = (lo + hi) / 2;
    last = mid;
    last_fit = trial(mid);
    (last_fit ? hi : lo) = mid;
  }
  if (!(last == hi && last_fit) && !trial(hi)) trial(full);
  // The work done inside the trials is not the pass's own.
  ctx_.work = work;
  balance_trials_ += std::uint64_t(tries);
}

// Above the endnotes of one placement: the document's endnote separator,
// or a short rule.
void Paginator::place_endnote_separator() {
  if (ps_.unbounded || pages_.empty()) return;
  const float x = col_x();
  auto& items = pages_.back().items;
  if (doc_.endnote_separators && !doc_.endnote_separators->separator.empty()) {
    Separator sep = layout_note_separator(ctx_, doc_.endnote_separators->separator, col_w());
    for (auto b : sep.items) {
      translate_block(b, x, ps_.y);
      items.push_back(std::move(b));
    }
    ps_.y += sep.height;
  } else {
    ps_.y += 12;
    items.push_back(RuleItem{x, ps_.y, x + 144, ps_.y, thin_rule()});
    ps_.y += 8;
  }
  ps_.lowest = std::max(ps_.lowest, ps_.y);
}

void Paginator::place_endnotes(std::uint64_t upto_section, bool all) {
  for (; endnotes_done_ < endnotes_.size(); ++endnotes_done_) {
    const auto [id, section] = endnotes_[endnotes_done_];
    if (!all && section > upto_section) break;
    auto it = doc_.parts.find(id);
    if (it == doc_.parts.end() || it->second.kind != PartKind::endnote) continue;
    if (!ps_.endnotes_separated) {
      place_endnote_separator();
      ps_.endnotes_separated = true;
    }
    const BlockList& blocks = it->second.blocks;
    flow_story_ = StoryRef::of_part(id);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      const IndexPath path{std::uint32_t(b)};
      if (const Paragraph* p = blocks[b]->para()) flow_paragraph(StoryRef::of_part(id), blocks, path, *p, b);
      else if (const Table* t = blocks[b]->table()) place_table(StoryRef::of_part(id), path, *t, b);
    }
    flow_story_ = StoryRef::body();
  }
  ps_.endnotes_separated = false;
}

// The sections in these passes: read the sections (inherited headers and
// footers, the view's own page, turned setups) -> for each section: enter
// it (numbers, grid) -> resume the previous pagination there, or set up its
// notes and margins and open its first page -> flow its blocks (balancing
// the columns of a section before a continuous one) -> its endnotes; then
// the document's end: endnotes, vertical alignment, footnotes carried on.
void Paginator::prepare_outline() {
  OutlineBlocks o;
  o.levels = outline_block_levels(doc_);
  OutlineViewState state;
  if (const auto& view = ctx_.options.outline) {
    state.collapsed.insert(view->collapsed.begin(), view->collapsed.end());
    state.show_level = view->show_level;
  }
  o.hidden = outline_hidden_blocks(o.levels, state);
  // A heading steps in by its level; body text by the heading above it.
  o.steps.resize(o.levels.size());
  std::uint8_t heading = 0;
  for (std::size_t i = 0; i < o.levels.size(); ++i) {
    if (o.levels[i] <= 9) {
      heading = o.levels[i];
      o.steps[i] = std::uint8_t(heading - 1);
    } else {
      o.steps[i] = heading;
    }
  }
  outline_ = std::move(o);
}

// A shown paragraph of the outline view, laid out on its own: its display
// copy indented by its level behind the 16 pt marker column, then its
// marker (and, for body text under "first line only", its first line).
void Paginator::place_outline_paragraph(const IndexPath& path, const Paragraph& p, std::uint64_t block) {
  const auto& view = ctx_.options.outline;
  const Paragraph shown = prepare_outline_paragraph(doc_, p, view && !view->show_formatting);
  const std::uint8_t level = outline_->levels[block];
  const float indent = float(outline_->steps[block]) * 21.6f + 16;
  const float x = col_x() + indent, width = std::max(col_w() - indent, 72.0f);
  ctx_.page_numbers.page = ps_.page_number;
  const SharedParaLayout L = layout_paragraph_cached(ctx_, shown, paragraph_label(ctx_, shown), {}, width, false);
  if (!pages_.empty()) ps_.block_starts.push_back(pages_.back().items.size() - front_.back());
  const auto& lines = L->lines;
  if (lines.empty()) return;
  const std::uint64_t end = view && view->first_line_only && level > 9 ? 1 : lines.size();
  const float y = ps_.y + L->rp.space_before + std::max(0.0f, lines[0].top);
  std::vector<LayoutBlock> blocks;
  page_for_objects();
  place_fragment(blocks, StoryRef::body(), path, L, x, y, width, 0, end);
  inline_object_blocks(ctx_, blocks, shown, *L, StoryRef::body(), path, x, y, 0, end);
  const bool children = outline_has_children(outline_->levels, block);
  const bool collapsed = children && block + 1 < outline_->hidden.size() && outline_->hidden[block + 1];
  for (auto& marker : outline_marker_items(*L, level, children, collapsed, x, y)) blocks.push_back(std::move(marker));
  auto& page = pages_.back();
  for (auto& b : blocks) page.items.push_back(std::move(b));
  ps_.y = y + lines[end - 1].top + lines[end - 1].height - lines[0].top + L->rp.space_after;
  ps_.lowest = std::max(ps_.lowest, ps_.y);
}

void Paginator::section_loop() {
  ps_.unbounded = is_flow_view();
  if (ctx_.options.view_mode == 4) prepare_outline();
  read_sections();
  plan_reuse();
  std::uint64_t first = 0;
  for (std::size_t si = 0; si < sections_.props.size(); ++si) {
    const SectionProps& props =
        si < sections_.turned.size() && sections_.turned[si] ? *sections_.turned[si] : sections_.props[si];
    const std::uint64_t last = sections_.last_block[si];
    if (resume_ && si < old_->checkpoints[*resume_].cp.pass.section_index) {
      first = last + 1;
      continue;
    }
    const SectionProps* previous = enter_section(si, props);
    if (resume_) {
      resume_section(props);
      place_range(resume_from_, last + 1);
      if (converged_) return;
    } else {
      section_notes_and_margins(si, props);
      open_section(props, previous, first);
      if (!flow_section(si, props, first, last)) return;
    }
    if (props.endnote_pr.pos == NotePos::SectEnd && !pages_.empty()) place_endnotes(si, false);
    first = last + 1;
  }
  finish_flow();
}

// The sections as the pages lay them out: headers and footers a section
// leaves unset come from the one before, the web and draft views lay the
// text out on a page of their own, lengths that are not numbers count as 0.
void Paginator::read_sections() {
  const auto breaks = doc_.section_breaks();
  const std::uint32_t view = ctx_.options.view_mode;
  HeaderSet headers, footers;
  for (std::size_t si = 0; si < breaks.size(); ++si) {
    SectionProps props = breaks[si].props;
    HeaderSet h = props.headers, f = props.footers;
    const auto inherit = [](HeaderSet& mine, const HeaderSet& earlier) {
      if (!mine.default_) mine.default_ = earlier.default_;
      if (!mine.first) mine.first = earlier.first;
      if (!mine.even) mine.even = earlier.even;
    };
    inherit(h, headers);
    inherit(f, footers);
    headers = h;
    footers = f;
    if (view >= 1 && view <= 4) {
      SectionProps syn = breaks.front().props;
      syn.page_w = std::isfinite(ctx_.options.view_width) ? std::clamp(ctx_.options.view_width, 144.0f, 20000.0f) : 300;
      syn.margin_top = syn.margin_left = syn.margin_right = 18;
      syn.gutter = 0;
      syn.valign = PageVAlign::Top;
      syn.columns = Columns{};
      if (view == 3) {
        syn.page_h =
            std::isfinite(ctx_.options.view_height) ? std::clamp(ctx_.options.view_height, 144.0f, 20000.0f) : 500;
        syn.margin_bottom = 18;
        syn.page_borders.reset();
        syn.line_numbers.reset();
      }
      syn.start = props.start;
      syn.page_num_start = props.page_num_start;
      props = std::move(syn);
    }
    // Lengths that are not numbers count as 0, as everywhere in layout.
    for (float* v : {&props.page_w, &props.page_h, &props.margin_top, &props.margin_bottom, &props.margin_left,
                     &props.margin_right, &props.header, &props.footer, &props.gutter, &props.columns.space})
      *v = finite_or(*v);
    for (auto& [w, space] : props.columns.widths) {
      w = finite_or(w);
      space = finite_or(space);
    }
    sections_.props.push_back(std::move(props));
    sections_.last_block.push_back(breaks[si].last_block);
    sections_.headers.push_back(h);
    sections_.footers.push_back(f);
  }
  if (view == 0) {
    std::vector<float> body_tops;
    for (std::size_t si = 0; si < sections_.props.size(); ++si)
      body_tops.push_back(sections_.props[si].text_direction == TextDirection::Horizontal
                              ? sections_.props[si].margin_top
                              : header_extent(si, sections_.props[si], sections_.headers[si].default_, false));
    sections_.turned = rotated_section_setups(sections_.props, body_tops, false);
    for (const auto& t : sections_.turned) sections_.any_turned = sections_.any_turned || t.has_value();
  }
}

// Makes `props` the section in force; returns the one before.
const SectionProps* Paginator::enter_section(std::size_t si, const SectionProps& props) {
  const SectionProps* previous = ps_.sect;
  ps_.sect = &props;
  ps_.section_index = si;
  ctx_.page_numbers.section_number = std::uint32_t(std::min<std::size_t>(si + 1, 0xffffffffu));
  ctx_.page_numbers.section_pages = si < ctx_.section_page_counts.size() ? ctx_.section_page_counts[si] : 1;
  ctx_.page_numbers.number_format = std::uint8_t(props.page_num_format);
  ctx_.grid = document_grid_metrics(*doc_.styles, props);
  return previous;
}

// The flow goes on where the previous pagination was when the page of the
// first changed block met its first block boundary; the pages before it
// are taken over. Leaves in `resume_from_` the block the flow goes on from.
void Paginator::resume_section(const SectionProps& props) {
  PageCheckpoint& at = old_->checkpoints[*resume_];
  const std::size_t n = at.cp.pages;
  pages_.assign(std::make_move_iterator(old_->pages.begin()),
                std::make_move_iterator(old_->pages.begin() + std::ptrdiff_t(n)));
  front_.assign(old_->front.begin(), old_->front.begin() + std::ptrdiff_t(n));
  pages_.back().items.resize(at.cp.items);
  front_.back() = at.cp.front;
  ps_ = at.cp.pass;
  ps_.sect = &props;
  ps_.page_sect = &sections_.props[std::min(at.page_section, sections_.props.size() - 1)];
  ctx_.counters = at.cp.counters;
  endnotes_done_ = at.endnotes_done;
  if (record_)
    for (std::size_t k = 0; k < *resume_; ++k) record_->checkpoints.push_back(std::move(old_->checkpoints[k]));
  resume_from_ = at.block;
  checkpoint_page_ = pages_.size();
  resume_.reset();
}

// The section's note separators, and where its body starts and its footer
// begins on its pages.
void Paginator::section_notes_and_margins(std::size_t si, const SectionProps& props) {
  const std::uint32_t view = ctx_.options.view_mode;
  ps_.beneath_setting = props.footnote_pr.pos == NotePos::BeneathText;
  ps_.next_section_new_page =
      si + 1 < sections_.props.size() && sections_.props[si + 1].start != SectionStart::Continuous;
  for (auto& s : ps_.seps) s.reset();
  if (!is_flow_view() && doc_.footnote_separators) {
    const NoteSeparators& ns = *doc_.footnote_separators;
    const BlockList* lists[3] = {&ns.separator, &ns.continuation_separator, &ns.continuation_notice};
    for (std::size_t k = 0; k < 3; ++k)
      if (!lists[k]->empty()) {
        ps_.seps[k] = layout_note_separator(ctx_, *lists[k], text_width(props));
      }
  }
  if (view == 0 && si < sections_.turned.size() && sections_.turned[si]) {
    // The header and footer stand beside the turned frame, whose margins
    // already keep them clear.
    ps_.body_top = ps_.first_body_top = std::abs(props.margin_top);
    ps_.footer_limit = ps_.first_footer_limit = kNoFooter;
  } else if (view == 0) {
    ps_.body_top = header_extent(si, props, sections_.headers[si].default_, false);
    ps_.footer_limit = header_extent(si, props, sections_.footers[si].default_, true);
    ps_.first_body_top = props.title_page ? header_extent(si, props, sections_.headers[si].first, false) : ps_.body_top;
    ps_.first_footer_limit =
        props.title_page ? header_extent(si, props, sections_.footers[si].first, true) : ps_.footer_limit;
  } else {
    ps_.body_top = ps_.first_body_top = std::abs(props.margin_top);
    ps_.footer_limit = ps_.first_footer_limit = kNoFooter;
  }
  if (props.page_num_start) {
    ps_.restart_pending = true;
    ps_.restart_value = *props.page_num_start;
  }
}

// Where the section's text starts: a new page (an even or odd one when the
// section asks), below the content of the page for a continuous section,
// or the next column of the flow views' endless page.
void Paginator::open_section(const SectionProps& props, const SectionProps* previous, std::uint64_t first) {
  if (pages_.empty()) {
    ps_.section_first_page = true;
    start_new_page(first);
  } else if (is_flow_view()) {
    ps_.columns = {{0.0f, text_width(props)}};
    ps_.col = 0;
  } else {
    // A page opened by a page break that ended the previous section and
    // still empty gives way to the new section's first page.
    if (ps_.after_page_break && at_top() && pages_.size() > 1 &&
        pages_.back().items.size() == ps_.first_body_item && ps_.notes.empty()) {
      pages_.pop_back();
      front_.pop_back();
      if (!ps_.restart_pending && ps_.page_number > 0) --ps_.page_number;
      ps_.after_page_break = false;
      ps_.section_first_page = true;
      // The page before was finished when the removed one was opened.
      start_new_page(first, false);
    } else if (props.start == SectionStart::Continuous && previous &&
               previous->text_direction == props.text_direction &&
               std::max({ps_.lowest, ps_.y, ps_.max_prev_cols}) < ps_.body_bottom - note_area_height() - 0.01f) {
      // A continuous section goes on below the content of the page; a
      // page already full gives it a new page.
      ps_.columns = props.column_boxes();
      ps_.col = 0;
      ps_.col_top = ps_.y = std::max({ps_.lowest, ps_.y, ps_.max_prev_cols});
      ps_.lowest = ps_.max_prev_cols = ps_.y;
      ps_.valign = props.valign;
    } else if (props.start == SectionStart::EvenPage || props.start == SectionStart::OddPage) {
      const std::uint32_t next = ps_.restart_pending ? ps_.restart_value : pages_.back().number + 1;
      const bool wrong = (props.start == SectionStart::OddPage) == (next % 2 == 0);
      if (wrong) {
        if (ps_.restart_pending) {
          ++ps_.restart_value;
        } else {
          ps_.sect = previous;
          start_new_page(first);
          ps_.sect = &props;
        }
      }
      ps_.section_first_page = true;
      start_new_page(first);
    } else {
      ps_.section_first_page = true;
      start_new_page(first);
    }
  }
}

// Places the section's blocks; the columns of a section followed by a
// continuous one are balanced. False when the flow met the previous
// pagination again and took over the rest.
bool Paginator::flow_section(std::size_t si, const SectionProps& props, std::uint64_t first, std::uint64_t last) {
  const bool balanced = !is_flow_view() && props.columns.count >= 2 && props.valign == PageVAlign::Top &&
                        si + 1 < sections_.props.size() &&
                        sections_.props[si + 1].start == SectionStart::Continuous;
  std::optional<PassCheckpoint> cp;
  if (balanced) cp = take_pass_checkpoint();
  no_checkpoints_ = balanced;
  if (ahead_ && props.columns.count <= 1) layout_paragraphs_ahead(ctx_, doc_.body, first, last + 1, col_w());
  place_range(first, last + 1);
  if (converged_) return false;
  if (cp && pages_.size() - cp->pages + 1 <= MAX_BALANCE_PAGES) balance(*cp, first, last + 1);
  no_checkpoints_ = false;
  return true;
}

// The end of the document: the endnotes left, vertical alignment of the
// pages, and footnotes carried on to pages of their own.
void Paginator::finish_flow() {
  if (pages_.empty()) {
    // A body without sections still shows one page.
    static const SectionProps fallback;
    if (!ps_.sect) ps_.sect = &fallback;
    start_new_page(0);
  }
  place_endnotes(0, true);
  apply_vertical_alignment();
  place_page_footnotes();
  for (int k = 0; k < MAX_CARRY_PAGES && !ps_.carry.empty(); ++k) {
    start_new_page(doc_.body.size());
    place_page_footnotes();
  }
  ps_.carry.clear();
}

void Paginator::headers_and_footers() {
  if (sections_.props.empty()) return;
  std::vector<bool> seen(sections_.props.size(), false);
  if (parts_have_styleref(doc_)) ctx_.styleref = std::make_shared<const StyleRefIndex>(build_styleref_index(doc_));
  // A page taken over from the previous pagination keeps its header and
  // footer when they would be laid out from the same input: the same parts,
  // sections and settings (which taking pages over asks for), the same list
  // counters, and the page's own number, kind and counts.
  const bool keep_laid = old_ && old_->headers_laid && !ctx_.styleref && !doc_.settings.mirror_margins &&
                         same_counters(old_->flow_end_counters, ctx_.counters);
  headers_laid_ = true;
  for (auto& page : pages_) {
    if (ctx_.styleref) {
      std::vector<PagePiece> pieces;
      for (const auto& item : page.items)
        if (const auto* lines = item.as<LinesItem>(); lines && lines->story.is_body()) pieces.push_back({lines->path, 0});
      ctx_.styleref_anchor = styleref_page_anchor(*ctx_.styleref, pieces, std::uint32_t(page.first_block));
    }
    const std::size_t si = std::min<std::size_t>(page.section_index, sections_.props.size() - 1);
    const SectionProps& s = sections_.props[si];
    const bool first = !seen[si];
    seen[si] = true;
    std::uint8_t kind = 0;
    if (first && s.title_page) kind = 1;
    else if (doc_.settings.even_odd_headers && page.number % 2 == 0) kind = 2;
    page.header_footer_kind = kind;
    const auto pick = [&](const HeaderSet& set) -> std::optional<std::uint32_t> {
      if (kind == 1) return set.first;
      if (kind == 2 && set.even) return set.even;
      return set.default_;
    };
    ctx_.page_numbers.page = page.number;
    ctx_.page_numbers.total_pages = std::uint32_t(std::min<std::size_t>(pages_.size(), 0xffffffffu));
    ctx_.page_numbers.section_pages = si < ctx_.section_page_counts.size() ? ctx_.section_page_counts[si] : 1;
    ctx_.page_numbers.section_number = std::uint32_t(std::min<std::size_t>(si + 1, 0xffffffffu));
    ctx_.page_numbers.number_format = std::uint8_t(s.page_num_format);
    const LayoutPage::HeaderFooterMade made{page.number, page.section_index, ctx_.page_numbers.total_pages,
                                            ctx_.page_numbers.section_pages};
    const auto part_of = [&](bool footer) -> std::optional<std::uint32_t> {
      const auto id = pick(footer ? sections_.footers[si] : sections_.headers[si]);
      return id && doc_.parts.contains(*id) ? id : std::nullopt;
    };
    if (keep_laid && page.header_footer_made == made && page.header_part == part_of(false) &&
        page.footer_part == part_of(true))
      continue;
    page.header_items.clear();
    page.footer_items.clear();
    page.header_part.reset();
    page.footer_part.reset();
    page.header_footer_made = made;
    const float x = s.margin_left + s.gutter;
    for (int footer = 0; footer < 2; ++footer) {
      const auto id = pick(footer ? sections_.footers[si] : sections_.headers[si]);
      if (!id) continue;
      auto it = doc_.parts.find(*id);
      if (it == doc_.parts.end()) continue;
      ListCounters saved = ctx_.counters;
      const InheritedWidth inherited(ctx_, inherited_width(si, *id));
      float y = s.header;
      if (footer) {
        y = s.page_h - s.footer - place_blocks(ctx_, StoryRef::of_part(*id), it->second.blocks, {}, text_width(s), false, 0).height;
        ctx_.counters = saved;
      }
      const PageFrame frame{&s, x, finite_or(y), page.number, doc_.settings.mirror_margins};
      PlacedBlocks pb = place_blocks(ctx_, StoryRef::of_part(*id), it->second.blocks, {}, text_width(s), false, 0, &frame);
      ctx_.counters = std::move(saved);
      for (auto& b : pb.blocks) translate_block(b, x, finite_or(y));
      // Objects of the story's cells set against the page stand where the
      // page puts them.
      ctx_.page_section = &s;
      ctx_.page_number = page.number;
      ctx_.page_x = ctx_.page_y = 0;
      std::size_t behind_at = 0;
      place_cell_page_objects(ctx_, pb.page_objects, {&s, 0, 0, page.number, doc_.settings.mirror_margins}, pb.blocks,
                              &behind_at);
      (footer ? page.footer_items : page.header_items) = std::move(pb.blocks);
      (footer ? page.footer_part : page.header_part) = *id;
    }
    if (doc_.settings.mirror_margins && page.number % 2 == 0) {
      const float d = s.margin_right - s.margin_left - s.gutter;
      if (std::isfinite(d) && std::abs(d) >= 0.001f) {
        const std::size_t borders = page_border_items(s).size();
        page.body.x += d;
        for (std::size_t i = borders; i < page.items.size(); ++i) translate_block(page.items[i], d, 0);
        for (auto& b : page.header_items) translate_block(b, d, 0);
        for (auto& b : page.footer_items) translate_block(b, d, 0);
      }
    }
  }
  ctx_.styleref_anchor.reset();
}

DocumentLayout Paginator::run(PaginationMemo* old, PaginationMemo* record) {
  old_ = old;
  record_ = record;
  const auto breaks = doc_.section_breaks();
  // Endnote references in reading order, with their sections.
  if (ctx_.note_numbers) {
    auto entries = endnote_entries(*ctx_.note_numbers, doc_);
    std::sort(entries.begin(), entries.end());
    for (const auto& e : entries) endnotes_.emplace_back(e.part, e.section);
  }
  // Footnote references in reading order, those in text boxes included (a
  // relayout compares them).
  for (const std::uint32_t id : doc_.block_note_refs(doc_.body))
    if (is_footnote(doc_, id)) footnotes_.push_back(id);
  // Empty paragraphs that end a section before a continuous one, and
  // paragraphs whose mark and text are hidden, take no room.
  for (const std::uint64_t b : empty_paragraphs_before_continuous_sections(breaks, doc_.body))
    ctx_.collapsible.push_back(b);
  if (!ctx_.options.show_hidden)
    for (std::size_t b = 0; b < doc_.body.size(); ++b)
      if (const Paragraph* p = doc_.body[b]->para(); p && p->mark->hidden.value_or(false) && p->visible_text().empty())
        ctx_.collapsible.push_back(b);
  std::sort(ctx_.collapsible.begin(), ctx_.collapsible.end());
  ctx_.collapsible.erase(std::unique(ctx_.collapsible.begin(), ctx_.collapsible.end()), ctx_.collapsible.end());

  const std::uint64_t work0 = ctx_.work;
  section_loop();
  flow_end_counters_ = ctx_.counters;
  const std::uint8_t view = ctx_.options.view_mode;
  if (view == 1 || view == 2 || view == 4) {
    auto& page = pages_.front();
    float bottom = 0;
    bool any = false;
    for (const auto& b : page.items)
      if (b.as<LinesItem>()) {
        bottom = std::max(bottom, block_vertical_extent(b).second);
        any = true;
      }
    page.height = any ? bottom + 36 : 36;
  }
  if (sections_.any_turned)
    for (auto& page : pages_) {
      const std::size_t si = std::min<std::size_t>(page.section_index, sections_.props.size() - 1);
      if (si < sections_.turned.size() && sections_.turned[si])
        rotate_page_items(page, std::uint8_t(sections_.props[si].text_direction), sections_.props[si]);
    }
  if (view == 0) headers_and_footers();
  ctx_.collecting = false;
  DocumentLayout out;
  out.pages = std::move(pages_);
  out.body_index.reserve(doc_.body.size() + doc_.body.size() / 4);
  for (std::size_t pi = 0; pi < out.pages.size(); ++pi) {
    const auto& items = out.pages[pi].items;
    for (std::size_t i = 0; i < items.size(); ++i)
      if (const auto* l = items[i].as<LinesItem>(); l && l->story.is_body() && !l->path.empty())
        out.body_index.push_back({l->path[0], body_path_hash(l->path), pi, i});
  }
  if (!std::is_sorted(out.body_index.begin(), out.body_index.end())) {
    // The pages hold the body's blocks in order, so mostly only the
    // entries of one block (the cells of a table) stand out of order.
    const auto by_block = [](const BodyIndexEntry& a, const BodyIndexEntry& b) { return a.block < b.block; };
    auto& index = out.body_index;
    if (std::is_sorted(index.begin(), index.end(), by_block)) {
      for (auto from = index.begin(); from != index.end();) {
        const auto to = std::upper_bound(from, index.end(), *from, by_block);
        if (!std::is_sorted(from, to)) std::sort(from, to);
        from = to;
      }
    } else {
      std::sort(index.begin(), index.end());
    }
  }
  // Comment balloons are drawn in a margin added to the printed pages once
  // every body position can be found on them.
  if (ctx_.options.export_balloons && view != 1 && view != 2 && view != 4) layout_comment_balloons(ctx_, out);
  out.work_count = ctx_.work - work0;
  out.balance_trials = balance_trials_;
  if (record_) finish_record(out);
  return out;
}

}  // namespace

UnchangedEnds unchanged_ends(const BlockList& now, const BlockList& was) {
  UnchangedEnds ends;
  std::size_t& prefix = ends.prefix;
  while (prefix < now.size() && prefix < was.size() && now[prefix] == was[prefix]) ++prefix;
  std::size_t& suffix = ends.suffix;
  while (suffix + prefix < now.size() && suffix + prefix < was.size() &&
         now[now.size() - 1 - suffix] == was[was.size() - 1 - suffix])
    ++suffix;
  return ends;
}

DocumentLayout layout_document(const Document& doc, LayoutCache& cache, const LayoutOptions& options) {
  const auto t0 = std::chrono::steady_clock::now();
  // The same shared records are the same style sheet and numbering, whose
  // text's hash the cache keeps; other ones are written out and hashed.
  const bool same_records = cache.records_hash && &*cache.styles == &*doc.styles && &*cache.numbering == &*doc.numbering;
  const SipHash13 records = same_records ? *cache.records_hash : layout_records_hash(layout_records_text(doc));
  const std::uint64_t fp = layout_fingerprint_with(doc, options, records);
  const bool same_styles = &*cache.styles == &*doc.styles || cache.styles == doc.styles;
  const bool same_numbering = &*cache.numbering == &*doc.numbering || cache.numbering == doc.numbering;
  if (fp != cache.fingerprint || !same_styles || !same_numbering) {
    cache.layouts.clear();
    cache.widths.clear();
    cache.pagination.reset();
    cache.fingerprint = fp;
  }
  if (!same_records) {
    cache.styles = doc.styles;
    cache.numbering = doc.numbering;
    cache.records_hash = records;
  }
  cache.requested.clear();
  // Page fields that show the number of pages (NUMPAGES, SECTIONPAGES) know
  // it only after a run: while a run that lays such a field out ends with
  // other counts than it was given, it runs again with the new counts, at
  // most three times more.
  PageNumbers counts;
  std::vector<std::uint32_t> section_counts;
  DocumentLayout out;
  // Footnotes numbered again on each page know their pages after a run.
  const bool notes_by_page = notes_restart_each_page(doc);
  std::unordered_map<std::uint32_t, std::uint64_t> note_pages;
  for (int reruns = 0;; ++reruns) {
    Context ctx{doc, cache, options};
    TextBoxState text_boxes;
    ctx.text_boxes = &text_boxes;
    ctx.drop_deleted = options.hide_deletions || options.hide_markup || options.revision_balloons;
    ctx.drop_moved = options.hide_moves || options.hide_markup || options.revision_balloons;
    ctx.page_numbers.total_pages = counts.total_pages;
    ctx.section_page_counts = section_counts;
    ctx.note_numbers = std::make_shared<const NoteNumberTable>(
        number_body_notes(doc, ctx.drop_deleted, ctx.drop_moved, note_pages));
    ctx.note_numbers_fingerprint = note_table_fingerprint(*ctx.note_numbers);
    // The previous pagination's memo is taken out of the cache: this one
    // may move its pages over, and leaves its own.
    std::shared_ptr<PaginationMemo> old = std::move(cache.pagination);
    auto record = std::make_shared<PaginationMemo>();
    out = Paginator(ctx, doc).run(reruns == 0 ? old.get() : nullptr, record.get());
    bool notes_moved = false;
    if (notes_by_page && options.view_mode == 0) {
      note_pages = footnote_reference_pages(doc, out);
      notes_moved = number_body_notes(doc, ctx.drop_deleted, ctx.drop_moved, note_pages) != *ctx.note_numbers;
    }
    if (!ctx.total_page_flag && !notes_moved) cache.pagination = std::move(record);
    if (options.view_mode != 0 || (!ctx.total_page_flag && !notes_moved) || reruns >= 3) break;
    const std::uint32_t total = std::uint32_t(std::clamp<std::size_t>(out.pages.size(), 1, 0xffffffffu));
    std::vector<std::uint32_t> per_section;
    for (const LayoutPage& page : out.pages) {
      const std::size_t si = std::min<std::size_t>(page.section_index, 1u << 20);
      if (per_section.size() <= si) per_section.resize(si + 1, 0);
      if (per_section[si] < 0xffffffffu) ++per_section[si];
    }
    for (auto& n : per_section) n = std::max<std::uint32_t>(n, 1);
    if (total == counts.total_pages && per_section == section_counts && !notes_moved) break;
    counts.total_pages = total;
    section_counts = std::move(per_section);
  }
  // Entries no longer asked for go once the maps outgrow four times the
  // working set.
  // A relayout asks only for the paragraphs it laid out again: the ones on
  // the pages it took over are part of the working set too, and stay.
  const auto limit = [&] { return 4 * std::max<std::size_t>({1024, cache.requested.size(), cache.pages_working_set}); };
  if (cache.layouts.size() + cache.widths.size() > limit()) {
    std::unordered_set<const ParaLayout*> shown;
    const auto visit = [&](const std::vector<LayoutBlock>& items, auto& self) -> void {
      for (const auto& b : items) {
        if (const auto* l = b.as<LinesItem>()) shown.insert(l->para.get());
        else if (const auto* c = b.as<ClipItem>()) self(c->items, self);
      }
    };
    for (const LayoutPage& page : out.pages) {
      visit(page.items, visit);
      visit(page.header_items, visit);
      visit(page.footer_items, visit);
    }
    cache.pages_working_set = shown.size();
    if (cache.layouts.size() + cache.widths.size() > limit()) {
      const ParagraphLayoutKeyHash hash;
      std::erase_if(cache.layouts, [&](const auto& e) {
        return !cache.requested.contains(hash(e.first)) && !(e.second && shown.contains(e.second.get()));
      });
      std::erase_if(cache.widths, [&](const auto& e) { return !cache.requested.contains(hash(e.first)); });
    }
  }
  out.elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return out;
}

}  // namespace tavix::word::layout
