// file.options: the editor options. Every key is validated before the
// first change, so a failing call leaves the session exactly as it was;
// a call that sets nothing asks the editor to open its Options dialog.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/text/ascii.h"
#include "word/engine/command.h"
#include "word/engine/editor_options.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"
#include "word/proof/proof.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

// The names `pane` accepts, matched exactly. The unknown-pane error prints this list, and
// kOptionsArgs spells out the same names by hand, so a new pane has to go into both.
constexpr std::array<std::string_view, 8> kPanes{"general",  "display",       "proofing", "save",
                                                 "language", "accessibility", "advanced", "agents"};

// Order matters here: slot i of OptionsRequest::flags is read with key i and written through
// pointer i of the table in file_options. For instance, index 3 is markGrammar and must meet
// &o.mark_grammar there. Inserting a key in one place only would write its value into a
// neighbouring option.
constexpr std::array<std::string_view, 7> kFlagKeys{"typingReplacesSelection", "insertKeyOvertype", "overtype",
                                                    "markGrammar",             "ignoreUppercase",   "ignoreNumbers",
                                                    "ignoreInternet"};
// Tied in the same way to the marks pointer table in file_options, where index 2 is paragraphs on
// both sides.
constexpr std::array<std::string_view, 4> kMarkKeys{"tabs", "spaces", "paragraphs", "hidden"};

// The limit on entries holds for addWords and removeWords separately. The two limits below count
// characters, not bytes, so accented letters cost no more than plain ones.
constexpr std::size_t kMaxListWords = 1000;
constexpr std::size_t kMaxWordChars = 64;
constexpr std::size_t kMaxFolderChars = 4096;

// Takes in tab and line feed as well as DEL and the range up to 0x9F, so text checked with it is
// kept to one line.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

std::string joined_panes() { return joined(kPanes, ", "); }


// Control characters (and object markers when asked) dropped; at most `max`
// characters kept.
std::string cleaned(std::string_view text, std::size_t max, bool drop_markers) {
  std::string out;
  // Counts the characters kept, not those read: with a limit of 2, an A, a tab and a B still give
  // "AB", because the dropped tab uses up nothing.
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size() && n < max;) {
    auto [c, len] = utf8_at(text, i);
    if (!is_control(c) && !(drop_markers && c == 0xFFFC)) {
      out.append(text.substr(i, len));
      ++n;
    }
    // Advances for dropped characters too, by the whole length of the UTF-8 sequence, so the loop
    // ends and no character is split.
    i += len;
  }
  return out;
}

// A list of single words under `key`: none or null gives an empty list.
std::expected<std::vector<std::string>, SessionError> read_word_list(const JsonValue& args, std::string_view key) {
  const JsonValue& v = arg(args, key);
  std::vector<std::string> out;
  if (v.is_null()) return out;
  const std::string k(key);
  if (!v.is_array()) return std::unexpected(SessionError::bad_params("`" + k + "` must be a list of words"));
  // The size is checked before any entry is looked at, so an oversized list fails without being
  // walked.
  if (v.size() > kMaxListWords) {
    return std::unexpected(
        SessionError::bad_params("`" + k + "` takes at most " + std::to_string(kMaxListWords) + " words"));
  }
  for (const JsonValue& e : v) {
    if (!e.is_string()) return std::unexpected(SessionError::bad_params("`" + k + "` must be a list of words"));
    const std::string raw = e.get<std::string>();
    // Spaces around a word are forgiven, while a space inside it fails the loop below: " cat " is
    // taken as "cat", but "big cat" is refused.
    const std::string_view word = trim_unicode_space(raw);
    // A blank entry fails here rather than being skipped, and the loop below then doesn't run,
    // since it tests ok first.
    bool ok = !word.empty() && utf8_count(word) <= kMaxWordChars;
    for (std::size_t i = 0; ok && i < word.size();) {
      auto [c, len] = utf8_at(word, i);
      ok = !is_unicode_space(c) && !is_control(c);
      i += len;
    }
    if (!ok) {
      // Writing the word out as JSON puts it in quotes and escapes control characters, so the
      // message stays readable whatever the entry held.
      return std::unexpected(SessionError::bad_params("`" + k + "`: " + JsonValue(std::string(word)).dump() +
                                                      " isn't a single word of at most " +
                                                      std::to_string(kMaxWordChars) + " characters"));
    }
    // Duplicates and the given order are kept; one bad entry anywhere still fails the whole list.
    out.emplace_back(word);
  }
  return out;
}

// What a call asks for, validated.
struct OptionsRequest {
  // Used when no pane is given. It only matters for a call that opens the dialog.
  std::string pane = "general";
  std::optional<std::string> author;
  std::optional<std::string> initials;
  // Two layers of optional keep three cases apart: the outer one empty means the key was absent,
  // the inner one empty means "auto", and a full one holds a choice. Flattening them would make
  // "auto" look like no change. The region and the folder below work the same way.
  std::optional<std::optional<MeasureUnits>> units;
  std::optional<std::optional<std::string>> region;
  std::optional<std::optional<std::string>> folder;
  std::array<std::optional<bool>, 7> flags;
  std::array<std::optional<bool>, 4> marks;
  std::optional<bool> check_spelling;
  std::vector<std::string> add_words;
  std::vector<std::string> remove_words;

  // The pane isn't counted, so a call with only `pane` still opens the dialog. A setting of "auto"
  // counts, because its outer optional is filled, while empty word lists do not.
  bool changes() const {
    bool any = author || initials || units || region || folder || check_spelling || !add_words.empty() ||
               !remove_words.empty();
    for (const auto& f : flags) any = any || f.has_value();
    for (const auto& m : marks) any = any || m.has_value();
    return any;
  }
};

SessionError must_be_bool(std::string_view key) {
  return SessionError::bad_params("`" + std::string(key) + "` must be true or false");
}

// The switches of `object` under the keys, in key order; the first that is
// not true, false or absent fails.
template <std::size_t N>
std::expected<void, SessionError> read_switches(const JsonValue& object, const std::array<std::string_view, N>& keys,
                                                std::array<std::optional<bool>, N>& out) {
  for (std::size_t i = 0; i < N; ++i) {
    const JsonValue& v = arg(object, keys[i]);
    // An absent or null key leaves its slot empty, which file_options later takes as "keep the
    // current value".
    if (v.is_null()) continue;
    if (!v.is_boolean()) return std::unexpected(must_be_bool(keys[i]));
    out[i] = v.get<bool>();
  }
  return {};
}

// An empty inner result means the automatic choice; otherwise it holds a checked path. The caller
// has already dealt with null.
std::expected<std::optional<std::string>, SessionError> read_folder(const JsonValue& v) {
  if (!v.is_string()) return std::unexpected(SessionError::bad_params("`dictionariesFolder` must be a folder path, or auto"));
  const std::string raw = v.get<std::string>();
  const std::string text(trim_unicode_space(raw));
  // Blank text means the same as auto, in any letter case, so clearing the field goes back to the
  // default locations.
  if (text.empty() || ascii::iequal(text, "auto")) return std::optional<std::string>();
  bool bad = utf8_count(text) > kMaxFolderChars;
  for (std::size_t i = 0; !bad && i < text.size();) {
    auto [c, len] = utf8_at(text, i);
    bad = is_control(c);
    i += len;
  }
  if (bad) return std::unexpected(SessionError::bad_params("`dictionariesFolder` isn't a folder path"));
  std::string path = text;
  // Only a leading "~/" is expanded: with HOME set to /home/me, "~/dict" becomes /home/me/dict.
  // When HOME is unset or empty the text stays as it was and then fails the full-path test below.
  if (text.size() >= 2 && text.starts_with("~/")) {
    if (const char* home = std::getenv("HOME"); home && *home) path = (std::filesystem::path(home) / text.substr(2)).string();
  }
  const std::filesystem::path fs_path(path);
  if (!fs_path.is_absolute()) {
    return std::unexpected(SessionError::bad_params("`dictionariesFolder`: " + text + " isn't a full path"));
  }
  std::error_code ec;
  // The error_code overload makes a missing or unreadable path a plain false instead of an
  // exception, so it ends in the same error as a path to a file.
  if (!std::filesystem::is_directory(fs_path, ec)) {
    return std::unexpected(SessionError::bad_params("no folder at " + path));
  }
  // Links and dot segments are resolved, so the saved path names the real folder. Should that
  // fail, the path that passed the directory test is kept.
  auto canonical = std::filesystem::canonical(fs_path, ec);
  return std::optional<std::string>(ec ? path : canonical.string());
}

// Turns the arguments into an OptionsRequest without touching the session. Keys are read in a
// fixed order and the first bad one ends the call, so with several mistakes only the earliest in
// that order is reported.
std::expected<OptionsRequest, SessionError> read_request(const JsonValue& args) {
  OptionsRequest r;
  // 1
  if (const JsonValue& pane = arg(args, "pane"); pane.is_string()) {
    // A pane that is not a string never gets here and leaves the default in place.
    const std::string name = pane.get<std::string>();
    if (std::find(kPanes.begin(), kPanes.end(), name) == kPanes.end()) {
      return std::unexpected(SessionError::bad_params("unknown pane `" + name + "`; one of " + joined_panes()));
    }
    r.pane = name;
  }
  // 2
  if (const JsonValue& v = arg(args, "author"); !v.is_null()) {
    if (!v.is_string()) return std::unexpected(SessionError::bad_params("`author` must be a string"));
    // Kept raw: trimming and the blank test are left to cleaned_author, which file_options runs
    // ahead of its first change.
    r.author = v.get<std::string>();
  }
  // 3
  if (const JsonValue& v = arg(args, "initials"); !v.is_null()) {
    if (!v.is_string()) return std::unexpected(SessionError::bad_params("`initials` must be a string"));
    const std::string raw = v.get<std::string>();
    // At most nine characters, with object markers dropped as well. Blank initials are accepted
    // and stored as empty text, unlike a blank author.
    r.initials = cleaned(trim_unicode_space(raw), 9, true);
  }
  // 4
  if (const JsonValue& v = arg(args, "units"); !v.is_null()) {
    // A value of another type gives an empty name, which matches neither branch and falls through
    // to the error.
    const std::string name = v.is_string() ? v.get<std::string>() : std::string();
    if (name == "auto") r.units = std::optional<MeasureUnits>();
    else if (auto u = v.is_string() ? measure_units_from_name(name) : std::nullopt) r.units = u;
    else return std::unexpected(SessionError::bad_params("`units` is one of inches, centimeters, millimeters, points, picas, auto"));
  }
  // 5
  if (const JsonValue& v = arg(args, "region"); !v.is_null()) {
    if (!v.is_string()) return std::unexpected(SessionError::bad_params("`region` must be a locale tag like pl-PL, or auto"));
    const std::string raw = v.get<std::string>();
    const std::string_view text = trim_unicode_space(raw);
    if (text.empty() || ascii::iequal(text, "auto")) {
      r.region = std::optional<std::string>();
    } else {
      const LocaleInfo loc = parse_locale(text);
      // Only the language and region are put back together: language pl with region PL gives
      // pl-PL, and without a region just pl is stored.
      r.region = loc.region.empty() ? loc.language : loc.language + "-" + loc.region;
    }
  }
  // 6
  if (const JsonValue& v = arg(args, "dictionariesFolder"); !v.is_null()) {
    auto folder = read_folder(v);
    if (!folder) return std::unexpected(folder.error());
    r.folder = std::move(*folder);
  }
  // 7
  if (auto read = read_switches(args, kFlagKeys, r.flags); !read) return std::unexpected(read.error());
  // 8
  if (const JsonValue& marks = arg(args, "marks"); !marks.is_null()) {
    if (!marks.is_object()) return std::unexpected(SessionError::bad_params("`marks` must be an object of true/false"));
    if (auto read = read_switches(marks, kMarkKeys, r.marks); !read) return std::unexpected(read.error());
  }
  // 9
  if (const JsonValue& v = arg(args, "checkSpelling"); !v.is_null()) {
    if (!v.is_boolean()) return std::unexpected(must_be_bool("checkSpelling"));
    r.check_spelling = v.get<bool>();
  }
  // 10
  auto add = read_word_list(args, "addWords");
  if (!add) return std::unexpected(add.error());
  auto remove = read_word_list(args, "removeWords");
  if (!remove) return std::unexpected(remove.error());
  r.add_words = std::move(*add);
  r.remove_words = std::move(*remove);
  return r;
}

// The author's name: trimmed, control characters dropped, at most 255
// characters, trimmed again.
std::expected<std::string, SessionError> cleaned_author(std::string_view name) {
  // The first trim keeps leading spaces from using up the 255 characters. The second is needed
  // because the cut can leave a space at the end: 254 letters, a space and more text are cut right
  // after the space. The views point into temporaries that live until this statement ends, long
  // enough for the copy into out.
  std::string out(trim_unicode_space(cleaned(trim_unicode_space(name), 255, false)));
  if (out.empty()) return std::unexpected(SessionError::bad_params("`name` must not be blank"));
  return out;
}

std::string_view proof_language_code(proof::ProofLanguage l) {
  // Indexed by the numeric value of ProofLanguage, so the order must follow that enum. A language
  // added there without a code here would read the wrong entry or run past the end.
  static constexpr std::array<std::string_view, 11> kCodes{"en", "pl", "bg", "pt", "it", "hr",
                                                           "tr", "ru", "cs", "id", "none"};
  return kCodes[static_cast<std::size_t>(l)];
}

// The paper and the decimal separator are worked out from the locale on each call, not stored, so
// they follow a region change at once.
JsonValue region_value(const LocaleInfo& loc) {
  return JsonValue{{"language", loc.language},
                   {"territory", loc.region},
                   {"paper", paper_for_locale(loc).name},
                   {"decimal", std::string(1, decimal_separator(loc))}};
}

// The settings object of the result.
JsonValue options_settings_value(const Session& s) {
  // The options record holds what was chosen, while the session's own accessors are asked for the
  // author, initials, units and locale that apply now.
  const EditorOptions& o = s.state().options;
  JsonValue out = JsonValue::object();
  out["author"] = s.user_name();
  out["initials"] = s.user_initials();
  out["units"] = std::string(measure_units_name(s.units()));
  // True while no unit has been chosen, which lets a dialog show "auto" next to the unit in
  // effect. regionFromSystem does the same for the region.
  out["unitsFromRegion"] = !o.units.has_value();
  out["region"] = region_value(s.locale());
  out["regionFromSystem"] = !o.region.has_value();
  out["typingReplacesSelection"] = o.typing_replaces_selection;
  out["insertKeyOvertype"] = o.insert_key_overtype;
  out["overtype"] = o.overtype;
  out["marks"] = JsonValue{{"tabs", o.marks.tabs},
                           {"spaces", o.marks.spaces},
                           {"paragraphs", o.marks.paragraphs},
                           {"hidden", o.marks.hidden}};
  out["checkSpelling"] = s.state().view.proofing;
  out["markGrammar"] = o.mark_grammar;
  out["ignoreUppercase"] = o.ignore_uppercase;
  out["ignoreNumbers"] = o.ignore_numbers;
  out["ignoreInternet"] = o.ignore_internet;
  std::vector<std::string> words = proof::custom_words();
  // Sorted so that the result doesn't depend on the order in which the proofing side returns the
  // words.
  std::sort(words.begin(), words.end());
  out["dictionary"] = std::move(words);
  // Null stands for no chosen folder, which is the state after "auto".
  out["dictionariesFolder"] = o.dictionaries_folder ? JsonValue(*o.dictionaries_folder) : JsonValue();
  JsonValue dictionaries = JsonValue::array();
  for (const proof::InstalledDictionary& d : proof::installed_dictionaries()) {
    dictionaries.push_back(JsonValue{{"language", std::string(proof_language_code(d.language))},
                                     {"path", d.dic_path ? JsonValue(*d.dic_path) : JsonValue()}});
  }
  out["dictionaries"] = std::move(dictionaries);
  return out;
}

// Runs in two phases: read_request checks the arguments, then the lettered steps write them. Both
// outcomes return the settings, and `opened` tells which one took place.
Result file_options(Session& s, const JsonValue& args) {
  auto request = read_request(args);
  if (!request) return std::unexpected(request.error());
  OptionsRequest& r = *request;
  if (!r.changes()) {
    // The dialog is only queued for the user interface to pick up. This branch changes no option
    // and leaves the layout as it is.
    s.state().ui_requests.push_back(JsonValue{{"open", "options"}, {"pane", r.pane}});
    JsonValue out = options_settings_value(s);
    out["opened"] = true;
    return out;
  }
  // A
  if (r.author) {
    auto name = cleaned_author(*r.author);
    // The last way out with an error. It has to stay ahead of the first write, or a blank author
    // would leave other settings half applied.
    if (!name) return std::unexpected(name.error());
    s.state().user_name = std::move(*name);
  }
  EditorOptions& o = s.state().options;
  // B-D
  if (r.initials) s.state().user_initials_option = *r.initials;
  // Takes off the outer layer only: for "auto" this assigns an empty optional, which clears the
  // stored unit so that the region decides again.
  if (r.units) o.units = *r.units;
  if (r.region) o.region = *r.region;
  // E
  if (r.folder) {
    // An empty value is passed on for "auto". The dictionaries are reloaded before the settings
    // are collected below, so the returned list shows the new set.
    proof::reload_dictionaries(*r.folder);
    o.dictionaries_folder = *r.folder;
  }
  // F
  bool* const flags[] = {&o.typing_replaces_selection, &o.insert_key_overtype, &o.overtype, &o.mark_grammar,
                         &o.ignore_uppercase, &o.ignore_numbers, &o.ignore_internet};
  for (std::size_t i = 0; i < r.flags.size(); ++i) {
    // Keys left out keep their current value.
    if (r.flags[i]) *flags[i] = *r.flags[i];
  }
  // G
  bool* const marks[] = {&o.marks.tabs, &o.marks.spaces, &o.marks.paragraphs, &o.marks.hidden};
  for (std::size_t i = 0; i < r.marks.size(); ++i) {
    if (r.marks[i]) *marks[i] = *r.marks[i];
  }
  // H
  if (r.check_spelling) s.state().view.proofing = *r.check_spelling;
  // I
  for (const std::string& w : r.add_words) proof::add_custom_word(w);
  // Runs after the additions, so a word named in both lists is added first and then removed.
  for (const std::string& w : r.remove_words) proof::remove_custom_word(w);
  // Called once for both lists, after the proofing dictionary has changed, and handed the removed
  // words.
  if (!r.add_words.empty() || !r.remove_words.empty()) s.add_dictionary_words(r.remove_words);
  // J
  s.invalidate_layout();
  // Collected after all changes, so the caller sees the values now in effect and needs no second
  // call.
  JsonValue out = options_settings_value(s);
  out["opened"] = false;
  return out;
}

// Describes the arguments for callers; nothing here parses it, so a change to the keys or limits
// in read_request has to be repeated in this text by hand.
constexpr std::string_view kOptionsArgs =
    R"({"pane"?: "general|display|proofing|save|language|accessibility|advanced|agents", "author"?: string, "initials"?: string, "units"?: "inches|centimeters|millimeters|points|picas|auto" (auto: the region's), "region"?: string (a locale tag like pl-PL, saved: the paper File › New starts on, the default units and the decimal separator; auto: the system's), "typingReplacesSelection"?: bool, "insertKeyOvertype"?: bool, "overtype"?: bool, "marks"?: {"tabs"?: bool, "spaces"?: bool, "paragraphs"?: bool, "hidden"?: bool}, "checkSpelling"?: bool, "markGrammar"?: bool, "ignoreUppercase"?: bool, "ignoreNumbers"?: bool, "ignoreInternet"?: bool, "dictionariesFolder"?: string (a folder of Hunspell .aff/.dic files searched first, saved; auto: the system locations only), "addWords"?: [string], "removeWords"?: [string]} — with any setting it changes them and opens nothing; without, it opens File › Options (at `pane`). Returns the settings.)";

}  // namespace

void register_options_command(std::vector<CommandSpec>& out) {
  out.push_back({"file.options", "Options", "File", "", kOptionsArgs, nullptr, file_options, false});
}

}  // namespace tavix::word
