// The Hunspell reader on arbitrary affix and word-list texts: the input
// splits at its first NUL byte into the two texts (or goes through the
// character-set decoding first when its first byte is odd; the second bit
// of the first byte sends the texts to the Turkish reader instead). Whatever
// parses must satisfy the model's invariants, and every lookup on it must
// stay in bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "word/proof/hunspell.h"
#include "word/proof/tr/dictionary.h"

using namespace tavix::word::proof;
using tavix::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool decode = data[0] & 1;
  std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t nul = in.find('\0');
  std::string aff(in.substr(0, nul));
  std::string dic(nul == std::string_view::npos ? std::string_view() : in.substr(nul + 1));
  if (decode) {
    auto texts = decode_dictionary_texts(aff, dic);
    if (!texts) return 0;
    aff = std::move(texts->first);
    dic = std::move(texts->second);
  }
  if (data[0] & 2) {
    const auto t = TurkishDictionary::parse(aff, dic);
    std::size_t budget = 100;
    for (const auto& [w, flags] : t.words()) {
      if (!budget--) break;
      check(w.empty() || t.contains(w), "a listed word is not found", w);  // an empty word never is
      (void)t.contains(w + "ler");
      (void)turkish_check_word(t, w + "'da");
    }
    return 0;
  }
  auto d = HunspellDictionary::parse(aff, dic, {"fuzz"});
  if (!d) {
    check(!d.error().empty(), "an error without a text");
    return 0;
  }
  // Stems unique and increasing, 1 to 120 bytes, each found by lookup.
  for (std::size_t i = 0; i < d->stem_count(); ++i) {
    const auto s = d->stem(i);
    check(!s.empty() && s.size() <= 120 && s.find('/') == std::string_view::npos,
          "a stem empty, longer than 120 bytes or with a slash", s);
    if (i) check(d->stem(i - 1) < s, "stems out of order", d->stem(i - 1), s);
    check(d->lookup_stem(s, FlagMask{}).has_value(), "a stem is not found", s);
  }
  // Every word of the list and a few made-up forms through the lookups.
  std::size_t budget = 200;
  for (std::size_t i = 0; i < d->stem_count() && budget; ++i, --budget) {
    const std::string s(d->stem(i));
    for (const auto& form : d->expand_stem(s)) (void)d->check(form);
    (void)d->check(s + "s");
    (void)d->check(capitalize_first(s));
    auto scan = d->words_from(s.substr(0, 1));
    while (auto w = scan.read()) (void)w;
  }
  return 0;
}
