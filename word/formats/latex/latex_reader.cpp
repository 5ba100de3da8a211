/*
 * Turns LaTeX source into a flow document by cutting the text into a flat token list and walking
 * it with a LatexReader, which carries the position, the current format, the open paragraph and
 * the finished blocks. parse_latex_blocks is the central loop; commands, groups and environments
 * move the same position and often call the loop again, one level deeper, until kLatexMaxNesting.
 * Text gathers in the open paragraph until end_latex_paragraph moves it to the blocks. When a
 * handler uses only part of a text token, the rest waits in r.pending and must be flushed before
 * the next token. The preamble is searched first, for title and author.
 */
#include "word/formats/latex/latex_reader.h"

#include <algorithm>

#include "common/text/utf8.h"
#include "word/doc/math_latex.h"
#include "word/doc/text_filters.h"
#include "word/formats/flow_convert.h"
#include "word/formats/text_decoding.h"

namespace tavix::formats {

namespace {

using Kind = LatexTok::Kind;

bool is_ascii_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool one_of_names(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Cuts the source into tokens in one pass. The tokens own their text, so the source need not
// outlive them, but it must stay alive during run. The result is moved out at the end, so an
// object serves for one run.
class Tokenizer {
public:
  explicit Tokenizer(std::string_view s) : s_(s) {}

  std::vector<LatexTok> run() {
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '\\') {
        // backslash() reads the character after the backslash without a check, so a lone one at
        // the end of the input has to stop here.
        if (i_ + 1 >= s_.size()) break;
        backslash();
      } else if (c == '{') {
        push(Kind::BeginGroup);
      } else if (c == '}') {
        push(Kind::EndGroup);
      } else if (c == '~') {
        push(Kind::Tilde);
      } else if (c == '&') {
        push(Kind::AlignTab);
      } else if (c == '$') {
        // The double sign is tested first; otherwise "$$x$$" would be read as an empty inline
        // formula followed by text.
        if (i_ + 1 < s_.size() && s_[i_ + 1] == '$') {
          i_ += 2;
          math(until("$$"), true);
        } else {
          ++i_;
          math(until("$"), false);
        }
      } else if (c == '%') {
        // A comment takes its line feed and the indentation of the next line with it, so "foo%\n
        // bar" gives "foobar" with no space between.
        const std::size_t lf = s_.find('\n', i_);
        i_ = lf == std::string_view::npos ? s_.size() : lf + 1;
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        // Only line feeds are counted, which makes "\r\n\r\n" a paragraph break as well. A run
        // with fewer than two becomes one space, however long it is.
        std::size_t lfs = 0;
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) {
          lfs += s_[i_] == '\n';
          ++i_;
        }
        if (lfs >= 2) out_.push_back({Kind::ParBreak, {}, false});
        else text(" ");
      } else {
        // Each character in the stop set has a branch of its own above, so this run holds at least
        // one character. A character added to the set without a branch would leave i_ in place and
        // loop forever.
        const std::size_t start = i_;
        while (i_ < s_.size() && std::string_view(" \t\n\r$%&\\{}~").find(s_[i_]) == std::string_view::npos) ++i_;
        text(s_.substr(start, i_ - start));
      }
    }
    return std::move(out_);
  }

private:
  std::string_view s_;
  std::size_t i_ = 0;
  std::vector<LatexTok> out_;

  void push(Kind k) {
    out_.push_back({k, {}, false});
    ++i_;
  }

  // Neighboring text is merged, so "a b c" is one token. The reader relies on this when it looks
  // for a bracket at the start of a token, and it is why a handler may have to split one.
  void text(std::string_view t) {
    if (!out_.empty() && out_.back().kind == Kind::Text) out_.back().text += t;
    else out_.push_back({Kind::Text, std::string(t), false});
  }

  void math(std::string_view body, bool display) { out_.push_back({Kind::MathText, std::string(body), display}); }

  // Returns what lies before the delimiter and moves past it. Without a delimiter the rest of the
  // input is taken, so an unclosed formula or listing runs to the end.
  std::string_view until(std::string_view delimiter) {
    const std::size_t at = s_.find(delimiter, i_);
    const std::size_t start = i_;
    if (at == std::string_view::npos) {
      i_ = s_.size();
      return s_.substr(start);
    }
    i_ = at + delimiter.size();
    return s_.substr(start, at - start);
  }

  // Reads {name} and leaves i_ after the closing brace: for "{abc}" close is 3 and i_ moves by 5.
  // The search window allows names of up to 64 bytes. On failure the position is restored, and the
  // braces are then read as ordinary tokens.
  std::optional<std::string> env_name() {
    const std::size_t before = i_;
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
    if (i_ < s_.size() && s_[i_] == '{') {
      const std::size_t close = s_.substr(i_ + 1, 65).find('}');
      if (close != std::string_view::npos) {
        const std::string_view name = word::trim_whitespace(s_.substr(i_ + 1, close));
        i_ += close + 2;
        return std::string(name);
      }
    }
    i_ = before;
    return std::nullopt;
  }

  void backslash() {
    ++i_;
    // After a backslash a character other than a letter is a complete command by itself. It is
    // taken as a whole UTF-8 character, so a multibyte one is not cut in two.
    if (!is_ascii_alpha(s_[i_])) {
      const auto d = utf8::decode_or_replacement(s_, i_);
      const std::string_view c = s_.substr(i_, d.length);
      i_ += d.length;
      if (c == "(") math(until("\\)"), false);
      else if (c == "[") math(until("\\]"), true);
      else out_.push_back({Kind::Command, std::string(c), false});
      return;
    }
    const std::size_t start = i_;
    while (i_ < s_.size() && is_ascii_alpha(s_[i_])) ++i_;
    std::string name(s_.substr(start, i_ - start));
    // The star becomes part of the name, so the command tables have to list starred forms
    // separately.
    if (i_ < s_.size() && s_[i_] == '*') {
      name += '*';
      ++i_;
    }
    if (name == "begin") {
      auto env = env_name();
      if (!env) return out_.push_back({Kind::Command, "begin", false});
      // The closing text is searched literally, with the trimmed name and no spaces inside the
      // braces.
      const std::string end = "\\end{" + *env + "}";
      // The bodies of these environments are copied raw, because characters such as % and $ mean
      // nothing special there. A comment body is skipped just the same but leaves no token.
      if (one_of_names(*env, {"alltt", "minted", "comment", "verbatim", "Verbatim", "verbatim*", "lstlisting"})) {
        // The remainder of the \begin line, where options such as those of lstlisting stand, is
        // not part of the body.
        until("\n");
        const std::string_view body = until(end);
        if (*env != "comment") out_.push_back({Kind::Verbatim, std::string(body), false});
      } else if (one_of_names(*env, {"equation", "equation*", "align", "align*", "alignat", "alignat*", "gather",
                                     "gather*", "multline", "multline*", "flalign", "flalign*", "eqnarray",
                                     "eqnarray*", "math", "displaymath"})) {
        // Formula environments become one math token with the raw body. Of these names only "math"
        // is an inline formula.
        math(until(end), *env != "math");
      } else {
        out_.push_back({Kind::BeginEnv, std::move(*env), false});
      }
      return;
    }
    if (name == "end") {
      auto env = env_name();
      if (!env) return out_.push_back({Kind::Command, "end", false});
      return out_.push_back({Kind::EndEnv, std::move(*env), false});
    }
    if (name == "verb" || name == "verb*") {
      if (i_ >= s_.size()) return;
      const auto d = utf8::decode_or_replacement(s_, i_);
      const std::string_view delimiter = s_.substr(i_, d.length);
      i_ += d.length;
      // Letters and white space are not accepted as delimiters, and no token is written for them.
      // Otherwise \verb|a_b| gives the raw text "a_b". The range test comes before the cast, so
      // larger code points are not cut down to a char.
      if ((d.code < 0x80 && is_ascii_alpha(static_cast<char>(d.code))) || word::is_white_space(d.code)) return;
      out_.push_back({Kind::Verb, std::string(until(delimiter)), false});
      return;
    }
    out_.push_back({Kind::Command, std::move(name), false});
    // Spaces after a control word belong to it, and so does one line feed;
    // a blank line after it still ends the paragraph.
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
    if (i_ < s_.size() && s_[i_] == '\n') {
      std::size_t j = i_ + 1;
      while (j < s_.size() && (s_[j] == ' ' || s_[j] == '\t' || s_[j] == '\r')) ++j;
      // With a second line feed ahead, i_ stays on the first one, so the main loop counts both and
      // writes a paragraph break. Otherwise the line feed and the indentation after it are
      // swallowed.
      if (j >= s_.size() || s_[j] != '\n') i_ = j;
    }
  }
};

bool is_blank_text(const LatexTok& t) {
  return t.kind == Kind::Text && word::trim_whitespace(t.text).empty();
}

bool is_list_item(const FlowParagraph& p) { return p.list.has_value(); }

// The values that end with a group or environment. The pending page break is not among them, so a
// \newpage inside braces still reaches the next paragraph.
struct Saved {
  FlowFormat format;
  FlowParagraphKind kind;
  std::uint8_t level;
  std::optional<word::Align> alignment;
};

Saved save(const LatexReader& r) { return {r.format, r.block_kind, r.block_level, r.alignment}; }

void restore(LatexReader& r, Saved s) {
  r.format = std::move(s.format);
  r.block_kind = s.kind;
  r.block_level = s.level;
  r.alignment = s.alignment;
}

// Reads the rest of the environment and puts the saved values back.
void scoped_reading(LatexReader& r, std::string_view name, std::optional<float> size) {
  // The open paragraph is not ended at the start, so text the caller has put there, such as a
  // theorem's label, runs on into the body. It must be ended before restore, because
  // end_latex_paragraph takes the kind and alignment from the reader.
  Saved saved = save(r);
  if (size) r.format.size = *size;
  parse_latex_blocks(r, name);
  end_latex_paragraph(r);
  restore(r, std::move(saved));
}

// The stack of open lists tells list_item the level and the numbering, so push and pop must stay
// paired around the parse. Text after the inner list starts a plain paragraph and does not
// continue the outer item.
void list_environment(LatexReader& r, std::string_view name, bool numbered) {
  end_latex_paragraph(r);
  r.list_kinds.push_back(numbered);
  parse_latex_blocks(r, name);
  end_latex_paragraph(r);
  r.list_kinds.pop_back();
}

// Unlike scoped_reading, this ends the paragraph first, so text before the environment keeps the
// old kind and alignment. For align, the outer optional says whether to change the alignment at
// all, and the inner one is the value to set.
void block_environment(LatexReader& r, std::string_view name, std::optional<FlowParagraphKind> kind,
                       std::optional<std::optional<word::Align>> align) {
  end_latex_paragraph(r);
  Saved saved = save(r);
  if (kind) r.block_kind = *kind;
  if (align) r.alignment = *align;
  parse_latex_blocks(r, name);
  end_latex_paragraph(r);
  restore(r, std::move(saved));
}

// Makes one code paragraph per line and adds them to the blocks directly, as end_latex_paragraph
// would trim indentation and drop blank lines. One line feed at either end belongs to the
// surrounding markup: "a\n\nb\n" gives the three paragraphs "a", "" and "b".
void verbatim_paragraphs(LatexReader& r, std::string_view body) {
  end_latex_paragraph(r);
  if (body.starts_with('\n')) body.remove_prefix(1);
  if (body.ends_with('\n')) body.remove_suffix(1);
  if (body.empty()) return;
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t end = body.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = body.size();
    std::string_view line = body.substr(start, end - start);
    while (line.ends_with('\r')) line.remove_suffix(1);
    FlowParagraph p;
    p.kind = FlowParagraphKind::Code;
    FlowParagraph::push_text(p.inlines, line, FlowFormat{});
    // A blank line gets an empty text, so its list of inlines is not empty.
    if (word::trim_whitespace(line).empty()) p.inlines.push_back(FlowText{});
    r.blocks.push_back(std::move(p));
    // A line feed that ends the body closes the last line and does not open another one, so no
    // extra empty paragraph is added.
    if (last || end + 1 == body.size()) break;
    start = end + 1;
  }
}

// Inline formulas join the open paragraph. A displayed one ends it before and after and so stands
// alone. A formula that converts to nothing leaves no trace and does not split the paragraph.
void math_text(LatexReader& r, const LatexTok& t) {
  std::string linear = word::latex_math_to_linear(t.text);
  if (linear.empty()) return;
  if (t.display) {
    end_latex_paragraph(r);
    r.paragraph.inlines.push_back(FlowMath{std::move(linear), true});
    end_latex_paragraph(r);
  } else {
    r.paragraph.inlines.push_back(FlowMath{std::move(linear), false});
  }
}

// Expects the position at the opening brace. Only the format values are scoped: the open paragraph
// is shared, so "a{\bfseries b}c" stays one paragraph with just "b" in bold.
void group(LatexReader& r) {
  const std::span<const LatexTok> inner = take_latex_argument(r);
  Saved saved = save(r);
  if (r.depth < kLatexMaxNesting) {
    parse_latex_tokens_nested(r, inner);
  } else {
    append_latex_text(r, latex_tokens_to_text(inner));
  }
  restore(r, std::move(saved));
}

}  // namespace

std::vector<LatexTok> tokenize_latex(std::string_view text) { return Tokenizer(text).run(); }

// Keeps runs of spaces from building up across tokens. Leading spaces are dropped at the start of
// a paragraph and after text that ends with a space or line feed. Bookmarks are passed over in
// that test because they show nothing, so "a \label{x} b" keeps one space. No-break spaces from
// "~" are not stripped.
void append_latex_text(LatexReader& r, std::string_view text) {
  const FlowInlines& inlines = r.paragraph.inlines;
  std::size_t n = inlines.size();
  while (n > 0 && std::holds_alternative<FlowBookmark>(inlines[n - 1])) --n;
  bool strip = n == 0;
  if (n > 0) {
    if (const auto* t = std::get_if<FlowText>(&inlines[n - 1]))
      strip = t->text.empty() || t->text.back() == ' ' || t->text.back() == '\n';
  }
  if (strip)
    while (text.starts_with(' ')) text.remove_prefix(1);
  if (text.empty()) return;
  FlowParagraph::push_text(r.paragraph.inlines, text, r.format);
}

// Moves the open paragraph to the blocks and leaves a fresh one. A paragraph of nothing but empty
// text is dropped, while one with just a bookmark or a formula is kept, and so is an empty list
// item.
void end_latex_paragraph(LatexReader& r) {
  FlowParagraph p = std::move(r.paragraph);
  r.paragraph = FlowParagraph{};
  FlowParagraph::trim_edges(p.inlines, U" \t\r\n", U" \t\r\n");
  const bool empty = std::all_of(p.inlines.begin(), p.inlines.end(), [](const FlowInline& inl) {
    const auto* t = std::get_if<FlowText>(&inl);
    return t != nullptr && t->text.empty();
  });
  // Returning here leaves page_break_pending set, so the break waits for a paragraph that is
  // really written.
  if (empty && !is_list_item(p)) return;
  // Headings and other special kinds keep their own; only a normal paragraph takes the kind of the
  // environment around it, such as Quote.
  if (p.kind == FlowParagraphKind::Normal) {
    p.kind = r.block_kind;
    p.heading_level = r.block_level;
  }
  if (!p.align) p.align = r.alignment;
  if (r.page_break_pending) {
    p.page_break_before = true;
    r.page_break_pending = false;
  }
  r.blocks.push_back(std::move(p));
}

// The limit applies to bookmarks in one unbroken run at the end of the paragraph; further ones are
// dropped until something else follows. It also keeps short the backward scan that
// append_latex_text makes over them.
void push_latex_bookmark(LatexReader& r, std::string_view name) {
  const FlowInlines& inlines = r.paragraph.inlines;
  std::size_t trailing = 0;
  for (std::size_t i = inlines.size(); i-- > 0 && std::holds_alternative<FlowBookmark>(inlines[i]);) ++trailing;
  if (trailing >= kLatexMaxParagraphBookmarks) return;
  r.paragraph.inlines.push_back(FlowBookmark{std::string(name)});
}

// The rest of a split token gets the same ligature treatment as a whole text token, so splitting
// does not change how it looks.
void flush_pending_latex_text(LatexReader& r) {
  if (!r.pending) return;
  std::string text = std::move(*r.pending);
  r.pending.reset();
  append_latex_text(r, latex_text_ligatures(text));
}

// The flush has to come first; text flushed after the paragraph ended would sit in a new one that
// nobody closes.
void finish_latex_flow(LatexReader& r) {
  flush_pending_latex_text(r);
  end_latex_paragraph(r);
}

// Reads a part of the tokens with the same reader: the list and position are swapped and put back,
// while the paragraph, blocks and format are shared. No environment name is given, so the loop
// runs to the end of the part. The callers here check the depth beforehand.
void parse_latex_tokens_nested(LatexReader& r, std::span<const LatexTok> tokens) {
  const std::span<const LatexTok> outer = r.tokens;
  const std::size_t outer_pos = r.pos;
  r.tokens = tokens;
  r.pos = 0;
  ++r.depth;
  parse_latex_blocks(r, std::nullopt);
  flush_pending_latex_text(r);
  --r.depth;
  r.tokens = outer;
  r.pos = outer_pos;
}

// Gives the next argument as a view into the token list, without its outer braces: "{a{b}c}"
// yields a{b}c. Without braces, the next command or text token is the argument. Before other kinds
// the result is empty and the token stays unread. The view remains valid when r.pos moves on, as
// long as the tokens themselves live.
std::span<const LatexTok> take_latex_argument(LatexReader& r) {
  while (r.pos < r.tokens.size() && is_blank_text(r.tokens[r.pos])) ++r.pos;
  if (r.pos >= r.tokens.size()) return {};
  const LatexTok& t = r.tokens[r.pos];
  if (t.kind == Kind::Command || t.kind == Kind::Text) return r.tokens.subspan(r.pos++, 1);
  if (t.kind != Kind::BeginGroup) return {};
  const std::size_t start = ++r.pos;
  std::size_t depth = 1;
  for (; r.pos < r.tokens.size(); ++r.pos) {
    const Kind k = r.tokens[r.pos].kind;
    if (k == Kind::BeginGroup) ++depth;
    else if (k == Kind::EndGroup && --depth == 0) return r.tokens.subspan(start, r.pos++ - start);
  }
  // A group that is never closed extends to the end of the list.
  return r.tokens.subspan(start);
}

// Writes the argument back as LaTeX source, for lengths where the command names matter.
std::string latex_argument_source(LatexReader& r) {
  std::string out;
  for (const LatexTok& t : take_latex_argument(r)) {
    switch (t.kind) {
      case Kind::Command:
        out += '\\';
        out += t.text;
        // A command made of letters needs a space after it, or it would run together with the text
        // that follows: \alpha and "x" must not become \alphax.
        if (t.text.empty() || std::all_of(t.text.begin(), t.text.end(), is_ascii_alpha)) out += ' ';
        break;
      case Kind::BeginGroup: out += '{'; break;
      case Kind::EndGroup: out += '}'; break;
      case Kind::Text: case Kind::Verbatim: case Kind::Verb: out += t.text; break;
      case Kind::ParBreak: out += ' '; break;
      case Kind::AlignTab: out += '&'; break;
      case Kind::Tilde: out += '~'; break;
      case Kind::MathText: out += "$" + t.text + "$"; break;
      case Kind::BeginEnv: out += "\\begin{" + t.text + "}"; break;
      case Kind::EndEnv: out += "\\end{" + t.text + "}"; break;
    }
  }
  return std::string(word::trim_whitespace(out));
}

// Reads tokens until the \end of end_name or the end of the list. An \end with another name is
// passed over, so an environment that is never closed takes in all that remains.
void parse_latex_blocks(LatexReader& r, std::optional<std::string_view> end_name) {
  // An environment's optional argument may have left text behind, as in \begin{figure}[h]Text. It
  // comes before the first token of the body.
  flush_pending_latex_text(r);
  while (r.pos < r.tokens.size()) {
    // The position moves on before the token is handled, so that handlers find their arguments at
    // r.pos.
    const LatexTok& t = r.tokens[r.pos++];
    switch (t.kind) {
      case Kind::Command: handle_latex_command(r, t.text); break;
      case Kind::BeginGroup:
        // group() takes the braces through take_latex_argument, which has to see the opening one.
        --r.pos;
        group(r);
        break;
      // Matched closing braces are consumed together with their group; one that turns up here has
      // no partner and is ignored.
      case Kind::EndGroup: break;
      case Kind::Text: append_latex_text(r, latex_text_ligatures(t.text)); break;
      case Kind::ParBreak: end_latex_paragraph(r); break;
      case Kind::AlignTab: append_latex_text(r, " "); break;
      case Kind::Tilde: append_latex_text(r, "\u00A0"); break;
      case Kind::MathText: math_text(r, t); break;
      case Kind::Verbatim: verbatim_paragraphs(r, t.text); break;
      case Kind::Verb: {
        // Verbatim text goes around append_latex_text, so its leading spaces stay and no ligatures
        // are formed.
        FlowFormat code = r.format;
        code.code = true;
        FlowParagraph::push_text(r.paragraph.inlines, t.text, code);
        break;
      }
      case Kind::BeginEnv:
        // At the limit just the begin token is skipped, and the content is read on by this loop.
        if (r.depth < kLatexMaxNesting) parse_latex_environment(r, t.text);
        break;
      case Kind::EndEnv:
        if (end_name && t.text == *end_name) return;
        break;
    }
    // A handler may have split a token; its rest has to be written now to stay ahead of the next
    // token.
    flush_pending_latex_text(r);
  }
}

// Called with the position just after the begin token. Every branch has to reach the end of the
// function, where the depth is lowered again, so an early return would upset the count.
void parse_latex_environment(LatexReader& r, std::string_view name) {
  ++r.depth;
  const auto optional = [&r] { take_latex_optional_argument(r); };
  if (name == "document") {
    parse_latex_blocks(r, name);
  } else if (one_of_names(name, {"itemize", "description", "compactitem"})) {
    optional();
    list_environment(r, name, false);
  } else if (one_of_names(name, {"enumerate", "inparaenum", "compactenum"})) {
    optional();
    list_environment(r, name, true);
  } else if (name == "list") {
    optional();
    // The label and the layout settings of a list are its two required arguments, and neither is
    // shown.
    take_latex_argument(r);
    take_latex_argument(r);
    list_environment(r, name, false);
  } else if (one_of_names(name, {"quote", "quotation", "verse"})) {
    block_environment(r, name, FlowParagraphKind::Quote, std::nullopt);
  } else if (name == "abstract") {
    end_latex_paragraph(r);
    FlowParagraph heading;
    FlowFormat bold;
    bold.bold = true;
    // The word "Abstract" is a bold, centered, normal paragraph and not a heading; the text below
    // it becomes a quote.
    FlowParagraph::push_text(heading.inlines, "Abstract", bold);
    heading.align = word::Align::Center;
    r.blocks.push_back(std::move(heading));
    block_environment(r, name, FlowParagraphKind::Quote, std::nullopt);
  } else if (name == "center" || name == "centering") {
    block_environment(r, name, std::nullopt, std::optional<word::Align>(word::Align::Center));
  } else if (name == "flushleft") {
    block_environment(r, name, std::nullopt, std::optional<word::Align>(word::Align::Left));
  } else if (name == "flushright") {
    block_environment(r, name, std::nullopt, std::optional<word::Align>(word::Align::Right));
  } else if (one_of_names(name, {"theorem", "lemma", "proposition", "corollary", "definition", "remark", "example",
                                 "proof"})) {
    optional();
    end_latex_paragraph(r);
    std::string label(name);
    // Works because the names accepted here all begin with a lowercase ASCII letter: "lemma"
    // becomes "Lemma. ".
    label[0] = static_cast<char>(label[0] - 'a' + 'A');
    label += ". ";
    FlowFormat f = r.format;
    if (name == "proof") f.italic = true;
    else f.bold = true;
    FlowParagraph::push_text(r.paragraph.inlines, label, f);
    // The label already stands in the open paragraph, so the first words of the body follow it on
    // the same line. Text left over from the optional argument is flushed inside this call and so
    // comes after the label.
    scoped_reading(r, name, std::nullopt);
  } else if (one_of_names(name, {"figure", "figure*", "table", "table*", "titlepage"})) {
    optional();
    end_latex_paragraph(r);
    scoped_reading(r, name, std::nullopt);
  } else if (one_of_names(name, {"minipage", "subfigure", "multicols", "multicols*"})) {
    optional();
    take_latex_argument(r);
    end_latex_paragraph(r);
    scoped_reading(r, name, std::nullopt);
  } else if (name == "wrapfigure") {
    optional();
    take_latex_argument(r);
    take_latex_argument(r);
    end_latex_paragraph(r);
    scoped_reading(r, name, std::nullopt);
  } else if (one_of_names(name, {"small", "footnotesize", "large"})) {
    optional();
    end_latex_paragraph(r);
    scoped_reading(r, name, latex_font_size_command(name));
  } else if (name == "thebibliography") {
    // The argument is a sample label used for measuring and is not shown.
    take_latex_argument(r);
    end_latex_paragraph(r);
    FlowParagraph heading;
    heading.kind = FlowParagraphKind::Heading;
    // Gives the reference list the same heading level as a \section.
    heading.heading_level = static_cast<std::uint8_t>(r.section_shift + 1);
    FlowParagraph::push_text(heading.inlines, "References", FlowFormat{});
    r.blocks.push_back(std::move(heading));
    parse_latex_blocks(r, name);
    end_latex_paragraph(r);
  } else if (one_of_names(name, {"tabular", "tabular*", "tabularx", "tabulary", "array", "longtable", "longtable*",
                                 "tblr", "longtblr"})) {
    read_latex_table(r, name);
  } else {
    optional();
    // An unknown environment is transparent: its content is read in place without starting a
    // paragraph, and format changes end with it.
    Saved saved = save(r);
    parse_latex_blocks(r, name);
    restore(r, std::move(saved));
  }
  --r.depth;
}

// Splits the tokens at the first \begin{document}. Without one the preamble is empty and
// everything is body, so a bare piece of LaTeX can be read too. The token list lives in this
// function because both readers only hold views into it.
FlowDocument read_latex_flow(std::string_view text) {
  const std::vector<LatexTok> tokens = tokenize_latex(text);
  const auto begin = std::find_if(tokens.begin(), tokens.end(),
                                  [](const LatexTok& t) { return t.kind == Kind::BeginEnv && t.text == "document"; });
  const std::span<const LatexTok> all(tokens);
  const std::size_t split = begin == tokens.end() ? 0 : static_cast<std::size_t>(begin - tokens.begin());
  const std::span<const LatexTok> preamble = all.subspan(0, split);
  const std::span<const LatexTok> body = begin == tokens.end() ? all : all.subspan(split + 1);

  // The preamble is not carried out, only searched for \title and \author, so the other commands
  // in it add nothing to the document.
  LatexReader head;
  head.tokens = preamble;
  while (head.pos < preamble.size()) {
    const LatexTok& t = preamble[head.pos++];
    if (t.kind != Kind::Command) continue;
    if (t.text == "title") head.properties[0] = latex_argument_plain_text(head);
    else if (t.text == "author") head.properties[1] = latex_argument_plain_text(head);
  }

  LatexReader r;
  r.tokens = body;
  // Handed over before the body is read, so a \maketitle there finds them; a \title in the body
  // replaces the one from the preamble.
  r.properties[0] = std::move(head.properties[0]);
  r.properties[1] = std::move(head.properties[1]);
  const bool parts = std::any_of(body.begin(), body.end(), [](const LatexTok& t) {
    return t.kind == Kind::Command && (t.text == "part" || t.text == "part*");
  });
  const bool chapters = std::any_of(body.begin(), body.end(), [](const LatexTok& t) {
    return t.kind == Kind::Command && (t.text == "chapter" || t.text == "chapter*");
  });
  // Sections move down one level for parts and one for chapters, if the body uses them. With both,
  // the shift is 2: \part is level 1, \chapter 2 and \section 3. With neither, \section is level
  // 1.
  r.section_shift = static_cast<std::uint8_t>(parts + chapters);
  // Reading stops at \end{document}, and what follows it is ignored.
  parse_latex_blocks(r, "document");
  finish_latex_flow(r);

  FlowDocument flow;
  flow.blocks = std::move(r.blocks);
  flow.title = std::move(r.properties[0]);
  flow.author = std::move(r.properties[1]);
  return flow;
}

// The size is checked on the raw bytes, before decoding and tokenizing make copies of them. It is
// the one case in which an error is returned here.
std::expected<word::Document, std::string> read_latex(std::string_view bytes) {
  if (bytes.size() > kLatexMaxBytes) return std::unexpected(std::string("LaTeX: the file is larger than 32 MiB"));
  word::Document doc = document_from_flow_default(read_latex_flow(decode_text_bytes(bytes)));
  doc.ensure_trailing_paragraph();
  return doc;
}

}  // namespace tavix::formats
