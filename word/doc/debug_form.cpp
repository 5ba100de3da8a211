/*
 * Turns document records into readable text, either on one line or spread over indented lines. An
 * entry point wraps the caller's string in a Fmt and calls `put`, whose overloads recurse through
 * records, lists and variants down to numbers, text and enumeration names. Record and Seq write
 * the punctuation and share the nesting level in Fmt, so each chain of fields or items has to end
 * with `finish`. Two macro lists of type names produce both the forward declarations and the
 * instantiations at the end, so a new type needs a list entry as well as its own `put`.
 */
#include "word/doc/debug_form.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <type_traits>

#include "common/text/utf8.h"

namespace tavix::word {
namespace {

// The output under construction: the text, the mode and the nesting level
// of the pretty form.
struct Fmt {
  // Borrowed from the caller and only appended to, so text already in it stays.
  std::string& s;
  bool pretty;
  // Raised by the first entry of a Record or Seq and lowered again in its `finish`. Only the
  // pretty form uses it.
  int level = 0;

  // Four spaces per level, so an entry at level 2 begins after 8 spaces.
  void newline() {
    s += '\n';
    s.append(static_cast<std::size_t>(level) * 4, ' ');
  }
};

// ---- forward declarations (the forms call each other recursively) ----

void put(Fmt& f, bool v);
void put(Fmt& f, char32_t c);
void put(Fmt& f, float v);
void put(Fmt& f, const std::string& v);
// Takes integers of any width. bool and char32_t have their own overloads, which print true or
// false and a quoted character.
template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char32_t>)
void put(Fmt& f, I v);
template <class T>
void put(Fmt& f, const std::optional<T>& v);
template <class T>
void put(Fmt& f, const Boxed<T>& v);
template <class T>
void put(Fmt& f, const Cow<T>& v);
template <class T>
void put(Fmt& f, const std::vector<T>& v);
template <class T>
void put(Fmt& f, const ThinVec<T>& v);
template <class T>
void put(Fmt& f, const SharedRows<T>& v);
template <class T, std::size_t N>
void put(Fmt& f, const std::array<T, N>& v);
template <class A, class B>
void put(Fmt& f, const std::pair<A, B>& v);
template <class P>
void put(Fmt& f, const PropChange<P>& v);
void put(Fmt& f, const SharedBlock& v);

// Records are taken by reference and enumerations by value. The definitions further down must use
// the same form, or they declare a different overload and leave these without a body.
#define TAVIX_FORM(T) void put(Fmt& f, const T& v);
#define TAVIX_FORM_ENUM(T) void put(Fmt& f, T v);
// A name listed here gets a forward declaration now and the public instantiations at the end of
// the file. It therefore needs a `put` definition in between.
#define TAVIX_RECORDS(X)                                                                        \
  X(Rgb) X(Color) X(Border) X(Ligatures) X(EastAsianLayout) X(CharProps) X(LineSpacing)          \
  X(TabStop) X(NumRef) X(Borders) X(TextFrame) X(NumChange) X(ParaProps) X(Columns) X(HeaderSet) \
  X(LineNumbering) X(DocGrid) X(NoteProps) X(SectionProps) X(TableLook) X(TableFloat)           \
  X(TableProps) X(RowProps) X(PartialMargins) X(CellProps) X(Cell) X(Row) X(Table)               \
  X(ControlWrap) X(ListItem) X(ControlKind) X(ContentControl) X(MRun) X(MNode) X(Math)           \
  X(GradStop) X(Shadow) X(Glow) X(TextFill) X(TextOutline) X(Reflection) X(TextEffects)          \
  X(DashStop) X(LineDash) X(TextWarp) X(Block) X(Run) X(RunList) X(Paragraph)
// Each name here needs a TAVIX_ENUM_FORM line below. LineDashKind and the rule of LineSpacing are
// not listed, because the overloads of LineDash and LineSpacing turn them into names themselves.
#define TAVIX_ENUMS(X)                                                                           \
  X(Underline) X(VertAlign) X(Highlight) X(BorderStyle) X(CombineBrackets) X(Align) X(TabAlign)  \
  X(TabLeader) X(SectionStart) X(PageVAlign) X(TextDirection) X(NotePos) X(NoteRestart)          \
  X(LineNumberRestart) X(DocGridType) X(NumFormat) X(HeightRule) X(VMerge) X(CellVAlign)         \
  X(RelativeFrom) X(FloatAlign) X(ControlLock) X(MathSty) X(MathScr) X(FracKind) X(ScriptKind)   \
  X(LimLoc) X(MathJc) X(ColJc)
// The declarations must come before the templates and builders that call `put`. Both lists stay
// defined after this point, since the instantiations need them again.
TAVIX_RECORDS(TAVIX_FORM)
TAVIX_ENUMS(TAVIX_FORM_ENUM)
#undef TAVIX_FORM
#undef TAVIX_FORM_ENUM

// ---- builders ----

// A record with named fields: `Name { a: 1, b: 2 }`, the name alone when it
// has none.
class Record {
public:
  // The name is written at once but the brace waits for the first field. That is why a record
  // without fields, such as RichText, prints as the bare name.
  Record(Fmt& f, std::string_view name) : f_(f) { f_.s += name; }
  // Returns the record so that calls can be chained, and fields appear in call order. The compact
  // form reads `NumRef { num: 1, level: 0 }`. The pretty form puts each field on a line of its
  // own, one level deeper than the name.
  template <class T>
  Record& field(std::string_view name, const T& value) {
    if (f_.pretty) {
      // The level goes up once, before the first line break, so the first field is already
      // indented like the rest.
      if (!any_) {
        f_.s += " {";
        ++f_.level;
      }
      f_.newline();
    } else {
      f_.s += any_ ? ", " : " { ";
    }
    // Set with the first field. It tells later calls to write a comma instead of the brace, and
    // `finish` that there is something to close.
    any_ = true;
    f_.s += name;
    f_.s += ": ";
    put(f_, value);
    // In the pretty form the last field gets a comma too, so `field` need not know whether another
    // one follows.
    if (f_.pretty) f_.s += ',';
    return *this;
  }
  // Must be called once at the end of the chain, as there is no destructor to do it. Without it
  // the brace stays open, and in the pretty form later lines stay one level too deep.
  void finish() {
    if (!any_) return;
    if (f_.pretty) {
      // Lowered before the line break, so the closing brace lines up with the line on which the
      // record began.
      --f_.level;
      f_.newline();
      f_.s += '}';
    } else {
      f_.s += " }";
    }
  }

private:
  Fmt& f_;
  bool any_ = false;
};

// A bracketed sequence: `Name(a, b)`, `(a, b)` or `[a, b]`.
class Seq {
public:
  // Unlike Record, the bracket is written right away, so an empty sequence prints as `[]` or `()`.
  // The closing character is kept for `finish`.
  Seq(Fmt& f, std::string_view name, char open, char close) : f_(f), close_(close) {
    f_.s += name;
    f_.s += open;
  }
  template <class T>
  Seq& item(const T& value) {
    if (f_.pretty) {
      // As in Record, the first item alone raises the level, and it does so before the line break.
      if (!any_) ++f_.level;
      f_.newline();
    } else if (any_) {
      f_.s += ", ";
    }
    any_ = true;
    put(f_, value);
    if (f_.pretty) f_.s += ',';
    return *this;
  }
  void finish() {
    // An empty sequence never raised the level, so it must not lower it, and its bracket closes on
    // the same line.
    if (any_ && f_.pretty) {
      --f_.level;
      f_.newline();
    }
    f_.s += close_;
  }

private:
  Fmt& f_;
  char close_;
  bool any_ = false;
};

// One value in parentheses after a name, such as `Some(5)`. In the pretty form the value gets its
// own indented line and a trailing comma.
template <class T>
void tuple1(Fmt& f, std::string_view name, const T& value) {
  Seq(f, name, '(', ')').item(value).finish();
}

// Shared by the vector, array and row containers, which differ only in their type. The name is
// empty, so the output starts with the bracket.
template <class It>
void list(Fmt& f, It first, It last) {
  Seq s(f, {}, '[', ']');
  for (; first != last; ++first) s.item(*first);
  s.finish();
}

// ---- primitives ----

template <class F>
void put_float(std::string& s, F x) {
  // Handled first because the digit code below needs a finite number. A NaN prints without its
  // sign, an infinity with it.
  if (std::isnan(x)) {
    s += "NaN";
    return;
  }
  if (std::isinf(x)) {
    s += x < 0 ? "-inf" : "inf";
    return;
  }
  char buf[64];
  // A float of 1e-4 up to 1e7 (or zero) is written as its shortest
  // round-trip digits in fixed notation give it: the same text as below,
  // tried on every such float, at a fraction of the cost.
  if constexpr (std::is_same_v<F, float>) {
    const float a = std::fabs(x);
    // The upper bound matters: for large floats, shortest fixed notation can choose other digits
    // than the padded form below. The float 123456792 would print as such here, but as 123456790.0
    // from its scientific digits 1.2345679e+08.
    if (a == 0 || (a >= 1e-4f && a < 1e7f)) {
      const auto fixed = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
      const std::string_view text(buf, static_cast<std::size_t>(fixed.ptr - buf));
      s += text;
      // Fixed notation leaves out the point for whole numbers, so 3 comes out as "3" and becomes
      // "3.0". Negative zero takes this path too and prints as "-0.0".
      if (text.find('.') == std::string_view::npos) s += ".0";
      return;
    }
  }
  // The shortest round-trip digits, taken apart as sign, digits, exponent.
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  std::size_t i = 0;
  // The sign is taken off here and written back later, so the digits and the exponent can be
  // handled as for a positive number.
  const bool negative = !sci.empty() && sci[0] == '-';
  if (negative) ++i;
  std::string digits;
  // Collects the digits without the point. "1.25e-03" gives the digits "125" here, and the
  // exponent -3 is read next.
  while (i < sci.size() && sci[i] != 'e') {
    if (sci[i] != '.') digits += sci[i];
    ++i;
  }
  int exp = 0;
  // std::from_chars accepts a minus but no plus, so a plus after the 'e' is stepped over. Leading
  // zeros do no harm: "+05" is read as 5.
  if (i < sci.size()) std::from_chars(sci.data() + i + 1 + (sci[i + 1] == '+'), sci.data() + sci.size(), exp);

  if (negative) s += '-';
  const F a = std::fabs(x);
  // Nonzero values below 1e-4 and values from 1e16 up use an exponent. It is written without a
  // plus or padding, so 1e-5 prints as "1e-5" and 1.5e20 as "1.5e20". Zero is excluded from the
  // first test and prints as "0.0".
  if ((a != 0 && a < static_cast<F>(1e-4)) || a >= static_cast<F>(1e16)) {
    s += digits[0];
    // A single digit gets no point, so the result is "1e16" and not "1.e16".
    if (digits.size() > 1) {
      s += '.';
      s.append(digits, 1);
    }
    s += 'e';
    s += std::to_string(exp);
    return;
  }
  if (exp >= 0) {
    // The number of digits before the point. 1200.0 has the digits "12" and exponent 3, so `whole`
    // is 4, two zeros are added and ".0" follows. 12.5 has the digits "125" and exponent 1, so the
    // point goes in after two digits.
    const auto whole = static_cast<std::size_t>(exp) + 1;
    if (digits.size() <= whole) {
      s += digits;
      s.append(whole - digits.size(), '0');
      s += ".0";
    } else {
      s.append(digits, 0, whole);
      s += '.';
      s.append(digits, whole);
    }
  } else {
    s += "0.";
    // For exponent -3 two zeros follow the point, so the digits "125" give "0.00125".
    s.append(static_cast<std::size_t>(-exp - 1), '0');
    s += digits;
  }
}

void hex_escape(std::string& s, char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
  s += buf;
}

// One character inside quotes; `quote` is the quote that needs a backslash.
void put_char_escaped(std::string& s, char32_t c, char quote) {
  switch (c) {
    case U'\n': s += "\\n"; return;
    case U'\r': s += "\\r"; return;
    case U'\t': s += "\\t"; return;
    case U'\\': s += "\\\\"; return;
    default: break;
  }
  // Only the surrounding kind of quote is escaped. Text passes a double quote, so an apostrophe in
  // it stays bare, and a single character passes the apostrophe, so a double quote stays bare
  // there.
  if (c == static_cast<char32_t>(quote)) {
    s += '\\';
    s += quote;
    return;
  }
  // Covers the ASCII controls, DEL and the range 0x80 to 0x9F, which would otherwise be invisible
  // in the output. Line feed, carriage return and tab were handled above with their short forms.
  const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
  // Surrogates and values above 0x10FFFF have no UTF-8 encoding, so they are written as an escape
  // and not passed to utf8::append.
  const bool invalid = c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF);
  if (control || invalid) {
    hex_escape(s, c);
    return;
  }
  utf8::append(s, c);
}

void put_text(std::string& s, std::string_view text) {
  s += '"';
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    // Malformed input does not stop the output: what cannot be decoded is shown as the replacement
    // character.
    put_char_escaped(s, d.valid ? d.code : utf8::kReplacement, '"');
    // The step is the decoded length for malformed input as well, so the loop depends on that
    // length being at least 1.
    i += d.length;
  }
  s += '"';
}

void put(Fmt& f, bool v) { f.s += v ? "true" : "false"; }
void put(Fmt& f, char32_t c) {
  f.s += '\'';
  put_char_escaped(f.s, c, '\'');
  f.s += '\'';
}
void put(Fmt& f, float v) { put_float(f.s, v); }
void put(Fmt& f, const std::string& v) { put_text(f.s, v); }

template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char32_t>)
void put(Fmt& f, I v) {
  // Widening first lets two casts serve every integer type, so an 8-bit field prints as a number
  // such as 255 and not as a character.
  if constexpr (std::is_signed_v<I>) f.s += std::to_string(static_cast<long long>(v));
  else f.s += std::to_string(static_cast<unsigned long long>(v));
}

template <class T>
void put(Fmt& f, const std::optional<T>& v) {
  // The word Some or None is part of the output, so an absent value can be told from a present
  // default: `None` against `Some(0)`.
  if (v) tuple1(f, "Some", *v);
  else f.s += "None";
}
template <class T>
void put(Fmt& f, const Boxed<T>& v) {
  // Prints like an optional, so the output does not show that the value is held through a Boxed.
  if (v) tuple1(f, "Some", *v);
  else f.s += "None";
}
template <class T>
void put(Fmt& f, const Cow<T>& v) {
  // The handle leaves no trace in the output. An empty handle reads as the default record, which
  // is then printed in full, so shared, pooled and empty handles with equal records look alike.
  put(f, v.get());
}
template <class T>
void put(Fmt& f, const std::vector<T>& v) {
  list(f, v.begin(), v.end());
}
template <class T>
void put(Fmt& f, const ThinVec<T>& v) {
  list(f, v.begin(), v.end());
}
template <class T>
void put(Fmt& f, const SharedRows<T>& v) {
  list(f, v.begin(), v.end());
}
template <class T, std::size_t N>
void put(Fmt& f, const std::array<T, N>& v) {
  list(f, v.begin(), v.end());
}
template <class A, class B>
void put(Fmt& f, const std::pair<A, B>& v) {
  // A pair has no name, so 1 and 2 print as `(1, 2)`.
  Seq(f, {}, '(', ')').item(v.first).item(v.second).finish();
}
template <class P>
void put(Fmt& f, const PropChange<P>& v) {
  // `old` goes through its own `put`, so a tracked change prints the earlier properties as a full
  // record nested inside the current one.
  Record(f, "PropChange").field("rev", v.rev).field("old", v.old).finish();
}

// ---- enumerations without data ----

template <class E, std::size_t N>
void put_enum(Fmt& f, E v, const std::array<std::string_view, N>& names) {
  // The enumerator's number is the index into the names, so a table must follow the order of its
  // enumeration. VertAlign with value 1 prints "Superscript".
  const auto i = static_cast<std::size_t>(v);
  // A value beyond the table, for instance one cast from an integer, prints as `Unknown(7)` and
  // does not read past the array.
  if (i < N) f.s += names[i];
  else f.s += "Unknown(" + std::to_string(i) + ")";
}

// The size of the array comes from the names given, and nothing compares it with the enumeration.
// An enumerator that is added or moved needs the same change in its line below, or the later names
// shift.
#define TAVIX_ENUM_FORM(E, ...)                                                  \
  void put(Fmt& f, E v) {                                                        \
    static constexpr auto names = std::to_array<std::string_view>({__VA_ARGS__}); \
    put_enum(f, v, names);                                                       \
  }

TAVIX_ENUM_FORM(Underline, "None", "Single", "Words", "Double", "Thick", "Dotted", "Dash", "DotDash",
                "DotDotDash", "Wave", "DoubleWave")
TAVIX_ENUM_FORM(VertAlign, "Baseline", "Superscript", "Subscript")
TAVIX_ENUM_FORM(Highlight, "None", "Yellow", "BrightGreen", "Turquoise", "Pink", "Blue", "Red", "DarkBlue",
                "Teal", "Green", "Violet", "DarkRed", "DarkYellow", "Gray50", "Gray25", "Black", "White")
TAVIX_ENUM_FORM(BorderStyle, "None", "Single", "Double", "Dotted", "Dashed", "Thick", "Triple", "DotDash",
                "Wave")
TAVIX_ENUM_FORM(CombineBrackets, "None", "Round", "Square", "Angle", "Curly")
TAVIX_ENUM_FORM(Align, "Left", "Center", "Right", "Justify", "Distribute")
TAVIX_ENUM_FORM(TabAlign, "Left", "Center", "Right", "Decimal", "Bar", "Clear")
TAVIX_ENUM_FORM(TabLeader, "None", "Dot", "Hyphen", "Underscore", "MiddleDot")
TAVIX_ENUM_FORM(SectionStart, "NextPage", "Continuous", "EvenPage", "OddPage", "NextColumn")
TAVIX_ENUM_FORM(PageVAlign, "Top", "Center", "Justify", "Bottom")
TAVIX_ENUM_FORM(TextDirection, "Horizontal", "Down", "Up")
TAVIX_ENUM_FORM(NotePos, "PageBottom", "BeneathText", "SectEnd", "DocEnd")
TAVIX_ENUM_FORM(NoteRestart, "Continuous", "EachSect", "EachPage")
TAVIX_ENUM_FORM(LineNumberRestart, "Page", "Section", "Continuous")
TAVIX_ENUM_FORM(DocGridType, "Default", "Lines", "LinesAndChars", "SnapToChars")
TAVIX_ENUM_FORM(NumFormat, "Decimal", "UpperRoman", "LowerRoman", "UpperLetter", "LowerLetter", "Ordinal",
                "CardinalText", "OrdinalText", "DecimalZero", "Bullet", "None", "Hex", "Chicago",
                "IdeographDigital", "JapaneseCounting", "Aiueo", "Iroha", "DecimalFullWidth",
                "DecimalHalfWidth", "JapaneseLegal", "JapaneseDigitalTenThousand", "DecimalEnclosedCircle",
                "DecimalFullWidth2", "AiueoFullWidth", "IrohaFullWidth", "Ganada", "Chosung",
                "DecimalEnclosedFullstop", "DecimalEnclosedParen", "DecimalEnclosedCircleChinese",
                "IdeographEnclosedCircle", "IdeographTraditional", "IdeographZodiac",
                "IdeographZodiacTraditional", "TaiwaneseCounting", "IdeographLegalTraditional",
                "TaiwaneseCountingThousand", "TaiwaneseDigital", "ChineseCounting", "ChineseLegalSimplified",
                "ChineseCountingThousand", "KoreanDigital", "KoreanCounting", "KoreanLegal", "KoreanDigital2",
                "VietnameseCounting", "RussianLower", "RussianUpper", "NumberInDash", "Hebrew1", "Hebrew2",
                "ArabicAlpha", "ArabicAbjad", "HindiVowels", "HindiConsonants", "HindiNumbers",
                "HindiCounting", "ThaiLetters", "ThaiNumbers", "ThaiCounting", "BahtText", "DollarText")
TAVIX_ENUM_FORM(HeightRule, "Auto", "AtLeast", "Exact")
TAVIX_ENUM_FORM(VMerge, "None", "Restart", "Continue")
TAVIX_ENUM_FORM(CellVAlign, "Top", "Center", "Bottom")
TAVIX_ENUM_FORM(RelativeFrom, "Column", "Margin", "Page", "Paragraph", "LeftMargin", "RightMargin",
                "TopMargin", "BottomMargin", "InsideMargin", "OutsideMargin", "Character", "Line")
TAVIX_ENUM_FORM(FloatAlign, "Start", "Center", "End", "Inside", "Outside")
TAVIX_ENUM_FORM(ControlLock, "Unlocked", "SdtLocked", "ContentLocked", "SdtContentLocked")
TAVIX_ENUM_FORM(MathSty, "Plain", "Bold", "Italic", "BoldItalic")
TAVIX_ENUM_FORM(MathScr, "Roman", "Script", "Fraktur", "DoubleStruck", "SansSerif", "Monospace")
TAVIX_ENUM_FORM(FracKind, "Bar", "Skewed", "Linear", "NoBar")
TAVIX_ENUM_FORM(ScriptKind, "Sup", "Sub", "SubSup", "Pre")
TAVIX_ENUM_FORM(LimLoc, "UndOvr", "SubSup")
TAVIX_ENUM_FORM(MathJc, "CenterGroup", "Center", "Left", "Right")
TAVIX_ENUM_FORM(ColJc, "Center", "Left", "Right")
#undef TAVIX_ENUM_FORM

// ---- character formatting ----

void put(Fmt& f, const Rgb& v) { Seq(f, "Rgb", '(', ')').item(v.r).item(v.g).item(v.b).finish(); }

// With `is_auto` set the stored rgb is not shown. Otherwise the outer Rgb names the choice and the
// inner one the record, so red prints as `Rgb(Rgb(255, 0, 0))`.
void put(Fmt& f, const Color& v) {
  if (v.is_auto) f.s += "Auto";
  else tuple1(f, "Rgb", v.rgb);
}

void put(Fmt& f, const Border& v) {
  Record(f, "Border").field("style", v.style).field("width", v.width).field("color", v.color)
      .field("space", v.space).finish();
}

void put(Fmt& f, const Ligatures& v) {
  Record(f, "Ligatures").field("standard", v.standard).field("contextual", v.contextual)
      .field("historical", v.historical).field("discretional", v.discretional).finish();
}

void put(Fmt& f, const EastAsianLayout& v) {
  Record(f, "EastAsianLayout").field("id", v.id).field("combine", v.combine)
      .field("combine_brackets", v.combine_brackets).field("vert", v.vert)
      .field("vert_compress", v.vert_compress).finish();
}

// Each field listed is printed even when it is unset, so two outputs can be compared line by line.
// A member that is not listed here does not appear, so a difference in it would go unseen.
void put(Fmt& f, const CharProps& v) {
  Record(f, "CharProps")
      .field("style", v.style).field("font", v.font).field("sym_font", v.sym_font).field("size", v.size)
      .field("bold", v.bold).field("italic", v.italic).field("underline", v.underline)
      .field("underline_color", v.underline_color).field("strike", v.strike)
      .field("double_strike", v.double_strike).field("color", v.color).field("highlight", v.highlight)
      .field("shading", v.shading).field("border", v.border).field("vert_align", v.vert_align)
      .field("caps", v.caps).field("small_caps", v.small_caps).field("hidden", v.hidden)
      .field("spacing", v.spacing).field("scale", v.scale).field("position", v.position)
      .field("kern", v.kern).field("ligatures", v.ligatures).field("outline", v.outline)
      .field("shadow", v.shadow).field("emboss", v.emboss).field("engrave", v.engrave)
      .field("text_effects", v.text_effects).field("lang", v.lang).field("no_proof", v.no_proof)
      .field("rtl", v.rtl).field("cs", v.cs).field("font_cs", v.font_cs).field("font_ea", v.font_ea)
      .field("size_cs", v.size_cs).field("bold_cs", v.bold_cs).field("italic_cs", v.italic_cs)
      .field("lang_bidi", v.lang_bidi).field("east_asian_layout", v.east_asian_layout)
      .field("link", v.link).field("ins", v.ins).field("del", v.del).field("fmt_change", v.fmt_change)
      .finish();
}

// ---- paragraph formatting ----

void put(Fmt& f, const LineSpacing& v) {
  // The rule becomes the name and the value its content, so rule 2 prints as `Exactly(...)`. A
  // rule outside the table prints as Unknown without its number, unlike in put_enum.
  static constexpr std::array<std::string_view, 3> names{"Multiple", "AtLeast", "Exactly"};
  const auto i = static_cast<std::size_t>(v.rule);
  tuple1(f, i < names.size() ? names[i] : std::string_view("Unknown"), v.value);
}

void put(Fmt& f, const TabStop& v) {
  Record(f, "TabStop").field("pos", v.pos).field("align", v.align).field("leader", v.leader).finish();
}

void put(Fmt& f, const NumRef& v) { Record(f, "NumRef").field("num", v.num).field("level", v.level).finish(); }

void put(Fmt& f, const Borders& v) {
  Record(f, "Borders").field("top", v.top).field("left", v.left).field("bottom", v.bottom)
      .field("right", v.right).field("between", v.between).field("inside_v", v.inside_v).finish();
}

void put(Fmt& f, const TextFrame& v) {
  Record(f, "TextFrame").field("w", v.w).field("h", v.h).field("h_exact", v.h_exact).field("x", v.x)
      .field("y", v.y).field("x_align", v.x_align).field("y_align", v.y_align).field("h_anchor", v.h_anchor)
      .field("v_anchor", v.v_anchor).field("wrap", v.wrap).field("h_space", v.h_space)
      .field("v_space", v.v_space).finish();
}

void put(Fmt& f, const NumChange& v) {
  Record(f, "NumChange").field("rev", v.rev).field("original", v.original).finish();
}

// The labels are plain strings that the compiler does not check against the members, so renaming a
// member leaves the output as it was. The order of the calls is the order in the text.
void put(Fmt& f, const ParaProps& v) {
  Record(f, "ParaProps")
      .field("style", v.style).field("align", v.align).field("indent_left", v.indent_left)
      .field("indent_right", v.indent_right).field("indent_first", v.indent_first)
      .field("indent_left_chars", v.indent_left_chars).field("indent_right_chars", v.indent_right_chars)
      .field("indent_first_chars", v.indent_first_chars).field("space_before", v.space_before)
      .field("space_after", v.space_after).field("space_before_auto", v.space_before_auto)
      .field("space_after_auto", v.space_after_auto).field("line_spacing", v.line_spacing)
      .field("contextual_spacing", v.contextual_spacing).field("mirror_indents", v.mirror_indents)
      .field("keep_next", v.keep_next).field("keep_lines", v.keep_lines)
      .field("page_break_before", v.page_break_before).field("widow_control", v.widow_control)
      .field("outline_level", v.outline_level).field("numbering", v.numbering).field("tabs", v.tabs)
      .field("shading", v.shading).field("borders", v.borders).field("suppress_hyphens", v.suppress_hyphens)
      .field("suppress_line_numbers", v.suppress_line_numbers).field("bidi", v.bidi)
      .field("drop_cap", v.drop_cap).field("drop_cap_margin", v.drop_cap_margin)
      .field("drop_cap_distance", v.drop_cap_distance).field("drop_cap_font", v.drop_cap_font)
      .field("frame", v.frame).field("kinsoku", v.kinsoku).field("word_wrap", v.word_wrap)
      .field("overflow_punct", v.overflow_punct).field("top_line_punct", v.top_line_punct)
      .field("auto_space_de", v.auto_space_de).field("auto_space_dn", v.auto_space_dn)
      .field("num_change", v.num_change).field("fmt_change", v.fmt_change)
      .field("snap_to_grid", v.snap_to_grid)
      .finish();
}

// ---- section formatting ----

void put(Fmt& f, const Columns& v) {
  Record(f, "Columns").field("count", v.count).field("space", v.space).field("separator", v.separator)
      .field("widths", v.widths).finish();
}

void put(Fmt& f, const HeaderSet& v) {
  // The member carries an underscore because `default` is a keyword. The printed label leaves it
  // out, as does `float` in TableProps.
  Record(f, "HeaderSet").field("default", v.default_).field("first", v.first).field("even", v.even).finish();
}

void put(Fmt& f, const LineNumbering& v) {
  Record(f, "LineNumbering").field("count_by", v.count_by).field("start", v.start)
      .field("distance", v.distance).field("restart", v.restart).finish();
}

void put(Fmt& f, const DocGrid& v) {
  // The label here is `kind` while the member is `type`, so a search for the printed name does not
  // lead to the member.
  Record(f, "DocGrid").field("kind", v.type).field("line_pitch", v.line_pitch)
      .field("char_space", v.char_space).finish();
}

void put(Fmt& f, const NoteProps& v) {
  Record(f, "NoteProps").field("pos", v.pos).field("num_fmt", v.num_fmt).field("num_start", v.num_start)
      .field("num_restart", v.num_restart).finish();
}

void put(Fmt& f, const SectionProps& v) {
  Record(f, "SectionProps")
      .field("start", v.start).field("page_w", v.page_w).field("page_h", v.page_h)
      .field("landscape", v.landscape).field("margin_top", v.margin_top)
      .field("margin_bottom", v.margin_bottom).field("margin_left", v.margin_left)
      .field("margin_right", v.margin_right).field("header", v.header).field("footer", v.footer)
      .field("gutter", v.gutter).field("columns", v.columns).field("headers", v.headers)
      .field("footers", v.footers).field("title_page", v.title_page)
      .field("page_num_start", v.page_num_start).field("page_num_format", v.page_num_format)
      .field("page_num_set", v.page_num_set).field("line_numbers", v.line_numbers)
      .field("valign", v.valign).field("form_prot", v.form_prot).field("page_borders", v.page_borders)
      .field("rtl", v.rtl).field("text_direction", v.text_direction)
      .field("text_direction_set", v.text_direction_set).field("fmt_change", v.fmt_change)
      .field("doc_grid", v.doc_grid).field("footnote_pr", v.footnote_pr)
      .field("endnote_pr", v.endnote_pr)
      .finish();
}

// ---- tables ----

void put(Fmt& f, const TableLook& v) {
  Record(f, "TableLook").field("header_row", v.header_row).field("total_row", v.total_row)
      .field("banded_rows", v.banded_rows).field("first_column", v.first_column)
      .field("last_column", v.last_column).field("banded_columns", v.banded_columns).finish();
}

void put(Fmt& f, const TableFloat& v) {
  Record(f, "TableFloat").field("h_rel", v.h_rel).field("v_rel", v.v_rel).field("x", v.x).field("y", v.y)
      .field("h_align", v.h_align).field("v_align", v.v_align).field("dist", v.dist)
      .field("overlap", v.overlap).finish();
}

void put(Fmt& f, const TableProps& v) {
  Record(f, "TableProps")
      .field("style", v.style).field("width", v.width).field("width_pct", v.width_pct)
      .field("align", v.align).field("indent", v.indent).field("borders", v.borders)
      .field("cell_margins", v.cell_margins).field("fixed", v.fixed).field("look", v.look)
      .field("shading", v.shading).field("caption", v.caption).field("description", v.description)
      .field("float", v.float_).field("fmt_change", v.fmt_change).field("bidi_visual", v.bidi_visual)
      .finish();
}

void put(Fmt& f, const RowProps& v) {
  Record(f, "RowProps")
      .field("height", v.height).field("height_rule", v.height_rule).field("header", v.header)
      .field("cant_split", v.cant_split).field("exceptions", v.exceptions)
      .field("grid_before", v.grid_before).field("w_before", v.w_before)
      .field("grid_after", v.grid_after).field("w_after", v.w_after).field("fmt_change", v.fmt_change)
      .finish();
}

void put(Fmt& f, const PartialMargins& v) { Record(f, "PartialMargins").field("sides", v.sides).finish(); }

void put(Fmt& f, const CellProps& v) {
  Record(f, "CellProps")
      .field("width", v.width).field("width_pct", v.width_pct).field("span", v.span)
      .field("vmerge", v.vmerge).field("shading", v.shading).field("borders", v.borders)
      .field("valign", v.valign).field("margins", v.margins).field("partial_margins", v.partial_margins)
      .field("text_direction", v.text_direction).field("text_direction_set", v.text_direction_set)
      .field("no_wrap", v.no_wrap).field("hide_mark", v.hide_mark).field("fmt_change", v.fmt_change)
      .finish();
}

void put(Fmt& f, const ControlWrap& v) {
  // The opened controls are printed in full, but the closes are just a number. A wrap without
  // controls reads `ControlWrap { open: [], close: 0 }`.
  Record(f, "ControlWrap").field("open", v.open).field("close", v.close).finish();
}

// The blocks lead through SharedBlock and Block back to Table, so a nested table is printed whole
// inside its cell, one or more levels deeper in the pretty form.
void put(Fmt& f, const Cell& v) {
  Record(f, "Cell").field("props", v.props).field("blocks", v.blocks).field("controls", v.controls).finish();
}

void put(Fmt& f, const Row& v) {
  Record(f, "Row").field("props", v.props).field("cells", v.cells).field("controls", v.controls).finish();
}

void put(Fmt& f, const Table& v) {
  Record(f, "Table").field("props", v.props).field("grid", v.grid).field("rows", v.rows)
      .field("controls", v.controls).finish();
}

// The blocks of a cell: a paragraph by its text, runs and formatting (its
// inline objects have no form here), a nested table whole.
void put(Fmt& f, const Run& v) { Record(f, "Run").field("len", v.len).field("props", v.props).finish(); }

// Prints as a bare list of runs, so the output does not show that the runs sit in a type of their
// own.
void put(Fmt& f, const RunList& v) { list(f, v.begin(), v.end()); }

void put(Fmt& f, const Paragraph& v) {
  // Inline objects are left out, but their marker characters are part of `text` and are still
  // printed there. Two paragraphs that differ only in the content of an object therefore print the
  // same.
  Record(f, "Paragraph").field("text", v.text).field("runs", v.runs).field("props", v.props)
      .field("mark", v.mark).finish();
}

// The kind of block is written around the record, so a table reads `Table(Table { ... })` and a
// paragraph `Para(Paragraph { ... })`.
void put(Fmt& f, const Block& v) {
  if (const Paragraph* p = v.para()) tuple1(f, "Para", *p);
  else if (const Table* t = v.table()) tuple1(f, "Table", *t);
}

// The handle adds no wrapper of its own: a block prints directly and not inside Some, and an empty
// handle prints as None.
void put(Fmt& f, const SharedBlock& v) {
  if (const Block* b = v.get()) put(f, *b);
  else f.s += "None";
}

// ---- content controls ----

void put(Fmt& f, const ListItem& v) {
  Record(f, "ListItem").field("display", v.display).field("value", v.value).finish();
}

void put(Fmt& f, const ControlKind& v) {
  using K = ControlKind;
  // The branch is chosen at compile time for each alternative of the variant. The kind is printed
  // by the alternative's name alone, without ControlKind around it.
  std::visit(
      [&f](const auto& k) {
        using T = std::decay_t<decltype(k)>;
        // Alternatives without data go through Record with no fields and so print as the bare
        // name. The last branch has no type test, so a new alternative would print as
        // RepeatingSectionItem until it gets a branch of its own.
        if constexpr (std::is_same_v<T, K::RichText>) Record(f, "RichText").finish();
        else if constexpr (std::is_same_v<T, K::Text>) Record(f, "Text").field("multi_line", k.multi_line).finish();
        else if constexpr (std::is_same_v<T, K::CheckBox>)
          Record(f, "CheckBox").field("checked", k.checked).field("checked_char", k.checked_char)
              .field("checked_font", k.checked_font).field("unchecked_char", k.unchecked_char)
              .field("unchecked_font", k.unchecked_font).finish();
        else if constexpr (std::is_same_v<T, K::ComboBox>)
          Record(f, "ComboBox").field("items", k.items).field("last_value", k.last_value).finish();
        else if constexpr (std::is_same_v<T, K::DropDown>)
          Record(f, "DropDown").field("items", k.items).field("last_value", k.last_value).finish();
        else if constexpr (std::is_same_v<T, K::Date>)
          Record(f, "Date").field("full_date", k.full_date).field("format", k.format).field("lid", k.lid)
              .field("calendar", k.calendar).field("store_as", k.store_as).finish();
        else if constexpr (std::is_same_v<T, K::Picture>) Record(f, "Picture").finish();
        else if constexpr (std::is_same_v<T, K::Gallery>)
          Record(f, "Gallery").field("list", k.list).field("gallery", k.gallery)
              .field("category", k.category).field("unique", k.unique).finish();
        else if constexpr (std::is_same_v<T, K::RepeatingSection>)
          Record(f, "RepeatingSection").field("title", k.title)
              .field("no_insert_delete", k.no_insert_delete).finish();
        else Record(f, "RepeatingSectionItem").finish();
      },
      v.v);
}

void put(Fmt& f, const ContentControl& v) {
  // `kind` is a variant and prints as the record of its current alternative. The fields around it
  // are common to all kinds of control.
  Record(f, "ContentControl")
      .field("id", v.id).field("tag", v.tag).field("title", v.title).field("lock", v.lock)
      .field("placeholder", v.placeholder).field("showing_placeholder", v.showing_placeholder)
      .field("temporary", v.temporary).field("kind", v.kind).field("placeholder_text", v.placeholder_text)
      .field("block", v.block).field("rpr_xml", v.rpr_xml).field("run_props", v.run_props)
      .field("extra", v.extra).field("end_pr_xml", v.end_pr_xml)
      .finish();
}

// ---- equations ----

void put(Fmt& f, const MRun& v) {
  Record(f, "MRun").field("text", v.text).field("sty", v.sty).field("scr", v.scr).field("nor", v.nor)
      .field("lit", v.lit).field("size", v.size).field("color", v.color).field("font", v.font)
      .field("brk", v.brk).finish();
}

void put(Fmt& f, const MNode& v) {
  using N = MNode;
  // Nodes hold other nodes, so this overload is entered again through their parts, such as `num`
  // and `den` of a fraction. The forward declarations make that possible.
  std::visit(
      [&f](const auto& n) {
        using T = std::decay_t<decltype(n)>;
        // A run is a record of its own type, so it is wrapped and prints as `Run(MRun { ... })`,
        // while the other nodes print as a record directly. N::Boxed further down is a kind of
        // node, not the Boxed holder printed above. The last branch has no type test and would
        // also take in a new node type.
        if constexpr (std::is_same_v<T, MRun>) tuple1(f, "Run", n);
        else if constexpr (std::is_same_v<T, N::Frac>)
          Record(f, "Frac").field("kind", n.kind).field("num", n.num).field("den", n.den).finish();
        else if constexpr (std::is_same_v<T, N::Script>)
          Record(f, "Script").field("kind", n.kind).field("base", n.base).field("sub", n.sub)
              .field("sup", n.sup).finish();
        else if constexpr (std::is_same_v<T, N::Rad>)
          Record(f, "Rad").field("deg", n.deg).field("deg_hide", n.deg_hide).field("e", n.e).finish();
        else if constexpr (std::is_same_v<T, N::Nary>)
          Record(f, "Nary").field("chr", n.chr).field("lim_loc", n.lim_loc).field("grow", n.grow)
              .field("sub_hide", n.sub_hide).field("sup_hide", n.sup_hide).field("sub", n.sub)
              .field("sup", n.sup).field("e", n.e).finish();
        else if constexpr (std::is_same_v<T, N::Delim>)
          Record(f, "Delim").field("beg", n.beg).field("end", n.end).field("sep", n.sep).field("grow", n.grow)
              .field("shp_match", n.shp_match).field("elems", n.elems).finish();
        else if constexpr (std::is_same_v<T, N::Func>)
          Record(f, "Func").field("name", n.name).field("e", n.e).finish();
        else if constexpr (std::is_same_v<T, N::Lim>)
          Record(f, "Lim").field("upper", n.upper).field("e", n.e).field("lim", n.lim).finish();
        else if constexpr (std::is_same_v<T, N::Acc>)
          Record(f, "Acc").field("chr", n.chr).field("e", n.e).finish();
        else if constexpr (std::is_same_v<T, N::Bar>)
          Record(f, "Bar").field("top", n.top).field("e", n.e).finish();
        else if constexpr (std::is_same_v<T, N::BorderBox>)
          Record(f, "BorderBox").field("hide", n.hide).field("strike", n.strike).field("e", n.e).finish();
        else if constexpr (std::is_same_v<T, N::Boxed>) Record(f, "Boxed").field("e", n.e).finish();
        else if constexpr (std::is_same_v<T, N::GroupChr>)
          Record(f, "GroupChr").field("chr", n.chr).field("top", n.top).field("e", n.e).finish();
        else if constexpr (std::is_same_v<T, N::EqArr>) Record(f, "EqArr").field("rows", n.rows).finish();
        else if constexpr (std::is_same_v<T, N::Matrix>)
          Record(f, "Matrix").field("rows", n.rows).field("col_jc", n.col_jc).finish();
        else
          Record(f, "Phant").field("show", n.show).field("zero_wid", n.zero_wid)
              .field("zero_asc", n.zero_asc).field("zero_desc", n.zero_desc).field("e", n.e).finish();
      },
      v.v);
}

void put(Fmt& f, const Math& v) {
  // The node tree and the `omml` and `linear` texts are printed side by side, so a mismatch
  // between them shows in the output.
  Record(f, "Math").field("nodes", v.nodes).field("omml", v.omml).field("jc", v.jc)
      .field("linear", v.linear).finish();
}

// ---- text effects and line dashes ----

void put(Fmt& f, const GradStop& v) {
  Record(f, "GradStop").field("pos", v.pos).field("color", v.color).field("transparency", v.transparency)
      .finish();
}

void put(Fmt& f, const Shadow& v) {
  Record(f, "Shadow").field("color", v.color).field("transparency", v.transparency).field("blur", v.blur)
      .field("distance", v.distance).field("angle", v.angle).field("rot_with_shape", v.rot_with_shape)
      .finish();
}

void put(Fmt& f, const Glow& v) {
  Record(f, "Glow").field("color", v.color).field("size", v.size).field("transparency", v.transparency)
      .finish();
}

void put(Fmt& f, const TextFill& v) {
  // Only the alternative's name is printed, without TextFill around it. Whatever is neither solid
  // nor gradient prints as None.
  if (const auto* s = std::get_if<TextFill::Solid>(&v.v))
    Record(f, "Solid").field("color", s->color).field("transparency", s->transparency).finish();
  else if (const auto* g = std::get_if<TextFill::Gradient>(&v.v))
    Record(f, "Gradient").field("stops", g->stops).field("angle", g->angle).finish();
  else
    f.s += "None";
}

void put(Fmt& f, const TextOutline& v) {
  Record(f, "TextOutline").field("color", v.color).field("width", v.width)
      .field("transparency", v.transparency).finish();
}

void put(Fmt& f, const Reflection& v) {
  Record(f, "Reflection").field("transparency", v.transparency).field("size", v.size)
      .field("distance", v.distance).field("blur", v.blur).finish();
}

void put(Fmt& f, const TextEffects& v) {
  Record(f, "TextEffects").field("fill", v.fill).field("outline", v.outline).field("shadow", v.shadow)
      .field("glow", v.glow).field("reflection", v.reflection).finish();
}

void put(Fmt& f, const DashStop& v) {
  Record(f, "DashStop").field("dash", v.dash).field("space", v.space).finish();
}

void put(Fmt& f, const LineDash& v) {
  static constexpr std::array<std::string_view, 12> names{
      "Solid", "Dot", "Dash", "LongDash", "DashDot", "LongDashDot", "LongDashDotDot", "SystemDash",
      "SystemDot", "SystemDashDot", "SystemDashDotDot", "Custom"};
  // Custom is tested first because it alone carries data and prints its stops as `Custom([...])`.
  // The other kinds print as a plain name, and `stops` is not shown for them even when it is
  // filled.
  if (v.kind == LineDashKind::Custom) tuple1(f, "Custom", v.stops);
  else put_enum(f, v.kind, names);
}

void put(Fmt& f, const TextWarp& v) {
  Record(f, "TextWarp").field("preset", v.preset).field("adj", v.adj).finish();
}

}  // namespace

// Appends to `out` without clearing it, so several values can be collected in one string. The
// level starts at 0 whatever is already in the string, so pretty text added behind an indented
// line does not take over its indentation.
template <class T>
void append_debug_form(std::string& out, const T& value, bool pretty) {
  Fmt f{out, pretty};
  put(f, value);
}

// Builds the whole text first and hands it over in one unformatted write, so a width or fill set
// on the stream has no effect. The result is the state of the stream afterwards, which is also
// false if it had already failed before the call.
template <class T>
bool write_debug_form(std::ostream& out, const T& value, bool pretty) {
  const std::string text = debug_form(value, pretty);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out);
}

// Separate from the double version because the shortest digits depend on the type: 0.1f prints as
// "0.1" here, but widened to double it would print as "0.10000000149011612".
std::string debug_float(float value) {
  std::string s;
  put_float(s, value);
  return s;
}
// Skips the short cut for floats and goes through the scientific digits. The limits of 1e-4 and
// 1e16 for the exponent form are the same.
std::string debug_float(double value) {
  std::string s;
  put_float(s, value);
  return s;
}
// The result includes the surrounding double quotes, with quotes, backslashes and control
// characters inside escaped. An empty input gives just the two quotes.
std::string debug_text(std::string_view utf8) {
  std::string s;
  put_text(s, utf8);
  return s;
}
// The character comes back in single quotes, so a line feed gives `'\n'` and an apostrophe `'\''`.
std::string debug_char(char32_t c) { return debug_form(c); }

// The `put` overloads live in an unnamed namespace, so these templates can only be instantiated in
// this source file. Using them elsewhere with a type not listed below fails at link time.
#define TAVIX_INSTANTIATE(T)                                            \
  template void append_debug_form<T>(std::string&, const T&, bool);   \
  template bool write_debug_form<T>(std::ostream&, const T&, bool);
// The lists cover the plain names. The container and PropChange types after them are instantiated
// one by one, and a new combination needs its own line there.
TAVIX_RECORDS(TAVIX_INSTANTIATE)
TAVIX_ENUMS(TAVIX_INSTANTIATE)
TAVIX_INSTANTIATE(char32_t)
TAVIX_INSTANTIATE(MList)
TAVIX_INSTANTIATE(std::vector<GradStop>)
TAVIX_INSTANTIATE(PropChange<CharProps>)
TAVIX_INSTANTIATE(PropChange<ParaProps>)
TAVIX_INSTANTIATE(PropChange<SectionProps>)
TAVIX_INSTANTIATE(PropChange<TableProps>)
TAVIX_INSTANTIATE(PropChange<RowProps>)
TAVIX_INSTANTIATE(PropChange<CellProps>)
#undef TAVIX_INSTANTIATE
#undef TAVIX_RECORDS
#undef TAVIX_ENUMS

}  // namespace tavix::word
