// Font files, file names and the words of style names.

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include "word/fonts/detail/text.h"
#include "word/fonts/fontdb.h"

namespace tavix::word::fonts {

namespace {

// Reads font files, tells their format from the first bytes, builds file names for fonts that
// users add, and gets weight, slant and family wording from style names. The functions share no
// state and return new values, so they can be called in any order. The style functions reduce text
// to a key of lower-case letters and digits before looking for words in it. The file name
// functions clean the offered name and then number it if it is taken. Failures show as an empty
// optional or, when lower-casing, as the unchanged input.
void append_utf8(std::string& out, UChar32 c) {
  char buf[4];
  std::int32_t len = 0;
  UBool err = false;
  U8_APPEND(buf, len, 4, c, err);
  if (!err) out.append(buf, std::size_t(len));
}

// Works on byte offsets of whole code points, and `begin` at s.size() means nothing but white
// space so far. "  A b " gives begin 2 and end 5, so "A b" is returned with its inner space kept.
// Text of white space alone gives an empty string.
std::string trim_unicode(std::string_view s) {
  std::size_t begin = s.size(), end = 0;
  detail::each_code_point(s, [&](UChar32 c, std::size_t a, std::size_t b) {
    if (!u_isUWhiteSpace(c)) {
      if (begin == s.size()) begin = a;
      end = b;
    }
  });
  if (begin >= end) return {};
  return std::string(s.substr(begin, end - begin));
}

}  // namespace

// Comparing sizes first is sound because ASCII folding never changes the length. Other bytes must
// match exactly, so "É" and "é" differ here.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fa = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] + 32) : a[i];
    auto fb = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] + 32) : b[i];
    if (fa != fb) return false;
  }
  return true;
}

std::string unicode_lower(std::string_view text) {
  // The whole string at once, so context-dependent mappings (final sigma)
  // come out right.
  UErrorCode err = U_ZERO_ERROR;
  std::int32_t n16 = 0;
  // This call has no buffer and only measures the UTF-16 length. It reports an overflow error by
  // design, which is why `err` is reset before the real conversion. Malformed UTF-8 becomes U+FFFD
  // instead of failing.
  u_strFromUTF8WithSub(nullptr, 0, &n16, text.data(), std::int32_t(text.size()), 0xFFFD, nullptr, &err);
  err = U_ZERO_ERROR;
  std::vector<UChar> src(std::size_t(n16) + 1);
  u_strFromUTF8WithSub(src.data(), n16 + 1, &n16, text.data(), std::int32_t(text.size()), 0xFFFD, nullptr, &err);
  if (U_FAILURE(err)) return std::string(text);
  // Lower-casing can lengthen text, hence the spare room. If it still does not fit, the error
  // check returns the input unchanged.
  std::vector<UChar> dst(std::size_t(n16) * 3 + 4);
  err = U_ZERO_ERROR;
  std::int32_t m = u_strToLower(dst.data(), std::int32_t(dst.size()), src.data(), n16, "", &err);
  if (U_FAILURE(err)) return std::string(text);
  // One UTF-16 unit needs at most three UTF-8 bytes.
  std::string out(std::size_t(m) * 3 + 4, '\0');
  std::int32_t n8 = 0;
  err = U_ZERO_ERROR;
  u_strToUTF8(out.data(), std::int32_t(out.size()), &n8, dst.data(), m, &err);
  if (U_FAILURE(err)) return std::string(text);
  out.resize(std::size_t(n8));
  return out;
}

// A less-than test for sorting, not a test for equality.
bool compare_family_names(std::string_view a, std::string_view b) {
  // Most family names are ASCII, whose full lower-case form is the ASCII
  // one: they compare without building either form.
  const auto ascii = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  if (ascii(a) && ascii(b)) {
    // Works on unsigned bytes because std::string also orders its characters that way. Both paths
    // then agree, and a list mixing ASCII and other names sorts consistently.
    const auto lower = [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + 32) : u;
    };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return lower(x) < lower(y); });
  }
  return unicode_lower(a) < unicode_lower(b);
}

std::optional<std::vector<std::uint8_t>> read_font_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  if (std::uint64_t(st.st_size) > MAX_FONT_READ_BYTES) return std::nullopt;
  // The extra byte lets a file of the reported size reach its end without the buffer growing: for
  // 1000 bytes the buffer has 1001, and the second read returns 0. The loop still reads to the
  // real end, since the file may change after fstat.
  std::vector<std::uint8_t> out(std::size_t(st.st_size) + 1);
  std::size_t have = 0;
  // One byte over the limit, so a file that grew too large can be told from one exactly at the
  // limit.
  const std::size_t cap = MAX_FONT_READ_BYTES + 1;
  for (;;) {
    if (have == out.size()) {
      if (out.size() >= cap) break;
      out.resize(std::min<std::size_t>(cap, out.size() * 2 + 4096));
    }
    ssize_t got = ::read(fd, out.data() + have, out.size() - have);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    have += std::size_t(got);
  }
  if (have > MAX_FONT_READ_BYTES) return std::nullopt;
  out.resize(have);
  return out;
}

std::optional<FontFileKind> detect_font_kind(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4) return std::nullopt;
  std::string_view head(reinterpret_cast<const char*>(bytes.data()), 4);
  // The length is given because the signature contains zero bytes, at which a plain literal would
  // be cut off.
  if (head == std::string_view("\0\1\0\0", 4) || head == "true" || head == "typ1") return FontFileKind::TrueType;
  if (head == "OTTO") return FontFileKind::OpenType;
  if (head == "ttcf") return FontFileKind::Collection;
  if (head == "wOFF") return FontFileKind::Woff;
  if (head == "wOF2") return FontFileKind::Woff2;
  return std::nullopt;
}

// Keeps the part after the last slash or backslash, drops its ending, and picks a new ending from
// the data rather than the offered name. "C:\Fonts\My*Font.ttf" with OpenType data becomes
// "My_Font.otf".
std::string user_font_file_name(std::string_view offered, std::span<const std::uint8_t> bytes) {
  auto sep = offered.find_last_of("/\\");
  std::string_view comp = sep == std::string_view::npos ? offered : offered.substr(sep + 1);
  auto dot = comp.rfind('.');
  std::string_view stem = dot == std::string_view::npos ? comp : comp.substr(0, dot);
  std::string cleaned;
  int count = 0;
  detail::each_code_point(stem, [&](UChar32 c, std::size_t, std::size_t) {
    // The limit counts code points, not bytes, so a long name is never cut inside a character.
    if (count++ >= 64) return;
    if (u_isalnum(c) || u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || c == ' ' || c == '-' || c == '_')
      append_utf8(cleaned, c);
    else
      cleaned.push_back('_');
  });
  cleaned = trim_unicode(cleaned);
  // Gives a name to an empty stem, as from ".ttf", and keeps the result from starting with a
  // hyphen: "-x" becomes "font-x".
  if (cleaned.empty() || cleaned.front() == '-') cleaned = "font" + cleaned;
  auto kind = detect_font_kind(bytes);
  std::string_view ending = kind == FontFileKind::Collection ? "ttc" : kind == FontFileKind::OpenType ? "otf" : "ttf";
  return cleaned + "." + std::string(ending);
}

// Names differing only in ASCII case count as the same, so they do not clash on file systems that
// ignore case. If "Font.ttf" is taken, "Font-2.ttf" is tried next, then "Font-3.ttf".
std::string unique_user_font_name(const std::string& name, const std::vector<std::string>& taken) {
  auto is_taken = [&](std::string_view cand) {
    for (const auto& t : taken)
      if (equal_ignoring_ascii_case(t, cand)) return true;
    return false;
  };
  if (!is_taken(name)) return name;
  auto dot = name.rfind('.');
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  std::string ending = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  for (int n = 2; n <= 9999; ++n) {
    std::string cand = stem + "-" + std::to_string(n) + "." + ending;
    if (!is_taken(cand)) return cand;
  }
  return stem + "-x." + ending;
}

// Drops spaces, hyphens and other marks so that spellings agree: "Semi-Bold Italic" and "SemiBold
// Italic" both give "semibolditalic".
std::string style_key(std::string_view style) {
  std::string kept;
  detail::each_code_point(style, [&](UChar32 c, std::size_t, std::size_t) {
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_isdigit(c) || u_isalnum(c)) append_utf8(kept, c);
  });
  return unicode_lower(kept);
}

float style_weight(std::string_view style) {
  // The first word found wins, so compound words must stand before the words they contain. With
  // "bold" ahead of "semibold", a semibold style would get 700 instead of 600.
  static constexpr std::pair<std::string_view, float> words[] = {
      {"extralight", 200}, {"ultralight", 200}, {"semibold", 600}, {"demibold", 600}, {"extrabold", 800},
      {"ultrabold", 800},  {"hairline", 100},   {"thin", 100},     {"light", 300},    {"medium", 500},
      {"bold", 700},       {"black", 900},      {"heavy", 900}};
  auto key = style_key(style);
  for (const auto& [word, weight] : words)
    if (key.find(word) != std::string::npos) return weight;
  return 400;
}

bool style_is_italic(std::string_view style) {
  auto key = style_key(style);
  // "it" must be the whole key, since as a part it would also match inside unrelated words.
  return key.find("italic") != std::string::npos || key.find("oblique") != std::string::npos || key == "it";
}

// Adds to the family those style words that are not plain regular, bold or italic wording, after
// cutting the style at the first brace. Family "Foo" with style "Semibold Italic {x}" gives "Foo
// Semibold". Whole words are compared, so "Semibold" is not dropped for containing "bold".
std::string legacy_family_name(std::string_view family, std::string_view style) {
  auto brace = style.find('{');
  std::string cut = trim_unicode(style.substr(0, brace));
  std::vector<std::string> words;
  std::string cur;
  detail::each_code_point(cut, [&](UChar32 c, std::size_t a, std::size_t b) {
    if (u_isUWhiteSpace(c)) {
      if (!cur.empty()) words.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.append(cut, a, b - a);
    }
  });
  if (!cur.empty()) words.push_back(std::move(cur));
  std::string out(family);
  bool first = true;
  for (const auto& w : words) {
    bool style_word = false;
    for (std::string_view s : {"bold", "italic", "normal", "oblique", "regular"})
      if (equal_ignoring_ascii_case(w, s)) style_word = true;
    if (style_word) continue;
    out += first ? " " : " ";
    out += w;
    first = false;
  }
  return out;
}

}  // namespace tavix::word::fonts
