/*
 * Turns catalogue text into hash tables and answers lookups of English strings for the calling
 * thread's language. A lookup runs from `tr` to the thread's language, then to that language's
 * lazily parsed catalogue, and falls back to the argument when no entry matches. The languages sit
 * in one static table that is filled before a caller can reach it, so pointers to its entries stay
 * valid. Choosing a language is separate: environment values are normalised and tried as ever
 * shorter tags, and the result takes effect only once it is handed to `set_current_language`.
 */
#include "word/ui/i18n/texts.h"

#include "common/text/ascii.h"
#include "word/proof/log.h"
#include "word/ui/detail/text_util.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace tavix::word::ui {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026




// True for an empty line too, which the parser relies on before it calls `front()`. Tabs count as
// blank, so a line of two bare tabs is skipped and never reported as empty columns.
bool blank(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; });
}

bool ends_with_ellipsis(std::string_view text) {
  return text.size() >= kEllipsis.size() && text.substr(text.size() - kEllipsis.size()) == kEllipsis;
}

std::string line_error(std::size_t line, std::string_view message) {
  return "line " + std::to_string(line) + ": " + std::string(message);
}

}  // namespace

// The second hash is mixed with shifted copies of the first before the xor, so swapping the two
// strings generally changes the result and a pair of equal strings does not simply cancel to zero.
std::size_t PairHash::operator()(const std::pair<std::string, std::string>& p) const noexcept {
  std::size_t a = std::hash<std::string_view>{}(p.first);
  std::size_t b = std::hash<std::string_view>{}(p.second);
  return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}

// Stops at the first bad escape; `error` may be null and is left untouched on success. The four
// bytes a, backslash, t, b come out as three: a, TAB, b.
std::optional<std::string> unescape_field(std::string_view column, std::string* error) {
  std::string out;
  out.reserve(column.size());
  for (std::size_t i = 0; i < column.size(); ++i) {
    char c = column[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    // Tested before the index moves on, as `column[++i]` would read past the end of the view.
    if (i + 1 == column.size()) {
      if (error) *error = "trailing backslash; use \\\\ for a literal backslash";
      return std::nullopt;
    }
    char next = column[++i];
    if (next == '\\') out += '\\';
    else if (next == 'n') out += '\n';
    else if (next == 't') out += '\t';
    else {
      // The offending character is named whole, even when it takes several bytes.
      std::size_t len = 1;
      unsigned char lead = static_cast<unsigned char>(next);
      if (lead >= 0xF0) len = 4;
      else if (lead >= 0xE0) len = 3;
      else if (lead >= 0xC0) len = 2;
      if (error)
        *error = "unknown escape \\" + std::string(column.substr(i, std::min(len, column.size() - i))) +
                 "; use \\n, \\t or \\\\";
      return std::nullopt;
    }
  }
  return out;
}

// Sorting drops the order but repeats are kept: "{b} of {a}" gives a, b and "{a} {a}" gives a, a.
// Comparing two lists therefore compares how often each name occurs.
std::vector<std::string> placeholder_names(std::string_view text) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (true) {
    std::size_t open = text.find('{', at);
    if (open == std::string_view::npos) break;
    std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    names.emplace_back(text.substr(open + 1, close - open - 1));
    at = close + 1;
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The first check that fails ends the line, so a line yields at most one error and a rejected line
// does not claim its key. Accepted entries wait in a list and go into the two tables at the end.
ParsedCatalogue parse_catalogue(std::string_view text) {
  ParsedCatalogue result;
  std::vector<CatalogueEntry> accepted;
  std::unordered_map<std::pair<std::string, std::string>, bool, PairHash> seen;
  std::size_t number = 0;
  std::size_t at = 0;
  // `<=` lets the piece after a final line feed be visited. For "x\n" the passes start at 0 and 2;
  // the second finds an empty last piece and breaks. On the last piece `at` becomes size + 1,
  // which ends the loop.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    bool last = end == std::string_view::npos;
    std::string_view line = text.substr(at, last ? std::string_view::npos : end - at);
    // A carriage return belongs to the line break only when a line feed follows.
    if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    at = last ? text.size() + 1 : end + 1;
    if (last && line.empty()) break;
    if (blank(line) || line.front() == '#') continue;

    std::vector<std::string_view> columns = detail::split(line, '\t');
    if (columns.size() != 3) {
      result.errors.push_back(line_error(number, "expected `context<TAB>source<TAB>translation`"));
      continue;
    }
    std::string message;
    std::array<std::string, 3> fields;
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
      auto value = unescape_field(columns[i], &message);
      if (!value) ok = false;
      else fields[i] = std::move(*value);
    }
    if (!ok) {
      result.errors.push_back(line_error(number, message));
      continue;
    }
    auto& [context, source, translation] = fields;
    if (source.empty() || translation.empty()) {
      result.errors.push_back(line_error(number, "source and translation must be nonempty"));
      continue;
    }
    if (!context.empty() && context != "template" && context != "preview") {
      result.errors.push_back(line_error(number, "unknown context " + detail::quote_text(context) +
                                                     "; use one of [\"preview\", \"template\"] or leave the first "
                                                     "column empty"));
      continue;
    }
    // A translation may reorder placeholders but needs the same names equally often; otherwise
    // `tr_fill` would drop a value or show a raw `{name}`.
    if (placeholder_names(source) != placeholder_names(translation)) {
      result.errors.push_back(line_error(number, "placeholders differ from the English source"));
      continue;
    }
    if (ends_with_ellipsis(source) != ends_with_ellipsis(translation)) {
      result.errors.push_back(line_error(number, "trailing ellipsis differs from the English source"));
      continue;
    }
    auto key = std::make_pair(context, source);
    // Keys are compared after unescaping and the first accepted line wins. The same source under
    // another context is a different key.
    if (seen.contains(key)) {
      result.errors.push_back("line " + std::to_string(number) + ": duplicate key " + detail::quote_text(context) + " / " +
                              detail::quote_text(source));
      continue;
    }
    seen.emplace(key, true);
    accepted.push_back({std::move(context), std::move(source), std::move(translation)});
  }
  for (auto& entry : accepted) {
    if (entry.context.empty())
      result.catalogue.plain.emplace(std::move(entry.source), std::move(entry.translation));
    else
      result.catalogue.with_context.emplace(std::make_pair(std::move(entry.context), std::move(entry.source)),
                                            std::move(entry.translation));
  }
  return result;
}

// Concurrent first calls wait in `call_once` until `parsed_` is set; if the parse throws, the next
// call tries again. `catalogue_text` has to be in place before the first call, since a later
// change would not be parsed.
const Catalogue& UiLanguage::catalogue() const {
  std::call_once(once_, [this] {
    ParsedCatalogue parsed = parse_catalogue(catalogue_text);
    // A rejected line shows its English source; the user sees nothing, so
    // the reason goes to the program's log.
    for (const auto& error : parsed.errors)
      proof::log(proof::LogLevel::Warning, "pennavelo_ui::texts",
                 std::string(code) + " interface catalog: " + error + "; that entry shows in English");
    parsed_ = std::make_unique<Catalogue>(std::move(parsed.catalogue));
  });
  return *parsed_;
}

namespace {

// The array is built first and filled in place because a `UiLanguage` holds a `once_flag`, which
// can be neither copied nor moved. The separate guard keeps two threads from running the filling
// loop at once.
std::array<UiLanguage, 23>& table() {
  static std::array<UiLanguage, 23> t;
  static std::once_flag filled;
  std::call_once(filled, [] {
    struct Row {
      std::string_view code, name, locale;
    };
    // The number of rows has to equal the size of `t`, which drives the loop below. Some literals
    // are split because a hex escape swallows any hex digits after it: joined up, the "e" after
    // \x8C would become part of the escape.
    static constexpr Row rows[] = {
        {"en", "English", ""},
        {"zh-hans", "\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87", ""},
        {"zh-hant", "\xE7\xB9\x81\xE9\xAB\x94\xE4\xB8\xAD\xE6\x96\x87", ""},
        {"ja", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", ""},
        {"ko", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", ""},
        {"uk", "\xD0\xA3\xD0\xBA\xD1\x80\xD0\xB0\xD1\x97\xD0\xBD\xD1\x81\xD1\x8C\xD0\xBA\xD0\xB0", ""},
        {"es", "Espa\xC3\xB1ol", ""},
        {"pt-br", "Portugu\xC3\xAAs (Brasil)", "pt-BR"},
        {"sr", "\xD0\xA1\xD1\x80\xD0\xBF\xD1\x81\xD0\xBA\xD0\xB8", ""},
        {"sr-latn", "Srpski (latinica)", ""},
        {"pl", "Polski", "pl-PL"},
        {"cs", "\xC4\x8C" "e\xC5\xA1tina", "cs-CZ"},
        {"et", "Eesti", ""},
        {"de", "Deutsch", ""},
        {"ru", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9", ""},
        {"tr", "T\xC3\xBCrk\xC3\xA7" "e", "tr-TR"},
        {"it", "Italiano", "it-IT"},
        {"hu", "Magyar", ""},
        {"fr", "Fran\xC3\xA7" "ais", ""},
        {"bg", "\xD0\x91\xD1\x8A\xD0\xBB\xD0\xB3\xD0\xB0\xD1\x80\xD1\x81\xD0\xBA\xD0\xB8", ""},
        {"vi", "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t", ""},
        {"sv", "Svenska", ""},
        {"hr", "Hrvatski", ""},
    };
    for (std::size_t i = 0; i < t.size(); ++i) {
      t[i].code = rows[i].code;
      t[i].native_name = rows[i].name;
      t[i].locale_tag = rows[i].locale;
      t[i].chinese = rows[i].code.starts_with("zh-");
      if (rows[i].code == "it") t[i].catalogue_text = italian_catalogue_text();
    }
  });
  return t;
}

thread_local const UiLanguage* t_current = nullptr;

}  // namespace

std::span<const UiLanguage> ui_languages() { return table(); }
const UiLanguage& english() { return table()[0]; }
// The index is the zero-based position of the "it" row, so adding or removing a row above it
// changes this number.
const UiLanguage& italian() { return table()[16]; }

const UiLanguage* language_by_tag(std::string_view tag) {
  for (const auto& language : table())
    if (ascii::iequal(language.code, tag)) return &language;
  return nullptr;
}

// Tries the full tag, then drops parts from the end. "it_IT.UTF-8" becomes "it-it" and gives the
// candidates "it-it" and "it", of which the second matches. "pt_PT" gives "pt-pt" and "pt";
// neither is in the table, so the result is null.
const UiLanguage* pick_language(std::string_view tag) {
  std::size_t cut = tag.find_first_of(".@");
  std::string normal(tag.substr(0, cut));
  for (char& c : normal) c = c == '_' ? '-' : ((c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c);
  std::vector<std::string> parts;
  for (auto part : detail::split(normal, '-')) parts.emplace_back(part);
  std::vector<std::string> candidates;
  for (std::size_t n = parts.size(); n >= 1; --n) {
    std::string joined;
    for (std::size_t i = 0; i < n; ++i) joined += (i ? "-" : "") + parts[i];
    candidates.push_back(joined);
  }
  // A Chinese tag without a script part gets one from its region. One that names its script, such
  // as "zh-hant-hk", is left alone because shortening it already reaches "zh-hant".
  if (parts[0] == "zh" && std::none_of(parts.begin(), parts.end(), [](const std::string& p) {
        return p == "hans" || p == "hant";
      })) {
    bool traditional = std::any_of(parts.begin(), parts.end(), [](const std::string& p) {
      return p.size() == 2 && (p == "tw" || p == "hk" || p == "mo");
    });
    // Goes just before the bare "zh", which is not a code in the table: "zh-tw" gives "zh-tw",
    // "zh-hant", "zh".
    candidates.insert(candidates.end() - 1, traditional ? "zh-hant" : "zh-hans");
  }
  // Neither name is in the table; without this line the C locale would give null and
  // `detect_language` would move on to the next variable.
  if (candidates.front() == "c" || candidates.front() == "posix") return &english();
  for (const auto& candidate : candidates)
    if (const UiLanguage* found = language_by_tag(candidate)) return found;
  return nullptr;
}

std::optional<std::string> canonical_language_setting(std::string_view text) {
  if (ascii::iequal(text, "auto")) return std::string("auto");
  if (const UiLanguage* found = language_by_tag(text)) return std::string(found->code);
  return std::nullopt;
}

namespace {
// Checks bit patterns, not code point values. For 0xC3 0xA9 the first byte shifted by 5 is 6, so
// two bytes are expected, and the second shifted by 6 is 2, which marks a continuation byte.
bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += len;
  }
  return true;
}
// Unset, empty and malformed values all read as absent, so callers go on to the next source.
std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value || !valid_utf8(value)) return std::nullopt;
  return std::string(value);
}
}  // namespace

// Earlier entries are preferred and a repeat keeps its first place: LANGUAGE="it_IT:en" with
// LANG="it_IT.UTF-8" gives "it-IT", "en". Case is kept here; `pick_language` lowers it.
std::vector<std::string> locale_candidates() {
  std::vector<std::string> out;
  auto add = [&](std::string_view value) {
    std::string v(value.substr(0, value.find_first_of(".@")));
    std::replace(v.begin(), v.end(), '_', '-');
    if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  };
  if (auto language = env("LANGUAGE"))
    for (auto piece : detail::split(*language, ':')) add(piece);
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (auto value = env(name)) add(*value);
  return out;
}

// A PENNAVELO_LANGUAGE value that matches nothing is passed over. A candidate "C" ends the search:
// with LANGUAGE unset, LC_ALL=C and LANG=it_IT.UTF-8 give English.
const UiLanguage& detect_language() {
  if (auto chosen = env("PENNAVELO_LANGUAGE"))
    if (const UiLanguage* found = pick_language(*chosen)) return *found;
  auto candidates = locale_candidates();
  for (std::size_t i = 0; i < candidates.size() && i < 16; ++i)
    if (const UiLanguage* found = pick_language(candidates[i])) return *found;
  return english();
}

const UiLanguage& current_language() { return t_current ? *t_current : english(); }
// Keeps the address, so the language has to outlive its use on this thread; entries of the static
// table do.
void set_current_language(const UiLanguage& language) { t_current = &language; }

const UiLanguage& language_for_application(std::string_view application_language) {
  return ascii::iequal(application_language, "en") ? english() : italian();
}

// On a miss the caller's own text comes back, so it has to live as long as the result is used.
std::string_view tr(std::string_view english_text) {
  const Catalogue& catalogue = current_language().catalogue();
  if (catalogue.plain.empty()) return english_text;
  auto found = catalogue.plain.find(english_text);  // one probe, nothing copied
  return found == catalogue.plain.end() ? english_text : std::string_view(found->second);
}

// Inserted values are not scanned again, so braces inside a value stay as text. A name with no
// pair keeps its braces: "{n} of {m}" with n = "3" gives "3 of {m}". If a name is paired twice,
// the first pair counts.
std::string tr_fill(std::string_view templ,
                    std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    std::size_t open = templ.find('{', at);
    if (open == std::string_view::npos) {
      out += templ.substr(at);
      break;
    }
    std::size_t close = templ.find('}', open + 1);
    if (close == std::string_view::npos) {
      // An opening brace without a closing one: the rest is copied as it stands, brace included.
      out += templ.substr(at);
      break;
    }
    out += templ.substr(at, open - at);
    std::string_view name = templ.substr(open + 1, close - open - 1);
    auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == name; });
    if (pair != pairs.end()) out += pair->second;
    else out += templ.substr(open, close - open + 1);
    at = close + 1;
  }
  return out;
}

// The path is not looked up as a whole, so each piece needs its own entry; one without stays
// English beside translated neighbours.
std::string tr_path(std::string_view path) {
  static constexpr std::string_view sep = " \xE2\x80\xBA ";  // " › "
  std::string out;
  std::size_t at = 0;
  while (true) {
    std::size_t next = path.find(sep, at);
    out += tr(path.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
    if (next == std::string_view::npos) break;
    out += sep;
    at = next + sep.size();
  }
  return out;
}

}  // namespace tavix::word::ui
