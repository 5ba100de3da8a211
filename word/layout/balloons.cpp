/*
 * Sets comment threads and tracked changes as balloons in a strip added to the right of the pages.
 * The collectors walk the document and return body positions; layout_comment_balloons turns each
 * position into a caret on a laid-out page, builds the balloon relative to its own corner, then
 * settles vertical places page by page and appends the drawing items. The pages must already be
 * laid out, since the carets come from them. Comments and revisions share one list and compete for
 * the same room on a page, but their author colours are numbered separately.
 */
#include "word/layout/detail/balloons.h"

#include "common/text/utf8.h"
#include "word/geom/finite.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <set>

namespace tavix::word::layout {

namespace {

constexpr std::size_t MAX_ANCHORS = 5000;
constexpr std::size_t MAX_REPLIES = 200;
constexpr std::size_t MAX_REVISION_BALLOONS = 500;
constexpr int MAX_REPLY_STEPS = 64;
// Text starts 8 from the balloon's left edge, so it ends at 8 + 185 = 193, which is 5 short of
// BALLOON_WIDTH. The reply separators run from 8 to 193 to match; change these numbers together.
constexpr float COMMENT_TEXT_WIDTH = 185;
constexpr float BALLOON_WIDTH = 198;
constexpr Rgb AUTHOR_COLORS[6] = {{176, 30, 143}, {30, 110, 176}, {46, 139, 62},
                                  {192, 90, 16},  {112, 60, 176}, {14, 124, 134}};

// Climbs the parent links to the comment that heads the thread. A comment whose parent is absent
// from doc.comments, or is itself, counts as a root. The step limit ends longer cycles, such as 1
// to 2 and back to 1.
std::uint32_t thread_root(const Document& doc, std::uint32_t id) {
  std::uint32_t at = id;
  for (int step = 0; step < MAX_REPLY_STEPS; ++step) {
    const auto it = doc.comments.find(at);
    if (it == doc.comments.end() || !it->second.parent || *it->second.parent == at ||
        !doc.comments.contains(*it->second.parent))
      break;
    at = *it->second.parent;
  }
  return at;
}

// max(a, b) where a NaN operand gives the other.
float nan_max(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

LayoutBlock segment(float x0, float y0, float x1, float y1, Rgb color, float width, BorderStyle style) {
  return RuleItem{x0, y0, x1, y1, Border{style, width, color}};
}

// Also true for an empty string, so an author with no name gets the generic label in
// layout_comment_balloons.
bool blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); });
}

// One balloon before it is drawn. The items are relative to its top left corner and move to page
// coordinates only when appended to the page; the anchor is in page coordinates from the start.
// The placement passes fill in top, so it means nothing before them.
struct Balloon {
  std::vector<LayoutBlock> items;
  std::uint64_t page = 0;
  float anchor_x = 0, anchor_y = 0;
  float height = 0;
  Rgb color;
  float top = 0;
};

}  // namespace

// Returns at most MAX_ANCHORS thread roots in body order, each once. Replies get no anchor of
// their own; they are shown inside the root's balloon.
std::vector<CommentAnchor> collect_comment_anchors(const Document& doc) {
  std::vector<CommentAnchor> out;
  if (doc.comments.empty()) return out;
  const auto paths = doc.paragraph_paths(StoryRef::body());
  // Each marker of the body, in order: (id, is its range's start, where).
  const auto each_marker = [&](auto&& visit) {
    for (const auto& path : paths) {
      const Paragraph* p = doc.paragraph_at_path(StoryRef::body(), path);
      if (!p) continue;
      for (std::size_t off = p->text.find(OBJECT_MARKER); off != std::string::npos;
           off = p->text.find(OBJECT_MARKER, off + 1)) {
        const InlineObject* o = p->object_at(off);
        // A marker in the text without an object behind it is passed over.
        if (!o) continue;
        if (const auto* start = o->as<InlineObject::CommentStart>()) {
          if (!visit(start->id, true, Pos{StoryRef::body(), path, off})) return;
        } else if (const auto* end = o->as<InlineObject::CommentEnd>()) {
          if (!visit(end->id, false, Pos{StoryRef::body(), path, off})) return;
        }
      }
    }
  };
  // A comment anchors at its range's start; one marked only by its
  // reference (no range) anchors at the reference.
  std::set<std::uint32_t> ranged, taken;
  // This walk has to finish before the next one starts: only then is it known which ids have no
  // range start anywhere in the body.
  each_marker([&](std::uint32_t id, bool start, const Pos&) {
    if (start) ranged.insert(id);
    return true;
  });
  each_marker([&](std::uint32_t id, bool start, const Pos& at) {
    // For an id with a start marker this passes the start and skips the end; for an id without one
    // it passes the end marker, which is then the sole place to anchor.
    if (start != ranged.contains(id)) return true;
    // The insert into taken comes last, so an id is marked as used only when it really yields an
    // anchor. Later markers with the same id are ignored.
    if (!doc.comments.contains(id) || thread_root(doc, id) != id || !taken.insert(id).second) return true;
    out.push_back({id, at});
    // Returning false ends the walk over all paragraphs, not just the current one.
    return out.size() < MAX_ANCHORS;
  });
  return out;
}

// Maps each root to its replies, flattened: a reply to a reply is listed under the root too. Roots
// without replies have no entry, and replies beyond MAX_REPLIES in a thread are left out.
std::map<std::uint32_t, std::vector<std::uint32_t>> collect_comment_replies(const Document& doc) {
  std::map<std::uint32_t, std::vector<std::uint32_t>> out;
  for (const auto& [id, comment] : doc.comments) {
    const std::uint32_t root = thread_root(doc, id);
    if (root == id) continue;
    auto& replies = out[root];
    if (replies.size() < MAX_REPLIES) replies.push_back(id);
  }
  return out;
}

// Merges neighbouring runs of the same revision into one mark, placed where the first of them
// starts. Only plain deletions depend on the deletions flag; formatting changes and moves are
// collected either way.
std::vector<RevisionMark> collect_revision_marks(const Document& doc, bool deletions) {
  std::vector<RevisionMark> formatted, moved, deleted;
  const auto author = [&](std::uint32_t rev) {
    // A revision index outside the table gives an empty name, later shown as the generic author
    // label.
    return rev < doc.revisions.size() ? doc.revisions[rev].author : std::string();
  };
  for (const auto& path : doc.paragraph_paths(StoryRef::body())) {
    const Paragraph* p = doc.paragraph_at_path(StoryRef::body(), path);
    if (!p) continue;
    std::uint64_t off = 0;
    // The open revisions are reset for each paragraph, so a change that spans two paragraphs gets
    // a mark in each.
    std::optional<std::uint32_t> open_del, open_fmt, open_move;
    std::optional<bool> open_move_from;
    for (const Run& run : p->runs) {
      const CharProps& c = *run.props;
      // Clamped to the text, so run lengths that add up to more than the paragraph holds cannot
      // take the slice below past its end.
      const std::uint64_t end = std::min<std::uint64_t>(off + run.len, p->text.size());
      const auto moved_rev = [&](const std::optional<std::uint32_t>& r) {
        return r && *r < doc.revisions.size() && doc.revisions[*r].move_name.has_value();
      };
      // A move: its source is deleted text, its destination inserted text,
      // both carrying the move's name.
      std::optional<std::uint32_t> move = moved_rev(c.del) ? c.del : moved_rev(c.ins) ? c.ins : std::nullopt;
      // The limit applies to moves and formatting changes separately, so many of one kind do not
      // crowd out the other.
      if (move && move != open_move && moved.size() < MAX_REVISION_BALLOONS)
        moved.push_back({move == c.del ? RevisionMark::Kind::MovedFrom : RevisionMark::Kind::MovedTo, author(*move),
                         {}, Pos{StoryRef::body(), path, off}});
      open_move = move;
      const std::optional<std::uint32_t> fmt = c.fmt_change ? std::optional(c.fmt_change->rev) : std::nullopt;
      if (fmt && fmt != open_fmt && formatted.size() < MAX_REVISION_BALLOONS)
        formatted.push_back({RevisionMark::Kind::Formatted, author(*fmt), {}, Pos{StoryRef::body(), path, off}});
      open_fmt = fmt;
      // The source of a move is deleted text as well; leaving it out here keeps it from getting a
      // second mark.
      const std::optional<std::uint32_t> del = deletions && c.del && !move ? c.del : std::nullopt;
      if (del && del != open_del)
        deleted.push_back({RevisionMark::Kind::Deleted, author(*del), {}, Pos{StoryRef::body(), path, off}});
      // deleted.back() is the right mark here: del was either pushed just above or is still open
      // from the previous run of this paragraph.
      if (del && off < end) {
        // The deleted text without its objects, at most 200 bytes, cut at
        // a character boundary.
        std::string& text = deleted.back().text;
        if (text.size() < 200) {
          std::string_view piece(p->text.data() + off, end - off);
          for (std::size_t at; (at = piece.find(OBJECT_MARKER)) != std::string_view::npos;) {
            text.append(piece.substr(0, at));
            piece.remove_prefix(at + OBJECT_MARKER.size());
          }
          text.append(piece);
          if (text.size() > 200) {
            // Backs up while the first byte to be dropped is a continuation byte. With a
            // three-byte character at bytes 199 to 201, text[200] is a continuation and text[199]
            // is not, so the text is cut to 199 bytes.
            std::size_t cut = 200;
            while (cut > 0 && utf8::is_continuation(text[cut])) --cut;
            text.resize(cut);
          }
        }
      }
      open_del = del;
      off = end;
    }
  }
  // The order of the kinds matters later: revision authors get their colours in the order of this
  // list, and balloons with equal anchors keep it.
  std::vector<RevisionMark> out = std::move(formatted);
  out.insert(out.end(), std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
  out.insert(out.end(), std::make_move_iterator(deleted.begin()), std::make_move_iterator(deleted.end()));
  return out;
}

namespace detail {

void layout_comment_balloons(Context& ctx, DocumentLayout& layout) {
  const Document& doc = ctx.doc;
  auto& pages = layout.pages;
  if (pages.empty()) return;
  const auto anchors = collect_comment_anchors(doc);
  const auto revisions = collect_revision_marks(doc, ctx.options.revision_balloons != 0);
  // Leaves before the pages are widened, so a document with nothing to show keeps its page widths.
  if (anchors.empty() && revisions.empty()) return;
  const auto replies = collect_comment_replies(doc);
  const BalloonLabels& words = ctx.options.balloon_labels;
  // Names are replaced only when the output leaves the program and the document asks for personal
  // information to be removed. Colours still follow the stored names, so different authors can
  // remain distinguishable.
  const bool unnamed = ctx.options.leaves_program && doc.settings.remove_personal_info;
  const auto shown_name = [&](const std::string& author) { return unnamed || blank(author) ? words.author : author; };

  std::vector<Balloon> balloons;
  for (const auto& anchor : anchors) {
    const auto caret = layout.caret_box(anchor.position, 0);
    if (!caret) continue;
    const auto root = doc.comments.find(anchor.comment);
    if (root == doc.comments.end()) continue;
    // Numbers the distinct authors in the order of doc.comments, replies included, so an author
    // has the same colour in every thread they start. The colours repeat after six: author number
    // 6 gets AUTHOR_COLORS[0] again.
    std::vector<std::string_view> authors;
    for (const auto& [id, c] : doc.comments)
      if (std::find(authors.begin(), authors.end(), std::string_view(c.author)) == authors.end())
        authors.push_back(c.author);
    const auto number = std::size_t(std::find(authors.begin(), authors.end(), std::string_view(root->second.author)) -
                                    authors.begin());
    Balloon b;
    b.page = caret->page;
    b.anchor_x = caret->x;
    b.anchor_y = caret->y + caret->height;
    b.color = AUTHOR_COLORS[number % 6];
    std::vector<std::uint32_t> thread{anchor.comment};
    if (const auto r = replies.find(anchor.comment); r != replies.end())
      thread.insert(thread.end(), r->second.begin(), r->second.end());
    float y = 5;
    for (std::size_t i = 0; i < thread.size(); ++i) {
      const auto c = doc.comments.find(thread[i]);
      if (c == doc.comments.end()) continue;
      if (i > 0) {
        y += 3;
        b.items.push_back(segment(8, y, 193, y, Rgb{200, 200, 200}, 0.25f, BorderStyle::Single));
        y += 3;
      }
      CharProps author_props;
      author_props.size = 9;
      author_props.bold = true;
      author_props.color = Color::of(b.color);
      const std::string name = shown_name(c->second.author);
      const Paragraph author = Paragraph::from_text(name, author_props);
      const auto L = layout_paragraph_cached(ctx, author, std::nullopt, {}, COMMENT_TEXT_WIDTH, false);
      const float top = L->lines.empty() ? 0 : std::max(L->lines.front().top, 0.0f);
      place_fragment(b.items, StoryRef::of_part(c->second.part), {0xFFFFFFFFu}, L, 8, y + top, COMMENT_TEXT_WIDTH, 0,
                     L->lines.size());
      y += L->height + 2;
      const auto part = doc.parts.find(c->second.part);
      // A comment without a stored part still shows its author line.
      if (part == doc.parts.end()) continue;
      auto placed = place_blocks(ctx, StoryRef::of_part(c->second.part), part->second.blocks, {}, COMMENT_TEXT_WIDTH,
                                 false, 1);
      // The blocks were placed from the origin, so they are shifted past the left padding and
      // below the author line.
      for (auto& item : placed.blocks) {
        translate_block(item, 8, y);
        b.items.push_back(std::move(item));
      }
      y += placed.height;
    }
    b.height = y + 5;
    balloons.push_back(std::move(b));
  }
  // Tracked changes: the author and what was done, after the comments.
  std::vector<std::string_view> revision_authors;
  for (const auto& mark : revisions) {
    const auto caret = layout.caret_box(mark.position, 0);
    if (!caret) continue;
    const std::string_view who = mark.author;
    auto at = std::find(revision_authors.begin(), revision_authors.end(), who);
    // insert may move the vector's storage, so its returned iterator replaces the old one before
    // the index is taken from it.
    if (at == revision_authors.end()) at = revision_authors.insert(at, who);
    Balloon b;
    b.page = caret->page;
    b.anchor_x = caret->x;
    b.anchor_y = caret->y + caret->height;
    b.color = AUTHOR_COLORS[std::size_t(at - revision_authors.begin()) % 6];
    std::string label = mark.kind == RevisionMark::Kind::Deleted     ? words.deleted
                        : mark.kind == RevisionMark::Kind::Formatted ? words.formatted
                        : mark.kind == RevisionMark::Kind::MovedFrom ? words.moved_from
                                                                     : words.moved_to;
    // A deletion that held only objects has no text and shows the bare label.
    if (mark.kind == RevisionMark::Kind::Deleted && !mark.text.empty()) label += ": " + mark.text;
    CharProps author_props;
    author_props.size = 9;
    author_props.bold = true;
    author_props.color = Color::of(b.color);
    CharProps label_props;
    label_props.size = 9;
    label_props.color = Color::of(Rgb{97, 97, 97});
    float y = 5;
    for (const auto& [text, props] : {std::pair{shown_name(mark.author), author_props},
                                      std::pair{label, label_props}}) {
      const Paragraph para = Paragraph::from_text(text, props);
      const auto L = layout_paragraph_cached(ctx, para, std::nullopt, {}, COMMENT_TEXT_WIDTH, false);
      const float top = L->lines.empty() ? 0 : std::max(L->lines.front().top, 0.0f);
      place_fragment(b.items, StoryRef::of_part(0xFFFFFFFFu), {0xFFFFFFFFu}, L, 8, y + top, COMMENT_TEXT_WIDTH, 0,
                     L->lines.size());
      y += L->height + 2;
    }
    b.height = y + 3;
    balloons.push_back(std::move(b));
  }

  // The widths before widening are kept because the strip starts at the old right edge. All pages
  // are widened, with or without balloons, so they stay in step.
  std::vector<float> page_widths;
  for (auto& page : pages) {
    page_widths.push_back(page.width);
    page.width += COMMENT_MARGIN_WIDTH;
    page.markup_width = COMMENT_MARGIN_WIDTH;
  }

  // Holds pointers into balloons, so that vector must not grow from here on.
  std::map<std::uint64_t, std::vector<Balloon*>> by_page;
  for (auto& b : balloons)
    if (b.page < pages.size()) by_page[b.page].push_back(&b);
  for (auto& [index, group] : by_page) {
    LayoutPage& page = pages[index];
    const float w0 = page_widths[index];
    const float limit = nan_max(page.height - 12, 30);
    // strong_order ranks NaN too, which keeps this a valid ordering for the sort where a plain
    // less-than would not.
    std::stable_sort(group.begin(), group.end(), [](const Balloon* a, const Balloon* b) {
      if (const auto o = std::strong_order(a->anchor_y, b->anchor_y); o != 0) return o < 0;
      return std::strong_order(a->anchor_x, b->anchor_x) < 0;
    });
    // First pass, downwards: each balloon wants to start 10 above its anchor but stays 6 below the
    // one before. With anchors at 100 and 110 and heights of 50, the tops become 90 and 90 + 50 +
    // 6 = 146.
    float prev = 12;
    for (auto* b : group) {
      b->top = nan_max(b->anchor_y - 10, prev);
      prev = b->top + b->height + 6;
    }
    // Second pass, upwards: balloons that reach past the bound are lifted, and that can lift those
    // above in turn. With a limit of 780, a balloon of height 50 at 760 moves to 730, and the next
    // one up must then end by 724.
    float bound = limit;
    for (auto it = group.rbegin(); it != group.rend(); ++it) {
      if ((*it)->top + (*it)->height > bound) (*it)->top = bound - (*it)->height;
      bound = (*it)->top - 6;
    }
    const float x = std::isfinite(w0 + 9) ? w0 + 9 : 0.0f;
    const float right = x + BALLOON_WIDTH;
    // Third pass: the lifting may have pushed balloons above the top margin of 12, so they are
    // moved down again, this time giving up height at the bottom instead.
    prev = 12;
    for (auto* b : group) {
      const float top = nan_max(b->top, prev);
      // With less than about 18 left above the limit, this balloon and the rest of the page's
      // group are not drawn.
      if (top + 18 > limit + 0.5f) break;
      const float available = limit - top;
      // The balloon is shortened to end exactly at the limit, and its contents are clipped 5
      // earlier to keep the bottom padding.
      if (b->height > available) {
        b->items = clip_blocks_at(std::move(b->items), available - 5);
        b->height = available;
      }
      prev = top + b->height + 6;
      const float h = std::isfinite(b->height) ? std::max(b->height, 0.0f) : 0.0f;
      auto& out = page.items;
      // The leader has two parts: dashed from the anchor to the old page edge, then solid across
      // the gap of 9 to a point 8 below the balloon's top.
      out.push_back(segment(b->anchor_x, b->anchor_y, w0, b->anchor_y, b->color, 0.5f, BorderStyle::Dashed));
      out.push_back(segment(w0, b->anchor_y, w0 + 9, top + 8, b->color, 0.5f, BorderStyle::Single));
      // The white background is appended ahead of the colour bar, borders and text, so that it
      // lies beneath them.
      out.push_back(FillItem{make_rect(x, finite_or(top), BALLOON_WIDTH, h), Rgb{255, 255, 255}});
      out.push_back(FillItem{make_rect(x, finite_or(top), 3, h), b->color});
      out.push_back(segment(x, top, right, top, b->color, 0.5f, BorderStyle::Single));
      out.push_back(segment(right, top, right, top + b->height, b->color, 0.5f, BorderStyle::Single));
      out.push_back(segment(x, top + b->height, right, top + b->height, b->color, 0.5f, BorderStyle::Single));
      out.push_back(segment(x, top, x, top + b->height, b->color, 0.5f, BorderStyle::Single));
      for (auto& item : b->items) {
        translate_block(item, w0 + 9, top);
        out.push_back(std::move(item));
      }
    }
  }
}

}  // namespace detail
}  // namespace tavix::word::layout
