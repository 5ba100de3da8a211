// Equation layout of arbitrary equations, and field evaluation of arbitrary
// instructions.
//
// The first byte picks the mode: bit 0 display, bit 1 LaTeX instead of the
// linear format, bit 2 a tree built straight from the bytes (any node kind,
// any character, nesting past the layout's limits), bit 3 the text is a
// field instruction instead. The next four bytes are the available width
// (f32, any value). Every layout must have finite, non-negative metrics,
// finite item and caret coordinates, and caret queries that answer with
// stops of the layout.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/doc/math.h"
#include "word/doc/math_latex.h"
#include "word/doc/math_linear.h"
#include "word/layout/fields.h"
#include "word/layout/math_layout.h"

using namespace tavix;
using namespace tavix::word;
using namespace tavix::word::layout;

namespace {

// A read cursor over the input that doesn't own the bytes. Reading past the end yields 0 and
// leaves `i` alone, so the builders below need no length checks.
struct Bytes {
  const std::uint8_t* p;
  std::size_t n;
  std::size_t i = 0;
  std::uint8_t next() { return i < n ? p[i++] : 0; }
  bool done() const { return i >= n; }
};

MList tree(Bytes& b, int depth);

// One byte gives one character. Values below 16 index the table, whose last entry is U+0000; the
// rest are multiplied by 97, so 16 gives 1552 and 255 gives 24735, which stays below the surrogate
// range.
char32_t chr(Bytes& b) {
  static constexpr char32_t table[] = {'(', ')', '[', '|', 0x2211, 0x222B, 0x221A, 0x0302, 0x23DE, 0x2192,
                                       0x20D7, 0x00AF, 0x27E8, 0x2016, 0x1F600, 0};
  const std::uint8_t v = b.next();
  return v < 16 ? table[v] : char32_t(v) * 97;
}

// Builds a list of at most four nodes, taking each decision from the next byte and recursing for
// every child list. Once the input runs out, a nested call reads a count of 0 and returns an empty
// list, so construction ends however the last node was cut off.
MList tree(Bytes& b, int depth) {
  MList out;
  const std::size_t count = b.next() % 5;
  for (std::size_t k = 0; k < count && !b.done(); ++k) {
    const std::uint8_t kind = b.next();
    // Beyond depth 90 each node becomes a run, whatever its kind byte says. Runs have no children,
    // so the recursion goes no deeper than 91.
    if (depth > 90 || kind % 16 == 0) {
      MRun r;
      const std::size_t len = b.next() % 8;
      // Bytes are appended raw, so the run text need not be valid UTF-8.
      for (std::size_t j = 0; j < len; ++j) r.text += char(b.next());
      // The bits of `f` overlap on purpose of several fields. With 0x64, `lit` and `nor` are off,
      // `sty` is 0x64 >> 6 = 1, `scr` is 12 % 6 = 0, `brk` stays unset and a size is read.
      const std::uint8_t f = b.next();
      r.lit = f & 1;
      r.nor = f & 2;
      if (f & 4) r.sty = MathSty(f >> 6);
      r.scr = MathScr((f >> 3) % 6);
      if (f & 0x80) r.brk = std::uint8_t(b.next() % 6);
      if ((f & 0x20) && (f & 0x40)) {
        float s;
        // Only the upper 16 bits of the float are filled. They hold the sign, the whole exponent
        // and the top of the mantissa, so negative, huge, infinite and NaN sizes can all occur.
        std::uint32_t bits = std::uint32_t(b.next()) << 24 | std::uint32_t(b.next()) << 16;
        std::memcpy(&s, &bits, 4);
        r.size = s;
      }
      out.emplace_back(std::move(r));
      continue;
    }
    switch (kind % 16) {
      // Braced initialisers are evaluated left to right, so the kind byte is consumed before the
      // first child and the same input builds the same node.
      case 1: out.emplace_back(MNode::Frac{FracKind(b.next() % 4), tree(b, depth + 1), tree(b, depth + 1)}); break;
      case 2: out.emplace_back(MNode::Script{ScriptKind(b.next() % 4), tree(b, depth + 1), tree(b, depth + 1),
                                             tree(b, depth + 1)}); break;
      case 3: out.emplace_back(MNode::Rad{tree(b, depth + 1), bool(b.next() & 1), tree(b, depth + 1)}); break;
      case 4: {
        MNode::Nary n;
        n.chr = chr(b);
        const std::uint8_t f = b.next();
        // Without bit 0, `lim_loc` keeps its default and bit 1 has no effect.
        if (f & 1) n.lim_loc = LimLoc((f >> 1) & 1);
        n.grow = f & 4;
        n.sub_hide = f & 8;
        n.sup_hide = f & 16;
        n.sub = tree(b, depth + 1);
        n.sup = tree(b, depth + 1);
        n.e = tree(b, depth + 1);
        out.emplace_back(std::move(n));
        break;
      }
      case 5: {
        MNode::Delim d;
        const std::uint8_t f = b.next();
        // A delimiter whose bit is clear keeps the node's default and consumes no byte. The
        // element count below may be 0.
        if (f & 1) d.beg = chr(b);
        if (f & 2) d.end = chr(b);
        if (f & 4) d.sep = chr(b);
        d.grow = f & 8;
        d.shp_match = f & 16;
        const std::size_t n = b.next() % 4;
        for (std::size_t j = 0; j < n; ++j) d.elems.push_back(tree(b, depth + 1));
        out.emplace_back(std::move(d));
        break;
      }
      case 6: out.emplace_back(MNode::Func{tree(b, depth + 1), tree(b, depth + 1)}); break;
      case 7: out.emplace_back(MNode::Lim{bool(b.next() & 1), tree(b, depth + 1), tree(b, depth + 1)}); break;
      case 8: out.emplace_back(MNode::Acc{chr(b), tree(b, depth + 1)}); break;
      case 9: out.emplace_back(MNode::Bar{bool(b.next() & 1), tree(b, depth + 1)}); break;
      case 10: {
        MNode::BorderBox bb;
        const std::uint8_t f = b.next();
        // The low four bits hide edges and the high four set strikes: 0x21 sets `hide[0]` and
        // `strike[1]`.
        for (int j = 0; j < 4; ++j) {
          bb.hide[j] = f >> j & 1;
          bb.strike[j] = f >> (j + 4) & 1;
        }
        bb.e = tree(b, depth + 1);
        out.emplace_back(std::move(bb));
        break;
      }
      case 11: out.emplace_back(MNode::Boxed{tree(b, depth + 1)}); break;
      case 12: out.emplace_back(MNode::GroupChr{chr(b), bool(b.next() & 1), tree(b, depth + 1)}); break;
      case 13: {
        MNode::EqArr a;
        const std::size_t n = b.next() % 4;
        for (std::size_t j = 0; j < n; ++j) a.rows.push_back(tree(b, depth + 1));
        out.emplace_back(std::move(a));
        break;
      }
      case 14: {
        MNode::Matrix m;
        const std::size_t rows = b.next() % 3, cols = b.next() % 3;
        // Rows share one column count, but either count may be 0, which gives no rows or rows
        // without cells.
        for (std::size_t r = 0; r < rows; ++r) {
          m.rows.emplace_back();
          for (std::size_t c = 0; c < cols; ++c) m.rows.back().push_back(tree(b, depth + 1));
        }
        // The number of justifications is drawn apart from `cols`, so it may be smaller or larger
        // than the number of columns.
        const std::size_t jc = b.next() % 4;
        for (std::size_t j = 0; j < jc; ++j) m.col_jc.push_back(ColJc(b.next() % 3));
        out.emplace_back(std::move(m));
        break;
      }
      default: {
        const std::uint8_t f = b.next();
        out.emplace_back(MNode::Phant{bool(f & 1), bool(f & 2), bool(f & 4), bool(f & 8), tree(b, depth + 1)});
        break;
      }
    }
  }
  return out;
}

void check_finite(float v, const char* what) { fuzz::check(std::isfinite(v), what); }

// The results are dropped; these calls only have to return for any text.
void fields(std::string_view text) {
  FieldPageContext ctx;
  ctx.anchor = StyleRefAnchor{StyleRefAnchor::Kind::OnPage, 0, 3};
  ctx.page_number = 3;
  (void)evaluate_field_on_page(text, "stored", ctx);
  (void)ref_hyperlink_target(text);
  (void)field_number_format(text);
  (void)parse_styleref_instruction(text);
  (void)is_latin_word_start(text);
  (void)clean_field_text(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Five bytes are the mode and the width; exactly five leaves an empty text.
  if (size < 5 || size > 4096) return 0;
  const std::uint8_t mode = data[0];
  float width;
  // Copied because `data + 1` need not be aligned for a float. The width may be negative, infinite
  // or NaN.
  std::memcpy(&width, data + 1, 4);
  const std::string_view text(reinterpret_cast<const char*>(data + 5), size - 5);
  // Tested first, so bit 3 overrides the other mode bits; below, bit 2 likewise wins over bit 1.
  if (mode & 8) {
    fields(text);
    return 0;
  }
  Math m;
  std::string linear;
  if (mode & 4) {
    Bytes b{data + 5, size - 5};
    m.nodes = tree(b, 0);
  } else if (mode & 2) {
    m.nodes = latex_to_math(text);
  } else {
    linear = std::string(text);  // parsed by the layout, as an equation without a tree
  }
  MathProps props;
  // The remainder folds the fourth two-bit value onto the first. Bit 7 also feeds `wrapRight`:
  // mode 0xC0 gives `brkBinSub` 3 % 3 = 0 with `wrapRight` on.
  props.brkBin = BrkBin(((mode >> 4) & 3) % 3);
  props.brkBinSub = BrkBinSub((mode >> 6) % 3);
  props.wrapRight = mode & 0x80;
  CharProps cp;
  cp.size = 11;
  std::uint32_t counter = 0;
  const EquationLayout e = layout_equation(m, linear, cp, mode & 1, width, props, counter);
  check_finite(e.width, "width");
  check_finite(e.ascent, "ascent");
  check_finite(e.descent, "descent");
  // Positive infinity would pass this comparison, so the finite checks above are needed as well.
  fuzz::check(e.width >= 0 && e.ascent >= 0 && e.descent >= 0, "negative metrics");
  for (const auto& item : e.items) {
    for (const auto& g : item.glyphs) {
      check_finite(g.x, "glyph x");
      check_finite(g.y, "glyph y");
    }
    check_finite(item.x, "item x");
    check_finite(item.y, "item y");
    check_finite(item.w, "item w");
    check_finite(item.h, "item h");
  }
  for (const auto& s : e.carets) {
    check_finite(s.x, "caret x");
    check_finite(s.y, "caret y");
    fuzz::check(s.above > 0 || s.below > 0, "caret without extent");
    // The found stop is compared by path and offset, not by address, so another stop at the same
    // position is accepted too.
    const MathCaretStop* f = find_caret_stop(e, s.path, s.off);
    fuzz::check(f && f->path == s.path && f->off == s.off, "caret stop not found");
  }
  if (!e.carets.empty()) {
    // Asked only when there are stops to choose from. The answer must point into `e.carets`
    // itself, not to a copy.
    const MathCaretStop* n = nearest_caret_stop(e, e.width / 2, e.ascent / 2);
    fuzz::check(n >= e.carets.data() && n < e.carets.data() + e.carets.size(), "nearest stop outside the layout");
  }
  return 0;
}
