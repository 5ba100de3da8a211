// Select Text with Similar Formatting: the session has one contiguous
// selection, so it spans from the first run whose direct formatting equals
// the formatting at the selection's start to the end of the last such run
// in the story, and the command reports how many runs matched. The
// comparison is on the run records themselves (character style and
// revision marks included), not on the formatting styles resolve to.
#include "word/engine/detail/tools_commands.h"

namespace tavix::word::tools_cmd {

namespace {

CharProps reference_format(const Document& doc, const Pos& start) {
  const Paragraph* p = doc.paragraph_at(start);
  if (!p) return CharProps{};
  std::uint64_t end = 0;
  for (const Run& run : p->runs) {
    end += run.len;
    if (end > start.off) return *run.props;
  }
  return *p->mark;
}

}  // namespace

CommandResult select_similar(Session& s, const JsonValue&) {
  const Pos start = s.state().selection.ordered().first;
  const CharProps reference = reference_format(s.state().document, start);
  std::optional<Pos> anchor, focus;
  std::uint32_t count = 0;
  for (const IndexPath& path : s.state().document.paragraph_paths(start.story)) {
    const Paragraph* p = s.state().document.paragraph_at_path(start.story, path);
    if (!p) continue;
    std::uint64_t at = 0;
    for (const Run& run : p->runs) {
      const std::uint64_t run_start = at;
      at += run.len;
      if (!(*run.props == reference)) continue;
      if (!anchor) anchor = Pos{start.story, path, run_start};
      focus = Pos{start.story, path, at};
      if (count < UINT32_MAX) ++count;
    }
  }
  if (anchor) s.state().selection = Selection{*anchor, *focus};
  return JsonValue{{"runs", count}};
}

}  // namespace tavix::word::tools_cmd
