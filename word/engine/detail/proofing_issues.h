// Proofing issues placed in the document: one paragraph's spelling and
// grammar issues with the positions of their ends, and their JSON form.
#pragma once

#include <string_view>

#include "word/doc/document.h"
#include "word/engine/command.h"
#include "word/proof/proof.h"

namespace tavix::word {

struct PositionedIssue {
  Pos start;
  Pos end;
  proof::ProofIssue issue;
};

// The two-letter code of a proofing language; "" for none.
std::string_view proof_language_code(proof::ProofLanguage language);

// At most this many issue objects answer review.issues.
inline constexpr std::size_t kMaxReviewIssues = 500;
// At most this many suggestions come with a spelling issue.
inline constexpr std::size_t kSpellingSuggestions = 6;

// The proofing commands of the review family (cmd/review_proofing.cpp).
CommandResult review_spelling(Session& s, const JsonValue& args);
CommandResult review_issues(Session& s, const JsonValue& args);
CommandResult review_suggestions(Session& s, const JsonValue& args);
CommandResult review_add_to_dictionary(Session& s, const JsonValue& args);
CommandResult review_ignore_all(Session& s, const JsonValue& args);
CommandResult review_apply_suggestion(Session& s, const JsonValue& args);
CommandResult review_proofing(Session& s, const JsonValue& args);

}  // namespace tavix::word
