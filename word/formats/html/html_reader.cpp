/*
 * Turns HTML text into a flow document of paragraphs, lists, tables, pictures and equations in one
 * pass over the tokens. Start tags push entries that carry the inherited format; text goes into
 * one open paragraph, which takes its kind, alignment and list position from that stack when it is
 * created. Non-inline elements end the paragraph as they open and close, and finished blocks land
 * in the list of the innermost open cell, or of the body. A table gathers its rows aside and is
 * added once it closes, so the element stack must move in step with the stacks of tables, cells
 * and block lists.
 */
#include "word/formats/html/html_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "common/text/split.h"
#include "common/text/utf8.h"
#include "word/doc/text_filters.h"
#include "word/formats/detail/converter_text.h"
#include "word/formats/flow_convert.h"
#include "word/formats/flow_ops.h"
#include "word/formats/html/html_math.h"
#include "word/doc/links.h"
#include "word/formats/detail/picture_inlines.h"
#include "common/text/ascii.h"
#include "common/text/split.h"

namespace tavix::formats {

namespace {

// Tokens gathered for one math element before the rest of it is passed over. They do not count
// toward kHtmlMaxTokens, which run() applies to the tokens it takes itself.
constexpr std::size_t kMathMaxTokens = 80'000;
constexpr std::size_t kMathMaxOpenNodes = 64;
// Pieces of one style attribute that apply_style looks at; the border and picture size lookups
// pass SIZE_MAX instead.
constexpr std::size_t kStyleDeclarations = 64;

// Inline covers formatting elements and unknown names alike: it can change the format but leaves
// the open paragraph alone. The other kinds end the paragraph when they start and when they close.
enum class Kind : std::uint8_t { Inline, Block, Heading, Quote, Preformatted, List, ListItem, Table, Row, Cell, Head };

// One open element. Format and keep_whitespace are copied from the parent on opening, so popping
// an entry brings back the outer formatting with nothing to undo; alignment is not copied but
// looked up along the stack.
struct Element {
  std::string name;
  FlowFormat format;
  Kind kind = Kind::Inline;
  std::uint8_t level = 0;  // heading level; list: 1 numbered, 0 bulleted
  std::uint32_t list_start = 1;  // an ordered list's first number ("start")
  // An ordered list's number form: decimal at every depth unless its type
  // or list-style-type says otherwise.
  word::NumFormat list_format = word::NumFormat::Decimal;
  bool keep_whitespace = false;
  // Cleared by the first paragraph that takes the break; if still set at closing, it passes to
  // page_break_pending_.
  bool break_before_pending = false;
  bool break_after = false;
  // For a preformatted element: text was read in it, so line breaks from then on count as lines.
  bool has_content = false;  // an item: a paragraph was read in it; a list: an item was
  std::optional<Align> alignment;
};

// A table being gathered. current_row stays empty until a cell needs it, so a tr without cells
// yields no row.
struct Table {
  std::vector<FlowRow> rows;
  std::optional<FlowRow> current_row;
  bool bordered = false;
};

bool is_one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The number is the heading level, or 1 for a numbered list: "h3" gives Heading and 3. Names are
// compared in lower case, and unlisted ones fall to Inline.
std::pair<Kind, std::uint8_t> block_kind(std::string_view n) {
  if (is_one_of(n, {"p", "div", "nav", "dl", "dt", "dd", "main", "form", "body", "html", "aside", "thead", "tbody",
                    "tfoot", "header", "footer", "figure", "center", "legend", "hgroup", "section", "article",
                    "address", "caption", "details", "summary", "fieldset", "figcaption"}))
    return {Kind::Block, 0};
  if (n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6') return {Kind::Heading, std::uint8_t(n[1] - '0')};
  if (n == "blockquote") return {Kind::Quote, 0};
  if (is_one_of(n, {"pre", "xmp", "listing", "plaintext"})) return {Kind::Preformatted, 0};
  if (is_one_of(n, {"ul", "dir", "menu"})) return {Kind::List, 0};
  if (n == "ol") return {Kind::List, 1};
  if (n == "li") return {Kind::ListItem, 0};
  if (n == "table") return {Kind::Table, 0};
  if (n == "tr") return {Kind::Row, 0};
  if (n == "td" || n == "th") return {Kind::Cell, 0};
  if (n == "head") return {Kind::Head, 0};
  return {Kind::Inline, 0};
}

bool is_white(char32_t c) { return word::is_white_space(c); }

// A signed or unsigned decimal integer, the whole text.
template <typename T>
std::optional<T> parse_integer(std::string_view s) {
  T v{};
  // from_chars takes a leading "-" but no "+", which is why apply_font strips the sign itself. The
  // end pointer test refuses trailing text such as "12px".
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// An unsigned decimal with an optional leading "+"; values too large for
// 64 bits read as the largest.
std::optional<std::uint64_t> parse_unsigned(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    // (UINT64_MAX - 9) / 10 is the largest value that can take one more digit without wrapping.
    // Once at the maximum, v stays there, while a later non-digit still makes the whole text
    // unreadable.
    v = v > (UINT64_MAX - 9) / 10 ? UINT64_MAX : v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

std::optional<float> parse_finite(std::string_view s) {
  const auto v = parse_decimal_float(s);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

// The words are views into `s`, which must outlive them. Bytes that do not decode as UTF-8 belong
// to a word.
std::vector<std::string_view> split_white(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  std::size_t start = std::string_view::npos;
  while (i < s.size()) {
    const auto d = utf8::decode(s, i);
    const bool white = d.valid && is_white(d.code);
    if (white && start != std::string_view::npos) {
      out.push_back(s.substr(start, i - start));
      start = std::string_view::npos;
    } else if (!white && start == std::string_view::npos) {
      start = i;
    }
    i += d.length;
  }
  if (start != std::string_view::npos) out.push_back(s.substr(start));
  return out;
}

// One declaration of a style attribute: the name lower-cased, the value
// trimmed and without trailing "!important".
struct Declaration {
  std::string name;
  std::string_view value;
};

// Values are views into `style`, names are copies. The limit counts pieces between semicolons,
// including those without a colon, so it bounds the work and not just the result.
std::vector<Declaration> declarations(std::string_view style, std::size_t limit) {
  std::vector<Declaration> out;
  std::size_t examined = 0;
  for (std::string_view piece : split_on(style, ";")) {
    if (examined++ == limit) break;
    const std::size_t colon = piece.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = word::trim_whitespace(piece.substr(colon + 1));
    // Trimming again after the removal turns "red !important" into "red" without the space.
    while (value.ends_with("!important")) {
      value.remove_suffix(10);
      value = word::trim_whitespace(value);
    }
    out.push_back({ascii::lowered(word::trim_whitespace(piece.substr(0, colon))), value});
  }
  return out;
}

// Expects lower case. `css` picks the vocabulary: "start" and "end" belong to text-align, "middle"
// to the align attribute.
std::optional<Align> align_word(std::string_view v, bool css) {
  if (v == "left" || (css && v == "start")) return Align::Left;
  if (v == "right" || (css && v == "end")) return Align::Right;
  if (v == "center" || (!css && v == "middle")) return Align::Center;
  if (v == "justify") return Align::Justify;
  return std::nullopt;
}

// Tables ask with the attribute, cells by style alone. An empty border attribute means yes, as
// does a number of 1 or more; otherwise the style decides.
bool has_border(const HtmlAttributes& attributes, bool use_border_attribute) {
  if (use_border_attribute) {
    if (auto border = html_attr(attributes, "border")) {
      const std::string_view v = word::trim_whitespace(*border);
      if (v.empty()) return true;
      if (auto n = parse_unsigned(v); n && *n >= 1) return true;
    }
  }
  if (auto style = html_attr(attributes, "style")) {
    for (const Declaration& d : declarations(*style, SIZE_MAX)) {
      if (!is_one_of(d.name, {"border", "border-top", "border-right", "border-bottom", "border-left"})) continue;
      // A word such as "0" or "none" cancels its own declaration and no other: "border: none;
      // border-top: 1px solid" still gives a border.
      bool none = false;
      const std::string lowered = ascii::lowered(d.value);
      for (std::string_view word : split_white(lowered)) {
        if (is_one_of(word, {"0", "0px", "0pt", "none", "hidden"})) none = true;
      }
      if (!none) return true;
    }
  }
  return false;
}

// A span attribute: trimmed, unsigned, 0 and unreadable as 1, capped.
std::uint32_t span_value(const HtmlAttributes& attributes, std::string_view name, std::uint32_t cap) {
  const auto v = html_attr(attributes, name);
  if (!v) return 1;
  const auto n = parse_unsigned(word::trim_whitespace(*v));
  if (!n || *n == 0) return 1;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, cap));
}

// Builds one document; run() moves the result out, so a Reader serves one call. The resolver is
// held by reference and must outlive it. Table entries on stack_ match tables_, and Cell entries
// match cells_ and the lists in blocks_ after the first, which is the body's. start_element adds
// to these together and close_elements removes from them together.
class Reader {
 public:
  explicit Reader(const PictureResolver& pictures) : pictures_(pictures) { blocks_.emplace_back(); }

  FlowDocument run(std::string_view text) {
    cursor_.text = text;
    std::uint64_t tokens = 0;
    while (true) {
      std::optional<HtmlToken> token = next_html_token(cursor_);
      // Input past the cap is left unread; what came before it is still closed and returned below.
      if (!token || ++tokens > kHtmlMaxTokens) break;
      switch (token->kind) {
        case HtmlToken::Kind::Text: on_text(token->text); break;
        case HtmlToken::Kind::EndTag: on_end_tag(token->name); break;
        case HtmlToken::Kind::StartTag: on_start_tag(std::move(*token)); break;
      }
    }
    // Unclosed cells and tables reach their parents here. The paragraph is finished separately
    // because closing inline elements leaves it open, as with text outside a block.
    close_elements(0);
    finish_paragraph();
    while (blocks_.size() > 1) {
      FlowBlocks top = take_top(blocks_);
      for (FlowBlock& b : top) blocks_.back().push_back(std::move(b));
    }
    // A title still open at the end is taken as written, without the white space clean-up of
    // on_end_tag.
    if (title_buffer_) flow_.title = *title_buffer_;
    flow_.blocks = blocks_.empty() ? FlowBlocks{} : std::move(blocks_.front());
    return std::move(flow_);
  }

 private:
  // --- the stack

  const Element* innermost() const { return stack_.empty() ? nullptr : &stack_.back(); }
  FlowFormat current_format() const { return stack_.empty() ? FlowFormat{} : stack_.back().format; }

  bool any_open(Kind kind) const {
    return std::any_of(stack_.begin(), stack_.end(), [kind](const Element& e) { return e.kind == kind; });
  }
  Element* innermost_of(Kind kind) {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
      if (it->kind == kind) return &*it;
    return nullptr;
  }

  FlowBlocks& innermost_blocks() {
    if (blocks_.empty()) blocks_.emplace_back();
    return blocks_.back();
  }

  // --- paragraphs

  FlowParagraph& current_paragraph() {
    // The properties are fixed here, at the first content, from the elements open at that moment;
    // inline elements opened later affect only the format of their own text.
    if (paragraph_) return *paragraph_;
    FlowParagraph p;
    bool style_found = false;
    std::optional<bool> list_ordered;
    std::uint32_t list_start = 1;
    word::NumFormat list_format = word::NumFormat::Decimal;
    Element* innermost_list = nullptr;
    std::size_t lists = 0;
    Element* item = nullptr;
    std::optional<Align> align;
    std::size_t i = stack_.size();
    // Walks outward as far as the nearest cell or table, so a list or quote around a table does
    // not reach the text in its cells.
    while (i > 0) {
      Element& e = stack_[--i];
      if (e.kind == Kind::Table) break;
      if (e.kind == Kind::Cell) {
        if (!align) {
          // With no alignment found inside the cell, the nearest one from the cell, its row, row
          // group or table applies. The table is tested before the walk stops, so its text-align
          // counts; a table further out does not.
          for (std::size_t k = i + 1; k-- > 0;) {
            if (stack_[k].alignment) {
              align = stack_[k].alignment;
              break;
            }
            if (stack_[k].kind == Kind::Table) break;
          }
        }
        break;
      }
      // The innermost of heading, quote and preformatted wins: a heading in a blockquote is a
      // heading.
      if (!style_found) {
        if (e.kind == Kind::Heading) {
          p.kind = FlowParagraphKind::Heading;
          p.heading_level = std::clamp<std::uint8_t>(e.level, 1, 6);
          style_found = true;
        } else if (e.kind == Kind::Quote) {
          p.kind = FlowParagraphKind::Quote;
          style_found = true;
        } else if (e.kind == Kind::Preformatted) {
          p.kind = FlowParagraphKind::Code;
          style_found = true;
        }
      }
      if (e.kind == Kind::List) {
        // Numbering and start come from the innermost list; the outer ones just add depth.
        if (!list_ordered) {
          list_ordered = e.level == 1;
          list_start = e.list_start;
          list_format = e.list_format;
          innermost_list = &e;
        }
        ++lists;
      }
      if (e.kind == Kind::ListItem && !item) item = &e;
      if (!align && e.kind != Kind::Inline && e.alignment) align = e.alignment;
    }
    p.align = align;
    // Text directly in a list, outside an li, stays an ordinary paragraph. Three open lists give
    // level 2, and the level stops at 8.
    if (lists > 0 && item) {
      FlowList list;
      list.level = static_cast<std::uint8_t>(std::min<std::size_t>(lists - 1, 8));
      list.ordered = *list_ordered;
      list.start = list_start;
      if (list.ordered) list.format = list_format;
      // Each ordered list counts from its own start, also right after
      // another list: the page shows two lists there.
      list.restart = list.ordered && !item->has_content && !innermost_list->has_content;
      innermost_list->has_content = true;
      p.list = list;
      // Read before the flag is set, so that a second paragraph of the same item is marked for
      // joining by finish_paragraph.
      continue_item_ = item->has_content;
      item->has_content = true;
    } else {
      continue_item_ = false;
    }
    bool broke = false;
    // The innermost waiting break is used up, one for a paragraph. The search ends at a cell, so a
    // break set on an element around the table is not spent inside it.
    for (std::size_t k = stack_.size(); k-- > 0;) {
      if (stack_[k].kind == Kind::Cell) break;
      if (stack_[k].break_before_pending) {
        stack_[k].break_before_pending = false;
        broke = true;
        break;
      }
    }
    if (!broke && page_break_pending_) {
      page_break_pending_ = false;
      broke = true;
    }
    p.page_break_before = broke;
    paragraph_ = std::move(p);
    return *paragraph_;
  }

  void finish_paragraph() {
    if (!paragraph_) return;
    FlowParagraph p = std::move(*paragraph_);
    paragraph_.reset();
    // Spaces in code are its layout, so code paragraphs are not trimmed.
    if (p.kind != FlowParagraphKind::Code) {
      const std::u32string_view all = U" \t\r\n";
      const std::u32string_view newlines = U"\r\n";
      // The two edges are decided apart: the first text of the paragraph settles the start and the
      // last one the end. Where white space is kept, just line breaks are removed there.
      FlowParagraph::trim_edges(p.inlines, trim_start_newlines_only_.value_or(false) ? newlines : all,
                                trim_end_newlines_only_ ? newlines : all);
      // A paragraph of nothing but white space is trimmed fully even where white space is kept, so
      // that it can count as empty below. A no-break space is not in `all` and survives for the
      // next test.
      if (word::trim_whitespace(FlowParagraph::plain_text(p.inlines)).empty())
        FlowParagraph::trim_edges(p.inlines, all, all);
    }
    trim_end_newlines_only_ = false;
    trim_start_newlines_only_.reset();
    // A lone no-break space is a common way to write a blank line. It becomes an empty paragraph
    // that is kept, so this must come before the test that drops empty ones.
    if (p.inlines.size() == 1) {
      const auto* t = std::get_if<FlowText>(&p.inlines[0]);
      if (t && t->text == "\xC2\xA0") {
        p.inlines.clear();
        innermost_blocks().push_back(std::move(p));
        continue_item_ = false;
        return;
      }
    }
    const bool empty = std::all_of(p.inlines.begin(), p.inlines.end(), [](const FlowInline& inl) {
      const auto* t = std::get_if<FlowText>(&inl);
      return t && t->text.empty();
    });
    // Empty code lines and list entries stay in the document; other empty paragraphs are dropped.
    if (empty && p.kind != FlowParagraphKind::Code && !p.list) {
      continue_item_ = false;
      return;
    }
    FlowBlocks& target = innermost_blocks();
    // An item with paragraphs "a" and "b" becomes one entry, "a", a line break, "b". With a
    // sublist between them the last block has a deeper level, so "b" gets an entry of its own.
    const bool merge = continue_item_ && p.list && !target.empty() && target.back().paragraph() &&
                       target.back().paragraph()->list && target.back().paragraph()->list->level == p.list->level;
    continue_item_ = false;
    if (merge) {
      FlowParagraph& previous = *target.back().paragraph();
      FlowParagraph::push_text(previous.inlines, "\n", FlowFormat{});
      for (FlowInline& inl : p.inlines) previous.inlines.push_back(std::move(inl));
      return;
    }
    target.push_back(std::move(p));
  }

  void push_paragraph_text(std::string_view text, const FlowFormat& format) {
    FlowParagraph::push_text(current_paragraph().inlines, text, format);
  }

  // --- closing

  void close_elements(std::size_t index) {
    // Leaves `index` entries open. The paragraph may be finished after the pop, since its
    // properties were fixed at creation, but it must be finished before the cell's blocks are
    // taken, or the last text of a cell would land outside it.
    while (stack_.size() > index) {
      Element e = std::move(stack_.back());
      stack_.pop_back();
      if (e.break_after || e.break_before_pending) page_break_pending_ = true;
      if (e.kind == Kind::Inline) continue;
      finish_paragraph();
      if (e.kind == Kind::Cell) {
        FlowBlocks content = take_top(blocks_, 1);
        FlowCell cell = take_top(cells_);
        cell.blocks = std::move(content);
        if (!tables_.empty()) {
          Table& t = tables_.back();
          if (!t.current_row) t.current_row.emplace();
          t.current_row->push_back(std::move(cell));
        }
      } else if (e.kind == Kind::Row) {
        if (!tables_.empty()) end_row(tables_.back());
      } else if (e.kind == Kind::Table) {
        if (tables_.empty()) continue;
        Table t = std::move(tables_.back());
        tables_.pop_back();
        // Picks up a row begun by cells without a tr, which has no Row entry to close it.
        end_row(t);
        // end_row lets one row past the cap through; it is cut off here.
        if (t.rows.size() > kHtmlMaxTableRows) t.rows.resize(kHtmlMaxTableRows);
        if (t.rows.empty()) continue;
        FlowTable table;
        table.rows = std::move(t.rows);
        table.no_borders = !t.bordered;
        FlowTable::expand_row_spans(table.rows);
        // The table and its cells are off their stacks by now, so a nested table lands in the cell
        // around it.
        innermost_blocks().push_back(std::move(table));
      }
    }
  }

  static void end_row(Table& t) {
    if (!t.current_row) return;
    // Rows past the cap are dropped as they end, so a long table keeps
    // bounded memory.
    if (t.rows.size() <= kHtmlMaxTableRows) t.rows.push_back(std::move(*t.current_row));
    t.current_row.reset();
  }

  // The first entry from the top that `match` accepts, unless `stop` is
  // met first; closed with everything above it.
  template <typename Match, typename Stop>
  void close_first(Match match, Stop stop) {
    // `match` is tested first, so an entry that satisfies both tests is closed.
    for (std::size_t i = stack_.size(); i-- > 0;) {
      if (match(stack_[i])) {
        close_elements(i);
        return;
      }
      if (stop(stack_[i])) return;
    }
  }

  // --- tokens

  void on_text(const std::string& text) {
    // Text inside the head does not reach the page; it is gathered while a title is open and
    // dropped otherwise.
    if (any_open(Kind::Head)) {
      if (title_buffer_) *title_buffer_ += text;
      return;
    }
    if (text.empty()) return;
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
      // White space between table tags would start stray paragraphs. Other text there is kept and
      // ends up before the table, which joins the blocks only when it closes.
      if (it->kind == Kind::Table || it->kind == Kind::Row) {
        if (word::trim_whitespace(text).empty()) return;
        break;
      }
      if (it->kind == Kind::Cell) break;
    }
    FlowFormat format = current_format();
    // Each line becomes a paragraph of its own: "a", two line feeds and "b" give "a", an empty
    // paragraph and "b".
    if (Element* pre = innermost_of(Kind::Preformatted)) {
      format.code = false;
      std::size_t start = 0;
      bool first = true;
      while (true) {
        const std::size_t lf = text.find('\n', start);
        std::string_view piece = std::string_view(text).substr(start, lf == std::string::npos ? std::string::npos : lf - start);
        if (!first) {
          // Line breaks ahead of the element's first text are skipped, so the one that often
          // follows the pre tag adds no empty line. Later on, current_paragraph() creates the
          // empty paragraph that stands for a blank line.
          const bool empty_open = !paragraph_ || paragraph_->inlines.empty();
          pre = innermost_of(Kind::Preformatted);
          if (!(empty_open && !pre->has_content)) {
            current_paragraph();
            finish_paragraph();
          }
        }
        first = false;
        while (piece.ends_with('\r')) piece.remove_suffix(1);
        if (!piece.empty()) {
          push_paragraph_text(piece, format);
          innermost_of(Kind::Preformatted)->has_content = true;
        }
        if (lf == std::string::npos) break;
        start = lf + 1;
      }
      return;
    }
    // White space kept by style outside a preformatted element: line breaks stay inside the text
    // instead of splitting it into paragraphs.
    if (innermost() && innermost()->keep_whitespace) {
      trim_end_newlines_only_ = true;
      if (!paragraph_ || paragraph_->inlines.empty()) trim_start_newlines_only_ = true;
      push_paragraph_text(text, format);
      return;
    }
    // Starting as if after a space drops leading white space. In a paragraph with content the last
    // inline decides: "a " followed by " b" in another element gives a single space, while a space
    // after a picture is kept.
    bool after_space = true;
    if (paragraph_ && !paragraph_->inlines.empty()) {
      const auto* last = std::get_if<FlowText>(&paragraph_->inlines.back());
      after_space = last && !last->text.empty() && (last->text.back() == ' ' || last->text.back() == '\n');
    }
    std::string collapsed;
    collapsed.reserve(text.size());
    for (char c : text) {
      if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ') {
        if (!after_space) collapsed += ' ';
        after_space = true;
      } else {
        collapsed += c;
        after_space = false;
      }
    }
    // White space that collapses to nothing must not start a paragraph.
    if (collapsed.empty()) return;
    if (!paragraph_ || paragraph_->inlines.empty()) trim_start_newlines_only_ = false;
    trim_end_newlines_only_ = false;
    push_paragraph_text(collapsed, format);
  }

  void on_end_tag(const std::string& name) {
    // Cells and rows are found by kind, so a th end tag closes a td, and the stop at a table keeps
    // the outer table's cells open.
    if (name == "td" || name == "th") {
      close_first([](const Element& e) { return e.kind == Kind::Cell; },
                  [](const Element& e) { return e.kind == Kind::Table; });
    } else if (name == "tr") {
      close_first([](const Element& e) { return e.kind == Kind::Row; },
                  [](const Element& e) { return e.kind == Kind::Table; });
    } else if (name == "table") {
      // Matched by name, not by kind, so the end of a table that was opened as a plain block
      // closes that block and not the real table around it. Cells and rows above the match close
      // with it.
      close_first([](const Element& e) { return e.name == "table"; }, [](const Element&) { return false; });
    } else if (name == "title") {
      if (title_buffer_) {
        std::string title;
        // Runs of white space become single spaces, and those at the ends go.
        for (std::string_view piece : split_white(*title_buffer_)) {
          if (!title.empty()) title += ' ';
          title += piece;
        }
        flow_.title = std::move(title);
        title_buffer_.reset();
      }
    } else {
      // The stop kinds keep a stray end tag in a cell from closing an element outside that cell.
      close_first([&name](const Element& e) { return e.name == name; },
                  [](const Element& e) { return e.kind == Kind::Table || e.kind == Kind::Cell; });
    }
  }

  void on_start_tag(HtmlToken token) {
    const std::string& name = token.name;
    // A tag outside this list ends a head left open; otherwise on_text would go on discarding the
    // page's text.
    if (!is_one_of(name, {"html", "head", "base", "link", "meta", "style", "title", "script", "bgsound", "basefont",
                          "noframes", "noscript", "template"})) {
      for (std::size_t i = stack_.size(); i-- > 0;) {
        if (stack_[i].kind == Kind::Head) {
          close_elements(i);
          break;
        }
      }
    }
    // A prefixed name such as "m:math" counts too. A self-closed one has no content and goes on to
    // start_element, which drops it.
    if (local_name(name) == "math" && !token.self_closing) {
      read_math_island(std::move(token));
      return;
    }
    // The content is skipped in the raw text, because tokenizing it could take parts of a script
    // for tags.
    if (!token.self_closing && is_one_of(name, {"script", "style", "textarea", "noscript", "template"})) {
      skip_element_content(name);
      return;
    }
    start_element(name, token.attributes, token.self_closing);
  }

  // Past the end tag of a script-like element, or to the end of the input.
  void skip_element_content(std::string_view name) {
    const std::string_view s = cursor_.text;
    std::size_t from = cursor_.pos;
    while (true) {
      const std::size_t lt = s.find("</", from);
      if (lt == std::string_view::npos) {
        cursor_.pos = s.size();
        return;
      }
      std::size_t i = lt + 2;
      // Two characters were found at lt, so i is at most s.size() and the subtraction cannot wrap.
      bool match = s.size() - i >= name.size();
      for (std::size_t k = 0; match && k < name.size(); ++k) {
        char c = s[i + k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        match = c == name[k];
      }
      if (match) {
        i += name.size();
        // The name has to end here: an end tag "scripts" does not close a script.
        if (i == s.size() || s[i] == '/' || s[i] == '>' || s[i] == ' ' || s[i] == '\t' || s[i] == '\n' ||
            s[i] == '\r' || s[i] == '\f') {
          cursor_.pos = i;
          skip_past_gt(cursor_);
          return;
        }
      }
      from = lt + 1;
    }
  }

  void read_math_island(HtmlToken start) {
    // The path from the math root to the innermost open node. A node is moved into its parent when
    // it closes, so the root owns the whole tree in the end.
    std::vector<HtmlNode> open;
    HtmlNode root;
    root.name = std::move(start.name);
    root.attributes = std::move(start.attributes);
    open.push_back(std::move(root));
    // Keeps entries 0 to `index` open and folds the deeper ones into their parents.
    const auto close_to = [&open](std::size_t index) {
      while (open.size() > index + 1) {
        HtmlNode node = std::move(open.back());
        open.pop_back();
        open.back().children.push_back(std::move(node));
      }
    };
    bool complete = false;
    std::size_t tokens = 0;
    while (!complete) {
      if (tokens == kMathMaxTokens) {
        // Too long: the rest of the island is passed over.
        std::size_t depth = 0;
        // Nested math elements are counted so that the skip ends at the tag closing this island.
        // What was gathered before is still read.
        while (auto t = next_html_token(cursor_)) {
          if (t->kind == HtmlToken::Kind::StartTag && !t->self_closing && local_name(t->name) == "math") ++depth;
          if (t->kind == HtmlToken::Kind::EndTag && local_name(t->name) == "math") {
            if (depth == 0) break;
            --depth;
          }
        }
        break;
      }
      std::optional<HtmlToken> t = next_html_token(cursor_);
      if (!t) break;
      ++tokens;
      if (t->kind == HtmlToken::Kind::Text) {
        if (t->text.empty()) continue;
        HtmlNode text;
        text.is_text = true;
        text.text = std::move(t->text);
        open.back().children.push_back(std::move(text));
      } else if (t->kind == HtmlToken::Kind::StartTag) {
        HtmlNode node;
        node.name = std::move(t->name);
        node.attributes = std::move(t->attributes);
        // With more than 64 nodes open, a new element is attached as a child without being opened,
        // which bounds the depth of the tree.
        if (t->self_closing || open.size() > kMathMaxOpenNodes) open.back().children.push_back(std::move(node));
        else open.push_back(std::move(node));
      } else {
        const std::string_view local = local_name(t->name);
        // The nearest open node with this local name closes, along with those inside it; an end
        // tag that matches none is ignored. A match on the root ends the island.
        for (std::size_t i = open.size(); i-- > 0;) {
          if (local_name(open[i].name) != local) continue;
          if (i == 0) complete = true;
          else close_to(i - 1);
          break;
        }
      }
    }
    // Also folds up an island cut short by the end of the input or the token cap.
    close_to(0);
    // An equation without text starts no paragraph.
    if (auto math = read_mathml_element(open.front())) {
      current_paragraph().inlines.push_back(FlowMath{std::move(math->linear), math->display});
    }
  }

  // --- start tags

  void implicit_closes(std::string_view n) {
    const auto named = [](std::string_view want) { return [want](const Element& e) { return e.name == want; }; };
    const bool heading = n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6';
    // These elements end an open p. The stop kinds keep this local: a p around a table is not
    // closed from inside a cell.
    if (heading || is_one_of(n, {"p", "div", "nav", "pre", "form", "main", "aside", "table", "header", "footer",
                                 "figure", "center", "address", "article", "section", "fieldset", "blockquote", "dl",
                                 "dt", "dd", "hr", "ol", "ul", "li"})) {
      close_first(named("p"), [](const Element& e) {
        return e.kind == Kind::Quote || e.kind == Kind::ListItem || e.kind == Kind::Table || e.kind == Kind::Cell;
      });
    }
    // Only a heading that is itself the innermost element closes, as when an h2 follows an h1
    // without an end tag.
    if (heading && !stack_.empty() && stack_.back().kind == Kind::Heading) close_elements(stack_.size() - 1);
    if (n == "li") {
      // Stopping at a list lets an li in a sublist leave the outer item open.
      close_first([](const Element& e) { return e.kind == Kind::ListItem; },
                  [](const Element& e) { return e.kind == Kind::List || e.kind == Kind::Table || e.kind == Kind::Cell; });
    }
    if (n == "dt" || n == "dd") {
      close_first([](const Element& e) { return e.name == "dt" || e.name == "dd"; },
                  [](const Element& e) { return e.kind == Kind::Table || e.kind == Kind::Cell || e.name == "dl"; });
    }
    if (tables_.empty()) return;
    if (n == "td" || n == "th") {
      close_first([](const Element& e) { return e.kind == Kind::Cell; },
                  [](const Element& e) { return e.kind == Kind::Table || e.kind == Kind::Row; });
    } else if (n == "tr") {
      for (std::size_t i = stack_.size(); i-- > 0;) {
        const Kind k = stack_[i].kind;
        if (k == Kind::Table) return;
        if (k == Kind::Row || k == Kind::Cell) {
          // Goes down through adjoining Row and Cell entries, so that a new tr ends the open cell
          // together with its row.
          std::size_t outer = i;
          while (outer > 0 && (stack_[outer - 1].kind == Kind::Row || stack_[outer - 1].kind == Kind::Cell)) --outer;
          close_elements(outer);
          return;
        }
      }
    }
  }

  void read_meta(const HtmlAttributes& attributes) {
    const auto name = html_attr(attributes, "name");
    if (!name) return;
    const std::string key = ascii::lowered(*name);
    std::string* target = key == "author"        ? &flow_.author
                          : key == "subject"     ? &flow_.subject
                          : key == "keywords"    ? &flow_.keywords
                          : key == "description" ? &flow_.description
                                                 : nullptr;
    // A repeated name replaces the earlier value, and a meta without content empties it.
    if (target) *target = std::string(html_attr(attributes, "content").value_or(""));
  }

  void insert_picture(const HtmlAttributes& attributes) {
    const std::string alt(html_attr(attributes, "alt").value_or(""));
    const auto dimension = [&](std::string_view attr) -> std::optional<float> {
      const auto v = html_attr(attributes, attr);
      if (!v) return std::nullopt;
      std::string_view s = word::trim_whitespace(*v);
      while (s.ends_with("px")) s.remove_suffix(2);
      const auto n = parse_finite(word::trim_whitespace(s));
      if (!n) return std::nullopt;
      // Pixels to points: both "200" and "200px" give 150.
      return *n * 0.75f;
    };
    std::optional<float> width = dimension("width");
    std::optional<float> height = dimension("height");
    if (auto style = html_attr(attributes, "style")) {
      // A readable width or height in the style replaces the attribute's; an unreadable one leaves
      // that standing.
      for (const Declaration& d : declarations(*style, SIZE_MAX)) {
        if (d.name == "width") {
          if (auto l = parse_css_length(d.value)) width = l;
        } else if (d.name == "height") {
          if (auto l = parse_css_length(d.value)) height = l;
        }
      }
    }
    std::optional<PictureBytes> bytes;
    const std::string_view src = word::trim_start_whitespace(html_attr(attributes, "src").value_or(""));
    if (src.starts_with("data:")) {
      if (auto decoded = decode_embedded_picture(src))
        bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*decoded));
    } else if (!src.empty()) {
      bytes = pictures_(word::trim_whitespace(src));
    }
    if (bytes && *bytes) {
      if (auto picture = picture_from_bytes_with_size(*bytes, width, height, alt)) {
        current_paragraph().inlines.push_back(std::move(*picture));
        return;
      }
    }
    // Reached when there is no source or no picture could be made from it; the alternative text is
    // then shown as ordinary text.
    if (!alt.empty()) push_paragraph_text(alt, current_format());
  }

  void apply_font(Element& e, const HtmlAttributes& attributes) {
    if (auto color = html_attr(attributes, "color")) {
      if (auto rgb = parse_css_color(*color)) e.format.color = rgb;
    }
    if (auto face = html_attr(attributes, "face")) {
      const std::string_view first = word::trim_whitespace(face->substr(0, face->find(',')));
      // A fixed-width face sets the code flag, and its name is not kept.
      if (is_monospace_font(first)) e.format.code = true;
      else if (!first.empty()) e.format.font = std::string(first);
    }
    if (auto size = html_attr(attributes, "size")) {
      const std::string_view v = word::trim_whitespace(*size);
      std::optional<std::int64_t> n;
      if (v.starts_with('-') || v.starts_with('+')) {
        // Signed sizes count from 3: "+1" gives 4, which is 13.5 points, and "-1" gives 2, which
        // is 10. The 64-bit sum cannot overflow for a 32-bit number, and the clamp turns "+9" into
        // 7, or 36 points.
        if (auto k = parse_integer<std::int32_t>(v.substr(1)))
          n = v[0] == '-' ? 3 - std::int64_t{*k} : 3 + std::int64_t{*k};
      } else if (auto k = parse_integer<std::int32_t>(v)) {
        n = *k;
      }
      if (n) {
        static constexpr float kPoints[] = {7.5f, 10, 12, 13.5f, 18, 24, 36};
        e.format.size = kPoints[std::clamp<std::int64_t>(*n, 1, 7) - 1];
      }
    }
  }

  void apply_style(Element& e, std::string_view style) {
    // Declarations apply in order, so a later one wins. An unreadable color or size leaves the
    // inherited value, while font-weight, font-style and vertical-align set their flags either
    // way, so "normal" turns off what the parent had.
    for (const Declaration& d : declarations(style, kStyleDeclarations)) {
      const std::string v = ascii::lowered(d.value);
      const std::string& p = d.name;
      FlowFormat& f = e.format;
      if (p == "list-style-type" || p == "list-style") {
        // The shorthand can hold other words, such as "inside"; those are passed over.
        for (std::string_view piece : split_white(v)) {
          if (piece == "decimal") e.list_format = word::NumFormat::Decimal;
          else if (piece == "lower-alpha" || piece == "lower-latin") e.list_format = word::NumFormat::LowerLetter;
          else if (piece == "upper-alpha" || piece == "upper-latin") e.list_format = word::NumFormat::UpperLetter;
          else if (piece == "lower-roman") e.list_format = word::NumFormat::LowerRoman;
          else if (piece == "upper-roman") e.list_format = word::NumFormat::UpperRoman;
        }
      } else if (p == "color") {
        if (auto rgb = parse_css_color(d.value)) f.color = rgb;
      } else if (p == "background-color" || p == "background") {
        for (std::string_view piece : split_white(d.value)) {
          if (auto rgb = parse_css_color(piece)) {
            f.background = rgb;
            break;
          }
        }
      } else if (p == "font-size") {
        // A size outside 1 to 1638 points is ignored, not clamped.
        if (auto l = parse_css_length(d.value); l && *l >= 1 && *l <= 1638) f.size = l;
      } else if (p == "font-weight") {
        std::string_view w = v;
        bool bold = w.size() >= 4 && w.starts_with("bold");
        if (!bold) {
          if (w.starts_with('+')) w.remove_prefix(1);
          // The digit test refuses a second "+", which parse_unsigned would accept. 600 and up
          // count as bold, as do "bold" and "bolder" above.
          const auto n = w.empty() || w[0] < '0' || w[0] > '9' ? std::nullopt : parse_unsigned(w);
          bold = n && *n >= 600;
        }
        f.bold = bold;
      } else if (p == "font-style") {
        f.italic = v == "italic" || v == "oblique";
      } else if (p == "font-family") {
        std::string_view family = word::trim_whitespace(d.value.substr(0, d.value.find(',')));
        while (!family.empty() && (family.front() == '"' || family.front() == '\'')) family.remove_prefix(1);
        while (!family.empty() && (family.back() == '"' || family.back() == '\'')) family.remove_suffix(1);
        if (is_monospace_font(family)) {
          f.code = true;
        } else {
          const std::string lowered = ascii::lowered(family);
          if (!is_one_of(lowered, {"inherit", "initial", "serif", "sans-serif"}) && !family.empty())
            f.font = std::string(family);
        }
      } else if (p == "text-decoration" || p == "text-decoration-line") {
        // Handled first: "none" clears what was inherited, and the words tested after it can still
        // set a line.
        if (v.find("none") != std::string::npos) f.underline = f.strike = false;
        if (v.find("underline") != std::string::npos) f.underline = true;
        if (v.find("line-through") != std::string::npos) f.strike = true;
      } else if (p == "vertical-align") {
        f.superscript = v == "super";
        f.subscript = v == "sub";
      } else if (p == "text-align") {
        if (auto a = align_word(v, true)) e.alignment = a;
      } else if (p == "white-space") {
        // Holds for pre, pre-wrap and pre-line. Another value, such as "normal", ends the keeping
        // of white space taken over from the parent.
        e.keep_whitespace = v.size() >= 3 && v.starts_with("pre");
      } else if (p == "page-break-before" || p == "break-before") {
        e.break_before_pending = v == "page" || v == "always";
      } else if (p == "page-break-after" || p == "break-after") {
        e.break_after = v == "page" || v == "always";
      }
    }
  }

  void start_element(const std::string& name, const HtmlAttributes& attributes, bool self_closing) {
    if (name == "meta") {
      read_meta(attributes);
      return;
    }
    if (name == "title") title_buffer_.emplace();
    // Runs before the new element adds content, so that a rule or block does not end up inside an
    // element it closes.
    implicit_closes(name);
    if (name == "br") {
      // In preformatted text a br ends the line's paragraph, as a line feed does in on_text;
      // elsewhere it is a line break within the paragraph.
      if (any_open(Kind::Preformatted)) {
        current_paragraph();
        finish_paragraph();
      } else {
        push_paragraph_text("\n", current_format());
      }
      return;
    }
    if (name == "wbr") {
      push_paragraph_text("\xE2\x80\x8B", current_format());
      return;
    }
    if (name == "hr") {
      // The open paragraph must reach the blocks first, or the rule would come before it.
      finish_paragraph();
      FlowParagraph rule;
      rule.kind = FlowParagraphKind::Rule;
      innermost_blocks().push_back(std::move(rule));
      return;
    }
    if (name == "img") {
      insert_picture(attributes);
      return;
    }
    if (is_one_of(name, {"area", "base", "link", "embed", "input", "param", "track", "frame", "source", "basefont",
                         "col"}))
      return;
    if (name == "a" && !any_open(Kind::Head)) {
      // The id, or else the name, becomes a bookmark at this spot in the text, which starts a
      // paragraph if none is open.
      auto anchor = html_attr(attributes, "id");
      if (!anchor) anchor = html_attr(attributes, "name");
      if (anchor && !anchor->empty()) current_paragraph().inlines.push_back(FlowBookmark{std::string(*anchor)});
    }
    auto [kind, level] = block_kind(name);
    // A self-closed inline element has nothing to format and is dropped. span and a, like the
    // block kinds, open in spite of the slash and wait for an end tag.
    if (self_closing && kind == Kind::Inline && name != "span" && name != "a") return;
    // Returning before tables_, cells_ and blocks_ grow keeps those stacks in step with stack_.
    if (stack_.size() >= kHtmlMaxOpenElements) return;
    // The row and cell steps below use tables_.back(), so without an open table these become plain
    // blocks.
    if ((kind == Kind::Row || kind == Kind::Cell) && tables_.empty()) kind = Kind::Block;
    // A ninth table is a plain block; rows and cells inside it belong to
    // the eighth.
    if (kind == Kind::Table && tables_.size() >= kHtmlMaxOpenTables) kind = Kind::Block;
    // Earlier text belongs to the surrounding element, so its paragraph ends before the entry is
    // pushed and, for a cell, before blocks_ gets the cell's own list.
    if (kind != Kind::Inline) finish_paragraph();
    Element e;
    e.name = name;
    e.kind = kind;
    e.level = level;
    if (const Element* parent = innermost()) {
      e.format = parent->format;
      e.keep_whitespace = parent->keep_whitespace;
    }
    FlowFormat& f = e.format;
    if (is_one_of(name, {"b", "strong", "th"})) f.bold = true;
    else if (is_one_of(name, {"i", "em", "var", "dfn", "cite", "address"})) f.italic = true;
    else if (name == "u" || name == "ins") f.underline = true;
    else if (is_one_of(name, {"s", "strike", "del"})) f.strike = true;
    else if (is_one_of(name, {"tt", "code", "samp", "kbd"})) f.code = true;
    else if (name == "sup") f.superscript = true;
    else if (name == "sub") f.subscript = true;
    else if (name == "mark") f.background = Rgb{255, 255, 0};
    else if (name == "font") apply_font(e, attributes);
    else if (name == "a") {
      if (auto href = html_attr(attributes, "href"); href && word::is_allowed_link_target(*href))
        f.link = std::string(word::trim_whitespace(*href));
    }
    // On a table, align places the table itself and says nothing about the text in it.
    if (kind != Kind::Table) {
      if (auto align = html_attr(attributes, "align")) e.alignment = align_word(ascii::lowered(*align), false);
    }
    if (name == "center") e.alignment = Align::Center;
    // An ordered list's first number; a number the lists cannot show (0,
    // negative, not a number) leaves the count at 1.
    if (name == "ol") {
      if (auto start = html_attr(attributes, "start")) {
        const std::string_view digits = word::trim_whitespace(*start);
        std::uint32_t value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec == std::errc() && end == digits.data() + digits.size() && value > 0) e.list_start = value;
      }
      if (auto type = html_attr(attributes, "type")) {
        const std::string_view t = word::trim_whitespace(*type);
        if (t == "a") e.list_format = word::NumFormat::LowerLetter;
        else if (t == "A") e.list_format = word::NumFormat::UpperLetter;
        else if (t == "i") e.list_format = word::NumFormat::LowerRoman;
        else if (t == "I") e.list_format = word::NumFormat::UpperRoman;
      }
    }
    // Applied after the attributes, so that the style wins over align, type and the format of the
    // tag itself.
    if (auto style = html_attr(attributes, "style")) apply_style(e, *style);
    // Set after the style, which could have switched it off.
    if (kind == Kind::Preformatted) e.keep_whitespace = true;
    if (kind == Kind::Table) {
      Table t;
      t.bordered = has_border(attributes, true);
      tables_.push_back(std::move(t));
    } else if (kind == Kind::Row) {
      // Ends a row begun by cells outside a tr before this row's cells arrive.
      end_row(tables_.back());
    } else if (kind == Kind::Cell) {
      Table& t = tables_.back();
      // Borders are recorded for the table as a whole, so one bordered cell is enough.
      if (has_border(attributes, false)) t.bordered = true;
      bool row_open = false;
      for (std::size_t i = stack_.size(); i-- > 0;) {
        // A row of an outer table does not count as this cell's row.
        if (stack_[i].kind == Kind::Table) break;
        if (stack_[i].kind == Kind::Row) row_open = true;
      }
      if (!row_open) {
        end_row(t);
        t.current_row.emplace();
      }
      FlowCell cell;
      if (auto bg = html_attr(attributes, "bgcolor")) cell.shading = parse_css_color(*bg);
      // Without a bgcolor the cell takes the background from its own style or from the row or
      // table around it. It is then cleared from the format, or the text in the cell would carry
      // it a second time.
      if (!cell.shading) cell.shading = f.background;
      f.background.reset();
      cell.colspan = span_value(attributes, "colspan", kFlowMaxColspan);
      cell.rowspan = span_value(attributes, "rowspan", kFlowMaxRowspan);
      cell.header = name == "th";
      // The cell's properties and its block list are pushed together; close_elements joins them
      // again.
      cells_.push_back(std::move(cell));
      blocks_.emplace_back();
    }
    stack_.push_back(std::move(e));
  }

  const PictureResolver& pictures_;
  // One position shared by run(), skip_element_content and read_math_island; the last two move it
  // past what they consume.
  HtmlCursor cursor_;
  // Finished blocks: the body's list first, then one for each open cell.
  std::vector<FlowBlocks> blocks_;
  std::vector<FlowCell> cells_;
  std::vector<Table> tables_;
  std::vector<Element> stack_;
  FlowDocument flow_;
  std::optional<FlowParagraph> paragraph_;
  std::optional<std::string> title_buffer_;
  // The open paragraph is a further one of its list item. Set by current_paragraph and cleared by
  // finish_paragraph.
  bool continue_item_ = false;
  // A break left by an element that has closed, waiting for the next paragraph.
  bool page_break_pending_ = false;
  bool trim_end_newlines_only_ = false;
  // Empty until text read by on_text settles it; finish_paragraph then trims the start in full.
  std::optional<bool> trim_start_newlines_only_;
};

}  // namespace

// Names must match exactly, and the first of two equal ones wins. The view points into
// `attributes`. An attribute with an empty value is returned as an empty view, so it differs from
// an absent one.
std::optional<std::string_view> html_attr(const HtmlAttributes& attributes, std::string_view name) {
  for (const auto& [n, v] : attributes)
    if (n == name) return std::string_view(v);
  return std::nullopt;
}

std::optional<float> parse_css_length(std::string_view text) {
  const std::string s = ascii::lowered(word::trim_whitespace(text));
  const std::string_view v = s;
  // Cuts `unit` characters off the end and scales the rest to points.
  const auto number = [&](std::size_t unit, float factor) -> std::optional<float> {
    const auto n = parse_finite(word::trim_whitespace(v.substr(0, v.size() - unit)));
    if (!n) return std::nullopt;
    return *n * factor;
  };
  if (v.size() > 1) {
    if (v.ends_with("pt")) return number(2, 1.0f);
    if (v.ends_with("px")) return number(2, 0.75f);
    // Tested before "em", which would match "2rem" as well and then fail on "2r".
    if (v.size() > 2 && v.ends_with("rem")) return number(3, 12.0f);
    if (v.ends_with("em")) return number(2, 12.0f);
    if (v.ends_with("in")) return number(2, 72.0f);
    if (v.ends_with("cm")) return number(2, 72.0f / 2.54f);
    if (v.ends_with("mm")) return number(2, 72.0f / 25.4f);
  }
  // Percentages are taken of 12 points, as em is: "150%" gives 18.
  if (v.ends_with('%')) return number(1, 0.12f);
  static constexpr std::pair<std::string_view, float> kSizes[] = {
      {"xx-small", 7}, {"x-small", 7.5f}, {"small", 10}, {"medium", 12}, {"large", 13.5f}, {"x-large", 18},
      {"xx-large", 24}};
  for (const auto& [word, points] : kSizes)
    if (v == word) return points;
  // A bare number is in pixels, so "16" gives 12 points. An unknown word does not parse as a
  // number and gives none.
  return number(0, 0.75f);
}

FlowDocument read_html_flow(std::string_view text, const PictureResolver& pictures) {
  Reader reader(pictures);
  return reader.run(text);
}

word::Document read_html(std::string_view text, const PictureResolver& pictures, const SectionProps& section) {
  return document_from_flow(read_html_flow(text, pictures), section);
}

word::Document read_html_paste(std::string_view text) { return document_from_flow_default(read_html_flow(text, {})); }

}  // namespace tavix::formats
