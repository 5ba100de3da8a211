// Structural checks of a written PDF shared by the writer's tests: the
// cross-reference table against the objects, and the external checkers
// (qpdf, pdftotext) when the machine has them.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace tavix::pdf_check {

inline uint64_t number_at(std::string_view s, size_t pos) {
  uint64_t v = 0;
  std::from_chars(s.data() + pos, s.data() + s.size(), v);
  return v;
}

// Every cross-reference entry is 20 bytes and points at the first digit of
// its own "n 0 obj" line; startxref points at "xref".
inline void expect_consistent_xref(std::string_view pdf) {
  const size_t sx = pdf.rfind("startxref\n");
  ASSERT_NE(sx, std::string_view::npos);
  const uint64_t xref = number_at(pdf, sx + 10);
  ASSERT_LT(xref, pdf.size());
  ASSERT_EQ(pdf.substr(xref, 7), "xref\n0 ");
  const uint64_t size = number_at(pdf, xref + 7);
  size_t pos = pdf.find('\n', xref + 7) + 1;
  ASSERT_EQ(pdf.substr(pos, 20), "0000000000 65535 f \n");
  pos += 20;
  for (uint64_t n = 1; n < size; ++n, pos += 20) {
    SCOPED_TRACE("object " + std::to_string(n));
    const std::string_view entry = pdf.substr(pos, 20);
    ASSERT_EQ(entry.size(), 20u);
    ASSERT_EQ(entry.substr(10), " 00000 n \n");
    const uint64_t offset = number_at(entry, 0);
    const std::string head = std::to_string(n) + " 0 obj\n";
    ASSERT_EQ(pdf.substr(offset, head.size()), head);
  }
  EXPECT_EQ(pdf.substr(pos, 8), "trailer\n");
  EXPECT_NE(pdf.find("/Size " + std::to_string(size) + " ", pos), std::string_view::npos);
  EXPECT_TRUE(pdf.ends_with("%%EOF\n"));
}

// The bytes of base64 text, by the tests' own small reader: characters
// outside the alphabet ("=" among them) are skipped.
inline std::string from_base64(std::string_view text) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    const size_t v = kAlphabet.find(c);
    if (v == std::string_view::npos) continue;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return bytes;
}

inline bool have_tool(const char* name) {
  const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

inline std::filesystem::path write_temp(std::string_view bytes) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("tavix-pdf-" + std::to_string(::getpid()) + "-" +
                     std::to_string(reinterpret_cast<uintptr_t>(bytes.data())) + ".pdf");
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// qpdf's verdict on the file, or none when qpdf is not installed.
inline std::optional<bool> qpdf_accepts(std::string_view pdf) {
  if (!have_tool("qpdf")) return std::nullopt;
  const auto path = write_temp(pdf);
  const std::string cmd = "qpdf --check '" + path.string() + "' >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  std::filesystem::remove(path);
  return rc == 0;
}

// expect_consistent_xref, and qpdf accepts the file where it is installed.
inline void expect_sound_pdf(std::string_view pdf) {
  expect_consistent_xref(pdf);
  if (auto ok = qpdf_accepts(pdf)) {
    EXPECT_TRUE(*ok);
  }
}

// The text pdftotext finds, or none when it is not installed.
inline std::optional<std::string> pdftotext(std::string_view pdf) {
  if (!have_tool("pdftotext")) return std::nullopt;
  const auto path = write_temp(pdf);
  const std::string cmd = "pdftotext -layout -enc UTF-8 '" + path.string() + "' - 2>/dev/null";
  std::string text;
  if (FILE* f = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    ::pclose(f);
  }
  std::filesystem::remove(path);
  return text;
}

}  // namespace tavix::pdf_check
