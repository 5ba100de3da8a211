// The sentences that reading aloud speaks, and their languages
// (word/engine/detail/read_aloud.h).
#include <algorithm>
#include <array>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "common/text/ascii.h"
#include "common/text/ascii_upper.h"
#include "word/engine/detail/read_aloud.h"

namespace tavix::word {

namespace {

bool speech_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

bool speech_letter_or_digit(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) || u_isdigit(static_cast<UChar32>(c)) ||
         u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool is_terminator(char32_t c) {
  return c == U'!' || c == U'.' || c == U'?' || c == 0x2026 || c == 0x3002 || c == 0xFF01 || c == 0xFF1F;
}

// The marks ! . ? are listed along with quotes and brackets, so the rest of "?!" or "..." stays
// with the sentence that its first mark ends.
bool is_closer(char32_t c) {
  switch (c) {
    case 0x21: case 0x22: case 0x27: case 0x29: case 0x2E: case 0x3F: case 0x5D: case 0xBB: case 0x2019:
    case 0x201D: return true;
    default: return false;
  }
}

// Lower case and without the final full stop, because the word looked up ends just before it;
// inner stops stay, as in "e.g". The size must equal the number of entries: a larger one would add
// empty entries, and a full stop standing alone, whose word is empty, would match them.
constexpr std::array<std::string_view, 47> kAbbreviations = {
    "al",  "e.g",  "i.e",  "eg",   "ie",  "cf",   "vs",  "etc", "fig",   "figs", "eq",  "eqs",
    "no",  "nos",  "p",    "pp",   "vol", "vols", "ch",  "chap", "sec",  "tab",  "ref", "refs",
    "dr",  "mr",   "mrs",  "ms",   "prof", "st",  "approx", "ca", "resp", "ed",  "eds", "suppl",
    "jr",  "sr",   "inc",  "ltd",  "co",  "dept", "est", "min", "max",   "viz",  "ibid"};

void append_utf8(std::string& out, char32_t c) {
  char buf[4];
  std::size_t n = 0;
  UBool error = false;
  U8_APPEND(reinterpret_cast<uint8_t*>(buf), n, 4, static_cast<UChar32>(c), error);
  if (!error) out.append(buf, n);
}

std::string lower_utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) append_utf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
  return out;
}

std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, text.size(), c);
    out.push_back(c < 0 ? 0xFFFD : static_cast<char32_t>(c));
  }
  return out;
}

// The text an object marker reads as: what the paragraph's visible text
// renders for it.
std::string object_reading_text(const InlineObject& o) {
  Paragraph one;
  one.text = "\xEF\xBF\xBC";
  one.objects.push_back(o);
  return one.visible_text();
}

// Groups languages that share a script under one code: "uk" and "bg" both give "ru". A code
// outside the table, such as "en", gives nothing. Case matters, so callers pass lower case.
std::optional<std::string> script_family(std::string_view code) {
  if (code.size() != 2) return std::nullopt;
  static constexpr std::pair<std::string_view, std::string_view> kFamilies[] = {
      {"ru", "ru"}, {"uk", "ru"}, {"be", "ru"}, {"bg", "ru"}, {"sr", "ru"}, {"mk", "ru"}, {"kk", "ru"},
      {"ky", "ru"}, {"mn", "ru"}, {"tg", "ru"}, {"el", "el"}, {"ar", "ar"}, {"fa", "ar"}, {"ur", "ar"},
      {"ps", "ar"}, {"ku", "ar"}, {"sd", "ar"}, {"ug", "ar"}, {"he", "he"}, {"yi", "he"}, {"th", "th"},
      {"ko", "ko"}, {"ja", "ja"}, {"zh", "zh"}};
  for (const auto& [c, f] : kFamilies) {
    if (c == code) return std::string(f);
  }
  return std::nullopt;
}

// One pass that doesn't look again at what it wrote: turning two spaces into one leaves two out of
// four. `from` must not be empty, or `at` would stop advancing.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t hit = text.find(from, at);
    if (hit == std::string::npos) break;
    out.append(text, at, hit - at);
    out.append(to);
    at = hit + from.size();
  }
  out.append(text, at);
  return out;
}

std::string clean_up(std::string text) {
  static constexpr std::pair<std::string_view, std::string_view> kReplacements[] = {
      {"()", ""}, {"[]", ""}, {"( )", ""}, {"[ ]", ""}, {" .", "."}, {" ,", ","}, {" ;", ";"}, {" :", ":"}, {"  ", " "}};
  // One replacement can make room for another, so the passes repeat: "as shown () ." becomes "as
  // shown ." in the first pass and "as shown." in the second. Each replacement is shorter than
  // what it replaces, so an unchanged size means an unchanged text, and the loop must end.
  for (;;) {
    const std::size_t before = text.size();
    for (const auto& [from, to] : kReplacements) text = replace_all(std::move(text), from, to);
    if (text.size() == before) return text;
  }
}

}  // namespace

bool is_citation_field(std::string_view instruction) {
  const auto first_word = [](std::string_view s) {
    std::size_t a = 0;
    while (a < s.size() && ascii::is_space(s[a])) ++a;
    std::size_t b = a;
    while (b < s.size() && !ascii::is_space(s[b])) ++b;
    return std::make_pair(ascii::uppered(s.substr(a, b - a)), a);
  };
  const auto [word, at] = first_word(instruction);
  if (word == "CITATION" || word == "BIBLIOGRAPHY") return true;
  if (word != "ADDIN") return false;
  const auto [next, unused] = first_word(instruction.substr(at + 5));
  for (std::string_view p : {"ZOTERO_ITEM", "ZOTERO_BIBL", "CSL_CITATION", "CSL_BIBLIOGRAPHY", "MENDELEY", "EN.CITE",
                             "EN.REFLIST"}) {
    if (next.starts_with(p)) return true;
  }
  return false;
}

// Checks the form and not whether the language exists: after trimming, 1 to 12 ASCII letters,
// digits and hyphens, the first a letter. "zh-Hans-CN" passes with its case kept; "en_US" gives
// nothing.
std::optional<std::string> valid_language_tag(std::string_view text) {
  const std::string_view t = ascii::trim(text);
  if (t.empty() || t.size() > 12) return std::nullopt;
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(t.front())) return std::nullopt;
  for (char c : t) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '-') return std::nullopt;
  }
  return std::string(t);
}

bool language_matches_script(std::string_view code, std::string_view tag) {
  const std::string primary = ascii::lowered(tag.substr(0, tag.find('-')));
  const std::optional<std::string> a = script_family(code);
  const std::optional<std::string> b = script_family(primary);
  // Also true when neither code is in the table. The codes that detect_script_language returns are
  // all in it, so for them a tag such as "en-US" doesn't match.
  if (a == b) return true;
  // Han characters without kana are detected as "zh" but can also be Japanese or Korean, so those
  // tags are accepted too.
  return code == "zh" && (b == std::optional<std::string>("ja") || b == std::optional<std::string>("ko"));
}

// Counts letters by script and answers with the largest group. Spaces, digits and punctuation
// don't count, and purely Latin text gives nothing, because its letters go to `other`, which is no
// candidate.
std::optional<std::string> detect_script_language(std::string_view text) {
  enum { cyr, greek, arabic, hebrew, thai, hangul, kana, han, other, kBuckets };
  std::array<std::uint64_t, kBuckets> n{};
  bool ukrainian = false;
  for (char32_t c : decode_utf8(text)) {
    const bool letter = (c < 0x80 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) ||
                        (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC));
    if (!letter) continue;
    const auto in = [c](char32_t a, char32_t b) { return c >= a && c <= b; };
    if (in(0x400, 0x52F) || in(0x1C80, 0x1C8F) || in(0x2DE0, 0x2DFF) || in(0xA640, 0xA69F)) {
      ++n[cyr];
      // Ukrainian letters that the Russian alphabet lacks. A single one anywhere turns the
      // Cyrillic answer from "ru" to "uk".
      if (c == 0x454 || c == 0x456 || c == 0x457 || c == 0x491 || c == 0x404 || c == 0x406 || c == 0x407 ||
          c == 0x490) {
        ukrainian = true;
      }
    } else if (in(0x370, 0x3FF) || in(0x1F00, 0x1FFF)) {
      ++n[greek];
    } else if (in(0x600, 0x6FF) || in(0x750, 0x77F) || in(0x8A0, 0x8FF) || in(0xFB50, 0xFDFF) || in(0xFE70, 0xFEFF)) {
      ++n[arabic];
    } else if (in(0x590, 0x5FF) || in(0xFB1D, 0xFB4F)) {
      ++n[hebrew];
    } else if (in(0xE00, 0xE7F)) {
      ++n[thai];
    } else if (in(0x1100, 0x11FF) || in(0x3130, 0x318F) || in(0xAC00, 0xD7AF)) {
      ++n[hangul];
    } else if (in(0x3040, 0x30FF) || in(0x31F0, 0x31FF)) {
      ++n[kana];
    } else if (in(0x3400, 0x4DBF) || in(0x4E00, 0x9FFF) || in(0xF900, 0xFAFF) || in(0x20000, 0x2FFFF)) {
      ++n[han];
    } else {
      ++n[other];
    }
  }
  std::uint64_t total = 0;
  for (std::uint64_t v : n) total += v;
  // Japanese mixes kana with Han characters, so a single kana moves the Han count to Japanese: two
  // kana and three Han give 5 for "ja" and 0 for "zh".
  const std::uint64_t japanese = n[kana] ? n[kana] + n[han] : 0;
  const std::uint64_t chinese = n[kana] ? 0 : n[han];
  const std::pair<std::uint64_t, std::string_view> candidates[] = {
      {n[cyr], ukrainian ? "uk" : "ru"}, {n[greek], "el"}, {n[arabic], "ar"}, {n[hebrew], "he"},
      {n[thai], "th"}, {n[hangul], "ko"}, {japanese, "ja"}, {chinese, "zh"}};
  const auto* best = &candidates[0];
  for (const auto& c : candidates) {
    if (c.first > best->first) best = &c;
  }
  // The winner needs a fifth of the letters. With 2 Cyrillic letters among 10, 2 * 5 isn't below
  // 10 and "ru" is returned; among 11 it is, and there is no answer.
  if (best->first == 0 || best->first * 5 < total) return std::nullopt;
  return std::string(best->second);
}

// The script of the text outranks a tag that doesn't fit it: Russian text tagged "en-US" gives
// "ru", while Bulgarian text tagged "bg-BG" keeps its tag. For Arabic and Hebrew `lang_bidi` is
// tried first. When the script tells nothing, the answer is `lang` if it is well formed, else
// nothing.
std::optional<std::string> speech_language(std::string_view text, const std::optional<std::string>& lang,
                                           const std::optional<std::string>& lang_bidi) {
  const std::optional<std::string> l = lang ? valid_language_tag(*lang) : std::nullopt;
  const std::optional<std::string> lb = lang_bidi ? valid_language_tag(*lang_bidi) : std::nullopt;
  const std::optional<std::string> script = detect_script_language(text);
  if (!script) return l;
  if ((*script == "ar" || *script == "he") && lb && language_matches_script(*script, *lb)) return lb;
  if (l && language_matches_script(*script, *l)) return l;
  return script;
}

// Walks the paragraphs from `start` up to but not including `end`; in each it builds a plain text,
// cuts it into sentences and turns those into chunks, so a sentence doesn't run on into the next
// paragraph. Reaching kMaxReadingChunks ends the walk early.
std::vector<ReadingChunk> build_reading_chunks(const Document& doc, const Pos& start, const std::optional<Pos>& end,
                                               bool skip) {
  std::vector<ReadingChunk> out;
  const StoryRef story = start.story;
  std::vector<std::pair<Pos, Pos>> citations;
  if (skip) {
    for (const FieldRange& f : doc.field_ranges(story)) {
      if (is_citation_field(f.instr)) citations.emplace_back(f.start, f.end);
    }
  }
  for (const IndexPath& path : doc.paragraph_paths(story)) {
    if (compare_paths(path, start.path) < 0) continue;
    if (end && compare_paths(path, end->path) > 0) break;
    const Paragraph* p = doc.paragraph_at_path(story, path);
    if (!p) continue;
    // 3: the reading text and its map to the paragraph's bytes
    std::u32string chars;
    // One entry for each character in `chars`: its first byte and the byte past its last. The two
    // must grow together, since chunk positions are looked up here by character index.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> map;
    std::size_t marker = 0;
    for (std::size_t i = 0; i < p->text.size();) {
      const std::size_t at = i;
      UChar32 c = 0;
      U8_NEXT(reinterpret_cast<const uint8_t*>(p->text.data()), i, p->text.size(), c);
      const bool is_marker = c == 0xFFFC;
      const InlineObject* obj = is_marker && marker < p->objects.size() ? &p->objects[marker] : nullptr;
      // Counted before the range checks below, because markers ahead of `start` use up their
      // objects too; otherwise later markers would pair with the wrong ones.
      if (is_marker) ++marker;
      if (path == start.path && at < start.off) continue;
      if (end && path == end->path && at >= end->off) break;
      const Pos here{story, path, at};
      bool cited = false;
      for (const auto& [a, b] : citations) {
        if (compare_pos(a, here) <= 0 && compare_pos(here, b) < 0) {
          cited = true;
          break;
        }
      }
      if (cited) continue;
      if (is_marker) {
        if (!obj) continue;
        if (const auto* f = obj->as<InlineObject::Field>(); f && skip && is_citation_field(f->instr)) continue;
        for (char32_t oc : decode_utf8(object_reading_text(*obj))) {
          chars.push_back(oc == U'\t' || oc == U'\n' || oc == U'\f' || oc == 0x0E ? U' ' : oc);
          // Each character of the object's text maps to the whole marker, so a sentence that
          // starts or ends inside that text takes in the marker.
          map.emplace_back(at, i);
        }
        continue;
      }
      const char32_t ch = c < 0 ? 0xFFFD : static_cast<char32_t>(c);
      chars.push_back(ch == U'\t' || ch == U'\n' || ch == U'\f' || ch == 0x0E ? U' ' : ch);
      map.emplace_back(at, i);
    }
    // 4: sentences
    std::vector<std::pair<std::size_t, std::size_t>> sentences;
    const auto push_trimmed = [&](std::size_t a, std::size_t b) {
      while (a < b && speech_space(chars[a])) ++a;
      while (b > a && speech_space(chars[b - 1])) --b;
      if (a < b) sentences.emplace_back(a, b);
    };
    std::size_t s = 0;
    while (s < chars.size() && speech_space(chars[s])) ++s;
    for (std::size_t i = s; i < chars.size(); ++i) {
      // Text without a sentence end is cut at the first space after 600 characters, so words stay
      // whole.
      if (i - s >= 600 && speech_space(chars[i])) {
        push_trimmed(s, i);
        s = i;
        while (s < chars.size() && speech_space(chars[s])) ++s;
        // One less than `s`, because the loop's ++i then lands on it.
        i = s == 0 ? 0 : s - 1;
        continue;
      }
      if (!is_terminator(chars[i])) continue;
      std::size_t j = i + 1;
      while (j < chars.size() && is_closer(chars[j])) ++j;
      // A mark with more text right behind it ends nothing, which keeps "3.14" whole.
      if (j < chars.size() && !speech_space(chars[j])) continue;
      if (chars[i] == U'.') {
        // Steps back over letters, digits and inner stops, but not past the sentence start. In
        // "(e.g. this)" it halts at the bracket and `word` is "e.g", which is in the list. A
        // single letter is taken as an initial, so "J. Smith" isn't cut.
        std::size_t k = i;
        while (k > s && (chars[k - 1] == U'.' || speech_letter_or_digit(chars[k - 1]))) --k;
        const std::u32string word = chars.substr(k, i - k);
        const std::string lower = lower_utf8(word);
        const bool single_letter = word.size() == 1 && u_hasBinaryProperty(static_cast<UChar32>(word[0]), UCHAR_ALPHABETIC);
        if (single_letter || std::find(kAbbreviations.begin(), kAbbreviations.end(), lower) != kAbbreviations.end()) {
          continue;
        }
      }
      push_trimmed(s, j);
      s = j;
      while (s < chars.size() && speech_space(chars[s])) ++s;
      i = s == 0 ? 0 : s - 1;
      if (s >= chars.size()) break;
    }
    // The rest has no end mark, or closes with an abbreviation that didn't count as one; it is
    // still read.
    if (s < chars.size()) push_trimmed(s, chars.size());
    // 5: chunks
    for (const auto& [a, b] : sentences) {
      if (out.size() >= kMaxReadingChunks) return out;
      std::string text;
      bool in_space = false;
      for (std::size_t k = a; k < b; ++k) {
        if (speech_space(chars[k])) {
          in_space = true;
          continue;
        }
        if (in_space && !text.empty()) text += ' ';
        in_space = false;
        append_utf8(text, chars[k]);
      }
      // Trimmed again because a removed "()" at the front can leave a space. The chunk's positions
      // aren't affected, as they come from `map`.
      text = std::string(ascii::trim(clean_up(std::move(text))));
      const std::u32string decoded = decode_utf8(text);
      if (std::none_of(decoded.begin(), decoded.end(), speech_letter_or_digit)) continue;
      ReadingChunk chunk;
      chunk.start = Pos{story, path, map[a].first};
      chunk.end = Pos{story, path, map[b - 1].second};
      // The language of the run that holds the first byte.
      const CharProps* run_props = &*p->mark;
      std::uint64_t run_end = 0;
      for (const Run& r : p->runs) {
        run_end += r.len;
        // With runs of 5 and 7 bytes, byte 5 fails 5 > 5 and passes 12 > 5, so it belongs to the
        // second run.
        if (run_end > map[a].first) {
          run_props = &*r.props;
          break;
        }
      }
      const CharProps resolved = doc.styles->effective_char_props(p->props->style, nullptr, *run_props);
      // Judged for each sentence, so one paragraph can give chunks in several languages. It has to
      // come before `text` is moved into the chunk.
      chunk.language = speech_language(text, resolved.lang, run_props->lang_bidi);
      chunk.text = std::move(text);
      out.push_back(std::move(chunk));
    }
  }
  return out;
}

}  // namespace tavix::word
