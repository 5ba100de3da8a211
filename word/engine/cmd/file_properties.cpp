// The file family's document properties, the summary of the open document,
// the user name that new tracked changes and comments carry, and one page
// exported as a PNG file.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "word/engine/detail/file_commands.h"
#include "word/engine/detail/properties.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"
#include "word/formats/document_writing.h"
#include "word/json/doc_json_records.h"
#include "word/json/doc_json_value.h"
#include "word/render/render.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

// Covers the ASCII controls, DEL and the range U+0080 to U+009F. Tab (U+0009) and line feed
// (U+000A) fall in the first group, so clean_user_name drops them even from the middle of a name.
bool properties_is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Trailing Unicode white space of a text.
std::string properties_trim_end(std::string text) {
  const std::string_view trimmed = trim_unicode_space(text);
  // A text of nothing but white space returns here, because an empty view's data pointer need not
  // point into text and the subtraction below relies on that.
  if (trimmed.empty()) return {};
  // The end is measured from the start of text, so leading white space survives. For "  Ann  " the
  // view starts at offset 2 and has 3 bytes, which gives 5 and leaves "  Ann".
  const std::size_t end = static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size();
  text.resize(end);
  return text;
}

// Applies the entries one by one to the document: null removes a property, a string sets it.
// Properties that custom does not name are left as they are. The null value returned on success
// only signals that it worked; file_properties reads the properties back itself.
Result properties_custom(Session& s, const JsonValue& custom) {
  if (!custom.is_object()) {
    return std::unexpected(SessionError::bad_params("`custom` must be an object of name → string or null"));
  }
  for (auto it = custom.begin(); it != custom.end(); ++it) {
    const std::string& name = it.key();
    // The name limit counts characters, while the value limit below counts bytes: "é" is one
    // character towards the first and two bytes towards the second. A name of white space alone is
    // refused like an empty one.
    if (trim_unicode_space(name).empty() || utf8_count(name) > kMaxCustomPropertyNameChars) {
      return std::unexpected(SessionError::bad_params("custom property names are 1–255 characters"));
    }
    const JsonValue& value = it.value();
    if (value.is_null()) {
      s.state().document.remove_custom_property(name);
    } else if (value.is_string() && value.get_ref<const std::string&>().size() <= kMaxCustomPropertyValueBytes) {
      s.state().document.set_custom_text_property(name, value.get_ref<const std::string&>());
    } else {
      return std::unexpected(
          SessionError::bad_params("custom property `" + name + "` must be a string (≤ 1048576 bytes) or null"));
    }
  }
  return JsonValue();
}

// Edits and reads in one command. A key that is absent leaves its field alone, so a call without
// arguments just returns the current properties.
Result file_properties(Session& s, const JsonValue& args) {
  CoreProps& core = s.state().document.core;
  // Maps argument names to fields of the live document, so writing through a pointer edits it
  // directly. Two names differ from their fields: "author" is stored in creator and "comments" in
  // description.
  const std::pair<std::string_view, std::string*> texts[] = {
      {"title", &core.title},       {"subject", &core.subject},         {"author", &core.creator},
      {"keywords", &core.keywords}, {"comments", &core.description},    {"category", &core.category},
  };
  for (const auto& [key, field] : texts) {
    if (auto text = optional_text(args, key)) *field = *text;
  }
  // Tests for the key and not for its type, so a "custom" of null or of a wrong type reaches
  // properties_custom and is refused instead of being ignored.
  if (args.is_object() && args.contains("custom")) {
    if (auto done = properties_custom(s, args["custom"]); !done) return done;
  }
  // Read after the writes above, so the reply shows the properties as they now stand.
  JsonValue out = file_cmd::core_properties_value(s.state().document);
  auto custom = serialize_value(s.state().document.custom_props);
  if (!custom) return std::unexpected(SessionError::failed(custom.error()));
  out["custom"] = std::move(*custom);
  return out;
}

// Takes the session's own layout for the page count and the layout time; the words and paragraphs
// counted are those of the body. A document without a file path reports null for "path".
Result file_info(Session& s, const JsonValue&) {
  const auto laid_out = s.layout();
  JsonValue out = JsonValue::object();
  out["path"] = s.state().file_path ? JsonValue(*s.state().file_path) : JsonValue();
  out["dirty"] = s.state().modified;
  out["pages"] = laid_out->pages.size();
  out["words"] = s.state().document.body_word_count();
  out["paragraphs"] = s.state().document.body_paragraph_count();
  out["properties"] = file_cmd::core_properties_value(s.state().document);
  out["trackChanges"] = s.state().document.settings.track_changes;
  out["comments"] = s.state().document.comments.size();
  out["sections"] = s.state().document.section_breaks().size();
  // Reports just whether a save password is set; the password itself stays out of the reply.
  out["encrypted"] = s.state().save_password.has_value();
  out["layoutMs"] = laid_out->elapsed_ms;
  return out;
}

Result file_set_author(Session& s, const JsonValue& args) {
  const JsonValue& name = arg(args, "name");
  if (!name.is_string()) return std::unexpected(SessionError::bad_params("`name` (string) is required"));
  std::string cleaned = clean_user_name(name.get_ref<const std::string&>());
  // Tested after cleaning, so a name made up of control characters alone is refused too. The
  // stored user name is then left unchanged.
  if (cleaned.empty()) return std::unexpected(SessionError::bad_params("`name` must not be blank"));
  s.state().user_name = cleaned;
  JsonValue out = s.selection_value();
  out["name"] = std::move(cleaned);
  return out;
}

// Gives a page number of at least 1: a value that is not a number, or that count_value gives
// nothing for, becomes 1, and so does 0. The caller checks the upper end, since that needs the
// layout.
std::uint64_t page_export_number(const JsonValue& page) {
  if (!page.is_number()) return 1;
  return std::max<std::uint64_t>(count_value(page).value_or(1), 1);
}

float page_export_scale(const JsonValue& scale) {
  if (!scale.is_number()) return 2.0f;
  const auto value = static_cast<float>(scale.get<double>());
  // NaN would pass through the clamp unchanged and infinity would become 8, so both fall back to
  // the default first. Finite values are limited instead: 20 becomes 8 and 0 becomes 0.1.
  if (!std::isfinite(value)) return 2.0f;
  return std::clamp(value, 0.1f, 8.0f);
}

// Without a path nothing is rendered: the request goes to the user interface and the reply says
// "exported" is false. With one, the page is laid out, drawn, encoded and written in that order,
// so a bad page number is refused before a file is touched.
Result file_export_png(Session& s, const JsonValue& args) {
  const JsonValue& path = arg(args, "path");
  if (!path.is_string()) {
    s.state().ui_requests.push_back(JsonValue{{"open", "exportPng"}});
    return JsonValue{{"exported", false}};
  }
  const std::uint64_t page = page_export_number(arg(args, "page"));
  const float scale = page_export_scale(arg(args, "scale"));
  const bool markup = arg_bool(args, "markup").value_or(s.state().print_markup);
  // Laid out as it prints, whatever the window shows.
  const std::shared_ptr<const DocumentLayout> laid_out = s.layout_uncached(markup);
  // The number is 1-based and never 0, so the page - 1 used below cannot wrap around. A document
  // of three pages accepts 1 to 3.
  if (page > laid_out->pages.size()) return std::unexpected(SessionError::bad_params("no page " + std::to_string(page)));
  const render::PagePixmap pixmap =
      render::render_page_scaled(s.state().document, laid_out->pages[page - 1], render::RenderOptions{}, scale);
  const std::vector<std::uint8_t> png = render::pixmap_to_png(pixmap);
  const std::string& target = path.get_ref<const std::string&>();
  if (auto written = write_bytes_to_path(target, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
      !written) {
    return std::unexpected(SessionError::failed(written.error()));
  }
  return JsonValue{{"path", target}, {"width", pixmap.width}, {"height", pixmap.height}, {"bytes", png.size()}};
}

}  // namespace

// Trims the name, drops control characters and keeps at most kMaxUserNameChars characters. Dropped
// controls do not count towards the limit. The result can be empty, which callers must check for.
std::string clean_user_name(std::string_view name) {
  const std::string_view trimmed = trim_unicode_space(name);
  std::string kept;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < trimmed.size() && chars < kMaxUserNameChars;) {
    const auto [c, len] = utf8_at(trimmed, i);
    // Moves on by at least one byte, so the loop ends even if a decoded length is 0.
    const std::size_t step = std::max<std::size_t>(len, 1);
    if (!properties_is_control(c)) {
      kept.append(trimmed.substr(i, step));
      ++chars;
    }
    i += step;
  }
  // A second trim is needed because stopping at the limit, or dropping a control at the end, can
  // leave a space last.
  return properties_trim_end(std::move(kept));
}

// Registered apart from the property commands so that the builder can place it on its own in the
// list. The handler writes a file but leaves the document as it is.
void register_page_export_command(std::vector<CommandSpec>& out) {
  out.push_back({"file.exportPng", "Export Page as PNG", "File › Export", "",
                 R"({"path": string, "page"?: n (1-based), "scale"?: px per pt, "markup"?: bool (the page with its comments in balloons beside it; default file.printMarkup)})",
                 nullptr, file_export_png, false});
}

// The closing flag is true just for file.properties, the one command here that edits the document.
// Setting the user name changes session state alone.
void register_properties_commands(std::vector<CommandSpec>& out) {
  out.push_back({"file.properties", "Properties", "File › Info", "",
                 R"({"title"?, "subject"?, "author"?, "keywords"?, "comments"?, "category"?, "custom"?: {name: string | null (removes)}})",
                 nullptr, file_properties, true});
  out.push_back({"file.info", "Info", "File", "", "{}", nullptr, file_info, false});
  out.push_back({"file.setAuthor", "User Name", "File › Options › General", "",
                 R"({"name": string (author of new tracked changes and comments)})", nullptr, file_set_author, false});
}

}  // namespace tavix::word
