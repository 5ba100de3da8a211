// The structure of a PDF file the Word export wrote: the header and the
// end, the cross-reference table pointing at each object, startxref at the
// table, and with compression off every content stream balancing its save
// and restore, text and marked-content operators.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"

namespace tavix::fuzz {

inline void check_pdf_file(const std::string& pdf, bool compressed) {
  check(pdf.starts_with("%PDF-1.7\n"), "header");
  check(pdf.ends_with("%%EOF\n"), "trailer end");
  const std::size_t sx = pdf.rfind("startxref\n");
  check(sx != std::string::npos, "startxref");
  const std::size_t xref = std::stoull(pdf.substr(sx + 10));
  check(pdf.compare(xref, 5, "xref\n") == 0, "startxref points at the table");
  std::size_t at = pdf.find('\n', xref + 5);
  const std::size_t count = std::stoull(pdf.substr(xref + 7, at - xref - 7));
  at += 1 + 20;  // object 0
  for (std::size_t n = 1; n < count; ++n, at += 20) {
    check(at + 20 <= pdf.size(), "table length");
    if (pdf[at + 17] != 'n') continue;
    const std::size_t off = std::stoull(pdf.substr(at, 10));
    const std::string head = std::to_string(n) + " 0 obj\n";
    check(pdf.compare(off, head.size(), head) == 0, "offset of object", head);
  }
  if (compressed) return;
  for (std::size_t s = pdf.find("<< /Length "); s != std::string::npos; s = pdf.find("<< /Length ", s + 1)) {
    const std::size_t body = pdf.find(">>\nstream\n", s);
    const std::size_t end = pdf.find("\nendstream", body);
    check(body != std::string::npos && end != std::string::npos, "stream bounds");
    const std::string_view content(pdf.data() + body + 10, end - body - 10);
    // A font program is binary and may hold any line; page content is text.
    if (content.find('\0') != std::string_view::npos) continue;
    long q = 0, bt = 0, mc = 0;
    for (std::size_t p = 0; p < content.size();) {
      std::size_t e = content.find('\n', p);
      if (e == std::string_view::npos) e = content.size();
      const std::string_view line = content.substr(p, e - p);
      if (line.starts_with("q ")) ++q;
      if (line == "Q") check(--q >= 0, "restore without save");
      if (line == "BT") check(++bt == 1, "nested text object");
      if (line == "ET") check(--bt == 0, "text end without start");
      if (line.ends_with(" BDC") || line.ends_with(" BMC")) ++mc;
      if (line == "EMC") check(--mc >= 0, "marked content end without start");
      p = e + 1;
    }
    check(q == 0 && bt == 0 && mc == 0, "balanced content stream");
  }
}

}  // namespace tavix::fuzz
