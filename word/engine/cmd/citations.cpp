// The citations family: sources, citations, bibliographies, tables of
// figures and authorities, cross-references and the note options.
#include <array>
#include <cmath>

#include "word/engine/command.h"
#include "word/engine/params.h"
#include "word/engine/session.h"

namespace tavix::word {

namespace {

std::string citations_quoted(std::string_view text) { return JsonValue(std::string(text)).dump(); }

std::expected<std::optional<NumFormat>, SessionError> citations_num_format(const JsonValue& args, std::string_view key) {
  const JsonValue& v = arg(args, key);
  if (!v.is_string()) return std::nullopt;
  const std::string name = v.get<std::string>();
  if (const auto f = enum_from_name<NumFormat>(name)) return f;
  return std::unexpected(SessionError::bad_params("unknown number format " + citations_quoted(name)));
}

JsonValue citations_note_props_json(const NoteNumbering& n) {
  return JsonValue{{"pos", enum_name(n.pos)},
                   {"numFmt", enum_name(n.num_fmt)},
                   {"numStart", n.start},
                   {"numRestart", enum_name(n.restart)}};
}

CommandResult references_note_options(Session& s, const JsonValue& args) {
  auto footnote_format = citations_num_format(args, "footnoteFormat");
  if (!footnote_format) return std::unexpected(footnote_format.error());
  auto endnote_format = citations_num_format(args, "endnoteFormat");
  if (!endnote_format) return std::unexpected(endnote_format.error());
  bool endnotes = false;
  if (const JsonValue& k = arg(args, "kind"); k.is_string()) {
    const std::string kind = k.get<std::string>();
    if (kind == "endnote") endnotes = true;
    else if (kind != "footnote")
      return std::unexpected(
          SessionError::bad_params("unknown `kind` " + citations_quoted(kind) + "; use footnote or endnote"));
  }
  std::optional<NotePos> pos;
  if (const JsonValue& p = arg(args, "pos"); p.is_string()) {
    const std::string name = p.get<std::string>();
    pos = enum_from_name<NotePos>(name);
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
    if (endnotes && *restart == NoteRestart::EachPage)
      return std::unexpected(SessionError::bad_params("endnotes can't start again on each page"));
  }
  auto num_fmt = citations_num_format(args, "numFmt");
  if (!num_fmt) return std::unexpected(num_fmt.error());
  std::optional<std::uint32_t> start;
  if (const JsonValue& n = arg(args, "numStart"); n.is_number()) {
    const float f = n.get<float>();
    if (std::isfinite(f)) start = static_cast<std::uint32_t>(std::clamp(std::round(f), 1.0f, 32767.0f));
  }
  bool section_scope = false;
  if (const JsonValue& sc = arg(args, "scope"); sc.is_string()) {
    const std::string scope = sc.get<std::string>();
    if (scope == "section") section_scope = true;
    else if (scope != "document")
      return std::unexpected(
          SessionError::bad_params("unknown `scope` " + citations_quoted(scope) + "; use document or section"));
  }

  if (pos || *num_fmt || start || restart) {
    Settings& settings = s.document.settings;
    const auto set_fields = [&](NoteProps& target) {
      if (pos) target.pos = pos;
      if (*num_fmt) target.num_fmt = *num_fmt;
      if (start) target.num_start = start;
      if (restart) target.num_restart = restart;
    };
    if (section_scope) {
      for (const std::uint32_t key : s.selected_section_keys()) {
        SectionProps& props = s.document.section_props_at(key);
        set_fields(endnotes ? props.endnote_pr : props.footnote_pr);
      }
    } else {
      if (*num_fmt) (endnotes ? settings.endnote_format : settings.footnote_format) = **num_fmt;
      NoteProps& doc_pr = endnotes ? settings.endnote_pr : settings.footnote_pr;
      if (pos) doc_pr.pos = pos;
      if (start) doc_pr.num_start = start;
      if (restart) doc_pr.num_restart = restart;
      for (const SectionBreak& b : s.document.section_breaks()) {
        SectionProps& props = s.document.section_props_at(b.last_block);
        NoteProps& o = endnotes ? props.endnote_pr : props.footnote_pr;
        if (pos) o.pos.reset();
        if (*num_fmt) o.num_fmt.reset();
        if (start) o.num_start.reset();
        if (restart) o.num_restart.reset();
      }
    }
  }
  if (*footnote_format) s.document.settings.footnote_format = **footnote_format;
  if (*endnote_format) s.document.settings.endnote_format = **endnote_format;
  const SectionProps caret = s.caret_section_props();
  return JsonValue{{"footnote", citations_note_props_json(effective_note_numbering(s.document, caret, false))},
                   {"endnote", citations_note_props_json(effective_note_numbering(s.document, caret, true))},
                   {"footnoteFormat", enum_name(s.document.settings.footnote_format)},
                   {"endnoteFormat", enum_name(s.document.settings.endnote_format)}};
}

}  // namespace

void register_citation_commands(std::vector<CommandSpec>& out) {
  const std::array<CommandSpec, 1> records{{
      {"references.noteOptions", "Footnote and Endnote", "References › Footnotes", "",
       R"({"kind"?: "footnote|endnote", "pos"?: "pageBottom|beneathText" (footnotes) | "sectEnd|docEnd" (endnotes), "numFmt"?: "decimal|lowerRoman|upperRoman|lowerLetter|upperLetter|…", "numStart"?: 1-32767, "numRestart"?: "continuous|eachSect|eachPage" (each page: footnotes only), "scope"?: "document|section", "footnoteFormat"?: …, "endnoteFormat"?: …} — no settings: the options in effect at the caret)",
       nullptr, references_note_options, true},
  }};
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
