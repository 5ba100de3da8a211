// review.language: marks the selection with a proofing language or as not
// to be proofed, keeps the session's preference for detecting the language,
// and can make the language the document's default.
#include "word/doc/debug_form.h"
#include "word/engine/char_format.h"
#include "word/engine/detail/review_commands.h"
#include "word/engine/params.h"
#include "word/proof/language.h"

namespace tavix::word {

CommandResult review_language(Session& s, const JsonValue& args) {
  std::optional<std::string> lang;
  if (const std::optional<std::string> given = optional_text(args, "lang")) {
    lang = proof::normalize_language_tag(*given);
    if (!lang) {
      return std::unexpected(SessionError::bad_params("`lang` must be a language tag such as pl-PL or en-US, not " +
                                                      debug_text(*given)));
    }
  }
  const std::optional<bool> no_proof = arg_bool(args, "noProof");
  const std::optional<bool> detect = arg_bool(args, "detect");
  if (detect) s.state().detect_language = *detect;
  if (arg_true(args, "default")) {
    if (!lang) return std::unexpected(SessionError::bad_params("`default` needs `lang`"));
    StyleSheet& sheet = s.state().document.styles.mut();
    sheet.default_chr.lang = *lang;
    if (Style* normal = sheet.get_mut("Normal"); normal && normal->chr.lang) normal->chr.lang = *lang;
    s.settle_default_language();
  }
  if (!no_proof && !lang && !detect) lang = "en-US";
  if (!no_proof && !lang) return JsonValue{{"detect", s.state().detect_language}};
  return apply_char_format(s, [lang, no_proof](CharProps& c) {
    if (lang) c.lang = *lang;
    if (no_proof) c.no_proof = *no_proof;
  });
}

}  // namespace tavix::word
