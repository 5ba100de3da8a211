// Paste: the choice of what is pasted, clipboard HTML and RTF read through
// the format door, the merge of a pasted document into the session's, the
// insertion at the selection and the Paste Special format data.
#include <algorithm>
#include <cmath>
#include <limits>

#include "common/text/decimal.h"
#include "word/engine/detail/content_controls.h"
#include "word/engine/detail/paste.h"
#include "word/engine/paste_formats.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/merge_document.h"
#include "word/engine/text_helpers.h"
#include "word/formats/entry_points.h"
#include "word/formats/flow_convert.h"
#include "word/formats/picture_fit.h"
#include "common/text/split.h"
#include "common/text/ascii.h"

namespace tavix::word {

namespace {

// "a\r\nb" becomes "a\nb"; a carriage return on its own stays. Pasted text passes through here
// before it is compared with the internal clipboard's, so line ends changed on the way don't hide
// a match.
std::string crlf_to_lf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

std::string ascii_lower(std::string_view text) { return ascii::lowered(text); }

std::vector<std::string_view> split(std::string_view s, char sep) { return tavix::split_at(s, sep); }

bool is_blank(std::string_view text) { return trim_unicode_space(text).empty(); }

// The text after leading white space starts with "{\rtf".
bool looks_like_rtf(std::string_view text) { return trim_unicode_space(text).starts_with("{\\rtf"); }

// The pointer leads into args and lives no longer than it. An empty string still gives a pointer,
// so callers can tell it from a missing key.
const std::string* string_arg(const JsonValue& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  const JsonValue& v = arg(args, key);
  return v.is_string() ? &v.get_ref<const std::string&>() : nullptr;
}

// Reads the number between key and the end of its line: "StartFragment:0000000105" gives 105.
// Without a line end, the rest of the text is taken.
std::optional<std::uint64_t> header_number(std::string_view text, std::string_view key) {
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = text.substr(at + key.size());
  rest = rest.substr(0, rest.find_first_of("\r\n"));
  return ascii::parse_unsigned<std::uint64_t>(ascii::trim(rest));
}

// A UTF-8 byte of the form 10xxxxxx continues a character, so a cut before it would split one. The
// end of the text counts as a boundary, and testing for it first keeps text[off] in range.
bool char_boundary(std::string_view text, std::uint64_t off) {
  return off >= text.size() || (static_cast<unsigned char>(text[off]) & 0xC0) != 0x80;
}

// A failed import and an import without a document both come out as none.
std::optional<Document> read_through_door(std::string_view extension, std::string_view bytes) {
  auto answer = import_by_extension(extension, bytes);
  if (!answer || !*answer) return std::nullopt;
  return std::move(**answer);
}

std::optional<Fragment> rtf_fragment(Session& s, std::string_view rtf) {
  auto doc = read_through_door("rtf", rtf);
  // Content is tested before the merge, because merging already works on the session's document.
  if (!doc || !pasted_document_has_content(*doc)) return std::nullopt;
  // The pasted blocks come without the note and comment parts they would name.
  formats::drop_notes_and_comments(*doc);
  return merge_pasted_document(s, std::move(*doc));
}

}  // namespace

// ---------------------------------------------------------------------------
// Clipboard HTML

std::string_view html_clipboard_fragment(std::string_view text) {
  // The header's offsets count bytes from the start of the whole text, header included. Both must
  // be present, in order, within the text and on character boundaries. If not, the text from the
  // first '<' serves, or nothing when there is none. Text without the header is passed on whole.
  // The result is a view into text.
  if (text.starts_with("Version:")) {
    const auto start = header_number(text, "StartFragment:");
    const auto end = header_number(text, "EndFragment:");
    if (start && end && *start <= *end && *end <= text.size() && char_boundary(text, *start) &&
        char_boundary(text, *end)) {
      return text.substr(*start, *end - *start);
    }
    const std::size_t lt = text.find('<');
    return lt == std::string_view::npos ? std::string_view() : text.substr(lt);
  }
  return text;
}

// Collects the left and right margins, in points, that style elements give to blockquote. Each
// side starts at 36, and a later readable declaration replaces an earlier one. The searches run on
// a lower-case copy, so letter case doesn't matter; the views taken below point into that copy.
std::pair<float, float> blockquote_margins(std::string_view text) {
  float left = 36, right = 36;
  const std::string lower = ascii_lower(text);
  const auto set = [](float& side, std::string_view value) {
    if (const auto pt = css_length_to_points(ascii::trim(value)); pt && std::isfinite(*pt)) {
      // Negative margins become 0 and huge ones 1584; an unreadable length leaves the side as it
      // was.
      side = std::clamp(*pt, 0.0f, 1584.0f);
    }
  };
  std::size_t from = 0;
  while (from < lower.size()) {
    const std::size_t open = lower.find("<style", from);
    if (open == std::string::npos) break;
    const std::size_t gt = lower.find('>', open);
    if (gt == std::string::npos) break;
    const std::size_t close = lower.find("</style", gt);
    const std::string_view css =
        std::string_view(lower).substr(gt + 1, close == std::string::npos ? std::string::npos : close - gt - 1);
    // Seven is the length of "</style". Without a closing tag the rest of the text is taken as the
    // style sheet and the loop ends.
    from = close == std::string::npos ? lower.size() : close + 7;
    // Splitting at '}' leaves pieces such as "p, blockquote { margin: 0", with the selectors
    // before the brace and the declarations after it.
    for (std::string_view rule : split(css, '}')) {
      const std::size_t brace = rule.find('{');
      if (brace == std::string_view::npos) continue;
      bool applies = false;
      for (std::string_view selector : split(rule.substr(0, brace), ',')) {
        selector = ascii::trim(selector);
        // A style sheet may be wrapped in an HTML comment, whose opening would otherwise stick to
        // the first selector.
        if (const std::size_t c = selector.find("<!--"); c != std::string_view::npos) {
          selector = ascii::trim(selector.substr(c + 4));
        }
        // The whole selector must match, so "blockquote.a" and "div blockquote" don't count.
        if (selector == "blockquote") applies = true;
      }
      if (!applies) continue;
      for (std::string_view decl : split(rule.substr(brace + 1), ';')) {
        const std::size_t colon = decl.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = ascii::trim(decl.substr(0, colon));
        const std::string_view value = ascii::trim(decl.substr(colon + 1));
        if (name == "margin-left") {
          set(left, value);
        } else if (name == "margin-right") {
          set(right, value);
        } else if (name == "margin") {
          std::vector<std::string_view> parts;
          std::size_t i = 0;
          while (i < value.size()) {
            while (i < value.size() && (value[i] == ' ' || value[i] == '\t' || value[i] == '\n' || value[i] == '\r'))
              ++i;
            const std::size_t b = i;
            while (i < value.size() && !(value[i] == ' ' || value[i] == '\t' || value[i] == '\n' || value[i] == '\r'))
              ++i;
            if (i > b) parts.push_back(value.substr(b, i - b));
          }
          // The CSS order is top, right, bottom, left. One value sets every side; with two or
          // three, the second sets both left and right; with four, "0 10pt 0 20pt" gives right 10
          // and left 20. Other counts are ignored.
          if (parts.size() == 1) {
            set(left, parts[0]);
            set(right, parts[0]);
          } else if (parts.size() == 2 || parts.size() == 3) {
            set(left, parts[1]);
            set(right, parts[1]);
          } else if (parts.size() == 4) {
            set(right, parts[1]);
            set(left, parts[3]);
          }
        }
      }
    }
  }
  return {left, right};
}

Document read_html_clipboard(std::string_view text) {
  Document doc = read_through_door("html", html_clipboard_fragment(text)).value_or(Document());
  // The margins are read from the whole clipboard text, since the style elements can stand outside
  // the fragment.
  const auto [left, right] = blockquote_margins(text);
  for (SharedBlock& h : doc.body) {
    // The first pass only reads, so blocks without a quote aren't opened for change. One paragraph
    // in the Quote style is enough to send every paragraph of its block, a table's too, to
    // quote_to_indents.
    bool quoted = false;
    Block::for_each_paragraph(*h, [&](const Paragraph& p) { quoted = quoted || p.props->style == "Quote"; });
    if (!quoted) continue;
    for_each_paragraph_mut(Block::make_mut(h), 0, [&](Paragraph& p) { quote_to_indents(p, left, right); });
  }
  return doc;
}

// A table counts even when its cells are empty. A paragraph needs a character other than white
// space and U+FFFC, the object placeholder; objects alone count only when the document has media.
bool pasted_document_has_content(const Document& doc) {
  for (const SharedBlock& h : doc.body) {
    if (h->is_table()) return true;
    const Paragraph& p = *h->para();
    for (std::size_t i = 0; i < p.text.size();) {
      const auto [c, len] = utf8_at(p.text, i);
      if (c != 0xFFFC && !is_unicode_space(c)) return true;
      // A length of zero still moves on by one byte, or the loop would never end.
      i += std::max<std::size_t>(len, 1);
    }
    if (!doc.media.empty() && !p.objects.empty()) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Merging a pasted document

Fragment merge_pasted_document(Session& s, Document source) {
  // The merge works on the session's document itself, before any block is inserted, so callers
  // test the source for content first. The steps after it touch only the returned blocks.
  Document& dest = s.state().document;
  // Pictures, lists, styles (the session's definitions win) and revisions.
  Fragment out = merge_document(dest, std::move(source));
  // a. Fit in-line pictures to the narrowest text width of the session's
  // sections.
  const float available = narrowest_text_width(dest);
  for (Block& b : out.blocks) for_each_paragraph_mut(b, 0, [&](Paragraph& p) { fit_inline_pictures(p, available); });
  // b. Section breaks keep their page but not the source's headers and footers.
  for (Block& b : out.blocks) for_each_paragraph_mut(b, 0, [](Paragraph& p) { drop_section_links(p); });
  return out;
}

// ---------------------------------------------------------------------------
// The content of Paste

std::optional<Fragment> markup_args_fragment(Session& s, const JsonValue& args) {
  // HTML comes before RTF. HTML that is too large, blank or without content falls through to the
  // RTF, and if that gives nothing either, choose_paste_content turns to the plain text.
  if (const std::string* html = string_arg(args, "html"); html && html->size() <= kPasteMarkupBytesMax && !is_blank(*html)) {
    Document doc = read_html_clipboard(*html);
    if (pasted_document_has_content(doc)) return merge_pasted_document(s, std::move(doc));
  }
  if (const std::string* rtf = string_arg(args, "rtf");
      rtf && rtf->size() <= kPasteMarkupBytesMax && !is_blank(*rtf) && looks_like_rtf(*rtf)) {
    return rtf_fragment(s, *rtf);
  }
  return std::nullopt;
}

std::expected<PasteContent, SessionError> choose_paste_content(Session& s, const JsonValue& args) {
  std::optional<std::string> text;
  if (const std::string* t = string_arg(args, "text")) text = crlf_to_lf(*t);
  if (s.state().internal_clipboard) {
    // The internal clipboard holds a whole fragment, so it wins while it still seems current: when
    // the caller gives no content, or when the given text equals what that fragment copies as.
    // Different text means that something else was copied since. The return makes a copy, so the
    // same fragment can be pasted again.
    const bool no_args = !text && !string_arg(args, "html") && !string_arg(args, "rtf");
    if (no_args || (text && *text == fragment_copy_text(*s.state().internal_clipboard))) return *s.state().internal_clipboard;
  }
  if (auto fragment = markup_args_fragment(s, args)) return std::move(*fragment);
  // Plain text is the last choice, and an empty text counts as nothing to paste.
  if (text && !text->empty()) return std::move(*text);
  return std::unexpected(SessionError::failed("the clipboard is empty"));
}

std::expected<Fragment, SessionError> paste_content_fragment(Session& s, const JsonValue& args) {
  auto content = choose_paste_content(s, args);
  if (!content) return std::unexpected(content.error());
  if (auto* fragment = std::get_if<Fragment>(&*content)) return std::move(*fragment);
  return Fragment::from_text(std::get<std::string>(*content));
}

std::expected<void, SessionError> paste_plain_text(Session& s, std::string_view text) {
  // Plain text doesn't pass through take_tracked_move, so a pending move is dropped here before
  // the insertion.
  s.state().pending_move.reset();
  s.state().pending_move_note.reset();
  std::string cr;
  cr.reserve(text.size());
  // Each line end reaches insert_text as a single '\r': "a\r\nb\nc" becomes "a\rb\rc".
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    cr.push_back(text[i] == '\n' ? '\r' : text[i]);
  }
  return s.insert_text(cr, false);
}

std::expected<void, SessionError> insert_fragment_at_selection(Session& s, Fragment fragment) {
  // The guard runs before the deletion, so a refusal leaves the selected text in place.
  // delete_selection then answers the position to insert at.
  if (auto guard = prepare_typing_in_controls(s); !guard) return std::unexpected(guard.error());
  auto at = s.delete_selection();
  if (!at) return std::unexpected(at.error());
  const Pos pos = *at;
  std::optional<std::uint32_t> revision;
  if (s.state().document.settings.track_changes) {
    // The paste takes the revision that take_tracked_move answers, or else a new insertion
    // revision. The fragment is marked before it goes in, since afterwards its text may share a
    // paragraph with text that was already there.
    revision = take_tracked_move(s, fragment);
    if (!revision) revision = s.revision_id(RevisionKind::insert);
    for (Block& b : fragment.blocks) for_each_paragraph_mut(b, 0, [&](Paragraph& p) { mark_as_inserted(p, *revision); });
  }
  auto end = s.state().document.insert_fragment(pos, fragment);
  if (!end) return std::unexpected(SessionError::from_edit(end.error()));
  if (revision && end->story == pos.story && end->path.size() == pos.path.size() && !pos.path.empty() &&
      std::equal(pos.path.begin(), pos.path.end() - 1, end->path.begin())) {
    // The paragraph marks between the two ends came with the paste as well. A paste that starts in
    // block 5 and ends in block 7 marks 5 and 6; block 7 keeps its mark, which belongs to the text
    // after the paste. The condition above makes sure both ends lie in one block list, so their
    // last steps can be compared.
    for (std::uint32_t i = pos.path.back(); i < end->path.back(); ++i) {
      IndexPath path = pos.path;
      path.back() = i;
      auto p = s.state().document.paragraph_at_or_err(pos.story, path);
      if (!p) continue;  // a table between the two ends
      CharProps& mark = (*p)->mark.mut();
      mark.ins = *revision;
      mark.del.reset();
      (*p)->renew_rev();
    }
  }
  s.state().selection = Selection::collapsed_at(*end);
  s.state().goal_x.reset();
  return {};
}

void apply_merge_formatting(const Session& s, Fragment& fragment) {
  // Formatting is read at the start of the selection, so this has to run before
  // insert_fragment_at_selection, which deletes the selection and moves the caret. Without a
  // paragraph there, default paragraph properties serve.
  const Pos start = s.state().selection.ordered().first;
  const Paragraph* dest = s.state().document.paragraph_at(start);
  const ParaProps para = dest ? ParaProps(*dest->props) : ParaProps{};
  const CharProps chars = s.caret_char_props();
  for (Block& b : fragment.blocks) for_each_paragraph_mut(b, 0, [&](Paragraph& p) { merge_formatting(p, para, chars); });
}

// ---------------------------------------------------------------------------
// Paste Special's format data

std::optional<std::string> clipboard_data_for_format(const Session& s, const JsonValue& args, std::string_view format) {
  const std::string* text_arg = string_arg(args, "text");
  std::optional<std::string> candidate;
  // Given text, even when empty, shuts out the internal clipboard's text.
  if (text_arg) candidate = crlf_to_lf(*text_arg);
  else if (s.state().internal_clipboard) candidate = fragment_text(*s.state().internal_clipboard);
  const auto nonempty = [](std::optional<std::string> v) -> std::optional<std::string> {
    if (v && v->empty()) return std::nullopt;
    return v;
  };
  if (format == "rtf") {
    // An rtf argument decides alone, even when empty; only without one is the plain text examined
    // for RTF source.
    if (const std::string* rtf = string_arg(args, "rtf")) return nonempty(*rtf);
    if (candidate && looks_like_rtf(*candidate)) return nonempty(candidate);
    return std::nullopt;
  }
  if (format == "html") {
    if (const std::string* html = string_arg(args, "html")) return nonempty(*html);
    if (candidate) {
      const std::string_view t = trim_unicode_space(*candidate);
      // Text counts as HTML source when it opens with '<' and closes a tag somewhere: "<p>hi</p>"
      // passes, "<3 you" doesn't.
      if (t.starts_with('<') && (t.find("</") != std::string_view::npos || t.find("/>") != std::string_view::npos)) {
        return nonempty(candidate);
      }
    }
    return std::nullopt;
  }
  if (format == "text") return nonempty(candidate);
  if (format == "picture") {
    if (const std::string* picture = string_arg(args, "picture")) return nonempty(*picture);
    return std::nullopt;
  }
  if (format == "formatted") {
    if (!s.state().internal_clipboard) return std::nullopt;
    // An empty string is a real answer here and so bypasses nonempty: it says that the format is
    // on offer, while the content stays in the internal clipboard. The text is compared as in
    // choose_paste_content.
    if (!text_arg || crlf_to_lf(*text_arg) == fragment_copy_text(*s.state().internal_clipboard)) return std::string();
    return std::nullopt;
  }
  return std::nullopt;
}

std::span<const PasteFormat> paste_formats() {
  // Static storage keeps the returned span valid, and available_paste_formats reports the formats
  // in this order.
  static constexpr PasteFormat kFormats[] = {{"formatted", "Formatted Text"},
                                             {"rtf", "Rich Text Format (RTF)"},
                                             {"html", "HTML Format"},
                                             {"picture", "Picture"},
                                             {"text", "Unformatted Text"}};
  return kFormats;
}

JsonValue paste_format_entries(std::span<const std::string> ids) {
  JsonValue out = JsonValue::array();
  for (const std::string& id : ids) {
    // An id that isn't in the table serves as its own label.
    std::string label = id;
    for (const PasteFormat& f : paste_formats())
      if (f.id == id) label = std::string(f.label);
    out.push_back(JsonValue{{"id", id}, {"label", std::move(label)}});
  }
  return out;
}

std::vector<std::string> available_paste_formats(const Session& s, const JsonValue& args) {
  std::vector<std::string> out;
  for (const PasteFormat& f : paste_formats()) {
    // Only the presence of an answer counts, so "formatted" is listed although its data is empty.
    if (clipboard_data_for_format(s, args, f.id)) out.emplace_back(f.id);
  }
  return out;
}

}  // namespace tavix::word
