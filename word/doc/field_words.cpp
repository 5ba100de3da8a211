/*
 * Splits an instruction in one pass over its UTF-8 bytes, skipping Unicode white space and
 * collecting quoted or bare words.
 */
#include "word/doc/field_words.h"

#include "common/text/utf8.h"
#include "common/text/white_space.h"

namespace tavix::word {

std::vector<FieldWord> split_field_words(std::string_view s) {
  std::vector<FieldWord> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const utf8::Decoded d = utf8::decode_or_replacement(s, i);
    if (utf8::is_unicode_space(d.code)) {
      i += d.length;
      continue;
    }
    FieldWord word;
    if (d.code == '"') {
      word.quoted = true;
      ++i;
      while (i < s.size() && s[i] != '"') {
        if (s[i] == '\\' && i + 1 < s.size()) {
          const char next = s[i + 1];
          // Keeps the backslash unless it escapes a quote or a backslash, so "a\b" stays as
          // written and "a\\b" loses one.
          if (next != '"' && next != '\\') word.text += '\\';
          word.text += next;
          i += 2;
          continue;
        }
        word.text += s[i++];
      }
      if (i < s.size()) ++i;  // the closing quote
    } else {
      while (i < s.size()) {
        const utf8::Decoded e = utf8::decode_or_replacement(s, i);
        // The first character has already been found to be neither, so each bare word takes at
        // least one and the outer loop advances.
        if (e.code == '"' || utf8::is_unicode_space(e.code)) break;
        word.text.append(s.substr(i, e.length));
        i += e.length;
      }
    }
    out.push_back(std::move(word));
  }
  return out;
}

}  // namespace tavix::word
