// Building blocks for Quick Parts and AutoText. Two stores: the session's
// AutoText store (name → content, for this session only, shared by both
// commands; the Spike keeps its entry there) and the document's own
// building blocks, saved with its file, each in a gallery ("docParts" for
// Quick Parts, "autoTxt" for AutoText) that only its command sees.
#include <set>
#include <utility>

#include "word/engine/detail/tools_commands.h"
#include "word/engine/params.h"
#include "word/engine/text_helpers.h"

namespace tavix::word::tools_cmd {

namespace {

// Runs one request as save, then delete, then insert, and answers with the names now available;
// the two public commands differ only in the gallery they pass. Because of that order a request
// can save the selection under a name and insert it again at once. Inserting looks in the
// session's store first, then in the document under the command's gallery, then under any gallery.
// The session's store and the document's glossary are separate, so one name may exist in both.
struct BuildingBlockArgs {
  bool in_document = false;
  std::optional<std::string> save, remove, insert;
};

BuildingBlockArgs read_args(const JsonValue& args) {
  BuildingBlockArgs a;
  // Any other value, or none, means the session's store.
  a.in_document = optional_text(args, "in") == "document";
  a.save = optional_text(args, "save");
  a.remove = optional_text(args, "delete");
  a.insert = optional_text(args, "insert");
  return a;
}

std::vector<SharedBlock> shared_blocks(const std::vector<Block>& blocks) {
  std::vector<SharedBlock> out;
  out.reserve(blocks.size());
  for (const Block& b : blocks) out.push_back(Block::into_shared(b));
  return out;
}

// Returns the index of the first match, or of the first block with that name in any gallery when
// `gallery` is empty. Callers that change the list apply the index to what mut() returns.
std::optional<std::size_t> find_record(const Document& doc, std::string_view name, std::optional<std::string_view> gallery) {
  for (std::size_t i = 0; i < doc.glossary.size(); ++i) {
    const BuildingBlock& b = doc.glossary[i];
    if (b.name == name && (!gallery || b.gallery == *gallery)) return i;
  }
  return std::nullopt;
}

// Both errors are returned before anything is stored, so a failed save leaves both stores as they
// were.
std::expected<void, SessionError> save_block(Session& s, const BuildingBlockArgs& a, const std::string& name,
                                             std::string_view gallery) {
  auto [start, end] = s.state().selection.ordered();
  if (start == end) return std::unexpected(SessionError::bad_params("select the content to save"));
  Fragment copy = s.state().document.copy_range(start, end);
  if (!a.in_document) {
    // An existing entry with this name is replaced.
    s.state().autotext[name] = std::move(copy);
    return {};
  }
  if (trim_unicode_space(name).empty()) return std::unexpected(SessionError::bad_params("a building block needs a name"));
  BlockList blocks = shared_blocks(copy.blocks);
  // Only the command's own gallery is searched. If "Sig" exists under "autoTxt" and is saved from
  // Quick Parts, a second record "Sig" is added under "docParts". A match gets new blocks but
  // keeps its category and its place in the list.
  if (auto at = find_record(s.state().document, name, gallery)) {
    s.state().document.glossary.mut()[*at].blocks = std::move(blocks);
    return {};
  }
  BuildingBlock record;
  record.name = name;
  record.gallery = std::string(gallery);
  record.category = "General";
  record.blocks = std::move(blocks);
  s.state().document.glossary.mut().push_back(std::move(record));
  return {};
}

// Removes at most one block per call. When the session's store has the name, the document's block
// of the same name stays, and a second delete removes it. An unknown name is not an error.
void delete_block(Session& s, const BuildingBlockArgs& a, const std::string& name, std::string_view gallery) {
  if (!a.in_document && s.state().autotext.erase(name) > 0) return;
  auto at = find_record(s.state().document, name, gallery);
  if (!at) at = find_record(s.state().document, name, std::nullopt);
  if (at) {
    auto& list = s.state().document.glossary.mut();
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(*at));
  }
}

std::expected<void, SessionError> insert_block(Session& s, const std::string& name, std::string_view gallery) {
  Fragment content;
  if (auto it = s.state().autotext.find(name); it != s.state().autotext.end()) {
    content = it->second;
  } else {
    // The lookup is finished before the selection is deleted, so an unknown name leaves the
    // selected text in place.
    auto at = find_record(s.state().document, name, gallery);
    if (!at) at = find_record(s.state().document, name, std::nullopt);
    if (!at) return std::unexpected(SessionError::bad_params("no Quick Part `" + name + "`"));
    // std::as_const picks read access to the glossary, and the blocks are copied out of their
    // shared holders.
    for (const SharedBlock& b : std::as_const(s.state().document.glossary)[*at].blocks) content.blocks.push_back(*b);
  }
  auto pos = s.delete_selection();
  if (!pos) return std::unexpected(pos.error());
  auto after = s.state().document.insert_fragment(*pos, content);
  if (!after) return std::unexpected(SessionError::from_edit(after.error()));
  // The range from `*pos` to `*after` is exactly the inserted content, so the marking has to
  // follow the insertion; the caret then goes behind it.
  if (auto r = mark_tracked_insertion(s, *pos, *after); !r) return std::unexpected(r.error());
  s.state().selection = Selection::collapsed_at(*after);
  return {};
}

JsonValue listing(const Session& s, std::string_view gallery) {
  JsonValue parts = JsonValue::array();
  JsonValue document = JsonValue::array();
  // Views of names owned by the two stores, neither of which changes while the listing is built.
  std::set<std::string_view> listed;
  for (const auto& [name, content] : s.state().autotext) {
    parts.push_back(name);
    listed.insert(name);
  }
  for (const BuildingBlock& b : s.state().document.glossary) {
    if (b.gallery != gallery) continue;
    document.push_back(b.name);
    // `parts` joins both stores without repeats, session names first: with A and B in the session
    // and B and C in this gallery, it gets A, B and C, while `document` gets B and C.
    if (listed.insert(b.name).second) parts.push_back(b.name);
  }
  return JsonValue{{"parts", std::move(parts)}, {"document", std::move(document)}};
}

}  // namespace

CommandResult building_block_command(Session& s, const JsonValue& args, std::string_view gallery) {
  const BuildingBlockArgs a = read_args(args);
  // The dispatcher rolls the document back when the insertion fails; the
  // session's store is put back here.
  std::optional<decltype(s.state().autotext)> store;
  // The copy is made only when an earlier step could have changed the store before the insertion
  // fails.
  if (a.insert && (a.save || a.remove)) store = s.state().autotext;
  if (a.save) {
    if (auto r = save_block(s, a, *a.save, gallery); !r) return std::unexpected(r.error());
  }
  if (a.remove) delete_block(s, a, *a.remove, gallery);
  if (a.insert) {
    if (auto r = insert_block(s, *a.insert, gallery); !r) {
      if (store) s.state().autotext = std::move(*store);
      return std::unexpected(r.error());
    }
  }
  return listing(s, gallery);
}

CommandResult insert_quick_parts(Session& s, const JsonValue& args) { return building_block_command(s, args, "docParts"); }
CommandResult insert_auto_text(Session& s, const JsonValue& args) { return building_block_command(s, args, "autoTxt"); }

}  // namespace tavix::word::tools_cmd
