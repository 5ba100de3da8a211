// The balloons of the markup column: text layout, stacking, painting, the
// open comment balloon and its boxes, and the pending comment texts.
#include "word/ui/canvas/review_view.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <map>
#include <memory>

#include <pwd.h>
#include <unistd.h>

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include "common/text/utf8.h"
#include "word/engine/text_helpers.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/detail/clipboard.h"
#include "word/ui/canvas/dashes.h"
#include "word/ui/detail/text_util.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/canvas/review_balloons.h"

namespace tavix::word::ui {

using Target = CommentBalloons::Target;
using Focus = CommentBalloons::Focus;
using BoxKind = CommentBalloons::BoxKind;

namespace {

// Unpacks 0xRRGGBB, so the hex digits read as in a style sheet whatever channel order ImU32 uses.
// Alpha is separate and opaque unless given, as with the shadow colours of the palettes below.
constexpr ImU32 rgb(std::uint32_t hex, std::uint32_t alpha = 0xFF) {
  return IM_COL32((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, alpha);
}

// Every channel, alpha included, times `factor`.
ImU32 faded(ImU32 c, float factor) {
  // Each channel is taken out, scaled, rounded to the nearest integer and masked to its byte: 200
  // at a factor of 0.7 gives 140. The callers pass factors of at most 1; a larger one could wrap
  // round in the mask.
  auto ch = [&](int shift) { return ImU32(std::lround(float((c >> shift) & 0xFF) * factor)) & 0xFF; };
  return ch(IM_COL32_R_SHIFT) << IM_COL32_R_SHIFT | ch(IM_COL32_G_SHIFT) << IM_COL32_G_SHIFT |
         ch(IM_COL32_B_SHIFT) << IM_COL32_B_SHIFT | ch(IM_COL32_A_SHIFT) << IM_COL32_A_SHIFT;
}

// max(a, b), a NaN operand ignored.
float balloon_max(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

// `length` is set whatever the answer, because the callers use it to step to the next character.
// Bytes that do not decode never count as white space.
bool balloon_space(std::string_view text, std::size_t i, std::uint32_t* length) {
  const utf8::Decoded d = utf8::decode_or_replacement(text, i);
  *length = d.length;
  return d.valid && is_unicode_space(d.code);
}

// The word that starts at `i`: up to and including the next white space.
// Answers its end and the start of its trailing white space.
std::pair<std::size_t, std::size_t> balloon_word(std::string_view text, std::size_t i, std::size_t end) {
  // Just one white-space character ends a word, so a second space in a row forms an empty word of
  // its own. For "ab cd" the call at 0 answers {3, 2} and the call at 3 answers {5, 5}, where no
  // space follows.
  while (i < end) {
    std::uint32_t n = 0;
    if (balloon_space(text, i, &n)) return {std::min(i + n, end), i};
    i += n;
  }
  return {end, end};
}

// Empty text is zero wide without asking the painter.
float measure(Painter& painter, std::string_view text) { return text.empty() ? 0 : painter.text_size(text).x; }

// The lines of text[from, to) when none may pass `wrap`: `line(start, end)`
// for each, the last ending at `to`. Lines break only between words, so a
// word wider than `wrap` stands alone on its line.
template <class Line>
void wrap_words(Painter& painter, std::string_view text, std::size_t from, std::size_t to, float wrap, Line line) {
  // Positions are byte offsets into the whole of `text`, not into the range. An empty range still
  // reports one empty line, which is how blank lines keep their row.
  std::size_t start = from;
  float width = 0;
  bool any = false;
  for (std::size_t i = from; i < to;) {
    auto [stop, space] = balloon_word(text, i, to);
    const float w = measure(painter, text.substr(i, space - i));
    // The trailing space of the word being tested is left out, so it may hang over the edge, while
    // spaces already passed do count. With a wrap of 100, a 60 wide word, a 5 wide space and a 45
    // wide word make 110 and break before the second word. `any` keeps the first word from leaving
    // an empty line ahead of it.
    if (any && width + w > wrap) {
      line(start, i);
      start = i;
      width = 0;
    }
    width += w + measure(painter, text.substr(space, stop - space));
    any = true;
    i = stop;
  }
  line(start, to);
}

bool has_right_to_left(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode_or_replacement(text, i);
    i += d.length;
    // The Hebrew block, the first with right-to-left letters, starts at U+0590, so Latin, Greek
    // and Cyrillic text skips the property lookup.
    if (d.code < 0x0590) continue;
    const auto dir = u_charDirection(UChar32(d.code));
    if (dir == U_RIGHT_TO_LEFT || dir == U_RIGHT_TO_LEFT_ARABIC) return true;
  }
  return false;
}

// A line's UTF-8 text with its UTF-16 form and the byte offset of every
// UTF-16 index (one more for the end).
struct BidiLine {
  // Only a view: the bytes passed in must outlive this object.
  std::string_view text;
  // ICU keeps a pointer to these units rather than a copy, so they must not change or move once
  // `ubidi_setPara` has run.
  std::u16string units;
  // Both halves of a surrogate pair hold the same byte offset, which is how `visual_range`
  // recognises an index that falls inside a character.
  std::vector<std::size_t> byte_at;
  std::unique_ptr<UBiDi, void (*)(UBiDi*)> bidi{nullptr, ubidi_close};
  // Stays false when ICU could not be set up or could not analyse the text. The callers test it
  // before using `bidi` and fall back to the text in its stored order.
  bool ok = false;

  explicit BidiLine(std::string_view t) : text(t) {
    for (std::size_t i = 0; i < t.size();) {
      const utf8::Decoded d = utf8::decode_or_replacement(t, i);
      const char32_t c = d.valid ? d.code : utf8::kReplacement;
      if (c >= 0x10000) {
        // Characters beyond U+FFFF need two UTF-16 units. For U+1F600 the remainder is 0xF600,
        // which gives 0xD83D here and 0xDE00 for the second half.
        units.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
        byte_at.push_back(i);
        units.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        byte_at.push_back(i);
      } else {
        units.push_back(char16_t(c));
        byte_at.push_back(i);
      }
      i += d.length;
    }
    // The extra entry lets an exclusive end index be looked up like any other, giving the byte
    // length of the text.
    byte_at.push_back(t.size());
    UErrorCode status = U_ZERO_ERROR;
    bidi.reset(ubidi_openSized(std::int32_t(units.size()), 0, &status));
    if (U_FAILURE(status) || !bidi) return;
    // The base direction is chosen per paragraph from its first strong character, and is left to
    // right when there is none.
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(units.data()), std::int32_t(units.size()),
                  UBIDI_DEFAULT_LTR, nullptr, &status);
    ok = U_SUCCESS(status);
  }
  std::size_t unit_of(std::size_t byte) const {
    // The lower bound lands on the first unit of a character. For an ASCII letter followed by a
    // four-byte character, `byte_at` is {0, 1, 1, 5}, so byte 1 gives unit 1 and byte 5 gives unit
    // 3, the end.
    return std::size_t(std::lower_bound(byte_at.begin(), byte_at.end(), byte) - byte_at.begin());
  }
};

// The bytes [start, end) of one paragraph of `line` in visual order.
std::string visual_range(const BidiLine& line, std::size_t start, std::size_t end, std::size_t para_end) {
  std::string out;
  // An empty result stands for an empty range, one that passes its paragraph, or a failed
  // analysis. `ubidi_setLine` below accepts only a range inside one paragraph, which is why the
  // caller must name the paragraph's end.
  if (start >= end || end > para_end || !line.ok) return out;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, void (*)(UBiDi*)> part(ubidi_openSized(0, 0, &status), ubidi_close);
  if (U_FAILURE(status) || !part) return out;
  const std::size_t u0 = line.unit_of(start), u1 = line.unit_of(end);
  // `part` refers back to the data of `line.bidi`, so `line` has to stay alive while the runs are
  // read.
  ubidi_setLine(line.bidi.get(), std::int32_t(u0), std::int32_t(u1), part.get(), &status);
  if (U_FAILURE(status)) return out;
  const std::int32_t runs = ubidi_countRuns(part.get(), &status);
  if (U_FAILURE(status)) return out;
  // Runs come in order from left to right on the screen, each holding text of one direction.
  for (std::int32_t r = 0; r < runs; ++r) {
    std::int32_t logical = 0, length = 0;
    const UBiDiDirection dir = ubidi_getVisualRun(part.get(), r, &logical, &length);
    // ICU counts the run's start from the start of the line, so `u0` is added to get an index into
    // the whole text.
    const std::size_t a = u0 + std::size_t(logical), b = a + std::size_t(length);
    if (b > line.units.size()) continue;
    const std::size_t b0 = line.byte_at[a], b1 = line.byte_at[b];
    if ((a > 0 && line.byte_at[a - 1] == b0) || (b < line.units.size() && b > 0 && line.byte_at[b - 1] == b1))
      continue;  // not on character boundaries
    const std::string_view run = line.text.substr(b0, b1 - b0);
    if (dir != UBIDI_RTL) {
      out += run;
      continue;
    }
    // A right-to-left run is rebuilt word by word: the words come out last to first, while the
    // characters inside each word keep their stored order. "AB CD" in such a run becomes "CD AB".
    std::vector<std::pair<std::size_t, std::size_t>> words;  // (word end, space start)
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < run.size();) {
      auto [stop, space] = balloon_word(run, i, run.size());
      starts.push_back(i);
      words.emplace_back(stop, space);
      i = stop;
    }
    for (std::size_t w = words.size(); w-- > 0;) {
      const auto [stop, space] = words[w];
      // The space that followed a word in reading order goes before it here, since the next word
      // in reading order stands to its left.
      out += run.substr(space, stop - space);
      for (std::size_t i = starts[w]; i < space;) {
        const utf8::Decoded d = utf8::decode_or_replacement(run, i);
        // Brackets are swapped for their mirror images so that they still open and close around
        // the same words. Bytes that do not decode are copied as they are.
        if (d.valid) utf8::append(out, mirror_bracket(d.code));
        else out += run.substr(i, d.length);
        i += d.length;
      }
    }
  }
  return out;
}

}  // namespace

// The values are matched to the palette's fields by position, so their order must follow the
// declaration. The two closing lists hold five author colours each, the number that the modulo in
// `plan_balloons` relies on.
BalloonPalette BalloonPalette::light() {
  return {rgb(0x242424), rgb(0x616161), rgb(0xDDE3F8), rgb(0x000000, 0x22), rgb(0xFFFFFF), rgb(0xF3F3F3),
          rgb(0xE0E0E0), rgb(0x1B6B42),
          {rgb(0x2F6FD0), rgb(0xB03A2E), rgb(0x2E7D32), rgb(0x8E44AD), rgb(0xE07B1F)},
          {rgb(0x2F6FD0), rgb(0xB03A2E), rgb(0x2E7D32), rgb(0x8E44AD), rgb(0xE07B1F)}};
}

// Only the first author list is lightened for the dark theme. The second equals the light one; it
// colours the dashed connector that runs across the page, while the first colours the balloon's
// bar and outline and the solid connector.
BalloonPalette BalloonPalette::dark() {
  return {rgb(0xEEEEEE), rgb(0xC8C8C8), rgb(0x2E3A66), rgb(0x000000, 0x60), rgb(0x2B2B2B), rgb(0x1B1B1B),
          rgb(0x3A3A3A), rgb(0x5BC08A),
          {rgb(0x7FA8F2), rgb(0xE5786B), rgb(0x6FBF73), rgb(0xC08FE0), rgb(0xF0A050)},
          {rgb(0x2F6FD0), rgb(0xB03A2E), rgb(0x2E7D32), rgb(0x8E44AD), rgb(0xE07B1F)}};
}

// The result has at least one line, even for empty text, and a final line break adds an empty
// line: "a\n" gives "a" and "". Each line records the byte offset it starts at, which
// `paint_box_caret` needs to place the caret. Callers that want a single line pass a huge `wrap`.
BalloonText layout_plain_text(Painter& painter, std::string_view text, float wrap) {
  BalloonText out;
  out.line_height = painter.text_size("Ag").y;
  std::size_t line_start = 0;
  while (true) {
    // `find` answers npos after the last line break; the minimum turns that into the end of the
    // text, which also ends the loop.
    const std::size_t nl = std::min(text.find('\n', line_start), text.size());
    wrap_words(painter, text, line_start, nl, wrap, [&](std::size_t start, std::size_t end) {
      const std::string_view t = text.substr(start, end - start);
      out.lines.push_back({std::string(t), 0, measure(painter, t), start});
    });
    if (nl >= text.size()) break;
    line_start = nl + 1;
  }
  return out;
}

std::string visual_order(std::string_view line) {
  BidiLine bidi(line);
  // Text that cannot be analysed is shown in its stored order rather than lost.
  if (!bidi.ok) return std::string(line);
  std::string out;
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t paragraphs = ubidi_countParagraphs(bidi.bidi.get());
  for (std::int32_t p = 0; p < paragraphs; ++p) {
    std::int32_t s = 0, e = 0;
    ubidi_getParagraphByIndex(bidi.bidi.get(), p, &s, &e, nullptr, &status);
    if (U_FAILURE(status)) break;
    // ICU's paragraph limit is exclusive and can equal the number of units, which the extra last
    // entry of `byte_at` covers.
    const std::size_t b0 = bidi.byte_at[std::size_t(s)], b1 = bidi.byte_at[std::size_t(e)];
    out += visual_range(bidi, b0, b1, b1);
  }
  return out;
}

BalloonText layout_balloon_text(Painter& painter, std::string_view text, float wrap) {
  // Text without right-to-left letters takes the simpler path and skips the bidi analysis.
  if (!has_right_to_left(text)) return layout_plain_text(painter, text, wrap);
  BalloonText out;
  out.line_height = painter.text_size("Ag").y;
  auto add = [&](std::string t, bool rtl) {
    const float w = measure(painter, t);
    // Right-to-left lines are pushed against the right edge: a 150 wide line in a 200 wrap starts
    // at 50, and one wider than the wrap starts at 0. The line's start offset is left at 0,
    // because reordered text no longer maps to a single byte position; the editable boxes
    // therefore use `layout_plain_text`.
    out.lines.push_back({std::move(t), rtl ? std::max(wrap - w, 0.f) : 0.f, w, 0});
  };
  std::size_t line_start = 0;
  while (true) {
    const std::size_t nl = std::min(text.find('\n', line_start), text.size());
    const std::string_view source = text.substr(line_start, nl - line_start);
    // A blank line has no text to analyse but must still take up a row.
    if (source.empty()) {
      add({}, false);
    } else {
      BidiLine bidi(source);
      UErrorCode status = U_ZERO_ERROR;
      const std::int32_t paragraphs = bidi.ok ? ubidi_countParagraphs(bidi.bidi.get()) : 0;
      // If the analysis fails, the source line is kept whole, in stored order and without
      // wrapping.
      if (!bidi.ok) add(std::string(source), false);
      for (std::int32_t p = 0; p < paragraphs; ++p) {
        std::int32_t s = 0, e = 0;
        UBiDiLevel level = 0;
        ubidi_getParagraphByIndex(bidi.bidi.get(), p, &s, &e, &level, &status);
        if (U_FAILURE(status)) break;
        // Odd embedding levels are right to left.
        const bool rtl = (level & 1) != 0;
        const std::size_t p0 = bidi.byte_at[std::size_t(s)], p1 = bidi.byte_at[std::size_t(e)];
        // Lines are broken in reading order first and each is reordered afterwards. Reordering the
        // whole paragraph before breaking it would put the end of a right-to-left paragraph on its
        // first line.
        wrap_words(painter, source, p0, p1, wrap,
                   [&](std::size_t start, std::size_t end) { add(visual_range(bidi, start, end, p1), rtl); });
      }
    }
    if (nl >= text.size()) break;
    line_start = nl + 1;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Pending comment texts

namespace {

// The pending texts are keyed by comment id alone, so they are dropped as soon as the session's
// generation differs from the one they were typed under. The code in this file reaches the maps
// through here, and asks again after running a command instead of relying on an earlier iterator.
CommentBoxes& pending(Editor& editor) {
  CommentBoxes& b = editor.comment_boxes;
  if (b.generation != editor.session->generation()) {
    b.replies.clear();
    b.edits.clear();
    b.generation = editor.session->generation();
  }
  return b;
}

// A comment that does not exist reads as empty text, so callers that must tell it from an empty
// comment check the id themselves.
std::string comment_text(const Session& s, std::uint32_t id) {
  const auto it = s.document().comments.find(id);
  if (it == s.document().comments.end()) return {};
  return s.document().story_text(StoryRef::of_part(it->second.part));
}

bool blank_text(std::string_view text) { return trim_unicode_space(text).empty(); }

std::string without_trailing_space(std::string_view text) {
  std::size_t end = 0;
  // `end` moves up after each character that is not white space, so white space between words
  // stays: "a b  " ends at byte 3.
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t n = 0;
    const bool space = balloon_space(text, i, &n);
    i += n;
    if (!space) end = i;
  }
  return std::string(text.substr(0, end));
}

}  // namespace

// Answers the error of the command, or nothing when the reply was sent or there was none to send.
// On an error the text stays pending, so it is still in the box and can be sent again.
std::optional<std::string> submit_pending_reply(Editor& editor, std::uint32_t c) {
  CommentBoxes& b = pending(editor);
  const auto it = b.replies.find(c);
  if (it == b.replies.end()) return std::nullopt;
  const auto& comments = editor.session->document().comments;
  const auto self = comments.find(c);
  // A blank reply, or one whose comment is gone, runs no command and is simply dropped at the end.
  if (!blank_text(it->second) && self != comments.end()) {
    std::uint32_t target = c;
    // Threads are one level deep here: a reply to a reply is attached to the first comment of the
    // thread, as long as that still exists.
    if (self->second.parent && comments.contains(*self->second.parent)) target = *self->second.parent;
    const CommandAnswer r =
        editor.run_command("review.reply", JsonValue{{"id", target}, {"text", without_trailing_space(it->second)}});
    if (!r) return r.error();
  }
  // The map is fetched afresh because the command above may have changed the session; erasing by
  // id also does no harm when the entry is already gone.
  pending(editor).replies.erase(c);
  return std::nullopt;
}

// Works like `submit_pending_reply`, except that the text is sent exactly as typed, trailing white
// space and emptiness included.
std::optional<std::string> submit_pending_edit(Editor& editor, std::uint32_t c) {
  CommentBoxes& b = pending(editor);
  const auto it = b.edits.find(c);
  if (it == b.edits.end()) return std::nullopt;
  // Text equal to the stored comment runs no command, so typing something and taking it back does
  // not edit the document.
  if (editor.session->document().comments.contains(c) && it->second != comment_text(*editor.session, c)) {
    const CommandAnswer r = editor.run_command("review.editComment", JsonValue{{"id", c}, {"text", it->second}});
    if (!r) return r.error();
  }
  pending(editor).edits.erase(c);
  return std::nullopt;
}

std::optional<std::string> submit_pending_comments(Editor& editor) {
  CommentBoxes& b = pending(editor);
  // The ids are copied first, since each submission erases from the map that would otherwise be
  // iterated.
  std::vector<std::uint32_t> edits, replies;
  for (const auto& [id, text] : b.edits) edits.push_back(id);
  for (const auto& [id, text] : b.replies) replies.push_back(id);
  // A failure does not stop the rest: each pending text is tried, and the first error is the one
  // reported.
  std::optional<std::string> first;
  for (auto id : edits)
    if (auto e = submit_pending_edit(editor, id); e && !first) first = std::move(e);
  for (auto id : replies)
    if (auto e = submit_pending_reply(editor, id); e && !first) first = std::move(e);
  return first;
}

// Closes the open thread and sends what was typed into it: the edits of the first comment and of
// its replies, then the new reply. Errors are not reported here, but a text that failed to send
// stays in the pending maps.
void end_comment_editing(Editor& editor) {
  CommentBalloons& st = editor.balloons;
  // Copied before the reset below, as the id is still needed to find the thread's texts.
  const auto thread = st.editing_comment;
  st.editing_comment.reset();
  st.comment_focus_request = false;
  st.reply_box_open = false;
  st.focus.reset();
  if (!thread) return;
  // The thread's ids are gathered before a command runs, so the loop over the comments is finished
  // by the time an edit can change them.
  std::vector<std::uint32_t> ids{*thread};
  for (const auto& [id, c] : editor.session->document().comments)
    if (c.parent == *thread && id != *thread) ids.push_back(id);
  for (auto id : ids) (void)submit_pending_edit(editor, id);
  (void)submit_pending_reply(editor, *thread);
}

// ---------------------------------------------------------------------------
// The boxes

namespace {

// What a box shows: the pending text if there is one, else nothing for a reply and the stored
// comment text for an edit. An edit box therefore has no map entry until its text is first
// changed.
std::string box_text(Editor& editor, const Focus& f) {
  CommentBoxes& b = pending(editor);
  if (f.kind == BoxKind::reply) {
    const auto it = b.replies.find(f.comment);
    return it == b.replies.end() ? std::string() : it->second;
  }
  const auto it = b.edits.find(f.comment);
  return it == b.edits.end() ? comment_text(*editor.session, f.comment) : it->second;
}

bool box_interactive(const Editor& editor, const Focus& f) {
  // A box accepts typing only while the command that would send its text is enabled.
  return editor.command_enabled(f.kind == BoxKind::reply ? "review.reply" : "review.editComment");
}

// The focused box lets go of the keys: its pending text is sent, or with
// `escape` dropped. A reply box that finished closes.
void blur_box(Editor& editor, bool escape) {
  CommentBalloons& st = editor.balloons;
  if (!st.focus) return;
  // A copy, because the focus is cleared before the commands run while the rest still needs to
  // know which box it was.
  const Focus f = *st.focus;
  st.focus.reset();
  if (f.kind == BoxKind::reply) {
    // A reply that could not be sent keeps its box open, with the text still in it.
    bool finished = true;
    if (escape) pending(editor).replies.erase(f.comment);
    else finished = !submit_pending_reply(editor, f.comment);
    if (finished) st.reply_box_open = false;
  } else {
    if (escape) pending(editor).edits.erase(f.comment);
    else (void)submit_pending_edit(editor, f.comment);
    // A new comment left without a word is not kept.
    if (st.fresh_comment == f.comment) {
      st.fresh_comment.reset();
      // Read after the edit was sent, so words just typed count as content. After Escape the
      // stored text decides, which for a new comment is what it was created with.
      const std::string text = comment_text(*editor.session, f.comment);
      if (text.find_first_not_of(" \t\r\n") == std::string::npos && editor.session->document().comments.contains(f.comment)) {
        (void)editor.run_command("review.deleteComment", JsonValue{{"id", f.comment}});
        if (st.editing_comment == f.comment) st.editing_comment.reset();
      }
    }
  }
}

}  // namespace

std::string comment_box_text(Editor& editor, const Focus& f) { return box_text(editor, f); }

namespace {

void focus_box(Editor& editor, const Focus& f) {
  CommentBalloons& st = editor.balloons;
  // Asking for the box that already has the keys changes nothing; without this a click in it would
  // send its text and move the caret to the end.
  if (st.focus == f) return;
  // The box left behind sends its text before the new one takes over.
  blur_box(editor, false);
  st.focus = f;
  st.caret = box_text(editor, f).size();
}

std::size_t previous_char(std::string_view t, std::size_t i) {
  // Steps back over UTF-8 continuation bytes to the lead byte, so the caret does not stop inside a
  // character: after a two-byte letter at the start, 2 becomes 0. At 0 it stays at 0.
  while (i > 0 && utf8::is_continuation(t[--i])) {
  }
  return i;
}

void type_into_box(Editor& editor, std::span<const KeyEvent> keys) {
  CommentBalloons& st = editor.balloons;
  for (const KeyEvent& event : keys) {
    // The focus is checked for each event, because an earlier one in the same frame may have
    // closed the box. Events after that point are not typed anywhere by this function.
    if (!st.focus) return;
    const Focus f = *st.focus;
    std::string text = box_text(editor, f);
    // The caret is kept apart from the text, which may have become shorter since the last event,
    // so it is brought back into range before it is used as an offset.
    st.caret = std::min(st.caret, text.size());
    std::optional<std::string> insert;
    bool changed = false;
    if (const auto* t = std::get_if<TextInput>(&event)) insert = t->text;
    else if (const auto* p = std::get_if<PasteInput>(&event)) insert = p->text;
    else if (const auto* c = std::get_if<ImeCommit>(&event)) insert = c->text;
    else if (const auto* k = std::get_if<KeyPress>(&event); k && k->pressed) {
      const bool ctrl = k->mods.ctrl || k->mods.primary;
      switch (k->key) {
        case Key::Enter:
          // Enter commits the box; Shift+Enter breaks the line.
          if (!k->mods.shift || ctrl) {
            // `continue` matters here and for Escape: the text has just been sent or dropped, and
            // falling through to the write-back could store it as pending again.
            blur_box(editor, false);
            // With the box closed, the keys go back to the page.
            if (!st.focus) editor.canvas.focus_request = true;
            continue;
          }
          insert = "\n";
          break;
        case Key::Escape: blur_box(editor, true); continue;
        case Key::Backspace:
          if (st.caret > 0 && box_interactive(editor, f)) {
            const std::size_t from = previous_char(text, st.caret);
            text.erase(from, st.caret - from);
            st.caret = from;
            changed = true;
          }
          break;
        case Key::Delete:
          if (st.caret < text.size() && box_interactive(editor, f)) {
            // Removes a whole character, not a byte; the caret stays where it is.
            text.erase(st.caret, utf8::decode_or_replacement(text, st.caret).length);
            changed = true;
          }
          break;
        case Key::Left: st.caret = previous_char(text, st.caret); break;
        case Key::Right:
          if (st.caret < text.size()) st.caret += utf8::decode_or_replacement(text, st.caret).length;
          break;
        case Key::Home: st.caret = 0; break;
        case Key::End: st.caret = text.size(); break;
        default: break;
      }
    }
    if (insert && !insert->empty() && box_interactive(editor, f)) {
      // Invalid bytes are replaced before insertion, so the text keeps whole characters for the
      // caret to step over. The caret moves by the cleaned length, which can differ from that of
      // the input.
      const std::string clean = utf8::replace_invalid(*insert);
      text.insert(st.caret, clean);
      st.caret += clean.size();
      changed = true;
    }
    // Only a real change is written back. Moving the caret must not create a pending edit that
    // equals the stored comment.
    if (changed) {
      CommentBoxes& b = pending(editor);
      (f.kind == BoxKind::reply ? b.replies : b.edits)[f.comment] = std::move(text);
    }
  }
}

bool inside(const Box& b, float x, float y) { return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1; }

// ---------------------------------------------------------------------------
// Layout

struct PageItem {
  // Index into the gathered entries of this frame.
  std::size_t entry = 0;
  // In the page's own layout units, relative to the page: the left edge and the bottom of the
  // caret box at the balloon's position. `plan_balloons` scales them to the screen.
  float anchor_x = 0, anchor_y = 0;
};

struct Authors {
  std::vector<std::string> names;
  // Numbers the names in the order they are first asked for, so equal names share a number and
  // hence a colour. With five colours, the sixth name gets the colour of the first.
  std::size_t index(const std::string& name) {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return i;
    names.push_back(name);
    return names.size() - 1;
  }
};

std::string translate_text(std::string_view t) { return std::string(tr(t)); }

// The open balloon's widgets from (bx, top); answers its bottom.
float build_open_balloon(Editor& editor, Painter& painter, const BalloonPalette& palette, PlacedBalloon& b,
                         const std::vector<std::uint32_t>& replies, float bx, float bw, float top) {
  // The widgets are stacked downwards from `top`, with `y` as the next free position. Each box and
  // button is recorded twice: in `b` for painting and in `st.targets` for the pointer, with the
  // same rectangle. The caller fills in the balloon's own rectangle from the bottom answered here,
  // since the height is only known after the layout.
  CommentBalloons& st = editor.balloons;
  const Session& s = *editor.session;
  const std::uint32_t id = b.comment;
  const float x = bx + 10, right = bx + bw - 6;
  const float lh = painter.text_size("Ag").y;
  float y = top + 6;
  // The focus asked for: the reply box when it is open, else the comment's.
  if (st.comment_focus_request) {
    st.comment_focus_request = false;
    // Changing the focus can send the text of the previous box, so this comes before the comment
    // is looked up and its texts are laid out.
    focus_box(editor, Focus{st.reply_box_open ? BoxKind::reply : BoxKind::edit, id});
  }
  const auto it = s.document().comments.find(id);
  const bool resolved = it != s.document().comments.end() && it->second.resolved;
  const std::string author =
      display_author(it != s.document().comments.end() ? it->second.author : "", translate_text);
  b.rows.push_back({layout_plain_text(painter, author, 1e9f), x, y, palette.text});
  if (resolved) {
    const std::string label = translate_text("Resolved");
    b.rows.push_back({layout_plain_text(painter, label, 1e9f), x + measure(painter, author) + 6, y, palette.success});
  }
  y += lh + 3;
  auto field = [&](Focus f) {
    PlacedBalloon::Field fd;
    fd.box = f;
    std::string text = box_text(editor, f);
    // The hint replaces empty text only in the layout; the flag tells the painting to mute it and
    // to keep the caret at the start of the box.
    fd.placeholder = text.empty();
    if (fd.placeholder) text = translate_text(f.kind == BoxKind::reply ? "Write a reply" : "Add a comment");
    // Leaves 4 on each side, matching the offset at which `paint_balloon_plan` draws the text.
    fd.text = layout_plain_text(painter, text, right - x - 8);
    // A box is at least four rows high and grows with its text: two lines still take four rows,
    // six lines take six.
    const float rows = std::max<float>(4, float(fd.text.lines.size()));
    fd.rect = {x, y, right, y + rows * lh + 8};
    fd.focused = st.focus == f;
    st.targets.push_back({f.kind == BoxKind::reply ? Target::Kind::reply_box : Target::Kind::edit_box, f.comment,
                          fd.rect, b.at});
    y = fd.rect.y1 + 3;
    b.fields.push_back(std::move(fd));
  };
  field({BoxKind::edit, id});
  // Each reply gets its author's name and an edit box of its own, since its text is edited
  // separately from the first comment's.
  for (std::uint32_t r : replies) {
    y += 4;
    const auto reply = s.document().comments.find(r);
    const std::string name = reply == s.document().comments.end() ? "" : display_author(reply->second.author, translate_text);
    b.rows.push_back({layout_plain_text(painter, name, 1e9f), x, y, palette.text});
    y += lh + 3;
    field({BoxKind::edit, r});
  }
  if (st.reply_box_open) field({BoxKind::reply, id});
  y += 2;
  float bxx = x;
  for (auto [kind, label] : {std::pair{Target::Kind::reply, "Reply"},
                             std::pair{Target::Kind::resolve, resolved ? "Reopen" : "Resolve"},
                             std::pair{Target::Kind::remove, "Delete"}}) {
    // Measured after translation, so each button fits its label in the interface language, with 6
    // of padding on both sides.
    std::string text = translate_text(label);
    const Box r{bxx, y, bxx + measure(painter, text) + 12, y + lh + 6};
    st.targets.push_back({kind, id, r, b.at});
    b.buttons.push_back({kind, r, std::move(text)});
    bxx = r.x1 + 4;
  }
  y += lh + 6;
  return y + 6;
}

}  // namespace

// Works out where this frame's balloons go, and as it does so rebuilds the pointer targets that
// `review_balloon_pointer` reads. It can also change the editing state: it closes a thread that
// can no longer be shown, and takes up a requested focus while building the open balloon.
BalloonPlan plan_balloons(Editor& editor, Painter& painter, std::span<const Box> pages,
                          const tavix::word::DocumentLayout& layout, float zoom, const Box& clip) {
  BalloonPlan plan;
  CommentBalloons& st = editor.balloons;
  Session& s = *editor.session;
  // Targets and rectangles describe one frame only; leftovers would let a click land on a balloon
  // that has moved or gone.
  st.balloon_rects.clear();
  st.targets.clear();
  const float w_col = markup_column_width(s);
  const bool floating = floating_comment_mode(s, w_col, s.view().multi_page);
  plan.floating = floating;
  if (st.editing_comment &&
      ((w_col <= 0 && !floating && !comments_in_pane(editor)) || !s.document().comments.contains(*st.editing_comment)))
    end_comment_editing(editor);
  if (w_col <= 0 && !floating) {
    // Without the balloons the reviewing pane holds the box being typed in.
    if (!comments_in_pane(editor)) st.focus.reset();
    return plan;
  }
  const BalloonPalette palette = editor.theme_mode == ThemeMode::dark ? BalloonPalette::dark() : BalloonPalette::light();
  const auto current = current_balloon_comment(s, st.editing_comment);
  const std::vector<BalloonEntry> entries =
      gather_balloons(s, floating, current, deletion_balloons_shown(s, s.view().multi_page));

  std::map<std::uint64_t, std::vector<PageItem>> by_page;
  // The page of the last position found is passed on as the starting hint for the next lookup.
  std::uint64_t hint = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto box = layout.caret_box(entries[i].at, hint);
    // A position without a place in the layout gets no balloon.
    if (!box) continue;
    hint = box->page;
    // Items are grouped by page because balloons are stacked separately beside each page.
    by_page[box->page].push_back({i, box->x, box->y + box->height});
  }
  std::map<std::uint32_t, std::vector<std::uint32_t>> replies;
  for (const auto& [id, c] : s.document().comments)
    if (c.parent && s.document().comments.contains(*c.parent)) replies[*c.parent].push_back(id);

  auto page_scale = [&](std::size_t i) {
    const Box& r = pages[i];
    // Screen units per layout unit, taken from the page as drawn: a page 612 wide drawn 918 wide
    // gives 1.5. The zoom serves when the layout has no usable width for the page.
    if (i < layout.pages.size() && layout.pages[i].width > 0) return r.width() / layout.pages[i].width;
    return zoom;
  };
  if (w_col > 0) {
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const Box& r = pages[i];
      // The column starts at the page's right edge and scales with the page: 216 at a scale of 1.5
      // is 324 wide.
      const float x2 = r.x1 + w_col * page_scale(i);
      if (r.y1 >= clip.y0 && r.y0 <= clip.y1 && r.x1 <= clip.x1 && x2 >= clip.x0) plan.columns.push_back({r.x1, r.y0, x2, r.y1});
    }
  }

  Authors authors;
  for (auto& [page, items] : by_page) {
    // The layout can name a page for which no box was passed in; it is skipped rather than
    // indexed.
    if (page >= pages.size()) continue;
    const Box& r = pages[page];
    // Pages well outside the visible area are skipped whole. The margin of 400 allows for balloons
    // that reach beyond their page's edges.
    if (r.y1 + 400 < clip.y0 || r.x0 - 400 > clip.x1 || r.y0 - 400 > clip.y1 || r.x1 + 400 < clip.x0) continue;
    // Top to bottom, then left to right. The sort is stable, so balloons at the same anchor keep
    // their gathering order, and `strong_order` gives a valid ordering even for NaN, which a plain
    // comparison would not.
    std::stable_sort(items.begin(), items.end(), [](const PageItem& a, const PageItem& b) {
      if (auto c = std::strong_order(a.anchor_y, b.anchor_y); c != 0) return c < 0;
      return std::strong_order(a.anchor_x, b.anchor_x) < 0;
    });
    const float scale = page_scale(page);
    float bx = r.x1 + 10;
    // Leaves 10 free on both sides of the column: 196 wide at a scale of 1. The floor of 60
    // applies once the scale drops below about 0.37.
    const float bw = std::max(216 * scale - 20, 60.f);
    bool overlay = false;
    // A floating balloon has no column reserved for it. When it would pass the right edge it
    // slides left over the page, but not beyond the left edge; it then loses its connectors and
    // sits just below its anchor instead of beside it.
    if (floating && bx + bw > clip.x1 - 8) {
      bx = std::max(clip.x1 - bw - 8, clip.x0 + 8);
      overlay = true;
    }
    const float tx = bx + 10, wrap = bw - 16;
    // The lowest position already taken beside this page, plus a gap. Balloons wish to sit 12
    // above their anchor but never overlap: if the first runs from 88 to 138, a second one
    // anchored at 110 wants 98 and gets 144.
    float next_y = r.y0;
    const bool across = bx <= clip.x1 && clip.x0 <= bx + bw;
    for (const PageItem& item : items) {
      const BalloonEntry& e = entries[item.entry];
      PlacedBalloon b;
      b.at = e.at;
      b.anchor_x = r.x0 + item.anchor_x * scale;
      b.anchor_y = r.y0 + item.anchor_y * scale;
      b.page_right = r.x1;
      b.connectors = !overlay;
      auto colours = [&](const std::string& author) {
        const std::size_t k = authors.index(author) % 5;
        b.colour_a = palette.author_colors[k];
        b.colour_b = palette.author_colors_fixed[k];
      };
      if (e.kind != BalloonKind::comment) {
        const std::string author = display_author(e.author, translate_text);
        colours(author);
        BalloonText header = layout_plain_text(painter, author, wrap);
        BalloonText body = layout_plain_text(painter, balloon_label(e, translate_text), wrap);
        const float top = balloon_max(b.anchor_y - 12, next_y);
        // The 16 is 6 above the author, 4 between author and text and 6 below.
        const float height = header.height() + body.height() + 16;
        b.rect = {bx, top, bx + bw, top + height};
        // Advanced even when the balloon is outside the visible area, so that the ones below it do
        // not shift while scrolling.
        next_y = b.rect.y1 + 6;
        if (clip.y0 <= b.rect.y1 && top <= clip.y1 && across) {
          // Read before `header` is moved into the row, as its lines are gone afterwards.
          const float hh = header.height();
          b.rows.push_back({std::move(header), tx, top + 6, palette.text});
          b.rows.push_back({std::move(body), tx, top + 6 + hh + 4, palette.text_muted});
          plan.balloons.push_back(std::move(b));
        }
        continue;
      }
      const auto c = s.document().comments.find(e.comment);
      if (c == s.document().comments.end()) continue;
      b.comment = e.comment;
      colours(display_author(c->second.author, translate_text));
      const auto rit = replies.find(e.comment);
      // A lasting empty list for the reference below to bind to when the comment has no replies.
      static const std::vector<std::uint32_t> kNone;
      const std::vector<std::uint32_t>& thread = rit == replies.end() ? kNone : rit->second;
      const float top = balloon_max(b.anchor_y + (overlay ? 4.f : -12.f), next_y);
      if (st.editing_comment == e.comment) {
        // The open balloon's height is known only after it is built, so last frame's height
        // decides whether it is visible. 24 stands in when there is none yet, as just after a
        // thread was opened.
        const float assumed = std::max(st.comment_editor_height, 24.f);
        b.kind = PlacedBalloon::Kind::open;
        b.highlighted = true;
        if (clip.y0 <= top + assumed && top <= clip.y1 && across) {
          // Built only when visible, as building registers targets and can move the focus. Out of
          // sight, the assumed height still reserves the room.
          const float bottom = build_open_balloon(editor, painter, palette, b, thread, bx, bw, top);
          st.comment_editor_height = bottom - top;
          b.rect = {bx, top, bx + bw, bottom};
          st.balloon_rects.push_back({e.comment, b.rect});
          // Placed ahead of its own boxes and buttons, because the pointer code searches from the
          // back and would otherwise find the balloon before them.
          st.targets.insert(st.targets.begin(), Target{Target::Kind::open, e.comment, b.rect, e.at});
          next_y = bottom + 6;
          plan.balloons.push_back(std::move(b));
        } else {
          next_y = top + assumed + 6;
        }
        continue;
      }
      b.kind = PlacedBalloon::Kind::comment;
      const bool resolved = c->second.resolved;
      const ImU32 body_colour = resolved ? palette.text_muted : palette.text;
      float y = top + 6;
      // Adds a block of text `gap` below the previous one. The gap is 4 between an author and the
      // text, and 9 before the next reply.
      auto row = [&](std::string_view text, float gap, ImU32 colour) {
        y += gap;
        PlacedBalloon::Row rw{layout_balloon_text(painter, text, wrap), tx, y, colour};
        y += rw.text.height();
        b.rows.push_back(std::move(rw));
      };
      row(display_author(c->second.author, translate_text), 0, palette.text);
      row(trim_unicode_space(comment_text(s, e.comment)), 4, body_colour);
      for (std::uint32_t id : thread) {
        const auto reply = s.document().comments.find(id);
        if (reply == s.document().comments.end()) continue;
        row(display_author(reply->second.author, translate_text), 9, palette.text);
        row(trim_unicode_space(comment_text(s, id)), 4, body_colour);
      }
      b.rect = {bx, top, bx + bw, y + 6};
      next_y = b.rect.y1 + 6;
      if (clip.y0 <= b.rect.y1 && top <= clip.y1 && across) {
        const Pos& focus = s.selection().focus;
        // A closed balloon is highlighted when the selection's focus has the same story and path
        // as its anchor; nothing finer is compared.
        b.highlighted = focus.story == e.at.story && focus.path == e.at.path;
        st.targets.push_back({Target::Kind::closed, e.comment, b.rect, e.at});
        plan.balloons.push_back(std::move(b));
      }
    }
  }
  // The open balloon's boxes and buttons lie over it: they are hit first.
  std::stable_partition(st.targets.begin(), st.targets.end(),
                        [](const Target& t) { return t.kind == Target::Kind::closed || t.kind == Target::Kind::open; });
  return plan;
}

// ---------------------------------------------------------------------------
// Painting

namespace {

void dashed_line(Painter& painter, ImVec2 a, ImVec2 b, ImU32 colour, float width) {
  const ImVec2 ends[] = {a, b};
  for (const auto& [from, to] : dashes_along(ends, 4, 3)) painter.line(from, to, colour, width);
}

Rect as_rect(const Box& b) { return Rect{ImVec2(b.x0, b.y0), ImVec2(b.x1, b.y1)}; }

void paint_text(Painter& painter, const BalloonText& text, float x, float y, ImU32 colour) {
  // Empty lines draw nothing but still count in the height, since the position comes from the
  // line's index.
  for (std::size_t i = 0; i < text.lines.size(); ++i)
    if (!text.lines[i].text.empty())
      painter.text({x + text.lines[i].x, y + float(i) * text.line_height}, text.lines[i].text, colour);
}

void paint_balloon_box(Painter& painter, const BalloonPalette& palette, const Box& r, ImU32 author, bool highlighted) {
  // Painted from back to front: the shadow one unit lower, the card over it, then the outline and
  // the author's bar along the left edge.
  painter.fill_rect(as_rect({r.x0, r.y0 + 1, r.x1, r.y1 + 1}), palette.shadow, 4);
  painter.fill_rect(as_rect(r), highlighted ? palette.accent_soft : palette.card, 4);
  const float w = highlighted ? 1.5f : 1.f;
  // A stroke is centred on its path, so the path is moved in by half the width to keep the outline
  // within the balloon's rectangle.
  painter.stroke_rect(as_rect({r.x0 + w / 2, r.y0 + w / 2, r.x1 - w / 2, r.y1 - w / 2}), author, w, 4);
  painter.fill_rect(as_rect({r.x0, r.y0, r.x0 + 4, r.y1}), author);
}

}  // namespace

void paint_balloon_plan(Painter& painter, const BalloonPlan& plan, const BalloonPalette& palette) {
  // The column backgrounds go first, or they would cover the balloons.
  for (const Box& c : plan.columns) {
    painter.fill_rect(as_rect(c), palette.markup_area);
    painter.line({c.x0, c.y0}, {c.x0, c.y1}, palette.markup_area_border, 1);
  }
  for (const PlacedBalloon& b : plan.balloons) {
    // Revision balloons keep the weak, thin connector; only a highlighted comment gets the strong
    // one.
    const bool strong = b.kind != PlacedBalloon::Kind::revision && b.highlighted;
    const float opacity = strong ? 1.f : 0.7f, width = strong ? 1.5f : 1.f;
    if (b.connectors) {
      // The connector has two parts: dashed along the anchor's height to the page edge, then solid
      // and slanting to a point 10 below the balloon's top, which may have been pushed down by the
      // balloons above it.
      dashed_line(painter, {b.anchor_x, b.anchor_y}, {b.page_right, b.anchor_y}, faded(b.colour_b, opacity), width);
      painter.line({b.page_right, b.anchor_y}, {b.rect.x0, b.rect.y0 + 10}, faded(b.colour_a, opacity), width);
    }
    paint_balloon_box(painter, palette, b.rect, b.colour_a, b.highlighted);
    for (const auto& row : b.rows) paint_text(painter, row.text, row.x, row.y, row.colour);
    for (const auto& f : b.fields) {
      painter.fill_rect(as_rect(f.rect), palette.card, 2);
      painter.stroke_rect(as_rect(f.rect), f.focused ? b.colour_a : palette.text_muted, 1, 2);
      paint_text(painter, f.text, f.rect.x0 + 4, f.rect.y0 + 4, f.placeholder ? palette.text_muted : palette.text);
    }
    for (const auto& button : b.buttons) {
      painter.stroke_rect(as_rect(button.rect), palette.text_muted, 1, 3);
      painter.text({button.rect.x0 + 6, button.rect.y0 + 3}, button.label, palette.text);
    }
  }
}

namespace {

// The caret of the focused box, drawn over the plan.
void paint_box_caret(Editor& editor, Painter& painter, const BalloonPlan& plan, const BalloonPalette& palette) {
  const CommentBalloons& st = editor.balloons;
  if (!st.focus) return;
  for (const PlacedBalloon& b : plan.balloons)
    for (const auto& f : b.fields) {
      if (!f.focused) continue;
      float x = f.rect.x0 + 4, y = f.rect.y0 + 4;
      if (!f.placeholder) {
        // The last line that starts at or before the caret wins, so a caret at a wrap point shows
        // at the start of the lower line: with lines starting at 0 and 6, caret 6 is on the
        // second.
        std::size_t line = 0;
        for (std::size_t i = 0; i < f.text.lines.size(); ++i)
          if (f.text.lines[i].start <= st.caret) line = i;
        const BalloonTextLine& l = f.text.lines[line];
        // Limited to the line's own text, so a caret past its end is drawn at the end.
        const std::size_t into = std::min(st.caret - std::min(st.caret, l.start), l.text.size());
        x += measure(painter, std::string_view(l.text).substr(0, into));
        y += float(line) * f.text.line_height;
      }
      painter.fill_rect(as_rect({x, y, x + 1, y + f.text.line_height}), palette.text);
    }
}

}  // namespace

void paint_review_balloons(Editor& editor, Painter& painter, std::span<const Box> pages,
                           const tavix::word::DocumentLayout& layout, float zoom, const Box& clip,
                           std::span<const KeyEvent> keys) {
  CommentBalloons& st = editor.balloons;
  // The pane's box takes the focus asked for when no balloon is drawn.
  if (st.comment_focus_request && st.editing_comment && comments_in_pane(editor) && markup_column_width(*editor.session) <= 0) {
    st.comment_focus_request = false;
    // Clearing the request first keeps the open balloon from taking it up again, and the box is
    // focused before the keys below are handled, so this frame's typing already reaches it.
    focus_box(editor, Focus{BoxKind::edit, *st.editing_comment});
  }
  // Keys are applied before the layout, so a typed character and the moved caret appear in the
  // same frame.
  if (editor.balloons.focus) type_into_box(editor, keys);
  const BalloonPlan plan = plan_balloons(editor, painter, pages, layout, zoom, clip);
  const BalloonPalette palette = editor.theme_mode == ThemeMode::dark ? BalloonPalette::dark() : BalloonPalette::light();
  paint_balloon_plan(painter, plan, palette);
  paint_box_caret(editor, painter, plan, palette);
}

float markup_column_points(const Editor& editor) { return markup_column_width(*editor.session); }

bool comment_box_has_focus(const Editor& editor) { return editor.balloons.focus.has_value(); }

// Either pane can hold the comment boxes, so a thread may stay open while one of them is shown
// even if no balloon is.
bool comments_in_pane(const Editor& editor) {
  return editor.session->view().comments_pane || editor.session->view().track_changes_pane;
}

std::optional<std::string> account_person_name(std::string_view gecos, std::string_view login) {
  auto trimmed = [](std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
  };
  // The first comma-separated part of the account's description field holds the full name: "Sample
  // Name,Room 5" gives "Sample Name". Without a comma the whole field is used.
  const std::string_view name = trimmed(gecos.substr(0, gecos.find(',')));
  // A name that merely repeats the login says nothing more about the person, so it counts as none.
  if (name.empty() || name == trimmed(login)) return std::nullopt;
  std::string out(name);
  if (out.size() > 255) out.resize(255);
  return out;
}

void adopt_system_user_name(Session& s) {
  if (s.user_name() != "Pennavelo User") return;  // the session's own default, not a name given
  // The record belongs to the C library and can be overwritten by a later lookup;
  // `account_person_name` copies what is kept.
  const passwd* pw = getpwuid(getuid());
  if (pw == nullptr) return;
  // Both fields may be null, and a string_view must not be built from a null pointer.
  if (std::optional<std::string> name = account_person_name(pw->pw_gecos ? pw->pw_gecos : "", pw->pw_name ? pw->pw_name : ""))
    s.set_user_name(std::move(*name));
}

void open_new_comment(Editor& editor, const CommandAnswer& result, bool pane_before) {
  // Nothing changes when the command failed or answered no numeric id.
  if (!result || !detail::member(*result, "id").is_number()) return;
  Session& s = *editor.session;
  // The balloons show the comment when they are on; else the reviewing pane does.
  s.set_view_switch(&ViewState::comments_pane, pane_before);
  // Asked only after the pane switch was put back, because an open comments pane by itself turns
  // the balloons off.
  if (markup_column_width(s) <= 0 && !floating_comment_mode(s, 0, s.view().multi_page))
    s.set_view_switch(&ViewState::comments_pane, true);
  CommentBalloons& st = editor.balloons;
  const std::uint32_t id = detail::member(*result, "id").get<std::uint32_t>();
  // The previous box is finished before the new ids are stored, so its blur still checks the
  // earlier fresh comment and not this one.
  blur_box(editor, false);
  st.editing_comment = id;
  st.fresh_comment = id;
  st.reply_box_open = false;
  // The box does not exist until the next layout, so the focus is requested here and taken when
  // the comment is drawn.
  st.comment_focus_request = true;
}

// Answers whether the balloons used the pointer, so that the caller can leave the rest to the
// page. It works on the targets left by the latest `plan_balloons`. A press focuses a box or
// remembers its target, and the release carries out the action.
bool review_balloon_pointer(Editor& editor, const PointerFrame& pointer, PointerShape& shape) {
  CommentBalloons& st = editor.balloons;
  if (!pointer.pos) return false;
  const auto [x, y] = *pointer.pos;
  // The pointing hand over what a click acts on: a closed balloon and the
  // open one's buttons; the text pointer over its boxes.
  if (!st.pressed || !pointer.down) {
    // Searched from the back, where the boxes and buttons are, so that they win over the open
    // balloon beneath them.
    for (auto it = st.targets.rbegin(); it != st.targets.rend(); ++it) {
      if (!inside(it->rect, x, y)) continue;
      switch (it->kind) {
        case Target::Kind::edit_box:
        case Target::Kind::reply_box: shape = PointerShape::text; break;
        case Target::Kind::open: shape = PointerShape::arrow; break;
        default: shape = PointerShape::hand; break;
      }
      break;
    }
  }
  if (pointer.pressed) {
    const Target* hit = nullptr;
    for (auto it = st.targets.rbegin(); it != st.targets.rend(); ++it)
      if (inside(it->rect, x, y)) {
        hit = &*it;
        break;
      }
    if (!hit) {
      bool on_open = false;
      for (const auto& r : st.balloon_rects) on_open = on_open || inside(r.rect, x, y);
      // A press outside the balloons closes the open thread and sends its texts, yet answers false
      // so that the page still handles the press.
      if (st.editing_comment && !on_open) end_comment_editing(editor);
      return false;
    }
    // A copy, because the target list is rebuilt on each frame while the press must last until the
    // release.
    const Target t = *hit;
    st.pressed = t;
    editor.canvas.has_focus = true;
    editor.canvas.menu_open = false;
    // Pressing a box gives it the keys; pressing anything else first sends the text of the box
    // that had them.
    const bool box = t.kind == Target::Kind::edit_box || t.kind == Target::Kind::reply_box;
    if (box) focus_box(editor, Focus{t.kind == Target::Kind::reply_box ? BoxKind::reply : BoxKind::edit, t.comment});
    else blur_box(editor, false);
    return true;
  }
  if (pointer.released && st.pressed) {
    const Target t = *st.pressed;
    st.pressed.reset();
    // Releasing away from the pressed target cancels the action, but the pointer still counts as
    // used.
    if (!inside(t.rect, x, y)) return true;
    switch (t.kind) {
      case Target::Kind::closed:
        if (st.editing_comment != t.comment) {
          // The old thread sends its texts before the new id replaces it; clearing the height
          // makes the next layout measure the new balloon afresh.
          end_comment_editing(editor);
          st.editing_comment = t.comment;
          st.comment_focus_request = true;
          st.comment_editor_height = 0;
        }
        editor.session->set_selection(Selection::collapsed_at(t.at));
        break;
      case Target::Kind::reply:
        // With the reply box marked open, the layout gives the requested focus to it and not to
        // the comment's own box.
        st.comment_focus_request = true;
        st.reply_box_open = true;
        break;
      case Target::Kind::resolve:
        (void)editor.run_command("review.resolveComment", JsonValue{{"id", t.comment}});
        break;
      case Target::Kind::remove:
        // The thread is closed before the deletion, so no editing state is left pointing at a
        // comment that is gone.
        end_comment_editing(editor);
        (void)editor.run_command("review.deleteComment", JsonValue{{"id", t.comment}});
        break;
      default: break;
    }
    return true;
  }
  // While the button is held on a target the pointer stays with the balloons, so dragging off one
  // does not select text on the page.
  return st.pressed.has_value() && pointer.down;
}

}  // namespace tavix::word::ui
