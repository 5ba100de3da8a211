// The citations family: sources, citations, bibliographies, tables of
// figures and authorities, cross-references and the note options.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "word/docx/sources_file.h"
#include "word/engine/sources.h"
#include "word/engine/command.h"
#include "word/engine/detail/bibliography.h"
#include "word/engine/detail/citations.h"
#include "word/engine/detail/cross_ref.h"
#include "word/engine/note_options.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"
#include "word/formats/file_access.h"
#include "word/json/doc_json.h"

namespace tavix::word {

namespace {

// Quotes text for error messages by way of the JSON writer, so quotation marks and control
// characters inside it come out escaped.
std::string citations_quoted(std::string_view text) { return JsonValue(std::string(text)).dump(); }

// Three outcomes: an empty optional when the key is absent or not a string, the format when the
// name is known, an error when it isn't. Callers therefore test twice, once for the error and once
// for a value.
std::expected<std::optional<NumFormat>, SessionError> citations_num_format(const JsonValue& args, std::string_view key) {
  const JsonValue& v = arg(args, key);
  if (!v.is_string()) return std::nullopt;
  const std::string name = v.get<std::string>();
  if (const auto f = enum_from_name<NumFormat>(name)) return f;
  return std::unexpected(SessionError::bad_params("unknown number format " + citations_quoted(name)));
}

// The keys are the argument names of references_note_options, so a caller can read the options in
// effect, change one and send it back.
JsonValue citations_note_props_json(const NoteNumbering& n) {
  return JsonValue{{"pos", enum_name(n.pos)},
                   {"numFmt", enum_name(n.num_fmt)},
                   {"numStart", n.start},
                   {"numRestart", enum_name(n.restart)}};
}

// A choice of two names under `key`: whether it is `second` (also when the
// key is absent or not a text, `first`).
std::expected<bool, SessionError> citations_second_of_two(const JsonValue& args, std::string_view key,
                                                          std::string_view first, std::string_view second) {
  // Absent and `first` give the same answer, so callers can't tell a default from an explicit
  // choice. For `scope`, both {} and "document" give false.
  const JsonValue& v = arg(args, key);
  if (!v.is_string()) return false;
  const std::string name = v.get<std::string>();
  if (name == second) return true;
  if (name == first) return false;
  return std::unexpected(SessionError::bad_params("unknown `" + std::string(key) + "` " + citations_quoted(name) +
                                                  "; use " + std::string(first) + " or " + std::string(second)));
}

// Reads and checks every argument before it writes anything, so a bad one leaves the document's
// settings as they were. With no settings given it changes nothing and just reports the options in
// effect.
CommandResult references_note_options(Session& s, const JsonValue& args) {
  auto footnote_format = citations_num_format(args, "footnoteFormat");
  if (!footnote_format) return std::unexpected(footnote_format.error());
  auto endnote_format = citations_num_format(args, "endnoteFormat");
  if (!endnote_format) return std::unexpected(endnote_format.error());
  const auto kind = citations_second_of_two(args, "kind", "footnote", "endnote");
  if (!kind) return std::unexpected(kind.error());
  const bool endnotes = *kind;
  std::optional<NotePos> pos;
  if (const JsonValue& p = arg(args, "pos"); p.is_string()) {
    const std::string name = p.get<std::string>();
    pos = enum_from_name<NotePos>(name);
    // The position has to suit the kind of note: "sectEnd" is refused for footnotes and
    // "pageBottom" for endnotes. An unknown name leaves `pos` empty and gets the same message.
    const bool fits = pos && (endnotes ? (*pos == NotePos::SectEnd || *pos == NotePos::DocEnd)
                                       : (*pos == NotePos::PageBottom || *pos == NotePos::BeneathText));
    if (!fits)
      return std::unexpected(SessionError::bad_params("`pos` " + citations_quoted(name) + " doesn't apply here; use " +
                                                      (endnotes ? "sectEnd or docEnd" : "pageBottom or beneathText")));
  }
  std::optional<NoteRestart> restart;
  if (const JsonValue& r = arg(args, "numRestart"); r.is_string()) {
    const std::string name = r.get<std::string>();
    restart = enum_from_name<NoteRestart>(name);
    if (!restart)
      return std::unexpected(SessionError::bad_params("unknown `numRestart` " + citations_quoted(name) +
                                                      "; use continuous, eachSect or eachPage"));
    // Endnotes are gathered at the end of a section or of the document, so a count for each page
    // has no meaning for them.
    if (endnotes && *restart == NoteRestart::EachPage)
      return std::unexpected(SessionError::bad_params("endnotes can't start again on each page"));
  }
  auto num_fmt = citations_num_format(args, "numFmt");
  if (!num_fmt) return std::unexpected(num_fmt.error());
  std::optional<std::uint32_t> start;
  if (const JsonValue& n = arg(args, "numStart"); n.is_number()) {
    const float f = n.get<float>();
    // Rounded first, then held to 1 to 32767: 2.6 gives 3, 0 gives 1 and 40000 gives 32767.
    // Infinity and NaN are skipped, since converting NaN to an integer is undefined.
    if (std::isfinite(f)) start = static_cast<std::uint32_t>(std::clamp(std::round(f), 1.0f, 32767.0f));
  }
  const auto scope = citations_second_of_two(args, "scope", "document", "section");
  if (!scope) return std::unexpected(scope.error());
  const bool section_scope = *scope;

  if (pos || *num_fmt || start || restart) {
    Settings& settings = s.state().document.settings;
    // Writes the given fields and leaves the others, so changing the start number doesn't disturb
    // a section's position or restart rule.
    const auto set_fields = [&](NoteProps& target) {
      if (pos) target.pos = pos;
      if (*num_fmt) target.num_fmt = *num_fmt;
      if (start) target.num_start = start;
      if (restart) target.num_restart = restart;
    };
    if (section_scope) {
      // Section scope covers each section the selection touches, and writes to its own properties
      // without touching the document's settings.
      for (const std::uint32_t key : s.selected_section_keys()) {
        SectionProps& props = s.state().document.section_props_at(key);
        set_fields(endnotes ? props.endnote_pr : props.footnote_pr);
      }
    } else {
      // For the whole document the number format is kept in a field of its own in Settings, not in
      // the NoteProps that hold the position, start and restart. That is why set_fields isn't used
      // in this branch.
      if (*num_fmt) (endnotes ? settings.endnote_format : settings.footnote_format) = **num_fmt;
      NoteProps& doc_pr = endnotes ? settings.endnote_pr : settings.footnote_pr;
      if (pos) doc_pr.pos = pos;
      if (start) doc_pr.num_start = start;
      if (restart) doc_pr.num_restart = restart;
      // A document-wide choice also clears the same field in the sections, so that none keeps a
      // value of its own beside it. With numStart 1, a section that had 5 loses the 5 but keeps,
      // say, its own restart rule.
      for (const SectionBreak& b : s.state().document.section_breaks()) {
        SectionProps& props = s.state().document.section_props_at(b.last_block);
        NoteProps& o = endnotes ? props.endnote_pr : props.footnote_pr;
        if (pos) o.pos.reset();
        if (*num_fmt) o.num_fmt.reset();
        if (start) o.num_start.reset();
        if (restart) o.num_restart.reset();
      }
    }
  }
  // Written after `numFmt`, so these win for the document's format: with numFmt "lowerRoman" for
  // footnotes and footnoteFormat "decimal", the document ends with decimal.
  if (*footnote_format) s.state().document.settings.footnote_format = **footnote_format;
  if (*endnote_format) s.state().document.settings.endnote_format = **endnote_format;
  return note_options_in_effect(s);
}


// ---- sources and citations

constexpr std::uint64_t kSourcesFileLimit = 32ull * 1024 * 1024;
// Import stops when the document holds this many sources; the rest of the file is left out and the
// import still counts as done.
constexpr std::size_t kMaxDocumentSources = 10'000;

// Uses the same keys that citations_read_source accepts, so a listed source can be edited and sent
// back as `add`. Keep the two lists in step when a field is added.
JsonValue citations_source_json(const Source& s) {
  return JsonValue{{"tag", s.tag},         {"kind", s.kind},       {"author", s.author},   {"title", s.title},
                   {"year", s.year},       {"publisher", s.publisher}, {"city", s.city},   {"journal", s.journal},
                   {"volume", s.volume},   {"pages", s.pages},     {"url", s.url},         {"editor", s.editor},
                   {"edition", s.edition}, {"issue", s.issue},     {"month", s.month},     {"day", s.day},
                   {"accessed", s.accessed}, {"doi", s.doi}};
}

JsonValue citations_sources_json(const Document& doc) {
  JsonValue out = JsonValue::array();
  for (const Source& s : doc.sources.get()) out.push_back(citations_source_json(s));
  return out;
}

// Tags are compared exactly, so "Doe" and "doe" are two different sources.
bool citations_tag_used(const Document& doc, std::string_view tag) {
  const std::vector<Source>& list = doc.sources.get();
  return std::any_of(list.begin(), list.end(), [&](const Source& s) { return s.tag == tag; });
}

// Reads a source from the caller's JSON. Each key may be absent, but one that is present must be a
// string: a year has to come as "2020", not 2020, and null is refused too.
std::expected<Source, SessionError> citations_read_source(const JsonValue& value) {
  if (!value.is_object()) return std::unexpected(SessionError::bad_params("`add` must be a Source object"));
  static constexpr std::string_view kSourceKeys[] = {"tag",    "kind",  "author", "title", "year",    "publisher",
                                                     "city",   "journal", "volume", "pages", "url",   "editor",
                                                     "edition", "issue", "month",  "day",   "accessed", "doi"};
  // Only the known keys are copied over, so extra members in the caller's object are dropped and
  // never reach the record reader.
  JsonValue known = JsonValue::object();
  for (const std::string_view key : kSourceKeys) {
    const auto it = value.find(std::string(key));
    if (it == value.end()) continue;
    if (!it->is_string())
      return std::unexpected(SessionError::bad_params("`" + std::string(key) + "` of a source must be a string"));
    known[std::string(key)] = *it;
  }
  auto read = record_from_json_value<Source>(std::move(known));
  if (!read) return std::unexpected(SessionError::bad_params(read.error()));
  return std::move(*read);
}

// Adds the source, or replaces the one with its tag; answers the tag stored.
std::expected<std::string, SessionError> add_source(Session& s, Source source) {
  if (source.tag.empty()) {
    // A source without a tag gets a free one and so is always appended. If the default is "Doe"
    // and both "Doe" and "Doe1" are taken, the loop tries those and settles on "Doe2".
    const std::string base = default_source_tag(source);
    std::string tag = base;
    for (std::uint64_t n = 1; citations_tag_used(s.state().document, tag); ++n) tag = base + std::to_string(n);
    source.tag = std::move(tag);
  }
  // Copied before the source is moved into the list, as both the search and the answer need it.
  const std::string tag = source.tag;
  std::vector<Source>& list = s.state().document.sources.mut();
  const auto same = std::find_if(list.begin(), list.end(), [&](const Source& x) { return x.tag == tag; });
  // Replacing swaps the whole record, so fields left out of the new source are not carried over
  // from the old one. Text in the document may already quote the old details, so citations and
  // generated lists are brought up to date here.
  if (same != list.end()) {
    *same = std::move(source);
    if (auto r = s.refresh_citations(); !r) return std::unexpected(r.error());
    if (auto r = s.regenerate_lists(); !r) return std::unexpected(r.error());
  } else {
    list.push_back(std::move(source));
  }
  return tag;
}

// Merges a sources file into the document without replacing what is there: a source whose tag is
// already known is skipped. The file is read and parsed in full before the first source is added,
// so an unreadable file changes nothing.
std::expected<void, SessionError> citations_import(Session& s, const std::string& path) {
  auto bytes = read_file_limited(path, kSourcesFileLimit, "sources file");
  if (!bytes) return std::unexpected(SessionError::failed(bytes.error()));
  auto imported = read_sources_file(*bytes);
  if (!imported) return std::unexpected(SessionError::failed(imported.error()));
  // Tags and title/author pairs in use, collected once and kept up to date in the loop, so that
  // sources within the file are also checked against each other and the list needn't be searched
  // for each one.
  std::set<std::string, std::less<>> tags;
  for (const Source& x : s.state().document.sources.get()) tags.insert(x.tag);
  std::set<std::pair<std::string, std::string>> pairs;
  title_author_pairs(s.state().document.sources.get(), pairs);
  // The next suffix to try for each default tag. It saves going through all the earlier suffixes
  // again when many sources share one default.
  std::map<std::string, std::uint32_t> counters;
  for (Source& source : *imported) {
    if (s.state().document.sources.get().size() >= kMaxDocumentSources) break;
    // Taken now, as the source is moved away at the end of the loop. The editor stands in when
    // there is no author.
    std::pair<std::string, std::string> pair{source.title, source.author.empty() ? source.editor : source.author};
    if (source.tag.empty()) {
      // Without a tag, the same title and author mark a source as already present; otherwise
      // importing the same file twice would add its untagged sources again under new tags. Sources
      // with a tag are judged by the tag alone.
      if (pairs.contains(pair)) continue;
      const std::string base = default_source_tag(source);
      std::uint32_t& counter = counters[base];
      // Counter 0 means the bare default. With "Doe" in use, the loop moves on to "Doe1" and
      // leaves the counter at 2, so the next source with this default starts at "Doe2".
      const auto candidate = [&] { return counter == 0 ? base : base + std::to_string(counter); };
      std::string tag = candidate();
      while (tags.contains(tag) && counter != UINT32_MAX) {
        ++counter;
        tag = candidate();
      }
      if (counter != UINT32_MAX) ++counter;
      source.tag = std::move(tag);
    }
    // Catches duplicates among tagged sources, and also a made-up tag still in use when the
    // counter has reached its limit, so no tag enters the list twice.
    if (tags.contains(source.tag)) continue;
    tags.insert(source.tag);
    pairs.insert(std::move(pair));
    s.state().document.sources.mut().push_back(std::move(source));
  }
  return {};
}

// The steps run in the order add, remove, import. A tag both added and removed in one call ends up
// gone, while an import can bring a removed one back. With no arguments it just lists the sources.
CommandResult references_sources(Session& s, const JsonValue& args) {
  if (const JsonValue& add = arg(args, "add"); !add.is_null()) {
    auto source = citations_read_source(add);
    if (!source) return std::unexpected(source.error());
    if (auto r = add_source(s, std::move(*source)); !r) return std::unexpected(r.error());
  }
  if (const auto remove = optional_text(args, "remove")) {
    // The list is opened for writing only when the tag is there. Removing an unknown tag is not an
    // error.
    if (citations_tag_used(s.state().document, *remove)) {
      std::vector<Source>& list = s.state().document.sources.mut();
      std::erase_if(list, [&](const Source& x) { return x.tag == *remove; });
    }
  }
  if (const auto path = optional_text(args, "import"))
    if (auto r = citations_import(s, *path); !r) return std::unexpected(r.error());
  return citations_sources_json(s.state().document);
}

// Inserts a CITATION field in place of the selection. A given `source` is stored first, which lets
// one call both add a source and cite it.
CommandResult references_citation(Session& s, const JsonValue& args) {
  std::optional<std::string> stored;
  if (const JsonValue& source = arg(args, "source"); !source.is_null()) {
    auto read = citations_read_source(source);
    if (!read) return std::unexpected(read.error());
    auto tag = add_source(s, std::move(*read));
    if (!tag) return std::unexpected(tag.error());
    stored = std::move(*tag);
  }
  std::string tag;
  // An explicit `tag` wins over the source just stored: with both given, the source is added but
  // the tag is the one cited.
  if (const auto given = optional_text(args, "tag")) tag = *given;
  else if (stored) tag = *stored;
  else return std::unexpected(SessionError::bad_params("give `tag` or `source`"));
  const std::vector<Source>& list = s.state().document.sources.get();
  // The iterator also yields the source's index in the list, which is what citation_order works
  // with. Both it and `list` are used only before the document is edited below.
  const auto source = std::find_if(list.begin(), list.end(), [&](const Source& x) { return x.tag == tag; });
  if (source == list.end()) return std::unexpected(SessionError::bad_params("no source `" + tag + "`"));
  const std::string pages = optional_text(args, "pages").value_or("");
  const CitationStyle& style = citation_style_or_default(s.state().citation_style);
  const std::vector<std::size_t> order = citation_order(s.state().document, style.sort, s.citation_language());
  const auto place = std::find(order.begin(), order.end(), static_cast<std::size_t>(source - list.begin()));
  // Counts from 1. With an order of {2, 0}, the source at index 0 gets number 2. One that isn't in
  // the order gets the next number after it, here 3, since find then returns the end.
  const std::uint64_t number = static_cast<std::uint64_t>(place - order.begin()) + 1;
  InlineObject::Field field;
  // The pages are kept in the instruction as well as in the shown text, so they are still known
  // when the result is worked out again from the field.
  field.instr = pages.empty() ? "CITATION " + tag : "CITATION " + tag + " \\p " + pages;
  field.result = citation_text(*source, style, number, pages);

  // Read before the selection is deleted, so the field takes the formatting in force at the caret
  // while the old text was still there.
  const CharProps props = s.caret_char_props();
  auto at = s.delete_selection();
  if (!at) return std::unexpected(at.error());
  if (auto r = s.state().document.insert_object(*at, InlineObject(std::move(field)), props); !r)
    return std::unexpected(SessionError::from_edit(r.error()));
  Pos after = *at;
  // Puts the caret behind the new field: inserted at offset 10, it leaves the caret at 13.
  // Otherwise further typing would land in front of the citation.
  after.off += 3;
  s.state().selection = Selection::collapsed_at(after);
  // Numbers go by order, so a new citation placed among others can shift theirs, and the number
  // worked out above came from the order before the insertion. Other forms skip this pass.
  if (style.form == CitationForm::Numeric)
    if (auto r = s.refresh_citations(); !r) return std::unexpected(r.error());
  return JsonValue{{"tag", tag}};
}

// ---- styles and generated lists

CommandResult references_citation_style(Session& s, const JsonValue& args) {
  const JsonValue& given = arg(args, "style");
  // An absent style, or one that isn't a string, means APA. An empty string is not a default: it
  // gets the error that lists the choices.
  const std::string name = given.is_string() ? given.get<std::string>() : std::string("APA");
  const CitationStyle* style = name.empty() ? nullptr : find_citation_style(name);
  if (!style) return std::unexpected(SessionError::bad_params(citation_style_choices_message()));
  // Stores the style's display name, not the caller's spelling, both in the session and in the
  // document's settings. This has to come before the two refreshes, so that they work with the new
  // style.
  s.state().citation_style = std::string(style->display_name);
  s.state().document.settings.bib_style = s.state().citation_style;
  if (auto r = s.refresh_citations(); !r) return std::unexpected(r.error());
  if (auto r = s.regenerate_lists(); !r) return std::unexpected(r.error());
  return JsonValue{{"style", s.state().citation_style}};
}

CommandResult references_bibliography(Session& s, const JsonValue& args) {
  const JsonValue& title = arg(args, "title");
  // The style's own heading is used only when `title` isn't a string, so an empty title is passed
  // on as an empty heading.
  const std::string heading =
      title.is_string() ? title.get<std::string>() : std::string(citation_style_or_default(s.state().citation_style).heading);
  return insert_generated_list(s, "BIBLIOGRAPHY", heading);
}

CommandResult references_table_of_figures(Session& s, const JsonValue& args) {
  const std::string label = optional_text(args, "label").value_or("Figure");
  // The label becomes the quoted argument of the field's \c switch: "Table" gives TOC \c "Table".
  // Without a label the list is made for "Figure".
  return insert_generated_list(s, "TOC \\c \"" + label + "\"", "");
}

CommandResult references_update_lists(Session& s, const JsonValue&) {
  if (auto r = s.regenerate_lists(); !r) return std::unexpected(r.error());
  return s.selection_value();
}

// Marks an entry for the table of authorities with a TA field. The selected text stays in place:
// the field goes in at the end of the selection, and the selection is not deleted.
CommandResult references_mark_citation(Session& s, const JsonValue& args) {
  std::string entry;
  if (const auto given = optional_text(args, "entry")) entry = *given;
  else entry = std::string(trim_unicode_space(s.selection_text()));
  if (entry.empty()) return std::unexpected(SessionError::bad_params("select a citation or give `entry`"));
  std::string unquoted = entry;
  // The entry sits between quotation marks in the instruction, so one inside it would end the
  // argument early. The answer still gives the entry as it was, with its quotes.
  std::erase(unquoted, '"');
  InlineObject::Field field;
  field.instr = "TA \\l \"" + unquoted + "\"";
  CharProps hidden;
  // The mark is a note for the table and not part of the text, so it is inserted as hidden.
  hidden.hidden = true;
  if (auto r = s.state().document.insert_object(s.state().selection.ordered().second, InlineObject(std::move(field)), hidden); !r)
    return std::unexpected(SessionError::from_edit(r.error()));
  return JsonValue{{"entry", entry}};
}

CommandResult references_table_of_authorities(Session& s, const JsonValue&) {
  return insert_generated_list(s, "TOA", "Table of Authorities");
}

}  // namespace

// Also the answer of references_note_options. `footnote` and `endnote` are worked out for the
// section at the caret, whereas the two format keys are the document's settings; the two can
// differ where a section has its own number format.
JsonValue note_options_in_effect(const Session& s) {
  const SectionProps caret = s.caret_section_props();
  return JsonValue{{"footnote", citations_note_props_json(effective_note_numbering(s.state().document, caret, false))},
                   {"endnote", citations_note_props_json(effective_note_numbering(s.state().document, caret, true))},
                   {"footnoteFormat", enum_name(s.state().document.settings.footnote_format)},
                   {"endnoteFormat", enum_name(s.state().document.settings.endnote_format)}};
}

// The first citation field in the selection decides. If its source is no longer in the list the
// answer is none, and later citations are not tried. The source is returned as a copy, so changing
// it doesn't change the document.
std::optional<Source> cited_source_at_selection(const Session& s) {
  for (const FieldRef& f : s.selected_fields()) {
    const auto cited = parse_citation_field(f.instr);
    if (!cited) continue;
    const std::vector<Source>& list = s.state().document.sources.get();
    const auto it = std::find_if(list.begin(), list.end(), [&](const Source& x) { return x.tag == cited->tag; });
    return it == list.end() ? std::nullopt : std::optional<Source>(*it);
  }
  return std::nullopt;
}

void register_citation_commands(std::vector<CommandSpec>& out) {
  constexpr std::string_view kCitations = "References › Citations & Bibliography";
  constexpr std::string_view kCaptions = "References › Captions";
  constexpr std::string_view kAuthorities = "References › Table of Authorities";
  // The array's size has to match the number of records: one too many doesn't compile, and one too
  // few leaves an empty record that would be registered too. The cross-reference text uses the
  // delimiter ~ because it contains a closing parenthesis followed by a quotation mark, which
  // would end a plain raw string. Both "Update Table" commands share one handler, as it
  // regenerates the lists without regard to their kind.
  const std::array<CommandSpec, 12> records{{
      {"references.sources", "Manage Sources", kCitations, "",
       R"({"add"?: Source, "remove"?: tag, "import"?: path (a Word bibliography file, `b:Sources` / `Sources.xml`)} → list)",
       nullptr, references_sources, true},
      {"references.citation", "Insert Citation", kCitations, "",
       R"({"tag"?: string, "source"?: Source (added if new), "pages"?: string})", nullptr, references_citation, true},
      {"references.citationStyle", "Style", kCitations, "",
       R"({"style": "APA|Chicago|GB/T 7714|GOST (name sort)|GOST (title sort)|Harvard (Anglia)|IEEE|ISO 690 (author-date)|ISO 690 (numerical)|MLA|SIST02|Turabian" (Word's style names work too)})",
       nullptr, references_citation_style, true},
      {"references.bibliography", "Bibliography", kCitations, "", R"({"title"?: string})", nullptr,
       references_bibliography, true},
      {"references.tableOfFigures", "Insert Table of Figures", kCaptions, "", R"({"label"?: "Figure|Table|Equation"})",
       nullptr, references_table_of_figures, true},
      {"references.updateFigures", "Update Table", kCaptions, "", "{}", nullptr, references_update_lists, true},
      {"references.markCitation", "Mark Citation", kAuthorities, "Alt+Shift+I", R"({"entry"?: string})", nullptr,
       references_mark_citation, true},
      {"references.tableOfAuthorities", "Insert Table of Authorities", kAuthorities, "", "{}", nullptr,
       references_table_of_authorities, true},
      {"references.updateAuthorities", "Update Table", kAuthorities, "", "{}", nullptr, references_update_lists, true},
      {"insert.crossReference", "Cross-reference", "Insert › Links", "",
       R"~({"to": "heading|bookmark|figure|table|equation|label:<Name> (a caption label of your own)", "target": string (text / name / number), "show"?: "text|page|number|aboveBelow"} or {} to list targets)~",
       nullptr, insert_cross_reference, true},
      {"references.noteOptions", "Footnote and Endnote", "References › Footnotes", "",
       R"({"kind"?: "footnote|endnote", "pos"?: "pageBottom|beneathText" (footnotes) | "sectEnd|docEnd" (endnotes), "numFmt"?: "decimal|lowerRoman|upperRoman|lowerLetter|upperLetter|…", "numStart"?: 1-32767, "numRestart"?: "continuous|eachSect|eachPage" (each page: footnotes only), "scope"?: "document|section", "footnoteFormat"?: …, "endnoteFormat"?: …} — no settings: the options in effect at the caret)",
       nullptr, references_note_options, true},
      {"references.researcher", "Researcher", "References › Research", "", "{}", nullptr, references_researcher, false},
  }};
  // Appends to the shared list, so commands registered earlier stay in place.
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
