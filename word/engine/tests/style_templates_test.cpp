// The template link, updating styles from a template, the organizer, and
// copying styles between documents.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/styles.h"
#include "word/engine/tests/command_error.h"
#include "word/engine/tests/test_json.h"
#include "word/engine/tests/style_fixture.h"
#include "word/formats/data_uri.h"
#include "word/formats/document_writing.h"

namespace tavix::word {
namespace {

using test::J;
using test::error_of;
using test::named_style;

// A source document whose sheet holds exactly these styles.
Document source_with(std::vector<Style> styles) {
  Document d;
  // Assigning the list drops whatever styles a new document starts with; the sheet's defaults are
  // left alone.
  d.styles.mut().styles = std::move(styles);
  return d;
}

// Returns its argument. The call's parentheses keep the commas of a braced list from splitting the
// arguments of EXPECT_EQ, and the parameter type turns the list into a vector.
std::vector<std::string> names(const std::vector<std::string>& v) { return v; }

TEST(StyleCopy, HeadingBasedOnANormalTheDocumentHasByName) {
  Document doc;
  StyleSheet& sheet = doc.styles.mut();
  sheet.styles.clear();
  // The id differs from the source's `Normal`, but the name matches when case is ignored. The copy
  // therefore reuses this style and must point the heading's `based_on` and `next` at the id
  // `Plain`.
  sheet.styles.push_back(named_style("Plain", "normal"));
  Style normal = named_style("Normal", "Normal");
  Style head = named_style("Head", "Head");
  head.based_on = "Normal";
  head.next = "Normal";
  const Document src = source_with({normal, head});
  const StyleCopyResult r = copy_styles_from(doc, src, {"Head"});
  EXPECT_EQ(r.added, names({"Head"}));
  EXPECT_TRUE(r.replaced.empty());
  // Plain and Head: the source's own Normal isn't brought along.
  EXPECT_EQ(doc.styles->styles.size(), 2u);
  EXPECT_EQ(doc.styles->get("Head")->based_on, "Plain");
  EXPECT_EQ(doc.styles->get("Head")->next, "Plain");
}

TEST(StyleCopy, LinkedPairsSkipsAndFreshIds) {
  Document doc;
  StyleSheet& sheet = doc.styles.mut();
  sheet.styles.clear();
  sheet.styles.push_back(named_style("Emph", "Emphasis"));  // a paragraph style
  Style title = named_style("Title", "Title");
  sheet.styles.push_back(title);
  Style builtin_body = named_style("Body", "Body");
  builtin_body.builtin = true;
  sheet.styles.push_back(builtin_body);

  // P and PChar link to each other, so asking for P alone brings both.
  Style p = named_style("P", "Pair");
  p.linked = "PChar";
  Style c = named_style("PChar", "Pair Char", StyleKind::Character);
  c.linked = "P";
  // Lonely links to Other, but Other links elsewhere. That is no pair, so the copy drops the link
  // and leaves Other behind.
  Style lonely = named_style("L", "Lonely");
  lonely.linked = "Other";
  Style other = named_style("Other", "Other", StyleKind::Character);
  other.linked = "Third";
  // Its name matches the document's Emphasis except for case, but that is a paragraph style and
  // this a character style. A style can't replace one of another kind, so it is skipped.
  Style emph = named_style("E", "emphasis", StyleKind::Character);
  // The id is taken by a style with a different name, so this is a new style that needs a fresh
  // id, `TitleX`.
  Style title_x = named_style("Title", "Title X");
  // Matches the built-in Body by name. The replacement keeps the document's id and built-in flag
  // but takes the source's name and formatting. Its `based_on` of `B` would be mapped to `Body`,
  // the style itself, so it has to be cleared.
  Style body = named_style("B", "BODY");
  body.chr.bold = true;
  body.based_on = "B";
  const Document src = source_with({p, c, lonely, other, emph, title_x, body});
  const StyleCopyResult r = copy_styles_from(doc, src, {"P", "L", "E", "Title", "B"});
  EXPECT_EQ(r.added, names({"Pair", "Pair Char", "Lonely", "Title X"}));
  EXPECT_EQ(r.replaced, names({"BODY"}));
  EXPECT_EQ(r.skipped, names({"emphasis"}));
  EXPECT_EQ(doc.styles->get("P")->linked, "PChar");
  EXPECT_EQ(doc.styles->get("PChar")->linked, "P");
  EXPECT_FALSE(doc.styles->get("L")->linked.has_value());
  EXPECT_EQ(doc.styles->get("Other"), nullptr);
  EXPECT_EQ(doc.styles->get("TitleX")->name, "Title X");
  EXPECT_EQ(doc.styles->get("Title")->name, "Title");
  const Style* b = doc.styles->get("Body");
  EXPECT_EQ(b->name, "BODY");
  EXPECT_TRUE(b->builtin);
  EXPECT_EQ(b->chr.bold, true);
  EXPECT_FALSE(b->based_on.has_value());  // resolves to itself
  EXPECT_EQ(doc.styles->get("Emph")->kind, StyleKind::Paragraph);
}

TEST(StyleCopy, ListsAreCopiedOncePerCopy) {
  Document doc;
  // Both documents start without lists, so the counts and new ids below come from this copy alone.
  doc.numbering.mut() = Numbering{};
  Document src;
  Numbering& lists = src.numbering.mut();
  lists = Numbering{};
  AbstractNum a;
  a.id = 5;
  a.name = "src list";
  a.levels = {Level::default_decimal()};
  a.levels[0].style = "N1";
  a.nsid = "ABCD";
  lists.abstracts.push_back(a);
  // List 9 uses the abstract definition 5. Neither id is kept: in the empty target they become 1
  // and 0.
  lists.nums.push_back(Num{9, 5, {}, {}});
  Style n1 = named_style("N1", "Numbered One");
  n1.para.numbering = NumRef{9, 0};
  Style n2 = named_style("N2", "Numbered Two");
  // Shares list 9 with N1 at another level. The copy must remember that 9 became 1, giving {1, 0}
  // and {1, 1}, rather than add a second list.
  n2.para.numbering = NumRef{9, 1};
  Style missing = named_style("N3", "Numbered Three");
  // No list 44 exists in the source, so the copied style ends up with no numbering instead of a
  // dangling reference.
  missing.para.numbering = NumRef{44, 0};
  Style zero = named_style("N4", "Not numbered");
  // A list id of 0 refers to no list to copy, and the reference is kept unchanged, level included.
  zero.para.numbering = NumRef{0, 2};
  src.styles.mut().styles = {n1, n2, missing, zero};
  copy_styles_from(doc, src, {"N1", "N2", "N3", "N4"});
  ASSERT_EQ(doc.numbering->nums.size(), 1u);
  ASSERT_EQ(doc.numbering->abstracts.size(), 1u);
  EXPECT_EQ(doc.numbering->nums[0].id, 1u);
  EXPECT_EQ(doc.numbering->abstracts[0].id, 0u);
  EXPECT_EQ(doc.numbering->abstracts[0].name, "src list");
  // The `nsid` is dropped from the copied definition, while its name and the level's link to style
  // N1 are kept.
  EXPECT_FALSE(doc.numbering->abstracts[0].nsid.has_value());
  EXPECT_EQ(doc.numbering->abstracts[0].levels[0].style, "N1");
  EXPECT_EQ(doc.styles->get("N1")->para.numbering, (NumRef{1, 0}));
  EXPECT_EQ(doc.styles->get("N2")->para.numbering, (NumRef{1, 1}));
  EXPECT_FALSE(doc.styles->get("N3")->para.numbering.has_value());
  EXPECT_EQ(doc.styles->get("N4")->para.numbering, (NumRef{0, 2}));
}

TEST(StyleCopy, TemplateWithoutStylesStillReplacesDefaults) {
  Document doc;
  Document tmpl;
  tmpl.styles.mut().styles.clear();
  tmpl.styles.mut().default_chr.font = "Garamond";
  tmpl.styles.mut().default_para.space_after = 3;
  const std::size_t before = doc.styles->styles.size();
  const StyleCopyResult r = apply_template_styles(doc, tmpl);
  // The result lists styles only, so replaced document defaults leave all three lists empty.
  EXPECT_EQ(r.to_json(), J(R"({"added": [], "replaced": [], "skipped": []})"));
  EXPECT_EQ(doc.styles->default_chr.font, "Garamond");
  EXPECT_EQ(doc.styles->default_para.space_after, 3.0f);
  EXPECT_EQ(doc.styles->styles.size(), before);
}

TEST(TemplatePaths, Resolution) {
  // The second argument is the document's own path; its folder is the base for a relative template
  // path, which comes back unchanged when there is no document path. For file URLs the scheme and
  // `localhost` match in any case, `%20` is decoded, a stray `%` stays, and the slash before a
  // drive letter goes. Other hosts, http and network shares give no path.
  expect_calls<const char*, std::optional<std::string>, std::optional<std::string>>(resolve_template_path, {
      {"file:///a/b.dotx", std::nullopt, "/a/b.dotx"},
      {"file://localhost/a/b.dotx", std::nullopt, "/a/b.dotx"},
      {"FILE://LOCALHOST/a/my%20t.dotx", std::nullopt, "/a/my t.dotx"},
      {"file:///a/100%.dotx", std::nullopt, "/a/100%.dotx"},
      {"file://server/a.dotx", std::nullopt, std::nullopt},
      {"http://x/a.dotx", std::nullopt, std::nullopt},
      {"//share/a.dotx", std::nullopt, std::nullopt},
      {"\\\\share\\a.dotx", std::nullopt, std::nullopt},
      {"file:///C:/t.dotx", std::nullopt, "C:/t.dotx"},
      {"  t.dotx  ", std::string("/home/u/doc.docx"), "/home/u/t.dotx"},
      {"t.dotx", std::nullopt, "t.dotx"},
      {"/abs/t.dotx", std::string("/home/u/doc.docx"), "/abs/t.dotx"},
      {"", std::nullopt, std::nullopt},
  });
}

TEST(TemplateCommands, LinkAttachDetach) {
  Session s;
  // The blanks around the path are trimmed before it is stored. Without `update` the template
  // isn't read, so the file need not exist.
  auto r = s.execute("tools.attachTemplate", J(R"({"path": "  Normal.dotm  ", "linkStyles": true})"));
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(*r, J(R"({"linkStyles": true, "template": "Normal.dotm"})"));
  EXPECT_EQ(*s.execute("tools.templates", J("{}")), *r);
  // With no value given the command flips the setting: true to false here, and back to true on the
  // next line.
  EXPECT_EQ(*s.execute("tools.linkStyles", J("{}")), J(R"({"linkStyles": false, "template": "Normal.dotm"})"));
  EXPECT_EQ(*s.execute("tools.linkStyles", J("{}")), J(R"({"linkStyles": true, "template": "Normal.dotm"})"));
  // Detaching clears the link setting too, which the line before had left on.
  EXPECT_EQ(*s.execute("tools.detachTemplate", J("{}")), J(R"({"linkStyles": false, "template": null})"));
  EXPECT_EQ(error_of(s.execute("tools.attachTemplate", J(R"({"path": "  "})"))), "bad parameters: `path` is empty");
  EXPECT_EQ(error_of(s.execute("tools.attachTemplate", J("{}"))), "bad parameters: `path` (string) is required");
  // Without a `path`, the update falls back to the attached template, and that was just detached.
  EXPECT_EQ(error_of(s.execute("tools.updateStyles", J("{}"))),
            "bad parameters: no template is attached; give `path`");
}

TEST(TemplateCommands, RefusalsChangeNothing) {
  Session s;
  const std::string too_long(32769, 'a');
  EXPECT_EQ(error_of(s.execute("tools.attachTemplate", JsonValue{{"path", too_long}})),
            "bad parameters: `path` is too long");
  // The added extension is an accepted one, so the length is the only ground for refusal.
  EXPECT_EQ(error_of(s.execute("styles.organizer", JsonValue{{"path", too_long + ".dotx"}})),
            "bad parameters: `path` is too long");
  EXPECT_EQ(error_of(s.execute("tools.attachTemplate", J(R"({"path": "notes.TXT", "update": true})"))),
            "bad parameters: `notes.TXT` is not a document or template with styles");
  // The attach with `update` failed on the file type, and the template link must not have been
  // stored on the way.
  EXPECT_FALSE(s.document().settings.attached_template.has_value());
  EXPECT_EQ(error_of(s.execute("tools.updateStyles", J(R"({"path": "http://x/t.dotx"})"))),
            "`http://x/t.dotx` is not a local file");
  // When `data` is present it is decoded instead of reading the file, so the error is about base64
  // and not about a missing `t.dotx`.
  EXPECT_EQ(error_of(s.execute("tools.updateStyles", J(R"({"path": "t.dotx", "data": "***"})"))),
            "bad parameters: bad base64");
  // Entries that aren't strings don't count as names, so a list of two numbers is treated as
  // empty. An object in place of the list, as in the next call, is refused for its type.
  EXPECT_EQ(error_of(s.execute("styles.copyFrom", J(R"({"path": "t.dotx", "styles": [1, 2]})"))),
            "bad parameters: `styles` is empty");
  EXPECT_EQ(error_of(s.execute("styles.copyFrom", J(R"({"path": "t.dotx", "styles": {}})"))),
            "bad parameters: `styles` (list of style names) is required");
  EXPECT_EQ(error_of(s.execute("styles.copyFrom", J(R"({"styles": ["x"]})"))),
            "bad parameters: `path` (string) is required");
  EXPECT_FALSE(s.execute("tools.updateStyles", J(R"({"path": "/nonexistent/dir/t.dotx"})")));
}

// A template file with a custom style "Fancy" and a changed Heading 1.
class TemplateFile : public ::testing::Test {
protected:
  void SetUp() override {
    // The running test's name is part of the folder name, so the tests of this fixture don't share
    // files within a run.
    dir_ = std::filesystem::temp_directory_path() /
           ("tavix_style_templates_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    Document tmpl;
    Style fancy;
    fancy.id = "Fancy";
    fancy.name = "Fancy";
    fancy.based_on = "Normal";
    fancy.chr.italic = true;
    tmpl.styles.mut().insert_or_replace(fancy);
    // Relies on a new document already having a `Heading1` style, as the returned pointer is used
    // unchecked.
    tmpl.styles.mut().get_mut("Heading1")->chr.size = 40;
    path_ = (dir_ / "house.dotx").string();
    ASSERT_TRUE(save_document_to_path(path_, tmpl, std::nullopt, {}));
    // The same document is also encoded in memory, so the tests can supply the template either as
    // a file or as bytes.
    auto bytes = encode_document("house.dotx", tmpl, std::nullopt, {});
    ASSERT_TRUE(bytes);
    data_ = tavix::formats::encode_base64(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code doesn't throw, so a failed cleanup can't fail the test by an
    // exception.
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
  std::string path_;
  // The template's bytes in base64, the form the commands take in `data`.
  std::string data_;
};

TEST_F(TemplateFile, UpdateStylesFromTheAttachedTemplate) {
  Session s;
  auto r = s.execute("tools.attachTemplate", JsonValue{{"path", path_}, {"update", true}});
  ASSERT_TRUE(r) << error_of(r);
  ASSERT_TRUE(r->contains("updated"));
  const JsonValue& updated = (*r)["updated"];
  // Searches the list instead of comparing it whole, since the template carries other styles
  // besides Fancy.
  EXPECT_NE(std::find(updated["added"].begin(), updated["added"].end(), JsonValue("Fancy")), updated["added"].end());
  EXPECT_EQ(s.document().styles->get("Heading1")->chr.size, 40.0f);
  EXPECT_EQ(s.document().styles->get("Fancy")->chr.italic, true);
  EXPECT_EQ(s.document().settings.attached_template, path_);

  // The same from the bytes, under a name that need not exist.
  Session t;
  auto from_data = t.execute("tools.updateStyles", JsonValue{{"path", "elsewhere.dotx"}, {"data", data_}});
  ASSERT_TRUE(from_data) << error_of(from_data);
  EXPECT_NE(t.document().styles->get("Fancy"), nullptr);
}

TEST_F(TemplateFile, RelativePathsFollowTheDocumentsFolder) {
  Session s;
  // Only the folder of this path matters; `letter.docx` itself is never created.
  s.state().file_path = (dir_ / "letter.docx").string();
  ASSERT_TRUE(s.execute("tools.updateStyles", J(R"({"path": "house.dotx"})")));
  EXPECT_NE(s.document().styles->get("Fancy"), nullptr);
}

TEST_F(TemplateFile, OrganizerCopyAndRename) {
  Session s;
  auto org = s.execute("styles.organizer", JsonValue{{"path", path_}});
  ASSERT_TRUE(org) << error_of(org);
  ASSERT_TRUE(org->contains("file"));
  EXPECT_EQ((*org)["file"]["path"], path_);
  // Stays false if no entry has the id `Fancy`, so a missing entry fails as surely as one with
  // wrong fields.
  bool listed = false;
  for (const auto& e : (*org)["file"]["styles"])
    if (e["id"] == "Fancy") listed = e == J(R"({"builtIn": false, "id": "Fancy", "name": "Fancy", "type": "paragraph"})");
  EXPECT_TRUE(listed);
  EXPECT_FALSE(s.execute("styles.organizer", J("{}"))->contains("file"));

  // `styles` may be a single string instead of a list, and names match in any case. The result
  // gives the style's own spelling, `Fancy`.
  auto copied = s.execute("styles.copyFrom", JsonValue{{"path", path_}, {"styles", "fancy"}});
  ASSERT_TRUE(copied) << error_of(copied);
  EXPECT_EQ(*copied, J(R"({"added": ["Fancy"], "replaced": [], "skipped": []})"));
  // One unknown name makes the whole request an error, even though Fancy next to it exists.
  EXPECT_EQ(error_of(s.execute("styles.copyFrom", JsonValue{{"path", path_}, {"styles", {"Fancy", "Nope"}}})),
            "bad parameters: `" + path_ + "` has no style `Nope`");

  // The name is trimmed, and a change of case alone isn't a clash with the style's own old name.
  // The id stays `Fancy`, so references to it still hold.
  auto renamed = s.execute("styles.rename", J(R"({"style": "Fancy", "name": "  FANCY "})"));
  ASSERT_TRUE(renamed) << error_of(renamed);
  EXPECT_EQ(*renamed, J(R"({"id": "Fancy", "name": "FANCY"})"));
  EXPECT_EQ(error_of(s.execute("styles.rename", J(R"({"style": "Fancy", "name": "heading 1"})"))),
            "a style named `heading 1` already exists");
  // The new name is free, so the refusal rests on the style being built in.
  EXPECT_EQ(error_of(s.execute("styles.rename", J(R"({"style": "Normal", "name": "Unused name"})"))),
            "`Normal` is a built-in style and can't be renamed");
  // The length is counted after trimming, so a single blank has 0 characters. The next call tries
  // 254, one above the limit.
  EXPECT_EQ(error_of(s.execute("styles.rename", J(R"({"style": "Fancy", "name": " "})"))),
            "bad parameters: a style name has 1 to 253 characters");
  EXPECT_EQ(error_of(s.execute("styles.rename", JsonValue{{"style", "Fancy"}, {"name", std::string(254, 'n')}})),
            "bad parameters: a style name has 1 to 253 characters");
  EXPECT_EQ(error_of(s.execute("styles.rename", J(R"({"style": "Gone", "name": "x"})"))),
            "bad parameters: no style `Gone`");
  // The refused renames left the last accepted name in place.
  EXPECT_EQ(s.document().styles->get("Fancy")->name, "FANCY");
}

TEST(TemplateCommands, OrganizerSortsByLowerCaseName) {
  Session s;
  StyleSheet& sheet = s.state().document.styles.mut();
  // The names are neither in order nor in one case: comparing raw bytes would put "Banana" first,
  // as "B" (66) sorts before "a" (97).
  sheet.styles = {named_style("c", "cherry"), named_style("a", "apple"), named_style("b", "Banana")};
  auto r = s.execute("styles.organizer", J("{}"));
  ASSERT_TRUE(r);
  std::vector<std::string> order;
  for (const auto& e : (*r)["document"]) order.push_back(e["name"].get<std::string>());
  EXPECT_EQ(order, (std::vector<std::string>{"apple", "Banana", "cherry"}));
}

}  // namespace
}  // namespace tavix::word
