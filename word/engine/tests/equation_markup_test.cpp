// An equation's own Office Math markup from a Word file, through the
// session's file door: written back as read while nobody edits the
// equation, never in place of an edit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <unistd.h>

#include "word/docx/docx_reader.h"
#include "word/docx/package.h"
#include "word/docx/tests/small_docx.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word::equation_markup_tests {
namespace {

using test::J;

// Markup the model does not map: a font on a math run, control properties
// with their own run properties, an argument size.
constexpr std::string_view kInline =
    "<m:oMath><m:r><w:rPr><w:rFonts w:ascii=\"XITS Math\" w:hAnsi=\"XITS Math\"/></w:rPr><m:t>x</m:t></m:r>"
    "<m:sSup><m:sSupPr><m:ctrlPr><w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/><w:i/>"
    "</w:rPr></m:ctrlPr></m:sSupPr><m:e><m:r><m:t>y</m:t></m:r></m:e><m:sup><m:argPr><m:argSz m:val=\"-1\"/>"
    "</m:argPr><m:r><m:t>2</m:t></m:r></m:sup></m:sSup></m:oMath>";
// This constant goes into the fixture and is also the text searched for in the saved part, so a
// hit means the equation came back byte for byte, attribute order included.
constexpr std::string_view kDisplay =
    "<m:oMath><m:f><m:fPr><m:ctrlPr><w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/>"
    "</w:rPr></m:ctrlPr></m:fPr><m:num><m:r><m:t>a</m:t></m:r></m:num><m:den><m:r><m:t>b</m:t></m:r></m:den>"
    "</m:f></m:oMath>";

// Block 0 holds "Sia ", the inline equation and " vero."; block 1 holds the display equation
// alone. The test steps address both by block number, so their order matters. The centring sits in
// the paragraph wrapper, outside kDisplay.
std::string fixture_docx() {
  // Without xml:space="preserve" the blank after "Sia" could be dropped, and the equation's marker
  // would no longer stand at byte 4.
  return tavix::test::docx_with_body("<w:p><w:r><w:t xml:space=\"preserve\">Sia </w:t></w:r>" + std::string(kInline) +
                              "<w:r><w:t xml:space=\"preserve\"> vero.</w:t></w:r></w:p><w:p><m:oMathPara>"
                              "<m:oMathParaPr><m:jc m:val=\"center\"/></m:oMathParaPr>" +
                              std::string(kDisplay) + "</m:oMathPara></w:p>");
}

// A folder of its own for a test's files, gone when the test ends.
struct ScratchDir {
  // The process id keeps test binaries that run at the same time apart. Tests within one process
  // get the same folder, so they must not overlap.
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tavix-engine-omml-" + std::to_string(::getpid()));
  ScratchDir() { std::filesystem::create_directories(path); }
  ~ScratchDir() {
    // The overload with an error code does not throw when removal fails; an exception leaving a
    // destructor would end the whole test run.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path operator/(std::string_view name) const { return path / name; }
};

// A file that cannot be opened gives an empty string, which shows up later as a package that does
// not open.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream closes when the function returns, so the bytes are written out before a session opens
// the file. A failed write is not reported here.
void write_file(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Returns an empty string when the package does not open or has no such part. Only the first case
// fails the test here; the second shows as markup counts of zero.
std::string document_xml(const std::string& docx) {
  auto package = Package::open(docx);
  EXPECT_TRUE(package);
  if (!package) return {};
  auto part = package->read_part("word/document.xml");
  return part && *part ? **part : std::string();
}

// Counts matches that do not overlap, stepping on by the length of `what` after each one. `what`
// must not be empty, or the step would be zero and the loop would not end.
std::size_t count_of(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The linear texts of the body's equations, in order.
std::vector<std::string> equations(const Document& doc) {
  std::vector<std::string> out;
  for (const IndexPath& path : doc.paragraph_paths(StoryRef::body())) {
    const Paragraph* p = doc.paragraph_at(Pos{StoryRef::body(), path, 0});
    // Objects that are not equations give null from as<> and are passed over. Only the linear text
    // is collected, so comparing two lists says nothing about the kept markup.
    for (std::size_t off : p->object_offsets())
      if (const auto* e = p->object_at(off)->as<InlineObject::Equation>()) out.push_back(e->linear);
  }
  return out;
}

// A failed ASSERT leaves this helper only: the calling step goes on with its next command, and the
// test is marked as failed.
void ok(Session& s, std::string_view id, std::string_view args = "{}") {
  auto r = s.execute(id, J(args));
  ASSERT_TRUE(r) << id << " " << args << ": " << (r ? "" : r.error().display());
}

void caret(Session& s, std::uint32_t block, std::uint64_t off) {
  s.state().selection = Selection::collapsed_at(Pos::body_start_of_block(block, off));
}

// The inline equation's marker stands after "Sia ".
constexpr std::uint64_t kInlineAt = 4;

// The two counts tell a kept equation from a rewritten one, so a case also proves that editing one
// equation leaves the other's markup alone. "unchanged" is the control: both must survive a plain
// open and save.
TEST(EquationMarkup, OpenEditSaveKeepsTheMarkupOnlyOfUneditedEquations) {
  const ScratchDir dir;
  const auto in = dir / "in.docx";
  write_file(in, fixture_docx());
  struct Case {
    std::string name;
    std::function<void(Session&)> steps;
    std::size_t inline_kept, display_kept;  // times each markup stands in the saved part
    std::string_view also;                   // more the saved part holds
  };
  const auto type_in_inline = [](Session& s) {
    caret(s, 0, kInlineAt);
    ok(s, "equation.edit");
    ok(s, "equation.type", R"({"text": "+1"})");
    ok(s, "equation.exit");
  };
  const std::vector<Case> cases = {
      {"unchanged", [](Session&) {}, 1, 1, ""},
      {"typed in", type_in_inline, 0, 1, "1</m:t>"},
      {"run coloured",
       [](Session& s) {
         // The marker takes three bytes of the paragraph's text, so 4 to 7 selects exactly the
         // inline equation. The colour is not typed into the equation, yet it counts as an edit of
         // it.
         s.state().selection = Selection{Pos::body_start_of_block(0, kInlineAt), Pos::body_start_of_block(0, kInlineAt + 3)};
         ok(s, "format.color", R"({"color": "C00000"})");
       },
       0, 1, "<w:color w:val=\"C00000\"/>"},
      {"justified",
       [](Session& s) {
         caret(s, 1, 0);
         // The justification lies outside kDisplay's own text, but changing it still gives up the
         // kept markup, hence the expected count of 0 for the display equation.
         ok(s, "equation.justify", R"({"jc": "left"})");
       },
       1, 0, "<m:jc m:val=\"left\"/>"},
      {"to linear",
       [](Session& s) {
         caret(s, 0, kInlineAt);
         ok(s, "equation.convert", R"({"to": "linear"})");
       },
       0, 1, "<m:lit/>"},
      {"to linear and back",
       [](Session& s) {
         caret(s, 0, kInlineAt);
         ok(s, "equation.convert", R"({"to": "linear"})");
         // Coming back to the professional form does not bring the markup back. Undo does, as the
         // "edit undone" case shows.
         ok(s, "equation.convert", R"({"to": "professional"})");
       },
       0, 1, ""},
      {"all to linear",
       [](Session& s) { ok(s, "equation.convert", R"({"to": "linear", "all": true})"); }, 0, 0, ""},
      {"edit undone",
       [&](Session& s) {
         type_in_inline(s);
         // A single undo must take back what was typed and restore the markup along with it.
         ok(s, "edit.undo");
       },
       1, 1, ""},
      {"edit undone and redone",
       [&](Session& s) {
         type_in_inline(s);
         ok(s, "edit.undo");
         ok(s, "edit.redo");
       },
       0, 1, "1</m:t>"},
      {"copied and pasted",
       [](Session& s) {
         s.state().selection = Selection{Pos::body_start_of_block(0, kInlineAt), Pos::body_start_of_block(0, kInlineAt + 3)};
         ok(s, "edit.copy");
         caret(s, 0, 0);
         // The pasted copy carries the markup too, so the saved part holds it twice.
         ok(s, "edit.paste");
       },
       2, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    // Building the arguments as JSON escapes whatever the temporary path contains.
    ok(s, "file.open", JsonValue{{"path", in.string()}}.dump());
    const std::vector<std::string> before = equations(s.document());
    // Both equations must have been read as such, or the zero counts below could hold for the
    // wrong reason.
    ASSERT_EQ(before.size(), 2u);
    c.steps(s);
    const auto out = dir / "out.docx";
    ok(s, "file.saveAs", JsonValue{{"path", out.string()}}.dump());
    const std::string saved = read_file(out);
    const std::string xml = document_xml(saved);
    EXPECT_EQ(count_of(xml, kInline), c.inline_kept) << xml;
    EXPECT_EQ(count_of(xml, kDisplay), c.display_kept) << xml;
    if (!c.also.empty()) {
      EXPECT_NE(xml.find(c.also), std::string::npos) << xml;
    }
    // Whatever was written, reading it back shows what the session held.
    auto back = open_docx(saved);
    ASSERT_TRUE(back) << back.error().detail;
    // Compared with the session as it is now, not with `before`, because most steps change the
    // equations.
    EXPECT_EQ(equations(*back), equations(s.document()));
  }
}

// The document's own JSON form carries the markup, so a document that goes
// through it still writes its unedited equations back as read.
TEST(EquationMarkup, TheJsonFormCarriesTheMarkup) {
  const ScratchDir dir;
  const auto in = dir / "json-in.docx", json = dir / "kept.json", out = dir / "json-out.docx";
  write_file(in, fixture_docx());
  Session s;
  ok(s, "file.open", JsonValue{{"path", in.string()}}.dump());
  // No format is passed: the file name's ending is all that differs from a save as a Word file.
  ok(s, "file.saveAs", JsonValue{{"path", json.string()}}.dump());
  // A second session makes sure the markup comes from the JSON file and not from memory the first
  // one still holds.
  Session again;
  ok(again, "file.open", JsonValue{{"path", json.string()}}.dump());
  ok(again, "file.saveAs", JsonValue{{"path", out.string()}}.dump());
  const std::string xml = document_xml(read_file(out));
  EXPECT_EQ(count_of(xml, kInline), 1u) << xml;
  EXPECT_EQ(count_of(xml, kDisplay), 1u) << xml;
}

}  // namespace
}  // namespace tavix::word::equation_markup_tests
