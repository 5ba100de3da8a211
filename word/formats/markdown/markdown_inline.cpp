/*
 * Reads the inline Markdown of one text into flow inlines, in three passes over one InlineParser.
 * scan cuts the text into pieces: formatted text, finished inlines and runs of emphasis marks that
 * are still undecided. resolve then pairs those runs, and emit turns the pieces into output while
 * counting the emphasis open at each point. Links, spans and scripts read their inner text with a
 * new parser one level deeper, and its results come back as finished inlines. A budget shared by
 * the bracket and link searches keeps hostile or odd input from costing quadratic time.
 */
#include <algorithm>
#include <array>
#include <unordered_map>
#include <variant>

#include "common/text/utf8.h"
#include "word/doc/text_filters.h"
#include "word/formats/data_uri.h"
#include "word/formats/html/char_refs.h"
#include "word/doc/links.h"
#include "word/formats/markdown/markdown_reader.h"
#include "word/formats/markdown/markdown_syntax.h"
#include "word/formats/detail/picture_inlines.h"

namespace tavix::formats {

namespace {

// Bytes after "&" in which the ";" has to appear; further on, the "&" is plain text.
constexpr std::size_t kReferenceWindow = 32;
constexpr std::size_t kTagWindow = 4096;

// The values index `opened`, `closed` and the counters in emit, which have three entries.
enum class Emphasis : std::uint8_t { Italic, Bold, Strike };

// Pieces stay small (a long paragraph of delimiters makes one a byte):
// formats and finished inlines live in lists of their own.
struct TextPiece {
  std::uint32_t format = 0;  // index into the parser's formats
  std::string text;
};

struct FinishedPiece {
  std::uint32_t index = 0;  // into the parser's finished inlines
};

// `length` keeps the size of the run as written, which the pairing rules need, while `remaining`
// falls as marks are used. What remains at the end is written as literal characters.
struct DelimiterRun {
  char ch = 0;
  bool can_open = false;
  bool can_close = false;
  std::uint32_t length = 0;
  std::uint32_t remaining = 0;
  // How often each kind was opened and closed here, by Emphasis.
  std::array<std::uint32_t, 3> opened{};
  std::array<std::uint32_t, 3> closed{};
};

using Piece = std::variant<TextPiece, FinishedPiece, DelimiterRun>;

// The characters that a backslash can escape, in scan and in unescape_backslashes alike.
bool is_ascii_punctuation(char c) {
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

bool is_white(char32_t c) { return word::is_white_space(c); }
bool is_punctuation(char32_t c) {
  const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
  return !word::is_alphanumeric(c) && !is_white(c) && !control;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// `prefix` has to be lower case, as only `s` is folded.
bool starts_with_ci(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (lower(s[i]) != prefix[i]) return false;
  return true;
}

// The character that ends just before `pos`, or white space at the start.
char32_t char_before(std::string_view s, std::size_t pos) {
  if (pos == 0) return U' ';
  // Steps back over continuation bytes, four bytes at most. The decoded character must end exactly
  // at `pos`, or the bytes are malformed and count as the replacement character.
  std::size_t start = pos - 1;
  while (start > 0 && pos - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  const auto d = utf8::decode(s, start);
  return start + d.length == pos && d.valid ? d.code : utf8::kReplacement;
}
char32_t char_at(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return U' ';
  const auto d = utf8::decode(s, pos);
  return d.valid ? d.code : utf8::kReplacement;
}

std::size_t white_length(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return 0;
  const auto d = utf8::decode(s, pos);
  return d.valid && is_white(d.code) ? d.length : 0;
}

// Holds a view of the text and a reference to the base format, so both must outlive the parser.
// One object serves one call of run.
class InlineParser {
 public:
  InlineParser(std::string_view text, const FlowFormat& base, std::uint32_t depth)
      : text_(text), base_(base), depth_(depth) {
    // Grows with the text, so the searches stay linear in total: 100 bytes give 8992.
    const std::uint64_t budget = 8 * static_cast<std::uint64_t>(text.size()) + 8192;
    budget_ = budget;
    // Files the start of each backtick run under its length. The walk goes left to right, so each
    // list is in ascending order. A closer can then be looked up without reading the text again.
    for (std::size_t i = 0; i < text.size();) {
      if (text[i] != '`') {
        ++i;
        continue;
      }
      const std::size_t start = i;
      while (i < text.size() && text[i] == '`') ++i;
      backticks_[i - start].push_back(start);
    }
  }

  FlowInlines run() {
    scan();
    resolve();
    return emit();
  }

 private:
  std::uint32_t format_index(const FlowFormat& format) {
    // The last few formats are looked at only (one format a link target
    // would make a search of them all quadratic); a repeat is harmless.
    for (std::size_t i = formats_.size(), seen = 0; i-- > 0 && seen < 4; ++seen)
      if (formats_[i] == format) return static_cast<std::uint32_t>(i);
    formats_.push_back(format);
    return static_cast<std::uint32_t>(formats_.size() - 1);
  }

  void push_text(std::string_view text, const FlowFormat& format) {
    if (text.empty()) return;
    const std::uint32_t index = format_index(format);
    if (!pieces_.empty()) {
      // Neighbouring text of one format becomes one piece, so escapes and references do not split
      // a word.
      if (auto* last = std::get_if<TextPiece>(&pieces_.back()); last && last->format == index) {
        last->text.append(text);
        return;
      }
    }
    pieces_.emplace_back(TextPiece{index, std::string(text)});
  }

  // The piece stores just the index, so the inline must be appended to `finished_` right along
  // with it.
  void push_finished(FlowInline inl) {
    pieces_.emplace_back(FinishedPiece{static_cast<std::uint32_t>(finished_.size())});
    finished_.push_back(std::move(inl));
  }

  // Writes the plain text gathered since `pending_` but does not move `pending_`. A handler
  // therefore flushes once its construct is certain, and then sets `pending_` past it; a flush
  // without that step would write the text twice.
  void flush_pending(std::size_t to) {
    if (to > pending_) push_text(text_.substr(pending_, to - pending_), base_);
  }

  // Past the closing run of the code span opened by the run at `pos` of
  // `length` backticks; none when no run of that length follows.
  std::optional<std::size_t> code_span_close(std::size_t pos, std::size_t length) const {
    const auto at = find_code_span_closer(backticks_, pos + length, length);
    if (!at) return std::nullopt;
    return static_cast<std::size_t>(*at);
  }

  // Each handler returns the position to go on from. One that finds no construct returns a
  // position past its mark and leaves `pending_` alone, so the mark goes out with the plain text
  // around it.
  void scan() {
    const std::string_view s = text_;
    std::size_t i = 0;
    while (i < s.size()) {
      const char c = s[i];
      switch (c) {
        case '\\':
          // The escaped character goes straight into a text piece, so "\*" can no longer act as a
          // mark. A backslash before anything else stays in the text.
          if (i + 1 < s.size() && is_ascii_punctuation(s[i + 1])) {
            flush_pending(i);
            push_text(s.substr(i + 1, 1), base_);
            i += 2;
            pending_ = i;
          } else {
            ++i;
          }
          break;
        case '&': i = reference(i); break;
        case '`': i = code_span(i); break;
        case '<': i = angle(i); break;
        case '[': i = bracket(i, false); break;
        case '!':
          // Passes the "[" and not the "!". If no image follows, both stay in the pending text.
          if (i + 1 < s.size() && s[i + 1] == '[') i = bracket(i + 1, true);
          else ++i;
          break;
        case '^': i = script(i); break;
        case '*':
        case '_':
        case '~': i = delimiter_run(i); break;
        default: ++i;
      }
    }
    flush_pending(s.size());
  }

  // The decoded text is pushed and not scanned again, so a reference to "*" gives a literal star.
  // For "&amp;" the ";" is at 3 in the window and reading goes on at i + 5.
  std::size_t reference(std::size_t i) {
    const std::string_view window = text_.substr(i + 1, kReferenceWindow);
    const std::size_t semi = window.find(';');
    if (semi == std::string_view::npos) return i + 1;
    const auto decoded = lookup_char_reference(window.substr(0, semi));
    if (!decoded) return i + 1;
    flush_pending(i);
    push_text(*decoded, base_);
    pending_ = i + 1 + semi + 1;
    return pending_;
  }

  std::size_t code_span(std::size_t i) {
    std::size_t length = 0;
    while (i + length < text_.size() && text_[i + length] == '`') ++length;
    const auto close = code_span_close(i, length);
    // The whole run is literal without a closer of the same length; shorter parts of it are not
    // tried.
    if (!close) return i + length;
    std::string code(text_.substr(i + length, *close - i - length));
    std::replace(code.begin(), code.end(), '\n', ' ');
    // One blank comes off at each end, so that code can begin or end with a backtick: "`` `a` ``"
    // gives "`a`". Code made of blanks alone keeps them all.
    if (code.size() > 1 && code.front() == ' ' && code.back() == ' ' &&
        code.find_first_not_of(' ') != std::string::npos) {
      code = code.substr(1, code.size() - 2);
    }
    flush_pending(i);
    FlowFormat format = base_;
    format.code = true;
    push_text(code, format);
    // `close` is where the closing run starts, so the code ends there and the run itself is
    // skipped here.
    pending_ = *close + length;
    return pending_;
  }

  std::size_t angle(std::size_t i) {
    // One search serves every "<" before the same ">".
    if (!gt_known_ || next_gt_ <= i) {
      next_gt_ = text_.find('>', i + 1);
      if (next_gt_ == std::string_view::npos) next_gt_ = text_.size();
      gt_known_ = true;
    }
    if (next_gt_ >= text_.size() || next_gt_ - (i + 1) > kTagWindow) return i + 1;
    const std::size_t gt = next_gt_;
    const std::string_view tag = text_.substr(i + 1, gt - i - 1);
    const bool plain = !tag.empty() && tag.find_first_of(" \n<") == std::string_view::npos;
    // Taken as an automatic link with "://" in it, a leading "mailto:", or an "@" and no "/". If
    // the target is not allowed, the text stays and the brackets go.
    if (plain && (tag.find("://") != std::string_view::npos || starts_with_ci(tag, "mailto:") ||
                  (tag.find('@') != std::string_view::npos && tag.find('/') == std::string_view::npos))) {
      const bool mail = tag.find('@') != std::string_view::npos && tag.find(':') == std::string_view::npos;
      const std::string target = mail ? "mailto:" + std::string(tag) : std::string(tag);
      flush_pending(i);
      FlowFormat format = base_;
      if (word::is_allowed_link_target(target)) format.link = target;
      push_text(tag, format);
      pending_ = gt + 1;
      return pending_;
    }
    std::string lowered;
    for (char ch : tag) lowered += lower(ch);
    // Cutting slashes and then white space makes "<br>", "<BR/>" and "<br />" the same line break.
    std::string_view br = lowered;
    while (br.ends_with('/')) br.remove_suffix(1);
    if (word::trim_whitespace(br) == "br") {
      flush_pending(i);
      push_text("\n", base_);
      pending_ = gt + 1;
      return pending_;
    }
    // An empty anchor element becomes a bookmark, named by "id" before "name". Without either it
    // is dropped. The 4 skipped below is the length of "</a>".
    if (lowered.starts_with("a ") && starts_with_ci(text_.substr(gt + 1), "</a>")) {
      flush_pending(i);
      auto name = html_attribute_value(tag, "id");
      if (!name) name = html_attribute_value(tag, "name");
      if (name) push_finished(FlowBookmark{std::move(*name)});
      pending_ = gt + 1 + 4;
      return pending_;
    }
    return i + 1;
  }

  // A charge above what is left empties the budget, so one overlong search also stops the later
  // ones.
  bool spend(std::uint64_t bytes) {
    if (bytes > budget_) {
      budget_ = 0;
      return false;
    }
    budget_ -= bytes;
    return true;
  }

  // The "]" that closes the "[" at `open`, from the index or by a scan
  // that records every pair it meets.
  std::optional<std::size_t> matching_bracket(std::size_t open) {
    // An entry without a value means that the "[" is known to have no partner; a missing entry
    // means it has not been looked at yet.
    if (auto it = brackets_.find(open); it != brackets_.end()) return it->second;
    if (budget_ == 0) return std::nullopt;
    const std::string_view s = text_;
    // `open` lies at the bottom of the stack, so by the time it is closed all brackets inside it
    // are paired and recorded. In "[[a] b" the scan from 0 pairs 1 with 3 and finds nothing for 0,
    // and the second "[" needs no scan of its own.
    std::vector<std::size_t> stack{open};
    std::size_t j = open + 1;
    std::optional<std::size_t> result;
    bool cut = false;
    while (j < s.size()) {
      if (j - open > budget_) {
        cut = true;
        break;
      }
      const char c = s[j];
      // Escaped brackets and those in code spans do not count, so both are stepped over. `j` can
      // pass the end after a final backslash, hence the std::min below.
      if (c == '\\') {
        j += 2;
      } else if (c == '`') {
        std::size_t length = 0;
        while (j + length < s.size() && s[j + length] == '`') ++length;
        const auto close = code_span_close(j, length);
        j = close ? *close + length : j + length;
      } else if (c == '[') {
        stack.push_back(j++);
      } else if (c == ']') {
        const std::size_t q = stack.back();
        stack.pop_back();
        brackets_[q] = j;
        if (q == open) {
          result = j;
          break;
        }
        ++j;
      } else {
        ++j;
      }
    }
    spend(std::min<std::size_t>(j, s.size()) - open);
    if (cut) return std::nullopt;
    if (!result) {
      // Reached at the end of the text only. After a cut, the brackets still on the stack stay
      // unknown, since their partners may lie further on.
      for (std::size_t q : stack) brackets_[q] = std::nullopt;
    }
    return result;
  }

  struct Destination {
    std::string target;
    std::size_t end;  // past the ")"
  };

  // "(destination "title")" from `open` (the "("); none when it fails.
  std::optional<Destination> link_destination(std::size_t open) {
    const std::string_view s = text_;
    std::size_t j = open + 1;
    // Called on each way out, also on failure, so that repeated failing attempts use up the
    // budget. When the budget runs out, even a complete link is refused and stays text.
    const auto finish = [&](bool ok) -> bool {
      const bool within = spend(std::min(j, s.size()) - open);
      return ok && within;
    };
    const auto skip_white = [&] {
      while (j < s.size()) {
        const std::size_t n = white_length(s, j);
        if (n == 0) break;
        j += n;
      }
    };
    skip_white();
    std::string dest;
    // The "<...>" form may hold blanks and parentheses but no line break. The search looks no
    // further than the budget allows.
    if (j < s.size() && s[j] == '<') {
      const std::size_t start = j + 1;
      const std::size_t close = s.substr(0, std::min<std::uint64_t>(s.size(), open + 1 + budget_)).find_first_of(">\n", start);
      if (close == std::string_view::npos || s[close] != '>') {
        j = close == std::string_view::npos ? s.size() : close;
        finish(false);
        return std::nullopt;
      }
      dest = std::string(s.substr(start, close - start));
      j = close + 1;
    } else {
      const std::size_t start = j;
      // Counts open parentheses so that balanced ones belong to the target: "(a(b)c)" gives
      // "a(b)c". The first ")" without a partner ends it, as white space does.
      std::size_t parens = 0;
      while (j < s.size()) {
        if (j - open > budget_) {
          finish(false);
          return std::nullopt;
        }
        if (white_length(s, j) != 0) break;
        const char c = s[j];
        if (c == '\\' && j + 1 < s.size()) {
          j += 2;
          continue;
        }
        if (c == '(') ++parens;
        if (c == ')') {
          if (parens == 0) break;
          --parens;
        }
        ++j;
      }
      dest = std::string(s.substr(start, j - start));
    }
    skip_white();
    // A title is stepped over and not kept.
    if (j < s.size() && (s[j] == '"' || s[j] == '\'' || s[j] == '(')) {
      const char close_char = s[j] == '(' ? ')' : s[j];
      const std::size_t close = s.substr(0, std::min<std::uint64_t>(s.size(), open + 1 + budget_)).find(close_char, j + 1);
      if (close == std::string_view::npos) {
        j = s.size();
        finish(false);
        return std::nullopt;
      }
      j = close + 1;
      skip_white();
    }
    if (j >= s.size() || s[j] != ')') {
      finish(false);
      return std::nullopt;
    }
    ++j;
    if (!finish(true)) return std::nullopt;
    // Escapes are resolved after the end is found; done earlier, an escaped parenthesis would look
    // like a real one.
    return Destination{unescape_backslashes(dest), j};
  }

  // Pandoc's superscript "x^2^" and subscript "H~2~O" at the mark at `i`:
  // a text without white space between two single marks.
  std::size_t script(std::size_t i) {
    // In "H~2~O" the mark at 1 finds its partner at 3, the "2" is read as subscript and reading
    // goes on at 4.
    const char mark = text_[i];
    if (depth_ >= kMarkdownMaxDepth) return i + 1;
    std::optional<std::size_t> close;
    for (std::size_t j = i + 1; j < text_.size(); ++j) {
      const char c = text_[j];
      if (c == '\\' && j + 1 < text_.size()) {
        ++j;
      } else if (c == mark) {
        // An empty pair such as "^^" is no script, and a "~" that meets "~~" is left alone because
        // that is a strike mark.
        if (j > i + 1 && !(mark == '~' && j + 1 < text_.size() && text_[j + 1] == '~')) close = j;
        break;
      } else if (white_length(text_, j) != 0 || c == '\n') {
        break;
      }
    }
    if (!close) return i + 1;
    flush_pending(i);
    FlowFormat format = base_;
    (mark == '^' ? format.superscript : format.subscript) = true;
    for (FlowInline& inl : read_markdown_inlines(text_.substr(i + 1, *close - i - 1), format, depth_ + 1))
      push_finished(std::move(inl));
    pending_ = *close + 1;
    return pending_;
  }

  // Whether `attributes` (between the braces after a bracketed text) is an
  // attribute block as pandoc writes one: identifiers, classes and
  // key=value pairs, at least one.
  static bool is_attribute_block(std::string_view attributes) {
    bool any = false;
    std::size_t i = 0;
    while (i < attributes.size()) {
      while (i < attributes.size() && (attributes[i] == ' ' || attributes[i] == '\t')) ++i;
      const std::size_t start = i;
      while (i < attributes.size() && attributes[i] != ' ' && attributes[i] != '\t') ++i;
      const std::string_view token = attributes.substr(start, i - start);
      if (token.empty()) continue;
      // A token needs at least two bytes, so a lone "." or "#" makes the whole block literal text,
      // as does a bare word.
      if (token.size() < 2 || !(token[0] == '.' || token[0] == '#' || token.find('=') != std::string_view::npos))
        return false;
      any = true;
    }
    return any;
  }

  static bool has_class(std::string_view attributes, std::string_view name) {
    for (std::size_t at = attributes.find('.'); at != std::string_view::npos; at = attributes.find('.', at + 1)) {
      const std::size_t end = at + 1 + name.size();
      // Matches whole tokens: neither ".underlined" nor "#a.underline" has the class "underline".
      if ((at == 0 || attributes[at - 1] == ' ' || attributes[at - 1] == '\t') && attributes.substr(at + 1, name.size()) == name &&
          (end == attributes.size() || attributes[end] == ' ' || attributes[end] == '\t'))
        return true;
    }
    return false;
  }

  // Pandoc's bracketed span "[text]{.underline}" at the "[" of `open`
  // whose "]" is at `close`: the text, underlined for the class
  // "underline", its attribute block dropped; none when no attribute block
  // follows.
  std::optional<std::size_t> span(std::size_t open, std::size_t close) {
    if (close + 1 >= text_.size() || text_[close + 1] != '{') return std::nullopt;
    // The braces must close on the same line with no other brace between them.
    const std::size_t end = text_.find_first_of("}{\n", close + 2);
    if (end == std::string_view::npos || text_[end] != '}') return std::nullopt;
    const std::string_view attributes = text_.substr(close + 2, end - close - 2);
    if (!is_attribute_block(attributes)) return std::nullopt;
    flush_pending(open);
    FlowFormat format = base_;
    if (has_class(attributes, "underline")) format.underline = true;
    for (FlowInline& inl : read_markdown_inlines(text_.substr(open + 1, close - open - 1), format, depth_ + 1))
      push_finished(std::move(inl));
    pending_ = end + 1;
    return pending_;
  }

  // At the "[" of `open`; `image` when a "!" stands before it.
  std::size_t bracket(std::size_t open, bool image) {
    const std::size_t start = image ? open - 1 : open;
    // Each nested parser is one level deeper; at the limit the "[" is plain text, which ends the
    // recursion.
    if (depth_ >= kMarkdownMaxDepth) return open + 1;
    const auto close = matching_bracket(open);
    // Tried before the link, as the character after the "]" tells the two apart: "{" for a span,
    // "(" for a link.
    if (!image && close)
      if (auto past = span(open, *close)) return *past;
    if (!close || *close + 1 >= text_.size() || text_[*close + 1] != '(') return open + 1;
    // A link cannot hold another, so inside a link text the "[" stays literal. Images are still
    // read there.
    if (!image && base_.link) return open + 1;
    const auto destination = link_destination(*close + 1);
    if (!destination) return open + 1;
    const std::string_view inner = text_.substr(open + 1, *close - open - 1);
    // Everything that can fail has been checked by now. `start` includes the "!" of an image,
    // which therefore does not end up in the text.
    flush_pending(start);
    if (image) {
      // The description is read as Markdown and flattened, so its marks do not show. It stands in
      // for the picture when the target does not decode to one.
      const std::string alt = FlowParagraph::plain_text(read_markdown_inlines(inner, FlowFormat{}, depth_ + 1));
      std::optional<FlowPicture> picture;
      if (auto bytes = decode_embedded_picture(destination->target)) picture = picture_from_bytes(std::move(*bytes), alt);
      if (picture) push_finished(std::move(*picture));
      else push_text(alt, base_);
    } else {
      FlowFormat format = base_;
      if (word::is_allowed_link_target(destination->target)) format.link = destination->target;
      for (FlowInline& inl : read_markdown_inlines(inner, format, depth_ + 1)) push_finished(std::move(inl));
    }
    pending_ = destination->end;
    return pending_;
  }

  // Decides from the characters on both sides whether the run may open or close emphasis; the
  // pairing itself waits for resolve. The edges of the text count as white space, and a nested
  // parser sees only its own part.
  std::size_t delimiter_run(std::size_t i) {
    const char c = text_[i];
    std::size_t length = 0;
    while (i + length < text_.size() && text_[i + length] == c) ++length;
    const char32_t before = char_before(text_, i);
    const char32_t after = char_at(text_, i + length);
    const bool before_white = is_white(before), after_white = is_white(after);
    const bool before_punct = is_punctuation(before), after_punct = is_punctuation(after);
    // A run opens if text follows it directly. Next to punctuation it also needs white space or
    // punctuation on the other side. Closing is the mirror image.
    const bool left = !after_white && (!after_punct || before_white || before_punct);
    const bool right = !before_white && (!before_punct || after_white || after_punct);
    bool can_open = left;
    bool can_close = right;
    // Underscores inside a word do nothing: in "snake_case" the mark has letters on both sides and
    // can neither open nor close.
    if (c == '_') {
      can_open = left && (!right || before_punct);
      can_close = right && (!left || after_punct);
    }
    // A single "~" is a subscript mark and is settled at once, two are a strike, and longer runs
    // are literal.
    if (c == '~' && length == 1) return script(i);
    if ((c == '~' && length != 2) || (!can_open && !can_close)) return i + length;
    flush_pending(i);
    DelimiterRun run;
    run.ch = c;
    run.length = static_cast<std::uint32_t>(std::min<std::size_t>(length, UINT32_MAX));
    run.remaining = run.length;
    run.can_open = can_open;
    run.can_close = can_close;
    pieces_.emplace_back(std::move(run));
    pending_ = i + length;
    return pending_;
  }

  // Packs the mark, the length modulo 3 and `can_open` into 0 to 17, the range of the 18 entries
  // in resolve. An opening "_" run of length 4 gives (3 + 1) * 2 + 1 = 9.
  static std::size_t class_of(const DelimiterRun& r) {
    const std::size_t ch = r.ch == '*' ? 0 : (r.ch == '_' ? 1 : 2);
    return (ch * 3 + r.length % 3) * 2 + (r.can_open ? 1 : 0);
  }

  void resolve() {
    std::vector<std::size_t> openers;  // piece indices
    std::array<std::optional<std::size_t>, 18> bottom{};
    for (std::size_t k = 0; k < pieces_.size(); ++k) {
      auto* closer = std::get_if<DelimiterRun>(&pieces_[k]);
      if (!closer) continue;
      if (closer->can_close) {
        const std::size_t cls = class_of(*closer);
        while (closer->remaining > 0) {
          std::optional<std::size_t> found;
          // Searches from the nearest opener outwards, so inner emphasis is paired before outer.
          for (std::size_t s = openers.size(); s-- > 0;) {
            const std::size_t at = openers[s];
            if (bottom[cls] && at <= *bottom[cls]) break;
            const auto& opener = std::get<DelimiterRun>(pieces_[at]);
            if (opener.ch != closer->ch || opener.remaining == 0) continue;
            if (closer->ch == '~' && (opener.remaining < 2 || closer->remaining < 2)) continue;
            // CommonMark's rule of three, for runs that could both open and close: lengths 1 and 2
            // add up to 3 and do not pair, 3 and 3 do. It goes by the lengths as written, not by
            // what remains.
            if ((opener.can_close || closer->can_open) && (opener.length + closer->length) % 3 == 0 &&
                !(opener.length % 3 == 0 && closer->length % 3 == 0))
              continue;
            found = s;
            break;
          }
          if (!found) {
            bottom[cls] = k;
            break;
          }
          auto& opener = std::get<DelimiterRun>(pieces_[openers[*found]]);
          // Two marks are used while both sides have them, then single ones: "***a***" pairs once
          // as bold and once as italic.
          const std::uint32_t used =
              closer->ch == '~' ? 2 : (opener.remaining >= 2 && closer->remaining >= 2 ? 2 : 1);
          const Emphasis kind = closer->ch == '~' ? Emphasis::Strike : (used == 2 ? Emphasis::Bold : Emphasis::Italic);
          opener.remaining -= used;
          closer->remaining -= used;
          ++opener.opened[static_cast<std::size_t>(kind)];
          ++closer->closed[static_cast<std::size_t>(kind)];
          // Openers inside the new pair are dropped and their marks become text, as emphasis
          // cannot overlap. The matched one stays while it has marks left.
          openers.resize(*found + (opener.remaining == 0 ? 0 : 1));
        }
      }
      // A run that could not use up its marks as a closer may still open emphasis for what
      // follows.
      if (closer->remaining > 0 && closer->can_open) openers.push_back(k);
    }
  }

  FlowInlines emit() {
    FlowInlines out;
    std::array<std::uint32_t, 3> counts{};
    const auto push = [&](std::string_view text, const FlowFormat& format) {
      push_emphasized_text(out, text, format, counts[0], counts[1], counts[2]);
    };
    const FlowFormat* last_text_format = nullptr;
    for (const Piece& piece : pieces_) {
      if (const auto* t = std::get_if<TextPiece>(&piece)) {
        push(t->text, formats_[t->format]);
        last_text_format = &formats_[t->format];
      } else if (const auto* f = std::get_if<FinishedPiece>(&piece)) {
        FlowInline& inl = finished_[f->index];
        // Text from a nested parser also gets the emphasis open around it, so a link between "**"
        // marks turns bold. Other inlines are moved out unchanged, which is possible because each
        // index occurs once.
        if (const auto* run = std::get_if<FlowText>(&inl)) push(run->text, run->format);
        else out.push_back(std::move(inl));
      } else {
        const auto& d = std::get<DelimiterRun>(piece);
        // Closing comes first, then the leftover marks, then opening, so literal marks stand
        // outside the emphasis on either side of the run.
        for (std::size_t k = 0; k < 3; ++k) counts[k] -= std::min(counts[k], d.closed[k]);
        if (d.remaining > 0) {
          FlowFormat format = last_text_format ? *last_text_format : FlowFormat{};
          format.bold = format.italic = format.strike = false;
          push(std::string(d.remaining, d.ch), format);
        }
        for (std::size_t k = 0; k < 3; ++k) counts[k] += d.opened[k];
      }
    }
    return out;
  }

  std::string_view text_;
  const FlowFormat& base_;
  std::uint32_t depth_;
  std::uint64_t budget_ = 0;
  // Start of the text that has not yet gone into a piece.
  std::size_t pending_ = 0;
  std::size_t next_gt_ = 0;
  bool gt_known_ = false;
  std::vector<Piece> pieces_;
  std::vector<FlowFormat> formats_;
  FlowInlines finished_;
  CodeSpanIndex backticks_;
  std::unordered_map<std::size_t, std::optional<std::size_t>> brackets_;
};

}  // namespace

FlowInlines read_markdown_inlines(std::string_view text, const FlowFormat& base, std::uint32_t depth) {
  InlineParser parser(text, base, depth);
  return parser.run();
}

// Works on bytes, as a backslash only counts before ASCII punctuation: "a\_b" gives "a_b", while
// "\n" written as two characters and a final backslash stay.
std::string unescape_backslashes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && is_ascii_punctuation(text[i + 1])) {
      out += text[++i];
    } else {
      out += text[i];
    }
  }
  return out;
}

// `name` has to be lower case. The first attribute of that name wins, and one without a "=" gives
// an empty string rather than none.
std::optional<std::string> html_attribute_value(std::string_view tag, std::string_view name) {
  std::size_t i = 0;
  while (i < tag.size() && tag[i] != ' ' && tag[i] != '\t' && tag[i] != '\n') ++i;  // the element name
  while (i < tag.size()) {
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '/')) ++i;
    const std::size_t start = i;
    while (i < tag.size() && tag[i] != '=' && tag[i] != ' ' && tag[i] != '\t' && tag[i] != '\n' && tag[i] != '/') ++i;
    const std::string_view attr = tag.substr(start, i - start);
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n')) ++i;
    std::string value;
    if (i < tag.size() && tag[i] == '=') {
      ++i;
      while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n')) ++i;
      if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
        const char quote = tag[i];
        const std::size_t close = tag.find(quote, i + 1);
        // A quote that is never closed takes the rest of the tag as the value.
        const std::size_t end = close == std::string_view::npos ? tag.size() : close;
        value = std::string(tag.substr(i + 1, end - i - 1));
        i = close == std::string_view::npos ? tag.size() : close + 1;
      } else {
        const std::string_view rest = tag.substr(i);
        const std::size_t end = unquoted_value_end(rest).value_or(rest.size());
        value = std::string(rest.substr(0, end));
        i += end;
      }
    }
    if (attr.empty()) {
      // Makes sure that a round without an attribute name still moves on.
      if (i == start) ++i;
      continue;
    }
    bool same = attr.size() == name.size();
    for (std::size_t k = 0; same && k < attr.size(); ++k) same = lower(attr[k]) == name[k];
    if (same) return value;
  }
  return std::nullopt;
}

}  // namespace tavix::formats
