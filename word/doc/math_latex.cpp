/*
 * Converts LaTeX math into equation nodes and back, and offers text conversions between LaTeX and
 * the linear format on top of that. Reading takes two stages: latex_tokens cuts the text into
 * tokens, then LatexReader descends through them with one shared position and builds the tree,
 * which latex_to_math merges and checks for an equation number. Writing walks the tree with
 * LatexWriter, whose overloads append to one string. Both directions are bounded by
 * kLatexMaxDepth: the reader then drops the rest of its input, the writer leaves out the contents.
 * An unknown command is no error and stays as text.
 */
#include "word/doc/math_latex.h"

#include <algorithm>
#include <span>
#include <utility>

#include "word/doc/detail/math_build.h"
#include "word/doc/detail/math_char_class.h"
#include "word/doc/detail/math_text.h"
#include "word/doc/math_linear.h"
#include "word/doc/math_symbols.h"
#include "word/doc/text_filters.h"

namespace tavix::word {

namespace {

// The character of a math command: the equation keywords first, then the
// LaTeX symbol table with its aliases ("land", "lvert", "dotsb"...).
std::optional<char32_t> command_char(std::string_view name) {
  if (auto c = math_keyword_char(name)) return c;
  return latex_symbol_for_command(name);
}

using K = LatexTokenKind;

bool is_space(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r'; }

LatexToken tok(K k) { return LatexToken{k, 0, {}}; }
LatexToken char_tok(char32_t c) { return LatexToken{K::Char, c, {}}; }

MList one(MNode n) { return detail::math_one(std::move(n)); }

MNode text_run(char32_t c) {
  std::string s;
  detail::math_append(s, c);
  return MRun::make(std::move(s));
}

// Tells whether a character ends the operand of an n-ary operator. The search finds the first
// range that starts after c and steps back one, so the table must stay sorted and free of
// overlaps. For "+" (0x2B) it lands on 0x2A-0x2D and answers true; "/" (0x2F) lands on the same
// range but exceeds its end.
bool is_stop_char(char32_t c) {
  struct R {
    char32_t lo, hi;
  };
  static constexpr R kStops[] = {
      {0x26, 0x26},     {0x2A, 0x2D},     {0x3A, 0x3E},     {0xB1, 0xB1},     {0xB7, 0xB7},     {0xD7, 0xD7},
      {0xF7, 0xF7},     {0x2190, 0x2199}, {0x219C, 0x219E}, {0x21A0, 0x21A0}, {0x21A2, 0x21A3}, {0x21A6, 0x21A6},
      {0x21A9, 0x21AD}, {0x21B0, 0x21B1}, {0x21B6, 0x21B7}, {0x21BA, 0x21C4}, {0x21C6, 0x21CC}, {0x21D0, 0x21D5},
      {0x21DA, 0x21DB}, {0x21DD, 0x21DD}, {0x2208, 0x2209}, {0x220B, 0x220C}, {0x2212, 0x2214}, {0x2216, 0x2219},
      {0x221D, 0x221D}, {0x2223, 0x222A}, {0x2234, 0x2238}, {0x223A, 0x223C}, {0x2240, 0x2241}, {0x2243, 0x2245},
      {0x2247, 0x2249}, {0x224D, 0x2257}, {0x2259, 0x225A}, {0x225C, 0x2262}, {0x2264, 0x226B}, {0x226D, 0x2273},
      {0x2276, 0x2277}, {0x227A, 0x227D}, {0x2280, 0x228B}, {0x228E, 0x229B}, {0x229E, 0x22A3}, {0x22A5, 0x22A5},
      {0x22A8, 0x22AA}, {0x22AC, 0x22AF}, {0x22B2, 0x22B5}, {0x22B8, 0x22B8}, {0x22BB, 0x22BD}, {0x22C4, 0x22C6},
      {0x22C8, 0x22CC}, {0x22CE, 0x22D3}, {0x22D8, 0x22D9}, {0x22E0, 0x22E3}, {0x22E6, 0x22ED}, {0x27F5, 0x27FA},
      {0x27FC, 0x27FC}, {0x2A3F, 0x2A3F}, {0x2A7D, 0x2A7E},
  };
  auto it = std::upper_bound(std::begin(kStops), std::end(kStops), c, [](char32_t v, const R& r) { return v < r.lo; });
  if (it == std::begin(kStops)) return false;
  --it;
  return c <= it->hi;
}

// Asked before a list is put inside another node, since that adds a level to everything in it.
bool any_too_deep(const MList& l) {
  return std::any_of(l.begin(), l.end(), [](const MNode& n) { return math_node_too_deep(n); });
}

MNode make_script(std::optional<MNode> base, bool sup, MList script) {
  return detail::math_attach_script(std::move(base), sup, std::move(script), true);
}

// An empty optional stands for a side without a delimiter, as "cases" needs on its right.
MNode wrap_in_delimiters(MNode node, std::optional<char32_t> beg, std::optional<char32_t> end) {
  MNode::Delim d;
  d.beg = beg;
  d.end = end;
  d.elems.push_back(one(std::move(node)));
  return d;
}

// Puts the cells of one row into a single list with an "&" run between neighbours: the cells "x"
// and "=1" become "x&=1". The writer for EqArr cuts rows at these signs again.
MList join_row_cells(std::vector<MList> cells) {
  MList out;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i) out.push_back(MRun::make("&"));
    for (auto& n : cells[i]) out.push_back(std::move(n));
  }
  return math_merge_runs(std::move(out));
}

// Moves every n-ary operator's operand in: the nodes after an operator with
// an empty operand, up to a run that starts with a relation or a sign.
MList absorb_nary(MList list, int depth) {
  // Bounds the recursion over operators nested in each other's operands; beyond it the list is
  // returned unchanged.
  if (depth > 31) return list;
  MList out;
  out.reserve(list.size());
  std::size_t i = 0;
  while (i < list.size()) {
    MNode n = std::move(list[i++]);
    auto* nary = n.as<MNode::Nary>();
    if (!nary || !nary->e.empty()) {
      out.push_back(std::move(n));
      continue;
    }
    MList taken;
    while (i < list.size()) {
      // Only the first character of a run is tested. That suffices here because the reader makes a
      // separate run of each plain character and merges them later. In "\sum a b = c" the operator
      // takes a and b and stops at "=".
      if (const auto* r = list[i].run(); r && !r->text.empty() && is_stop_char(detail::math_char_at(r->text, 0).c)) break;
      taken.push_back(std::move(list[i++]));
    }
    // The taken nodes may hold further operators. In "\sum\sum x" the first takes the second and
    // x, and this call then moves x into the second.
    taken = math_merge_runs(absorb_nary(std::move(taken), depth + 1));
    // If the operand is already at the nesting limit, its nodes go back beside the operator in
    // their old order, so no content is lost.
    if (any_too_deep(taken)) {
      out.push_back(std::move(n));
      for (auto& t : taken) out.push_back(std::move(t));
    } else {
      // The operand must be set before n is moved, because nary points into n.
      nary->e = std::move(taken);
      out.push_back(std::move(n));
    }
  }
  return out;
}

struct Accent {
  std::string_view name;
  char32_t c;
};
// Several commands share a character, so the difference is gone after reading: "\widehat" is
// written back as "\hat" by way of accent_name.
constexpr Accent kAccentCommands[] = {
    {"hat", 0x0302},   {"widehat", 0x0302}, {"check", 0x030C}, {"tilde", 0x0303},          {"widetilde", 0x0303},
    {"acute", 0x0301}, {"grave", 0x0300},   {"dot", 0x0307},   {"ddot", 0x0308},           {"dddot", 0x20DB},
    {"breve", 0x0306}, {"bar", 0x0305},     {"mathring", 0x030A}, {"vec", 0x20D7},         {"overrightarrow", 0x20D7},
    {"overleftarrow", 0x20D6}, {"overleftrightarrow", 0x20E1},
};

struct StyleCommand {
  std::string_view name;
  std::optional<MathSty> sty;
  MathScr scr;
};
// The alphabets carry no style of their own, only a script. "mathcal" and "mathscr" read to the
// same script, and the writer uses "\mathcal" for it.
constexpr StyleCommand kStyleCommands[] = {
    {"mathbf", MathSty::bold, MathScr::roman},        {"bf", MathSty::bold, MathScr::roman},
    {"mathit", MathSty::italic, MathScr::roman},      {"mathrm", MathSty::plain, MathScr::roman},
    {"rm", MathSty::plain, MathScr::roman},           {"bm", MathSty::boldItalic, MathScr::roman},
    {"boldsymbol", MathSty::boldItalic, MathScr::roman}, {"mathbb", std::nullopt, MathScr::doubleStruck},
    {"mathcal", std::nullopt, MathScr::script},       {"mathscr", std::nullopt, MathScr::script},
    {"mathfrak", std::nullopt, MathScr::fraktur},     {"mathsf", std::nullopt, MathScr::sansSerif},
    {"mathtt", std::nullopt, MathScr::monospace},
};

// The sizes are not kept. The delimiter after such a command becomes an ordinary character,
// without a Delim node around what follows.
bool is_big(std::string_view n) {
  static constexpr std::string_view kBig[] = {"big",  "Big",  "bigl",  "Bigl",  "bigr",  "Bigr",
                                              "bigg", "Bigg", "biggl", "Biggl", "biggr", "Biggr"};
  return std::find(std::begin(kBig), std::end(kBig), n) != std::end(kBig);
}

// Recursive descent over a token vector that does not change after construction, so references to
// tokens stay valid while pos_ moves. parse_list stops in front of a stop token and leaves it
// there, and its caller has to consume it. Each step down checks depth_ first and restores it on
// the way out; at the limit pos_ jumps to the end, which makes all the open loops finish.
class LatexReader {
public:
  LatexReader(std::vector<LatexToken> toks, int depth) : t_(std::move(toks)), depth_(depth) {}

  // Reads the whole input although parse_list returns at every stop token. At this level such a
  // token closes nothing, so "a}b" gives a and b, and only "&" survives as text.
  MList top() {
    MList result;
    while (!at_end()) {
      MList l = parse_list();
      for (auto& n : l) result.push_back(std::move(n));
      if (at_end()) break;
      if (t_[pos_].kind == K::AlignTab) result.push_back(MRun::make("&"));
      // Without this step parse_list would return at the same token again and the loop would not
      // end.
      ++pos_;  // the stop token, whatever it is
    }
    return result;
  }

  // Reads atoms up to a stop token or the end. Scripts are handled here rather than in parse_atom
  // because they need the node before them. Every pass consumes at least one token.
  MList parse_list() {
    // The depth from before the increment, passed on as the level at which absorb_nary starts
    // counting.
    int list_depth = depth_;
    if (depth_ + 1 > kLatexMaxDepth) {
      pos_ = t_.size();
      return {};
    }
    ++depth_;
    MList list;
    while (!at_end() && !is_stop(t_[pos_])) {
      const LatexToken& t = t_[pos_];
      if (t.kind == K::Superscript || t.kind == K::Subscript) {
        bool sup = t.kind == K::Superscript;
        ++pos_;
        MList script = read_script();
        // A script binds to the last node only: in "ab^2", b is popped and comes back as the base,
        // and a stays as it is. With nothing before it, the script gets no base.
        if (list.empty()) {
          list.push_back(make_script(std::nullopt, sup, std::move(script)));
        } else if (math_node_too_deep(list.back())) {
          // The base cannot take another level, so the script's nodes are appended after it as
          // plain content instead of being dropped.
          for (auto& n : script) list.push_back(std::move(n));
        } else {
          MNode base = std::move(list.back());
          list.pop_back();
          list.push_back(make_script(std::move(base), sup, std::move(script)));
        }
        continue;
      }
      if (is_command(t, "limits") || is_command(t, "nolimits")) {
        bool under = t.name == "limits";
        ++pos_;
        // The command changes an n-ary operator that is the last node so far. After anything else
        // it has no effect.
        if (!list.empty()) {
          if (auto* n = list.back().as<MNode::Nary>()) n->lim_loc = under ? LimLoc::undOvr : LimLoc::subSup;
        }
        continue;
      }
      if (is_command(t, "textstyle") || is_command(t, "displaystyle")) {
        ++pos_;
        continue;
      }
      MList a = parse_atom();
      for (auto& n : a) list.push_back(std::move(n));
    }
    --depth_;
    // Operands are moved in only now, when the list is complete, since an operator takes
    // everything up to the next relation or sign.
    return absorb_nary(std::move(list), list_depth);
  }

private:
  std::vector<LatexToken> t_;
  // Index of the next unread token. Setting it to the token count ends parsing at every level.
  std::size_t pos_ = 0;
  int depth_ = 0;

  bool at_end() const { return pos_ >= t_.size(); }
  static bool is_command(const LatexToken& t, std::string_view name) { return t.kind == K::Command && t.name == name; }
  bool next_is(K k) const { return !at_end() && t_[pos_].kind == k; }
  bool next_is_char(char32_t c) const { return next_is(K::Char) && t_[pos_].c == c; }
  bool next_is_command(std::string_view name) const { return !at_end() && is_command(t_[pos_], name); }
  // Tokens that end a list. Each belongs to some enclosing construct: "\middle" and "\right" to
  // left(), "\end", "&" and the row break to parse_environment, the brace to whoever opened the
  // group.
  static bool is_stop(const LatexToken& t) {
    return t.kind == K::EndGroup || t.kind == K::AlignTab || t.kind == K::RowBreak || is_command(t, "end") ||
           is_command(t, "right") || is_command(t, "middle");
  }

  // The script after "^" or "_": a braced group or one atom.
  MList read_script() { return parse_argument(); }

  // One atom one level deeper; past the limit the rest of the input goes.
  MList atom_deeper() {
    if (at_end()) return {};
    if (depth_ + 1 > kLatexMaxDepth) {
      pos_ = t_.size();
      return {};
    }
    ++depth_;
    MList a = parse_atom();
    --depth_;
    return a;
  }

  MList parse_atom() {
    if (at_end()) return {};
    const LatexToken& t = t_[pos_];
    switch (t.kind) {
      case K::Command: {
        std::string name = t.name;
        ++pos_;
        return dispatch_command(name);
      }
      case K::BeginGroup: {
        ++pos_;
        MList l = parse_list();
        // The closing brace may be missing at the end of the input; the group then simply ends
        // there.
        if (next_is(K::EndGroup)) ++pos_;
        return l;
      }
      case K::Char: {
        char32_t c = t.c;
        ++pos_;
        return one(text_run(c));
      }
      // A token that cannot start an atom is consumed and gives nothing, which keeps the callers'
      // loops moving.
      default:
        ++pos_;
        return {};
    }
  }

  // Takes a braced group or else a single atom, so "\frac12" has 1 over 2. At the end of the input
  // the argument is empty, and the structure that asked for it is still built.
  MList parse_argument() {
    if (next_is(K::BeginGroup)) {
      ++pos_;
      MList l = parse_list();
      if (next_is(K::EndGroup)) ++pos_;
      return l;
    }
    return atom_deeper();
  }

  // Reads "[...]" if it comes next. The end is searched first and the tokens between are given to
  // a reader of their own, because "]" is an ordinary character to parse_list and would not stop
  // it. In "\sqrt[3]{x}" the inner reader gets only the 3, and pos_ moves on to the brace.
  std::optional<MList> parse_optional_argument() {
    if (!next_is_char(U'[')) return std::nullopt;
    ++pos_;
    std::size_t start = pos_;
    long braces = 0;
    std::size_t end = t_.size();
    for (std::size_t i = pos_; i < t_.size(); ++i) {
      const auto& t = t_[i];
      if (t.kind == K::BeginGroup) ++braces;
      if (t.kind == K::EndGroup) --braces;
      // A bracket inside braces does not close the argument. If none closes it, all the remaining
      // tokens belong to it.
      if (t.kind == K::Char && t.c == U']' && braces == 0) {
        end = i;
        break;
      }
    }
    std::vector<LatexToken> inner(t_.begin() + static_cast<std::ptrdiff_t>(start),
                                  t_.begin() + static_cast<std::ptrdiff_t>(end));
    pos_ = end < t_.size() ? end + 1 : t_.size();
    // Starts at the current depth, so nesting inside the brackets counts against the same limit.
    LatexReader sub(std::move(inner), depth_);
    return sub.parse_list();
  }

  // Consumes one token if there is one, even when it names no delimiter. "." and an unknown
  // command both give an empty optional, which the callers store as an absent side or replace by a
  // default.
  std::optional<char32_t> read_delimiter() {
    if (at_end()) return std::nullopt;
    const LatexToken& t = t_[pos_++];
    if (t.kind == K::Char) {
      if (t.c == U'.') return std::nullopt;
      return t.c;
    }
    if (t.kind == K::Command) {
      if (t.name == "{") return U'{';
      if (t.name == "|") return 0x2016;
      if (t.name == "}") return U'}';
      return command_char(t.name);
    }
    return std::nullopt;
  }

  // Returns a group as raw text, for "\text", tags, column specifications and environment names.
  // Without a brace it takes one character at most.
  std::string read_group_text() {
    std::string out;
    if (!next_is(K::BeginGroup)) {
      if (next_is(K::Char)) detail::math_append(out, t_[pos_++].c);
      return out;
    }
    ++pos_;
    long depth = 0;
    while (!at_end()) {
      const LatexToken& t = t_[pos_];
      if (t.kind == K::EndGroup && depth == 0) {
        ++pos_;
        break;
      }
      ++pos_;
      // Tokens with a math meaning go back to the characters they came from, and inner braces are
      // kept: "\text{a{b}c}" gives "a{b}c".
      switch (t.kind) {
        case K::BeginGroup: ++depth; out += '{'; break;
        case K::EndGroup: --depth; out += '}'; break;
        case K::Superscript: out += '^'; break;
        case K::Subscript: out += '_'; break;
        case K::AlignTab: out += '&'; break;
        case K::RowBreak: out += '\n'; break;
        case K::Char: detail::math_append(out, t.c); break;
        case K::Command: {
          bool letters = !t.name.empty() && std::all_of(t.name.begin(), t.name.end(), [](char ch) {
            return detail::is_ascii_letter(static_cast<unsigned char>(ch));
          });
          if (letters) {
            if (auto c = command_char(t.name)) detail::math_append(out, *c);
            else out += t.name;
            // An empty pair of braces after a control word only marks its end, as in the
            // "\backslash{}" that the writer puts into text, and so it is skipped.
            if (pos_ + 1 < t_.size() && t_[pos_].kind == K::BeginGroup && t_[pos_ + 1].kind == K::EndGroup) pos_ += 2;
          } else if (t.name == " ") {
            out += "  ";
          } else {
            out += t.name;
          }
          break;
        }
      }
    }
    return out;
  }

  // Tries the fixed names first, then the accent and style tables, function names and symbols. A
  // name that is both a structure and a symbol is thus taken as the structure, and a new command
  // must go before the symbol lookup if it could be found there.
  MList dispatch_command(const std::string& name) {
    auto run_of = [](std::string_view s) { return one(MRun::make(std::string(s))); };
    if (name == " ") return run_of(" ");
    if (name == "," || name == "thinspace") return run_of("\u2009");
    if (name == ":" || name == ">" || name == "medspace") return run_of("\u205F");
    if (name == ";" || name == "thickspace") return run_of("\u2005");
    if (name == "qquad") return run_of("\u2003\u2003");
    if (name == "!" || name == "negthinspace") return {};
    // A cross-reference label and the switch that leaves a line unnumbered
    // show nothing in the equation.
    if (name == "nonumber" || name == "notag") return {};
    if (name == "label") {
      (void)parse_argument();
      return {};
    }
    if (name.size() == 1 && std::string_view("#$%&_{}").find(name[0]) != std::string_view::npos) {
      MRun r = MRun::make(name);
      // Only "#" needs the flag: an unflagged one in the result makes latex_to_math treat the
      // equation as numbered.
      r.lit = name == "#";
      return one(std::move(r));
    }
    if (name == "|") return run_of("\u2016");
    if (name == "frac" || name == "dfrac" || name == "tfrac" || name == "cfrac") {
      MNode::Frac f;
      f.num = parse_argument();
      f.den = parse_argument();
      return one(std::move(f));
    }
    if (name == "binom" || name == "dbinom" || name == "tbinom") {
      MNode::Frac f;
      f.kind = FracKind::noBar;
      f.num = parse_argument();
      f.den = parse_argument();
      return one(wrap_in_delimiters(std::move(f), U'(', U')'));
    }
    if (name == "sqrt") {
      MNode::Rad r;
      // An empty degree, as in "\sqrt[]{x}", is hidden just like a missing one.
      if (auto deg = parse_optional_argument()) r.deg = std::move(*deg);
      r.e = parse_argument();
      r.deg_hide = r.deg.empty();
      return one(std::move(r));
    }
    if (name == "left") return one(left());
    if (is_big(name)) {
      if (auto c = read_delimiter()) return one(text_run(*c));
      return {};
    }
    for (const auto& a : kAccentCommands) {
      if (a.name == name) {
        MNode::Acc acc;
        acc.chr = a.c;
        acc.e = parse_argument();
        return one(std::move(acc));
      }
    }
    if (name == "overline" || name == "underline") {
      MNode::Bar b;
      b.top = name == "overline";
      b.e = parse_argument();
      return one(std::move(b));
    }
    if (name == "overbrace") return group_char(0x23DE, true);
    if (name == "underbrace") return group_char(0x23DF, false);
    if (name == "overparen") return group_char(0x23DC, true);
    if (name == "underparen") return group_char(0x23DD, false);
    if (name == "overbracket") return group_char(0x23B4, true);
    if (name == "underbracket") return group_char(0x23B5, false);
    if (name == "overset" || name == "stackrel" || name == "underset") {
      MNode::Lim l;
      l.upper = name != "underset";
      // The argument order is that of LaTeX, the small part first: "\overset{a}{b}" sets a above
      // b.
      l.lim = parse_argument();
      l.e = parse_argument();
      return one(std::move(l));
    }
    if (name == "fbox" || name == "boxed") {
      MNode::BorderBox b;
      b.e = parse_argument();
      return one(std::move(b));
    }
    if (name == "phantom") {
      MNode::Phant p;
      p.show = false;
      p.e = parse_argument();
      return one(std::move(p));
    }
    for (const auto& s : kStyleCommands) {
      if (s.name == name) return math_apply_run_style(parse_argument(), {s.sty, s.scr, false});
    }
    // Text commands take the group as raw characters in one run marked as normal text. The style
    // commands above parse their argument as math and restyle the result.
    if (name == "text" || name == "mbox" || name == "textrm" || name == "textnormal" || name == "textbf" ||
        name == "textit") {
      MRun r = MRun::make(read_group_text());
      r.nor = true;
      r.sty = name == "textbf" ? MathSty::bold : name == "textit" ? MathSty::italic : MathSty::plain;
      return one(std::move(r));
    }
    if (name == "operatorname") return operatorname();
    // The tag turns into text with the "#" number mark in front: "\tag{1}" gives "# (1)", and the
    // starred form, which leaves out the parentheses, gives "#1".
    if (name == "tag") {
      if (next_is_char(U'*')) {
        ++pos_;
        return run_of("#" + read_group_text());
      }
      return run_of("# (" + read_group_text() + ")");
    }
    if (name == "begin") {
      std::string env = read_group_text();
      auto b = env.find_first_not_of(" \t\n\r");
      auto e = env.find_last_not_of(" \t\n\r");
      env = b == std::string::npos ? std::string() : env.substr(b, e - b + 1);
      return one(parse_environment(env));
    }
    if (math_is_function_name(std::string_view(name))) {
      MRun r = MRun::make(name);
      r.sty = MathSty::plain;
      return function_name(std::move(r), math_is_limit_function_name(std::string_view(name)));
    }
    if (auto c = command_char(name)) {
      // The operator starts with an empty operand and both limits hidden. absorb_nary recognises
      // it by that empty operand when parse_list finishes the list it stands in.
      if (math_is_nary_char(*c)) {
        MNode::Nary n;
        n.chr = *c;
        n.sub_hide = true;
        n.sup_hide = true;
        return one(std::move(n));
      }
      return one(text_run(*c));
    }
    // An unknown command stays visible as its own source text.
    return run_of("\\" + name);
  }

  MNode left() {
    MNode::Delim d;
    d.beg = read_delimiter();
    d.elems.push_back(parse_list());
    // "\middle" starts a new element. The node has a single separator, so with several the last
    // one read applies to all; one that gives no delimiter counts as "|".
    while (next_is_command("middle")) {
      ++pos_;
      d.sep = read_delimiter().value_or(U'|');
      d.elems.push_back(parse_list());
    }
    if (next_is_command("right")) {
      ++pos_;
      d.end = read_delimiter();
    } else if (next_is(K::Command)) {
      ++pos_;
    }
    return d;
  }

  MList group_char(char32_t c, bool top) {
    MNode::GroupChr g;
    g.chr = c;
    g.top = top;
    g.e = parse_argument();
    if (next_is(top ? K::Superscript : K::Subscript)) {
      ++pos_;
      MNode::Lim l;
      l.upper = top;
      l.lim = parse_argument();
      l.e = one(std::move(g));
      return one(std::move(l));
    }
    return one(std::move(g));
  }

  // A script directly after the name belongs to the name, before any operand is read. In "\sin^2
  // x" the name is sin with exponent 2 and the operand is x. A subscript on a limit name such as
  // "lim" goes below it instead.
  MList function_name(MRun r, bool limit_name) {
    MNode name = std::move(r);
    if (limit_name && next_is(K::Subscript)) {
      name = limit_below(std::move(name));
    } else if (next_is(K::Superscript) || next_is(K::Subscript)) {
      bool sup = t_[pos_].kind == K::Superscript;
      ++pos_;
      name = make_script(std::move(name), sup, read_script());
    }
    return apply_function(one(std::move(name)));
  }

  MList operatorname() {
    // The star permits a subscript to be set below the name, as for the limit functions.
    bool star = false;
    if (next_is_char(U'*')) {
      ++pos_;
      star = true;
    }
    MRun r = MRun::make(read_group_text());
    r.sty = MathSty::plain;
    MNode name = std::move(r);
    if (star && next_is(K::Subscript)) name = limit_below(std::move(name));
    return apply_function(one(std::move(name)));
  }

  // The name with the subscript that follows (at pos_) set below it.
  MNode limit_below(MNode name) {
    ++pos_;
    MNode::Lim l;
    l.lim = parse_argument();
    l.e = one(std::move(name));
    return l;
  }

  // Makes the next atom, with the scripts that follow it, the operand of a function: "\sin x^2"
  // applies sin to x^2. If no operand results, the name is returned alone; at the depth limit that
  // also happens and the rest of the input is dropped.
  MList apply_function(MList name) {
    if (depth_ + 1 > kLatexMaxDepth) {
      pos_ = t_.size();
      return name;
    }
    ++depth_;
    MList operand = parse_atom();
    while (next_is(K::Superscript) || next_is(K::Subscript)) {
      bool sup = t_[pos_].kind == K::Superscript;
      ++pos_;
      MList script = read_script();
      if (any_too_deep(operand)) {
        for (auto& n : script) operand.push_back(std::move(n));
        continue;
      }
      MNode base;
      // A script needs a single base node, so an operand that is not exactly one node is first put
      // into a Delim.
      if (operand.size() == 1) {
        base = std::move(operand[0]);
      } else {
        MNode::Delim d;
        d.elems.push_back(std::move(operand));
        base = std::move(d);
      }
      operand = one(make_script(std::move(base), sup, std::move(script)));
    }
    --depth_;
    if (operand.empty()) return name;
    MNode::Func f;
    f.name = std::move(name);
    f.e = std::move(operand);
    return one(std::move(f));
  }

  // Reads the body of an environment up to its "\end" as rows of cells, then picks the node by
  // name. "x&=1\\y&=2" gives two rows of two cells; "pmatrix" makes a matrix of them, "aligned" an
  // array with the rows "x&=1" and "y&=2". A trailing star is ignored.
  MNode parse_environment(std::string name) {
    while (!name.empty() && name.back() == '*') name.pop_back();
    std::vector<ColJc> cols;
    if (name == "array" || name == "tabular") {
      (void)parse_optional_argument();
      // Only alignment letters count; rules and other signs are passed over, so "{|c|l|}" gives
      // center and left.
      for (char ch : read_group_text()) {
        if (ch == 'c' || ch == 'C') cols.push_back(ColJc::center);
        if (ch == 'l' || ch == 'L') cols.push_back(ColJc::left);
        if (ch == 'r' || ch == 'R') cols.push_back(ColJc::right);
      }
    } else if (name == "aligned") {
      (void)parse_optional_argument();
    }
    std::vector<std::vector<MList>> rows(1);
    for (;;) {
      rows.back().push_back(parse_list());
      if (at_end()) break;
      const LatexToken& t = t_[pos_];
      if (t.kind == K::AlignTab) {
        ++pos_;
      } else if (t.kind == K::RowBreak) {
        ++pos_;
        rows.emplace_back();
      } else if (is_command(t, "end")) {
        // Any "\end" closes the environment. Its name is read to get past it and is not compared.
        ++pos_;
        (void)read_group_text();
        break;
      } else {
        ++pos_;
      }
    }
    // A row break before "\end" leaves a last row with nothing in it, which is dropped. The size
    // check keeps at least one row.
    if (rows.size() > 1) {
      const auto& last = rows.back();
      if (std::all_of(last.begin(), last.end(), [](const MList& c) { return c.empty(); })) rows.pop_back();
    }
    // This and eqarr move the rows out, so only one of them may be called, and only once.
    auto matrix = [&](std::vector<ColJc> jc) {
      MNode::Matrix m;
      m.rows = std::move(rows);
      m.col_jc = std::move(jc);
      return MNode(std::move(m));
    };
    auto eqarr = [&] {
      MNode::EqArr e;
      for (auto& row : rows) e.rows.push_back(join_row_cells(std::move(row)));
      return MNode(std::move(e));
    };
    if (name == "matrix" || name == "smallmatrix") return matrix({});
    if (name == "array" || name == "tabular") return matrix(std::move(cols));
    if (name == "pmatrix") return wrap_in_delimiters(matrix({}), U'(', U')');
    if (name == "bmatrix") return wrap_in_delimiters(matrix({}), U'[', U']');
    if (name == "Bmatrix") return wrap_in_delimiters(matrix({}), U'{', U'}');
    if (name == "vmatrix") return wrap_in_delimiters(matrix({}), U'|', U'|');
    if (name == "Vmatrix") return wrap_in_delimiters(matrix({}), 0x2016, 0x2016);
    if (name == "cases" || name == "dcases") return wrap_in_delimiters(eqarr(), U'{', std::nullopt);
    if (name == "rcases") return wrap_in_delimiters(eqarr(), std::nullopt, U'}');
    // Every other name, such as "align", "gather" or one that is unknown, becomes an equation
    // array, so the content is kept.
    return eqarr();
  }
};

}  // namespace

// Cuts the source into tokens, reading no more than kLatexMaxChars. White space means nothing in
// math but counts in text, so the lexer has to track the braces of text commands itself. "\text{a
// b} c" gives the command, the open brace, "a", one space, "b", the close brace and "c".
std::vector<LatexToken> latex_tokens(std::string_view text) {
  std::u32string in = detail::math_decode(text, kLatexMaxChars);
  std::vector<LatexToken> out;
  bool text_mode = false, pending = false;
  long text_depth = 0;
  std::size_t i = 0;
  // Clears pending with every token, so only a brace that directly follows a text command opens
  // text mode. White space outside text emits nothing, so "\text {a}" works too.
  auto emit = [&](LatexToken t) {
    pending = false;
    out.push_back(std::move(t));
  };
  while (i < in.size()) {
    char32_t c = in[i];
    if (is_space(c)) {
      while (i < in.size() && is_space(in[i])) ++i;
      // In text a stretch of white space becomes one space, and none is added after a space that
      // is already there.
      if (text_mode && !(!out.empty() && out.back().kind == K::Char && out.back().c == U' ')) emit(char_tok(U' '));
      continue;
    }
    if (c == U'\\') {
      ++i;
      // A lone backslash at the end of the input is dropped.
      if (i >= in.size()) break;
      if (in[i] == U'\\') {
        ++i;
        emit(tok(K::RowBreak));
        continue;
      }
      LatexToken t{K::Command, 0, {}};
      // A control word takes all the ASCII letters that follow; any other command is exactly one
      // character, as in "\," or "\{".
      if (detail::is_ascii_letter(in[i])) {
        while (i < in.size() && detail::is_ascii_letter(in[i])) t.name += static_cast<char>(in[i++]);
      } else {
        detail::math_append(t.name, in[i++]);
      }
      bool text_command = !text_mode && (t.name == "text" || t.name == "mbox" || t.name == "textrm" ||
                                         t.name == "textbf" || t.name == "textit" || t.name == "textnormal");
      emit(std::move(t));
      // Must come after emit, which has just reset the flag.
      pending = text_command;
      continue;
    }
    ++i;
    switch (c) {
      case U'{':
        // pending is read before emit clears it. text_depth counts only the braces inside the
        // text, so a closing brace at 0 is the one that ends text mode.
        if (pending) {
          text_mode = true;
          text_depth = 0;
        } else if (text_mode) {
          ++text_depth;
        }
        emit(tok(K::BeginGroup));
        break;
      case U'}':
        if (text_mode) {
          if (text_depth == 0) text_mode = false;
          else --text_depth;
        }
        emit(tok(K::EndGroup));
        break;
      case U'^': emit(tok(K::Superscript)); break;
      case U'_': emit(tok(K::Subscript)); break;
      case U'&': emit(tok(K::AlignTab)); break;
      case U'~': emit(char_tok(0xA0)); break;
      default: emit(char_tok(c)); break;
    }
  }
  return out;
}

// Adjacent runs are merged before the search for the number mark, which looks at the top-level
// runs only. "x\tag{1}" has "# (1)" there and is passed on as numbered; a mark inside a fraction
// would not count.
MList latex_to_math(std::string_view text) {
  LatexReader reader(latex_tokens(text), 0);
  MList result = math_merge_runs(reader.top());
  bool numbered = std::any_of(result.begin(), result.end(), [](const MNode& n) {
    // An escaped "\#" is a literal character, never the number mark.
    const auto* r = n.run();
    return r && !r->nor && !r->lit && r->text.find('#') != std::string::npos;
  });
  return detail::math_numbered_or_plain(std::move(result), numbered);
}

// ---------------------------------------------------------------------------
// Writing.

namespace {

bool is_integral(char32_t c) { return (c >= 0x222B && c <= 0x2233) || c == 0x2A0C; }

// Characters without an entry, including 0x20D7 itself, come out as "vec".
std::string_view accent_name(char32_t c) {
  switch (c) {
    case 0x0300: return "grave";
    case 0x0301: return "acute";
    case 0x0302: return "hat";
    case 0x0303: return "tilde";
    case 0x0305:
    case 0x00AF: return "bar";
    case 0x0306: return "breve";
    case 0x0307: return "dot";
    case 0x0308: return "ddot";
    case 0x030C: return "check";
    case 0x20D6: return "overleftarrow";
    case 0x20DB: return "dddot";
    case 0x20E1: return "overleftrightarrow";
    default: return "vec";
  }
}

// The bracket and parenthesis characters decide the command by themselves. For all others the side
// decides, which gives a brace above or below.
std::string_view group_command(const MNode::GroupChr& g) {
  switch (g.chr) {
    case 0x23B4: return "\\overbracket";
    case 0x23B5: return "\\underbracket";
    case 0x23DC: return "\\overparen";
    case 0x23DD: return "\\underparen";
    default: return g.top ? "\\overbrace" : "\\underbrace";
  }
}

// Appends to the caller's string, which must outlive the writer. std::visit picks the overload for
// the node type, so a new node type needs a write overload to compile. group and inline_list are
// where the depth grows and is checked.
class LatexWriter {
public:
  explicit LatexWriter(std::string& out) : out_(out) {}

  void nodes(const MList& l, int depth) {
    for (const auto& n : l) node(n, depth);
  }

  void node(const MNode& n, int depth) {
    std::visit([&](const auto& x) { write(x, depth); }, n.v);
  }

private:
  std::string& out_;

  void group(const MList& l, int depth) {
    out_ += '{';
    // Past the limit the contents are left out but the braces still appear, so the output stays
    // balanced and each command keeps its number of arguments.
    if (depth <= kLatexMaxDepth) nodes(l, depth + 1);
    out_ += '}';
  }
  // For places that have their own boundaries, such as a matrix cell or the brackets of a root's
  // degree, and need no braces.
  void inline_list(const MList& l, int depth) {
    if (depth <= kLatexMaxDepth) nodes(l, depth + 1);
  }

  void write(const MRun& r, int) { run(r); }

  // Writes a run with its formatting as one wrapping command. Normal text takes precedence over
  // the script, and the script over the style. An italic roman run has no wrapper.
  void run(const MRun& r) {
    std::string_view prefix;
    if (r.nor) {
      prefix = "\\text{";
    } else {
      switch (r.scr) {
        case MathScr::script: prefix = "\\mathcal{"; break;
        case MathScr::fraktur: prefix = "\\mathfrak{"; break;
        case MathScr::doubleStruck: prefix = "\\mathbb{"; break;
        case MathScr::sansSerif: prefix = "\\mathsf{"; break;
        case MathScr::monospace: prefix = "\\mathtt{"; break;
        case MathScr::roman:
          if (r.sty == MathSty::bold) prefix = "\\mathbf{";
          else if (r.sty == MathSty::boldItalic) prefix = "\\boldsymbol{";
          else if (r.sty == MathSty::plain) {
            std::u32string cs = detail::math_decode(r.text);
            // Upright style matters only if the run has letters: "ab" becomes "\mathrm{ab}", while
            // "12" stays bare.
            bool letter = std::any_of(cs.begin(), cs.end(), [](char32_t c) {
              return detail::is_ascii_letter(c) || (c >= 0xAA && detail::is_alphabetic(c));
            });
            if (letter) prefix = "\\mathrm{";
            // A plain run that is exactly a function name becomes the command. The space keeps a
            // following letter from joining the control word, and the return skips the wrapper and
            // the character loop.
            if (math_is_function_name(std::string_view(r.text))) {
              out_ += '\\';
              out_ += r.text;
              out_ += ' ';
              return;
            }
          }
          break;
      }
    }
    out_ += prefix;
    bool text = r.nor;
    for (std::size_t i = 0; i < r.text.size();) {
      auto m = detail::math_char_at(r.text, i);
      i += m.len;
      char32_t c = m.c;
      if (text) {
        // "~" is escaped here because a bare one reads as a no-break space.
        if (c < 0x80 && std::string_view("#$%&_{}~").find(static_cast<char>(c)) != std::string_view::npos) {
          out_ += '\\';
          out_ += static_cast<char>(c);
        } else if (c == U'\\') {
          // Spaces count in text, so the control word is ended by empty braces. In the math branch
          // below a space can do this, as the tokenizer drops it.
          out_ += "\\backslash{}";
        } else {
          detail::math_append(out_, c);
        }
        continue;
      }
      if (c < 0x80 && std::string_view("#$%&_{}").find(static_cast<char>(c)) != std::string_view::npos) {
        out_ += '\\';
        out_ += static_cast<char>(c);
      } else if (c == U'\\') {
        out_ += "\\backslash ";
      } else if (c == 0x2212) {
        out_ += '-';
      } else if (c == U'~') {
        // "~" would be a space and "^" a superscript: the characters as
        // themselves.
        out_ += "\\sim ";
      } else if (c == U'^') {
        out_ += "\\hat{}";
      } else if (c < 0x80) {
        out_ += static_cast<char>(c);
      } else {
        auto name = math_keyword_for_char(c);
        // Keywords that are not written as commands. "\sqrt", for one, would read back as a root
        // that takes the next argument, so these characters are written as themselves.
        static constexpr std::string_view kKeep[] = {"of", "box", "sqrt", "rect", "above", "below", "matrix"};
        if (name && std::find(std::begin(kKeep), std::end(kKeep), *name) == std::end(kKeep)) {
          out_ += '\\';
          out_ += *name;
          out_ += ' ';
        } else {
          detail::math_append(out_, c);
        }
      }
    }
    if (!prefix.empty()) out_ += '}';
  }

  void write(const MNode::Frac& f, int d) {
    switch (f.kind) {
      case FracKind::bar:
        out_ += "\\frac";
        group(f.num, d);
        group(f.den, d);
        break;
      case FracKind::noBar:
        out_ += "\\genfrac{}{}{0pt}{}";
        group(f.num, d);
        group(f.den, d);
        break;
      // The other kinds are written on one line with a slash: 1 over 2 gives "{1}/{2}".
      default:
        group(f.num, d);
        out_ += '/';
        group(f.den, d);
        break;
    }
  }

  void write(const MNode::Script& s, int d) {
    if (s.kind == ScriptKind::pre) {
      // LaTeX attaches scripts to what precedes them, so an empty group carries them and the base
      // follows.
      out_ += "{}_";
      group(s.sub, d);
      out_ += '^';
      group(s.sup, d);
      group(s.base, d);
      return;
    }
    group(s.base, d);
    // Prescripts are dealt with above, so "not sup" means there is a subscript and "not sub" a
    // superscript. For subSup both are written, as in "{x}_{1}^{2}".
    if (s.kind != ScriptKind::sup) {
      out_ += '_';
      group(s.sub, d);
    }
    if (s.kind != ScriptKind::sub) {
      out_ += '^';
      group(s.sup, d);
    }
  }

  void write(const MNode::Rad& r, int d) {
    out_ += "\\sqrt";
    if (!r.deg_hide && !r.deg.empty()) {
      out_ += '[';
      inline_list(r.deg, d);
      out_ += ']';
    }
    group(r.e, d);
  }

  // Writes the operator, its limit placement, the visible limits and the operand in braces. A
  // limit that is hidden or empty is left out, so a bare sum over x has no stray "_{}" or "^{}".
  void write(const MNode::Nary& n, int d) {
    if (auto name = math_keyword_for_char(n.chr)) {
      out_ += '\\';
      out_ += *name;
    } else {
      detail::math_append(out_, n.chr);
    }
    // "\nolimits" is left out for integrals, because LaTeX sets their limits at the side by
    // default.
    if (n.lim_loc == LimLoc::undOvr) out_ += "\\limits";
    else if (n.lim_loc == LimLoc::subSup && !is_integral(n.chr)) out_ += "\\nolimits";
    if (!n.sub_hide && !n.sub.empty()) {
      out_ += '_';
      group(n.sub, d);
    }
    if (!n.sup_hide && !n.sup.empty()) {
      out_ += '^';
      group(n.sup, d);
    }
    out_ += ' ';
    group(n.e, d);
  }

  // A delimiter after "\left", "\middle" or "\right": a letter gets a
  // space before it, or it would read back as part of the control word.
  void delimiter(std::optional<char32_t> c) {
    std::string t = latex_delimiter_text(c);
    if (detail::is_ascii_letter(static_cast<unsigned char>(t[0]))) out_ += ' ';
    out_ += t;
  }

  // "\left" and "\right" must come in pairs, so an absent delimiter is written as "." rather than
  // omitted. Every element after the first is preceded by "\middle" and the separator, or "|" if
  // there is none.
  void write(const MNode::Delim& x, int d) {
    out_ += "\\left";
    delimiter(x.beg);
    for (std::size_t i = 0; i < x.elems.size(); ++i) {
      if (i) {
        out_ += "\\middle";
        if (x.sep) delimiter(x.sep);
        else out_ += '|';
      }
      inline_list(x.elems[i], d);
    }
    out_ += "\\right";
    delimiter(x.end);
  }

  void write(const MNode::Func& f, int d) {
    // A scripted function name ("\sin^{2}") is written without braces
    // around the name, so that it reads back as a scripted function name.
    if (f.name.size() == 1 && d <= kLatexMaxDepth) {
      if (const auto* s = f.name[0].as<MNode::Script>(); s && s->kind != ScriptKind::pre && s->base.size() == 1) {
        if (const auto* r = s->base[0].run();
            r && r->sty == MathSty::plain && !r->nor && r->scr == MathScr::roman &&
            math_is_function_name(std::string_view(r->text))) {
          run(*r);
          if (s->kind != ScriptKind::sup) {
            out_ += '_';
            // The name list is not written through inline_list here, so the level it would have
            // added is added by hand. The depth test at the top stands in for its check in the
            // same way.
            group(s->sub, d + 1);
          }
          if (s->kind != ScriptKind::sub) {
            out_ += '^';
            group(s->sup, d + 1);
          }
          group(f.e, d);
          return;
        }
      }
    }
    inline_list(f.name, d);
    group(f.e, d);
  }

  void write(const MNode::Lim& l, int d) {
    if (l.e.size() == 1) {
      if (const auto* g = l.e[0].as<MNode::GroupChr>()) {
        out_ += group_command(*g);
        // The brace group is itself one level inside the Lim, hence d + 1 for its contents.
        group(g->e, d + 1);
        out_ += l.upper ? '^' : '_';
        group(l.lim, d);
        return;
      }
      if (const auto* r = l.e[0].run();
          r && !l.upper && r->sty == MathSty::plain && math_is_function_name(std::string_view(r->text))) {
        run(*r);
        out_ += '_';
        group(l.lim, d);
        return;
      }
    }
    out_ += l.upper ? "\\overset" : "\\underset";
    group(l.lim, d);
    group(l.e, d);
  }

  void write(const MNode::Acc& a, int d) {
    out_ += '\\';
    out_ += accent_name(a.chr);
    group(a.e, d);
  }
  void write(const MNode::Bar& b, int d) {
    out_ += b.top ? "\\overline" : "\\underline";
    group(b.e, d);
  }
  void write(const MNode::BorderBox& b, int d) {
    out_ += "\\boxed";
    group(b.e, d);
  }
  // A Boxed node has no visible sign of its own in LaTeX output; braces keep its contents
  // together.
  void write(const MNode::Boxed& b, int d) { group(b.e, d); }
  void write(const MNode::GroupChr& g, int d) {
    out_ += group_command(g);
    group(g.e, d);
  }
  void write(const MNode::Phant& p, int d) {
    out_ += "\\phantom";
    group(p.e, d);
  }

  void write(const MNode::EqArr& e, int d) {
    // One row with a number mark is a numbered equation, not an alignment, and is written without
    // an environment around it.
    if (e.rows.size() == 1) {
      bool numbered = std::any_of(e.rows[0].begin(), e.rows[0].end(), [](const MNode& n) {
        const auto* r = n.run();
        return r && !r->nor && !r->lit && r->text.find('#') != std::string::npos;
      });
      if (numbered) {
        inline_list(e.rows[0], d);
        return;
      }
    }
    out_ += "\\begin{aligned}";
    for (std::size_t i = 0; i < e.rows.size(); ++i) {
      if (i) out_ += "\\\\";
      // Beyond the depth limit the rows are empty, but their breaks are still written.
      if (d > kLatexMaxDepth) continue;
      for (const auto& n : e.rows[i]) {
        const auto* r = n.run();
        // A literal run and any structure go through node, where an "&" is escaped. In all other
        // runs "&" is the alignment mark and has to be written bare.
        if (!r || r->lit) {
          node(n, d + 1);
          continue;
        }
        std::size_t start = 0;
        for (;;) {
          std::size_t amp = r->text.find('&', start);
          // Each piece is a copy of the run with its formatting, since a braced command cannot
          // extend over an alignment tab: a bold "a&b" gives "\mathbf{a}&\mathbf{b}".
          MRun segment = *r;
          segment.text = r->text.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
          run(segment);
          if (amp == std::string::npos) break;
          out_ += '&';
          start = amp + 1;
        }
      }
    }
    out_ += "\\end{aligned}";
  }

  // The brackets of a matrix are a Delim around it, so what was read as "pmatrix" comes out as
  // "\left(\begin{matrix}a&b\end{matrix}\right)".
  void write(const MNode::Matrix& m, int d) {
    out_ += "\\begin{matrix}";
    for (std::size_t i = 0; i < m.rows.size(); ++i) {
      if (i) out_ += "\\\\";
      for (std::size_t j = 0; j < m.rows[i].size(); ++j) {
        if (j) out_ += '&';
        inline_list(m.rows[i][j], d);
      }
    }
    out_ += "\\end{matrix}";
  }
};

}  // namespace

// The counterpart of read_delimiter: braces are escaped, 0x2016 becomes "\|", and a command name
// gets a space after it so that following letters stay separate.
std::string latex_delimiter_text(std::optional<char32_t> c) {
  if (!c) return ".";
  if (*c == U'{') return "\\{";
  if (*c == U'}') return "\\}";
  if (*c == 0x2016) return "\\|";
  std::string out;
  if (*c < 0x80) {
    out += static_cast<char>(*c);
    return out;
  }
  if (auto name = math_keyword_for_char(*c)) {
    out = "\\";
    out += *name;
    out += ' ';
    return out;
  }
  detail::math_append(out, *c);
  return out;
}

// Commands end in a space, which is useless at the end of the result and is trimmed: a plain "sin"
// alone is written as "\sin " and returned as "\sin".
std::string math_to_latex(const MList& list) {
  std::string out;
  LatexWriter w(out);
  for (const auto& n : list) w.node(n, 1);
  auto b = out.find_first_not_of(" \t\n\r");
  if (b == std::string::npos) return {};
  auto e = out.find_last_not_of(" \t\n\r");
  return out.substr(b, e - b + 1);
}

}  // namespace tavix::word

// --- LaTeX math and the linear format, converted as text ---

namespace tavix::word {

namespace {

struct LxSymbolCommand {
  char32_t c;
  std::string_view name;
};

// In table order: the first pair wins in both directions.
constexpr LxSymbolCommand kSymbolCommands[] = {
    {0x3B1, "alpha"},     {0x3B2, "beta"},      {0x3B3, "gamma"},    {0x3B4, "delta"},     {0x3F5, "epsilon"},
    {0x3B5, "varepsilon"}, {0x3B6, "zeta"},     {0x3B7, "eta"},      {0x3B8, "theta"},     {0x3D1, "vartheta"},
    {0x3B9, "iota"},      {0x3BA, "kappa"},     {0x3BB, "lambda"},   {0x3BC, "mu"},        {0x3BD, "nu"},
    {0x3BE, "xi"},        {0x3C0, "pi"},        {0x3D6, "varpi"},    {0x3C1, "rho"},       {0x3F1, "varrho"},
    {0x3C3, "sigma"},     {0x3C2, "varsigma"},  {0x3C4, "tau"},      {0x3C5, "upsilon"},   {0x3D5, "phi"},
    {0x3C6, "varphi"},    {0x3C7, "chi"},       {0x3C8, "psi"},      {0x3C9, "omega"},     {0x393, "Gamma"},
    {0x394, "Delta"},     {0x398, "Theta"},     {0x39B, "Lambda"},   {0x39E, "Xi"},        {0x3A0, "Pi"},
    {0x3A3, "Sigma"},     {0x3A5, "Upsilon"},   {0x3A6, "Phi"},      {0x3A8, "Psi"},       {0x3A9, "Omega"},
    {0xB1, "pm"},         {0x2213, "mp"},       {0xD7, "times"},     {0xF7, "div"},        {0x22C5, "cdot"},
    {0xB7, "cdot"},       {0x2218, "circ"},     {0x2217, "ast"},     {0x2264, "leq"},      {0x2265, "geq"},
    {0x2260, "neq"},      {0x2248, "approx"},   {0x2261, "equiv"},   {0x223C, "sim"},      {0x2243, "simeq"},
    {0x2245, "cong"},     {0x221D, "propto"},   {0x226A, "ll"},      {0x226B, "gg"},       {0x2208, "in"},
    {0x2209, "notin"},    {0x220B, "ni"},       {0x2282, "subset"},  {0x2283, "supset"},   {0x2286, "subseteq"},
    {0x2287, "supseteq"}, {0x222A, "cup"},      {0x2229, "cap"},     {0x2216, "setminus"}, {0x2205, "emptyset"},
    {0x2200, "forall"},   {0x2203, "exists"},   {0xAC, "neg"},       {0x2227, "wedge"},    {0x2228, "vee"},
    {0x2295, "oplus"},    {0x2297, "otimes"},   {0x2192, "to"},      {0x2190, "leftarrow"}, {0x2194, "leftrightarrow"},
    {0x21D2, "Rightarrow"}, {0x21D0, "Leftarrow"}, {0x21D4, "Leftrightarrow"}, {0x21A6, "mapsto"}, {0x2191, "uparrow"},
    {0x2193, "downarrow"}, {0x2211, "sum"},     {0x220F, "prod"},    {0x2210, "coprod"},   {0x222B, "int"},
    {0x222C, "iint"},     {0x222D, "iiint"},    {0x222E, "oint"},    {0x22C3, "bigcup"},   {0x22C2, "bigcap"},
    {0x221E, "infty"},    {0x2202, "partial"},  {0x2207, "nabla"},   {0x210F, "hbar"},     {0x2113, "ell"},
    {0x2135, "aleph"},    {0x211C, "Re"},       {0x2111, "Im"},      {0x2220, "angle"},    {0x22A5, "perp"},
    {0x2225, "parallel"}, {0x2032, "prime"},    {0x2026, "ldots"},   {0x22EF, "cdots"},    {0x22EE, "vdots"},
    {0x22F1, "ddots"},    {0x27E8, "langle"},   {0x27E9, "rangle"},  {0x230A, "lfloor"},   {0x230B, "rfloor"},
    {0x2308, "lceil"},    {0x2309, "rceil"},    {0xB0, "circ"},
};

// Extra names for reading only. latex_command_for_symbol does not look here, so 0x2264 may be read
// from "\le" but is given the name "leq".
constexpr LxSymbolCommand kSymbolAliases[] = {
    {0x2264, "le"},   {0x2265, "ge"},      {0x2260, "ne"},         {0x2192, "rightarrow"}, {0x2190, "gets"},
    {0x2227, "land"}, {0x2228, "lor"},     {0xAC, "lnot"},         {0x2026, "dots"},       {0x2026, "dotsc"},
    {0x22EF, "dotsb"}, {0x2205, "varnothing"}, {0x21D2, "implies"}, {0x21D4, "iff"},        {0xB0, "degree"},
    {U'{', "lbrace"}, {U'}', "rbrace"},    {U'|', "vert"},         {U'|', "mid"},          {0x2016, "Vert"},
    {U'|', "lvert"},  {U'|', "rvert"},
};

// Serves is_latex_math_function alone. The reader and writer above ask math_is_function_name, so a
// name added here does not change them.
constexpr std::string_view kLatexFunctions[] = {
    "sin", "cos", "tan", "cot",    "sec",    "csc", "arcsin", "arccos", "arctan", "sinh", "cosh",
    "tanh", "coth", "log", "ln",   "lg",     "exp", "lim",    "liminf", "limsup", "min",  "max",
    "sup", "inf", "det", "dim",    "gcd",    "deg", "arg",    "ker",    "Pr",     "hom",
};

bool lx_is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool lx_one_of(std::string_view name, std::span<const std::string_view> list) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// The result has one entry per character: at an opening bracket the index of its partner,
// elsewhere nothing. In "(a(b))" entry 0 holds 5 and entry 2 holds 4. Unmatched brackets of either
// kind leave no entry, and backslashes are not treated as escapes.
std::vector<std::optional<std::size_t>> match_latex_brackets(std::u32string_view chars, char32_t open, char32_t close) {
  std::vector<std::optional<std::size_t>> table(chars.size());
  std::vector<std::size_t> stack;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == open) {
      stack.push_back(i);
    } else if (chars[i] == close && !stack.empty()) {
      table[stack.back()] = i;
      stack.pop_back();
    }
  }
  return table;
}

// The main table is searched before the aliases, and its order settles shared names: "circ" gives
// 0x2218, not 0xB0, which is reached through "degree".
std::optional<char32_t> latex_symbol_for_command(std::string_view name) {
  for (const LxSymbolCommand& s : kSymbolCommands)
    if (s.name == name) return s.c;
  for (const LxSymbolCommand& s : kSymbolAliases)
    if (s.name == name) return s.c;
  return std::nullopt;
}

// A linear search in table order; 0x22C5 and 0xB7 both answer "cdot".
std::optional<std::string_view> latex_command_for_symbol(char32_t c) {
  for (const LxSymbolCommand& s : kSymbolCommands)
    if (s.c == c) return s.name;
  return std::nullopt;
}

bool is_latex_math_function(std::string_view name) { return lx_one_of(name, kLatexFunctions); }

std::string strip_latex_math_specials(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto m = detail::math_char_at(text, i);
    i += m.len;
    const char32_t c = m.c;
    if (c == U'#' || c == U'$' || c == U'%' || c == U'&' || c == U'\\' || c == U'{' || c == U'}' || lx_is_control(c)) continue;
    // Compares with the output, not the input, so carets that become neighbours once a special is
    // removed also shrink to one: "x^{^2" gives "x^2".
    if (c == U'^' && out.ends_with('^')) continue;
    detail::math_append(out, c);
  }
  return out;
}

std::string latex_math_from_linear(std::string_view text) {
  // Control characters have no place in a LaTeX source.
  std::string kept;
  for (std::size_t i = 0; i < text.size();) {
    const auto m = detail::math_char_at(text, i);
    // Tabs and line feeds count as control characters too and leave no space behind.
    if (!lx_is_control(m.c)) kept.append(text, i, m.len);
    i += m.len;
  }
  return math_to_latex(math_parse_linear(kept));
}

std::string latex_math_to_linear(std::string_view source) {
  // A "%" that no backslash escapes begins a comment: the rest of its line,
  // the line feed included, is not part of the source.
  std::string text;
  text.reserve(source.size());
  for (std::size_t i = 0; i < source.size(); ++i) {
    // An escape is copied as a pair, so "\%" does not start a comment. In "\\%" the first two
    // characters are a row break and the "%" after them does start one.
    if (source[i] == '\\' && i + 1 < source.size()) {
      text.append(source, i, 2);
      ++i;
    } else if (source[i] == '%') {
      const std::size_t lf = source.find('\n', i);
      if (lf == std::string_view::npos) break;
      // The loop's own increment then steps over the line feed: "a%note", a line feed and "b" give
      // "ab". A comment with no line feed after it runs to the end of the source.
      i = lf;
    } else {
      text += source[i];
    }
  }
  return math_to_linear(latex_to_math(text));
}

}  // namespace tavix::word
