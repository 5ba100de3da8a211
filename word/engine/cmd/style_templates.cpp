// The attached template and the style organizer: the template link in the
// document settings, updating the styles from a template, listing the
// styles of the document and of a file, copying chosen styles from a file
// and renaming a custom style.
//
// A template is any document file the document readers accept, read only
// for its style sheet and the lists its styles use, and dropped at the end
// of the command. Only local files are read.
#include <algorithm>
#include <array>
#include <filesystem>

#include "common/text/ascii.h"
#include "word/engine/command.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/styles.h"
#include "word/engine/text_helpers.h"
#include "word/formats/data_uri.h"
#include "word/formats/document_reading.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

// Checked both when a template is attached and when one is read, so a path too long to read is not
// stored by attaching it.
constexpr std::size_t kMaxTemplatePathBytes = 32768;
// Names after the first 10000 are ignored without an error, see the loop in `styles_copy_from`.
constexpr std::size_t kMaxRequestedStyles = 10000;

// Tests the ASCII ranges directly because it serves to recognise drive letters, where the letters
// of other alphabets must not count.
bool template_is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "%XX" with two hexadecimal digits becomes its byte; any other "%" stays.
std::string template_percent_decode(std::string_view text) {
  // Gives the value of a digit, or -1 for any other character, which is how the loop below tells a
  // real escape from a lone percent sign.
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bounds test comes first, so a percent sign with fewer than two characters after it is
    // copied as it stands. "%20" gives 2 * 16 + 0 = 32, a space. The output is not scanned again,
    // so "%2541" becomes "%41" and not "A".
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  // Invalid UTF-8 sequences become U+FFFD.
  std::string valid;
  // Escapes can produce any byte, so the text is read and written again character by character to
  // leave valid UTF-8. A length of zero ends the loop, which would otherwise never advance.
  for (std::size_t i = 0; i < out.size();) {
    auto [c, n] = utf8_at(out, i);
    if (n == 0) break;
    append_utf8(valid, c);
    i += n;
  }
  return valid;
}

}  // namespace

// The local file a template path names, or none: a "file:" address with an
// empty host or localhost (percent escapes decoded), or a plain path; other
// addresses and network shares are not local. A relative path is taken
// from the folder of `base` when there is one.
std::optional<std::string> resolve_template_path(std::string_view text, const std::optional<std::string>& base) {
  // The trimmed text goes through one of two branches, a "file:" address or a plain path. Both end
  // in the same tests for network shares and relative paths.
  std::string path(trim_unicode_space(text));
  if (path.size() >= 5 && ascii::iequal(std::string_view(path).substr(0, 5), "file:")) {
    std::string_view rest = std::string_view(path).substr(5);
    // Refuses an address whose first byte after "file:" is a UTF-8 continuation byte (binary
    // 10xxxxxx), which can't begin a character.
    if (!rest.empty() && (static_cast<unsigned char>(rest[0]) & 0xC0) == 0x80) return std::nullopt;
    // Decoding comes before the tests on slashes and host, so escaped slashes are judged like
    // plain ones: "file:%2F%2Fserver/x" becomes "//server/x" and is refused.
    std::string decoded = template_percent_decode(rest);
    if (decoded.empty()) return std::nullopt;
    if (decoded.starts_with("//")) {
      if (decoded.size() > 2 && decoded[2] == '/') {
        decoded.erase(0, 2);
      } else if (decoded.size() >= 12 && ascii::iequal(std::string_view(decoded).substr(2, 10), "localhost/")) {
        // Removes the two slashes and the nine letters of the host, 11 characters, and keeps the
        // slash after them, so "//localhost/t/a.dotx" becomes "/t/a.dotx".
        decoded.erase(0, 11);
      } else {
        return std::nullopt;
      }
    }
    // The slash before a drive letter belongs to the address and not to the path, so it is
    // dropped.
    if (decoded.size() >= 3 && decoded[0] == '/' && template_is_ascii_letter(decoded[1]) && decoded[2] == ':') {
      decoded.erase(0, 1);
    }
    path = std::move(decoded);
  } else if (path.find("://") != std::string::npos || path.empty()) {
    // Any other address with "://" is refused, and so is an empty text. Since the "file:" branch
    // can't leave an empty path either, reading `path[0]` further down is valid.
    return std::nullopt;
  }
  auto is_sep = [](char c) { return c == '/' || c == '\\'; };
  if (path.size() >= 2 && is_sep(path[0]) && is_sep(path[1])) return std::nullopt;
  // A drive letter and colon are enough to count as absolute, so a path such as "C:a.dotx" is
  // never joined to the base folder.
  const bool drive = path.size() >= 2 && template_is_ascii_letter(path[0]) && path[1] == ':';
  const bool absolute = path[0] == '/' || path.starts_with("\\\\") || drive;
  if (!absolute && base) {
    // `base` is the path of a file, so its parent is the folder wanted: "a.dotx" with base
    // "/docs/letter.docx" gives "/docs/a.dotx". A base without a folder part leaves the path
    // relative.
    const std::filesystem::path folder = std::filesystem::path(*base).parent_path();
    if (!folder.empty()) return (folder / path).string();
  }
  return path;
}

namespace {

// Reads a template (or any document) for its styles: from `data` when
// given, else from the file.
std::expected<Document, SessionError> read_template_document(const Session& s, std::string_view path,
                                                             const std::optional<std::string>& data) {
  if (path.size() > kMaxTemplatePathBytes) return std::unexpected(SessionError::bad_params("`path` is too long"));
  // Relative paths are taken from the folder of the open document. This check also applies when
  // `data` is given, so even then the path must name a local file.
  auto resolved = resolve_template_path(path, s.state().file_path);
  if (!resolved) return std::unexpected(SessionError::failed("`" + std::string(path) + "` is not a local file"));
  std::string name = std::filesystem::path(*resolved).filename().string();
  std::string ext;
  // The dot is searched in the file name alone, so one in a folder name does not count as an
  // extension. "Report.DOTX" gives "dotx".
  if (auto dot = name.rfind('.'); dot != std::string::npos) ext = ascii::lowered(name.substr(dot + 1));
  // Plain text has no styles to offer, so it is refused by its extension before anything is
  // decoded or opened, as is a name without an extension.
  if (ext.empty() || ext == "txt" || ext == "text") {
    return std::unexpected(
        SessionError::bad_params("`" + std::string(path) + "` is not a document or template with styles"));
  }
  // With `data` the file itself is not opened. The resolved path is still handed to the reader
  // along with the bytes.
  if (data) {
    auto bytes = tavix::formats::decode_base64_payload(*data);
    if (!bytes) return std::unexpected(SessionError::bad_params("bad base64"));
    auto read = tavix::read_document_data_default(
        *resolved, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!read) return std::unexpected(SessionError::failed(read.error()));
    return std::move(*read);
  }
  auto read = tavix::open_document_file(*resolved, std::nullopt);
  if (!read) return std::unexpected(SessionError::failed(read.error()));
  return std::move(read->document);
}

// The answer shared by the commands that show or change the link. `template` is null when none is
// attached.
JsonValue template_link_value(const Session& s) {
  const auto& t = s.state().document.settings.attached_template;
  return JsonValue{{"linkStyles", s.state().document.settings.link_styles}, {"template", t ? JsonValue(*t) : JsonValue(nullptr)}};
}

JsonValue organizer_style_list(const StyleSheet& sheet) {
  // Holds a pointer into the sheet and the lowered name, worked out once so that sorting does not
  // repeat it for every comparison. The pointers stay valid because the sheet is constant for the
  // whole function.
  struct Entry {
    const Style* style;
    std::string lower;
  };
  std::vector<Entry> entries;
  for (const Style& st : sheet.styles) entries.push_back({&st, lower_case_by_character(st.name)});
  // The stable sort keeps styles whose names differ only in case in the order the sheet has them.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.lower < b.lower; });
  JsonValue out = JsonValue::array();
  for (const Entry& e : entries) {
    out.push_back(JsonValue{{"builtIn", e.style->builtin},
                            {"id", e.style->id},
                            {"name", e.style->name},
                            {"type", std::string(enum_name(e.style->kind))}});
  }
  return out;
}

Result tools_templates(Session& s, const JsonValue&) { return template_link_value(s); }

Result update_styles_from_template(Session& s, const JsonValue& args) {
  std::string path;
  // A given `path` wins over the attached template and does not attach itself. Without either
  // there is nothing to read.
  if (auto given = optional_text(args, "path")) path = *given;
  else if (s.state().document.settings.attached_template) path = *s.state().document.settings.attached_template;
  else return std::unexpected(SessionError::bad_params("no template is attached; give `path`"));
  // The template is read in full before the document is touched, so a missing or unreadable file
  // leaves the styles as they were.
  auto tmpl = read_template_document(s, path, optional_text(args, "data"));
  if (!tmpl) return std::unexpected(tmpl.error());
  const StyleCopyResult copied = apply_template_styles(s.state().document, *tmpl);
  s.state().modified = true;
  return copied.to_json();
}

// Stores the path and, if asked, the link setting. The template is opened only with `update`, so a
// path that names no existing file can be attached.
Result tools_attach_template(Session& s, const JsonValue& args) {
  auto given = required_trimmed_text(args, "path");
  if (!given) return std::unexpected(given.error());
  const std::string& path = *given;
  if (path.empty()) return std::unexpected(SessionError::bad_params("`path` is empty"));
  if (path.size() > kMaxTemplatePathBytes) return std::unexpected(SessionError::bad_params("`path` is too long"));
  s.state().document.settings.attached_template = path;
  if (auto link = arg_bool(args, "linkStyles")) s.state().document.settings.link_styles = *link;
  JsonValue out = template_link_value(s);
  if (arg_true(args, "update")) {
    // Runs the update command with arguments of its own, passing the same trimmed path and, when
    // there is one, the same `data`. Its counts are then nested under `updated`.
    JsonValue update{{"path", path}};
    if (auto data = optional_text(args, "data")) update["data"] = *data;
    auto updated = update_styles_from_template(s, update);
    if (!updated) return std::unexpected(updated.error());
    out["updated"] = std::move(*updated);
  }
  return out;
}

// Clears the link setting along with the path, so no automatic update stays switched on without a
// template. The document's styles are not touched.
Result tools_detach_template(Session& s, const JsonValue&) {
  s.state().document.settings.attached_template.reset();
  s.state().document.settings.link_styles = false;
  return template_link_value(s);
}

Result tools_link_styles(Session& s, const JsonValue& args) {
  // A reference into the settings, so both branches below write the document's value directly.
  bool& link = s.state().document.settings.link_styles;
  if (auto v = arg_bool(args, "value")) link = *v;
  else link = !link;
  return template_link_value(s);
}

// Lists styles without changing anything. The document's list is always there, and `file` appears
// only when a path is given.
Result styles_organizer(Session& s, const JsonValue& args) {
  JsonValue out{{"document", organizer_style_list(*s.state().document.styles)}};
  if (auto path = optional_text(args, "path")) {
    auto file = read_template_document(s, *path, optional_text(args, "data"));
    if (!file) return std::unexpected(file.error());
    out["file"] = JsonValue{{"path", *path}, {"styles", organizer_style_list(*file->styles)}};
  }
  return out;
}

Result styles_copy_from(Session& s, const JsonValue& args) {
  auto path = required_text(args, "path");
  if (!path) return std::unexpected(path.error());
  std::vector<std::string> wanted;
  const JsonValue& styles = arg(args, "styles");
  // A single name may be given as a plain string. In a list, entries that are not strings are
  // skipped, and a list that leaves no name at all is an error.
  if (styles.is_string()) {
    wanted.push_back(styles.get<std::string>());
  } else if (styles.is_array()) {
    for (const JsonValue& v : styles) {
      if (wanted.size() >= kMaxRequestedStyles) break;
      if (v.is_string()) wanted.push_back(v.get<std::string>());
    }
    if (wanted.empty()) return std::unexpected(SessionError::bad_params("`styles` is empty"));
  } else {
    return std::unexpected(SessionError::bad_params("`styles` (list of style names) is required"));
  }
  auto file = read_template_document(s, *path, optional_text(args, "data"));
  if (!file) return std::unexpected(file.error());
  std::vector<std::string> ids;
  // Every name is looked up before anything is copied, so one unknown name refuses the whole
  // request. The lookup turns each name into the style's id in the file, which is what the copying
  // needs.
  for (const std::string& w : wanted) {
    const Style* st = file->styles->find(w);
    if (!st) return std::unexpected(SessionError::bad_params("`" + *path + "` has no style `" + w + "`"));
    ids.push_back(st->id);
  }
  const StyleCopyResult copied = copy_styles_from(s.state().document, *file, ids);
  s.state().modified = true;
  return copied.to_json();
}

// Changes the display name only. The id stays, so whatever refers to the style by id still finds
// it.
Result styles_rename(Session& s, const JsonValue& args) {
  auto key = required_text(args, "style");
  if (!key) return std::unexpected(key.error());
  auto given = required_trimmed_text(args, "name");
  if (!given) return std::unexpected(given.error());
  const std::string& name = *given;
  // Counts characters and not bytes, so a letter that takes two bytes in UTF-8 uses up one of the
  // allowed characters.
  const std::size_t length = utf8_count(name);
  if (length == 0 || length > kMaxStyleNameChars) {
    return std::unexpected(
        SessionError::bad_params("a style name has 1 to " + std::to_string(kMaxStyleNameChars) + " characters"));
  }
  const Style* st = s.state().document.styles->find(*key);
  if (!st) return std::unexpected(SessionError::bad_params("no style `" + *key + "`"));
  if (st->builtin) return std::unexpected(SessionError::failed("`" + st->name + "` is a built-in style and can't be renamed"));
  for (const Style& other : s.state().document.styles->styles) {
    // The style itself is left out of the comparison so that a rename may change only its case,
    // such as "My style" to "My Style". Case is ignored for ASCII letters alone, so names that
    // differ in the case of an accented letter count as different.
    if (other.id != st->id && ascii::iequal(other.name, name)) {
      return std::unexpected(SessionError::failed("a style named `" + name + "` already exists"));
    }
  }
  // `st` points into the sheet as it was read, and asking for a writable sheet may leave that
  // pointer behind. The id is therefore copied first and used to find the style again.
  const std::string id = st->id;
  s.state().document.styles.mut().get_mut(id)->name = name;
  s.state().modified = true;
  return JsonValue{{"id", id}, {"name", name}};
}

}  // namespace

// The last field is false for the two commands that only report, `tools.templates` and
// `styles.organizer`, and true for the six that can change the document's settings or styles.
void register_template_commands(std::vector<CommandSpec>& out) {
  constexpr std::string_view kDialog = "View › Templates › Templates and Add-ins";
  constexpr std::string_view kOrganizer = "View › Templates › Organizer";
  const std::array<CommandSpec, 8> records{{
      {"tools.templates", "Templates and Add-ins", "View › Templates", "",
       R"({} → {"template": path|null, "linkStyles": bool} (from the ribbon, the app shows the dialog))", nullptr,
       tools_templates, false},
      {"tools.attachTemplate", "Attach Template", kDialog, "",
       R"({"path": string, "linkStyles"?: bool, "update"?: bool (update the styles from it now), "data"?: base64 (the template's bytes, for "update")})",
       nullptr, tools_attach_template, true},
      {"tools.detachTemplate", "Detach Template", kDialog, "", "{}", nullptr, tools_detach_template, true},
      {"tools.linkStyles", "Automatically Update Document Styles", kDialog, "",
       R"({"value"?: bool (default: toggle)})", nullptr, tools_link_styles, true},
      {"tools.updateStyles", "Update Styles from Template", kDialog, "",
       R"({"path"?: string (default: the attached template), "data"?: base64 (the file's bytes; `path` then only names it)} → {"added", "replaced"})",
       nullptr, update_styles_from_template, true},
      {"styles.organizer", "Organizer", kOrganizer, "",
       R"({"path"?: string, "data"?: base64} → {"document": [style], "file"?: {"path", "styles": [style]}})", nullptr,
       styles_organizer, false},
      {"styles.copyFrom", "Copy Styles", kOrganizer, "",
       R"({"path": string, "data"?: base64, "styles": [name or id]} → {"added", "replaced", "skipped"})", nullptr,
       styles_copy_from, true},
      {"styles.rename", "Rename Style", kOrganizer, "",
       R"({"style": string (name or id; custom styles only), "name": string})", nullptr, styles_rename, true},
  }};
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
