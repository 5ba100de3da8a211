/*
 * Turns a command's JSON arguments into a list of page indices, has the laid-out document painted
 * as a PDF in that order, and saves the bytes. Page choice runs in fixed steps: range, then
 * parity, then the size limit, then copies and collation. Printing and exporting share the layout,
 * path and write helpers, but the page choice, paper and copies belong to printing. The session's
 * print_markup flag is the shared default for both, and one command changes it. Page numbers count
 * from 1 in the user's text and from 0 everywhere after parsing.
 */
#include "word/engine/detail/print.h"
#include "word/engine/detail/properties.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "word/engine/detail/orderings.h"
#include "word/engine/detail/safe_write.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/formats/file_access.h"
#include "word/pdf/pdf_export.h"

namespace tavix::word {

namespace {

// The piece without any Unicode white space, wherever it stands.
std::string without_space(std::string_view piece) {
  // Decodes one code point at a time but copies the original bytes, so multi-byte characters stay
  // whole. Malformed input gives a negative c and is kept, not dropped as if it were space.
  std::string out;
  std::int32_t at = 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(piece.data());
  const auto size = static_cast<std::int32_t>(piece.size());
  while (at < size) {
    const std::int32_t start = at;
    UChar32 c = 0;
    U8_NEXT(bytes, at, size, c);
    if (c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) continue;
    out.append(piece.substr(std::size_t(start), std::size_t(at - start)));
  }
  return out;
}

// Counts the bytes that don't have the UTF-8 continuation form 10xxxxxx, so a two-byte letter such
// as é adds 1, not 2.
std::size_t scalar_count(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::string bad_piece(std::string_view piece) { return "`" + std::string(piece) + "` isn't a page or a range like 2-4"; }

// A non-object and a missing key both give nullptr, while a key holding JSON null gives a real
// pointer; parse_paper_option tests for both. The pointer leads into args and is good only as long
// as args is.
const JsonValue* member(const JsonValue& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(std::string(key));
  return it == args.end() ? nullptr : &*it;
}

// A value of another type counts as absent, so a numeric "range" falls back to the default instead
// of raising an error.
std::optional<std::string> text_member(const JsonValue& args, std::string_view key) {
  const JsonValue* v = member(args, key);
  return v && v->is_string() ? std::optional<std::string>(v->get<std::string>()) : std::nullopt;
}

// Works byte by byte with std::isspace, so unlike without_space it doesn't recognise multi-byte
// Unicode spaces. The unsigned char casts are needed because a negative argument there is
// undefined.
std::string trim_space(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return std::string(text.substr(a, b - a));
}

// The sizes are compared first because this form of std::equal would otherwise read past the end
// of a shorter b.
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The result is within 1 to 999, which lets resolve_print_pages divide by it. A missing or
// non-numeric value gives 1, 0 gives 1 and 5000 gives 999.
std::uint32_t read_copies(const JsonValue* v) {
  if (!v || !v->is_number()) return 1;
  // Must come before the integer test, which is true for unsigned numbers as well; reading a huge
  // unsigned value as int64 could turn it negative.
  if (v->is_number_unsigned()) return std::uint32_t(std::clamp<std::uint64_t>(v->get<std::uint64_t>(), 1, 999));
  if (v->is_number_integer()) {
    const std::int64_t i = v->get<std::int64_t>();
    return i < 1 ? 1 : std::uint32_t(std::min<std::int64_t>(i, 999));
  }
  const double d = v->get<double>();
  // NaN, infinities and negatives are sorted out before the cast, which would be undefined for
  // them. After that 2.9 truncates to 2, and 0.5 truncates to 0 and is raised to 1.
  if (!std::isfinite(d) || d < 0) return 1;
  return std::uint32_t(std::clamp(std::trunc(d), 1.0, 999.0));
}

}  // namespace

// Ticks pages off in a table of one byte per page, so repeats and the order typed don't matter.
// With ten pages, "5, 1-3, 2" returns the indices 0, 1, 2, 4.
std::expected<std::vector<std::uint64_t>, std::string> parse_page_ranges(std::string_view text, std::uint64_t n) {
  if (scalar_count(text) > kMaxPageRangeChars) return std::unexpected(std::string("the page range is too long"));
  if (n == 0) return std::unexpected(std::string("the document has no pages"));
  std::vector<std::uint8_t> marks(n, 0);
  bool any = false;
  std::size_t at = 0;
  // When no separator is left, end becomes text.size() and at moves one past it, which ends the
  // loop. The <= lets an empty text through once; its empty piece is skipped and the check on any
  // reports it.
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find_first_of(",;", at), text.size());
    const std::string piece = without_space(text.substr(at, end - at));
    at = end + 1;
    // Stray separators are harmless: "1,,3" and "1,3," both mean pages 1 and 3.
    if (piece.empty()) continue;
    any = true;
    std::uint64_t first = 0, last = 0;
    const auto dash = piece.find('-');
    if (dash == std::string::npos) {
      auto p = parse_page_number(piece, piece, n);
      if (!p) return std::unexpected(p.error());
      first = last = *p;
    } else {
      // Without this test a lone dash would have two open sides and mean the whole document.
      if (piece == "-") return std::unexpected(bad_piece(piece));
      const std::string_view a = std::string_view(piece).substr(0, dash), b = std::string_view(piece).substr(dash + 1);
      // An open side stands for the document's edge: with ten pages "-4" is 1 to 4, and "8-" is 8
      // to 10.
      auto s = a.empty() ? std::expected<std::uint64_t, std::string>(1) : parse_page_number(a, piece, n);
      if (!s) return std::unexpected(s.error());
      auto e = b.empty() ? std::expected<std::uint64_t, std::string>(n) : parse_page_number(b, piece, n);
      if (!e) return std::unexpected(e.error());
      first = *s;
      last = *e;
      if (last < first) return std::unexpected("`" + piece + "` runs backwards");
    }
    // Indexing with p - 1 relies on both ends lying within 1 to n, so parse_page_number has to
    // hold that range.
    for (std::uint64_t p = first; p <= last; ++p) marks[p - 1] = 1;
  }
  if (!any) return std::unexpected(std::string("type the pages to print, like 1-3, 5"));
  std::vector<std::uint64_t> out;
  for (std::uint64_t i = 0; i < n; ++i)
    if (marks[i]) out.push_back(i);
  return out;
}

// f and l are the zero-based pages where the selection starts and ends. The returned order holds
// zero-based indices, repeated for the copies, while chosen counts the pages before copies.
std::expected<PrintPages, SessionError> resolve_print_pages(const JsonValue& args, std::uint64_t n, std::uint64_t f,
                                                            std::uint64_t l) {
  const std::optional<std::string> pages_text = text_member(args, "pages");
  // Page text only changes the default range. An explicit "range" wins, so "all" together with
  // pages "2-3" prints the whole document.
  const bool pages_given = pages_text && !trim_space(*pages_text).empty();
  const std::string range = text_member(args, "range").value_or(pages_given ? "custom" : "all");
  // The last valid index; the test for 0 keeps n - 1 from wrapping round to a huge number.
  const std::uint64_t m = n == 0 ? 0 : n - 1;
  std::vector<std::uint64_t> chosen;
  if (range == "all") {
    for (std::uint64_t i = 0; i < n; ++i) chosen.push_back(i);
  } else if (range == "custom") {
    auto parsed = parse_page_ranges(pages_text.value_or(""), n);
    if (!parsed) return std::unexpected(SessionError::bad_params(parsed.error()));
    chosen = std::move(*parsed);
  } else if (range == "current") {
    chosen.push_back(std::min(f, m));
  } else if (range == "selection") {
    const std::uint64_t a = std::min(f, m);
    // Both ends are clamped to the last page, and the outer max keeps the end from falling before
    // the start, so at least one index is chosen.
    for (std::uint64_t i = a; i <= std::max(a, std::min(l, m)); ++i) chosen.push_back(i);
  } else {
    return std::unexpected(
        SessionError::bad_params("unknown range `" + range + "`; use all, current, selection or custom"));
  }
  // Parity filters what the range chose: "1-4" with odd leaves pages 1 and 3, held as indices 0
  // and 2.
  const std::string parity = text_member(args, "parity").value_or("all");
  if (parity == "odd" || parity == "even") {
    const std::uint64_t keep = parity == "odd" ? 0 : 1;  // page numbers count from 1
    std::erase_if(chosen, [&](std::uint64_t i) { return i % 2 != keep; });
  } else if (parity != "all") {
    return std::unexpected(SessionError::bad_params("unknown parity `" + parity + "`; use all, odd or even"));
  }
  // Checked after parity, since that step can empty the list, as when a one-page document is
  // printed with "even".
  if (chosen.empty()) return std::unexpected(SessionError::bad_params("no pages to print with these settings"));
  PrintPages out;
  out.chosen = chosen.size();
  out.copies = read_copies(member(args, "copies"));
  // Dividing avoids the overflow that chosen * copies could cause, and gives the same answer. If
  // the limit were 10, 3 copies would allow 10 / 3 = 3 pages, and 4 pages would be refused because
  // they make 12.
  if (out.chosen > kMaxPrintedPages / out.copies)
    return std::unexpected(SessionError::bad_params(std::to_string(out.chosen) + " pages × " +
                                                    std::to_string(out.copies) + " copies is more than the " +
                                                    std::to_string(kMaxPrintedPages) + " pages one print job can hold"));
  const JsonValue* collate = member(args, "collate");
  // Collation is on unless the argument is literally false; a missing value or another type leaves
  // it on.
  const bool collated = !(collate && collate->is_boolean() && !collate->get<bool>());
  out.order.reserve(out.chosen * out.copies);
  // Two copies of indices 0 and 1 become 0, 1, 0, 1 when collated and 0, 0, 1, 1 when not.
  if (collated) {
    for (std::uint32_t c = 0; c < out.copies; ++c) out.order.insert(out.order.end(), chosen.begin(), chosen.end());
  } else {
    for (std::uint64_t p : chosen) out.order.insert(out.order.end(), out.copies, p);
  }
  return out;
}

// There are two layers of result: the outer one fails on a bad argument, and an empty inner
// optional means that no paper was chosen.
std::expected<std::optional<PaperSize>, SessionError> parse_paper_option(const JsonValue& args) {
  const JsonValue* v = member(args, "paper");
  if (!v || v->is_null()) return std::optional<PaperSize>();
  if (!v->is_string()) return std::unexpected(SessionError::bad_params("paper must be a paper size name or none"));
  const std::string text = v->get<std::string>();
  const std::string trimmed = trim_space(text);
  if (trimmed.empty() || iequals(trimmed, "document") || iequals(trimmed, "none")) return std::optional<PaperSize>();
  if (auto paper = parse_paper_size(text)) return std::optional<PaperSize>(*paper);
  std::string names;
  for (const PaperSize& p : paper_sizes()) names += (names.empty() ? "" : ", ") + p.name;
  std::string shown;
  std::size_t chars = 0;
  // Cuts the quoted name after 40 characters, not bytes. A character is counted once the next byte
  // starts a new one, so the cut can't split a UTF-8 sequence.
  for (std::size_t i = 0; i < text.size() && chars < 40; ++i) {
    shown += text[i];
    if (i + 1 >= text.size() || (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80) ++chars;
  }
  return std::unexpected(SessionError::bad_params("unknown paper `" + shown + "`; use none or one of " + names));
}

// The ending is compared without regard to case, so "a.PDF" stays as it is, while "a.txt" becomes
// "a.txt.pdf".
std::string pdf_path(std::string_view path) {
  if (path.size() >= 4 && iequals(path.substr(path.size() - 4), ".pdf")) return std::string(path);
  return std::string(path) + ".pdf";
}

namespace {

// A position without a caret box counts as being on the first page.
std::uint64_t page_of(const layout::DocumentLayout& layout, const Pos& pos) {
  const auto box = layout.caret_box(pos, 0);
  return box ? box->page : 0;
}

// Access is checked before the disk is touched. The empty object returned on success is just a
// marker; both callers test for failure and then build their own result.
CommandResult write_pdf(const std::string& path, const std::string& bytes) {
  if (auto refused = tavix::check_write_access(path)) return std::unexpected(SessionError::failed(*refused));
  if (auto written = safe_write_file(path, bytes); !written)
    return std::unexpected(SessionError::failed(path + ": " + written.error().text));
  return JsonValue::object();
}

// The pages as they print: the spelling and grammar marks are a screen aid
// and never reach a printed or exported page.
std::shared_ptr<const layout::DocumentLayout> printed_layout(Session& s, bool markup) {
  // Laid out afresh with the default view settings: the view mode, the
  // formatting marks and field codes shown on screen change nothing printed.
  return s.layout_uncached(markup);
}

// The whole job is built in memory before the write, so a bad argument or a failed export leaves
// an existing file as it was. In the reply "pages" includes the copies and "chosen" doesn't: 3
// pages in 2 copies give 6 and 3.
CommandResult print_pdf(Session& s, const JsonValue& args) {
  const auto path_arg = text_member(args, "path");
  if (!path_arg) return std::unexpected(SessionError::bad_params("`path` (string) is required"));
  const std::string path = pdf_path(*path_arg);
  auto job = build_print_job(s, args);
  if (!job) return std::unexpected(job.error());
  if (auto written = write_pdf(path, job->bytes); !written) return written;
  return JsonValue{{"path", path},
                   {"pages", job->pages},
                   {"chosen", job->chosen},
                   {"copies", job->copies},
                   {"bytes", job->bytes.size()}};
}

CommandResult export_pdf(Session& s, const JsonValue& args) {
  const auto path_arg = text_member(args, "path");
  // No usable path isn't an error here, unlike in print_pdf: a request to open the export dialog
  // is queued, and the caller learns that nothing was exported.
  if (!path_arg) {
    s.state().ui_requests.push_back(JsonValue{{"open", "exportPdf"}});
    return JsonValue{{"exported", false}};
  }
  const std::string path = pdf_path(*path_arg);
  const JsonValue* markup_arg = member(args, "markup");
  // A boolean argument overrides the session's setting for this one export without changing it.
  const bool markup = markup_arg && markup_arg->is_boolean() ? markup_arg->get<bool>() : s.state().print_markup;
  pdf::PdfExportOptions options;
  options.markup = markup;
  auto layout = printed_layout(s, markup);
  auto bytes = pdf::export_laid_out_pdf(s.state().document, *layout, options);
  if (!bytes) return std::unexpected(SessionError::failed(bytes.error().display()));
  if (auto written = write_pdf(path, *bytes); !written) return written;
  return JsonValue{{"path", path}, {"markup", markup}, {"pages", layout->pages.size()}};
}

// Prints nothing itself; it queues the request for the dialog and answers with the current
// selection.
CommandResult print_dialog(Session& s, const JsonValue&) {
  s.state().ui_requests.push_back(JsonValue{{"open", "print"}});
  return s.selection_value();
}

// Sets the flag when given a boolean and flips it otherwise. build_print_job and export_pdf fall
// back on the stored value when their own "markup" is absent.
CommandResult print_markup(Session& s, const JsonValue& args) {
  const JsonValue* v = member(args, "value");
  s.state().print_markup = v && v->is_boolean() ? v->get<bool>() : !s.state().print_markup;
  return JsonValue{{"value", s.state().print_markup}};
}

}  // namespace

std::expected<PrintedPdf, SessionError> build_print_job(Session& s, const JsonValue& args) {
  const JsonValue* markup_arg = member(args, "markup");
  const bool markup = markup_arg && markup_arg->is_boolean() ? markup_arg->get<bool>() : s.state().print_markup;
  // The same layout serves for finding the selection's pages and for painting, so the indices
  // chosen below fit the pages that are painted.
  auto layout = printed_layout(s, markup);
  const auto [start, end] = s.state().selection.ordered();
  const std::uint64_t first = page_of(*layout, start);
  std::uint64_t last = page_of(*layout, end);
  // page_of gives 0 for an end without a caret box, which could put it before the start; the range
  // then shrinks to the first page.
  if (last < first) last = first;
  auto pages = resolve_print_pages(args, layout->pages.size(), first, last);
  if (!pages) return std::unexpected(pages.error());
  auto paper = parse_paper_option(args);
  if (!paper) return std::unexpected(paper.error());
  pdf::PdfExportOptions options;
  options.pages = pages->order;
  if (*paper) options.paper = std::pair{(*paper)->width, (*paper)->height};
  options.markup = markup;
  // Structure tags describe one reading of the document; a PDF of several
  // copies repeats its pages, so only a single copy is tagged.
  options.tagged = pages->copies == 1;
  auto bytes = pdf::export_laid_out_pdf(s.state().document, *layout, options);
  if (!bytes) return std::unexpected(SessionError::failed(bytes.error().display()));
  return PrintedPdf{std::move(*bytes), pages->order.size(), pages->chosen, pages->copies};
}

// The argument texts are written by hand and have to be kept in step with what the handlers read:
// "path" is optional for the export, which asks for a dialog without it, and required for
// printPdf.
void register_print_commands(std::vector<CommandSpec>& out) {
  constexpr std::string_view kPrint = "File › Print";
  out.push_back({"file.exportPdf", "Export PDF", "File › Export", "",
                 R"({"path"?: string (".pdf" added when missing), "markup"?: bool})", nullptr, export_pdf, false});
  register_page_export_command(out);
  out.push_back({"file.printMarkup", "Print Markup", kPrint, "", R"({"value"?: bool (absent: toggle)})", nullptr,
                 print_markup, false});
  out.push_back({"file.printPdf", "Print to PDF", kPrint, "",
                 R"({"path": string, "pages"?: "1-3, 5", "range"?: "all|current|selection|custom", "parity"?: "all|odd|even", "copies"?: 1-999, "collate"?: bool, "paper"?: string|null, "markup"?: bool})",
                 nullptr, print_pdf, false});
  out.push_back({"file.print", "Print", "File", "Mod+P / Mod+Shift+F12 / Mod+F2 / Mod+Alt+I", "{}", nullptr,
                 print_dialog, false});
}

}  // namespace tavix::word
