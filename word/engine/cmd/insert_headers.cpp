// The header and footer commands of the insert family: filling a header or
// footer, page numbers, entering the header or footer a page shows (made
// when the page has none), leaving it, and removing headers and footers.
#include <string>

#include "word/engine/detail/headers.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

std::string_view hf_style(bool header) { return header ? "Header" : "Footer"; }

JsonValue hf_story_value(std::uint32_t id) { return JsonValue{{"story", id}}; }

// The field gets the result "1" at once, so it has text to show before its first update.
InlineObject hf_field(std::string instr) {
  InlineObject::Field field;
  field.instr = std::move(instr);
  field.result = "1";
  return InlineObject(std::move(field));
}

Paragraph hf_text_paragraph(std::string_view text, bool header) {
  return Paragraph::with_style(Paragraph::from_text(text, CharProps{}), hf_style(header));
}

// A name that matches none of the cases, "blank" among them, gives the single "[Type here]"
// paragraph, so an unknown preset is not an error. The error path belongs to the page number
// alone, where an object is inserted.
std::expected<Paragraph, SessionError> hf_preset_paragraph(std::string_view preset, bool header) {
  if (preset == "title") return hf_text_paragraph("[Document title]", header);
  if (preset == "blankThree") return hf_text_paragraph("[Type here]\t[Type here]\t[Type here]", header);
  if (preset == "pageNumber") {
    Paragraph p = Paragraph::with_style(Paragraph::make(), hf_style(header));
    if (auto put = p.insert_object(0, hf_field("PAGE"), CharProps{}); !put) {
      return std::unexpected(SessionError::from_edit(put.error()));
    }
    return p;
  }
  return hf_text_paragraph("[Type here]", header);
}

// Replaces the whole content of the part, so whatever the header or footer held before is gone.
// The null value returned on success just signals that it worked; callers return a value of their
// own.
Result hf_set_blocks(Session& s, std::uint32_t id, BlockList blocks) {
  if (auto set = s.state().document.set_story_blocks(StoryRef::of_part(id), std::move(blocks)); !set) {
    return std::unexpected(SessionError::from_edit(set.error()));
  }
  return JsonValue();
}

Result hf_fill(Session& s, const JsonValue& args, bool header) {
  // Counted before header_part_for_caret, which may add a part. The comparison further down uses
  // this to tell a new header from one the section already had.
  const std::size_t parts_before = s.state().document.parts.size();
  const std::uint32_t id = s.header_part_for_caret(header);
  BlockList blocks;
  // "text" wins over "preset", and each of its lines becomes a paragraph in the header or footer
  // style. With neither argument, blocks stays empty, the content is kept and the command just
  // moves the caret there.
  if (const JsonValue& text = arg(args, "text"); text.is_string()) {
    for (std::string_view line : split_plain_lines(text.get_ref<const std::string&>()))
      blocks.push_back(Block::shared(hf_text_paragraph(line, header)));
  } else if (const JsonValue& preset = arg(args, "preset"); preset.is_string()) {
    auto p = hf_preset_paragraph(preset.get_ref<const std::string&>(), header);
    if (!p) return std::unexpected(p.error());
    blocks.push_back(Block::shared(std::move(*p)));
  }
  if (!blocks.empty()) {
    if (auto set = hf_set_blocks(s, id, std::move(blocks)); !set) return set;
  } else if (s.state().document.parts.size() == parts_before) {
    // Only the caret went into the header the section already had.
    s.state().changed_nothing = true;
  }
  s.state().selection = Selection::collapsed_at(s.state().document.story_start(StoryRef::of_part(id)));
  return hf_story_value(id);
}

Result insert_header(Session& s, const JsonValue& args) { return hf_fill(s, args, true); }
Result insert_footer(Session& s, const JsonValue& args) { return hf_fill(s, args, false); }

Result insert_page_number(Session& s, const JsonValue& args) {
  const std::string position = optional_text(args, "position").value_or("bottom");
  const std::string align = optional_text(args, "align").value_or("center");
  const std::optional<std::string> format = optional_text(args, "format");
  // Any format containing "of" selects the two-number form; any other format gives the page number
  // alone.
  const bool x_of_y = format && format->find("of") != std::string::npos;
  // At the caret, a bare PAGE field replaces the selection and takes on the caret's formatting.
  // The alignment and format arguments have no effect here.
  if (position == "current") {
    const CharProps props = s.caret_char_props();
    auto at = s.delete_selection();
    if (!at) return std::unexpected(at.error());
    auto after = s.state().document.insert_object(*at, hf_field("PAGE"), props);
    if (!after) return std::unexpected(SessionError::from_edit(after.error()));
    s.state().selection = Selection::collapsed_at(*after);
    return s.selection_value();
  }
  // Any position other than "top" and "current" means the footer.
  const bool header = position == "top";
  const std::uint32_t id = s.header_part_for_caret(header);
  // The text has two spaces between "Page" and "of", and the first field goes between them, at
  // offset 5. With the second field at the end it reads "Page 1 of 1". Changing these words means
  // changing that offset too.
  Paragraph p = Paragraph::with_style(x_of_y ? Paragraph::from_text("Page  of ", CharProps{}) : Paragraph::make(),
                                      hf_style(header));
  ParaProps& props = p.props.mut();
  props.align = align == "left" ? Align::Left : align == "right" ? Align::Right : Align::Center;
  props.tabs = std::vector<TabStop>{TabStop{0.0f, TabAlign::Clear, TabLeader::None}};
  CharProps bold;
  bold.bold = true;
  std::expected<void, EditError> put;
  if (x_of_y) {
    put = p.insert_object(5, hf_field("PAGE"), bold);
    // The text's size is read again after the first insertion, so the second field lands behind
    // "of " even though the PAGE field has made the text longer.
    if (put) put = p.insert_object(p.text.size(), hf_field("NUMPAGES"), bold);
  } else {
    put = p.insert_object(0, hf_field("PAGE"), CharProps{});
  }
  if (!put) return std::unexpected(SessionError::from_edit(put.error()));
  BlockList blocks;
  blocks.push_back(Block::shared(std::move(p)));
  // The new paragraph replaces everything in the header or footer. Unlike hf_fill, this command
  // does not then move the caret there.
  if (auto set = hf_set_blocks(s, id, std::move(blocks)); !set) return set;
  return hf_story_value(id);
}

// The created part's id, put into the caret's section or the first section
// for the variant of `page`, and its caret placed at its end.
Result hf_create(Session& s, const JsonValue& args, bool header) {
  std::uint32_t id = 0;
  if (const auto page = count_value(arg(args, "page"))) {
    // Records which page the header is being edited on. hf_edit does the same when it enters a
    // part that exists.
    s.state().header_page = *page;
    auto shown = s.page_header_part(*page, header);
    if (!shown) return std::unexpected(shown.error());
    if (*shown) {
      id = **shown;
    } else {
      // The page is used as an index only after page_header_part has returned without an error for
      // it.
      const std::uint8_t variant = s.layout()->pages[*page].header_footer_kind;
      id = s.state().document.add_part_id(header ? PartKind::header : PartKind::footer, headers_one_paragraph(header));
      // The new part is entered in the first section, whichever section the page belongs to, under
      // the variant that this page uses. Other variants keep what they had.
      SectionProps& first = s.state().document.section_props_at(s.state().document.section_breaks().front().last_block);
      headers_variant_entry(header ? first.headers : first.footers, variant) = id;
      // New parts are remembered so that one left empty can be removed when the header is closed.
      // A part that was there before is not added to the list.
      s.state().created_header_parts.push_back(id);
    }
  } else {
    // header_part_for_caret returns an existing part or a new one without saying which; a higher
    // count of parts means it was new.
    const std::size_t before = s.state().document.parts.size();
    id = s.header_part_for_caret(header);
    if (s.state().document.parts.size() > before) s.state().created_header_parts.push_back(id);
  }
  s.state().selection = Selection::collapsed_at(s.state().document.story_end(StoryRef::of_part(id)));
  return hf_story_value(id);
}

Result create_header(Session& s, const JsonValue& args) { return hf_create(s, args, true); }
Result create_footer(Session& s, const JsonValue& args) { return hf_create(s, args, false); }

// Entering an existing part moves the caret and changes no content. The change counter and the
// modified flag are raised by hand here, whereas the route that has to make a part goes through a
// command of its own.
Result hf_enter(Session& s, std::uint32_t id) {
  ++s.state().change_counter;
  s.state().modified = true;
  s.state().selection = Selection::collapsed_at(s.state().document.story_end(StoryRef::of_part(id)));
  return hf_story_value(id);
}

Result hf_edit(Session& s, const JsonValue& args, bool header) {
  const std::string_view create = header ? "insert.createHeader" : "insert.createFooter";
  std::optional<std::uint64_t> page = count_value(arg(args, "page"));
  // Without a page argument, the page under the caret is used, provided the caret is in the body.
  // If there is still no page, the section is looked up further down instead.
  if (!page && s.state().selection.focus.story.is_body()) page = s.layout()->page_of_position(s.state().selection.focus);
  if (page) {
    auto shown = s.page_header_part(*page, header);
    if (!shown) return std::unexpected(shown.error());
    if (*shown) {
      s.state().header_page = *page;
      return hf_enter(s, **shown);
    }
    // Creating runs as a separate command, so the edit command itself adds no part. hf_create
    // records the page, which is why it is not set on this path.
    return s.execute(create, JsonValue{{"page", *page}});
  }
  const std::uint32_t block = s.state().selection.focus.path.empty() ? 0 : s.state().selection.focus.path.front();
  const std::vector<SectionBreak> breaks = s.state().document.section_breaks();
  // Finds the section by the last block it covers. With sections ending at blocks 4 and 9, block 6
  // belongs to the second. A block beyond all of them falls to the last section, the starting
  // value.
  const SectionBreak* governing = &breaks.back();
  for (const SectionBreak& b : breaks) {
    if (b.last_block >= block) {
      governing = &b;
      break;
    }
  }
  const std::optional<std::uint32_t> id = (header ? governing->props.headers : governing->props.footers).default_;
  // The id must also be among the document's parts; a reference to a part that isn't there leads
  // to the create command instead.
  if (id && s.state().document.parts.contains(*id)) return hf_enter(s, *id);
  return s.execute(create, JsonValue::object());
}

Result edit_header(Session& s, const JsonValue& args) { return hf_edit(s, args, true); }
Result edit_footer(Session& s, const JsonValue& args) { return hf_edit(s, args, false); }

Result close_header(Session& s, const JsonValue&) {
  // The removal runs as its own command, and only when there is something to remove, so closing an
  // unchanged header causes no edit. The caret is moved afterwards, so it can't be left in a part
  // that has just been removed.
  if (!s.empty_created_header_parts().empty()) (void)s.execute("insert.removeEmptyHeaders", JsonValue::object());
  s.state().selection = Selection::collapsed_at(s.state().document.story_start(StoryRef::body()));
  return s.selection_value();
}

Result remove_empty_headers(Session& s, const JsonValue&) {
  // The document counts as changed only if parts were in fact removed.
  if (s.state().document.remove_header_parts(s.empty_created_header_parts())) {
    ++s.state().change_counter;
    s.state().modified = true;
  }
  return s.selection_value();
}

// Every section lets go of its headers (or footers): the last section's
// and those the section-ending paragraphs hold.
void clear_every_section(Session& s, HeaderSet SectionProps::*which) {
  // The member pointer lets one function serve headers and footers. The last section's properties
  // are held by the document itself, the others by paragraphs, so both places have to be cleared.
  // This drops the references; the parts themselves are not deleted here.
  s.state().document.last_section.*which = HeaderSet{};
  for (const IndexPath& path : s.state().document.paragraph_paths(StoryRef::body())) {
    const Paragraph* p = s.state().document.paragraph_at_path(StoryRef::body(), path);
    // Paragraphs without a section, or whose set is already empty, are skipped while the access is
    // still read-only, so the writable paragraph is fetched just for those that really change.
    if (!p || !p->section || (*p->section).*which == HeaderSet{}) continue;
    auto para = s.state().document.paragraph_at_or_err(StoryRef::body(), path);
    if (!para) continue;
    (*para)->section.mut().*which = HeaderSet{};
  }
}

Result remove_headers(Session& s, const JsonValue&) {
  clear_every_section(s, &SectionProps::headers);
  return s.selection_value();
}

Result remove_footers(Session& s, const JsonValue&) {
  clear_every_section(s, &SectionProps::footers);
  return s.selection_value();
}

}  // namespace

// The ids of the two create commands and of insert.removeEmptyHeaders are also written as strings
// in hf_edit and close_header, which run them through execute. Renaming one here means renaming it
// there.
void register_insert_header_commands(std::vector<CommandSpec>& out) {
  constexpr std::string_view kGroup = "Insert › Header & Footer";
  out.push_back({"insert.header", "Header", kGroup, "", R"({"text"?: string, "preset"?: "blank|blankThree|title"})",
                 nullptr, insert_header, true});
  out.push_back({"insert.footer", "Footer", kGroup, "", R"({"text"?: string, "preset"?: "blank|blankThree|pageNumber"})",
                 nullptr, insert_footer, true});
  out.push_back({"insert.pageNumber", "Page Number", kGroup, "",
                 R"({"position"?: "top|bottom|current", "align"?: "left|center|right", "format"?: "x of y"})", nullptr,
                 insert_page_number, true});
  // Pages count from 0. The edit and close commands have false as their last value: what they add
  // or remove is done by the create and remove commands they run, which have true.
  out.push_back({"insert.editHeader", "Edit Header", "Insert › Header & Footer › Header", "",
                 R"({"page"?: number (0-based: the header that page shows, created if it has none)})", nullptr,
                 edit_header, false});
  out.push_back({"insert.editFooter", "Edit Footer", "Insert › Header & Footer › Footer", "",
                 R"({"page"?: number (0-based: the footer that page shows, created if it has none)})", nullptr,
                 edit_footer, false});
  out.push_back({"insert.createHeader", "Header", kGroup, "",
                 R"({"page"?: number (0-based; default: the caret's section)} — the header that page shows, created if it has none, with the caret in it)",
                 nullptr, create_header, true});
  out.push_back({"insert.createFooter", "Footer", kGroup, "",
                 R"({"page"?: number (0-based; default: the caret's section)} — the footer that page shows, created if it has none, with the caret in it)",
                 nullptr, create_footer, true});
  out.push_back({"insert.closeHeader", "Close Header and Footer", "Header & Footer", "", "{}", nullptr, close_header,
                 false});
  out.push_back({"insert.removeEmptyHeaders", "Close Header and Footer", "Header & Footer", "", "{}", nullptr,
                 remove_empty_headers, true});
  out.push_back({"insert.removeHeader", "Remove Header", "Insert › Header & Footer › Header", "", "{}", nullptr,
                 remove_headers, true});
  out.push_back({"insert.removeFooter", "Remove Footer", "Insert › Header & Footer › Footer", "", "{}", nullptr,
                 remove_footers, true});
}

}  // namespace tavix::word
