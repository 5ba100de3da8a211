// The meaning of every command token of the LaTeX reader: symbols,
// accents, sizes, the command table and the commands consumed and dropped.
#include <algorithm>

#include "common/text/utf8.h"
#include "word/doc/text_filters.h"
#include "word/formats/detail/converter_text.h"
#include "word/formats/flow_ops.h"
#include "word/formats/latex/latex_reader.h"
#include "word/doc/links.h"

namespace tavix::formats {

namespace {

using Kind = LatexTok::Kind;

bool named(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// White space between two other tokens comes as a text token of its own. A paragraph break is not
// blank, so skip_blank stops in front of it and no argument is looked for across an empty line.
bool blank(const LatexTok& t) { return t.kind == Kind::Text && word::trim_whitespace(t.text).empty(); }

void skip_blank(LatexReader& r) {
  while (r.pos < r.tokens.size() && blank(r.tokens[r.pos])) ++r.pos;
}

// Joins words with single spaces and drops white space at both ends: "  a \n b " becomes "a b".
// The space is held back in a flag and written only when another character follows, which is why
// no trailing space can appear.
std::string collapse(std::string_view text) {
  std::string out;
  bool space = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto d = utf8::decode_or_replacement(text, i);
    if (word::is_white_space(d.code)) {
      // Before the first character there is nothing to separate, so leading white space never sets
      // the flag.
      space = !out.empty();
    } else {
      if (space) out += ' ';
      space = false;
      out.append(text, i, d.length);
    }
    i += d.length;
  }
  return out;
}

std::string plain_argument(LatexReader& r) { return latex_tokens_to_text(take_latex_argument(r)); }

// Reads `tokens` with a format change that ends with them.
template <class Change>
void render_tokens(LatexReader& r, std::span<const LatexTok> tokens, Change change) {
  // At the nesting limit the tokens are flattened to plain text instead of being read. The words
  // stay, the format change is lost, and the recursion ends here.
  if (r.depth >= kLatexMaxNesting) {
    append_latex_text(r, latex_tokens_to_text(tokens));
    return;
  }
  // The whole format is kept and put back, so both the change made here and declarations such as
  // \bfseries inside the tokens end with them.
  FlowFormat kept = r.format;
  change(r.format);
  parse_latex_tokens_nested(r, tokens);
  r.format = std::move(kept);
}

// The argument is taken first, which moves r.pos past it. The nested reading then swaps the token
// list and returns to that position.
template <class Change>
void render(LatexReader& r, Change change) {
  render_tokens(r, take_latex_argument(r), change);
}

// The argument is read as ordinary content with no format change of its own. It still passes
// through render_tokens, so a format set inside the braces does not leak out.
void render_plain(LatexReader& r) {
  render(r, [](FlowFormat&) {});
}

// Writes the title as a paragraph of its own; the optional short title is dropped. Because the
// kind is set to Heading before any text arrives, end_latex_paragraph leaves it alone: it replaces
// the kind of Normal paragraphs only. A title with no content leaves no paragraph.
void read_heading(LatexReader& r, int level) {
  take_latex_optional_argument(r);
  const std::span<const LatexTok> title = take_latex_argument(r);
  end_latex_paragraph(r);
  r.paragraph = FlowParagraph{};
  r.paragraph.kind = FlowParagraphKind::Heading;
  // Deep sections would pass the last heading level: with a section shift of 2, \subparagraph asks
  // for 7 and gets 6.
  r.paragraph.heading_level = static_cast<std::uint8_t>(std::clamp(level, 1, 6));
  render_tokens(r, title, [](FlowFormat&) {});
  end_latex_paragraph(r);
}

// Closes the item before it and opens a new one. The level comes from the number of open lists:
// inside two lists list_kinds has size 2, so the level is 1, with 8 as the upper bound. Outside a
// list the result is an ordinary paragraph.
void list_item(LatexReader& r) {
  end_latex_paragraph(r);
  r.paragraph = FlowParagraph{};
  if (!r.list_kinds.empty()) {
    FlowList list;
    list.start = 1;
    list.level = static_cast<std::uint8_t>(std::min<std::size_t>(r.list_kinds.size() - 1, 8));
    list.ordered = r.list_kinds.back();
    r.paragraph.list = list;
  }
  // For "\item[Term] text" the label is "Term", written in bold with one space after it. The rest,
  // " text", waits in r.pending and loses its leading space when it is appended, which gives "Term
  // text".
  if (auto label = take_latex_optional_argument(r)) {
    FlowFormat bold = r.format;
    bold.bold = true;
    FlowParagraph::push_text(r.paragraph.inlines, std::string(word::trim_whitespace(*label)) + " ", bold);
  }
}

// Works on a copy of the format, so the link covers this text alone. Without a target the text has
// no link, even where the current format carries one.
void push_linked(LatexReader& r, const std::string& text, std::optional<std::string> target) {
  FlowFormat f = r.format;
  f.link = std::move(target);
  FlowParagraph::push_text(r.paragraph.inlines, text, f);
}

// The rule goes straight to the blocks, because end_latex_paragraph would drop a paragraph with no
// inlines. A pending page break is left for the next paragraph that holds something.
void rule_paragraph(LatexReader& r) {
  end_latex_paragraph(r);
  FlowParagraph rule;
  rule.kind = FlowParagraphKind::Rule;
  r.blocks.push_back(std::move(rule));
}

// Puts an accent on the first character of what follows. The base is either the start of a text
// token, as in \'etat, or an argument, as in \'{e}; what remains after that character is still
// written as text.
void read_accent(LatexReader& r, char32_t mark) {
  skip_blank(r);
  std::string base;
  std::string rest;
  if (r.pos < r.tokens.size() && r.tokens[r.pos].kind == Kind::Text) {
    const std::string& t = r.tokens[r.pos++].text;
    const auto d = utf8::decode_or_replacement(t, 0);
    base = t.substr(0, d.length);
    // The text token is already consumed whole, so its tail has to be handed on: for \'etat the
    // base is "e" and "tat" waits in r.pending until the command has written its own text.
    if (d.length < t.size()) r.pending = t.substr(d.length);
  } else {
    const std::string text = latex_tokens_to_text(take_latex_argument(r));
    if (!text.empty()) {
      const auto d = utf8::decode_or_replacement(text, 0);
      base = text.substr(0, d.length);
      rest = text.substr(d.length);
    }
  }
  std::string out;
  // An accent over nothing, as in \'{}, leaves the bare mark.
  if (base.empty()) {
    utf8::append(out, mark);
  } else {
    const char32_t b = utf8::decode_or_replacement(base, 0).code;
    // A single composed character is preferred, so e with 0x301 can become one code point. Where
    // no composition is known, the base is followed by the combining mark, the order Unicode asks
    // for.
    if (auto composed = latex_accent_composition(b, mark)) {
      utf8::append(out, *composed);
    } else {
      out = base;
      utf8::append(out, mark);
    }
  }
  append_latex_text(r, out + rest);
}

// Gives the combining code point for an accent command, or nothing for another name. The names are
// case sensitive: "H" is listed, "h" is not.
std::optional<char32_t> accent_mark(std::string_view name) {
  static constexpr std::pair<std::string_view, char32_t> kMarks[] = {
      {"`", 0x300}, {"'", 0x301}, {"^", 0x302}, {"\"", 0x308}, {"~", 0x303}, {"=", 0x304}, {".", 0x307}, {"H", 0x30B},
      {"b", 0x331}, {"c", 0x327}, {"d", 0x323}, {"k", 0x328},  {"r", 0x30A}, {"u", 0x306}, {"v", 0x30C}};
  for (const auto& [n, mark] : kMarks)
    if (n == name) return mark;
  return std::nullopt;
}

// Names listed here lose their arguments too. A name found nowhere keeps its braces in the token
// stream, and their content is then read as text, so a setup command such as \setlength has to be
// listed to keep its lengths out of the document. The tokenizer makes a star part of the name,
// hence the separate starred entries.
constexpr std::string_view kIgnoredCommands[] = {
    "documentclass", "usepackage", "RequirePackage", "newcommand", "renewcommand", "providecommand", "newcommand*",
    "renewcommand*", "providecommand*", "newenvironment", "renewenvironment", "DeclareMathOperator",
    "DeclareMathOperator*", "def", "let", "setlength", "addtolength", "setcounter", "addtocounter", "stepcounter",
    "refstepcounter", "vspace", "vspace*", "hspace", "hspace*", "vskip", "hskip", "pagestyle", "thispagestyle",
    "pagenumbering", "bibliographystyle", "bibliography", "addbibresource", "printbibliography", "input", "include",
    "includeonly", "graphicspath", "hypersetup", "definecolor", "geometry", "numberwithin", "newtheorem",
    "newtheorem*", "theoremstyle", "phantom", "hphantom", "vphantom", "index", "nocite", "addcontentsline",
    "markboth", "markright", "linespread", "setstretch", "fancyhf", "fancyhead", "fancyfoot", "lstset",
    "captionsetup", "setmainfont", "setsansfont", "setmonofont", "newfontfamily", "date", "thanks", "maketitle*",
    "tableofcontents", "listoffigures", "listoftables", "appendix", "frontmatter", "mainmatter", "backmatter", "cline",
    "hline", "toprule", "midrule", "bottomrule", "cmidrule", "addlinespace", "endhead", "endfirsthead", "endfoot",
    "endlastfoot", "rowcolor", "arraystretch", "smallskip", "medskip", "bigskip", "today", "and",
};

// Moves past everything that belongs to a dropped command. Definitions may name their command
// without braces, as in \newcommand\x{...}, so that command token is skipped first; otherwise the
// loop below would stop at once and the definition's body would be read as text.
void skip_arguments(LatexReader& r, std::string_view name) {
  if (named(name, {"def", "let", "newcommand", "newcommand*", "renewcommand", "renewcommand*", "providecommand",
                   "providecommand*"})) {
    skip_blank(r);
    if (r.pos < r.tokens.size() && r.tokens[r.pos].kind == Kind::Command) ++r.pos;
    // \let\a\b has no braces at all: its arguments are two command tokens, and nothing after them
    // belongs to it.
    if (name == "let") {
      skip_blank(r);
      if (r.pos < r.tokens.size() && r.tokens[r.pos].kind == Kind::Command) ++r.pos;
      return;
    }
    // The parameter text of \def\x#1#2{...} comes as text tokens between the name and the body.
    if (name == "def")
      while (r.pos < r.tokens.size() && r.tokens[r.pos].kind == Kind::Text) ++r.pos;
  }
  // Takes braces and brackets in whatever order they come. When neither follows, the position goes
  // back to before the skipped blank, so the space between the command and the next word is kept.
  while (true) {
    const std::size_t before = r.pos;
    skip_blank(r);
    if (r.pos < r.tokens.size() && r.tokens[r.pos].kind == Kind::BeginGroup) {
      take_latex_argument(r);
    } else if (r.pos < r.tokens.size() && r.tokens[r.pos].kind == Kind::Text && r.tokens[r.pos].text.starts_with('[')) {
      take_latex_optional_argument(r);
      // Text after the closing bracket is now pending, so a brace further on no longer follows the
      // command directly. In "[a] b{c}" the loop stops with " b" pending and {c} is read as
      // content.
      if (r.pending) return;
    } else {
      r.pos = before;
      return;
    }
  }
}

// Carries out the commands that have an effect and reports whether the name was known. Two kinds
// of format command differ here: \textbf and its like change the format for one argument through
// render, while declarations such as \bfseries change r.format itself and last until the enclosing
// group or environment restores it. Some names do nothing on purpose but still count as known, so
// that the caller does not go on to treat them as unknown commands.
bool command_table(LatexReader& r, std::string_view name) {
  // Builds a format change from a pointer to a flag of FlowFormat, for the commands that just
  // switch one flag on.
  const auto set = [](auto member) { return [member](FlowFormat& f) { f.*member = true; }; };
  if (name == "textbf") render(r, set(&FlowFormat::bold));
  else if (name == "emph") render(r, [](FlowFormat& f) { f.italic = !f.italic; });
  else if (named(name, {"textit", "textsl"})) render(r, set(&FlowFormat::italic));
  else if (named(name, {"underline", "uline", "ul"})) render(r, set(&FlowFormat::underline));
  else if (named(name, {"sout", "xout", "st", "cancel"})) render(r, set(&FlowFormat::strike));
  else if (named(name, {"texttt", "code", "path"})) render(r, set(&FlowFormat::code));
  else if (name == "textsuperscript") render(r, set(&FlowFormat::superscript));
  else if (name == "textsubscript") render(r, set(&FlowFormat::subscript));
  else if (name == "textnormal") render(r, [](FlowFormat& f) {
    // Everything goes back to the defaults except the link, so \textnormal inside \href leaves its
    // text linked.
    FlowFormat cleared;
    cleared.link = std::move(f.link);
    f = std::move(cleared);
  });
  else if (name == "textmd") render(r, [](FlowFormat& f) { f.bold = false; });
  else if (name == "textup") render(r, [](FlowFormat& f) { f.italic = false; });
  else if (named(name, {"textrm", "textsf", "textsc", "textls", "text", "mbox", "fbox", "hbox", "MakeUppercase",
                        "MakeLowercase", "uppercase", "lowercase"}))
    render_plain(r);
  else if (named(name, {"makebox", "framebox"})) {
    take_latex_optional_argument(r);
    take_latex_optional_argument(r);
    render_plain(r);
  } else if (name == "foreignlanguage") {
    take_latex_argument(r);
    render_plain(r);
  } else if (named(name, {"bf", "bfseries"})) r.format.bold = true;
  else if (name == "mdseries") r.format.bold = false;
  else if (named(name, {"it", "sl", "em", "itshape", "slshape"})) r.format.italic = true;
  else if (name == "upshape") r.format.italic = false;
  else if (named(name, {"tt", "ttfamily"})) r.format.code = true;
  else if (named(name, {"sc", "rm", "sf", "rmfamily", "sffamily", "scshape", "normalfont*"})) {
  } else if (name == "fontsize") {
    // The second argument, the line distance, is read only to get past it; left in place it would
    // appear as text.
    const std::string size = latex_argument_source(r);
    take_latex_argument(r);
    const auto v = latex_size_or_number(parse_latex_length(size), size);
    // Outside 1 to 1638, or with no usable value, the size is cleared instead of keeping the one
    // set before.
    if (v && *v >= 1 && *v <= 1638) r.format.size = *v;
    else r.format.size.reset();
  } else if (name == "color") {
    const auto model = take_latex_optional_argument(r);
    const std::string spec = plain_argument(r);
    r.format.color = parse_latex_color(model, spec);
  } else if (name == "textcolor" || name == "colorbox") {
    // The arguments must be taken in the order they stand: model, color, then the content by
    // render. A color that is not understood leaves the content with the color it would have had
    // anyway.
    const auto model = take_latex_optional_argument(r);
    const auto color = parse_latex_color(model, plain_argument(r));
    const bool text = name == "textcolor";
    render(r, [&](FlowFormat& f) {
      if (color) (text ? f.color : f.background) = color;
    });
  } else if (named(name, {"highlight", "hl"})) {
    const auto model = take_latex_optional_argument(r);
    const auto color = parse_latex_color(model, "yellow");
    render(r, [&](FlowFormat& f) {
      if (color) f.background = color;
    });
  } else if (name == "cellcolor") {
    // Both arguments are consumed and dropped, which keeps the color's name out of the cell text.
    take_latex_optional_argument(r);
    plain_argument(r);
  } else if (name == "href") {
    // The target is taken before render takes the visible text. If the target is not an allowed
    // one, the text is still written, just without this link.
    const std::string target = plain_argument(r);
    const bool safe = word::is_allowed_link_target(target);
    render(r, [&](FlowFormat& f) {
      if (safe) f.link = target;
    });
  } else if (name == "url") {
    // The address is both the visible text and the target; a target that is not allowed leaves the
    // text alone.
    const std::string target = plain_argument(r);
    push_linked(r, target, word::is_allowed_link_target(target) ? std::optional<std::string>(target) : std::nullopt);
  } else if (name == "nolinkurl") {
    append_latex_text(r, plain_argument(r));
  } else if (name == "hyperlink") {
    // The leading "#" marks a target inside the document, and the rest is the name that
    // \hypertarget stores as a bookmark.
    const std::string anchor = "#" + plain_argument(r);
    render(r, [&](FlowFormat& f) { f.link = anchor; });
  } else if (name == "hypertarget") {
    push_latex_bookmark(r, plain_argument(r));
    render_plain(r);
  } else if (name == "label") {
    push_latex_bookmark(r, plain_argument(r));
  } else if (named(name, {"ref", "cref", "Cref", "eqref", "pageref", "autoref", "nameref"})) {
    // No numbers are worked out for references, so the label's own name is shown: \ref{a} writes
    // "a" linked to "#a", and \label{a} sets the bookmark "a".
    const std::string label = plain_argument(r);
    push_linked(r, label, "#" + label);
  } else if (named(name, {"cite", "citep", "citet", "textcite", "autocite", "parencite"})) {
    take_latex_optional_argument(r);
    take_latex_optional_argument(r);
    // Citation keys are shown as they are, in one pair of brackets: \cite{a,b} gives "[a, b]".
    std::string joined;
    for (const std::string& key : split_trim_nonempty(plain_argument(r), ',')) {
      if (!joined.empty()) joined += ", ";
      joined += key;
    }
    append_latex_text(r, "[" + joined + "]");
  } else if (name == "bibitem") {
    const auto label = take_latex_optional_argument(r);
    // The key is consumed even when a label takes its place, or it would follow as text. Both
    // arguments are read before the old paragraph ends, and the new entry then opens with "[label]
    // " or "[key] ".
    const std::string key = plain_argument(r);
    end_latex_paragraph(r);
    append_latex_text(r, "[" + (label ? *label : key) + "] ");
  } else if (named(name, {"footnote", "footnotetext", "marginpar"})) {
    take_latex_optional_argument(r);
    // Notes are set in the running text: "word\footnote{x}" gives "word (x)". If the text already
    // ends with a space, append_latex_text drops the one in front of the parenthesis.
    append_latex_text(r, " (");
    render_plain(r);
    append_latex_text(r, ")");
  } else if (name == "enquote") {
    append_latex_text(r, "\u201C");
    render_plain(r);
    append_latex_text(r, "\u201D");
  } else if (name == "includegraphics") {
    take_latex_optional_argument(r);
    // No picture is loaded; its file name stands in the text in italics.
    const std::string file(word::trim_whitespace(plain_argument(r)));
    FlowFormat italic = r.format;
    italic.italic = true;
    FlowParagraph::push_text(r.paragraph.inlines, "[Picture: " + file + "]", italic);
  } else if (named(name, {"part", "part*"})) read_heading(r, 1);
  else if (named(name, {"chapter", "chapter*"})) read_heading(r, r.section_shift == 0 ? 1 : r.section_shift);
  else if (named(name, {"section", "section*"})) read_heading(r, r.section_shift + 1);
  else if (named(name, {"subsection", "subsection*"})) read_heading(r, r.section_shift + 2);
  else if (named(name, {"subsubsection", "subsubsection*"})) read_heading(r, r.section_shift + 3);
  else if (named(name, {"paragraph", "paragraph*"})) read_heading(r, r.section_shift + 4);
  else if (named(name, {"subparagraph", "subparagraph*"})) read_heading(r, r.section_shift + 5);
  else if (named(name, {"caption", "caption*"})) {
    take_latex_optional_argument(r);
    // The caption is taken while r.pos stands at it, and only then is the open paragraph closed.
    // Its own alignment wins over the surrounding one in end_latex_paragraph, so the caption is
    // centered even inside flushleft.
    const std::span<const LatexTok> caption = take_latex_argument(r);
    end_latex_paragraph(r);
    r.paragraph.align = word::Align::Center;
    render_tokens(r, caption, [](FlowFormat& f) { f.italic = true; });
    end_latex_paragraph(r);
  } else if (name == "par") end_latex_paragraph(r);
  else if (name == "title") r.properties[0] = latex_argument_plain_text(r);
  else if (name == "author") r.properties[1] = latex_argument_plain_text(r);
  else if (name == "maketitle") {
    // Writes the title and author gathered so far, each as a block and each only if it is not
    // empty. They come from the preamble or from a \title and \author earlier in the body; one
    // that comes later is not seen here.
    end_latex_paragraph(r);
    if (!r.properties[0].empty()) {
      FlowParagraph title;
      title.kind = FlowParagraphKind::Title;
      FlowParagraph::push_text(title.inlines, r.properties[0], FlowFormat{});
      r.blocks.push_back(std::move(title));
    }
    if (!r.properties[1].empty()) {
      FlowParagraph author;
      author.align = word::Align::Center;
      FlowParagraph::push_text(author.inlines, r.properties[1], FlowFormat{});
      r.blocks.push_back(std::move(author));
    }
  } else if (name == "multirow" || name == "multicolumn") {
    // In \multicolumn{2}{c}{text} the first two arguments describe the cell and are dropped; the
    // third is read as content.
    plain_argument(r);
    take_latex_optional_argument(r);
    plain_argument(r);
    render_plain(r);
  } else if (named(name, {"\\", "newline", "linebreak", "break"})) {
    // A distance such as the one in \\[2pt] is dropped. The line feed stays within the paragraph,
    // and append_latex_text removes spaces that follow it.
    take_latex_optional_argument(r);
    append_latex_text(r, "\n");
  } else if (named(name, {"newpage", "clearpage", "cleardoublepage", "pagebreak", "eject"})) {
    take_latex_optional_argument(r);
    // The open paragraph must end before the flag is set, or it would take the page break itself
    // instead of the paragraph after it. Several breaks in a row count as one.
    end_latex_paragraph(r);
    r.page_break_pending = true;
  } else if (named(name, {"hrule", "hrulefill"})) {
    take_latex_optional_argument(r);
    rule_paragraph(r);
  } else if (name == "rule") {
    take_latex_optional_argument(r);
    // Whether a line is drawn depends on the width naming a line, text or column width.
    // \rule{\textwidth}{1pt} becomes a rule paragraph; \rule{1cm}{1pt} leaves nothing.
    const std::string width = latex_argument_source(r);
    plain_argument(r);
    if (width.find("linewidth") != std::string::npos || width.find("textwidth") != std::string::npos ||
        width.find("columnwidth") != std::string::npos)
      rule_paragraph(r);
  } else if (name == "begin" || name == "end") {
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Returns the content of [...] as source text, or nothing, with the position unchanged, if the
// next token that is not blank does not begin with a bracket. Text tokens are merged runs, so the
// closing bracket may stand in the middle of one: for "[12pt]text" the result is "12pt" and "text"
// goes to r.pending. Whoever calls this has to let that text be flushed before the next token is
// read.
std::optional<std::string> take_latex_optional_argument(LatexReader& r) {
  const std::size_t before = r.pos;
  skip_blank(r);
  if (r.pos >= r.tokens.size() || r.tokens[r.pos].kind != Kind::Text || !r.tokens[r.pos].text.starts_with('[')) {
    r.pos = before;
    return std::nullopt;
  }
  std::string out;
  bool first = true;
  while (r.pos < r.tokens.size()) {
    const LatexTok& t = r.tokens[r.pos];
    // A bracket that is never closed costs at most the rest of its paragraph, not the rest of the
    // document.
    if (t.kind == Kind::ParBreak) break;
    ++r.pos;
    if (t.kind == Kind::Command) {
      out += '\\';
      out += t.text;
    } else if (t.kind == Kind::BeginGroup) {
      out += '{';
    } else if (t.kind == Kind::EndGroup) {
      out += '}';
    } else if (t.kind == Kind::Text) {
      std::string_view text = t.text;
      // Only the first text token carries the opening bracket; the check above has made sure of
      // it.
      if (first) text.remove_prefix(1);
      first = false;
      const std::size_t close = text.find(']');
      if (close != std::string_view::npos) {
        out.append(text.substr(0, close));
        const std::string_view rest = text.substr(close + 1);
        if (!word::trim_whitespace(rest).empty()) r.pending = std::string(rest);
        return out;
      }
      out.append(text);
    }
  }
  return out;
}

// Reads the argument with a reader of its own, so headings, formats and paragraphs inside it do
// not touch r. The resulting paragraphs are joined with spaces and collapsed to one line. When the
// nesting is too deep the parse is left out and the result is empty.
std::string latex_argument_plain_text(LatexReader& r) {
  const std::span<const LatexTok> tokens = take_latex_argument(r);
  LatexReader nested;
  nested.tokens = tokens;
  nested.depth = r.depth + 1;
  if (r.depth + 1 <= kLatexMaxNesting) parse_latex_blocks(nested, std::nullopt);
  finish_latex_flow(nested);
  return collapse(join_with(paragraph_block_texts(nested.blocks), " "));
}

// Flattens tokens without carrying out commands, for names, addresses and content beyond the
// nesting limit. Braces, environments and paragraph breaks vanish, a command that is no symbol
// stays as \name, and "~" stays a plain tilde, as addresses need it.
std::string latex_tokens_to_text(std::span<const LatexTok> tokens) {
  std::string out;
  for (const LatexTok& t : tokens) {
    switch (t.kind) {
      case Kind::Command:
        if (auto s = latex_text_symbol(t.text)) out += *s;
        else if (t.text == "\\") out += ' ';
        else out += "\\" + t.text;
        break;
      case Kind::Text: case Kind::MathText: case Kind::Verb: out += t.text; break;
      case Kind::Tilde: out += '~'; break;
      default: break;
    }
  }
  return std::string(word::trim_whitespace(out));
}

// Tries the meanings in a fixed order: symbol, accent, size, command table, dropped command. The
// first match decides, so a name added to a later table has no effect if an earlier one knows it.
void handle_latex_command(LatexReader& r, std::string_view name) {
  if (auto symbol = latex_text_symbol(name)) {
    // These names are reached only while latex_text_symbol returns a value for them, so they must
    // stay known there. They act on the reader and must be caught before the symbol's text is
    // appended.
    if (name == "item") list_item(r);
    else if (name == "centering") r.alignment = word::Align::Center;
    else if (name == "raggedleft") r.alignment = word::Align::Right;
    else if (name == "raggedright") r.alignment = word::Align::Left;
    else append_latex_text(r, *symbol);
    return;
  }
  if (auto mark = accent_mark(name)) return read_accent(r, *mark);
  if (auto size = latex_font_size_command(name)) {
    // A size that is not above zero stands for the default, which is an unset size.
    if (*size > 0) r.format.size = *size;
    else r.format.size.reset();
    return;
  }
  if (command_table(r, name)) return;
  if (std::find(std::begin(kIgnoredCommands), std::end(kIgnoredCommands), name) != std::end(kIgnoredCommands))
    return skip_arguments(r, name);
  // An unknown command disappears with its optional argument. Braces after it remain in the token
  // list and are read as an ordinary group, so their text is kept.
  take_latex_optional_argument(r);
}

}  // namespace tavix::formats
