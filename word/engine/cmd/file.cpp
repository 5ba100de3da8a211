// The file commands: open, save, save as, new, rename and encrypt. Reading
// and writing go through the format door (word/formats); nothing here
// sniffs a format or chooses a writer.
#include <array>
#include <filesystem>

#include "word/engine/command.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/text_helpers.h"
#include "word/formats/document_reading.h"
#include "word/formats/document_writing.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

std::string lower_extension(std::string_view path) {
  std::string ext = tavix::file_extension(path).value_or("");
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return ext;
}

bool is_native_extension(std::string_view ext) {
  static constexpr std::array<std::string_view, 8> kNative{"odt", "rtf", "xml", "docx", "docm", "dotx", "dotm", "json"};
  for (std::string_view n : kNative) {
    if (n == ext) return true;
  }
  return false;
}

// {"path": string, "password"?: string}
struct OpenArgs {
  std::string path;
  std::optional<std::string> password;
};

Result file_open(Session& s, const JsonValue& args) {
  auto path = optional_text(args, "path");
  if (!path) {
    s.ui_requests.push_back(JsonValue{{"open", "openFile"}});
    return s.selection_value();
  }
  OpenArgs a{*path, optional_text(args, "password")};
  if (!arg(args, "data").is_null()) {
    return std::unexpected(SessionError::bad_params("`data` is not supported here yet"));
  }
  std::error_code ec;
  Document doc;
  bool encrypted = false;
  if (std::filesystem::is_regular_file(a.path, ec) && std::filesystem::file_size(a.path, ec) == 0 && !ec) {
    doc = s.new_document();
  } else {
    std::optional<std::string_view> password;
    if (a.password) password = *a.password;
    auto read = tavix::open_document_file(a.path, password);
    if (!read) return std::unexpected(SessionError::failed(read.error()));
    doc = std::move(read->document);
    encrypted = read->encrypted;
  }
  s.load_document(std::move(doc));
  if (const auto& zoom = s.document.settings.zoom; zoom && zoom->fit) {
    s.view.zoom = static_cast<float>(std::clamp<std::uint32_t>(zoom->percent, 10, 500)) / 100.0f;
    s.view.fit = std::string(enum_name(*zoom->fit));
  }
  s.file_path = a.path;
  JsonValue v = JsonValue::object();
  v["path"] = a.path;
  v["paragraphs"] = s.document.body_paragraph_count();
  v["words"] = s.document.body_word_count();
  v["encrypted"] = encrypted;
  return v;
}

// {"path"?: string, "password"?: string, "markup"?: bool, "format"?: ...}
struct SaveArgs {
  std::string target;
  std::optional<std::string> password;
  tavix::SaveOptions options;
};

std::expected<std::optional<SaveArgs>, SessionError> read_save_args(const Session& s, const JsonValue& args) {
  SaveArgs a;
  if (auto path = optional_text(args, "path")) a.target = *path;
  else if (s.file_path) a.target = *s.file_path;
  else return std::optional<SaveArgs>{};
  const JsonValue& pw = arg(args, "password");
  if (!pw.is_null()) {
    if (!pw.is_string() || pw.get_ref<const std::string&>().empty()) {
      return std::unexpected(SessionError::bad_params("`password` must be a non-empty string (file.encrypt removes a password)"));
    }
    if (!tavix::is_ooxml_word_path(a.target)) {
      return std::unexpected(SessionError::bad_params("only Word documents (.docx, .docm, .dotx, .dotm) can be saved with a password"));
    }
    if (utf8_count(pw.get_ref<const std::string&>()) > 255) {
      return std::unexpected(SessionError::bad_params("encrypted document: passwords are at most 255 characters"));
    }
    a.password = pw.get<std::string>();
  }
  const std::string ext = lower_extension(a.target);
  if (auto markup = arg_bool(args, "markup")) a.options.markup = *markup;
  const JsonValue& format = arg(args, "format");
  if (!format.is_null()) {
    const bool xml = ext == "xml";
    if (xml && format == "wordml2003") a.options.wordml2003 = true;
    else if (xml && format == "flatopc") a.options.wordml2003 = false;
    else return std::unexpected(SessionError::bad_params(R"(`format` is "wordml2003" or "flatopc", and only for an .xml file)"));
  }
  return std::optional<SaveArgs>{std::move(a)};
}


Result save_with(Session& s, const SaveArgs& a, const std::optional<std::string>& password) {
  s.stamp_for_save();
  std::optional<std::string_view> pw;
  if (password) pw = *password;
  if (auto r = tavix::save_document_to_path(a.target, s.document, pw, a.options); !r) {
    return std::unexpected(SessionError::failed(r.error()));
  }
  const std::string ext = lower_extension(a.target);
  if (is_native_extension(ext)) {
    s.file_path = a.target;
    s.modified = false;
  }
  JsonValue v = JsonValue::object();
  v["saved"] = true;
  v["path"] = a.target;
  v["encrypted"] = password.has_value() && tavix::is_ooxml_word_path(a.target);
  return v;
}

Result file_save(Session& s, const JsonValue& args) {
  auto a = read_save_args(s, args);
  if (!a) return std::unexpected(a.error());
  if (!*a) {
    s.ui_requests.push_back(JsonValue{{"open", "saveAs"}});
    return JsonValue{{"saved", false}};
  }
  if ((*a)->password) s.save_password = (*a)->password;
  return save_with(s, **a, s.save_password);
}

Result file_save_as(Session& s, const JsonValue& args) {
  if (!optional_text(args, "path")) {
    s.ui_requests.push_back(JsonValue{{"open", "saveAs"}});
    return JsonValue{{"saved", false}};
  }
  return file_save(s, args);
}

Result file_new(Session& s, const JsonValue&) {
  s.load_document(s.new_document());
  s.file_path.reset();
  s.save_password.reset();
  return s.selection_value();
}

bool valid_document_name(std::string_view name) {
  if (name.empty() || utf8_count(name) > 200 || name == "." || name == "..") return false;
  if (name.back() == ' ' || name.back() == '.') return false;
  for (std::size_t i = 0; i < name.size();) {
    auto [c, len] = utf8_at(name, i);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    if (std::u32string_view(U"\"*/:<>?\\|").find(c) != std::u32string_view::npos) return false;
    i += len;
  }
  return true;
}

Result file_rename(Session& s, const JsonValue& args) {
  auto name = required_text(args, "name");
  if (!name) return std::unexpected(name.error());
  std::string_view n = *name;
  while (!n.empty() && is_unicode_space(utf8_at(n, 0).first)) n.remove_prefix(utf8_at(n, 0).second);
  while (!n.empty() && is_unicode_space(utf8_at(n, utf8_prev(n, n.size())).first)) n = n.substr(0, utf8_prev(n, n.size()));
  if (!valid_document_name(n)) {
    return std::unexpected(SessionError::bad_params("Enter a valid document name (up to 200 characters, without path separators)."));
  }
  if (!s.file_path) {
    s.document_name = std::string(n);
  } else {
    const std::filesystem::path current(*s.file_path);
    std::filesystem::path next = current.parent_path() / std::string(n);
    if (current.has_extension()) next += current.extension();
    if (next != current) {
      std::error_code ec;
      std::filesystem::rename(current, next, ec);
      if (ec) return std::unexpected(SessionError::failed("Could not rename document: " + ec.message()));
      s.file_path = next.string();
    }
  }
  JsonValue v = JsonValue::object();
  v["name"] = std::string(n);
  v["path"] = s.file_path ? JsonValue(*s.file_path) : JsonValue();
  return v;
}

Result file_encrypt(Session& s, const JsonValue& args) {
  if (!args.is_object() || !args.contains("password") || !(args["password"].is_string() || args["password"].is_null())) {
    return std::unexpected(SessionError::bad_params("`password` must be a string, or null to remove the password"));
  }
  const JsonValue& pw = args["password"];
  if (pw.is_null() || pw.get_ref<const std::string&>().empty()) {
    if (s.save_password) {
      s.save_password.reset();
      s.modified = true;
    }
  } else {
    const std::string& p = pw.get_ref<const std::string&>();
    if (utf8_count(p) > 255) return std::unexpected(SessionError::bad_params("encrypted document: passwords are at most 255 characters"));
    if (s.save_password != p) {
      s.save_password = p;
      s.modified = true;
    }
  }
  return JsonValue{{"encrypted", s.save_password.has_value()}};
}

}  // namespace

void register_file_commands(std::vector<CommandSpec>& out) {
  const std::array<CommandSpec, 6> records{{
      {"file.rename", "Rename Document", "File › Info", "", R"({"name": string (document name without its extension)})",
       nullptr, file_rename, false},
      {"file.new", "New", "File", "Mod+N", R"({"template"?: "blank|sample|letter|resume|report"})", nullptr, file_new, false},
      {"file.open", "Open", "File", "Mod+O / Mod+F12 / Mod+Alt+F2",
       R"({"path": string, "data"?: base64 (the file's bytes; `path` then only names it), "password"?: string (for a password-protected Word document)})",
       nullptr, file_open, false},
      {"file.save", "Save", "File", "Mod+S / Shift+F12 / Alt+Shift+F2",
       R"({"path"?: string, "password"?: string (encrypt this and later saves with it, as file.encrypt does), "markup"?: bool (Print Markup for a PDF, PNG, HTML, Markdown or text copy: comments shown; default file.printMarkup), "format"?: "wordml2003" (an .xml file as a Word 2003 XML Document) | "flatopc" (as a Word XML Document, the default; saving over a Word 2003 XML file keeps that format)})",
       nullptr, file_save, false},
      {"file.saveAs", "Save As", "File", "F12 / Alt+F2",
       R"({"path": string, "password"?: string, "markup"?: bool, "format"?: string (as file.save)})", nullptr,
       file_save_as, false},
      {"file.encrypt", "Encrypt with Password", "File › Info › Protect Document", "",
       R"({"password": string (Word documents are saved encrypted with it) | null or "" (saved unencrypted)})", nullptr,
       file_encrypt, false},
  }};
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
