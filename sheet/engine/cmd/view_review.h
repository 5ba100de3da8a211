// The View and Review tabs' engine commands: frozen panes, display
// switches and zoom; sheet and workbook protection, allow-edit ranges,
// comment navigation and the comment commands, the accessibility check,
// workbook statistics, spelling and the thesaurus.
//
// The catalogues that place these records are `view_catalog`,
// `review_catalog`, `spelling_catalog` (command.h) and the insert family's,
// which orders the comment commands among its own.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/model/password_hash.h"

namespace tavix {

// --- view

// The View tab's own records, in their order (the page setup records
// follow them in the view catalogue).
std::vector<CommandRecord> view_tab_records();

// Every freeze command's edit: the active sheet's frozen panes set (or
// cleared), through an edit session. Answers {"freeze": [rows, cols] or
// null}.
CommandResult set_freeze(EngineState& state, std::optional<std::pair<uint32_t, uint32_t>> freeze);

// --- review

// Replying, resolving, deleting and showing notes and comments; the insert
// family's catalogue places them.
std::vector<CommandRecord> review_comment_records();

// The stored hash of a new protection password. The salt is 16 bytes of
// the system's secure random generator, never derived from the context or
// the time, so equal passwords never hash alike. `context` names what is
// protected (sheet name; "workbook"; sheet name, NUL, range title) and is
// kept for callers' clarity only.
std::expected<PasswordHash, std::string> make_password_hash(std::string_view context, std::string_view password);

// The 64-bit check value of the older protection records: FNV-1a over the
// password's bytes from this program's fixed start value.
uint64_t legacy_sheet_password_check(std::string_view password) noexcept;

// --- spelling

// The system word list, lower-cased, loaded once per process on first use
// from /usr/share/dict (words, then american-english, then british-english;
// the first readable one). Empty when none can be read.
const std::unordered_set<std::string>& system_word_list();

// Loads a word list from the given files in order (the first readable one);
// what `system_word_list` runs once. At most 2,000,000 lines are read.
std::unordered_set<std::string> load_word_list(const std::vector<std::string>& paths);

// Whether a word as written is known: in the list (lower-cased), among the
// user's words (ASCII case ignored), or through an English suffix rule.
bool is_known_word(const std::unordered_set<std::string>& words, const std::vector<std::string>& user_words,
                   std::string_view word);

// At most six corrections from the list, in byte order; capitalised when
// the word begins with a capital.
std::vector<std::string> spelling_suggestions(const std::unordered_set<std::string>& words, std::string_view word);

// The words of a set that start with `prefix`, differ from `query` and are
// at most four bytes longer than it, in the set's own order.
std::vector<std::string> word_candidates(const std::unordered_set<std::string>& words, std::string_view prefix,
                                         std::string_view query);

// Words of the list that share the word's stem and are at most four bytes
// longer, in byte order, at most 20.
std::vector<std::string> thesaurus_words(const std::unordered_set<std::string>& words, std::string_view word);

}  // namespace tavix
