// The editor's interface texts: the catalogue of each interface language,
// its parser, the table of languages and the lookups `tr`, `tr_fill` and
// `tr_path`.
//
// Every interface text of the editor is written in English where it is
// used and passes through `tr` before it is shown. A catalogue is UTF-8
// text, one entry a line, three TAB-separated columns: context, English
// source, translation (escapes \n, \t and \\ inside a column; "#" in the
// first column starts a comment; blank lines are skipped). A line that
// breaks a rule costs only that entry: its English source then shows.
//
// The editor speaks the application's language: Italian unless the
// application's settings say English. Of the table's languages only
// Italian carries a catalogue in this program; every other language shows
// the English sources.
//
// Each thread has a current language (English until it sets another); a
// language's catalogue is parsed once per run, on its first lookup, under a
// once-guard, and never changes afterwards, so lookups only read.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavix::word::ui {

struct CatalogueEntry {
  std::string context;
  std::string source;
  std::string translation;
};

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

struct PairHash {
  std::size_t operator()(const std::pair<std::string, std::string>& p) const noexcept;
};

// The accepted entries of one catalogue: the plain table (empty context) and
// the context table. `tr` reads only the plain one.
struct Catalogue {
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> plain;
  std::unordered_map<std::pair<std::string, std::string>, std::string, PairHash> with_context;
  bool empty() const { return plain.empty() && with_context.empty(); }
};

struct ParsedCatalogue {
  Catalogue catalogue;
  std::vector<std::string> errors;  // one per rejected line, in line order
};

ParsedCatalogue parse_catalogue(std::string_view text);
// One column unescaped, or the escape message.
std::optional<std::string> unescape_field(std::string_view column, std::string* error);
// The names between "{" and the next "}", sorted; an unmatched "{" ends the scan.
std::vector<std::string> placeholder_names(std::string_view text);

// One interface language of the table.
struct UiLanguage {
  std::string_view code;         // lower case: "it", "pt-br", "zh-hant"
  std::string_view native_name;  // in the language itself
  std::string_view catalogue_text;
  std::string_view locale_tag;   // "it-IT", ... or empty
  bool chinese = false;

  // Parsed on first use, then read only.
  const Catalogue& catalogue() const;

 private:
  mutable std::once_flag once_;
  mutable std::unique_ptr<Catalogue> parsed_;
};

// The 23 languages in their fixed order; English first.
std::span<const UiLanguage> ui_languages();
const UiLanguage& english();
const UiLanguage& italian();

// The first language whose code equals the text ignoring ASCII case.
const UiLanguage* language_by_tag(std::string_view tag);
// A tag or locale name ("it_IT.UTF-8", "zh_TW", "C") to a language, with the
// Chinese script rule; C and POSIX give English.
const UiLanguage* pick_language(std::string_view tag);
// "auto" for "auto" in any case, else the code as the table writes it.
std::optional<std::string> canonical_language_setting(std::string_view text);

// The locale variables LANGUAGE (split at ":"), LC_ALL, LC_MESSAGES and
// LANG, each cut at "." or "@" with "_" made "-", without repeats.
std::vector<std::string> locale_candidates();
// PENNAVELO_LANGUAGE when it names a language, else the first of the first
// 16 locale candidates that does, else English.
const UiLanguage& detect_language();

// The thread's current language (English until set).
const UiLanguage& current_language();
void set_current_language(const UiLanguage& language);
// The language the application shows: "en" gives English, anything else
// (the application's default) Italian.
const UiLanguage& language_for_application(std::string_view application_language);

// The translation of an English text in the current language, or the text
// itself. The result refers to the catalogue or to the argument.
std::string_view tr(std::string_view english_text);
// Each "{name}" replaced by the value paired with that name; does not
// translate (pass it what `tr` returned).
std::string tr_fill(std::string_view templ, std::initializer_list<std::pair<std::string_view, std::string_view>> pairs);
// Each piece of "A › B › C" translated.
std::string tr_path(std::string_view path);

// The Italian catalogue of the editor's texts, compiled in.
std::string_view italian_catalogue_text();

}  // namespace tavix::word::ui
