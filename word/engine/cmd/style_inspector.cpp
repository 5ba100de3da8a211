// The style inspector: where the formatting at the selection comes from
// (the paragraph and character styles in force and the direct properties
// that change what they give), and clearing one formatting level.
#include <array>

#include "word/engine/char_format.h"
#include "word/engine/command.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/json/doc_json_records.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

// Keys of the serialized record that the report does not list as direct formatting. The style has
// its own entry in the report. A key added to the serialized properties will be listed unless it
// is named here or in the character list below.
constexpr std::array<std::string_view, 4> kInspectorParaSkip{"style", "numbering", "numChange", "fmtChange"};
constexpr std::array<std::string_view, 8> kInspectorCharSkip{"style", "lang", "link", "ins",
                                                             "del",   "rtl",  "noProof", "fmtChange"};

template <std::size_t N>
bool inspector_skips(const std::array<std::string_view, N>& keys, std::string_view key) {
  for (std::string_view k : keys)
    if (k == key) return true;
  return false;
}

// A style id the sheet does not know is shown as its own name, so the report still has something
// to display.
JsonValue inspector_style_name(const StyleSheet& sheet, const std::string& id) {
  const Style* st = sheet.get(id);
  return st ? JsonValue(st->name) : JsonValue(id);
}

// The direct properties (one entry each, in key order) whose effect differs
// from what the styles alone give.
template <class Props, class Resolve, std::size_t N>
JsonValue inspector_direct(const JsonValue& own, const std::array<std::string_view, N>& skip, Resolve resolve) {
  // Resolving an empty record gives what the styles alone produce, because `resolve` puts the
  // style in itself. A resolver that did not would make the baseline ignore the style.
  const auto baseline = resolve(Props{});
  JsonValue out = JsonValue::array();
  for (auto it = own.begin(); it != own.end(); ++it) {
    if (inspector_skips(skip, it.key()) || it.value().is_null()) continue;
    // Each property is tried alone, in a record holding nothing else, so one property can't hide
    // the effect of another. A value that can't be read back as such a record is left out of the
    // list.
    auto one = record_from_json_value<Props>(JsonValue{{it.key(), it.value()}});
    if (!one) continue;
    // A direct property that repeats what the style gives is dropped: a direct size of 12 over a
    // style that gives 12 is not listed, while 14 is.
    if (resolve(*one) == baseline) continue;
    out.push_back(JsonValue{{"prop", it.key()}, {"value", it.value()}});
  }
  return out;
}

JsonValue style_inspector_report(const Session& s) {
  const auto [start, end] = s.state().selection.ordered();
  const StyleSheet& sheet = *s.state().document.styles;
  const Paragraph* p = s.state().document.paragraph_at(start);
  // When no paragraph is found at the start of the selection, empty properties stand in, and the
  // report then shows the Normal style with nothing direct.
  const ParaProps para_props = p ? *p->props : ParaProps{};
  const std::string para_style = para_props.style.value_or("Normal");
  const JsonValue para_direct = inspector_direct<ParaProps>(
      serialize_para_props_value(para_props), kInspectorParaSkip, [&](ParaProps one) {
        // `one` is the callback's own copy, so the style can be set on it freely. It must be set
        // for the baseline and for each single property alike, or the two would not be comparable.
        one.style = para_style;
        return sheet.resolved_para_props_wrapper(one);
      });

  CharProps chr;
  // A selection that begins at the very end of its paragraph has no selected character there, so
  // it is treated like a caret. Otherwise a start offset of 3 asks for position 4, the far side of
  // the first selected character.
  if (!s.state().selection.collapsed() && p && start.off < p->text.size()) {
    // The first selected character's (the run that holds it).
    chr = p->char_props_at(static_cast<std::size_t>(start.off) + 1);
  } else {
    chr = s.caret_char_props();
  }
  const std::optional<std::string> char_style = chr.style;
  // Character formatting is resolved on top of the paragraph style, so a direct property that only
  // repeats the paragraph style's value is not listed either.
  const std::optional<std::string> in_para = para_style;
  const JsonValue char_direct =
      inspector_direct<CharProps>(serialize_char_props_value(chr), kInspectorCharSkip, [&](CharProps one) {
        one.style = char_style;
        return sheet.resolved_char_props_wrapper(in_para, one);
      });
  // Without a character style both of its fields are null, whereas the paragraph always has a
  // style because of the Normal fallback.
  return JsonValue{
      {"character",
       {{"style", char_style ? JsonValue(*char_style) : JsonValue(nullptr)},
        {"styleName", char_style ? inspector_style_name(sheet, *char_style) : JsonValue(nullptr)},
        {"direct", char_direct}}},
      {"paragraph",
       {{"style", para_style}, {"styleName", inspector_style_name(sheet, para_style)}, {"direct", para_direct}}},
  };
}

// Sets or flips the pane flag and returns the report either way, with the new state under `pane`,
// so hiding the pane also yields a report.
Result styles_inspector(Session& s, const JsonValue& args) {
  if (auto v = arg_bool(args, "value")) s.state().view.style_inspector = *v;
  else s.state().view.style_inspector = !s.state().view.style_inspector;
  JsonValue report = style_inspector_report(s);
  report["pane"] = s.state().view.style_inspector;
  return report;
}

Result styles_inspect(Session& s, const JsonValue&) { return style_inspector_report(s); }

// Applies one change to every paragraph the selection touches, taking the story from the
// selection's start. The character levels don't come through here but go to `apply_char_format`.
std::expected<void, SessionError> inspector_change_paragraphs(Session& s, const ParaChange& change) {
  const auto [start, end] = s.state().selection.ordered();
  for (const IndexPath& path : s.state().document.paragraphs_in_range(start, end)) {
    auto p = s.state().document.paragraph_at_or_err(start.story, path);
    if (!p) return std::unexpected(SessionError::from_edit(p.error()));
    change((*p)->props.mut());
    (*p)->renew_rev();
  }
  return {};
}

Result styles_inspector_clear(Session& s, const JsonValue& args) {
  auto level = required_text(args, "level");
  if (!level) return std::unexpected(level.error());
  if (*level == "paragraphStyle" || *level == "paragraphFormatting") {
    // Both paragraph levels share one walk over the paragraphs, and this flag decides inside the
    // closure which half is cleared.
    const bool style_only = *level == "paragraphStyle";
    auto r = inspector_change_paragraphs(s, [style_only](ParaProps& p) {
      if (style_only) {
        p.style.reset();
        return;
      }
      // Builds a fresh record and carries over just the style and numbering. A property added to
      // ParaProps later is therefore cleared by default and must be copied here if it should
      // survive.
      ParaProps kept;
      kept.style = std::move(p.style);
      kept.numbering = p.numbering;
      p = std::move(kept);
    });
    if (!r) return std::unexpected(r.error());
    return s.selection_value();
  }
  if (*level == "characterStyle") return apply_char_format(s, [](CharProps& c) { c.style.reset(); });
  if (*level == "characterFormatting") {
    return apply_char_format(s, [](CharProps& c) {
      // The same approach for characters: the fields copied below survive and everything else
      // returns to its default. The style stays because it is a level of its own, cleared by
      // `characterStyle`.
      CharProps kept;
      kept.style = std::move(c.style);
      kept.lang = std::move(c.lang);
      kept.link = std::move(c.link);
      kept.ins = c.ins;
      kept.del = c.del;
      kept.no_proof = c.no_proof;
      kept.rtl = c.rtl;
      c = std::move(kept);
    });
  }
  return std::unexpected(SessionError::bad_params(
      "unknown level `" + *level +
      "`; expected one of paragraphStyle, paragraphFormatting, characterStyle, characterFormatting"));
}

}  // namespace

// Only the clearing command has true as its last field, since the other two report on the
// selection or change nothing but the pane flag.
void register_style_inspector_commands(std::vector<CommandSpec>& out) {
  const std::array<CommandSpec, 3> records{{
      {"styles.inspector", "Style Inspector", "Home › Styles", "Shift+F1", R"({"value"?: bool (show/hide the pane)})",
       nullptr, styles_inspector, false},
      {"styles.inspect", "Inspect Styles at Selection", "Home › Styles › Style Inspector", "", "{}", nullptr,
       styles_inspect, false},
      {"styles.inspectorClear", "Clear Formatting Level", "Home › Styles › Style Inspector", "",
       R"({"level": "paragraphStyle|paragraphFormatting|characterStyle|characterFormatting"})", nullptr,
       styles_inspector_clear, true},
  }};
  out.insert(out.end(), records.begin(), records.end());
}

}  // namespace tavix::word
