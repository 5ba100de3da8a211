// The file commands: open, save, save as, new, rename and encrypt. Reading
// and writing go through the format door (word/formats); nothing here
// sniffs a format or chooses a writer.
#include <algorithm>
#include <array>
#include <filesystem>

#include "common/crypto/crypto.h"
#include "common/text/ascii.h"
#include "word/engine/command.h"
#include "word/engine/detail/file_commands.h"
#include "word/engine/file_encoding.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"
#include "word/formats/document_reading.h"
#include "word/formats/data_uri.h"
#include "word/formats/document_writing.h"
#include "word/formats/formats.h"
#include "word/json/doc_json_value.h"
#include "word/formats/file_access.h"
#include "word/engine/detail/safe_write.h"
#include "word/engine/detail/templates.h"
#include "word/engine/detail/print.h"
#include "word/engine/detail/properties.h"
#include "word/layout/pages.h"
#include "word/pdf/pdf_export.h"
#include "word/render/render.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

// Carries out the file commands on a Session: a path or bytes become its document, and the
// document becomes bytes written to a path. Opening reads into a local Document and hands it to
// load_document only when reading has succeeded. Saving turns the arguments into SaveArgs, encodes
// the document in memory and then writes the file. The session's file_path, save_password and
// modified flag link the commands, since a save without a path or password falls back on what an
// earlier command stored. When a path is needed and none is known, a request goes to ui_requests
// instead. The extension, lowered here, decides between layout output and the format writers.
std::string lower_extension(std::string_view path) {
  return ascii::lowered(tavix::file_extension(path).value_or(""));
}

// The door's kinds of failure, as the engine's callers see them.
OpenFailure open_failure(tavix::ReadErrorKind kind) {
  // Several kinds share one result: a file that is no document counts as unsupported, and one that
  // is too large counts as unreadable. The return after the switch serves the cases that break.
  switch (kind) {
    case tavix::ReadErrorKind::PasswordRequired: return OpenFailure::password_required;
    case tavix::ReadErrorKind::WrongPassword: return OpenFailure::wrong_password;
    case tavix::ReadErrorKind::Unsupported:
    case tavix::ReadErrorKind::NotDocument: return OpenFailure::unsupported;
    case tavix::ReadErrorKind::Damaged: return OpenFailure::damaged;
    case tavix::ReadErrorKind::TooLarge:
    case tavix::ReadErrorKind::Unreadable: break;
  }
  return OpenFailure::unreadable;
}

SessionError read_failed(tavix::ReadError error) {
  return SessionError::open_failed(std::move(error.text), open_failure(error.kind));
}

// {"path": string, "password"?: string}
struct OpenArgs {
  std::string path;
  std::optional<std::string> password;
  ~OpenArgs() {
    if (password) wipe_text(*password);
  }
};

// Every error return comes before load_document, so a failed open keeps the current document, its
// path and its password. `data` takes precedence over the disk: when it is a string, the path is
// not read, but it still gives the extension and becomes the session's file_path.
Result file_open(Session& s, const JsonValue& args) {
  auto path = optional_text(args, "path");
  if (!path) {
    s.state().ui_requests.push_back(JsonValue{{"open", "openFile"}});
    return s.selection_value();
  }
  OpenArgs a{*path, optional_text(args, "password")};
  // Borrows the characters of a.password, so it may be used only until that string is moved into
  // the session near the end.
  std::optional<std::string_view> password;
  if (a.password) password = *a.password;
  std::error_code ec;
  Document doc;
  bool encrypted = false;
  if (const JsonValue& data = arg(args, "data"); data.is_string()) {
    // The document's bytes come with the call; the path only names it.
    auto bytes = formats::decode_base64_lenient(data.get_ref<const std::string&>());
    if (!bytes) return std::unexpected(SessionError::bad_params("bad base64"));
    // No bytes at all means a blank document rather than a damaged file, matching the treatment of
    // a zero-length file on disk below.
    if (bytes->empty()) {
      doc = s.new_document();
    } else {
      const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
      auto read = tavix::read_document(a.path, view, tavix::ReadOptions{password});
      if (!read) return std::unexpected(read_failed(std::move(read.error())));
      doc = std::move(read->document);
      encrypted = read->encrypted;
    }
  } else if (auto refused = tavix::check_read_access(a.path)) {
    return std::unexpected(SessionError::open_failed(*refused, OpenFailure::unreadable));
  } else if (std::filesystem::is_regular_file(a.path, ec) && std::filesystem::file_size(a.path, ec) == 0 && !ec) {
    // A zero-length file opens as a blank document. If its size cannot be read, the condition is
    // false and read_document_file reports the trouble.
    doc = s.new_document();
  } else {
    auto read = tavix::read_document_file(a.path, tavix::ReadOptions{password});
    if (!read) return std::unexpected(read_failed(std::move(read.error())));
    doc = std::move(read->document);
    encrypted = read->encrypted;
  }
  // Text and Markdown carry no language of their own, and other files may
  // state none: they take the one the session gives new documents, as a
  // blank document does.
  if (const tavix::DocumentFormat* format = tavix::format_for_extension(lower_extension(a.path));
      s.state().default_language && format != nullptr &&
      (format->id == tavix::FormatId::Text || format->id == tavix::FormatId::Markdown ||
       !doc.styles->default_chr.lang))
    doc.styles.mut().default_chr.lang = *s.state().default_language;
  // Done before the document is handed over, so the session starts with the refreshed fields.
  refresh_date_time_fields(doc);
  s.load_document(std::move(doc));
  // Read from the loaded document, and used only when its zoom names a fit. The percentage is held
  // to 10 to 500 and becomes a factor: 150 gives 1.5, 5 gives 0.1 and 1000 gives 5.0.
  if (const auto& zoom = s.state().document.settings.zoom; zoom && zoom->fit) {
    s.state().view.zoom = static_cast<float>(std::clamp<std::uint32_t>(zoom->percent, 10, 500)) / 100.0f;
    s.state().view.fit = std::string(enum_name(*zoom->fit));
  }
  s.state().file_path = a.path;
  // The password that opened a protected document protects its saves; any
  // other document opened starts without one, so a password given to the
  // last document never reaches this one.
  s.state().replace_save_password(encrypted ? std::move(a.password) : std::nullopt);
  JsonValue v = JsonValue::object();
  v["path"] = a.path;
  v["paragraphs"] = s.state().document.body_paragraph_count();
  v["words"] = s.state().document.body_word_count();
  v["encrypted"] = encrypted;
  return v;
}

// {"path"?: string, "password"?: string, "markup"?: bool, "format"?: ...}
struct SaveArgs {
  std::string target;
  std::optional<std::string> password;
  tavix::SaveOptions options;
  // The destructor below would otherwise suppress the implicit move constructor, and std::move on
  // a SaveArgs would quietly make another copy of the password.
  SaveArgs() = default;
  SaveArgs(const SaveArgs&) = default;
  SaveArgs(SaveArgs&&) = default;
  // Each copy of the password goes wiped.
  ~SaveArgs() {
    if (password) wipe_text(*password);
  }
};

// Has three outcomes: an error for bad arguments, an empty optional when neither the call nor the
// session names a file, and filled SaveArgs. Callers must test both layers before using the
// result. It changes nothing in the session.
std::expected<std::optional<SaveArgs>, SessionError> read_save_args(const Session& s, const JsonValue& args) {
  SaveArgs a;
  if (auto path = optional_text(args, "path")) a.target = *path;
  else if (s.state().file_path) a.target = *s.state().file_path;
  else return std::optional<SaveArgs>{};
  const JsonValue& pw = arg(args, "password");
  // A null password counts as not given. An empty one is an error rather than a request to save
  // unprotected, so protection is not dropped by accident.
  if (!pw.is_null()) {
    if (!pw.is_string() || pw.get_ref<const std::string&>().empty()) {
      return std::unexpected(SessionError::bad_params("`password` must be a non-empty string (file.encrypt removes a password)"));
    }
    if (!tavix::is_ooxml_word_path(a.target)) {
      return std::unexpected(SessionError::bad_params("only Word documents (.docx, .docm, .dotx, .dotm) can be saved with a password"));
    }
    // The limit is on characters, not bytes: 200 two-byte letters take 400 bytes and still pass.
    if (utf8_count(pw.get_ref<const std::string&>()) > 255) {
      return std::unexpected(SessionError::bad_params("encrypted document: passwords are at most 255 characters"));
    }
    a.password = pw.get<std::string>();
  }
  const std::string ext = lower_extension(a.target);
  a.options.markup = arg_bool(args, "markup").value_or(s.state().print_markup);
  // Comments go out only when markup is asked for and the session is showing comments as well.
  a.options.markup_comments = a.options.markup && s.state().markup.comments;
  const JsonValue& format = arg(args, "format");
  if (!format.is_null()) {
    // `format` picks between two kinds of .xml file, so giving it with another extension is an
    // error, even when its value is one of the two names.
    const bool xml = ext == "xml";
    if (xml && format == "wordml2003") a.options.wordml2003 = true;
    else if (xml && format == "flatopc") a.options.wordml2003 = false;
    else return std::unexpected(SessionError::bad_params(R"(`format` is "wordml2003" or "flatopc", and only for an .xml file)"));
  }
  return std::optional<SaveArgs>{std::move(a)};
}

// The bytes of the file `target` names: a PDF of every page or a picture of
// the first page, laid out here; every other format by the format door.
std::expected<std::string, std::string> encode_for_save(const std::string& target, const Document& doc,
                                                        std::optional<std::string_view> password,
                                                        const tavix::SaveOptions& options) {
  const std::string ext = lower_extension(target);
  // Formats other than PDF and PNG leave here. The password goes to the format writers only; the
  // laid-out formats below do not use it.
  if (ext != "pdf" && ext != "png") return tavix::encode_document(target, doc, password, options);
  LayoutOptions lo;
  lo.export_balloons = options.markup_comments;
  lo.leaves_program = true;
  if (ext == "pdf") {
    lo.hide_markup = !options.markup;
    lo.paragraphs_ahead = true;
  }
  DocumentLayout laid_out;
  {
    // The cache belongs to this one layout and is freed at the end of the block, before any page
    // is drawn or exported.
    LayoutCache cache;
    laid_out = layout::layout_document(doc, cache, lo);
  }
  if (ext == "png") {
    // Checked before pages[0] is read, since indexing an empty list would be undefined behaviour.
    if (laid_out.pages.empty()) return std::unexpected(std::string("no page 1"));
    const std::vector<std::uint8_t> png =
        render::pixmap_to_png(render::render_page_scaled(doc, laid_out.pages[0], render::RenderOptions{}, 2.0f));
    // The string serves as a byte buffer here; passing the size keeps zero bytes in the picture
    // from ending it early.
    return std::string(reinterpret_cast<const char*>(png.data()), png.size());
  }
  pdf::PdfExportOptions pdf_options;
  pdf_options.tagged = true;
  pdf_options.markup = options.markup;
  auto bytes = pdf::export_laid_out_pdf(doc, laid_out, pdf_options);
  if (!bytes) return std::unexpected(bytes.error().display());
  // `*bytes` is not a plain local variable, so without std::move the whole PDF would be copied.
  return std::move(*bytes);
}

// Stamps the document before encoding, so the stamp is part of the written bytes. `password` may
// refer to the session's own save_password and is borrowed as a view, so nothing in here may
// replace it before encoding is done.
Result save_with(Session& s, const SaveArgs& a, const std::optional<std::string>& password) {
  s.stamp_for_save();
  std::optional<std::string_view> pw;
  if (password) pw = *password;
  if (auto refused = tavix::check_write_access(a.target)) return std::unexpected(SessionError::failed(*refused));
  // Headers and footers opened for editing and left empty are not written.
  const std::optional<Document> without_empty = s.document_without_empty_headers();
  // Without a value in without_empty, the session's own document is encoded. The file is touched
  // only once the bytes are complete, so a failed encoding leaves an existing file as it was.
  auto bytes = encode_for_save(a.target, without_empty ? *without_empty : s.state().document, pw, a.options);
  if (!bytes) return std::unexpected(SessionError::failed(bytes.error()));
  if (auto r = safe_write_file(a.target, *bytes); !r) {
    return std::unexpected(SessionError::failed(a.target + ": " + r.error().text));
  }
  const std::string ext = lower_extension(a.target);
  // Only a native format becomes the session's file. Saving to another extension writes a copy:
  // the session keeps its path, and a modified document stays modified.
  if (tavix::is_native_extension(ext)) {
    s.state().file_path = a.target;
    s.state().modified = false;
  }
  JsonValue v = JsonValue::object();
  v["saved"] = true;
  v["path"] = a.target;
  // A stored password does not make every copy encrypted: for a target that is not a Word package
  // the answer is false even when a password is set.
  v["encrypted"] = password.has_value() && tavix::is_ooxml_word_path(a.target);
  return v;
}

// Without a known path it asks the interface for one and reports saved as false, which is not an
// error. A password given with the call becomes the session's, so later saves use it too; without
// one the stored password applies.
Result file_save(Session& s, const JsonValue& args) {
  auto a = read_save_args(s, args);
  if (!a) return std::unexpected(a.error());
  if (!*a) {
    s.state().ui_requests.push_back(JsonValue{{"open", "saveAs"}});
    return JsonValue{{"saved", false}};
  }
  if ((*a)->password) {
    // The unprotected recovery copy goes before the document is protected.
    if ((*a)->password != s.state().save_password)
      if (auto failed = prepare_protection(s)) return std::unexpected(SessionError::failed(*failed));
    s.state().replace_save_password((*a)->password);
  }
  return save_with(s, **a, s.state().save_password);
}

Result file_save_as(Session& s, const JsonValue& args) {
  // The path is required here because read_save_args would otherwise fall back on the current
  // file, and Save As would write over it.
  if (!optional_text(args, "path")) {
    s.state().ui_requests.push_back(JsonValue{{"open", "saveAs"}});
    return JsonValue{{"saved", false}};
  }
  return file_save(s, args);
}

Result file_new(Session& s, const JsonValue& args) {
  const std::string name = optional_text(args, "template").value_or("");
  Document doc;
  if (name == "sample") doc = build_sample_document();
  else if (name == "letter") doc = build_letter_template(letter_date_today());
  else if (name == "resume") doc = build_resume_template();
  else if (name == "report") doc = build_report_template();
  else doc = s.new_document();
  s.load_document(std::move(doc));
  // The path and password belong to the document just replaced. Keeping them would send the next
  // plain save over the old file, or encrypt the new document with the old password.
  s.state().file_path.reset();
  s.state().replace_save_password(std::nullopt);
  return s.selection_value();
}

// Accepts a single file name without its folder: 1 to 200 characters, neither "." nor "..", with
// no control characters and none of the characters Windows reserves. "Q1 report" passes, while
// "Q1/report" and "Q1 report." do not.
bool valid_document_name(std::string_view name) {
  if (name.empty() || utf8_count(name) > 200 || name == "." || name == "..") return false;
  // The test above has already returned for an empty name, so back() has a character to read.
  if (name.back() == ' ' || name.back() == '.') return false;
  // Steps by whole UTF-8 characters, so the ranges below are compared with code points and not
  // with single bytes.
  for (std::size_t i = 0; i < name.size();) {
    auto [c, len] = utf8_at(name, i);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    if (std::u32string_view(U"\"*/:<>?\\|").find(c) != std::u32string_view::npos) return false;
    i += len;
  }
  return true;
}

// Renames the file on disk when the document has one; otherwise only the session's document_name
// changes. The result's path is null in that second case.
Result file_rename(Session& s, const JsonValue& args) {
  auto name = required_text(args, "name");
  if (!name) return std::unexpected(name.error());
  // A view into `name`, which has to stay alive until the result is built.
  const std::string_view n = trim_unicode_space(*name);
  if (!valid_document_name(n)) {
    return std::unexpected(SessionError::bad_params("Enter a valid document name (up to 200 characters, without path separators)."));
  }
  if (!s.state().file_path) {
    s.state().document_name = std::string(n);
  } else {
    const std::filesystem::path current(*s.state().file_path);
    std::filesystem::path next = current.parent_path() / std::string(n);
    // The extension is added to the end, not put in place of what follows a dot: renaming
    // /docs/old.docx to "v1.2" gives /docs/v1.2.docx.
    if (current.has_extension()) next += current.extension();
    // An unchanged name skips the disk and still succeeds. The session's path changes only after
    // the rename has worked, so a failure leaves it naming the existing file.
    if (next != current) {
      if (auto r = tavix::rename_document_file(current.string(), next.string()); !r) {
        return std::unexpected(SessionError::failed(r.error()));
      }
      s.state().file_path = next.string();
    }
  }
  JsonValue v = JsonValue::object();
  v["name"] = std::string(n);
  v["path"] = s.state().file_path ? JsonValue(*s.state().file_path) : JsonValue();
  return v;
}

// Changes only the session's password; no file is written, and the change takes effect at the next
// save. That is why it sets the modified flag.
Result file_encrypt(Session& s, const JsonValue& args) {
  // The key itself must be present. Leaving it out is an error, so a call with a forgotten
  // argument cannot remove the password.
  if (!args.is_object() || !args.contains("password") || !(args["password"].is_string() || args["password"].is_null())) {
    return std::unexpected(SessionError::bad_params("`password` must be a string, or null to remove the password"));
  }
  const JsonValue& pw = args["password"];
  if (pw.is_null() || pw.get_ref<const std::string&>().empty()) {
    // Removing a password that is not there leaves the modified flag alone.
    if (s.state().save_password) {
      s.state().replace_save_password(std::nullopt);
      s.state().modified = true;
    }
  } else {
    const std::string& p = pw.get_ref<const std::string&>();
    if (utf8_count(p) > 255) return std::unexpected(SessionError::bad_params("encrypted document: passwords are at most 255 characters"));
    // Setting the same password again does nothing. For a new one, prepare_protection must succeed
    // first, or the old password, or none, stays in force.
    if (s.state().save_password != p) {
      if (auto failed = prepare_protection(s)) return std::unexpected(SessionError::failed(*failed));
      s.state().replace_save_password(p);
      s.state().modified = true;
    }
  }
  return JsonValue{{"encrypted", s.state().save_password.has_value()}};
}

// Only queues a close request and leaves the document as it is; the arguments, `force` among them,
// are not read here.
Result file_close(Session& s, const JsonValue&) {
  s.state().ui_requests.push_back(JsonValue{{"close", true}});
  return s.selection_value();
}

// Shared by the command that sets the options and the one that reads them, so both return the same
// two keys.
JsonValue privacy_value(bool personal, bool dates) {
  JsonValue v = JsonValue::object();
  v["removePersonalInfo"] = personal;
  v["removeDateTime"] = dates;
  return v;
}

// Stores the choices in the document's settings and removes nothing from the document itself. An
// option left out keeps its value: {"removeDateTime": true} does not touch removePersonalInfo.
Result file_privacy_options(Session& s, const JsonValue& args) {
  const auto personal = arg_bool(args, "removePersonalInfo");
  const auto dates = arg_bool(args, "removeDateTime");
  if (!personal && !dates) {
    return std::unexpected(SessionError::bad_params("give removePersonalInfo or removeDateTime (file.privacy reads them)"));
  }
  if (personal) s.state().document.settings.remove_personal_info = *personal;
  if (dates) s.state().document.settings.remove_date_time = *dates;
  return privacy_value(s.state().document.settings.remove_personal_info, s.state().document.settings.remove_date_time);
}

Result file_privacy(Session& s, const JsonValue&) {
  return privacy_value(s.state().document.settings.remove_personal_info, s.state().document.settings.remove_date_time);
}

}  // namespace

// The document form's record: the same keys in the same order. Its writer
// cannot fail, the record holding no floating-point number.
JsonValue file_cmd::core_properties_value(const Document& doc) {
  auto v = serialize_value(doc.core);
  return v ? std::move(*v) : JsonValue::object();
}

// Registers the commands in a fixed order, with those of two other groups placed between them. The
// table is built whole and then cut at file.close.
void register_file_commands(std::vector<CommandSpec>& out) {
  namespace d = file_cmd;
  constexpr std::string_view kAgents = "Agents";
  // The size must equal the number of entries: fewer would leave empty commands at the end, and
  // more would not compile.
  const std::array<CommandSpec, 15> records{{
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
      {"file.close", "Close", "File", "Mod+W / Mod+F4",
       R"({"force"?: bool (desktop app's control channel and MCP bridge only: without it a document with unsaved changes is an error and stays open; with it the changes are discarded. Headless sessions never ask)})",
       nullptr, file_close, false},
      {"file.privacyOptions", "Privacy Options", "File › Options › Save", "",
       R"({"removePersonalInfo"?: bool (save comment and revision authors as "Author", no creator or last-modified-by), "removeDateTime"?: bool (save comments and tracked changes without dates)} — at least one; the open document keeps its real names and dates)",
       nullptr, file_privacy_options, true},
      {"file.privacy", "Privacy Settings", "File › Options › Save", "",
       R"({} → {"removePersonalInfo": bool, "removeDateTime": bool} (file.privacyOptions changes them))", nullptr,
       file_privacy, false},
      {"document.inspect", "Inspect Document", kAgents, "", R"({"text"?: bool})", nullptr, d::document_inspect, false},
      {"document.text", "Document Text", kAgents, "", "{}", nullptr, d::document_text, false},
      {"document.paragraph", "Paragraph Details", kAgents, "", R"({"path": [n], "story"?: Story})", nullptr,
       d::document_paragraph, false},
      {"document.selection", "Selection", kAgents, "", "{}", nullptr, d::document_selection, false},
      {"document.layout", "Layout Summary", kAgents, "", "{}", nullptr, d::document_layout, false},
      {"document.setText", "Replace Document Text", kAgents, "", R"({"text": string})", nullptr, d::document_set_text,
       true},
  }};
  // The print and PDF commands sit between file.encrypt and file.close.
  const auto close = std::find_if(records.begin(), records.end(),
                                  [](const CommandSpec& c) { return c.name == "file.close"; });
  // The properties, info and user name commands follow file.close.
  out.insert(out.end(), records.begin(), close);
  // The order becomes rename to encrypt, the print commands, file.close, the properties commands,
  // then privacyOptions onwards. `close` is dereferenced without a test, so a record named
  // file.close has to stay in the table.
  register_print_commands(out);
  out.push_back(*close);
  register_properties_commands(out);
  out.insert(out.end(), close + 1, records.end());
}

// Gives callers elsewhere the same encoding as a save, without writing a file or touching a
// session. They pass the document and password themselves, so the stamping and the dropping of
// empty headers done in save_with do not happen here.
std::expected<std::string, std::string> encode_file_for_save(const std::string& target, const Document& document,
                                                             std::optional<std::string_view> password,
                                                             const tavix::SaveOptions& options) {
  return encode_for_save(target, document, password, options);
}

}  // namespace tavix::word
