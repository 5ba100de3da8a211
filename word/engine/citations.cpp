// The citation style catalogue, author names, citation and bibliography
// texts, and the numbering order of sources.
#include "word/engine/detail/citations.h"

#include <algorithm>
#include <array>
#include <map>

#include <unicode/uchar.h>

#include "common/text/ascii.h"
#include "common/text/white_space.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

// Keys are compared with the output of ascii_alnum_lower, so they must hold only lower-case ASCII
// letters and digits. Each one is matched as a prefix of the reduced name.
constexpr std::string_view kApaKeys[] = {"apa"};
constexpr std::string_view kChicagoKeys[] = {"chicago"};
constexpr std::string_view kGbKeys[] = {"gb"};
constexpr std::string_view kGostNameKeys[] = {"gost", "gostname"};
constexpr std::string_view kGostTitleKeys[] = {"gosttitle"};
constexpr std::string_view kHarvardKeys[] = {"harvard"};
constexpr std::string_view kIeeeKeys[] = {"ieee"};
constexpr std::string_view kIsoDateKeys[] = {"iso690"};
constexpr std::string_view kIsoNumKeys[] = {"iso690num", "iso690nmerical"};
constexpr std::string_view kMlaKeys[] = {"mla"};
constexpr std::string_view kSistKeys[] = {"sist"};
constexpr std::string_view kTurabianKeys[] = {"turabian"};

// In the templates, {name} is a placeholder filled by citations_placeholder, and ⟦...⟧ is a group
// that disappears whole when a placeholder in it is empty. The two GOST styles share these texts
// and differ only in sorting.
constexpr std::string_view kGostBook =
    "{n}. ⟦{names} ⟧{title}. –⟦ {city} :⟧⟦ {publisher},⟧ {year}.⟦ – URL: {url}.⟧";
constexpr std::string_view kGostJournal =
    "{n}. ⟦{names} ⟧{title} // {journal}. – {year}.⟦ – Vol. {volume}.⟧⟦ – P. {pages}.⟧⟦ – URL: {url}.⟧";

using CF = CitationForm;
using CS = CitationSort;

// The first entry is the fallback of citation_style_or_default, so moving APA changes what unknown
// names give. A page prefix of nullopt makes a numeric citation leave its pages out, while an
// empty et-al text and a name limit of 0 mean that all names are written.
const std::array<CitationStyle, 12> kCitationStyles{{
    {"APA", kApaKeys, CF::AuthorDate, ", ", ", p. ", "", "", "&", 3, ", ", ", & ", ", & ", "", 0, 2, 2,
     "⟦{names} ⟧({year}). {title}.⟦ {publisher}.⟧⟦ {url}⟧",
     "⟦{names} ⟧({year}). {title}. {journal}⟦, {volume}⟧⟦, {pages}⟧.⟦ {url}⟧", "References", CS::ByName},
    {"Chicago", kChicagoKeys, CF::AuthorDate, " ", ", ", "", "", "and", 3, ", ", ", and ", ", and ", "", 0, 0, 1,
     "⟦{names}. ⟧{year}. {title}.⟦ {pub}.⟧⟦ {url}⟧",
     "⟦{names}. ⟧{year}. {title}. {journal}⟦, {volume}⟧⟦, {pages}⟧.⟦ {url}⟧", "References", CS::ByName},
    {"GB/T 7714", kGbKeys, CF::Numeric, "", ", ", "[", "]", "and", 3, ", ", ", ", ", ", ", et al.", 3, 6, 6,
     "[{n}] ⟦{names}. ⟧{title}[{type}].⟦ {pub},⟧ {year}.⟦ {url}.⟧",
     "[{n}] ⟦{names}. ⟧{title}[{type}]. {journal}, {year}⟦, {volume}⟧⟦: {pages}⟧.⟦ {url}.⟧", "References",
     CS::CitationOrder},
    {"GOST (name sort)", kGostNameKeys, CF::Numeric, "", ", p. ", "[", "]", "and", 3, ", ", ", ", ", ", "", 0, 4, 4,
     kGostBook, kGostJournal, "References", CS::ByName},
    {"GOST (title sort)", kGostTitleKeys, CF::Numeric, "", ", p. ", "[", "]", "and", 3, ", ", ", ", ", ", "", 0, 4,
     4, kGostBook, kGostJournal, "References", CS::ByTitle},
    {"Harvard (Anglia)", kHarvardKeys, CF::AuthorDate, ", ", ", p. ", "", "", "and", 4, ", ", " and ", " and ", "", 0,
     2, 2, "⟦{names}, ⟧{year}. {title}.⟦ {pub}.⟧⟦ Available at: <{url}>.⟧",
     "⟦{names}, ⟧{year}. {title}. {journal}⟦, {volume}⟧⟦, pp. {pages}⟧.⟦ Available at: <{url}>.⟧", "References",
     CS::ByName},
    {"IEEE", kIeeeKeys, CF::Numeric, "", std::nullopt, "[", "]", "and", 3, ", ", ", ", ", ", "", 0, 3, 3,
     "[{n}] ⟦{names}, ⟧“{title},”⟦ {pub},⟧ {year}.⟦ {url}⟧",
     "[{n}] ⟦{names}, ⟧“{title},” {journal}⟦, {volume}⟧⟦, {pages}⟧, {year}.⟦ {url}⟧", "References",
     CS::CitationOrder},
    {"ISO 690 (author-date)", kIsoDateKeys, CF::AuthorDate, " ", ", p. ", "", "", "and", 4, ", ", " and ", " and ",
     "", 0, 5, 5, "⟦{names}, ⟧{year}. {title}.⟦ {pub}.⟧⟦ Available from: {url}⟧",
     "⟦{names}, ⟧{year}. {title}. {journal}⟦, {volume}⟧⟦, {pages}⟧.⟦ Available from: {url}⟧", "References",
     CS::ByName},
    {"ISO 690 (numerical)", kIsoNumKeys, CF::Numeric, "", ", p. ", "(", ")", "and", 4, ", ", " and ", " and ", "", 0,
     5, 5, "{n}. ⟦{names}. ⟧{title}.⟦ {pub},⟧ {year}.⟦ Available from: {url}⟧",
     "{n}. ⟦{names}. ⟧{title}. {journal}. {year}⟦, {volume}⟧⟦, {pages}⟧.⟦ Available from: {url}⟧", "References",
     CS::CitationOrder},
    {"MLA", kMlaKeys, CF::AuthorPage, "", std::nullopt, "", "", "and", 3, ", ", ", ", ", ", ", et al.", 1, 0, 0,
     "⟦{names}. ⟧“{title}.”⟦ {publisher},⟧ {year}.⟦ {url}⟧",
     "⟦{names}. ⟧“{title}.” {journal}⟦, {volume}⟧⟦, {pages}⟧, {year}.⟦ {url}⟧", "Works Cited", CS::ByName},
    {"SIST02", kSistKeys, CF::Numeric, "", ", p. ", "(", ")", "and", 3, "; ", "; ", "; ", "", 0, 0, 0,
     "{n}) ⟦{names}. ⟧{title}.⟦ {city},⟧⟦ {publisher},⟧ {year}.⟦ {url}⟧",
     "{n}) ⟦{names}. ⟧{title}. {journal}. {year}⟦, vol. {volume}⟧⟦, p. {pages}⟧.⟦ {url}⟧", "References",
     CS::CitationOrder},
    {"Turabian", kTurabianKeys, CF::AuthorDate, " ", ", ", "", "", "and", 4, ", ", ", and ", ", and ", "", 0, 0, 1,
     "⟦{names}. ⟧{title}.⟦ {pub},⟧ {year}.⟦ {url}.⟧",
     "⟦{names}. ⟧“{title}.” {journal}⟦ {volume}⟧ ({year})⟦: {pages}⟧.⟦ {url}.⟧", "Bibliography", CS::ByName},
}};

// Each bracket takes several bytes in UTF-8, so they are searched for as strings and skipped by
// their size, not by one char.
constexpr std::string_view kOpenGroup = "⟦";
constexpr std::string_view kCloseGroup = "⟧";

bool citations_alnum(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) ||
         u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Builds a new string because a mapped character can differ in byte length from its source, or
// become several characters.
std::string citations_case_mapped(std::string_view text, bool upper) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto [c, len] = utf8_at(text, i);
    out += full_case_map(c, upper);
    i += len;
  }
  return out;
}

// Appends, leaving out a leading "." where the text already ends with one.
void citations_append(std::string& to, std::string_view text) {
  // Avoids doubled periods where pieces meet: names ending in "et al." followed by the template's
  // ". " give "et al. ", and a missing year gives "n.d." and not "n.d..".
  if (!text.empty() && text.front() == '.' && !to.empty() && to.back() == '.') text.remove_prefix(1);
  to.append(text);
}

// Writes the author list for a bibliography entry. The limit applies before formatting, so GB/T
// 7714 with five authors writes three and then ", et al."; MLA writes one.
std::string citations_names(const Source& source, const CitationStyle& style) {
  std::vector<PersonName> names = parse_person_names(source.author);
  bool cut = false;
  if (style.max_names != 0 && style.max_names < names.size()) {
    names.resize(style.max_names);
    cut = true;
  }
  std::vector<std::string> written;
  // The first author can have a form of its own. Turabian uses form 0 and then form 1, as in
  // "Smith, Ann, and John Lee".
  for (std::size_t i = 0; i < names.size(); ++i)
    written.push_back(format_person_name(i == 0 ? style.first_name_form : style.other_name_form, names[i].last_name,
                                         names[i].first_names));
  std::string out;
  if (written.size() == 1) {
    out = written[0];
  } else if (written.size() == 2) {
    out = written[0] + std::string(style.two_names_separator) + written[1];
  } else if (written.size() >= 3) {
    // Joins all names but the last with the plain separator; the last gets its own. APA with three
    // names gives "A, B, & C", where A, B and C are the formatted names.
    for (std::size_t i = 0; i + 1 < written.size(); ++i) {
      if (i > 0) out += style.names_separator;
      out += written[i];
    }
    out += style.last_name_separator;
    out += written.back();
  }
  if (cut && !written.empty()) out += style.et_al;
  return out;
}

// Order matters. A web kind wins over everything, then a journal title decides before the stated
// kind, so a report with a journal is "J". A URL adds "/OL", which makes a book with a URL "M/OL";
// an unknown kind is "Z".
std::string citations_type_code(const Source& source) {
  const std::string kind = ascii::lowered(source.kind);
  if (kind == "web" || kind == "website") return "EB/OL";
  std::string letter;
  if (!source.journal.empty()) letter = "J";
  else if (kind.empty() || kind == "book") letter = "M";
  else if (kind == "report") letter = "R";
  else if (kind == "article") letter = "J";
  else letter = "Z";
  if (!source.url.empty()) letter += "/OL";
  return letter;
}

std::string citations_placeholder(std::string_view name, const Source& s, std::uint64_t number,
                                  const CitationStyle& style) {
  if (name == "n") return std::to_string(number);
  if (name == "names") return citations_names(s, style);
  if (name == "title") return s.title;
  if (name == "publisher") return s.publisher;
  if (name == "city") return s.city;
  if (name == "journal") return s.journal;
  if (name == "volume") return s.volume;
  if (name == "pages") return s.pages;
  if (name == "url") return s.url;
  // A missing year is never empty text, so it prints as "n.d." and can't make an optional group
  // vanish.
  if (name == "year") return s.year.empty() ? std::string("n.d.") : s.year;
  // Joins city and publisher as "Paris: Seuil". With one of them missing the other stands alone
  // without the colon, and only when both are missing is the value empty.
  if (name == "pub") {
    if (s.city.empty()) return s.publisher;
    if (s.publisher.empty()) return s.city;
    return s.city + ": " + s.publisher;
  }
  if (name == "type") return citations_type_code(s);
  // An unknown name counts as empty, so it drops an optional group and adds nothing to a fixed
  // one.
  return {};
}

// One group of a template: nothing when optional and a placeholder is empty.
std::optional<std::string> citations_group(std::string_view group, bool optional, const Source& s,
                                           std::uint64_t number, const CitationStyle& style) {
  // Copies literal text and filled placeholders in turn. With an empty volume the group ",
  // {volume}" yields nothing, so its comma goes too; in a fixed group the literal text stays.
  std::string piece;
  while (!group.empty()) {
    const std::size_t open = group.find('{');
    if (open == std::string_view::npos) {
      citations_append(piece, group);
      break;
    }
    citations_append(piece, group.substr(0, open));
    const std::size_t close = group.find('}', open);
    // A brace that is never closed is dropped, and the text after it goes round the loop again as
    // literal text.
    if (close == std::string_view::npos) {
      group.remove_prefix(open + 1);
      continue;
    }
    const std::string value = citations_placeholder(group.substr(open + 1, close - open - 1), s, number, style);
    if (optional && value.empty()) return std::nullopt;
    // Values go through the same joining rule as literals, so a title ending in a period does not
    // get a second one from the template.
    citations_append(piece, value);
    group.remove_prefix(close + 1);
  }
  return piece;
}

}  // namespace

// The span refers to the static table, so callers need not copy it to keep it.
std::span<const CitationStyle> citation_styles() { return kCitationStyles; }

// Appends to out without clearing it. Punctuation, spaces and bytes outside ASCII are left out:
// "GB/T 7714" adds "gbt7714".
void ascii_alnum_lower(std::string_view text, std::string& out) {
  for (const char c : text) {
    if (c >= 'A' && c <= 'Z') out += static_cast<char>(c + 32);
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
  }
}

// Tries the exact display name first, ignoring ASCII case and outer spaces, and then matches key
// prefixes on a reduced form, so file-like names work too. Null means that neither step found a
// style; otherwise the pointer refers to the static table.
const CitationStyle* find_citation_style(std::string_view name) {
  const std::string_view trimmed = trim_unicode_space(name);
  for (const CitationStyle& style : kCitationStyles)
    if (ascii::iequal(trimmed, style.display_name)) return &style;
  std::string reduced;
  ascii_alnum_lower(name, reduced);
  // The extension has lost its dot by now: "GostTitle.XSL" was reduced to "gosttitlexsl" and
  // becomes "gosttitle".
  if (reduced.size() > 2 && reduced.ends_with("xsl")) reduced.resize(reduced.size() - 3);
  const CitationStyle* best = nullptr;
  std::size_t best_length = 0;
  for (const CitationStyle& style : kCitationStyles) {
    for (const std::string_view key : style.keys) {
      // The longest key wins; among equally long keys the later one.
      if (key.size() <= reduced.size() && reduced.starts_with(key) && key.size() >= best_length) {
        best = &style;
        best_length = key.size();
      }
    }
  }
  return best;
}

const CitationStyle& citation_style_or_default(std::string_view name) {
  const CitationStyle* style = find_citation_style(name);
  return style ? *style : kCitationStyles[0];
}

// Built from the table, so the message follows any change to the styles.
std::string citation_style_choices_message() {
  std::string out = "style must be one of [";
  for (std::size_t i = 0; i < kCitationStyles.size(); ++i) {
    if (i > 0) out += ", ";
    out += "\"" + std::string(kCitationStyles[i].display_name) + "\"";
  }
  return out + "]";
}

// Splits at semicolons and skips blank pieces. "Smith, John; Ann Lee; Plato" gives Smith with
// John, Lee with Ann, and Plato with no first names.
std::vector<PersonName> parse_person_names(std::string_view text) {
  std::vector<PersonName> out;
  while (true) {
    const std::size_t semi = text.find(';');
    const std::string_view piece = trim_unicode_space(text.substr(0, semi));
    if (!piece.empty()) {
      PersonName name;
      // A comma is tested before a space because it marks the last name explicitly: "van Dyck,
      // Anton" keeps "van Dyck" whole, while "Anton van Dyck" is cut at its last space and gives
      // "Dyck".
      if (const std::size_t comma = piece.find(','); comma != std::string_view::npos) {
        name.last_name = std::string(trim_unicode_space(piece.substr(0, comma)));
        name.first_names = std::string(trim_unicode_space(piece.substr(comma + 1)));
      } else if (const std::size_t space = piece.rfind(' '); space != std::string_view::npos) {
        name.last_name = std::string(trim_unicode_space(piece.substr(space + 1)));
        name.first_names = std::string(trim_unicode_space(piece.substr(0, space)));
      } else {
        name.last_name = std::string(piece);
      }
      out.push_back(std::move(name));
    }
    // The last piece has no semicolon after it. Empty input also ends here, after one blank piece
    // and no names.
    if (semi == std::string_view::npos) break;
    text.remove_prefix(semi + 1);
  }
  return out;
}

// The tokens "John" and "Ronald" give "J. R." with periods and "J R" without. The first character
// is taken as UTF-8, not as a byte, so accented initials stay intact.
std::string name_initials(std::string_view first_names, bool periods) {
  std::vector<std::string> letters;
  utf8::for_each_token(first_names, [&letters](std::string_view name) {
    letters.emplace_back(utf8::first_chars(name, 1));
    return true;
  });
  std::string out;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    if (i > 0) out += periods ? ". " : " ";
    out += letters[i];
  }
  if (periods && !letters.empty()) out += ".";
  return out;
}

// For Smith and John the forms 0 to 5 give "Smith, John", "John Smith", "Smith, J.", "J. Smith",
// "Smith J." and "SMITH, John". Any higher form gives "SMITH J".
std::string format_person_name(std::uint8_t form, std::string_view last_name, std::string_view first_names) {
  std::string a, b;
  std::string_view separator = ", ";
  switch (form) {
    case 0: a = last_name, b = first_names; break;
    case 1: a = first_names, b = last_name, separator = " "; break;
    case 2: a = last_name, b = name_initials(first_names, true); break;
    case 3: a = name_initials(first_names, true), b = last_name, separator = " "; break;
    case 4: a = last_name, b = name_initials(first_names, true), separator = " "; break;
    case 5: a = citations_case_mapped(last_name, true), b = first_names; break;
    default: a = citations_case_mapped(last_name, true), b = name_initials(first_names, false), separator = " "; break;
  }
  // With one part empty the other is returned alone, so no stray separator shows for a single-word
  // name.
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + std::string(separator) + b;
}

// Builds the text that stands in the running document. Only last names are used, and a source
// without authors is cited by its title. The number matters only to numeric styles.
std::string citation_text(const Source& source, const CitationStyle& style, std::uint64_t number,
                          std::string_view pages) {
  const std::vector<PersonName> names = parse_person_names(source.author);
  // The floor of 2 keeps a single author from ever being shortened. With a value of 3, two authors
  // are both named and three become "A et al."; with 4, three authors are written "A, B and C".
  const std::size_t et_al_from = std::max<std::size_t>(style.et_al_from, 2);
  std::string who;
  if (names.empty()) {
    who = source.title;
  } else if (names.size() == 1) {
    who = names[0].last_name;
  } else if (names.size() >= et_al_from) {
    who = names[0].last_name + " et al.";
  } else if (names.size() == 2) {
    who = names[0].last_name + " " + std::string(style.and_word) + " " + names[1].last_name;
  } else {
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
      if (i > 0) who += ", ";
      who += names[i].last_name;
    }
    who += " " + std::string(style.and_word) + " " + names.back().last_name;
  }
  switch (style.form) {
    case CitationForm::AuthorDate:
      // The page prefix is added only when there are pages: APA gives "(Smith, 2020)" or "(Smith,
      // 2020, p. 5)", and Chicago "(Smith 2020, 5)".
      if (pages.empty()) return "(" + who + std::string(style.year_separator) + source.year + ")";
      return "(" + who + std::string(style.year_separator) + source.year + std::string(style.page_prefix.value_or("")) +
             std::string(pages) + ")";
    case CitationForm::AuthorPage:
      if (pages.empty()) return "(" + who + ")";
      return "(" + who + " " + std::string(pages) + ")";
    case CitationForm::Numeric:
      // IEEE has no page prefix, so its pages are left out: source 3 is "[3]" with or without
      // them. GB/T 7714 with page 5 gives "[3, 5]".
      if (pages.empty() || !style.page_prefix)
        return std::string(style.number_open) + std::to_string(number) + std::string(style.number_close);
      return std::string(style.number_open) + std::to_string(number) + std::string(*style.page_prefix) +
             std::string(pages) + std::string(style.number_close);
  }
  return who;
}

// Walks the template as alternating optional and fixed groups. An APA book by Smith, John from
// 2020 titled Rivers, without publisher or URL, becomes "Smith, J. (2020). Rivers." because both
// trailing groups vanish. A journal name is what selects the other template.
std::string bibliography_entry(const Source& source, const CitationStyle& style, std::uint64_t number) {
  std::string_view rest = source.journal.empty() ? style.book_template : style.journal_template;
  std::string out;
  while (!rest.empty()) {
    std::string_view group;
    bool optional = false;
    if (rest.starts_with(kOpenGroup)) {
      optional = true;
      rest.remove_prefix(kOpenGroup.size());
      const std::size_t close = rest.find(kCloseGroup);
      group = rest.substr(0, close);
      // A group without its closing bracket runs to the end of the template, and the empty rest
      // then ends the loop.
      rest = close == std::string_view::npos ? std::string_view() : rest.substr(close + kCloseGroup.size());
    } else {
      const std::size_t open = rest.find(kOpenGroup);
      group = rest.substr(0, open);
      rest = open == std::string_view::npos ? std::string_view() : rest.substr(open);
    }
    // Groups are joined with citations_append as well, so a period at the end of one group and the
    // start of the next is written once.
    if (const auto piece = citations_group(group, optional, source, number, style)) citations_append(out, *piece);
  }
  return out;
}

// Takes up to three letters or digits of the first author's last name and the last two digits of
// the year: O'Neil and 1998 give "ONe98". Without a usable name the tag starts with "Src", and
// without digits in the year it has no number.
std::string default_source_tag(const Source& source) {
  std::string name;
  const std::vector<PersonName> names = parse_person_names(source.author);
  if (!names.empty()) {
    const std::string& last = names[0].last_name;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < last.size() && kept < 3;) {
      const auto [c, len] = utf8_at(last, i);
      if (citations_alnum(c)) {
        // Copies all bytes of the character, while the limit of three counts characters, so a
        // letter outside ASCII is never cut in half.
        name.append(last, i, len);
        ++kept;
      }
      i += len;
    }
  }
  if (name.empty()) name = "Src";
  std::string digits;
  for (const char c : source.year)
    if (c >= '0' && c <= '9') digits += c;
  if (digits.size() > 2) digits.erase(0, digits.size() - 2);
  return name + digits;
}

// Reads a field such as "CITATION Smi20 \p 12" into the tag "Smi20" and the pages "12". The
// keyword must be the first word in exactly this case, and a tag must follow, or the field is not
// taken as a citation.
std::optional<CitationRef> parse_citation_field(std::string_view instruction) {
  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < instruction.size();) {
    while (i < instruction.size()) {
      const auto [c, len] = utf8_at(instruction, i);
      if (!is_unicode_space(c)) break;
      i += len;
    }
    const std::size_t start = i;
    while (i < instruction.size()) {
      const auto [c, len] = utf8_at(instruction, i);
      if (is_unicode_space(c)) break;
      i += len;
    }
    if (i > start) words.push_back(instruction.substr(start, i - start));
    // Two words are enough for the keyword and the tag; the pages are searched for in the whole
    // instruction below.
    if (words.size() == 2) break;
  }
  if (words.size() < 2 || words[0] != "CITATION") return std::nullopt;
  CitationRef out;
  out.tag = std::string(words[1]);
  if (const std::size_t p = instruction.find("\\p"); p != std::string_view::npos) {
    std::string_view after = instruction.substr(p + 2);
    // Pages end at a second \p switch. When there is none, find returns npos and substr keeps
    // everything.
    after = after.substr(0, after.find("\\p"));
    out.pages = std::string(trim_unicode_space(after));
  }
  return out;
}

// The title stands in when no author can be read, the same fallback that citation_text uses.
std::string source_sort_name(const Source& source) {
  const std::vector<PersonName> names = parse_person_names(source.author);
  return names.empty() ? source.title : names[0].last_name;
}

// Lower-cased so that names differing only in case give the same sort text.
std::string source_author_sort_text(const Source& source) {
  return citations_case_mapped(source_sort_name(source), false);
}

// The set drops repeated pairs. The editor stands in only when the author text is empty, and both
// are stored as written, not parsed into names.
void title_author_pairs(std::span<const Source> sources, std::set<std::pair<std::string, std::string>>& out) {
  for (const Source& s : sources) out.emplace(s.title, s.author.empty() ? s.editor : s.author);
}

// Each entry's position counts within indices, not within sources, so a caller must map it back
// through the same list. The language is handed on to the collation key.
std::vector<BibliographySortEntry> bibliography_sort_keys(std::span<const Source> sources,
                                                          std::span<const std::size_t> indices,
                                                          std::optional<std::string_view> language,
                                                          CitationSort order) {
  std::vector<BibliographySortEntry> out;
  out.reserve(indices.size());
  for (std::size_t position = 0; position < indices.size(); ++position) {
    std::string text;
    // An index outside the sources gets the key of an empty text instead of being skipped, so
    // there is one entry for every index.
    if (indices[position] < sources.size()) {
      const Source& s = sources[indices[position]];
      text = order == CitationSort::ByTitle ? s.title : source_author_sort_text(s);
    }
    out.push_back({collation_sort_key(text, language), position});
  }
  return out;
}

// Collects the tags of citation fields in the body in paragraph order, keeping the first use of
// each. Other stories are not searched, and a tag is listed even if no source has it.
std::vector<std::string> cited_tags(const Document& doc) {
  std::vector<std::string> tags;
  std::set<std::string, std::less<>> seen;
  for (const IndexPath& path : doc.paragraph_paths(StoryRef::body())) {
    const Paragraph* p = doc.paragraph_at_path(StoryRef::body(), path);
    if (!p) continue;
    for (const InlineObject& o : p->objects) {
      const auto* f = o.as<InlineObject::Field>();
      if (!f) continue;
      if (auto ref = parse_citation_field(f->instr); ref && seen.insert(ref->tag).second) tags.push_back(ref->tag);
    }
  }
  return tags;
}

// Returns indices into the document's sources in the order they are to be listed or numbered. Once
// anything is cited, uncited sources are left out; with no citations at all, every source is
// included.
std::vector<std::size_t> citation_order(const Document& doc, CitationSort sort,
                                        std::optional<std::string_view> language) {
  const std::vector<Source>& sources = doc.sources.get();
  const std::vector<std::string> tags = cited_tags(doc);
  std::vector<std::size_t> order;
  if (tags.empty()) {
    for (std::size_t i = 0; i < sources.size(); ++i) order.push_back(i);
  } else if (sort == CitationSort::CitationOrder) {
    // The order of first citation is the result here, so it returns without sorting. Tags with no
    // source are skipped, and the first source with a tag is used.
    for (const std::string& tag : tags) {
      const auto it = std::find_if(sources.begin(), sources.end(), [&](const Source& s) { return s.tag == tag; });
      if (it != sources.end()) order.push_back(static_cast<std::size_t>(it - sources.begin()));
    }
    return order;
  } else {
    const std::set<std::string, std::less<>> cited(tags.begin(), tags.end());
    for (std::size_t i = 0; i < sources.size(); ++i)
      if (cited.contains(sources[i].tag)) order.push_back(i);
  }
  if (sort == CitationSort::CitationOrder || order.size() < 2) return order;
  std::vector<BibliographySortEntry> keys = bibliography_sort_keys(sources, order, language, sort);
  std::stable_sort(keys.begin(), keys.end(), [](const BibliographySortEntry& a, const BibliographySortEntry& b) {
    // Equal keys fall back to position, so sources with the same sort text stay in their stored
    // order.
    if (a.key != b.key) return a.key < b.key;
    return a.position < b.position;
  });
  std::vector<std::size_t> sorted;
  sorted.reserve(keys.size());
  // Maps positions back to source indices: with order {2, 5, 7} and sorted positions 1, 2, 0 the
  // result is {5, 7, 2}.
  for (const BibliographySortEntry& e : keys) sorted.push_back(order[e.position]);
  return sorted;
}

}  // namespace tavix::word
