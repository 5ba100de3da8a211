// The font commands: fonts a user adds from a file, their list, taking one
// out again, and the request to load the system's fonts. The fonts live in
// the process-wide font database; adding or removing one drops the
// session's cached layout so the document is laid out with the new set.
// Also the overtype switch, which the builder registers after the file
// commands.
#include <array>

#include "word/engine/command.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"
#include "word/fonts/fontdb.h"
#include "word/formats/data_uri.h"
#include "word/formats/file_access.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

// The largest font file read from a path: 50 × 1024 × 1024 bytes.
constexpr std::uint64_t kFontLimit = 52'428'800;
// The matching limit for base64 text, which uses 4 characters for every 3 bytes. A file of
// 52,428,800 bytes encodes to 69,905,068 characters with padding, so it just fits.
constexpr std::size_t kFontDataLimit = 69'905'071;

// The JSON form shared by the add, list and remove replies. "path" is null for a font that has no
// stored file.
JsonValue font_record(const fonts::UserFont& f) {
  JsonValue v = JsonValue::object();
  v["file"] = f.file;
  JsonValue families = JsonValue::array();
  for (const std::string& name : f.family_names()) families.push_back(name);
  v["families"] = std::move(families);
  JsonValue faces = JsonValue::array();
  for (const auto& [family, style] : f.added_faces) faces.push_back(JsonValue{{"family", family}, {"style", style}});
  v["faces"] = std::move(faces);
  v["path"] = f.stored_path ? JsonValue(f.stored_path->string()) : JsonValue();
  return v;
}

std::string joined_families(const fonts::UserFont& f) {
  std::string out;
  // The separator goes before each name except the first, so two families read "A, B" and a single
  // one stands alone.
  for (const std::string& name : f.family_names()) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// Both the current layout and the layout cache must go, since either could bring back pages
// measured with the old fonts. Callers do this after the database has accepted the change, so a
// failed add or remove keeps the layouts.
void drop_layout(Session& s) {
  s.state().cached_layout.reset();
  s.state().layout_cache.clear();
}

// Looks at the sources in a fixed order: a "url" is refused even if another source is given, then
// "data" is preferred to "path". With none of them it asks the user interface for a file and
// replies "pending", with no font added yet.
Result font_add(Session& s, const JsonValue& args) {
  if (arg(args, "url").is_string()) {
    return std::unexpected(SessionError::failed(
        R"(adding a font from a link isn't available yet: download the font file and add it with {"path"} or {"data"})"));
  }
  std::string name;
  std::vector<std::uint8_t> bytes;
  if (const JsonValue& data = arg(args, "data"); data.is_string()) {
    const std::string& text = data.get_ref<const std::string&>();
    // Checked on the encoded text, so an oversized font is refused before memory is spent on
    // decoding it.
    if (text.size() > kFontDataLimit) return std::unexpected(SessionError::failed("the font file is larger than 50 MB"));
    auto decoded = tavix::formats::decode_base64_payload(text);
    if (!decoded) return std::unexpected(SessionError::bad_params("bad base64 data"));
    bytes = std::move(*decoded);
    // Encoded data carries no file name of its own, so "font" stands in when none is given. A font
    // read from disk is added under its full path instead.
    name = optional_text(args, "name").value_or("font");
  } else if (auto path = optional_text(args, "path")) {
    auto read = tavix::read_file_limited(*path, kFontLimit, "font file");
    if (!read) return std::unexpected(SessionError::failed(read.error()));
    bytes.assign(read->begin(), read->end());
    name = *path;
  } else {
    s.state().ui_requests.push_back(JsonValue{{"open", "addFont"}});
    return JsonValue{{"pending", true}};
  }
  auto added = fonts::font_database()->add_user_font(name, bytes);
  if (!added) return std::unexpected(SessionError::failed(added.error().message()));
  drop_layout(s);
  const std::string families = joined_families(added->font);
  // A warning does not stop the add: the font is already in the database, and the text goes into
  // both the notice and the reply.
  s.state().notice = added->warning ? "Added " + families + " (" + *added->warning + ")" : "Added " + families;
  JsonValue v = font_record(added->font);
  if (added->warning) v["warning"] = *added->warning;
  return v;
}

// Lists the fonts the user added. The names of all available families are included only on request
// with "all", and "folder" is null if the database has no folder for user fonts.
Result font_list(Session&, const JsonValue& args) {
  auto db = fonts::font_database();
  JsonValue list = JsonValue::array();
  for (const fonts::UserFont& f : db->list_user_fonts()) list.push_back(font_record(f));
  JsonValue v = JsonValue::object();
  v["fonts"] = std::move(list);
  const auto folder = db->user_font_dir();
  v["folder"] = folder ? JsonValue(folder->string()) : JsonValue();
  if (arg_true(args, "all")) {
    JsonValue families = JsonValue::array();
    for (const std::string& f : db->all_family_names()) families.push_back(f);
    v["families"] = std::move(families);
  }
  return v;
}

Result font_remove(Session& s, const JsonValue& args) {
  std::string_view family;
  // The view points into args and is not a copy, which works because args outlives its uses here.
  // A value that is not a string leaves it empty and is refused below together with blank names.
  if (const JsonValue& f = arg(args, "family"); f.is_string()) family = f.get_ref<const std::string&>();
  family = trim_unicode_space(family);
  if (family.empty()) return std::unexpected(SessionError::bad_params("family is required"));
  auto removed = fonts::font_database()->remove_user_font(family);
  if (!removed) return std::unexpected(SessionError::failed(removed.error().message()));
  drop_layout(s);
  s.state().notice = "Removed " + std::string(family);
  JsonValue list = JsonValue::array();
  // The database hands back a list because one family name can take out more than one added font;
  // each of them is reported.
  for (const fonts::UserFont& f : *removed) list.push_back(font_record(f));
  return JsonValue{{"removed", std::move(list)}};
}

// Loads nothing itself: it queues the request for the user interface and returns at once, so
// "pending" does not mean that the fonts are there.
Result font_load_system(Session& s, const JsonValue&) {
  s.state().ui_requests.push_back(JsonValue{{"open", "loadSystemFonts"}});
  return JsonValue{{"pending", true}};
}

// An explicit value sets the switch, so repeating the call changes nothing more; without one, each
// call flips it. The reply holds the state after the change.
Result text_overtype(Session& s, const JsonValue& args) {
  if (auto v = arg_bool(args, "value")) s.state().options.overtype = *v;
  else s.state().options.overtype = !s.state().options.overtype;
  return JsonValue{{"value", s.state().options.overtype}};
}

}  // namespace

void register_font_commands(std::vector<CommandSpec>& out) {
  constexpr std::string_view kFont = "Home › Font";
  // All four entries close with false: they change the font database or the session, not the
  // document's content.
  const std::array<CommandSpec, 4> records{{
      {"font.add", "Add Font…", kFont, "",
       R"({"path"?: string, "data"?: base64, "name"?: string (file name for "data")} — a TTF, OTF, TTC, WOFF or WOFF2 file; none: pick a file)",
       nullptr, font_add, false},
      {"font.list", "Added Fonts", kFont, "", R"({"all"?: bool (also every available family)})", nullptr, font_list,
       false},
      {"font.remove", "Remove Added Font", kFont, "", R"({"family": string})", nullptr, font_remove, false},
      {"font.loadSystem", "Load System Installed Fonts…", kFont, "", "{}", nullptr, font_load_system, false},
  }};
  out.insert(out.end(), records.begin(), records.end());
}

// Kept apart from the font commands because its place in the command list comes later.
void register_overtype_command(std::vector<CommandSpec>& out) {
  out.push_back({"text.overtype", "Overtype", "File › Options › Advanced", "", R"({"value"?: bool (default: toggle)})",
                 nullptr, text_overtype, false});
}

}  // namespace tavix::word
