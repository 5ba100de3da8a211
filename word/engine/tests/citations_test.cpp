// Citations: the style catalogue, author names, citation and bibliography
// texts, source tags, and the sources, citation and style commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "word/engine/detail/citations.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/references_fixture.h"

namespace tavix::word::citations_tests {
namespace {

using test::J;
using references_fixture::error_of;
using references_fixture::at;
using references_fixture::para;

// Sets four fields and leaves the rest, including `kind`, at the defaults of `Source`. A source
// left this way still renders as a book: GB/T 7714 gives it the [M] mark in the bibliography cases
// below.
Source book(std::string author, std::string year, std::string title, std::string publisher = "") {
  Source s;
  s.author = std::move(author);
  s.year = std::move(year);
  s.title = std::move(title);
  s.publisher = std::move(publisher);
  return s;
}

// `k` counts all inline objects of the paragraph, not just its fields. The result is null when the
// block is no paragraph or `k` is past the last object, so check it before use where that may
// happen. The block itself must exist, since its index is not checked here.
const InlineObject::Field* field_at(const Session& s, std::uint32_t block, std::size_t k = 0) {
  const Paragraph* p = s.document().body[block]->para();
  return p && k < p->objects.size() ? p->objects[k].as<InlineObject::Field>() : nullptr;
}

// Lookup ignores case and outer spaces and takes the display name, a short form or a style sheet
// file name with or without its extension.
TEST(CitationStyles, LookUpByDisplayNameAndFileName) {
  struct Case {
    std::string_view name;
    std::string_view want;  // empty: none
  };
  // Several inputs pin the choice between sibling styles: plain "gost" means the name sort, and
  // "ISO690.xsl" means author-date while "ISO690Nmerical.XSL" means numerical. "GB" is enough for
  // GB/T 7714, but "G" and a bare "xsl" match nothing.
  for (const Case& c : std::vector<Case>{
           {"apa", "APA"},
           {" APA ", "APA"},
           {"Apa", "APA"},
           {"APA_Sixth Edition 2010.XSL", "APA"},
           {"APA_Custom.xsl", "APA"},
           {"GOSTTitle.xsl", "GOST (title sort)"},
           {"GostName", "GOST (name sort)"},
           {"gost", "GOST (name sort)"},
           {"ISO690Nmerical.XSL", "ISO 690 (numerical)"},
           {"ISO690.xsl", "ISO 690 (author-date)"},
           {"HarvardAnglia2008OfficeOnline", "Harvard (Anglia)"},
           {"GB", "GB/T 7714"},
           {"gb/t 7714", "GB/T 7714"},
           {"iso 690 (author-date)", "ISO 690 (author-date)"},
           {"G", ""},
           {"Vancouver", ""},
           {"xsl", ""},
           {"", ""},
       }) {
    SCOPED_TRACE(c.name);
    const CitationStyle* style = find_citation_style(c.name);
    // A null style is turned into an empty view, so one comparison covers both the found and the
    // not found cases.
    EXPECT_EQ(style ? style->display_name : std::string_view(), c.want);
  }
  // The fallback matters to the tests below as well: they pick styles through this function, so a
  // mistyped style name in a case would quietly be run as APA.
  EXPECT_EQ(citation_style_or_default("nothing").display_name, "APA");
}

TEST(CitationNames, ParseAndFormat) {
  // Semicolons separate people and blank parts are dropped. With a comma the family name comes
  // first; without one the last word is the family name, so "John Michael Smith" gives Smith and
  // "John Michael". A single word is a family name with no given name. Repeated people are kept.
  EXPECT_EQ(parse_person_names("Smith, John Michael; ; Doe, Jane;John Michael Smith;Plato"),
            (std::vector<PersonName>{{"Smith", "John Michael"}, {"Doe", "Jane"}, {"Smith", "John Michael"}, {"Plato", ""}}));
  struct Case {
    std::uint8_t form;
    std::string_view want;
  };
  // The forms differ in name order, initials, commas, periods and capitals. Form 5 capitalises
  // only the family name and keeps the full given names, while form 6 also cuts them to initials
  // without periods.
  for (const Case& c : std::vector<Case>{{0, "Smith, John Michael"},
                                         {1, "John Michael Smith"},
                                         {2, "Smith, J. M."},
                                         {3, "J. M. Smith"},
                                         {4, "Smith J. M."},
                                         {5, "SMITH, John Michael"},
                                         {6, "SMITH J M"}}) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(format_person_name(c.form, "Smith", "John Michael"), c.want);
  }
  // With no given name, the comma and space that form 2 puts after the family name must go too.
  EXPECT_EQ(format_person_name(2, "Plato", ""), "Plato");
  // Capitals have to work beyond ASCII: ö and ü are changed along with the plain letters.
  EXPECT_EQ(format_person_name(6, "Öztürk", ""), "ÖZTÜRK");
  EXPECT_EQ(name_initials("", true), "");
}

TEST(CitationTexts, InTextCitationsByStyle) {
  const Source smith = book("Smith, John", "2020", "A Title");
  const Source three = book("Smith, A; Jones, B; Brown, C", "2020", "T");
  const Source four = book("Smith, A; Jones, B; Brown, C; White, D", "2020", "T");
  const Source two = book("Smith, A; Jones, B", "2020", "T");
  struct Case {
    const Source* source;
    std::string_view style;
    std::uint64_t number;
    std::string_view pages;
    std::string_view want;
  };
  // With no year, the APA citation keeps its comma and space, giving "(Smith, )". The APA
  // bibliography entry writes "n.d." instead, as checked further down.
  const Source untitled_year = book("Smith, John", "", "A Title");
  const Source anonymous = book("", "2020", "A Title");
  // The number shows only in numeric styles and the year only in author-date ones; MLA shows
  // neither. IEEE drops the pages, while GB/T 7714 puts them inside the brackets. APA shortens to
  // "et al." from three authors on, Harvard from four. A source without an author is cited by its
  // title.
  for (const Case& c : std::vector<Case>{
           {&smith, "APA", 1, "12", "(Smith, 2020, p. 12)"},
           {&smith, "APA", 1, "", "(Smith, 2020)"},
           {&smith, "Chicago", 1, "12", "(Smith 2020, 12)"},
           {&smith, "MLA", 1, "12", "(Smith 12)"},
           {&smith, "MLA", 1, "", "(Smith)"},
           {&smith, "IEEE", 3, "12", "[3]"},
           {&smith, "GB/T 7714", 3, "12", "[3, 12]"},
           {&smith, "ISO 690 (numerical)", 2, "", "(2)"},
           {&untitled_year, "APA", 1, "", "(Smith, )"},
           {&anonymous, "APA", 1, "", "(A Title, 2020)"},
           {&two, "APA", 1, "", "(Smith & Jones, 2020)"},
           {&three, "APA", 1, "", "(Smith et al., 2020)"},
           {&three, "Harvard (Anglia)", 1, "", "(Smith, Jones and Brown, 2020)"},
           {&four, "Harvard (Anglia)", 1, "", "(Smith et al., 2020)"},
       }) {
    SCOPED_TRACE(std::string(c.style) + " " + std::string(c.want));
    EXPECT_EQ(citation_text(*c.source, citation_style_or_default(c.style), c.number, c.pages), c.want);
  }
}

TEST(CitationTexts, BibliographyEntriesOfFiveSourceKinds) {
  // This source has both a city and a publisher, which shows the styles that print the place
  // ("Rome: Pub") apart from APA and MLA, which print the publisher alone.
  Source b = book("Smith, John Michael; Doe, Jane", "2020", "A Title", "Pub");
  b.city = "Rome";
  Source article = book("Rossi, Mario", "2019", "On Things");
  article.kind = "article";
  article.journal = "Journal";
  article.volume = "4";
  article.pages = "1-9";
  // No author is given, so entries for this source must start with the year or the title, without
  // stray punctuation in front.
  Source web = book("", "2021", "A Site");
  web.kind = "Website";
  web.url = "https://example.org";
  Source report = book("Bianchi, Anna", "2018", "Annual Report", "Agency");
  report.kind = "report";
  Source thesis = book("Verdi, Luca", "2017", "A Thesis", "University");
  thesis.kind = "thesis";
  struct Case {
    const Source* source;
    std::string_view style;
    std::string_view want;
  };
  // The last argument of the call below is the entry number, always 1 here. Numbered styles print
  // it as "[1]", "1." or "1)" and the others ignore it. Chicago and Turabian invert only the first
  // author's name, and MLA turns a second author into "et al.".
  for (const Case& c : std::vector<Case>{
           {&b, "APA", "Smith, J. M., & Doe, J. (2020). A Title. Pub."},
           {&article, "APA", "Rossi, M. (2019). On Things. Journal, 4, 1-9."},
           {&web, "APA", "(2021). A Site. https://example.org"},
           {&report, "APA", "Bianchi, A. (2018). Annual Report. Agency."},
           {&thesis, "APA", "Verdi, L. (2017). A Thesis. University."},
           {&b, "Chicago", "Smith, John Michael, and Jane Doe. 2020. A Title. Rome: Pub."},
           {&b, "GB/T 7714", "[1] SMITH J M, DOE J. A Title[M]. Rome: Pub, 2020."},
           {&article, "GB/T 7714", "[1] ROSSI M. On Things[J]. Journal, 2019, 4: 1-9."},
           {&web, "GB/T 7714", "[1] A Site[EB/OL]. 2021. https://example.org."},
           {&report, "GB/T 7714", "[1] BIANCHI A. Annual Report[R]. Agency, 2018."},
           {&thesis, "GB/T 7714", "[1] VERDI L. A Thesis[Z]. University, 2017."},
           {&b, "GOST (name sort)", "1. Smith J. M., Doe J. A Title. – Rome : Pub, 2020."},
           {&article, "GOST (title sort)", "1. Rossi M. On Things // Journal. – 2019. – Vol. 4. – P. 1-9."},
           {&b, "Harvard (Anglia)", "Smith, J. M. and Doe, J., 2020. A Title. Rome: Pub."},
           {&web, "Harvard (Anglia)", "2021. A Site. Available at: <https://example.org>."},
           {&b, "IEEE", "[1] J. M. Smith, J. Doe, “A Title,” Rome: Pub, 2020."},
           {&article, "IEEE", "[1] M. Rossi, “On Things,” Journal, 4, 1-9, 2019."},
           {&b, "ISO 690 (author-date)", "SMITH, John Michael and DOE, Jane, 2020. A Title. Rome: Pub."},
           {&b, "ISO 690 (numerical)", "1. SMITH, John Michael and DOE, Jane. A Title. Rome: Pub, 2020."},
           {&b, "MLA", "Smith, John Michael, et al. “A Title.” Pub, 2020."},
           {&article, "MLA", "Rossi, Mario. “On Things.” Journal, 4, 1-9, 2019."},
           {&b, "SIST02", "1) Smith, John Michael; Doe, Jane. A Title. Rome, Pub, 2020."},
           {&article, "SIST02", "1) Rossi, Mario. On Things. Journal. 2019, vol. 4, p. 1-9."},
           {&b, "Turabian", "Smith, John Michael, and Jane Doe. A Title. Rome: Pub, 2020."},
           {&article, "Turabian", "Rossi, Mario. “On Things.” Journal 4 (2019): 1-9."},
       }) {
    SCOPED_TRACE(std::string(c.style) + ": " + std::string(c.want));
    EXPECT_EQ(bibliography_entry(*c.source, citation_style_or_default(c.style), 1), c.want);
  }
  // No year reads "n.d."; the abbreviation's period is not doubled.
  Source dotted = book("Smith, J.", "", "Title.");
  // Both the initial and the title already end in a period, so the entry has "Smith, J. (n.d.)"
  // and ends in "Title." with one period each.
  EXPECT_EQ(bibliography_entry(dotted, citation_style_or_default("APA"), 1), "Smith, J. (n.d.). Title.");
  // GB/T 7714 names three authors and replaces the fourth with "et al.". With no publisher or
  // city, the year follows the title part directly.
  Source four = book("A, B; C, D; E, F; G, H", "2000", "T");
  EXPECT_EQ(bibliography_entry(four, citation_style_or_default("GB/T 7714"), 2), "[2] A B, C D, E F, et al. T[M]. 2000.");
  // A URL on a book changes its mark from [M] to [M/OL] and adds the address at the end of the
  // entry.
  Source online_book = book("", "2000", "T");
  online_book.kind = "Book";
  online_book.url = "u";
  EXPECT_EQ(bibliography_entry(online_book, citation_style_or_default("GB/T 7714"), 1), "[1] T[M/OL]. 2000. u.");
}

TEST(CitationSources, TagsAndInstructions) {
  struct TagCase {
    std::string author, year, want;
  };
  // A tag is up to three letters of the first family name plus the last two digits of the year.
  // Punctuation is skipped, so O'Brien gives "OBr", and letters are counted as characters, not
  // bytes, so Ñúñez gives "Ñúñ". "Src" stands in for a missing author, and a year of one digit
  // adds just that digit.
  for (const TagCase& c : std::vector<TagCase>{{"Smith, John", "2020", "Smi20"},
                                               {"O'Brien, Pat", "", "OBr"},
                                               {"Ñúñez, Ana", "2001", "Ñúñ01"},
                                               {"", "1999", "Src99"},
                                               {"", "", "Src"},
                                               {"Öztürk, Ali", "c. 2005", "Özt05"},
                                               {"Li", "7", "Li7"}}) {
    SCOPED_TRACE(c.author);
    EXPECT_EQ(default_source_tag(book(c.author, c.year, "")), c.want);
  }
  struct FieldCase {
    std::string_view instr;
    std::optional<CitationRef> want;
  };
  // Pages run from the first \p to the next \p or to the end of the instruction, so a \l switch
  // after them becomes part of the pages, while one before \p is skipped. The keyword must be in
  // capitals and a tag must follow it.
  for (const FieldCase& c : std::vector<FieldCase>{
           {"CITATION Smi20 \\l 1033 \\p 12-14", CitationRef{"Smi20", "12-14"}},
           {"CITATION Smi20 \\p 12 \\l 1033", CitationRef{"Smi20", "12 \\l 1033"}},
           {" CITATION  Smi20 ", CitationRef{"Smi20", ""}},
           {"CITATION Smi20 \\p 1 \\p 2", CitationRef{"Smi20", "1"}},
           {"citation Smi20", std::nullopt},
           {"CITATION", std::nullopt},
       }) {
    SCOPED_TRACE(c.instr);
    EXPECT_EQ(parse_citation_field(c.instr), c.want);
  }
  // Without an author, the title is used for sorting by name.
  EXPECT_EQ(source_sort_name(book("", "", "Only Title")), "Only Title");
  // The function adds to a set passed in by the caller. An editor counts as the author when there
  // is none, so both sources below give the same pair and the set holds one.
  std::set<std::pair<std::string, std::string>> pairs;
  Source edited = book("", "", "Same");
  edited.editor = "X";
  title_author_pairs(std::vector<Source>{edited, book("X", "", "Same")}, pairs);
  EXPECT_EQ(pairs.size(), 1u);
}

TEST(SourcesCommand, AddMakesTagsReplacesAndRemoves) {
  Session s;
  // The same source is added three times without a tag. It is not treated as a duplicate: each
  // call appends a source, and a taken tag gets a counter from 1, so "Smi20" is followed by
  // "Smi201" and "Smi202".
  for (std::string_view want : {"Smi20", "Smi201", "Smi202"}) {
    const CommandResult r = s.execute("references.sources", J(R"({"add": {"author": "Smith, John", "year": "2020"}})"));
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ(r->back()["tag"], want);
    // Each listed source has 18 members even though only two were given, so a change to the listed
    // members has to be matched here.
    EXPECT_EQ(r->back().size(), 18u);
  }
  // The numeric `rating` does not make the call fail, unlike a numeric `title` in the test below.
  // The made tag ignores the title and is plain "Src".
  const CommandResult anon = s.execute("references.sources", J(R"({"add": {"title": "Untitled", "rating": 5}})"));
  ASSERT_TRUE(anon);
  EXPECT_EQ(anon->back()["tag"], "Src");
  // A tag given again replaces that source in place.
  const CommandResult replaced =
      s.execute("references.sources", J(R"({"add": {"tag": "Smi201", "author": "Jones, Ann", "year": "1999"}})"));
  ASSERT_TRUE(replaced);
  // Three Smith sources and the untitled author's one make four, so the replacement added nothing.
  // This must stop the test on failure, because the next line indexes the list.
  ASSERT_EQ(replaced->size(), 4u);
  EXPECT_EQ((*replaced)[1]["author"], "Jones, Ann");
  // Removing an unknown tag changes nothing and still lists.
  EXPECT_EQ(s.execute("references.sources", J(R"({"remove": "Nope"})"))->size(), 4u);
  EXPECT_EQ(s.execute("references.sources", J(R"({"remove": "Smi20"})"))->size(), 3u);
  // Even a call with no arguments, which only lists the sources, moves the change counter on.
  const std::uint64_t before = s.change_counter();
  EXPECT_EQ(s.execute("references.sources", J("{}"))->size(), 3u);
  EXPECT_GT(s.change_counter(), before);
}

TEST(SourcesCommand, BadInput) {
  struct Case {
    std::string_view args;
    std::string_view want;
  };
  // An empty `want` means that only the failure is checked, not its message.
  for (const Case& c : std::vector<Case>{
           {R"({"add": 5})", "bad parameters: `add` must be a Source object"},
           {R"({"add": {"title": 5}})", "bad parameters: `title` of a source must be a string"},
           {R"({"import": "/no/such/file.xml"})", ""},
       }) {
    SCOPED_TRACE(c.args);
    Session s;
    const CommandResult r = s.execute("references.sources", J(c.args));
    ASSERT_FALSE(r);
    if (!c.want.empty()) EXPECT_EQ(r.error().display(), c.want);
    // A failed call must leave the source list as it was, which is empty in the fresh session made
    // for each case.
    EXPECT_TRUE(s.document().sources.get().empty());
  }
}

// Each test gets the directory newly created and removes it with its contents afterwards. The
// process id in the name keeps test processes running at the same time from sharing files.
class SourcesImport : public ::testing::Test {
protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tavix_sources_" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Binary mode keeps the bytes exactly as given. The stream is a temporary, so it is closed at
  // the end of its statement and the file is complete before the path is returned.
  std::string write(std::string_view name, std::string_view bytes) {
    const std::filesystem::path p = dir / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
};

// The first source has a tag but no author; the second has an author but no tag, so its tag must
// be made on import.
constexpr std::string_view kSourcesXml =
    R"(<?xml version="1.0"?><b:Sources xmlns:b="http://schemas.openxmlformats.org/officeDocument/2006/bibliography">)"
    R"(<b:Source><b:Tag>Ros19</b:Tag><b:SourceType>Book</b:SourceType><b:Title>Uno</b:Title><b:Year>2019</b:Year></b:Source>)"
    R"(<b:Source><b:SourceType>Book</b:SourceType><b:Title>Due</b:Title><b:Year>2018</b:Year>)"
    R"(<b:Author><b:Author><b:NameList><b:Person><b:Last>Rossi</b:Last><b:First>Mario</b:First></b:Person></b:NameList></b:Author></b:Author></b:Source>)"
    R"(</b:Sources>)";

TEST_F(SourcesImport, ImportTwiceAddsNothingTheSecondTime) {
  const std::string path = write("Sources.xml", kSourcesXml);
  Session s;
  // Building the value directly, rather than parsing JSON text, means the path needs no escaping.
  const JsonValue args{{"import", path}};
  const CommandResult first = s.execute("references.sources", args);
  ASSERT_TRUE(first) << error_of(first);
  ASSERT_EQ(first->size(), 2u);
  EXPECT_EQ((*first)[0]["tag"], "Ros19");
  // The untagged source gets a made tag that avoids the one in use.
  EXPECT_EQ((*first)[1]["tag"], "Ros18");
  // The second source has no tag in the file, so recognising it again cannot depend on a tag read
  // from there.
  EXPECT_EQ(s.execute("references.sources", args)->size(), 2u);
}

TEST_F(SourcesImport, DamagedFilesFailAndUndoTheWholeCall) {
  struct Case {
    std::string_view bytes;
  };
  // The cases are a tag that is cut off, sound XML with the wrong root element, and an empty file.
  for (const Case& c : std::vector<Case>{{"<b:Sources"}, {"<root/>"}, {""}}) {
    SCOPED_TRACE(c.bytes);
    const std::string path = write("bad.xml", c.bytes);
    Session s;
    // One call both adds and imports. The added source is valid by itself, so an empty list
    // afterwards shows that the failed import also undid the add.
    const CommandResult r =
        s.execute("references.sources", JsonValue{{"add", JsonValue{{"title", "Kept?"}}}, {"import", path}});
    EXPECT_FALSE(r);
    EXPECT_TRUE(s.document().sources.get().empty());
  }
}

// The list holds at most 10,000 sources. An import into a full list succeeds and leaves the
// sources of the file out, rather than reporting an error.
TEST_F(SourcesImport, FullListTakesNoMore) {
  const std::string path = write("Sources.xml", kSourcesXml);
  Session s;
  for (int i = 0; i < 10'000; ++i) {
    Source x;
    x.tag = "T" + std::to_string(i);
    // Writing straight into the session state fills the list without running the command 10,000
    // times.
    s.state().document.sources.mut().push_back(x);
  }
  const CommandResult r = s.execute("references.sources", JsonValue{{"import", path}});
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(r->size(), 10'000u);
}

TEST(CitationCommand, InsertsTheFieldAndItsText) {
  Session s;
  s.load_document(Document::from_plain_text("See  here"));
  ASSERT_TRUE(s.execute("references.sources", J(R"({"add": {"author": "Smith, John", "year": "2020"}})")));
  // Offset 4 lies between the two spaces, so the field ends up with a space on each side.
  s.state().selection = Selection::collapsed_at(at(0, 4));
  const CommandResult r = s.execute("references.citation", J(R"({"tag": "Smi20", "pages": "12"})"));
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(*r, J(R"({"tag": "Smi20"})"));
  const InlineObject::Field* f = field_at(s, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->instr, "CITATION Smi20 \\p 12");
  EXPECT_EQ(f->result, "(Smith, 2020, p. 12)");
  // The caret lands just after the field. It moves from 4 to 7, so a field takes three offsets
  // however long its shown text is. That puts "here" at 8 to 12, the range selected next.
  EXPECT_EQ(s.selection().focus, at(0, 7));
  // Empty pages count as absent; a selection is replaced.
  s.state().selection = Selection{at(0, 8), at(0, 12)};
  ASSERT_TRUE(s.execute("references.citation", J(R"({"tag": "Smi20", "pages": ""})")));
  // Index 1 is the second field of the paragraph. With empty pages the instruction has no \p
  // switch at all.
  EXPECT_EQ(field_at(s, 0, 1)->instr, "CITATION Smi20");
  EXPECT_EQ(s.document().body[0]->para()->visible_text(), "See (Smith, 2020, p. 12) (Smith, 2020)");
}

TEST(CitationCommand, SourceArgumentAndErrors) {
  Session s;
  ASSERT_TRUE(s.execute("references.sources", J(R"({"add": {"tag": "A", "title": "First"}})")));
  ASSERT_TRUE(s.execute("references.sources", J(R"({"add": {"tag": "B", "title": "Second"}})")));
  // A source whose tag exists replaces it and is cited.
  const CommandResult r = s.execute("references.citation", J(R"({"source": {"tag": "A", "title": "New"}})"));
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ((*r)["tag"], "A");
  // The new title stands in for the missing author, and the missing year leaves the part after the
  // comma empty.
  EXPECT_EQ(field_at(s, 0)->result, "(New, )");
  EXPECT_EQ(s.document().sources.get().size(), 2u);
  EXPECT_EQ(error_of(s.execute("references.citation", J("{}"))), "bad parameters: give `tag` or `source`");
  EXPECT_EQ(error_of(s.execute("references.citation", J(R"({"tag": "Z"})"))), "bad parameters: no source `Z`");
}

// The sources are listed as A, B but cited as B, A, and the name order is also B, A. Numbers taken
// from the list order would therefore fail both checks.
TEST(CitationStyleCommand, NumericStyleRenumbersAndStores) {
  Session s;
  s.load_document(Document::from_plain_text("x"));
  ASSERT_TRUE(s.execute("references.sources", J(R"({"add": {"tag": "A", "author": "Zeta, Z", "year": "2001"}})")));
  ASSERT_TRUE(s.execute("references.sources", J(R"({"add": {"tag": "B", "author": "Alpha, A", "year": "2002"}})")));
  ASSERT_TRUE(s.execute("references.citation", J(R"({"tag": "B"})")));
  ASSERT_TRUE(s.execute("references.citation", J(R"({"tag": "A"})")));
  const CommandResult r = s.execute("references.citationStyle", J(R"({"style": "IEEE"})"));
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ((*r)["style"], "IEEE");
  EXPECT_EQ(s.document().settings.bib_style, "IEEE");
  // Field 0 cites B, which was cited first and so gets number 1, although it is second in the
  // source list.
  EXPECT_EQ(field_at(s, 0, 0)->result, "[1]");
  EXPECT_EQ(field_at(s, 0, 1)->result, "[2]");
  // Name order: Alpha before Zeta in GOST (name sort).
  ASSERT_TRUE(s.execute("references.citationStyle", J(R"~({"style": "GOST (name sort)"})~")));
  // The literal above needs the ~ delimiter, because the `)"` after "name sort" would otherwise
  // end the raw string early.
  EXPECT_EQ(field_at(s, 0, 0)->result, "[1]");
  ASSERT_TRUE(s.execute("references.citationStyle", J(R"({"style": "APA_Custom.xsl"})")));
  // The document stores the display name of the style, not the file name that was passed in.
  EXPECT_EQ(s.document().settings.bib_style, "APA");
  ASSERT_TRUE(s.execute("references.citationStyle", J(R"({"style": "MLA"})")));
  // Leaving `style` out resets to APA. MLA is set first so that the reset can be seen.
  ASSERT_TRUE(s.execute("references.citationStyle", J("{}")));
  EXPECT_EQ(s.citation_style(), "APA");
  // An empty style is an error, unlike an absent one. The message lists the accepted display
  // names, so adding or renaming a style changes the expected text.
  const CommandResult bad = s.execute("references.citationStyle", J(R"({"style": ""})"));
  EXPECT_EQ(error_of(bad),
            "bad parameters: style must be one of [\"APA\", \"Chicago\", \"GB/T 7714\", \"GOST (name sort)\", \"GOST "
            "(title sort)\", \"Harvard (Anglia)\", \"IEEE\", \"ISO 690 (author-date)\", \"ISO 690 (numerical)\", "
            "\"MLA\", \"SIST02\", \"Turabian\"]");
}

// Loading resolves the stored name through the catalogue, so a file name in other letter case
// still gives the display name.
TEST(CitationStyleCommand, LoadedDocumentTakesItsStoredStyle) {
  Document doc = Document::from_plain_text("x");
  doc.settings.bib_style = "GostTitle.XSL";
  Session s;
  s.load_document(std::move(doc));
  EXPECT_EQ(s.citation_style(), "GOST (title sort)");
}

TEST(CitationOrder, CitedSourcesByModeAndNotesDoNotCount) {
  Document doc = Document::from_plain_text("x");
  for (const auto& [tag, author, title] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"A", "Delta, D", "Zz"}, {"B", "Beta, B", "Yy"}, {"C", "Gamma, G", "Aa"}}) {
    Source src = book(author, "2000", title);
    src.tag = tag;
    doc.sources.mut().push_back(src);
  }
  // The results are indexes into the source list. With nothing cited, all sources are returned: in
  // list order, by name as Beta, Delta, Gamma, or by title as Aa, Yy, Zz.
  EXPECT_EQ(citation_order(doc, CitationSort::CitationOrder, std::nullopt), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(citation_order(doc, CitationSort::ByName, std::nullopt), (std::vector<std::size_t>{1, 0, 2}));
  EXPECT_EQ(citation_order(doc, CitationSort::ByTitle, std::nullopt), (std::vector<std::size_t>{2, 1, 0}));
  Session s;
  s.load_document(std::move(doc));
  ASSERT_TRUE(s.execute("references.citation", J(R"({"tag": "C"})")));
  ASSERT_TRUE(s.execute("references.citation", J(R"({"tag": "A"})")));
  // Once something is cited, only cited sources remain, so B drops out. C was cited before A,
  // which gives 2, 0; by name, Delta comes before Gamma, which gives 0, 2.
  EXPECT_EQ(citation_order(s.document(), CitationSort::CitationOrder, std::nullopt), (std::vector<std::size_t>{2, 0}));
  EXPECT_EQ(citation_order(s.document(), CitationSort::ByName, std::nullopt), (std::vector<std::size_t>{0, 2}));
}

}  // namespace
}  // namespace tavix::word::citations_tests
