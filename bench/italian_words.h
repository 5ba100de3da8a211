// Everyday Italian words, accented letters and elisions among them, for the
// benchmarks that build prose: each adds a last word of its own.
#pragma once

#include <vector>

namespace tavix_bench {

// The 59 words followed by `last`.
inline std::vector<const char*> italian_words_and(const char* last) {
  std::vector<const char*> w = {
      "il", "la", "di", "che", "e", "un", "una", "per", "non", "con", "della", "nel", "sono", "questa", "città",
      "perché", "più", "già", "così", "anche", "tempo", "giorno", "sempre", "mentre", "dopo", "quando", "ancora",
      "parole", "lettera", "finestra", "montagna", "bellezza", "università", "caffè", "società", "libertà",
      "camminava", "lentamente", "ricordava", "l'estate", "dell'anno", "all'improvviso", "verità", "però",
      "qualcosa", "nessuno", "sguardo", "silenzio", "tranquillità", "settembre", "mattina", "pomeriggio",
      "raccontò", "sembrava", "difficile", "semplice", "necessario", "importante", "costruzione"};
  w.push_back(last);
  return w;
}

}  // namespace tavix_bench
