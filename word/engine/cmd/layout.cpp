// The layout family: its records, the paper and margin commands, section
// breaks and text columns. The section switches, page setup, line numbers,
// the grid, text direction and hyphenation are in layout_setup.cpp.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>

#include "common/text/ascii.h"
#include "word/engine/detail/layout_commands.h"
#include "word/engine/detail/support.h"
#include "word/engine/params.h"
#include "word/geom/paper.h"

namespace tavix::word {

namespace layout_cmd {

namespace {

// One named set of margins, in points. margins looks the name up with an exact, case-sensitive
// match.
struct MarginPreset {
  std::string_view name;
  float top, bottom, left, right;
  bool mirrored;
};
// Values run top, bottom, left, right, with 72 to the inch: "moderate" has 0.75 inch at the sides,
// "wide" has 2 inches. The names are repeated in the help text of layout.margins, so change both
// together.
constexpr std::array<MarginPreset, 6> kMarginPresets{{
    {"normal", 72, 72, 72, 72, false},
    {"narrow", 36, 36, 36, 36, false},
    {"moderate", 72, 72, 54, 54, false},
    {"wide", 72, 72, 144, 144, false},
    {"mirrored", 72, 72, 90, 72, true},
    {"office2003", 72, 72, 90, 90, false},
}};

// Rounds for use in messages, so 467.6 reads "468". The clamp keeps the value within the range of
// long long, since converting a larger one would be undefined.
std::string whole_points(float v) {
  char buf[32];
  const double r = std::round(double(v));
  const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(std::clamp(r, -1e15, 1e15)));
  return std::string(buf, res.ptr);
}

// Index of the top-level block that holds the path, even for a position nested deeper. An empty
// path counts as block 0.
std::uint32_t block_of_path(const IndexPath& path) { return path.empty() ? 0 : path.front(); }

// A section is known by the index of its last block. These indexes go stale as soon as a paragraph
// is split, so a list taken earlier describes the body only as it was then.
std::vector<std::uint32_t> section_keys(const Document& doc) {
  std::vector<std::uint32_t> keys;
  for (const SectionBreak& b : doc.section_breaks()) keys.push_back(b.last_block);
  return keys;
}

bool contains(const std::vector<std::uint32_t>& keys, std::uint32_t k) {
  return std::find(keys.begin(), keys.end(), k) != keys.end();
}

}  // namespace

std::optional<std::uint64_t> arg_count(const JsonValue& args, std::string_view key) {
  return count_value(arg(args, key));
}

// Carries a position across a paragraph split, where `split` is the cut and `second` the start of
// the new paragraph. With a cut at offset 10 of block 4, offset 3 stays, offset 14 becomes offset
// 4 of block 5, and a position in block 6 moves to block 7.
Pos position_after_split(const Pos& p, const Pos& split, const Pos& second) {
  if (!(p.story == split.story)) return p;
  if (p.path != split.path) {
    Pos out = p;
    // Only top-level blocks after the split one move down by one. Positions in earlier blocks, or
    // elsewhere inside the same block, keep their path. The limit check stops the index from
    // wrapping round to 0.
    if (!out.path.empty() && !split.path.empty() && out.path.front() > split.path.front() &&
        out.path.front() < std::numeric_limits<std::uint32_t>::max()) {
      ++out.path.front();
    }
    return out;
  }
  // A position exactly at the cut goes with the second half and lands at its offset 0.
  if (p.off < split.off) return p;
  Pos out = p;
  out.path = second.path;
  out.off = p.off - split.off;
  return out;
}

// Splits the paragraph at the start of the selection and makes the first half the end of a
// section. The text before the break keeps the old properties, including how its section starts;
// the text after it gets a copy that starts as `kind` says. On success the selection covers the
// same text as before, and a plain caret ends up at the start of the second half.
// isolate_selection and columns rely on that.
std::expected<void, SessionError> insert_section_break(Session& s, SectionStart kind) {
  const Selection kept = s.state().selection;
  const auto [start, end] = s.state().selection.ordered();
  if (!start.story.is_body() || start.path.size() > 3) {
    return std::unexpected(SessionError::failed("section breaks go in the main text"));
  }
  // The properties are read at the caret, so the caret must first stand where the split will be.
  // The failure paths below put the kept selection back.
  s.state().selection = Selection::collapsed_at(start);
  const SectionProps old = s.caret_section_props();
  auto split = s.state().document.split_paragraph(start);
  if (!split) {
    s.state().selection = kept;
    return std::unexpected(SessionError::from_edit(split.error()));
  }
  const Pos second = *split;
  // After the split, `start` still leads to the first half, which is the paragraph that must carry
  // the section's properties.
  auto para = s.state().document.paragraph_at_or_err(start);
  if (!para) {
    s.state().selection = kept;
    return std::unexpected(SessionError::from_edit(para.error()));
  }
  (*para)->section = old;
  (*para)->renew_rev();
  // Copied from the old properties, so page size, margins and columns continue unchanged after the
  // break and only the start differs.
  SectionProps next = old;
  next.start = kind;
  s.state().document.section_props_at(block_of_path(second.path)) = std::move(next);
  // The end was measured before the split and may lie in the paragraph that was cut, so it has to
  // be mapped. The start simply becomes the second half.
  const Pos mapped_end = position_after_split(end, start, second);
  // Keeps the direction of the selection: one made backwards still has its focus at the front.
  if (compare_pos(kept.anchor, kept.focus) <= 0) {
    s.state().selection = Selection{second, mapped_end};
  } else {
    s.state().selection = Selection{mapped_end, second};
  }
  return {};
}

// Sets the paper of the selected sections from a paper name or from `width` and `height`; the name
// wins when both are given. The two sides are only sorted into shorter and longer, and each
// section's own orientation decides which is the width. Letter, 612 × 792, becomes 792 wide in a
// landscape section.
CommandResult size(Session& s, const JsonValue& args) {
  float w = 0, h = 0;
  if (const JsonValue& name = arg(args, "name"); name.is_string()) {
    const std::string& n = name.get_ref<const std::string&>();
    const std::span<const PaperSize> papers = paper_sizes();
    // Upper and lower case are treated alike for ASCII letters, and a name longer than 15 bytes
    // matches nothing.
    const auto it = std::find_if(papers.begin(), papers.end(),
                                 [&n](const PaperSize& p) { return n.size() <= 15 && ascii::iequal(p.name, n); });
    if (it == papers.end()) return std::unexpected(SessionError::bad_params("unknown paper `" + n + "`"));
    w = it->width;
    h = it->height;
  } else {
    const auto width = arg_points(args, "width");
    if (!width) return std::unexpected(SessionError::bad_params("`width` (number) is required"));
    const auto height = arg_points(args, "height");
    if (!height) return std::unexpected(SessionError::bad_params("`height` (number) is required"));
    w = *width;
    h = *height;
  }
  // Applies to named papers as well as to given numbers.
  w = std::clamp(w, 7.2f, 1584.0f);
  h = std::clamp(h, 7.2f, 1584.0f);
  const float shorter = std::min(w, h), longer = std::max(w, h);
  const std::vector<std::uint32_t> keys = s.selected_section_keys();
  // Every section is checked before the next loop changes the first one, so a refusal leaves no
  // section with the new size.
  for (const std::uint32_t key : keys) {
    const SectionProps& sp = s.state().document.section_props_at(key);
    const float nw = sp.landscape ? longer : shorter, nh = sp.landscape ? shorter : longer;
    // At least 36 pt must remain for text in each direction. With 72 pt side margins and no
    // gutter, a page 180 pt wide just passes, since 144 is not more than 180 − 36, while one of
    // 170 is refused.
    if (sp.margin_left + sp.margin_right + sp.gutter > nw - 36 || sp.margin_top + sp.margin_bottom > nh - 36) {
      return std::unexpected(SessionError::bad_params(
          "The margins don't fit on a page this size; make the margins smaller first."));
    }
  }
  for (const std::uint32_t key : keys) {
    SectionProps& sp = s.state().document.section_props_at(key);
    sp.page_w = sp.landscape ? longer : shorter;
    sp.page_h = sp.landscape ? shorter : longer;
  }
  return s.section_report();
}

// Starts from the margins of the caret's section, applies a preset or the given sides, and writes
// the result to all selected sections. A side left out therefore takes the caret section's value
// in each of them, not the value each section had.
CommandResult margins(Session& s, const JsonValue& args) {
  const SectionProps caret = s.caret_section_props();
  float top = caret.margin_top, bottom = caret.margin_bottom, left = caret.margin_left, right = caret.margin_right;
  // Stays empty without a preset. That differs from a preset that says false, which switches
  // mirrored margins off.
  std::optional<bool> preset_mirror;
  if (const JsonValue& preset = arg(args, "preset"); preset.is_string()) {
    const std::string& n = preset.get_ref<const std::string&>();
    const auto it = std::find_if(kMarginPresets.begin(), kMarginPresets.end(),
                                 [&n](const MarginPreset& p) { return p.name == n; });
    if (it == kMarginPresets.end()) return std::unexpected(SessionError::bad_params("unknown preset `" + n + "`"));
    top = it->top;
    bottom = it->bottom;
    left = it->left;
    right = it->right;
    preset_mirror = it->mirrored;
  } else {
    top = arg_points(args, "top").value_or(top);
    bottom = arg_points(args, "bottom").value_or(bottom);
    left = arg_points(args, "left").value_or(left);
    right = arg_points(args, "right").value_or(right);
  }
  // Negative margins are raised to zero instead of being refused.
  top = std::max(top, 0.0f);
  bottom = std::max(bottom, 0.0f);
  left = std::max(left, 0.0f);
  right = std::max(right, 0.0f);
  std::optional<float> gutter = arg_points(args, "gutter");
  if (gutter) gutter = std::max(*gutter, 0.0f);
  // The gutter in use counts towards the room check even when the command doesn't change it. On a
  // page 612 pt wide, left, right and gutter together may reach 576.
  const float g = gutter.value_or(caret.gutter);
  if (left + right + g > caret.page_w - 36 || top + bottom > caret.page_h - 36) {
    return std::unexpected(SessionError::bad_params("margins leave no room for text"));
  }
  // An explicit `mirror` overrides the preset. The setting belongs to the whole document, not to
  // the selected sections.
  if (const auto mirror = arg_bool(args, "mirror")) {
    s.state().document.settings.mirror_margins = *mirror;
  } else if (preset_mirror) {
    s.state().document.settings.mirror_margins = *preset_mirror;
  }
  for (const std::uint32_t key : s.selected_section_keys()) {
    SectionProps& sp = s.state().document.section_props_at(key);
    sp.margin_top = top;
    sp.margin_bottom = bottom;
    sp.margin_left = left;
    sp.margin_right = right;
    // Unlike the four margins, a gutter that wasn't given is left as each section has it.
    if (gutter) sp.gutter = *gutter;
  }
  return s.section_report();
}

// Handles page, column and line breaks by running the matching text command, and the four section
// kinds through insert_section_break. A missing `kind`, or one that isn't a string, means a page
// break.
CommandResult section_break(Session& s, const JsonValue& args) {
  const JsonValue& k = arg(args, "kind");
  const std::string kind = k.is_string() ? k.get<std::string>() : std::string("page");
  const char* inner = kind == "page"           ? "text.pageBreak"
                      : kind == "column"       ? "text.columnBreak"
                      : kind == "textWrapping" ? "text.lineBreak"
                                               : nullptr;
  if (inner) {
    const CommandSpec* spec = s.state().commands->find(inner);
    // If the text command isn't registered or has nothing to run, the document stays unchanged and
    // the selection is returned without an error.
    if (!spec || !spec->run) return s.selection_value();
    return spec->run(s, args);
  }
  std::optional<SectionStart> start;
  if (kind == "nextPage") start = SectionStart::NextPage;
  if (kind == "continuous") start = SectionStart::Continuous;
  if (kind == "evenPage") start = SectionStart::EvenPage;
  if (kind == "oddPage") start = SectionStart::OddPage;
  // `start` is still empty when none of the four names matched, so an unknown kind is refused
  // before any text is split.
  if (!start) return std::unexpected(SessionError::bad_params("unknown break `" + kind + "`"));
  if (auto done = insert_section_break(s, *start); !done) return std::unexpected(done.error());
  return s.selection_value();
}

namespace {

constexpr std::string_view kWidthsMessage = "widths: [[width, space after], …] in points, 1–12 columns";

// Turns the arguments into a column setup without touching the document. `widths` takes precedence
// over `count` and `preset`. Lengths are judged against the text width of the caret's section,
// even if the result later goes to other sections.
std::expected<Columns, SessionError> read_columns(const Session& s, const JsonValue& args) {
  const JsonValue& preset_v = arg(args, "preset");
  const std::optional<std::string> preset = preset_v.is_string() ? std::optional(preset_v.get<std::string>()) : std::nullopt;
  const float space = std::clamp(arg_points(args, "space").value_or(36.0f), 0.0f, 300.0f);
  const bool separator = arg_bool(args, "separator").value_or(false);
  const SectionProps caret = s.caret_section_props();
  // Page width less margins and gutter, for example 612 − 72 − 72 = 468, and never below 18 pt.
  const float tw = std::max(caret.page_w - caret.margin_left - caret.margin_right - caret.gutter, 18.0f);
  Columns out;
  out.separator = separator;
  out.space = space;
  const JsonValue& widths = arg(args, "widths");
  if (!widths.is_null()) {
    if (!widths.is_array() || widths.empty() || widths.size() > 12) {
      return std::unexpected(SessionError::bad_params(std::string(kWidthsMessage)));
    }
    std::vector<std::pair<float, float>> pairs;
    float sum = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      const JsonValue& e = widths[i];
      const bool last = i + 1 == widths.size();
      if (!e.is_array() || e.empty() || !e[0].is_number()) {
        return std::unexpected(SessionError::bad_params(std::string(kWidthsMessage)));
      }
      const float w = e[0].get<float>();
      if (!std::isfinite(w)) return std::unexpected(SessionError::bad_params(std::string(kWidthsMessage)));
      float after = 0;
      // The space after the last column is ignored, since nothing follows it. A missing or
      // non-numeric space counts as 0, so such columns touch.
      if (!last && e.size() > 1 && e[1].is_number() && std::isfinite(e[1].get<float>())) after = e[1].get<float>();
      if (w < 18 || after < 0 || after > 300) {
        return std::unexpected(
            SessionError::bad_params("each column must be at least 0.25\" wide, with 0–300 pt after it"));
      }
      pairs.emplace_back(w, after);
      sum += w + after;
    }
    // One point of slack allows for rounding: in 468 pt of text, columns adding up to 469 pass and
    // 470 are refused.
    if (sum > tw + 1) {
      return std::unexpected(SessionError::bad_params("the columns (" + whole_points(sum) + " pt) are wider than the text (" +
                                                      whole_points(tw) + " pt)"));
    }
    // A single column is stored as a plain count, without its width, so it takes the full text
    // width.
    if (pairs.size() == 1) {
      out.count = 1;
      return out;
    }
    out.count = static_cast<std::uint32_t>(pairs.size());
    // The common space takes the first gap, while the pairs keep the gap after each column.
    out.space = pairs.front().second;
    out.widths = std::move(pairs);
    return out;
  }
  // The presets "left" and "right" describe two unequal columns, so they change the default count
  // from 1 to 2.
  const bool two_part = preset == "left" || preset == "right";
  const std::uint64_t n = arg_count(args, "count").value_or(two_part ? 2 : 1);
  if (n < 1 || n > 12) return std::unexpected(SessionError::bad_params("columns must be 1–12"));
  out.count = static_cast<std::uint32_t>(n);
  // The preset names the side of the narrow column. In 468 pt of text with a space of 36, 432 pt
  // are shared out: "right" gives 288 then 144, "left" gives 144 then 288.
  if (preset == "right") out.widths = {{(tw - space) * 2 / 3, space}, {(tw - space) / 3, 0}};
  if (preset == "left") out.widths = {{(tw - space) / 3, space}, {(tw - space) * 2 / 3, 0}};
  return out;
}

// Works on whichever sections the selection touches at this moment, so any new breaks must be in
// place and the selection set before it is called.
void set_selected_columns(Session& s, const Columns& value) {
  for (const std::uint32_t key : s.selected_section_keys()) s.state().document.section_props_at(key).columns = value;
}

// Closes the selected main text off in a section of its own.
std::expected<void, SessionError> isolate_selection(Session& s) {
  // Refused before anything is split, because the steps below work with top-level blocks of the
  // body.
  if (!s.has_main_text_selection()) {
    return std::unexpected(SessionError::bad_params("selected text in the main text, outside tables, is needed"));
  }
  // Must be noted now, since the selection is collapsed for each break and has to be rebuilt at
  // the end.
  const bool forward = compare_pos(s.state().selection.anchor, s.state().selection.focus) <= 0;
  auto [start, end] = s.state().selection.ordered();
  std::vector<std::uint32_t> keys = section_keys(s.state().document);
  const std::uint32_t sb = block_of_path(start.path);
  std::uint32_t eb = block_of_path(end.path);
  // A selection that ends at the very start of a section contains none of its text. The end is
  // moved back to the end of the paragraph before, otherwise that next section would be drawn in.
  // If the block before isn't a paragraph, the end stays.
  if (end.off == 0 && end.path.size() == 1 && eb > sb && contains(keys, eb - 1)) {
    if (const Paragraph* prev = s.state().document.body[eb - 1]->para()) {
      --eb;
      end = Pos{StoryRef::body(), {eb}, prev->text.size()};
    }
  }
  const Paragraph* end_para = s.state().document.paragraph_at(end);
  const bool at_end = end_para && end.path.size() == 1 && end.off >= end_para->text.size();
  // No break is needed after the text when it already reaches the end of a section or of the
  // document; one there would only add an empty paragraph.
  const bool break_after =
      !(at_end && (contains(keys, eb) || eb + 1 >= s.state().document.body.size()));
  // Tells whether the first selected block opens a section: it is the first block of the body, or
  // the block before it closes a section. With the selection at offset 0 of such a block, no break
  // is needed before it.
  bool follows_section = sb == 0;
  if (sb > 0 && contains(keys, sb - 1)) follows_section = true;
  const bool break_before = !(start.off == 0 && start.path.size() == 1 && follows_section);
  // The later break goes in first. It lies at or behind `start`, so `start` stays valid for the
  // second split, and `end` still marks the last selected character in the first half.
  if (break_after) {
    s.state().selection = Selection::collapsed_at(end);
    if (auto r = insert_section_break(s, SectionStart::Continuous); !r) return r;
  }
  Pos new_start = start, new_end = end;
  if (break_before) {
    s.state().selection = Selection::collapsed_at(start);
    if (auto r = insert_section_break(s, SectionStart::Continuous); !r) return r;
    new_start = s.state().selection.focus;
    // The second split moves the end too. For offsets 5 to 12 of block 3, the text is cut at 12
    // and then at 5, which leaves it in block 4 from 0 to 7.
    new_end = position_after_split(end, start, new_start);
  }
  s.state().selection = forward ? Selection{new_start, new_end} : Selection{new_end, new_start};
  return {};
}

}  // namespace

// Reads the column setup once, then gives it to the sections chosen by `apply`. Reading comes
// first so that bad arguments are refused before a section break has been inserted.
CommandResult columns(Session& s, const JsonValue& args) {
  auto value = read_columns(s, args);
  if (!value) return std::unexpected(value.error());
  const JsonValue& apply_v = arg(args, "apply");
  // Without `apply`, selected main text is put into a section of its own; otherwise the current
  // section changes as a whole.
  const std::string apply =
      apply_v.is_string() ? apply_v.get<std::string>() : (s.has_main_text_selection() ? "selection" : "section");
  if (apply == "section") {
    set_selected_columns(s, *value);
  } else if (apply == "document") {
    // Every section gets the same setup, so unequal widths measured in the caret's section are
    // copied as they are.
    for (const SectionBreak& b : s.state().document.section_breaks()) s.state().document.section_props_at(b.last_block).columns = *value;
  } else if (apply == "forward") {
    // Only the start of the selection counts here. The break leaves the caret in the part after
    // it, so the next call reaches that part, and the text before the break keeps its columns.
    s.state().selection = Selection::collapsed_at(s.state().selection.ordered().first);
    if (auto r = insert_section_break(s, SectionStart::Continuous); !r) return std::unexpected(r.error());
    set_selected_columns(s, *value);
  } else if (apply == "selection") {
    // isolate_selection may add up to two breaks and leaves the selection inside the new section,
    // which is then the one that receives the columns.
    if (auto r = isolate_selection(s); !r) return std::unexpected(r.error());
    set_selected_columns(s, *value);
  } else {
    return std::unexpected(
        SessionError::bad_params("unknown apply `" + apply + "` (section, document, forward or selection)"));
  }
  return s.section_report();
}

}  // namespace layout_cmd

// Lists each command with its place in the ribbon, its argument help, its availability check and
// its handler. The help texts repeat names and limits that the handlers enforce, so a change on
// one side needs the same change on the other.
void register_layout_commands(std::vector<CommandSpec>& out) {
  using namespace layout_cmd;
  // One check serves the whole family: every layout command is available or unavailable together.
  const Availability ok = layout_design_available;
  const std::string_view setup = "Layout › Page Setup";
  out.push_back({"layout.margins", "Margins", setup, "",
                 R"~({"preset"?: "normal|narrow|moderate|wide|mirrored|office2003", "top"?: pt, "bottom"?: pt, "left"?: pt, "right"?: pt, "gutter"?: pt, "mirror"?: bool})~",
                 ok, margins, true});
  out.push_back({"layout.orientation", "Orientation", setup, "", R"~({"value": "portrait|landscape"})~", ok, orientation,
                 true});
  // The limits quoted here are those of the clamp in size: 7.2 pt is 0.1 inch and 1584 pt is 22
  // inches.
  out.push_back({"layout.size", "Size", setup, "",
                 R"~({"name"?: "Letter|Legal|A4|…", "width"?: pt, "height"?: pt} (each side clamped to 7.2–1584 pt, 0.1–22 in; the section keeps its orientation))~",
                 ok, size, true});
  // The default described for `apply` is chosen in columns, while the limits on count, widths and
  // gaps come from read_columns.
  out.push_back({"layout.columns", "Columns", setup, "",
                 R"~({"count": 1-12, "space"?: pt, "separator"?: bool, "preset"?: "left|right", "widths"?: [[width pt, space after pt], …] (unequal columns; sets the count), "apply"?: "section|document|forward|selection"} (default: selection when text is selected in the main text — section breaks around it — else section))~",
                 ok, columns, true});
  out.push_back({"layout.break", "Breaks", setup, "",
                 R"~({"kind": "page|column|textWrapping|nextPage|continuous|evenPage|oddPage"})~", ok, section_break,
                 true});
  out.push_back({"layout.lineNumbers", "Line Numbers", setup, "",
                 R"~({"value"?: "none|continuous|restartPage|restartSection", "start"?: 1-32767, "countBy"?: 1-100, "distance"?: pt (0 = auto)})~",
                 ok, line_numbers, true});
  out.push_back({"layout.hyphenation", "Hyphenation", setup, "",
                 R"~({"value"?: bool (automatic; toggles when nothing is given), "zone"?: pt, "caps"?: bool (hyphenate words in capitals), "limit"?: n (consecutive hyphens, 0 = no limit)})~",
                 ok, hyphenation, true});
  out.push_back({"layout.manualHyphenation", "Manual Hyphenation", "Layout › Page Setup › Hyphenation", "",
                 R"~({"from"?: Pos (default: the caret)} → the next word at a line end that could be hyphenated: {"word", "pos", "points": [char index], "suggest": char index} or {"done": true})~",
                 ok, manual_hyphenation, false});
  out.push_back({"layout.pageSetup", "Page Setup", setup, "",
                 R"~({"section"?: SectionProps} (replaces the whole section, headers and footers included; checked like Size, Margins, Columns, Line Numbers, Footnotes and Page Borders: non-finite numbers and margins that leave no room for text are refused; page sides 7.2–1584 pt, 1–12 columns with 0–300 pt gaps, header/footer/gutter 0–1584 pt, page border width 0.25–6 pt and distance 0–31 pt, note start 1–32767, line numbers start 1–32767, countBy 1–100, distance 0–1584 pt are clamped))~",
                 ok, page_setup, true});
  out.push_back({"layout.verticalAlign", "Vertical Alignment", "Layout › Page Setup › Layout", "",
                 R"~({"value": "top|center|justify|bottom"} (also both|justified; anything else is top). Justified shares each page's spare room between its paragraphs and tables)~",
                 ok, vertical_align, true});
  out.push_back({"layout.sectionRtl", "Right-to-Left Section", setup, "",
                 R"~({"value"?: bool} (true: the section's columns run right to left; without a value it toggles))~", ok,
                 section_rtl, true});
  out.push_back({"layout.textDirection", "Text Direction", setup, "",
                 R"~({"value"?: "horizontal|down|up"} (also lrTb|tbRl|btLr; down: rotate all text 90°, lines top to bottom stacking right to left; up: 270°; default: the next after the current). In a table cell it turns the selected cells, in a text box the box; anywhere else the section(s) of the selection)~",
                 ok, text_direction, true});
  out.push_back({"layout.differentFirstPage", "Different First Page", "Header & Footer › Options", "", "{}", ok,
                 different_first_page, true});
  out.push_back({"layout.differentOddEven", "Different Odd & Even Pages", "Header & Footer › Options", "", "{}", ok,
                 different_odd_even, true});
  out.push_back({"layout.pageNumberFormat", "Format Page Numbers", "Insert › Header & Footer › Page Number", "",
                 R"~({"format"?: "decimal|lowerRoman|upperRoman|lowerLetter|upperLetter", "start"?: n})~", ok,
                 page_number_format, true});
  out.push_back({"layout.documentGrid", "Document Grid", "Layout › Page Setup › Document Grid", "",
                 R"~({"type"?: "none|lines|linesAndChars|snapToChars", "linesPerPage"?: n (sets the line pitch from the text height), "charsPerLine"?: n (sets the character pitch from the text width), "linePitch"?: pt, "charSpace"?: n (4096ths of a point added to the default font size: the character pitch)} — left out stays as it is; returns the grid with its lines per page and characters per line)~",
                 ok, document_grid, true});
  out.push_back({"layout.section", "Section Properties", setup, "", "{}", ok, section_properties, false});
}

}  // namespace tavix::word
