// The document tools of the File tab: protection (through Restrict
// Editing), the session's version history, recovery of unsaved documents,
// a new document from a template, saving as a template, the AutoSave
// switch, the compatibility check and sharing.
#include <cmath>
#include <limits>

#include "word/engine/detail/tools_commands.h"
#include "word/engine/params.h"
#include "word/formats/document_reading.h"
#include "word/formats/document_writing.h"
#include "word/json/doc_json_value.h"

namespace tavix::word::tools_cmd {

namespace {

// A version index: a whole or truncated number that is not negative; none
// for a negative number or another value.
std::optional<std::size_t> version_index(const JsonValue& v) {
  // The unsigned test comes first because an integer test can accept unsigned values too, and one
  // above the int64 range would turn negative if it were read as int64.
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    // Clamping keeps a huge index huge where size_t is narrower than 64 bits. A plain cast could
    // wrap it round to a small index that names a real version.
    return n > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                       : static_cast<std::size_t>(n);
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n < 0) return std::nullopt;
    return static_cast<std::size_t>(n);
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // NaN and the infinities are ruled out before the cast, since converting them to an integer is
    // undefined. -0.5 is refused here as negative, while 2.9 passes and becomes 2.
    if (!std::isfinite(d) || d < 0) return std::nullopt;
    // The maximum of a 64-bit size_t has no exact double and rounds up to 2^64, so the test must
    // be >= to keep that value itself away from the cast below.
    if (d >= static_cast<double>(std::numeric_limits<std::size_t>::max())) return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(d);
  }
  return std::nullopt;
}

// Lists index, label and date but not the stored documents. The index is the position in the
// vector, the same number that "restore" takes, so it goes stale once the oldest version is
// dropped.
JsonValue version_listing(const Session& s) {
  JsonValue out = JsonValue::array();
  for (std::size_t i = 0; i < s.state().versions.size(); ++i) {
    out.push_back(JsonValue{{"index", i}, {"label", s.state().versions[i].label}, {"date", s.state().versions[i].date}});
  }
  return out;
}

constexpr std::string_view kNoRecoveryHost = "local recovery requires the desktop host";

// An explicit null counts as absent, but false counts as present. So {"refresh": false} is a
// refresh request and is refused later for its value, while {"refresh": null} is a plain status
// query.
bool present(const JsonValue& args, std::string_view key) { return !arg(args, key).is_null(); }

}  // namespace

// Holds no protection logic of its own: the mode, "readOnly" when none is given, is passed to
// review.restrict, and that command's result or error is returned unchanged.
CommandResult file_protect(Session& s, const JsonValue& args) {
  const std::string mode = optional_text(args, "mode").value_or("readOnly");
  return s.execute("review.restrict", JsonValue{{"mode", mode}});
}

// Saves, restores or just lists, depending on the arguments. With both "save" and "restore" the
// save runs first, so the restore index is applied to the list that already holds the new version.
// The listing is returned in each successful case.
CommandResult file_versions(Session& s, const JsonValue& args) {
  if (auto label = optional_text(args, "save")) {
    s.state().versions.push_back(DocumentVersion{*label, now_utc_iso8601(), s.state().document});
    // Dropping the oldest entry shifts the others down by one: what was version 1 becomes version
    // 0. The size can exceed the limit by only one here, so one erase is enough.
    if (s.state().versions.size() > kMaxVersions) s.state().versions.erase(s.state().versions.begin());
  }
  // A missing, negative or non-numeric "restore" gives no index, and the call goes on to the
  // listing. An index past the end is an error, reported before the document is touched.
  if (auto index = version_index(arg(args, "restore"))) {
    if (*index >= s.state().versions.size()) return std::unexpected(SessionError::bad_params("no such version"));
    // The undo step has to be pushed while the current document is still in place. After the
    // assignment below there would be nothing left to return to.
    s.push_undo("Restore Version");
    // The version stays in the list after it is restored, so it can be restored again. The
    // counter, the modified flag and revalidate() follow because the whole document has been
    // swapped outside the usual edit commands.
    s.state().document = s.state().versions[*index].document;
    ++s.state().change_counter;
    s.state().modified = true;
    s.revalidate();
  }
  return version_listing(s);
}

// Recovery of unsaved documents, through the session's link to the
// program's recovery worker. Without a link every request is refused and the
// status is the empty, disabled one. A request only starts the work: the
// status right after it shows the link busy.
CommandResult file_recover(Session& s, const JsonValue& args) {
  // The argument checks run before anything is sent to the worker, so a refused call starts no
  // work. Restore together with discard is rejected first, even when there is no link. Refresh may
  // accompany either one, but is then ignored, because the branches below run one request at most.
  const bool restore = present(args, "restore");
  const bool discard = present(args, "discard");
  const bool refresh = present(args, "refresh");
  if (restore && discard) return std::unexpected(SessionError::bad_params("choose restore or discard"));
  if ((restore || discard || refresh) && !s.state().recovery) {
    return std::unexpected(SessionError::not_available(std::string(kNoRecoveryHost)));
  }
  // Each request hands back an optional error text, and an empty optional means it was accepted.
  // Gathering it here lets the three branches share one error exit.
  std::optional<std::string> failed;
  if (restore) {
    const JsonValue& id = arg(args, "restore");
    if (!id.is_string()) return std::unexpected(SessionError::bad_params("restore must be a recovery id"));
    // Restore passes the generation as well as the change counter, while discard passes only the
    // counter. Both are read at the moment of the request, so they describe the document as it
    // stood then.
    failed = s.state().recovery->restore(id.get<std::string>(), s.state().generation, s.state().change_counter);
  } else if (discard) {
    const JsonValue& id = arg(args, "discard");
    if (!id.is_string()) return std::unexpected(SessionError::bad_params("discard must be a recovery id"));
    failed = s.state().recovery->discard(id.get<std::string>(), s.state().change_counter);
  } else if (refresh) {
    const JsonValue& value = arg(args, "refresh");
    if (!value.is_boolean() || !value.get<bool>()) return std::unexpected(SessionError::bad_params("refresh must be true"));
    failed = s.state().recovery->send(RecoveryRequest{});
  }
  if (failed) return std::unexpected(SessionError::failed(*failed));
  // Only a plain status query gets here without a link, as the other requests have already
  // returned. The fields match those of the linked answer below, so a caller can read both in the
  // same way.
  if (!s.state().recovery) {
    return JsonValue{{"enabled", false}, {"busy", false}, {"documents", JsonValue::array()}, {"error", nullptr}};
  }
  std::vector<RecoveryEntry> entries;
  entries.reserve(s.state().recovery->copies.size());
  for (const RecoveryCopy& copy : s.state().recovery->copies) entries.push_back({copy.id, copy.label, copy.detail});
  JsonValue documents = recovery_entries_value(entries);
  return JsonValue{{"enabled", s.state().recovery->enabled},
                   {"busy", s.state().recovery->busy},
                   {"documents", std::move(documents)},
                   {"error", s.state().recovery->error ? JsonValue(*s.state().recovery->error) : JsonValue()}};
}

// The file is read completely before the session changes, so a failed read leaves the open
// document as it was. Only then is the document replaced.
CommandResult file_new_from_template(Session& s, const JsonValue& args) {
  auto path = required_text(args, "path");
  if (!path) return std::unexpected(path.error());
  auto read = tavix::open_document_file(*path, std::nullopt);
  if (!read) return std::unexpected(SessionError::failed(read.error()));
  s.load_document(std::move(read->document));
  // These follow load_document so that they have the last word. The path and save password are
  // cleared, which leaves the new document with no file of its own and keeps a later save from
  // going to the template by way of the path. It is marked modified because it exists only in
  // memory.
  s.state().file_path.reset();
  s.state().replace_save_password(std::nullopt);
  s.state().modified = true;
  return s.selection_value();
}

// Writes a copy and leaves the session alone: neither file_path nor the modified flag changes, so
// the open document stays tied to its own file.
CommandResult file_save_template(Session& s, const JsonValue& args) {
  auto path = required_text(args, "path");
  if (!path) return std::unexpected(path.error());
  std::string target = *path;
  // "letter" becomes "letter.dotx", and "letter.dotx" is kept. The result returns the completed
  // name, which may differ from the one requested.
  if (!target.ends_with(".dotx")) target += ".dotx";
  // The optional must outlive the save, which reads from it by reference. When it is empty, the
  // live document is written instead.
  const std::optional<Document> without_empty = s.document_without_empty_headers();
  if (auto saved = tavix::save_document_to_path(target, without_empty ? *without_empty : s.state().document, std::nullopt,
                                                tavix::SaveOptions{});
      !saved) {
    return std::unexpected(SessionError::failed(saved.error()));
  }
  return JsonValue{{"path", target}};
}

CommandResult file_autosave(Session& s, const JsonValue& args) {
  // Without a value the switch flips from what s.autosave() reports. The answer reads that
  // function again instead of echoing the argument, so it gives the state in force.
  s.state().autosave = arg_bool(args, "value").value_or(!s.autosave());
  return JsonValue{{"value", s.autosave()}};
}

// Checks body paragraphs only, and stops at the first one that holds an opaque object. The list
// therefore has no entries or exactly one, however many such objects there are.
CommandResult file_compatibility(Session& s, const JsonValue&) {
  JsonValue issues = JsonValue::array();
  for (const IndexPath& path : s.state().document.paragraph_paths(StoryRef::body())) {
    const Paragraph* p = s.state().document.paragraph_at_path(StoryRef::body(), path);
    if (!p) continue;
    bool opaque = false;
    for (const InlineObject& object : p->objects) opaque = opaque || object.is<InlineObject::Opaque>();
    if (opaque) {
      issues.push_back("Some embedded objects from the original file are shown as text only.");
      break;
    }
  }
  return JsonValue{{"issues", std::move(issues)}};
}

// Sends nothing itself. It queues a request for the interface to open the saveAs view and returns
// a hint; the document is untouched.
CommandResult file_share(Session& s, const JsonValue&) {
  s.state().ui_requests.push_back(JsonValue{{"open", "saveAs"}});
  return JsonValue{{"hint", "Save or export a copy (PDF, Word document) to share it."}};
}

}  // namespace tavix::word::tools_cmd
