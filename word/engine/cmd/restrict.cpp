// The review.restrict family: starts, changes and stops the protection of
// the document, sets the formatting limits and the locked styles, and adds
// or removes the exceptions (regions editable by everyone). The dispatcher
// enforces what it sets (word/engine/protection.cpp).
#include "word/docx/protection.h"
#include "word/engine/command.h"
#include "word/engine/detail/protection.h"
#include "word/engine/params.h"

namespace tavix::word {

namespace {

// Caps the names taken from `lockedStyles`, because each style may be compared with each name.
constexpr std::size_t kMaxLockedStyles = 10000;
constexpr std::uint32_t kProtectSpinCount = 100000;

// Quotes text for an error message as a JSON string, so a"b comes out as "a\"b". The replace
// handler matters for malformed UTF-8, on which a default dump would throw.
std::string restrict_quoted(std::string_view text) {
  return JsonValue(std::string(text)).dump(-1, ' ', false, JsonValue::error_handler_t::replace);
}

// `protection` is null when nothing is enforced, but "none" when only the formatting limits are.
// `password` tells just whether a hash is stored. Regions that don't belong to the current user
// are left out, so `exceptions` can be lower than the number of ranges in the document.
JsonValue protection_state(const Session& s) {
  const Settings& settings = s.state().document.settings;
  JsonValue locked = JsonValue::array();
  for (const Style& st : s.state().document.styles->styles) {
    if (st.locked) locked.push_back(st.id);
  }
  JsonValue regions = JsonValue::array();
  std::uint64_t exceptions = 0;
  for (const PermissionRange& r : s.state().document.permission_ranges()) {
    if (!region_belongs_to(r, s.user_name())) continue;
    ++exceptions;
    regions.push_back(JsonValue{{"start", pos_to_json(r.start)}, {"end", pos_to_json(r.end)}});
  }
  return JsonValue{
      {"protection", settings.protection ? JsonValue(*settings.protection) : JsonValue(nullptr)},
      {"formatting", settings.protect_formatting},
      {"password", !settings.protect_hash.empty()},
      {"lockedStyles", std::move(locked)},
      {"exceptions", exceptions},
      {"regions", std::move(regions)},
      {"formFields", s.state().document.editable_control_count()},
  };
}

// Checks the password only while `protection` is set, and both refusals return before any setting
// is touched. A document protected without a password passes as NotProtected.
CommandResult stop_protection(Session& s, std::string_view password) {
  Settings& settings = s.state().document.settings;
  if (settings.protection) {
    switch (verify_protection_password(settings.protect_hash, password)) {
      case ProtectionCheck::Incorrect:
        return std::unexpected(SessionError::bad_params(password.empty() ? "type the document's password to stop protection"
                                                                         : "the password is incorrect"));
      case ProtectionCheck::Unsupported:
        return std::unexpected(SessionError::not_available("This password type isn't supported"));
      case ProtectionCheck::NotProtected:
      case ProtectionCheck::Correct: break;
    }
  }
  // The optional is emptied, not set to "none": review_restrict treats any value in it as
  // protected and would go on refusing changes to exceptions and locked styles.
  settings.protection.reset();
  settings.protect_formatting = false;
  settings.protect_hash.clear();
  return protection_state(s);
}

// Works in two passes: it gathers the ids of the ranges concerned, then deletes the markers
// carrying those ids in all stories. That way a range's start and end both go, even when they lie
// in different paragraphs or outside the selection.
std::expected<void, SessionError> remove_exceptions(Session& s, bool all) {
  std::set<std::uint32_t> ids;
  const auto [start, end] = s.state().selection.ordered();
  for (const PermissionRange& r : s.state().document.permission_ranges()) {
    // Both comparisons include equality, so touching is enough: a range 5–10 is removed by a
    // selection 10–12 or by a bare caret at 10.
    if (all || (r.start.story == start.story && compare_pos(r.start, end) <= 0 && compare_pos(start, r.end) <= 0)) {
      ids.insert(r.id);
    }
  }
  if (ids.empty()) return {};
  for (StoryRef story : s.state().document.story_list()) {
    for (const IndexPath& path : s.state().document.paragraph_paths(story)) {
      const Paragraph* seen = s.state().document.paragraph_at_path(story, path);
      if (!seen || seen->objects.empty()) continue;
      std::vector<std::size_t> doomed;
      const std::vector<std::size_t> offsets = seen->object_offsets();
      for (std::size_t n = 0; n < offsets.size() && n < seen->objects.size(); ++n) {
        const InlineObject& o = seen->objects[n];
        const auto* ps = o.as<InlineObject::PermStart>();
        const auto* pe = o.as<InlineObject::PermEnd>();
        if ((ps && ids.contains(ps->id)) || (pe && ids.contains(pe->id))) doomed.push_back(offsets[n]);
      }
      // Paragraphs without a doomed marker are left before the editable access, so they keep their
      // revision. From here on only the collected offsets are used, not `seen`, which was read
      // before the edit.
      if (doomed.empty()) continue;
      auto p = s.state().document.paragraph_at_or_err(story, path);
      if (!p) return std::unexpected(SessionError::from_edit(p.error()));
      // Deletes from the back, because each removal shifts what follows by 3. With markers at 4
      // and 20, removing 4 first would move the other to 17.
      for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        if (auto ok = (*p)->delete_range(*it, *it + 3); !ok) return std::unexpected(SessionError::from_edit(ok.error()));
      }
      (*p)->renew_rev();
    }
  }
  // The deletions move text while the selection isn't adjusted here, so the session is revalidated
  // once, after the whole sweep.
  s.revalidate();
  return {};
}

// Wraps the selection in a pair of permission markers sharing one id, then selects the text
// between them again. An empty selection, or one across two stories, is refused before anything is
// inserted.
CommandResult add_exception(Session& s) {
  const auto [start, end] = s.state().selection.ordered();
  if (!(start.story == end.story) || start == end) {
    return std::unexpected(SessionError::bad_params("select the text that stays editable"));
  }
  std::uint32_t id = 0;
  const std::vector<PermissionRange> regions = s.state().document.permission_ranges();
  if (!regions.empty()) {
    // Takes the id after the largest in use, so ids 0 and 4 give 5. The test for the maximum keeps
    // the addition from wrapping round to 0.
    std::uint32_t largest = 0;
    for (const PermissionRange& r : regions) largest = std::max(largest, r.id);
    id = largest == UINT32_MAX ? largest : largest + 1;
  }
  const auto props_at = [&](const Pos& pos) {
    const Paragraph* p = s.state().document.paragraph_at(pos);
    return p ? p->char_props_at(static_cast<std::size_t>(pos.off)) : CharProps{};
  };
  // The end marker goes in first: inserting at `start` first would shift `end` when both are in
  // one paragraph.
  if (auto ok = s.state().document.insert_object(end, InlineObject(InlineObject::PermEnd{id}), props_at(end)); !ok) {
    return std::unexpected(SessionError::from_edit(ok.error()));
  }
  InlineObject::PermStart marker{id, std::string("everyone"), std::string()};
  if (auto ok = s.state().document.insert_object(start, InlineObject(std::move(marker)), props_at(start)); !ok) {
    return std::unexpected(SessionError::from_edit(ok.error()));
  }
  Pos anchor = start;
  anchor.off += 3;
  Pos focus = end;
  // The start marker pushes the end along only within the same paragraph. A selection 5–9 there
  // becomes 8–12, between the markers; across paragraphs the focus offset stays as it was.
  if (end.path == start.path) focus.off += 3;
  s.state().selection = Selection{anchor, focus};
  return protection_state(s);
}

// The order of the steps decides which arguments count. `exception` ends the call, so whatever
// comes with it is ignored. `lockedStyles` doesn't end it, so one call can set the list and start
// enforcing it.
CommandResult review_restrict(Session& s, const JsonValue& args) {
  Settings& settings = s.state().document.settings;
  // 1
  if (const std::optional<std::string> exception = optional_text(args, "exception")) {
    if (settings.protection) {
      return std::unexpected(SessionError::not_available("stop protection before changing the exceptions"));
    }
    if (*exception == "add") return add_exception(s);
    if (*exception == "remove" || *exception == "removeAll") {
      if (auto ok = remove_exceptions(s, *exception == "removeAll"); !ok) return std::unexpected(ok.error());
      return protection_state(s);
    }
    return std::unexpected(SessionError::bad_params(R"(`exception` is "add", "remove" or "removeAll")"));
  }
  // 2
  const JsonValue& locked = arg(args, "lockedStyles");
  if (!locked.is_null()) {
    if (!locked.is_array()) {
      return std::unexpected(SessionError::bad_params("`lockedStyles` is a list of style ids or names"));
    }
    if (settings.protection) {
      return std::unexpected(SessionError::not_available("stop protection before changing the formatting restrictions"));
    }
    std::vector<std::string> names;
    for (const JsonValue& v : locked) {
      if (names.size() >= kMaxLockedStyles) break;
      if (v.is_string()) names.push_back(v.get<std::string>());
    }
    // The list replaces the earlier locks instead of adding to them, so an empty list unlocks
    // every style. A name that matches no style is ignored.
    for (Style& st : s.state().document.styles.mut().styles) {
      st.locked = false;
      for (const std::string& n : names) {
        if (st.id == n || ascii_names_equal(st.name, n)) {
          st.locked = true;
          break;
        }
      }
    }
  }
  // 3, 4
  const std::optional<std::string> mode = optional_text(args, "mode");
  if (mode && *mode != "none" && *mode != "readOnly" && *mode != "comments" && *mode != "trackedChanges" &&
      *mode != "forms") {
    return std::unexpected(SessionError::bad_params("unknown `mode` " + restrict_quoted(*mode) +
                                                    ": none, readOnly, comments, trackedChanges or forms"));
  }
  const std::optional<bool> formatting = arg_bool(args, "formatting");
  const std::string password = optional_text(args, "password").value_or("");
  // 5 - 9
  if (arg_true(args, "stop")) return stop_protection(s, password);
  if (!mode && !formatting) return protection_state(s);
  // "none" together with `formatting` true isn't a stop: it goes on to enforce the formatting
  // limits alone. A missing `formatting` also compares unequal to true, so a plain "none" stops.
  if (mode && *mode == "none" && formatting != true) return stop_protection(s, password);
  // Without this, the assignments at the end would replace the stored hash without the old
  // password having been checked.
  if (settings.protection && !settings.protect_hash.empty()) {
    return std::unexpected(
        SessionError::not_available("the document is protected with a password: stop protection first"));
  }
  // The empty password is enough, since a protected document with a hash was already turned away
  // above.
  if (!mode && formatting == false) return stop_protection(s, "");
  // 10
  std::vector<std::pair<std::string, std::string>> hash;
  if (!password.empty()) {
    auto made = make_protection_hash(password, kProtectSpinCount);
    if (!made) return std::unexpected(SessionError::bad_params(made.error().text()));
    hash = std::move(*made);
  }
  // The call describes the whole new state. A missing `mode` is stored as "none", which still
  // counts as protected, and a missing `formatting` turns the limits off: {"mode": "comments"}
  // alone drops them.
  settings.protection = mode.value_or("none");
  settings.protect_formatting = formatting.value_or(false);
  settings.protect_hash = std::move(hash);
  // Goes one way: stop_protection doesn't switch tracking off again.
  if (*settings.protection == "trackedChanges") settings.track_changes = true;
  return protection_state(s);
}

}  // namespace

// One record serves all the branches of review_restrict, so the argument text has to be kept in
// step with them by hand, above all the mode names, which are also spelled out in its check and
// its error message.
void register_restrict_command(std::vector<CommandSpec>& out) {
  out.push_back(CommandSpec{
      "review.restrict", "Restrict Editing", "Review › Protect", "",
      R"~({"mode"?: "none|readOnly|comments|trackedChanges|forms" (start enforcing; "none" stops), "formatting"?: bool (limit formatting to unlocked styles), "lockedStyles"?: [style id or name] (the styles that can't be applied; every other style is unlocked), "password"?: string (set when enforcing; required to stop a password-protected document), "stop"?: bool, "exception"?: "add" (the selection stays editable for everyone) | "remove" (exceptions touching the selection) | "removeAll"} → state)~",
      nullptr, review_restrict, true});
}

}  // namespace tavix::word
