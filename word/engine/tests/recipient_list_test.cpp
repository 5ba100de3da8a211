/*
 * Checks how a mail merge reads its recipients from delimited text, JSON rows and workbooks, and
 * how later edits treat the filter and sort. The first cases call the text reader directly; the
 * others send commands to a Session, then compare the reply and the state in `merge()`. There
 * `all_records` holds the loaded rows as strings and `records` the ones the filter lets through,
 * in sort order. Bytes travel as base64 in `data`, with `path` beside them giving the file's name.
 * A refused source must leave the earlier list as it was.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/text/tests/expect_results.h"
#include "word/engine/detail/recipients.h"
#include "word/engine/tests/mailing_fixture.h"
#include "word/formats/data_uri.h"
#include "word/formats/tests/sheet_table_fixture.h"

namespace tavix::word {
namespace {

using mailing_test::fails;
using test::J;
using mailing_test::ok;

TEST(RecipientList, DelimiterChoiceAndQuotes) {
  expect_results<std::string_view, RecipientRows>(read_delimited_text, {
      // Two semicolons beat one comma.
      {"a;b;c,d\n1;2;3", {{"a", "b", "c,d"}, {"1", "2", "3"}}},
      // One of each: the tie goes to tab.
      {"a,b;c\td\n", {{"a,b;c", "d"}}},
      // None of the three: tab.
      {"name\nx y", {{"name"}, {"x y"}}},
      // A quoted field keeps a line feed, the delimiter and a doubled quote.
      {"a,b\n\"x\ny,\"\"z\"\"\",2", {{"a", "b"}, {"x\ny,\"z\"", "2"}}},
      // A quoted middle part joins the letters around it.
      {"a,b\nab\"c,d\"ef,g", {{"a", "b"}, {"abc,def", "g"}}},
      // Blank lines and delimiter-only lines give no rows; a space does.
      {"a,b\n\n,,\n \n", {{"a", "b"}, {" "}}},
      // CR LF and a lone CR both end records.
      {"a,b\r\n1,2\r3,4", {{"a", "b"}, {"1", "2"}, {"3", "4"}}},
  });
}

// The text holds 150,001 lines, so the cut shows while kMaxMergeRecords stays below 150,000.
TEST(RecipientList, DelimitedTextStopsAfterTheMostRecords) {
  std::string text = "n\n";
  for (int i = 0; i < 150000; ++i) text += "x\n";
  // The reader doesn't know about headers, so it has to keep one row beyond the limit. Loading
  // then takes the first row as field names and is left with exactly kMaxMergeRecords records.
  EXPECT_EQ(read_delimited_text(text).size(), kMaxMergeRecords + 1);
  Session s;
  mailing_test::load_csv(s, text);
  EXPECT_EQ(s.merge().all_records.size(), kMaxMergeRecords);
}

TEST(RecipientList, HeadersNamesAndPadding) {
  Session s;
  // The header row sets the width at three. The blank name becomes "Column 2" from its position,
  // and "name" clashes with "Name" because case is ignored, so it gets a number. Ada's fourth
  // value is dropped and Bo's missing ones become empty strings, which gives every record one
  // value per field.
  auto r = ok(s, "mailings.recipients", JsonValue{{"csv", "Name,,name\nAda,1,2,3\nBo"}});
  EXPECT_EQ(r, J(R"({"fields":["Name","Column 2","name 2"],"records":2})"));
  EXPECT_EQ(s.merge().all_records, (std::vector<MergeRecord>{{"Ada", "1", "2"}, {"Bo", "", ""}}));

  // Without a header row the widest row sets the width, here the second with five values, and the
  // first line "a,b" becomes a record padded to five.
  r = ok(s, "mailings.recipients", JsonValue{{"csv", "a,b\n1,2,3,4,5\n1,2,3"}, {"headers", false}});
  EXPECT_EQ(r["fields"], J(R"(["Column 1","Column 2","Column 3","Column 4","Column 5"])"));
  EXPECT_EQ(s.merge().all_records[0], (MergeRecord{"a", "b", "", "", ""}));
}

TEST(RecipientList, HeaderRowAloneLoadsFieldsWithoutRecords) {
  Session s;
  mailing_test::load_csv(s, "First,Last\n");
  EXPECT_EQ(s.merge().fields.size(), 2u);
  ok(s, "mailings.editRecipients");
  ok(s, "mailings.filterRecipients");
  ok(s, "mailings.sortRecipients");
  // Editing, filtering and sorting accept a list with fields but no records; previewing and
  // finishing need at least one record.
  for (std::string_view id : {"mailings.preview", "mailings.finish"}) {
    SCOPED_TRACE(std::string(id));
    EXPECT_EQ(fails(s, id).display(), "not available: " + std::string(id) + ": select recipients first");
  }
}

TEST(RecipientList, RowsForm) {
  Session s;
  // Keys of each row object in byte order, new ones appended.
  auto r = ok(s, "mailings.recipients", J(R"({"rows":[{"b":1,"a":"x"},{"c":true}]})"));
  EXPECT_EQ(r["fields"], J(R"(["a","b","c"])"));
  // Values become text: 1 is "1" and true is "true". A key that a row lacks gives an empty string,
  // also for rows that came before the key was first seen.
  EXPECT_EQ(s.merge().all_records, (std::vector<MergeRecord>{{"x", "1", ""}, {"", "", "true"}}));

  // For array rows `fields` sets the width: with two names the 7 is dropped and Bo is padded.
  // Entries that are neither arrays nor objects are passed over, names are trimmed, and the number
  // 5 becomes the name "5".
  r = ok(s, "mailings.recipients", J(R"({"rows":[["Ada","x",7],["Bo"],"skip",null],"fields":[" Name ",5]})"));
  EXPECT_EQ(r["fields"], J(R"(["Name","5"])"));
  EXPECT_EQ(s.merge().all_records, (std::vector<MergeRecord>{{"Ada", "x"}, {"Bo", ""}}));

  EXPECT_EQ(fails(s, "mailings.recipients", J(R"({"rows":[["a"]]})")).display(),
            "bad parameters: `fields` is required when `rows` are arrays");
  // An empty `rows` array succeeds and leaves an empty list, while an empty `csv` is an error (see
  // BadSourcesChangeNothing).
  r = ok(s, "mailings.recipients", J(R"({"rows":[]})"));
  EXPECT_EQ(r, J(R"({"fields":[],"records":0})"));
}

TEST(RecipientList, BadSourcesChangeNothing) {
  Session s;
  mailing_test::load_csv(s, "Name\nAda");
  struct Case {
    JsonValue args;
    std::string message;
  };
  // The encoding name is trimmed before it is looked up, so the message shows `klingon` without
  // its spaces. In the last case the bytes come from `data`, and `path` serves as a name that
  // promises a workbook.
  const Case cases[] = {
      {J("{}"), "bad parameters: `csv`, `path`, `data` or `rows` required"},
      {J(R"({"data":"@@@"})"), "bad parameters: `data` isn't valid base64"},
      {JsonValue{{"data", formats::encode_base64(std::vector<std::uint8_t>{'a', '\n'})}, {"encoding", " klingon "}},
       "bad parameters: unknown `encoding` `klingon`"},
      {J(R"({"csv":""})"), "the recipient list is empty"},
      {J(R"({"path":"/nonexistent/list.csv"})"), "/nonexistent/list.csv: No such file or directory"},
      {JsonValue{{"data", formats::encode_base64(std::vector<std::uint8_t>{'<', 'h', 't', 'm', 'l', '>'})},
                 {"path", "list.xls"}},
       "this spreadsheet file is a web page (HTML), not a workbook; open it in a spreadsheet program, save it as "
       ".xlsx or .csv and select it again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    auto r = s.execute("mailings.recipients", c.args);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().display(), c.message);
    // The list loaded at the top must survive each failure, so a source has to be read completely
    // before the merge state is replaced.
    EXPECT_EQ(s.merge().fields, std::vector<std::string>{"Name"});
    EXPECT_EQ(s.merge().all_records.size(), 1u);
  }
}

TEST(RecipientList, WorkbookNameWithXmlOrTextContent) {
  Session s;
  // The bytes are a UTF-8 byte-order mark, a space and then the XML declaration. Neither the mark
  // nor the space may hide it, and the extension counts in capitals too.
  auto xml = s.execute("mailings.recipients",
                       JsonValue{{"data", formats::encode_base64(std::vector<std::uint8_t>{0xEF, 0xBB, 0xBF, ' ', '<', '?', 'x', 'm', 'l', '>'})},
                                 {"path", "list.XLSX"}});
  ASSERT_FALSE(xml.has_value());
  EXPECT_TRUE(xml.error().message().starts_with("this spreadsheet file is an XML spreadsheet"));
  // A workbook name holding CSV text is read as text; a CSV name holding a
  // web page is read as text too.
  const std::string csv = "Name;City\nAda;Rome";
  auto r = ok(s, "mailings.recipients",
              JsonValue{{"data", formats::encode_base64(reinterpret_cast<const std::uint8_t*>(csv.data()), csv.size())},
                        {"path", "list.xlsx"}});
  EXPECT_EQ(r["fields"], J(R"(["Name","City"])"));
  const std::string page = "<html>\n<p>";
  r = ok(s, "mailings.recipients",
         JsonValue{{"data", formats::encode_base64(reinterpret_cast<const std::uint8_t*>(page.data()), page.size())},
                   {"path", "list.csv"}});
  // The page has two lines: "<html>" becomes the field name and "<p>" the one record.
  EXPECT_EQ(r["records"], 1);
}

TEST(RecipientList, TextFileDecodingAndPath) {
  const auto path = std::filesystem::temp_directory_path() / "tavix_mail_recipients_utf16.csv";
  {
    // UTF-16 little endian with its byte-order mark.
    std::ofstream f(path, std::ios::binary);
    const std::u16string text = u"Nome,Città\nLuca,Forlì\n";
    f.write("\xFF\xFE", 2);
    // Low byte first: à is U+00E0 and goes out as E0 00. Writing the bytes one by one keeps the
    // file the same whatever the byte order of the machine.
    for (char16_t c : text) {
      const char b[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
      f.write(b, 2);
    }
  }
  Session s;
  auto r = ok(s, "mailings.recipients", JsonValue{{"path", path.string()}});
  EXPECT_EQ(r["fields"], J(R"(["Nome","Città"])"));
  EXPECT_EQ(s.merge().all_records[0][1], "Forlì");
  std::filesystem::remove(path);

  // A label names the encoding of bytes without a mark.
  const std::string latin1 = "N\nForl\xEC\n";
  r = ok(s, "mailings.recipients",
         JsonValue{{"data", formats::encode_base64(reinterpret_cast<const std::uint8_t*>(latin1.data()), latin1.size())},
                   {"encoding", "latin1"}});
  EXPECT_EQ(s.merge().all_records[0][0], "Forlì");
}

TEST(RecipientList, EditRecipientsKeepsTheFilterWhereItsFieldsStay) {
  Session s;
  mailing_test::load_csv(s, "Name,City\nAda,Rome\nBo,Oslo\nCy,Rome");
  // The rule keeps Ada and Cy, and the descending sort puts Cy first.
  ok(s, "mailings.filterRecipients", J(R"({"rules":[{"field":"City","value":"Rome"}],"sort":[{"field":"Name","descending":true}]})"));
  EXPECT_EQ(s.merge().records.size(), 2u);

  auto listed = ok(s, "mailings.editRecipients");
  // The listing gives all three rows in loaded order, while `records` counts the two that pass the
  // rule. The rule comes back with its defaults filled in: `op` is equal and `join` is and.
  EXPECT_EQ(listed, J(R"({"headers":["Name","City"],"rows":[["Ada","Rome"],["Bo","Oslo"],["Cy","Rome"]],"records":2,
      "rules":[{"field":"City","op":"equal","value":"Rome","join":"and"}],"sort":[{"field":"Name","descending":true}]})"));

  // Object rows put the fields in the order City, Name, so City moves from the second column to
  // the first. The rule must still test City and let one of the two new rows through.
  auto r = ok(s, "mailings.editRecipients", J(R"({"rows":[{"Name":"Di","City":"Rome"},{"Name":"Ed","City":"Pisa"}]})"));
  EXPECT_EQ(r, J(R"({"fields":["City","Name"],"records":1,"of":2})"));
  EXPECT_EQ(s.merge().rules.size(), 1u);

  // The City field goes: its rule goes with it, the Name sort key stays.
  r = ok(s, "mailings.editRecipients", J(R"({"rows":[["Zed"],["Al"]],"fields":["Name"]})"));
  EXPECT_EQ(r, J(R"({"fields":["Name"],"records":2,"of":2})"));
  EXPECT_TRUE(s.merge().rules.empty());
  EXPECT_EQ(s.merge().records.front(), MergeRecord{"Zed"});
}

std::string recipient_workbook() {
  using namespace formats::sheet_test;
  // An inline string keeps its text in the cell itself, so the workbook needs no shared string
  // table.
  auto cell = [](std::string_view text) { return "<c t=\"inlineStr\"><is><t>" + std::string(text) + "</t></is></c>"; };
  auto row = [&](std::string_view a, std::string_view b) { return "<row>" + cell(a) + cell(b) + "</row>"; };
  return xlsx_of(Xlsx{{{"People", sheet_xml(row("Name", "City") + row("Ada", "Rome"))},
                       {"Places", sheet_xml(row("Town", "Zip") + row("Oslo", "0150") + row("Pisa", "56100"))},
                       {"Empty", sheet_xml("")}}});
}

JsonValue workbook_args(std::string_view path, const std::string& bytes) {
  return JsonValue{{"data", formats::encode_base64(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())},
                   {"path", path}};
}

TEST(RecipientList, WorkbookSheets) {
  const std::string book = recipient_workbook();
  Session s;
  mailing_test::load_csv(s, "Name\nAda");
  // With several sheets and no `sheet` argument, the command succeeds but only answers with the
  // names to choose from.
  auto r = ok(s, "mailings.recipients", workbook_args("list.xlsx", book));
  EXPECT_EQ(r, J(R"({"sheets":["People","Places","Empty"],"chooseSheet":true})"));
  EXPECT_EQ(s.merge().fields, std::vector<std::string>{"Name"});  // nothing loaded

  struct Case {
    JsonValue sheet;
    std::string result;
  };
  // Numbers count from 1 and names ignore case. A result starting with "{" is the expected reply,
  // anything else the error text. Sheet 3 exists but has no cells, so it fails as an empty list,
  // not as a bad parameter.
  const Case cases[] = {
      {2, R"({"fields":["Town","Zip"],"records":2,"sheet":"Places"})"},
      {"places", R"({"fields":["Town","Zip"],"records":2,"sheet":"Places"})"},
      {1, R"({"fields":["Name","City"],"records":1,"sheet":"People"})"},
      {0, "bad parameters: `sheet` must be a sheet name or number"},
      {1.5, "bad parameters: `sheet` must be a sheet name or number"},
      {true, "bad parameters: `sheet` must be a sheet name or number"},
      {3, "the recipient list is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet.dump());
    // The name says CSV; the content is a workbook, and wins.
    JsonValue args = workbook_args("list.csv", book);
    args["sheet"] = c.sheet;
    auto got = s.execute("mailings.recipients", args);
    // The expected JSON is parsed and dumped again so that key order and spacing can't make equal
    // replies differ.
    EXPECT_EQ(got ? got->dump() : got.error().display(), c.result.starts_with("{") ? J(c.result).dump() : c.result);
  }
}

}  // namespace
}  // namespace tavix::word
