/*
 * Turns linear equation text such as "a/b" or "x_1^2" into a tree of MNode lists, and writes such
 * trees back as text. math_parse_linear_within decodes the text, runs LinearParser over it, cleans
 * up and merges the runs, then looks for "#" at the top level. The parser is recursive: expression
 * reads up to a terminator, atom reads one construct, operand and argument read what a script,
 * fraction or root applies to. A shared step counter and a depth limit bound the work.
 * LinearWriter walks the tree and adds brackets, separators and spaces that the parser relies on
 * to group the text, so a change of notation concerns both halves.
 */
#include "word/doc/math_linear.h"
#include "word/doc/detail/math_linear_within.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "word/doc/detail/math_build.h"
#include "word/doc/detail/math_char_class.h"
#include "word/doc/detail/math_text.h"
#include "word/doc/math_symbols.h"

namespace tavix::word {

using detail::is_alphabetic;
using detail::is_ascii_letter;
using detail::is_numeric;

namespace {

// Both ends are inclusive. The table below must also stay free of overlaps, because
// is_linear_operator tests a single range.
struct Range {
  char32_t lo, hi;
};

// Sorted, so a binary search finds a character.
constexpr Range kOperators[] = {
    {0x20, 0x20},     {0x23, 0x23},     {0x26, 0x26},     {0x29, 0x2D},     {0x2F, 0x2F},     {0x3A, 0x3E},
    {0x40, 0x40},     {0x5D, 0x5D},     {0x7D, 0x7D},     {0xA6, 0xA6},     {0xB1, 0xB1},     {0xB7, 0xB7},
    {0xD7, 0xD7},     {0xF7, 0xF7},     {0x2044, 0x2044}, {0x2061, 0x2061}, {0x2190, 0x2199}, {0x219C, 0x219E},
    {0x21A0, 0x21A0}, {0x21A2, 0x21A3}, {0x21A6, 0x21A6}, {0x21A9, 0x21AD}, {0x21B0, 0x21B1}, {0x21B6, 0x21B7},
    {0x21BA, 0x21C4}, {0x21C6, 0x21CC}, {0x21D0, 0x21D5}, {0x21DA, 0x21DB}, {0x21DD, 0x21DD}, {0x2208, 0x2209},
    {0x220B, 0x220C}, {0x2212, 0x2219}, {0x221D, 0x221D}, {0x2223, 0x222A}, {0x2234, 0x2238}, {0x223A, 0x223C},
    {0x2240, 0x2241}, {0x2243, 0x2245}, {0x2247, 0x2249}, {0x224D, 0x2257}, {0x2259, 0x225A}, {0x225C, 0x2262},
    {0x2264, 0x226B}, {0x226D, 0x2273}, {0x2276, 0x2277}, {0x227A, 0x227D}, {0x2280, 0x228B}, {0x228E, 0x229B},
    {0x229E, 0x22A3}, {0x22A5, 0x22A5}, {0x22A8, 0x22AA}, {0x22AC, 0x22AF}, {0x22B2, 0x22B5}, {0x22B8, 0x22B8},
    {0x22BB, 0x22BD}, {0x22C4, 0x22C6}, {0x22C8, 0x22CC}, {0x22CE, 0x22D3}, {0x22D8, 0x22D9}, {0x22E0, 0x22E3},
    {0x22E6, 0x22ED}, {0x2309, 0x2309}, {0x230B, 0x230B}, {0x2502, 0x2502}, {0x2524, 0x2524}, {0x2592, 0x2592},
    {0x27E7, 0x27E7}, {0x27E9, 0x27E9}, {0x27F5, 0x27FA}, {0x27FC, 0x27FC}, {0x2A3F, 0x2A3F}, {0x2A7D, 0x2A7E},
    {0x3009, 0x3009}, {0x3017, 0x3017},
};

// "┤" is here but not in kOpeningClosers: it ends an expression like a bracket, yet its opener "├"
// is handled apart from kOpening.
constexpr std::u32string_view kClosing = U")]}\u2309\u230B\u2524\u27E7\u27E9\u3009\u3017";
// Paired by index with kOpeningClosers: the closer of kOpening[i] is kOpeningClosers[i]. An entry
// added to one string needs its partner at the same place in the other.
constexpr std::u32string_view kOpening = U"([{\u2308\u230A\u27E6\u27E8\u3008\u3016";
constexpr std::u32string_view kOpeningClosers = U")]}\u2309\u230B\u27E7\u27E9\u3009\u3017";
// The characters that bar_group takes as a visible delimiter when they stand first or last between
// "├" and "┤".
constexpr std::u32string_view kBarGroupDelims = U"()[]{}\u2308\u2309\u230A\u230B\u27E6\u27E7\u27E8\u27E9|\u2016";
constexpr std::u32string_view kGroupChars = U"\u23B4\u23B5\u23DC\u23DD\u23DE\u23DF";

constexpr char32_t kSpace = U' ';
constexpr char32_t kBar = 0x2502;        // │ element separator
// Ends the scripts of a prescript, an n-ary operator or a function name, so that what follows is
// read as the operand and not as more script.
constexpr char32_t kArgSep = 0x2592;     // ▒
constexpr char32_t kFuncApply = 0x2061;
constexpr char32_t kBelow = 0x252C;      // ┬
constexpr char32_t kAbove = 0x2534;      // ┴
constexpr char32_t kBarOpen = 0x251C;    // ├
constexpr char32_t kBarClose = 0x2524;   // ┤
// Stands for an empty slot; cleanup drops runs made of nothing else.
constexpr char32_t kPlaceholder = 0x2B1A;
constexpr char32_t kBeginGroup = 0x3016;  // 〖
constexpr char32_t kEndGroup = 0x3017;    // 〗

bool has(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

bool is_closing(char32_t c) { return has(kClosing, c); }
std::optional<char32_t> closer_of(char32_t open) {
  auto i = kOpening.find(open);
  if (i == std::u32string_view::npos) return std::nullopt;
  return kOpeningClosers[i];
}
std::optional<FracKind> fraction_kind(char32_t c) {
  switch (c) {
    case U'/': return FracKind::bar;
    case 0x2044: return FracKind::skewed;
    case 0x2215: return FracKind::linear;
    case 0xA6: return FracKind::noBar;
    default: return std::nullopt;
  }
}
bool is_radical(char32_t c) { return c >= 0x221A && c <= 0x221C; }
bool is_accent(char32_t c) { return (c >= 0x300 && c <= 0x36F) || (c >= 0x20D0 && c <= 0x20FF); }
bool is_group_char(char32_t c) { return has(kGroupChars, c); }
bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
// Each of these is also a linear operator, so a sign followed by another sign fails the "next is
// no operator" test in operand and argument, and is not read as a signed value.
bool is_sign(char32_t c) { return c == U'+' || c == U'-' || c == 0xB1 || c == 0x2212 || c == 0x2213; }

MNode char_run(char32_t c) {
  std::string s;
  detail::math_append(s, c);
  return MRun::make(std::move(s));
}

// True for an empty text as well. A space counts as an operator, so " " ends a numerator and makes
// a following script a prescript.
bool all_operators(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    auto m = detail::math_char_at(text, i);
    if (!is_linear_operator(m.c)) return false;
    i += m.len;
  }
  return true;
}

bool any_too_deep(const MList& list) {
  for (const auto& n : list)
    if (math_node_too_deep(n)) return true;
  return false;
}

MList one(MNode n) { return detail::math_one(std::move(n)); }

MNode attach_script(std::optional<MNode> base, bool sup, MList operand) {
  return detail::math_attach_script(std::move(base), sup, std::move(operand), false);
}

// Splits at runs that are exactly "@" (new row) or, for a matrix, "&" (new cell), so it needs the
// parser's one-character runs before they are merged. "a&b@c" gives the matrix rows {a, b} and
// {c}; rows may differ in length. An equation array keeps "&" as a run within its row. Separators
// inside nested nodes are not seen, and an empty list gives one row with one empty cell.
MList rows_from_list(MList list, bool matrix) {
  std::vector<std::vector<MList>> rows(1, std::vector<MList>(1));
  for (auto& n : list) {
    if (const auto* r = n.run()) {
      if (r->text == "@") {
        rows.emplace_back(1);
        continue;
      }
      if (matrix && r->text == "&") {
        rows.back().emplace_back();
        continue;
      }
    }
    rows.back().back().push_back(std::move(n));
  }
  if (matrix) {
    MNode::Matrix m;
    m.rows = std::move(rows);
    return one(std::move(m));
  }
  MNode::EqArr e;
  for (auto& row : rows) {
    MList joined;
    for (auto& cell : row)
      for (auto& n : cell) joined.push_back(std::move(n));
    e.rows.push_back(std::move(joined));
  }
  return one(std::move(e));
}

// Drops empty runs, single spaces and placeholder-only runs, here and in the child lists. It has
// to come after parsing, which uses space runs as boundaries, and before merging, while a space is
// still a run of its own. Spaces inside longer text, as left by rest_as_text, are kept.
MList cleanup(MList list) {
  MList out;
  out.reserve(list.size());
  for (auto& n : list) {
    if (const auto* r = n.run()) {
      if (r->text.empty() || r->text == " ") continue;
      bool placeholders = true;
      for (std::size_t i = 0; i < r->text.size();) {
        auto m = detail::math_char_at(r->text, i);
        if (m.c != kPlaceholder) placeholders = false;
        i += m.len;
      }
      if (placeholders) continue;
      out.push_back(std::move(n));
    } else {
      out.push_back(math_map_child_lists(std::move(n), [](MList&& l) { return cleanup(std::move(l)); }));
    }
  }
  return out;
}

// Recursive descent over decoded code points with one cursor, pos_. The `terms` passed down are
// the characters that end the current construct; they are left unread for the caller that asked
// for them. Malformed input is not an error: what fits no construct becomes a plain run.
class LinearParser {
public:
  // `steps` is not owned and must outlive the parser. Sub-parsers get the same pointer, so
  // splitting the text into bar groups does not renew the budget.
  LinearParser(std::u32string in, int depth, std::size_t* steps, std::size_t max_steps)
      : in_(std::move(in)), depth_(depth), steps_(steps), max_steps_(max_steps) {}

  // With no terminators, expression does not stop at closing brackets, and a stray ")" becomes a
  // plain character. It comes back early only when the step budget runs out; taking one character
  // by hand then guarantees progress, and the next call returns the rest as text.
  MList parse_top() {
    MList result;
    while (pos_ < in_.size()) {
      MList e = expression({});
      for (auto& n : e) result.push_back(std::move(n));
      if (pos_ < in_.size()) result.push_back(char_run(in_[pos_++]));
    }
    return result;
  }

  // The elements of a bar group's content: expressions stopped by "│".
  MNode::Delim bar_group_content() {
    MNode::Delim d;
    // There is at least one element, so empty content gives one empty element and the back() calls
    // below are valid.
    d.elems.emplace_back();
    const std::u32string term(1, kBar);
    while (pos_ < in_.size()) {
      if (++*steps_ > max_steps_) break;
      MList e = expression(term);
      for (auto& n : e) d.elems.back().push_back(std::move(n));
      if (pos_ >= in_.size()) break;
      char32_t c = in_[pos_++];
      if (c == kBar) d.elems.emplace_back();
      else d.elems.back().push_back(char_run(c));
    }
    return d;
  }

private:
  std::u32string in_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  // Above zero while the argument of a group character is read. postfix then leaves "┬" and "┴"
  // alone, so that in "⏟(x+y)┬n" the limit goes on the whole brace group and not on "x+y".
  int group_depth_ = 0;
  std::size_t* steps_;
  std::size_t max_steps_;

  bool at_end() const { return pos_ >= in_.size(); }
  char32_t peek(std::size_t k = 0) const { return pos_ + k < in_.size() ? in_[pos_ + k] : 0; }
  // Charges one step for each turn of a loop, because a long flat input costs time without ever
  // entering a deeper function.
  bool loop_budget() {
    ++*steps_;
    return *steps_ <= max_steps_ && depth_ <= kLinearMaxDepth;
  }

  // Takes everything left, terminators included. The enclosing calls then find the end of the
  // input and unwind without further parsing.
  MList rest_as_text() {
    MList out;
    if (pos_ < in_.size()) {
      out.push_back(MRun::make(detail::math_encode(std::u32string_view(in_).substr(pos_))));
      pos_ = in_.size();
    }
    return out;
  }

  // Restores the depth on every way out of a function, early returns included.
  struct DepthGuard {
    int& d;
    explicit DepthGuard(int& depth) : d(depth) { ++d; }
    ~DepthGuard() { --d; }
  };

  // Entering a bounded function: true when it may go on.
  bool enter(bool expression_limit) {
    // A refused entry is counted too. operand and argument may enter at the depth limit itself,
    // expression only below it.
    ++*steps_;
    if (*steps_ > max_steps_) return false;
    return expression_limit ? depth_ < kLinearMaxDepth : depth_ <= kLinearMaxDepth;
  }

  // Builds a flat list from left to right. Fractions, scripts, limits and accents come after their
  // base, so they take nodes back off the end of the list and push one new node in their place.
  MList expression(std::u32string_view terms) {
    if (!enter(true)) return rest_as_text();
    DepthGuard guard(depth_);
    MList list;
    while (!at_end()) {
      if (!loop_budget()) break;
      char32_t c = peek();
      // Inside a bracket any closing character stops the list, even one of another kind, so that
      // group can leave it to the enclosing level.
      if (has(terms, c) || (!terms.empty() && is_closing(c))) break;
      if (auto kind = fraction_kind(c)) {
        ++pos_;
        // The numerator goes back to the nearest operator run: in "a+bc/d" the list is a, +, b, c,
        // so start is 2 and "bc" is put over "d". A space is an operator, so "a b/c" takes only
        // "b". An earlier fraction is not a run, so "a/b/c" nests to the left.
        std::size_t start = list.size();
        while (start > 0) {
          const MNode& n = list[start - 1];
          if (const auto* r = n.run(); r && all_operators(r->text)) break;
          --start;
        }
        // Chains such as "a/b/c/d" deepen the tree in this loop without any recursion, so depth_
        // does not notice them. The nodes themselves have to be checked before they are wrapped
        // once more.
        bool deep = false;
        for (std::size_t i = start; i < list.size(); ++i) deep = deep || math_node_too_deep(list[i]);
        if (deep) {
          list.push_back(char_run(c));
          continue;
        }
        MList num(std::make_move_iterator(list.begin() + static_cast<std::ptrdiff_t>(start)),
                  std::make_move_iterator(list.end()));
        // Removes the nodes just moved from; they must not stay in the list beside the fraction.
        list.resize(start);
        MNode::Frac f;
        f.kind = *kind;
        // Brackets that only group are dropped: "(a+b)/c" has the numerator "a+b". The denominator
        // loses its own in paren_operand.
        f.num = unwrap_paren_group(std::move(num));
        f.den = argument(terms);
        list.push_back(std::move(f));
        continue;
      }
      if (c == U'^' || c == U'_') {
        // A script with nothing, a space or an operator before it has no base on its left and
        // belongs to what follows. A run holding "#" is the exception and takes the script as its
        // base.
        bool pre = list.empty();
        if (!pre) {
          if (const auto* r = list.back().run()) {
            pre = r->text == " " || (all_operators(r->text) && r->text.find('#') == std::string::npos);
          }
        }
        if (pre) {
          MNode::Script s;
          s.kind = ScriptKind::pre;
          // Takes "^" and "_" in either order. A repeated one replaces the operand read before it.
          while (!at_end()) {
            char32_t k = peek();
            if (k == U'^' || k == U'_') {
              ++pos_;
              (k == U'^' ? s.sup : s.sub) = operand(terms);
              continue;
            }
            // The separator ends the scripts; a space does too, so that
            // "_a^b x" takes x as its base.
            if (k == kArgSep || k == kSpace) ++pos_;
            break;
          }
          s.base = argument(terms);
          list.push_back(std::move(s));
          continue;
        }
        ++pos_;
        // Read before the depth check, so that when the base is too deep the operand still follows
        // the plain "^" or "_" and no text is lost.
        MList op = operand(terms);
        if (math_node_too_deep(list.back())) {
          list.push_back(char_run(c));
          for (auto& n : op) list.push_back(std::move(n));
          continue;
        }
        // With "x_1^2" the second script arrives here with the node made for "x_1" as its base,
        // and attach_script decides how the two combine.
        MNode base = std::move(list.back());
        list.pop_back();
        list.push_back(attach_script(std::move(base), c == U'^', std::move(op)));
        continue;
      }
      if (c == kBelow || c == kAbove) {
        ++pos_;
        MList lim = operand(terms);
        if (!list.empty() && math_node_too_deep(list.back())) {
          list.push_back(char_run(c));
          for (auto& n : lim) list.push_back(std::move(n));
          continue;
        }
        MNode::Lim l;
        l.upper = c == kAbove;
        // Without a node on the left the limit keeps an empty base.
        if (!list.empty()) {
          l.e = unwrap_paren_group(one(std::move(list.back())));
          list.pop_back();
        }
        l.lim = std::move(lim);
        list.push_back(std::move(l));
        continue;
      }
      if (is_accent(c)) {
        ++pos_;
        if (!list.empty() && math_node_too_deep(list.back())) {
          list.push_back(char_run(c));
          continue;
        }
        MNode::Acc a;
        a.chr = c;
        if (!list.empty()) {
          // The mark follows its base in the text, so it applies to the last node only. "(ab)"
          // with a mark loses its brackets and is accented as a whole.
          a.e = unwrap_paren_group(one(std::move(list.back())));
          list.pop_back();
        }
        list.push_back(std::move(a));
        continue;
      }
      if (c == kSpace) {
        ++pos_;
        // Kept for now because it marks a boundary for numerators and prescripts; cleanup removes
        // it after the parse.
        list.push_back(MRun::make(" "));
        continue;
      }
      // Separators that matter were already consumed by the construct they belong to; one found
      // here is dropped.
      if (c == kFuncApply || c == kArgSep) {
        ++pos_;
        continue;
      }
      MList a = atom(terms);
      for (auto& n : a) list.push_back(std::move(n));
    }
    return list;
  }

  // Reads one construct at the cursor. Callers must make sure that input is left, since the last
  // branch takes a character without checking. Every path moves the cursor forward, which is what
  // lets the loops of expression and argument end.
  MList atom(std::u32string_view terms) {
    char32_t c = peek();
    if (auto closer = closer_of(c)) {
      ++pos_;
      return one(group(c, std::u32string(1, *closer)));
    }
    if (c == U'|' || c == 0x2016) {
      // Opening and closing bars look the same, so a bar opens a group only when the same
      // character comes again later. "|x|" is a group; a lone "|" is text.
      if (std::u32string_view(in_).substr(pos_ + 1).find(c) != std::u32string_view::npos) {
        ++pos_;
        return one(group(c, std::u32string(1, c)));
      }
      ++pos_;
      return one(char_run(c));
    }
    if (c == kBarOpen) {
      ++pos_;
      // bar_group leaves the cursor in place when there is no matching "┤", so the fallback reads
      // the same text as a group without an opening delimiter.
      if (auto d = bar_group()) return one(std::move(*d));
      return one(group(std::nullopt, U")]}\u27E9\u2309\u230B|\u2016"));
    }
    if (c == 0x2581 || c == 0xAF) {
      ++pos_;
      MNode::Bar b;
      b.top = c == 0xAF;
      b.e = argument(terms);
      return one(std::move(b));
    }
    if (c == 0x25A1) {
      ++pos_;
      MNode::Boxed b;
      b.e = argument(terms);
      return one(std::move(b));
    }
    if (c == 0x25AD) {
      ++pos_;
      MNode::BorderBox b;
      b.e = argument(terms);
      return one(std::move(b));
    }
    if (c == 0x27E1) {
      ++pos_;
      MNode::Phant p;
      p.show = false;
      p.e = argument(terms);
      return one(std::move(p));
    }
    if (c == 0x2588 || c == 0x25A0) {
      if (peek(1) == U'(') {
        pos_ += 2;
        // "@" and "&" need no care here: atom returns them as one-character runs, which is the
        // form rows_from_list splits on.
        MList body = expression(U")");
        if (peek() == U')') ++pos_;
        return rows_from_list(std::move(body), c == 0x25A0);
      }
      ++pos_;
      return one(char_run(c));
    }
    if (is_group_char(c)) {
      ++pos_;
      ++group_depth_;
      MList e = argument(terms);
      --group_depth_;
      MNode::GroupChr g;
      g.chr = c;
      g.top = c == 0x23B4 || c == 0x23DC || c == 0x23DE;
      g.e = std::move(e);
      return one(std::move(g));
    }
    if (is_radical(c)) {
      ++pos_;
      MNode::Rad r;
      if (c == 0x221B) r.deg = one(MRun::make("3"));
      if (c == 0x221C) r.deg = one(MRun::make("4"));
      MList e = argument(terms);
      // A degree is written inside the brackets, "√(n&x)", and argument returns the bracket's
      // content as a flat list. The first "&" splits it into degree "n" and radicand "x". Outside
      // brackets argument stops at "&", so "√3&x" has no degree. A degree found this way replaces
      // the 3 or 4 set above.
      auto amp = std::find_if(e.begin(), e.end(), [](const MNode& n) { return n.run() && n.run()->text == "&"; });
      if (amp != e.end()) {
        r.deg.assign(std::make_move_iterator(e.begin()), std::make_move_iterator(amp));
        r.e.assign(std::make_move_iterator(amp + 1), std::make_move_iterator(e.end()));
      } else {
        r.e = std::move(e);
      }
      r.deg_hide = r.deg.empty();
      return one(std::move(r));
    }
    if (math_is_nary_char(c)) {
      ++pos_;
      MNode::Nary n;
      n.chr = c;
      bool sub = false, sup = false;
      // Limits come in either order, and "▒" closes them: "∑_(i=1)^n▒x" gives sub "i=1", sup "n"
      // and operand "x".
      while (!at_end()) {
        char32_t k = peek();
        if (k == U'^') {
          ++pos_;
          n.sup = operand(terms);
          sup = true;
        } else if (k == U'_') {
          ++pos_;
          n.sub = operand(terms);
          sub = true;
        } else {
          if (k == kArgSep) ++pos_;
          break;
        }
      }
      // A space right after the operator or its limits means no operand; what follows the space
      // stays beside the n-ary node in the list.
      if (at_end() || peek() != kSpace) n.e = argument(terms);
      n.sub_hide = !sub;
      n.sup_hide = !sup;
      return one(std::move(n));
    }
    if (is_ascii_letter(c)) return word(terms);
    ++pos_;
    return one(char_run(c));
  }

  // Tests the whole run of letters from the cursor. If it is no function name, only its first
  // letter is taken and the next call tests the rest, so "xsin" gives "x" and then the name "sin",
  // while "sinx" falls apart into letters.
  MList word(std::u32string_view terms) {
    std::size_t end = pos_;
    while (end < in_.size() && is_ascii_letter(in_[end])) ++end;
    std::u32string_view name = std::u32string_view(in_).substr(pos_, end - pos_);
    if (!math_is_function_name(name)) {
      return one(char_run(in_[pos_++]));
    }
    MRun nr = MRun::make(detail::math_encode(name));
    nr.sty = MathSty::plain;
    bool limit_name = math_is_limit_function_name(name);
    pos_ = end;
    MNode name_node = std::move(nr);
    char32_t c = peek();
    // For names such as "lim" a "_" is a limit set under the name and not a subscript.
    if (c == U'_' && limit_name) {
      ++pos_;
      MNode::Lim l;
      l.e = one(std::move(name_node));
      l.lim = operand(terms);
      name_node = std::move(l);
    } else if ((c == kBelow || c == kAbove) && !at_end()) {
      ++pos_;
      MNode::Lim l;
      l.upper = c == kAbove;
      l.e = one(std::move(name_node));
      l.lim = operand(terms);
      name_node = std::move(l);
    } else if ((c == U'^' || c == U'_') && !at_end()) {
      ++pos_;
      // At most two scripts belong to the name itself, as in "sin^2 x", where "x" is then the
      // argument.
      name_node = attach_script(std::move(name_node), c == U'^', operand(terms));
      char32_t k = peek();
      if ((k == U'^' || k == U'_') && !at_end()) {
        ++pos_;
        name_node = attach_script(std::move(name_node), k == U'^', operand(terms));
      }
    }
    // Swallows one separator only. A second space counts as an operator below and leaves the name
    // without an argument.
    if (!at_end() && (peek() == kSpace || peek() == kArgSep || peek() == kFuncApply)) ++pos_;
    if (at_end()) return one(std::move(name_node));
    c = peek();
    // "+" and the two minus signs are let through because an argument may be signed, as in "sin
    // -x". Other operators leave the name as a plain node.
    if (has(terms, c) || is_closing(c) || (is_linear_operator(c) && c != U'+' && c != U'-' && c != 0x2212)) {
      return one(std::move(name_node));
    }
    MList arg = argument(terms);
    if (arg.empty()) return one(std::move(name_node));
    MNode::Func f;
    f.name = one(std::move(name_node));
    f.e = std::move(arg);
    return one(std::move(f));
  }

  // A group whose delimiter is "(" (or "〖"): its single element, or the
  // group itself.
  MList paren_operand(char32_t open) {
    // The brackets only mark how far the operand goes, so "(a+b)" returns the content. A group of
    // several elements, or a "(" not closed by ")", keeps its delimiter node so that nothing of
    // its form is lost.
    ++pos_;
    char32_t closer = open == U'(' ? U')' : kEndGroup;
    MNode g = group(open, std::u32string(1, closer));
    auto* d = g.as<MNode::Delim>();
    bool single = d->elems.size() == 1 && (open == kBeginGroup || d->end == U')');
    if (single) return std::move(d->elems[0]);
    return one(std::move(g));
  }

  // Reads the short form that follows "^", "_", "┬" or "┴": a bracket group, one construct, one
  // token of letters and digits, or a sign with its operand. It stops earlier than argument and
  // does not take scripts. The result is empty at the end of the input.
  MList operand(std::u32string_view terms) {
    if (!enter(false)) return rest_as_text();
    DepthGuard guard(depth_);
    if (at_end()) return {};
    char32_t c = peek();
    if (c == U'(' || c == kBeginGroup) return paren_operand(c);
    if (c == U'[' || c == U'{' || c == 0xAF || c == 0x2308 || c == 0x230A || c == 0x3008 || c == 0x27E6 ||
        c == 0x27E8 || c == 0x27E1 || math_is_nary_char(c) || is_radical(c) || c == 0x2581 || c == 0x2588 ||
        c == 0x25A0 || c == 0x25A1 || c == 0x25AD || is_group_char(c)) {
      return atom(terms);
    }
    if (is_ascii_digit(c)) {
      // A token that starts with a digit runs on through letters, so "x^2y" has the superscript
      // "2y". list in LinearWriter adds a space to prevent this. "." is accepted here but not in a
      // token that starts with a letter.
      std::size_t end = pos_;
      while (end < in_.size()) {
        char32_t k = in_[end];
        if (is_ascii_letter(k) || is_ascii_digit(k) || k == U'.' || (k >= 0xAA && is_alphabetic(k)) ||
            (k >= 0xB2 && is_numeric(k)))
          ++end;
        else
          break;
      }
      MNode r = MRun::make(detail::math_encode(std::u32string_view(in_).substr(pos_, end - pos_)));
      pos_ = end;
      return one(std::move(r));
    }
    // "x^-1" takes the sign and "1" together. Before a space or another operator the sign is an
    // operand by itself.
    if (is_sign(c) && pos_ + 1 < in_.size() && !is_linear_operator(in_[pos_ + 1])) {
      ++pos_;
      MList out = one(char_run(c));
      MList rest = operand(terms);
      for (auto& n : rest) out.push_back(std::move(n));
      return out;
    }
    if (is_ascii_letter(c) || (c >= 0xAA && is_alphabetic(c))) {
      std::size_t end = pos_;
      while (end < in_.size()) {
        char32_t k = in_[end];
        if (is_ascii_letter(k) || is_ascii_digit(k) || (k >= 0xAA && is_alphabetic(k)) ||
            (k >= 0xB2 && is_numeric(k)))
          ++end;
        else
          break;
      }
      std::u32string_view tok = std::u32string_view(in_).substr(pos_, end - pos_);
      MRun r = MRun::make(detail::math_encode(tok));
      if (math_is_function_name(tok)) r.sty = MathSty::plain;
      pos_ = end;
      return one(std::move(r));
    }
    // Nothing is consumed, so the script stays empty and the caller still sees its terminator.
    if (c == kSpace || has(terms, c) || is_closing(c)) return {};
    ++pos_;
    return one(char_run(c));
  }

  // Reads the long form used for denominators, roots, bars and function arguments. A bracket group
  // is the whole argument, so "1/(a)b" leaves "b" outside the fraction. Otherwise atoms with their
  // scripts are gathered up to an operator or terminator: "1/2x+y" has the denominator "2x".
  MList argument(std::u32string_view terms) {
    if (!enter(false)) return rest_as_text();
    DepthGuard guard(depth_);
    MList list;
    char32_t c = peek();
    if (!at_end() && (c == U'(' || c == kBeginGroup)) {
      list = paren_operand(c);
      postfix(list, true, terms);
      return list;
    }
    if (!at_end() && is_sign(c) && pos_ + 1 < in_.size() && !is_linear_operator(in_[pos_ + 1])) {
      ++pos_;
      list.push_back(char_run(c));
    }
    while (!at_end()) {
      if (!loop_budget()) break;
      char32_t k = peek();
      if (has(terms, k) || is_linear_operator(k)) break;
      MList a = atom(terms);
      if (a.empty()) break;
      for (auto& n : a) list.push_back(std::move(n));
      postfix(list, false, terms);
    }
    // Lets a lone operator be the argument, as in "√=". The excluded characters are separators and
    // closers that still mean something to a caller, and they leave the argument empty.
    if (list.empty() && !at_end()) {
      char32_t k = peek();
      static constexpr std::u32string_view kNotArgument =
          U" #&)/@]}\u00A6\u2044\u2215\u2309\u230B\u2502\u2524\u2592\u27E7\u27E9\u3009\u3017";
      if (!has(kNotArgument, k) && !has(terms, k)) {
        ++pos_;
        list.push_back(char_run(k));
      }
    }
    return list;
  }

  // Applies the scripts, accents and limits that follow. With `whole` they go on the entire list,
  // the content of a bracket whose delimiters are gone; otherwise on the last node only.
  void postfix(MList& list, bool whole, std::u32string_view terms) {
    while (!at_end()) {
      char32_t c = peek();
      bool limit = (c == kBelow || c == kAbove) && group_depth_ == 0;
      if (!(c == U'^' || c == U'_' || is_accent(c) || limit)) break;
      if (!loop_budget()) break;
      // Repeated scripts wrap the same base again in this loop, where depth_ stays the same, so
      // the depth of the nodes is checked on each turn. Too deep a base leaves the mark and its
      // operand as plain nodes.
      bool deep = whole ? any_too_deep(list) : (!list.empty() && math_node_too_deep(list.back()));
      if (deep) {
        ++pos_;
        list.push_back(char_run(c));
        if (!is_accent(c)) {
          MList op = operand(terms);
          for (auto& n : op) list.push_back(std::move(n));
        }
        continue;
      }
      std::optional<MNode> base;
      if (whole) {
        if (list.size() == 1) {
          base = std::move(list[0]);
        } else if (list.size() > 1) {
          // A base is a single node, so the nodes of "(a+b)" are held together by one delimiter
          // node.
          MNode::Delim d;
          d.elems.push_back(std::move(list));
          base = MNode(std::move(d));
        }
        list.clear();
      } else if (!list.empty()) {
        base = std::move(list.back());
        list.pop_back();
      }
      ++pos_;
      if (c == U'^' || c == U'_') {
        MList op = operand(terms);
        list.push_back(attach_script(std::move(base), c == U'^', std::move(op)));
      } else if (limit) {
        MNode::Lim l;
        l.upper = c == kAbove;
        if (base) l.e = one(std::move(*base));
        l.lim = operand(terms);
        list.push_back(std::move(l));
      } else {
        MNode::Acc a;
        a.chr = c;
        if (base) a.e = unwrap_paren_group(one(std::move(*base)));
        list.push_back(std::move(a));
      }
    }
  }

  // Expects the opening character to be consumed already. Elements are separated by "│", and the
  // result has at least one, even for "()". At the end of the input the group simply stops and no
  // closing delimiter is set.
  MNode group(std::optional<char32_t> open, std::u32string_view closers) {
    std::u32string terms(closers);
    terms += kBarClose;
    terms += kBar;
    MNode::Delim d;
    for (;;) {
      d.elems.push_back(expression(terms));
      if (at_end()) break;
      char32_t c = peek();
      if (c == kBar) {
        ++pos_;
        continue;
      }
      if (c == kBarClose) {
        ++pos_;
        break;
      }
      if (has(closers, c)) {
        ++pos_;
        // "〖" and "〗" group without being shown, so neither is stored as a delimiter.
        if (c != kEndGroup) d.end = c;
        break;
      }
      break;  // another closing bracket: left for the enclosing level
    }
    if (open && *open != kBeginGroup) d.beg = open;
    if (d.elems.size() >= 2) d.sep = U'|';
    return d;
  }

  std::optional<MNode> bar_group() {
    // Starts at level 1 for the "├" already consumed and counts nested pairs, so the match is the
    // "┤" of this group.
    std::size_t level = 1, match = pos_;
    bool found = false;
    for (; match < in_.size(); ++match) {
      if (in_[match] == kBarOpen) ++level;
      if (in_[match] == kBarClose && --level == 0) {
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
    std::u32string content = in_.substr(pos_, match - pos_);
    pos_ = match + 1;
    std::optional<char32_t> beg, end;
    // In "├[0,1)┤" the first and last characters become the delimiters "[" and ")", and "0,1" is
    // what is parsed.
    if (!content.empty() && has(kBarGroupDelims, content.front())) {
      beg = content.front();
      content.erase(0, 1);
    }
    if (!content.empty() && has(kBarGroupDelims, content.back())) {
      char32_t last = content.back();
      auto closer_at = kOpeningClosers.find(last);
      bool keep = false;
      if (closer_at != std::u32string_view::npos && is_closing(last)) {
        char32_t open = kOpening[closer_at];
        std::size_t opens = 0, closes = 0;
        for (std::size_t i = 0; i + 1 < content.size(); ++i) {
          if (content[i] == open) ++opens;
          if (content[i] == last) ++closes;
        }
        // A last bracket may belong to the content. In "├(f(x)┤" the text after the opening "(" is
        // "f(x)"; before its last ")" there is one "(" and no ")", so that ")" closes f and the
        // group has no end delimiter. In "├(f(x))┤" the counts are equal and the last ")" is the
        // delimiter.
        keep = opens > closes;
      }
      if (!keep) {
        end = last;
        content.pop_back();
      }
    }
    // A parser of its own sees only the content, so its terminators cannot reach past this "┤". It
    // continues at the next depth and on the same step counter, which keeps nested bar groups
    // within both limits.
    LinearParser sub(std::move(content), depth_ + 1, steps_, max_steps_);
    MNode::Delim d = sub.bar_group_content();
    d.beg = beg;
    d.end = end;
    if (d.elems.size() >= 2) d.sep = U'|';
    return MNode(std::move(d));
  }
};

}  // namespace

bool is_linear_operator(char32_t c) {
  // Finds the first range that starts after c; only the one before it can hold c. For "+" (0x2B)
  // that is 0x29 to 0x2D, a hit. For "." (0x2E) it is the same range, whose end is lower, so "."
  // is no operator.
  auto it = std::upper_bound(std::begin(kOperators), std::end(kOperators), c,
                             [](char32_t v, const Range& r) { return v < r.lo; });
  if (it == std::begin(kOperators)) return false;
  --it;
  return c <= it->hi;
}

// Removes one level, and only for a single element in "(" and ")" or without delimiters. "[a]",
// "(a│b)" and mixed pairs carry meaning and are returned unchanged.
MList unwrap_paren_group(MList list) {
  if (list.size() != 1) return list;
  const auto* d = list[0].as<MNode::Delim>();
  if (!d || d->elems.size() != 1) return list;
  bool parens = d->beg == U'(' && d->end == U')';
  bool none = !d->beg && !d->end;
  if (!parens && !none) return list;
  MList inner = std::move(list[0].as<MNode::Delim>()->elems[0]);
  return inner;
}

// Looks at this list only, not into nested nodes, and ignores runs flagged nor or lit.
bool math_list_has_number_mark(const MList& list) {
  for (const auto& n : list) {
    if (const auto* r = n.run(); r && !r->nor && !r->lit && r->text.find('#') != std::string::npos) return true;
  }
  return false;
}

MList math_parse_linear(std::string_view text) { return detail::math_parse_linear_within(text, kLinearMaxSteps, nullptr); }

// Parses with a caller's own step budget. `steps_used` may be null; the value stored can be above
// max_steps, because refused steps are counted as well.
MList detail::math_parse_linear_within(std::string_view text, std::size_t max_steps, std::size_t* steps_used) {
  std::size_t steps = 0;
  LinearParser p(detail::math_decode(text, kLinearMaxChars), 0, &steps, max_steps);
  // cleanup must come first: once runs are merged, a space or placeholder is no longer a run of
  // its own.
  MList result = math_merge_runs(cleanup(p.parse_top()));
  if (steps_used) *steps_used = steps;
  bool numbered = false;
  for (const auto& n : result)
    if (const auto* r = n.run(); r && r->text.find('#') != std::string::npos) numbered = true;
  return detail::math_numbered_or_plain(std::move(result), numbered);
}

// ---------------------------------------------------------------------------
// Writing.

namespace {

bool is_word_char(char32_t c) {
  return is_ascii_letter(c) || is_ascii_digit(c) || c == U'.' || (c > 0xA9 && is_alphabetic(c)) ||
         (c > 0xB1 && is_numeric(c));
}

// Steps back over UTF-8 continuation bytes (binary 10xxxxxx) to the start of the last character.
// Returns 0 for an empty string, which is no word character.
char32_t last_char(const std::string& s) {
  if (s.empty()) return 0;
  std::size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return detail::math_char_at(s, i).c;
}

// The first character of a node for the space rule, or 0 for none.
char32_t leading_char(const MNode* n) {
  // Follows the first child down in a loop instead of recursing, with a cap on the number of
  // steps. A prescript gives 0 because its text starts with "_".
  for (int guard = 0; n && guard < 4096; ++guard) {
    const MList* next = nullptr;
    if (const auto* r = n->run()) {
      return r->text.empty() ? 0 : detail::math_char_at(r->text, 0).c;
    } else if (const auto* s = n->as<MNode::Script>()) {
      if (s->kind == ScriptKind::pre) return 0;
      next = &s->base;
    } else if (const auto* f = n->as<MNode::Frac>()) {
      next = &f->num;
    } else if (const auto* fn = n->as<MNode::Func>()) {
      next = &fn->name;
    } else if (const auto* l = n->as<MNode::Lim>()) {
      next = &l->e;
    } else {
      return 0;
    }
    n = next->empty() ? nullptr : &next->front();
  }
  return 0;
}

// Appends to a string it does not own. Operands are first written by a second writer into a
// temporary string.
class LinearWriter {
public:
  explicit LinearWriter(std::string& out) : out_(out) {}

  void list(const MList& l, int depth) {
    // Past the limit the content is left out, while the brackets and signs written by the caller
    // remain.
    if (depth > kLinearMaxDepth) return;
    int d = depth + 1;
    for (std::size_t i = 0; i < l.size(); ++i) {
      const MNode& n = l[i];
      node(n, d);
      bool spaced = n.kind() == MNodeKind::lim ||
                    (n.kind() == MNodeKind::script && n.as<MNode::Script>()->kind != ScriptKind::pre);
      // Without the space, "x_1" followed by "y" would be written "x_1y" and read back with the
      // subscript "1y". When a bracket ends the script, as in "x_(ab)", the last character is no
      // word character and no space is needed.
      if (spaced && i + 1 < l.size() && is_word_char(last_char(out_)) && is_word_char(leading_char(&l[i + 1]))) {
        out_ += ' ';
      }
    }
  }

private:
  std::string& out_;

  void put(char32_t c) { detail::math_append(out_, c); }

  void operand(const MList& l, int depth) {
    std::string t;
    LinearWriter(t).list(l, depth);
    // Brackets are left out only where the operand holds together by itself: one delimiter node,
    // one character that is not a breaker, or a run of word characters. "a+b" becomes "(a+b)", and
    // an empty list becomes "()".
    bool bare = false;
    if (l.size() == 1) {
      if (l[0].kind() == MNodeKind::delim) {
        bare = true;
      } else if (const auto* r = l[0].run()) {
        std::u32string cs = detail::math_decode(r->text);
        if (cs.size() == 1) {
          static constexpr std::u32string_view kBreakers = U" +-\u2212=/^_";
          bare = !has(kBreakers, cs[0]);
        } else if (cs.size() >= 2) {
          bare = std::all_of(cs.begin(), cs.end(), is_word_char);
        }
      }
    }
    if (bare) {
      out_ += t;
    } else {
      out_ += '(';
      out_ += t;
      out_ += ')';
    }
  }

  // A script keeps its operand bare only when it is one element: one
  // character, a number or a function name. Several letters ("iπ", "ab",
  // "2x") are a product of elements and go in brackets, so that no reader
  // of the notation takes the first letter alone as the script.
  void script_operand(const MList& l, int depth) {
    if (l.size() == 1) {
      if (const auto* r = l[0].run()) {
        std::u32string cs = detail::math_decode(r->text);
        if (cs.size() >= 2) {
          bool plain = r->sty == MathSty::plain;
          bool fn = plain && math_is_function_name(std::string_view(r->text));
          // A number starts with a digit, so "2.5" stays bare while ".5" gets brackets.
          bool number = std::all_of(cs.begin(), cs.end(), [](char32_t k) {
            return is_ascii_digit(k) || k == U'.' || (k > 0xB1 && is_numeric(k));
          }) && is_ascii_digit(cs[0]);
          if (fn || (!plain && number)) {
            operand(l, depth);
          } else {
            out_ += '(';
            out_ += r->text;
            out_ += ')';
          }
          return;
        }
      }
    }
    operand(l, depth);
  }

  void delim(const MNode::Delim& d, int depth) {
    // Opening and closing characters alternate, hence the step of 2 in the loop below.
    static constexpr std::u32string_view kPairs = U"()[]{}\u2308\u2309\u230A\u230B\u27E6\u27E7\u27E8\u27E9\u3008\u3009\u3016\u3017";
    bool paired = false;
    if (d.beg && d.end) {
      for (std::size_t i = 0; i < kPairs.size(); i += 2)
        if (kPairs[i] == *d.beg && kPairs[i + 1] == *d.end) paired = true;
    }
    auto elems = [&] {
      for (std::size_t i = 0; i < d.elems.size(); ++i) {
        if (i) put(kBar);
        list(d.elems[i], depth);
      }
    };
    // Three forms: a matching pair is written as it is, a group without delimiters as "〖…〗", and a
    // mixed or one-sided pair between "├" and "┤", such as "├[0,1)┤", where bar_group picks the
    // delimiters out again.
    if (paired) {
      put(*d.beg);
      elems();
      put(*d.end);
    } else if (!d.beg && !d.end) {
      put(kBeginGroup);
      elems();
      put(kEndGroup);
    } else {
      put(kBarOpen);
      if (d.beg) put(*d.beg);
      elems();
      if (d.end) put(*d.end);
      put(kBarClose);
    }
  }

  // The visitor has no final else, so a node kind without a branch still compiles and writes
  // nothing. A new kind needs its branch here.
  void node(const MNode& n, int depth) {
    std::visit(
        [&](const auto& x) {
          using T = std::remove_cvref_t<decltype(x)>;
          if constexpr (std::is_same_v<T, MRun>) {
            out_ += x.text;
          } else if constexpr (std::is_same_v<T, MNode::Frac>) {
            operand(x.num, depth);
            switch (x.kind) {
              case FracKind::bar: put(U'/'); break;
              case FracKind::skewed: put(0x2044); break;
              case FracKind::linear: put(0x2215); break;
              case FracKind::noBar: put(0xA6); break;
            }
            operand(x.den, depth);
          } else if constexpr (std::is_same_v<T, MNode::Script>) {
            if (x.kind == ScriptKind::pre) {
              // Both scripts are written even when empty, as "()", and the separator keeps the
              // base from being read as part of the second one.
              put(U'_');
              script_operand(x.sub, depth);
              put(U'^');
              script_operand(x.sup, depth);
              put(kArgSep);
              operand(x.base, depth);
            } else {
              operand(x.base, depth);
              if (x.kind != ScriptKind::sup) {
                put(U'_');
                script_operand(x.sub, depth);
              }
              if (x.kind != ScriptKind::sub) {
                put(U'^');
                script_operand(x.sup, depth);
              }
            }
          } else if constexpr (std::is_same_v<T, MNode::Rad>) {
            // The degree form supplies its own brackets, so both parts go through list and not
            // operand. The parser splits them at the first "&".
            if (!x.deg_hide && !x.deg.empty()) {
              put(0x221A);
              put(U'(');
              list(x.deg, depth);
              put(U'&');
              list(x.e, depth);
              put(U')');
            } else {
              put(0x221A);
              operand(x.e, depth);
            }
          } else if constexpr (std::is_same_v<T, MNode::Nary>) {
            put(x.chr);
            if (!x.sub_hide && !x.sub.empty()) {
              put(U'_');
              script_operand(x.sub, depth);
            }
            if (!x.sup_hide && !x.sup.empty()) {
              put(U'^');
              script_operand(x.sup, depth);
            }
            // Written even without limits, so the operand is clearly set off from the sign and its
            // scripts.
            put(kArgSep);
            operand(x.e, depth);
          } else if constexpr (std::is_same_v<T, MNode::Delim>) {
            delim(x, depth);
          } else if constexpr (std::is_same_v<T, MNode::Func>) {
            // Written with list because operand would put a scripted name in brackets; "sin^2" has
            // to stay bare for word to recognise the name.
            list(x.name, depth);
            put(kFuncApply);
            operand(x.e, depth);
          } else if constexpr (std::is_same_v<T, MNode::Lim>) {
            operand(x.e, depth);
            put(x.upper ? kAbove : kBelow);
            script_operand(x.lim, depth);
          } else if constexpr (std::is_same_v<T, MNode::Acc>) {
            operand(x.e, depth);
            put(x.chr);
          } else if constexpr (std::is_same_v<T, MNode::Bar>) {
            put(x.top ? 0xAF : 0x2581);
            operand(x.e, depth);
          } else if constexpr (std::is_same_v<T, MNode::BorderBox>) {
            put(0x25AD);
            operand(x.e, depth);
          } else if constexpr (std::is_same_v<T, MNode::Boxed>) {
            put(0x25A1);
            operand(x.e, depth);
          } else if constexpr (std::is_same_v<T, MNode::GroupChr>) {
            // x.top is not written: the parser derives it again from the character.
            put(x.chr);
            operand(x.e, depth);
          } else if constexpr (std::is_same_v<T, MNode::EqArr>) {
            // A single row with "#" needs no "█(…)", since the parser detects a numbered equation
            // by the "#" at the top level.
            if (x.rows.size() == 1 && math_list_has_number_mark(x.rows[0])) {
              list(x.rows[0], depth);
            } else {
              put(0x2588);
              put(U'(');
              for (std::size_t i = 0; i < x.rows.size(); ++i) {
                if (i) put(U'@');
                list(x.rows[i], depth);
              }
              put(U')');
            }
          } else if constexpr (std::is_same_v<T, MNode::Matrix>) {
            put(0x25A0);
            put(U'(');
            for (std::size_t i = 0; i < x.rows.size(); ++i) {
              if (i) put(U'@');
              for (std::size_t j = 0; j < x.rows[i].size(); ++j) {
                if (j) put(U'&');
                list(x.rows[i][j], depth);
              }
            }
            put(U')');
          } else if constexpr (std::is_same_v<T, MNode::Phant>) {
            put(0x27E1);
            operand(x.e, depth);
          }
        },
        n.v);
  }
};

}  // namespace

// Appends to `out` and keeps what it already holds.
void math_write_linear(const MList& list, std::string& out) { LinearWriter(out).list(list, 0); }

std::string math_to_linear(const MList& list) {
  std::string out;
  math_write_linear(list, out);
  return out;
}

}  // namespace tavix::word
