/*
 * Carries content between the host's clipboard and the editor in both directions. For a paste,
 * fill_paste_arguments adds the clipboard's forms to the command's arguments, or inserts listed
 * picture files itself; explain_paste_failure then takes the command's result and, if it says the
 * clipboard is empty, tries a picture or words a better message. Pictures become file bytes, then
 * base64 within a size limit, and go in through the insert.picture command. For a copy,
 * place_copy_on_clipboard offers the result as text, HTML, RTF and, where it is a lone picture, as
 * that picture.
 */
#include "word/ui/detail/clipboard.h"

#include <algorithm>
#include <filesystem>

#include "common/crypto/crypto.h"
#include "word/engine/picture_png.h"
#include "word/formats/entry_points.h"
#include "word/proof/log.h"
#include "word/ui/detail/text_util.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace {


// Absent, blank and oversized texts are all turned down. The size is that of the whole text,
// including the white space ignored by the blank test.
bool within_rich_limit(const std::optional<std::string>& text) {
  return text && !detail::trim_ascii(*text).empty() && text->size() <= kMaxRichPasteBytes;
}

// Blank lines and lines starting with # are skipped, so "# x", "/a.png" and a final line break
// give just "/a.png". The views point into the given text, which must outlive them.
std::vector<std::string_view> list_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (!line.empty() && line.back() == '\r' && end != std::string_view::npos) line.remove_suffix(1);
    line = detail::trim_ascii(line);
    if (!line.empty() && line.front() != '#') lines.push_back(line);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return lines;
}

std::optional<std::string> picture_path_of_line(std::string_view line) {
  std::string_view path;
  if (line.starts_with("file://")) path = line.substr(7);
  else if (line.starts_with("/")) path = line;
  else return std::nullopt;
  if (!is_picture_path(path)) return std::nullopt;
  return std::string(path);
}

}  // namespace

// Judges by the name alone, without touching the disk. Only the part after the last slash counts,
// and a name whose only dot comes first, such as ".png", has no extension.
bool is_picture_path(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view ext = name.substr(dot + 1);
  static constexpr std::string_view kinds[] = {"png", "jpg", "jpeg", "gif", "bmp", "webp", "wmf", "emf"};
  return std::any_of(std::begin(kinds), std::end(kinds), [&](std::string_view kind) {
    // The lengths are compared first because std::equal takes its length from the first range and
    // would otherwise read past a shorter kind. Upper-case ASCII is folded, so "PNG" matches.
    return ext.size() == kind.size() && std::equal(ext.begin(), ext.end(), kind.begin(), [](char a, char b) {
             return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
           });
  });
}

// Expects four bytes per pixel with no row padding: a 2 by 3 picture must bring exactly 24 bytes.
// Each refusal returns a message fit to show.
std::expected<std::vector<std::uint8_t>, std::string> clipboard_picture_png(std::uint64_t width, std::uint64_t height,
                                                                            std::span<const std::uint8_t> pixels) {
  if (width == 0 || height == 0) return std::unexpected(std::string("the clipboard picture is empty"));
  std::uint64_t count = 0;
  // The sides and the product are checked before the byte count is computed and before the sides
  // are narrowed to 32 bits for the image.
  if (__builtin_mul_overflow(width, height, &count) || width > kMaxClipboardPictureSide ||
      height > kMaxClipboardPictureSide || count > kMaxClipboardPicturePixels)
    return std::unexpected("the clipboard picture is too large to paste (" + std::to_string(width) + " \u00d7 " +
                           std::to_string(height) + " pixels)");
  if (pixels.size() != count * 4)
    return std::unexpected(std::string("the clipboard picture is damaged (its size doesn't match its pixels)"));
  PictureImage image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  image.rgba.assign(pixels.begin(), pixels.end());
  auto png = encode_picture_png(image);
  if (!png) return std::unexpected("couldn't read the clipboard picture: " + png.error());
  return std::move(*png);
}

bool is_paste_command(std::string_view id) {
  return id == "edit.paste" || id == "edit.pasteText" || id == "edit.pasteMerge" || id == "edit.pasteSpecial";
}

// All or nothing: a single line that isn't a picture path empties the result, so ordinary text
// that happens to mention a picture is still pasted as text. Texts over 65536 bytes and lists of
// more than 20 lines are not treated as file lists either.
std::vector<std::string> picture_file_paths(std::string_view text) {
  if (text.size() > 65536) return {};
  auto lines = list_lines(text);
  if (lines.empty() || lines.size() > 20) return {};
  std::vector<std::string> paths;
  for (auto line : lines) {
    auto path = picture_path_of_line(line);
    if (!path) return {};
    paths.push_back(std::move(*path));
  }
  return paths;
}

bool is_picture_file_list(std::string_view text) { return !picture_file_paths(text).empty(); }

// Returns nullopt when the text is no picture list, which leaves the paste to the caller.
// Otherwise the files are inserted in order up to the first failure; the insert commands for
// earlier files have already run by then.
std::optional<CommandAnswer> paste_picture_files(Editor& editor, std::string_view text) {
  auto paths = picture_file_paths(text);
  if (paths.empty()) return std::nullopt;
  CommandAnswer last = JsonValue::object();
  for (const auto& path : paths) {
    // A size that can't be read is left to the command to report.
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(path, failed);
    if (!failed && size > kMaxPastedPictureBytes) {
      std::string message = path + " is larger than 200 MB";
      editor.set_status(message);
      return std::unexpected(std::move(message));
    }
    last = editor.run_command("insert.picture", JsonValue{{"path", path}});
    if (!last) return last;
  }
  return last;
}

namespace {

// The clipboard's picture as file bytes: the bytes it holds, else its raw
// pixels made a PNG; none without a picture, else why it can't be used.
std::optional<std::expected<std::string, std::string>> clipboard_picture_file(const ClipboardData& data) {
  // An empty picture counts as none, so raw pixels still get their chance.
  if (data.picture && !data.picture->empty()) return *data.picture;
  if (data.pixels) {
    auto png = clipboard_picture_png(data.pixels->width, data.pixels->height, data.pixels->rgba);
    if (!png) return std::unexpected(std::move(png.error()));
    return std::string(png->begin(), png->end());
  }
  if (!data.picture_failure.empty())
    return std::unexpected("the picture on the clipboard couldn't be read: " + data.picture_failure);
  return std::nullopt;
}

// Base64 grows by a third: the limit is checked on the bytes first.
bool fits_base64(const std::string& bytes) { return (bytes.size() + 2) / 3 * 4 <= kMaxPictureBase64; }

std::string base64_of(const std::string& bytes) {
  return base64_encode(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace

// The quiet variant: no clipboard, no picture, an unreadable one and one too large all give
// nullopt, with no status message. Use paste_clipboard_picture where the user should learn the
// reason.
std::optional<std::string> clipboard_picture_base64(Editor& editor) {
  if (!editor.host.clipboard) return std::nullopt;
  const auto file = clipboard_picture_file(editor.host.clipboard->read());
  if (!file || !*file || !fits_base64(**file)) return std::nullopt;
  return base64_of(**file);
}

// Returns nullopt only when there is no clipboard or no picture on it. A picture that can't be
// used gives an error, which is also shown as the status.
std::optional<CommandAnswer> paste_clipboard_picture(Editor& editor) {
  if (!editor.host.clipboard) return std::nullopt;
  const ClipboardData data = editor.host.clipboard->read();
  auto file = clipboard_picture_file(data);
  if (!file) return std::nullopt;
  auto refuse = [&](std::string message) -> CommandAnswer {
    editor.set_status(message);
    return std::unexpected(std::move(message));
  };
  // The outer optional, tested above, says whether there is a picture; this inner test says
  // whether it could be read. The error is logged before its text is moved away.
  if (!*file) {
    proof::log(proof::LogLevel::Warning, "pennavelo_ui::clipboard", file->error());
    return refuse(std::move(file->error()));
  }
  // This limit applies to picture bytes supplied by the clipboard; a PNG made from raw pixels
  // meets just the base64 limit below.
  if (data.picture && data.picture->size() > kMaxPastedPictureBytes)
    return refuse("the clipboard picture is larger than 200 MB");
  if (!fits_base64(**file)) return refuse("`picture` is larger than 96 MB");
  return editor.run_command("insert.picture", JsonValue{{"data", base64_of(**file)}});
}

// Returns nullopt to let the paste command run with the completed arguments, and a value when the
// paste has already been dealt with here. Arguments the caller supplied are not overwritten.
std::optional<CommandAnswer> fill_paste_arguments(Editor& editor, std::string_view id, JsonValue& args) {
  if (!is_paste_command(id) || !args.is_object()) return std::nullopt;
  // Read on first use and then kept, so text, HTML and RTF come from one snapshot even if the
  // clipboard changes meanwhile.
  std::optional<ClipboardData> data;
  auto clipboard = [&]() -> const ClipboardData& {
    if (!data) data = editor.host.clipboard ? editor.host.clipboard->read() : ClipboardData{};
    return *data;
  };
  if (!args.contains("text") && editor.host.clipboard) {
    const std::string& text = clipboard().text;
    if (!text.empty()) {
      // Only the plain paste turns a list of paths into pictures. The other paste commands, and a
      // paste while an equation is being edited, keep the paths as text.
      if (id == "edit.paste" && !editor.session->equation_edit() && is_picture_file_list(text))
        if (auto done = paste_picture_files(editor, text)) return done;
      args["text"] = text;
    }
  }
  if (id == "edit.pasteText") return std::nullopt;
  // If the caller brought any rich form, none is added, so its content isn't mixed with the
  // clipboard's.
  if (args.contains("html") || args.contains("rtf") || args.contains("picture")) return std::nullopt;
  if (editor.host.clipboard) {
    // A text too long for the converters is left out, never cut.
    if (within_rich_limit(clipboard().html)) args["html"] = *clipboard().html;
    if (within_rich_limit(clipboard().rtf)) args["rtf"] = *clipboard().rtf;
    if (id == "edit.pasteSpecial")
      if (auto picture = clipboard_picture_base64(editor)) args["picture"] = std::move(*picture);
  }
  return std::nullopt;
}

namespace {

// The first `count` characters of a UTF-8 text.
std::string_view first_characters(std::string_view text, std::size_t count) {
  // Continuation bytes, 10xxxxxx in binary, are taken along with their lead byte, so the cut never
  // splits a character: the two bytes of "é" count as one.
  std::size_t at = 0;
  for (std::size_t n = 0; at < text.size() && n < count; ++n) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return text.substr(0, at);
}

// Names that say nothing about what could be pasted.
bool bookkeeping_format(std::string_view name) {
  if (name == "INCR" || name == "DELETE" || name == "TARGETS" || name == "MULTIPLE" || name == "TIMESTAMP" ||
      name == "SAVE_TARGETS")
    return true;
  if (name.starts_with("chromium/")) return true;
  return name.size() > 16 && name.starts_with("application/x-qt-");
}

}  // namespace

// Names are trimmed, shortened to 60 characters and listed once each, in their original order. Six
// are shown and the rest counted: eight different names end in "and 2 more".
std::string formats_message(const std::vector<std::string>& formats) {
  std::vector<std::string> kept;
  for (const std::string& raw : formats) {
    std::string_view name = detail::trim_ascii(raw);
    if (name.empty() || bookkeeping_format(name)) continue;
    // Trimmed again because the cut may fall just after a space. Duplicates are looked for after
    // cutting, so long names that differ only past the cut are listed once.
    std::string cut(detail::trim_ascii(first_characters(name, 60)));
    if (std::find(kept.begin(), kept.end(), cut) == kept.end()) kept.push_back(std::move(cut));
  }
  if (kept.empty()) return "the clipboard is empty";
  std::string joined;
  for (std::size_t i = 0; i < kept.size() && i < 6; ++i) joined += (i ? ", " : "") + kept[i];
  if (kept.size() > 6) joined += " and " + std::to_string(kept.size() - 6) + " more";
  return "nothing on the clipboard can be pasted here (it holds " + joined + ")";
}

std::string clipboard_contents_message(Editor& editor) {
  if (!editor.host.clipboard) return "the clipboard is empty";
  const ClipboardData data = editor.host.clipboard->read();
  // A peer that never answered, or a form left out for its size, says more
  // than the list of names.
  if (!data.failure.empty()) return std::string(tr(data.failure));
  for (const std::string& flavour : data.too_large) {
    // Stops at the first flavour it has a message for; unknown flavours are passed over, and if
    // nothing matches, the format names are used.
    if (flavour == "picture") return "`picture` is larger than 96 MB";
    if (flavour == "html" || flavour == "rtf" || flavour == "text") return "`" + flavour + "` is larger than 16 MB";
  }
  return formats_message(data.formats);
}

// Recognises the failure by its exact text, so rewording that message where the paste command
// reports it would switch this off. Successes and other errors pass through unchanged.
CommandAnswer explain_paste_failure(Editor& editor, std::string_view id, CommandAnswer result) {
  if (!is_paste_command(id) || result || result.error() != "the clipboard is empty") return result;
  // Nothing else took the paste: a picture on the clipboard is inserted.
  if (id == "edit.paste" && !editor.session->equation_edit())
    if (auto done = paste_clipboard_picture(editor)) return std::move(*done);
  // Reached when there was no picture to try, or none was wanted. A picture that was found but
  // refused has already returned its own error.
  std::string message = clipboard_contents_message(editor);
  editor.set_status(message);
  return std::unexpected(message);
}

namespace {

// The picture bytes of a copy that is one picture and nothing else.
std::optional<std::string> single_picture(const Fragment& fragment) {
  // More than one block can't be a lone picture. Within the one block, every paragraph is
  // examined, and a second image or any other object rules it out.
  if (fragment.blocks.size() != 1) return std::nullopt;
  const InlineObject::Image* only = nullptr;
  bool other = false;
  Block::for_each_paragraph(fragment.blocks[0], [&](const Paragraph& p) {
    for (const InlineObject& o : p.objects) {
      if (const auto* image = o.as<InlineObject::Image>(); image && !only) only = image;
      else other = true;
    }
    // Its text: the object's marker and white space only.
    std::string_view rest = p.text;
    while (!rest.empty()) {
      // These three bytes are U+FFFC, the object replacement character, in UTF-8.
      if (rest.starts_with("\xEF\xBF\xBC")) rest.remove_prefix(3);
      else if (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\n' || rest.front() == '\r') rest.remove_prefix(1);
      else {
        other = true;
        break;
      }
    }
  });
  if (!only || other) return std::nullopt;
  // A picture whose media entry is missing, null or empty is not offered, and the copy goes out in
  // its other forms.
  auto found = fragment.media.find(only->media);
  if (found == fragment.media.end() || !found->second || found->second->empty()) return std::nullopt;
  return std::string(found->second->begin(), found->second->end());
}

}  // namespace

// When the result has neither text nor HTML, nothing is written and the clipboard keeps its old
// content.
void place_copy_on_clipboard(Editor& editor, const JsonValue& result) {
  if (!editor.host.clipboard || !result.is_object()) return;
  auto text_of = [&](const char* key) {
    auto found = result.find(key);
    return found != result.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  std::string text = text_of("text"), html = text_of("html");
  if (text.empty() && html.empty()) return;
  ClipboardData data;
  data.text = text;
  if (!text.empty() && !html.empty()) data.html = html;
  // The richer forms other programs take: the copy as RTF, and a copied
  // picture as itself.
  if (editor.session && editor.session->internal_clipboard()) {
    const Fragment& copied = *editor.session->internal_clipboard();
    // RTF is an extra: if the conversion fails, the form is left out and the copy still goes
    // ahead.
    if (auto rtf = write_by_extension("rtf", Document::from_fragment(copied)); rtf && *rtf) data.rtf = std::move(**rtf);
    data.picture = single_picture(copied);
  }
  editor.host.clipboard->write(data);
}

// The pairs map both ways, so applying this twice gives back the original character. The numeric
// cases are the double and single angle quotation marks; other characters are returned unchanged.
char32_t mirror_bracket(char32_t c) {
  switch (c) {
    case U'(': return U')';
    case U')': return U'(';
    case U'<': return U'>';
    case U'>': return U'<';
    case U'[': return U']';
    case U']': return U'[';
    case U'{': return U'}';
    case U'}': return U'{';
    case 0xAB: return 0xBB;
    case 0xBB: return 0xAB;
    case 0x2039: return 0x203A;
    case 0x203A: return 0x2039;
    default: return c;
  }
}

}  // namespace tavix::word::ui
