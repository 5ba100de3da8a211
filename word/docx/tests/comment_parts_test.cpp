// The comment parts (paragraph ids, durable ids, the reply and date
// extensions) and the document property parts, with the document's privacy
// settings: what a package written from a small model holds.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "word/docx/detail/wml/docx_shared.h"
#include "word/docx/docx_reader.h"
#include "word/docx/docx_writer.h"

namespace tavix {
namespace {

using namespace word;

// Maps each part's name to its bytes as text; if writing fails, the test fails and the map is
// empty. Looking up a missing name with [] adds it with empty text, so ask contains before that.
// References taken from the map stay valid through such additions.
std::map<std::string, std::string> parts_of(const Document& d) {
  std::map<std::string, std::string> out;
  auto parts = write_docx_parts(d, DocxKind::Docx);
  EXPECT_TRUE(parts.has_value());
  if (parts)
    for (const WrittenPart& p : *parts) out[p.name] = std::string(p.data.begin(), p.data.end());
  return out;
}

// The search moves on by one character, so overlapping matches count too.
std::size_t count_of(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A document with comments `ids`, each one paragraph "Nota {id}" by Mario
// Rossi, with a date in UTC.
Document with_comments(std::initializer_list<std::uint32_t> ids) {
  Document d = Document::from_plain_text("testo commentato");
  for (std::uint32_t id : ids) {
    Comment c;
    c.author = "Mario Rossi";
    c.initials = "MR";
    c.date = "2024-05-01T10:00:00Z";
    // The story lives in the document as a part of its own and the comment holds only its id. A
    // comment whose id names no part has no text, which a later test uses.
    c.part = d.add_part_id(PartKind::comment, {Block::shared(Paragraph::from_text("Nota " + std::to_string(id), {}))});
    // A repeated id would keep the first comment, since emplace does not replace an entry.
    d.comments.emplace(id, std::move(c));
  }
  return d;
}

TEST(DurableIds, TheValidityRule) {
  struct Case {
    std::string_view text;
    std::optional<std::uint32_t> value;
  };
  // Hexadecimal in either case, with an optional plus sign, from 1 to 7FFFFFFE. The sign counts
  // toward the eight characters: +12345678 would be in range but has nine. Leading zeros are fine,
  // so 0000000A is 10.
  const Case cases[] = {
      {"7FA", 0x7FA},          {"+7fa", 0x7FA},     {"1", 1},          {"7FFFFFFE", 0x7FFFFFFE},
      {"7FFFFFFF", {}},        {"80000000", {}},    {"0", {}},         {"-1", {}},
      {"123456789", {}},       {"", {}},            {"+", {}},         {"-", {}},
      {"+12345678", {}},       {"12G4", {}},        {"++1", {}},       {"0000000A", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_durable_id(c.text), c.value);
  }
}

TEST(CommentParts, ParagraphAndDurableIdsInCommentOrder) {
  // The gaps in the comment ids show that paragraph ids are counted by position, not derived from
  // them: comments 5, 7 and 9 get 10000001, 10000002 and 10000003.
  Document d = with_comments({5, 7, 9});
  auto parts = parts_of(d);
  const std::string& comments = parts["word/comments.xml"];
  // The paragraph id joins the parts, so the same value must appear in the comments, in the reply
  // part and in the id part. With no stored durable id, the generated one here equals the
  // paragraph id.
  for (std::string_view id : {"10000001", "10000002", "10000003"}) {
    EXPECT_EQ(count_of(comments, "w14:paraId=\"" + std::string(id) + "\""), 1u) << id;
    EXPECT_NE(parts["word/commentsExtended.xml"].find("w15:paraId=\"" + std::string(id) + "\""), std::string::npos);
    EXPECT_NE(parts["word/commentsIds.xml"].find("<w16cid:commentId w16cid:paraId=\"" + std::string(id) +
                                                 "\" w16cid:durableId=\"" + std::string(id) + "\"/>"),
              std::string::npos)
        << parts["word/commentsIds.xml"];
  }
  EXPECT_NE(parts["word/commentsIds.xml"].find(
                "<w16cid:commentsIds xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
                "xmlns:w16cid=\"http://schemas.microsoft.com/office/word/2016/wordml/cid\" mc:Ignorable=\"w16cid\">"),
            std::string::npos);
  // This part is keyed by the durable id, not by the paragraph id.
  EXPECT_NE(parts["word/commentsExtensible.xml"].find(
                "<w16cex:commentExtensible w16cex:durableId=\"10000001\" w16cex:dateUtc=\"2024-05-01T10:00:00Z\"/>"),
            std::string::npos)
      << parts["word/commentsExtensible.xml"];
  EXPECT_NE(comments.find("<w:comment w:id=\"5\" w:author=\"Mario Rossi\" w:date=\"2024-05-01T10:00:00Z\" "
                          "w:initials=\"MR\">"),
            std::string::npos);
  // The body's paragraphs get no comment ids.
  EXPECT_EQ(parts["word/document.xml"].find("w14:paraId"), std::string::npos);
  // Read back, every comment keeps its durable id.
  auto read = open_docx(*write_docx(d, DocxKind::Docx));
  ASSERT_TRUE(read);
  // Comment 7 is the second in order, hence the second generated id.
  EXPECT_EQ(read->comments.at(7).durable_id, std::optional<std::string>("10000002"));
}

TEST(CommentParts, StoredDurableIdsKeptOnceAndNeverReusedByGeneratedOnes) {
  struct Case {
    std::string_view name;
    std::vector<std::optional<std::string>> stored;  // by comment, in id order
    std::vector<std::string_view> written;
  };
  // A kept id is rewritten as eight upper-case digits, so 7FA becomes 000007FA. The values are
  // compared, not the texts, which makes +7fa a duplicate. In the last case the third comment owns
  // 10000001, so the first two start at 10000002: stored ids have to be gathered from all comments
  // before any is generated.
  const Case cases[] = {
      {"7FA and +7fa name one id: the second gets a new one", {"7FA", "+7fa"}, {"000007FA", "10000001"}},
      {"invalid ids are replaced", {"80000000", "0", "-1", "123456789", ""},
       {"10000001", "10000002", "10000003", "10000004", "10000005"}},
      {"a stored id of a later comment is never generated", {std::nullopt, std::nullopt, "10000001"},
       {"10000002", "10000003", "10000001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document d = with_comments({});
    // The index serves as comment id, so the comments are written in the order of the table.
    for (std::uint32_t i = 0; i < c.stored.size(); ++i) {
      Comment comment;
      comment.author = "Ada";
      comment.part = d.add_part_id(PartKind::comment, {Block::shared(Paragraph::from_text("x", {}))});
      comment.durable_id = c.stored[i];
      d.comments.emplace(i, std::move(comment));
    }
    // A copy, because the map is a temporary and is gone after this statement.
    const std::string ids = parts_of(d)["word/commentsIds.xml"];
    // Each search starts after the previous hit, so the ids must appear in the expected order and
    // not merely be present.
    std::size_t from = 0;
    for (std::string_view want : c.written) {
      const std::size_t at = ids.find("w16cid:durableId=\"" + std::string(want) + "\"", from);
      // Must stop on a miss: adding one to npos would wrap to 0 and search from the start again.
      ASSERT_NE(at, std::string::npos) << want << "\n" << ids;
      from = at + 1;
    }
  }
}

TEST(CommentParts, CommentsWithoutParagraphsGetNoExtensionRecords) {
  Document d = with_comments({1});
  // Comment 2's story is missing; comment 3's ends with a table.
  Comment lost;
  lost.author = "Ada";
  // No part with this number was added, so the comment has an author but no story.
  lost.part = 999;
  d.comments.emplace(2, lost);
  Table table;
  Comment boxed;
  boxed.author = "Ada";
  boxed.parent = 2;  // its parent has no paraId
  // The story ends with a table, so the id has to go to the last paragraph before it instead of to
  // the last block.
  boxed.part = d.add_part_id(PartKind::comment,
                             {Block::shared(Paragraph::from_text("prima della tabella", {})), Block::shared(table)});
  d.comments.emplace(3, boxed);
  auto parts = parts_of(d);
  const std::string& comments = parts["word/comments.xml"];
  EXPECT_NE(comments.find("<w:comment w:id=\"2\" w:author=\"Ada\">"), std::string::npos) << comments;
  // The missing story took number 2: the next comment has 10000003, on
  // the paragraph before its table.
  EXPECT_EQ(comments.find("10000002"), std::string::npos);
  const std::size_t id3 = comments.find("w14:paraId=\"10000003\"");
  ASSERT_NE(id3, std::string::npos) << comments;
  // The id is an attribute in the paragraph's opening tag, so it comes before that paragraph's
  // text; an id placed in the table would come after it.
  EXPECT_LT(id3, comments.find("prima della tabella"));
  const std::string& extended = parts["word/commentsExtended.xml"];
  // Records exist for comments 1 and 3 only. Comment 3 is written without a parent, because its
  // parent has no paragraph id to refer to.
  EXPECT_EQ(count_of(extended, "<w15:commentEx "), 2u) << extended;
  EXPECT_EQ(extended.find("w15:paraIdParent"), std::string::npos);
  EXPECT_EQ(count_of(parts["word/commentsIds.xml"], "<w16cid:commentId "), 2u);

  // Comments that all lack paragraphs: the comments and an empty reply part, no durable ids.
  Document bare = with_comments({});
  // The same comment can be used again, since the map above took a copy.
  bare.comments.emplace(0, lost);
  auto bare_parts = parts_of(bare);
  EXPECT_TRUE(bare_parts.contains("word/comments.xml"));
  EXPECT_EQ(bare_parts["word/commentsExtended.xml"].find("<w15:commentEx "), std::string::npos);
  EXPECT_FALSE(bare_parts.contains("word/commentsIds.xml"));
  EXPECT_FALSE(bare_parts.contains("word/commentsExtensible.xml"));
  // No comments: none of the four parts.
  auto none = parts_of(Document::from_plain_text("x"));
  for (std::string_view name : {"word/comments.xml", "word/commentsExtended.xml"}) EXPECT_FALSE(none.contains(std::string(name)));
  EXPECT_EQ(none["word/_rels/document.xml.rels"].find("comments"), std::string::npos);
}

TEST(Privacy, PersonalInformationAndDatesLeaveEveryPart) {
  struct Case {
    bool personal, dates;
  };
  // The two settings are independent, so each is tried alone and then both together.
  for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::to_string(c.personal) + std::to_string(c.dates));
    Document d = with_comments({0});
    d.settings.remove_personal_info = c.personal;
    d.settings.remove_date_time = c.dates;
    d.core.creator = "Mario Rossi";
    d.core.last_modified_by = "Mario Rossi";
    d.core.title = "Relazione";
    // Extended properties are carried as lines of a name, a tab and a value. Company and Manager
    // identify people or their employer, while Template does not and has to survive.
    const std::string kept = "Company\tRossi Srl\nTemplate\tNormal.dotm\nManager\tAnna Bianchi\n";
    d.passthrough["pennavelo:app.kept"] = std::make_shared<const std::vector<std::uint8_t>>(kept.begin(), kept.end());
    auto parts = parts_of(d);
    // All parts are joined so that a name left in any one of them is found, not just in those
    // checked by name below.
    std::string all;
    for (const auto& [name, data] : parts) all += data;
    const std::string& comments = parts["word/comments.xml"];
    if (c.personal) {
      EXPECT_EQ(all.find("Mario Rossi"), std::string::npos);
      EXPECT_EQ(all.find("Rossi Srl"), std::string::npos);
      EXPECT_EQ(all.find("Anna Bianchi"), std::string::npos);
      // In comments the author and initials are replaced by neutral values, whereas the core
      // properties drop their elements altogether.
      EXPECT_NE(comments.find("w:author=\"Author\""), std::string::npos);
      EXPECT_NE(comments.find("w:initials=\"A\""), std::string::npos);
      EXPECT_EQ(parts["docProps/core.xml"].find("dc:creator"), std::string::npos);
      EXPECT_EQ(parts["docProps/core.xml"].find("cp:lastModifiedBy"), std::string::npos);
    } else {
      EXPECT_NE(comments.find("w:author=\"Mario Rossi\""), std::string::npos);
      EXPECT_NE(parts["docProps/app.xml"].find("<Company>Rossi Srl</Company>"), std::string::npos);
    }
    // Checked under every combination: the title and the template are not personal information and
    // must stay.
    EXPECT_NE(parts["docProps/core.xml"].find("<dc:title>Relazione</dc:title>"), std::string::npos);
    EXPECT_NE(parts["docProps/app.xml"].find("<Template>Normal.dotm</Template>"), std::string::npos);
    if (c.dates) {
      // The date is held in two places, as an attribute of the comment and as the UTC date in the
      // extensible part, and both have to go.
      EXPECT_EQ(comments.find("w:date="), std::string::npos);
      EXPECT_EQ(parts["word/commentsExtensible.xml"].find("dateUtc"), std::string::npos);
    }
  }
}

TEST(DocumentProperties, CorePartOrderAndTheExtendedPropertiesKept) {
  // One line break makes two paragraphs with four words, the counts expected in the extended
  // properties below.
  Document d = Document::from_plain_text("Uno due tre\nquattro");
  d.core.category = "Lavoro";
  d.core.revision = 7;
  d.core.created = "2024-01-01T00:00:00Z";
  d.core.title = "T";
  auto parts = parts_of(d);
  const std::string& core = parts["docProps/core.xml"];
  // The fields were set in another order, so the order checked here comes from the writer.
  EXPECT_LT(core.find("<dc:title>"), core.find("<cp:category>"));
  EXPECT_LT(core.find("<cp:category>"), core.find("<cp:revision>7</cp:revision>"));
  EXPECT_LT(core.find("<cp:revision>"), core.find("<dcterms:created"));
  // An empty document writes no empty elements. The colon in the searched text keeps dcterms
  // elements from matching.
  EXPECT_EQ(parts_of(Document())["docProps/core.xml"].find("<dc:"), std::string::npos);

  // The first line has no tab and so gives no value; Company comes from the third, without its
  // carriage return. TotalTime is not among the names taken over. Manager stands on the eighth
  // line and is still read, Template on the ninth.
  const std::string kept =
      "Company\r\nTotalTime\t12\nCompany\tACME\r\nHyperlinkBase\thttp://x\nLinksUpToDate\tfalse\nSharedDoc\tfalse\n"
      "ScaleCrop\tfalse\nManager\tM\nTemplate\tNono.dotm\n";
  d.passthrough["pennavelo:app.kept"] = std::make_shared<const std::vector<std::uint8_t>>(kept.begin(), kept.end());
  // Words and paragraphs are counted from the document, and the kept values follow them.
  const std::string app = parts_of(d)["docProps/app.xml"];
  EXPECT_NE(app.find("<Application>Tavix</Application><Words>4</Words><Paragraphs>2</Paragraphs>"
                     "<DocSecurity>0</DocSecurity><Company>ACME</Company><HyperlinkBase>http://x</HyperlinkBase>"),
            std::string::npos)
      << app;
  EXPECT_EQ(app.find("TotalTime"), std::string::npos);
  EXPECT_NE(app.find("<Manager>M</Manager>"), std::string::npos);
  // Only the first eight lines are looked at.
  EXPECT_EQ(app.find("Nono.dotm"), std::string::npos);
}

}  // namespace
}  // namespace tavix
