// The embedded Russian supplement: base forms with declension codes,
// expanded into every form when the supplement is built on first use.
#include <unordered_set>

#include "word/proof/detail/text.h"
#include "word/proof/proof.h"

namespace tavix::word::proof::data {
// The bytes come with an explicit size, and the reader builds a view from both, so no terminating
// zero is needed.
extern const unsigned char russian_supplement_txt[];
extern const std::size_t russian_supplement_txt_size;
}  // namespace tavix::word::proof::data

namespace tavix::word::proof {
namespace {

bool ends(std::string_view s, std::string_view e) { return s.ends_with(e); }

// Decodes the whole string to reach its last character, since Cyrillic letters take two bytes. An
// empty string gives 0, which `in` refuses.
char32_t last_letter(std::string_view s) {
  const auto cs = text::decode(s);
  return cs.empty() ? 0 : cs.back();
}

bool in(char32_t c, std::u32string_view set) { return c && set.find(c) != std::u32string_view::npos; }

std::vector<std::string> with_endings(const std::string& stem, std::initializer_list<std::string_view> endings) {
  std::vector<std::string> out;
  for (auto e : endings) out.push_back(stem + std::string(e));
  return out;
}

// Cuts four bytes, two Cyrillic letters, off the base and adds the case endings that suit the
// letter left at the end of the stem. A base without one of the three endings comes back alone.
// The position of a form in the list is part of the contract, because the tests index into it.
std::vector<std::string> adjective_forms(const std::string& base) {
  if (ends(base, "ый") || ends(base, "ой")) {
    const std::string stem = base.substr(0, base.size() - 4);
    auto out = with_endings(stem, {"ого", "ому", "ым", "ом", "ая", "ой", "ую", "ое", "ые", "ых", "ыми"});
    // The base goes last. For an "ой" base the list above already holds it, so it appears twice;
    // the set in `supplement` absorbs that.
    out.push_back(base);
    return out;
  }
  if (ends(base, "ий")) {
    const std::string stem = base.substr(0, base.size() - 4);
    const char32_t before = last_letter(stem);
    // The stem of "русский" ends in "к", so it takes the hard endings but keeps "и" where other
    // hard stems have "ы".
    if (in(before, U"гкх"))
      return with_endings(stem, {"ий", "ого", "ому", "им", "ом", "ая", "ой", "ую", "ое", "ие", "их", "ими"});
    if (in(before, U"жчшщ"))
      return with_endings(stem, {"ий", "его", "ему", "им", "ем", "ая", "ей", "ую", "ее", "ие", "их", "ими"});
    // Any other letter means a soft stem: "синий" gives "синяя", not "синая".
    return with_endings(stem, {"ий", "его", "ему", "им", "ем", "яя", "ей", "юю", "ее", "ие", "их", "ими"});
  }
  return {base};
}

struct Supplement {
  std::unordered_set<std::string> words, names;
};

// Built once, on the first call, and constant afterwards, so callers may keep the reference. Every
// form is stored in lower case, so whether it is a name is recorded only by the set it sits in.
const Supplement& supplement() {
  static const Supplement s = [] {
    Supplement out;
    const std::string_view t(reinterpret_cast<const char*>(data::russian_supplement_txt),
                             data::russian_supplement_txt_size);
    for (const std::string& line : text::data_lines(t)) {
      // Without a tab `npos` makes the whole line the base, and the empty code then yields just
      // that one form.
      const std::size_t tab = line.find('\t');
      const std::string base = text::trim_space(std::string_view(line).substr(0, tab));
      const std::string code = tab == std::string::npos ? std::string() : text::trim_space(line.substr(tab + 1));
      std::size_t i = 0;
      // The capital of the base decides for all its forms, and it must be read here, before
      // `lower` removes it.
      const bool name = !base.empty() && text::is_capital(text::next(base, i));
      for (auto& f : russian_word_forms(base, code)) (name ? out.names : out.words).insert(text::lower(f));
    }
    return out;
  }();
  return s;
}

}  // namespace

// The code selects which ending the base must have and which endings replace it. An unknown code,
// or a base without the expected ending, gives the base alone rather than an error.
std::vector<std::string> russian_word_forms(const std::string& base, std::string_view code) {
  if (code.empty()) return {base};
  // An equals sign starts a literal list of forms split at blanks: "=гуглю  гуглит" with base
  // "гуглить" gives those two and then the base.
  if (code.starts_with('=')) {
    std::vector<std::string> out;
    std::string_view rest = code.substr(1);
    std::size_t i = 0;
    while (i < rest.size()) {
      while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
      std::size_t j = i;
      while (j < rest.size() && rest[j] != ' ' && rest[j] != '\t') ++j;
      // Trailing blanks leave an empty piece, with j equal to i, which must not become a form.
      if (j > i) out.emplace_back(rest.substr(i, j - i));
      i = j;
    }
    out.push_back(base);
    return out;
  }
  // Cuts by byte length without looking at the text, so each caller first has to make sure that
  // the base ends in `e`.
  auto stem_without = [&](std::string_view e) { return base.substr(0, base.size() - e.size()); };
  if (code == "m") {
    const std::string Y = in(last_letter(base), U"гжкхчшщ") ? "и" : "ы";
    const std::string P = in(last_letter(base), U"жчшщ") ? "ей" : "ов";
    auto out = with_endings(base, {"", "а", "у", "ом", "е", Y, P, "ам", "ами", "ах"});
    // These stems get the "ем" form in addition to "ом", at the end of the list: "нож" yields both
    // "ножом" and "ножем".
    if (in(last_letter(base), U"жцчшщ")) out.push_back(base + "ем");
    return out;
  }
  if (code == "f") {
    if (!ends(base, "а")) return {base};
    const std::string stem = stem_without("а");
    const std::string Y = in(last_letter(stem), U"гжкхчшщ") ? "и" : "ы";
    auto out = with_endings(stem, {"а", Y, "е", "у", "ой", "ою", "", "ам", "ами", "ах"});
    // Two more forms for these stems, so "улица" has twelve where "книга" has ten.
    if (in(last_letter(stem), U"жцчшщ")) {
      out.push_back(stem + "ей");
      out.push_back(stem + "ею");
    }
    return out;
  }
  if (code == "fs") {
    if (!ends(base, "ь")) return {base};
    return with_endings(stem_without("ь"), {"ь", "и", "ью", "ей", "ям", "ями", "ях"});
  }
  if (code == "no") {
    if (!ends(base, "о")) return {base};
    return with_endings(stem_without("о"), {"о", "а", "у", "ом", "е", "", "ам", "ами", "ах"});
  }
  if (code == "fia") {
    if (!ends(base, "ия")) return {base};
    return with_endings(stem_without("ия"), {"ия", "ии", "ию", "ией", "иею", "ий", "иям", "иями", "иях"});
  }
  if (code == "nie") {
    if (!ends(base, "ие")) return {base};
    return with_endings(stem_without("ие"), {"ие", "ия", "ию", "ием", "ии", "ий", "иям", "иями", "иях"});
  }
  if (code == "adj") return adjective_forms(base);
  if (code == "ovat") {
    if (!ends(base, "овать")) return {base};
    const std::string stem = stem_without("овать");
    auto out = with_endings(stem, {"овать", "ую", "уешь", "ует", "уем", "уете", "уют", "овал", "овала", "овало",
                                   "овали", "уя", "уй", "уйте", "уется", "уются", "уюсь", "уешься", "уемся",
                                   "уетесь", "овался", "овалась", "овалось", "овались", "оваться", "овав",
                                   "овавшись"});
    // Each participle is itself an adjective in its base form, so it is declined in full by
    // `adjective_forms`.
    for (std::string_view e : {"уемый", "ованный", "ующий", "овавший", "ующийся", "овавшийся"}) {
      const std::string p = stem + std::string(e);
      if (ends(p, "ся")) {
        // The final "ся", four bytes, hides the adjective ending, so it is cut off before
        // declining and put back by `reflexive_forms`: "рисующийся" is declined as "рисующий" and
        // leads to "рисующегося".
        for (auto& f : reflexive_forms(adjective_forms(p.substr(0, p.size() - 4)))) out.push_back(f);
      } else {
        for (auto& f : adjective_forms(p)) out.push_back(f);
      }
    }
    out.push_back(stem + "ован");
    for (auto& f : with_endings(stem, {"ована", "овано", "ованы"})) out.push_back(f);
    return out;
  }
  return {base};
}

// Ordinary words match in whatever case they are typed, while names match only when the typed word
// begins with a capital. The lookup uses the lower-case text, but the capital has to be tested on
// the original.
bool is_russian_supplement_word(std::string_view word) {
  const std::string w = text::lower(word);
  const auto& s = supplement();
  if (s.words.contains(w)) return true;
  std::size_t i = 0;
  return !word.empty() && text::is_capital(text::next(word, i)) && s.names.contains(w);
}

}  // namespace tavix::word::proof
