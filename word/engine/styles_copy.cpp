// Copying styles from another document: the styles that come along with the
// requested ones (linked partners, bases the document lacks by name), how
// each is added, replaces a style of the same name or is skipped, how the
// copies' references are pointed at the document's styles, and the list
// definitions of numbered styles copied under fresh ids.
#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "common/text/ascii.h"
#include "word/engine/styles.h"

namespace tavix::word {

namespace {

const Style* copy_find_by_name(const StyleSheet& sheet, std::string_view name) {
  for (const Style& st : sheet.styles)
    if (ascii::iequal(st.name, name)) return &st;
  return nullptr;
}

constexpr std::size_t kMaxGatheredStyles = 10000;

}  // namespace

JsonValue StyleCopyResult::to_json() const {
  return JsonValue{{"added", added}, {"replaced", replaced}, {"skipped", skipped}};
}

// Works in three passes: gather the ids to take, place a copy of each in the document, then
// rewrite the copies' references. The last pass waits for all placements, since a style may refer
// to one that stands later in the source and whose final id isn't known before.
StyleCopyResult copy_styles_from(Document& doc, const Document& source, const std::vector<std::string>& ids) {
  const StyleSheet& from = *source.styles;
  // Gathering.
  std::vector<std::string> stack(ids.begin(), ids.end());
  std::set<std::string> visited;
  std::set<std::string> gathered;
  while (!stack.empty()) {
    if (gathered.size() >= kMaxGatheredStyles) break;
    std::string id = std::move(stack.back());
    stack.pop_back();
    // An id is marked before the lookup, so two partners that link to each other, or a ring of
    // bases, end the walk.
    if (!visited.insert(id).second) continue;
    const Style* st = from.get(id);
    if (!st) continue;
    gathered.insert(id);
    if (st->linked) {
      if (const Style* partner = from.get(*st->linked); partner && partner->linked && *partner->linked == st->id) {
        stack.push_back(partner->id);
      }
    }
    if (st->based_on) {
      // A base the document already has by name isn't pulled in, or it would overwrite the
      // document's own style; resolve() below points the copy at that one.
      if (const Style* base = from.get(*st->based_on); base && !copy_find_by_name(*doc.styles, base->name)) {
        stack.push_back(base->id);
      }
    }
  }

  // Placing.
  StyleCopyResult result;
  std::map<std::string, std::string> target_of;
  std::vector<std::pair<std::string, std::string>> placed;
  for (const Style& st : from.styles) {
    if (!gathered.contains(st.id) || target_of.contains(st.id)) continue;
    StyleSheet& sheet = doc.styles.mut();
    std::string target;
    if (const Style* d = copy_find_by_name(sheet, st.name)) {
      if (d->kind != st.kind) {
        result.skipped.push_back(st.name);
        continue;
      }
      result.replaced.push_back(st.name);
      target = d->id;
    } else {
      result.added.push_back(st.name);
      // The name is new, but its id may belong to a style of another name; then a fresh id is made
      // so that style survives.
      target = sheet.get(st.id) ? sheet.unique_style_id(st.name) : st.id;
    }
    Style copy = st;
    copy.id = target;
    if (const Style* existing = sheet.get(target); existing && existing->builtin) copy.builtin = true;
    sheet.insert_or_replace(std::move(copy));
    target_of[st.id] = target;
    placed.emplace_back(st.id, target);
  }

  // Relinking.
  auto resolve = [&](const std::string& ref) -> std::optional<std::string> {
    // A copied style wins; otherwise the reference is matched through the source style's name,
    // since the same id may mean another style in the document.
    if (auto it = target_of.find(ref); it != target_of.end()) return it->second;
    if (const Style* src = from.get(ref)) {
      if (const Style* d = copy_find_by_name(*doc.styles, src->name)) return d->id;
    }
    return std::nullopt;
  };
  std::map<std::uint32_t, std::uint32_t> list_of;
  for (const auto& [source_id, target] : placed) {
    const Style& s = *from.get(source_id);
    std::optional<std::string> based_on, next, linked;
    if (s.based_on) {
      based_on = resolve(*s.based_on);
      // Two source names that differ only in case land on one target, so a base could resolve to
      // the style itself; the reset prevents that loop.
      if (based_on == target) based_on.reset();
    }
    if (s.next) next = resolve(*s.next);
    if (s.linked) {
      // A link is kept only to a copied partner, not to a document style that happens to share the
      // name.
      if (auto it = target_of.find(*s.linked); it != target_of.end()) linked = it->second;
    }
    std::optional<NumRef> numbering;
    if (s.para.numbering) {
      const NumRef ref = *s.para.numbering;
      if (ref.num == 0) {
        numbering = ref;
      } else if (auto it = list_of.find(ref.num); it != list_of.end()) {
        numbering = NumRef{it->second, ref.level};
      } else {
        const Num* num = source.numbering->num(ref.num);
        const AbstractNum* abstract = num ? source.numbering->abstract_for(ref.num) : nullptr;
        const Numbering& have = *doc.numbering;
        std::uint32_t max_abstract = 0, max_num = 0;
        bool any_abstract = false;
        for (const AbstractNum& a : have.abstracts) {
          max_abstract = std::max(max_abstract, a.id);
          any_abstract = true;
        }
        for (const Num& n : have.nums) max_num = std::max(max_num, n.id);
        constexpr std::uint32_t kTop = std::numeric_limits<std::uint32_t>::max();
        // New ids are one above the highest in use: abstracts 0 and 4 with nums 1 and 6 give
        // abstract 5 and num 7. Without room above the maximum the id would wrap to 0, so the list
        // isn't copied and the style loses its numbering.
        const bool room = (!any_abstract || max_abstract < kTop) && max_num < kTop;
        if (num && abstract && room) {
          AbstractNum fresh;
          fresh.id = any_abstract ? max_abstract + 1 : 0;
          fresh.name = abstract->name;
          fresh.levels = abstract->levels;
          for (Level& level : fresh.levels) {
            if (!level.style) continue;
            // Level styles hold source ids too: take the copy's id, keep an id the document knows,
            // else clear it.
            if (auto it = target_of.find(*level.style); it != target_of.end()) level.style = it->second;
            else if (!doc.styles->get(*level.style)) level.style.reset();
          }
          Num fresh_num;
          fresh_num.id = max_num + 1;
          fresh_num.abstract_id = fresh.id;
          fresh_num.start_overrides = num->start_overrides;
          fresh_num.level_overrides = num->level_overrides;
          Numbering& lists = doc.numbering.mut();
          lists.abstracts.push_back(std::move(fresh));
          lists.nums.push_back(fresh_num);
          list_of[ref.num] = fresh_num.id;
          numbering = NumRef{fresh_num.id, ref.level};
        }
      }
    }
    // All four fields are written even when empty, so no source id stays behind in the copy.
    Style* t = doc.styles.mut().get_mut(target);
    t->based_on = std::move(based_on);
    t->next = std::move(next);
    t->linked = std::move(linked);
    t->para.numbering = numbering;
  }
  return result;
}

// The defaults are replaced outright, then every style id goes through the copy above, so
// same-named styles are replaced and those of another kind skipped.
StyleCopyResult apply_template_styles(Document& doc, const Document& tmpl) {
  StyleSheet& sheet = doc.styles.mut();
  sheet.default_chr = tmpl.styles->default_chr;
  sheet.default_para = tmpl.styles->default_para;
  std::vector<std::string> ids;
  ids.reserve(tmpl.styles->styles.size());
  for (const Style& st : tmpl.styles->styles) ids.push_back(st.id);
  return copy_styles_from(doc, tmpl, ids);
}

}  // namespace tavix::word
