// Small Word 97-2003 documents built byte by byte for the reader's tests:
// one 8-bit piece of text, the table-stream structures a test places, in a
// compound file.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/crypto/compound_writer.h"
#include "word/docbin/detail/docbin_internal.h"

namespace tavix::docbin {

inline void put16(std::string& s, std::size_t at, unsigned v) {
  if (s.size() < at + 2) s.resize(at + 2);
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, std::size_t at, std::uint32_t v) {
  put16(s, at, v & 0xFFFF);
  put16(s, at + 2, v >> 16);
}
inline void add16(std::string& s, unsigned v) { put16(s, s.size(), v); }
inline void add32(std::string& s, std::uint32_t v) { put32(s, s.size(), v); }

inline Bytes bytes_of(const std::string& s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

// A document of one 8-bit piece holding `text` (CRs end paragraphs), with
// optional table-stream structures placed by the caller.
struct DocBuilder {
  std::string text = "Hello\r";
  std::string extra_table;  // appended after the Clx
  std::vector<std::pair<std::size_t, std::pair<std::uint32_t, std::uint32_t>>> pairs;  // pair index to (fc, lcb) in extra
  unsigned ident = 0xA5EC;
  std::string papx_page;  // one PAPX page for the whole text, when not empty
  std::string chpx_page;  // one CHPX page for the whole text, when not empty (8-bit text only)
  std::u16string wide;     // when set, the text is one UTF-16 piece instead

  std::string word_stream() const {
    std::string w(1536, '\0');
    put16(w, 0, ident);
    put16(w, 2, 0x00C1);
    put16(w, 32, 0x000E);
    put16(w, 62, 0x0016);
    put32(w, 76, static_cast<std::uint32_t>(wide.empty() ? text.size() : wide.size()));
    put16(w, 152, 0x005D);
    if (wide.empty()) {
      std::memcpy(&w[1024], text.data(), text.size());
    } else {
      for (std::size_t i = 0; i < wide.size(); ++i) put16(w, 1024 + 2 * i, wide[i]);
    }
    if (!papx_page.empty()) {
      w.resize(2048, '\0');
      std::memcpy(&w[1536], papx_page.data(), 512);
    }
    if (!chpx_page.empty()) {
      w.resize(2560, '\0');
      std::memcpy(&w[2048], chpx_page.data(), 512);
    }
    return w;
  }
  std::pair<std::string, std::string> table_and_pairs() const {
    std::string t;
    std::string clx;
    clx += '\x02';
    add32(clx, 16);
    add32(clx, 0);
    add32(clx, static_cast<std::uint32_t>(wide.empty() ? text.size() : wide.size()));
    add16(clx, 0);
    add32(clx, wide.empty() ? 0x40000000u | (1024u * 2) : 1024u);
    add16(clx, 0);
    t = clx;
    const std::size_t base = t.size();
    t += extra_table;
    return {t, std::to_string(base)};
  }
  std::string file() const {
    auto [table, base_text] = table_and_pairs();
    const std::uint32_t base = static_cast<std::uint32_t>(std::stoul(base_text));
    std::string w = word_stream();
    auto set_pair = [&](std::size_t i, std::uint32_t fc, std::uint32_t lcb) {
      put32(w, 154 + 8 * i, fc);
      put32(w, 154 + 8 * i + 4, lcb);
    };
    set_pair(33, 0, base);
    for (const auto& [i, fl] : pairs) set_pair(i, base + fl.first, fl.second);
    // The bin table of one page `pn` covering the whole text, at fib pair `pair`.
    auto add_bin_table = [&](std::size_t pair, std::uint32_t pn) {
      std::string bin;
      add32(bin, 1024);
      add32(bin, 1024 + static_cast<std::uint32_t>(text.size()));
      add32(bin, pn);
      const std::uint32_t at = static_cast<std::uint32_t>(table.size());
      table += bin;
      set_pair(pair, at, 12);
    };
    if (!papx_page.empty()) add_bin_table(13, 3);
    if (!chpx_page.empty()) add_bin_table(12, 4);
    CompoundFileWriter cfw;
    EXPECT_TRUE(cfw.add_stream("WordDocument", w));
    EXPECT_TRUE(cfw.add_stream("0Table", table));
    return *cfw.finish();
  }
};

}  // namespace tavix::docbin
