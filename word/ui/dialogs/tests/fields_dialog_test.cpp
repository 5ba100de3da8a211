// The field dialog's state: the lists it offers, what picking a name resets,
// and the field codes it builds.
#include <gtest/gtest.h>

#include "word/ui/dialogs/fields_dialog.h"

namespace tavix::word::ui {
namespace {

// Each row fills a fresh state and compares the built code. A run of spaces in a SEQ or REF
// argument becomes one underscore ("My  Table" gives My_Table), and a blank SEQ label falls back
// to Figure. With no argument, REF loses \h and STYLEREF loses its switches. STYLEREF strips
// quotes and backslashes from its argument and skips switch letters it doesn't know, so "wnx"
// gives \n \w. TOC gets no MERGEFORMAT even with preserve on.
TEST(FieldDialog, CodesFromStates) {
  struct Case {
    std::string name, number_format, argument, switches;
    bool preserve;
    std::string want;
  };
  for (const Case& c : std::vector<Case>{
           {"TIME", "", "", "", true, R"(TIME \@ "h:mm am/pm" \* MERGEFORMAT)"},
           {"PAGE", "", "", "", true, R"(PAGE \* MERGEFORMAT)"},
           {"PAGE", "roman", "", "", true, R"(PAGE \* roman \* MERGEFORMAT)"},
           {"SEQ", "", " ", "", true, R"(SEQ Figure \* MERGEFORMAT)"},
           {"SEQ", "ALPHABETIC", "My  Table", "", false, R"(SEQ My_Table \* ALPHABETIC)"},
           {"REF", "", "my mark", "", true, R"(REF my_mark \h \* MERGEFORMAT)"},
           {"REF", "roman", "", "", true, R"(REF \* MERGEFORMAT)"},
           {"STYLEREF", "", "Heading 1", "wnx", true, R"(STYLEREF "Heading 1" \n \w \* MERGEFORMAT)"},
           {"STYLEREF", "", "A\\\"b", "l", false, R"(STYLEREF "Ab" \l)"},
           {"STYLEREF", "", "", "l", false, "STYLEREF"},
           {"TOC", "", "", "", true, R"(TOC \o "1-3" \h \z \u)"},
           {"MERGEFIELD", "", "Last Name", "", true, R"(MERGEFIELD "Last Name" \* MERGEFORMAT)"},
           {"MERGEFIELD", "", "City", "", true, R"(MERGEFIELD City \* MERGEFORMAT)"},
           {"date", "x", "y", "", true, R"(date \* MERGEFORMAT)"},
       }) {
    SCOPED_TRACE(c.name + " " + c.argument);
    FieldDialogState s;
    s.name = c.name;
    // Set for every row, so the PAGE and lowercase "date" rows also prove that the picture is left
    // out for kinds that don't use it.
    s.date_format = c.name == "TIME" ? "h:mm am/pm" : "M/d/yyyy";
    s.number_format = c.number_format;
    s.argument = c.argument;
    s.switches = c.switches;
    s.preserve_formatting = c.preserve;
    EXPECT_EQ(build_field_code(s), c.want);
  }
  // An untouched state already names DATE. A blank picture drops the \@ part, and quotes inside a
  // picture are removed because the picture itself is written between quotes.
  FieldDialogState pictures;
  pictures.date_format = "  ";
  EXPECT_EQ(build_field_code(pictures), R"(DATE \* MERGEFORMAT)");
  pictures.date_format = R"(d "of" MMMM)";
  EXPECT_EQ(build_field_code(pictures), R"(DATE \@ "d of MMMM" \* MERGEFORMAT)");
}

TEST(FieldDialog, InitialStateAndNameChanges) {
  Document doc = Document::from_plain_text("one");
  // The repeated Zeta must be listed once and _Toc1 not at all.
  for (std::string_view name : {"Zeta", "_Toc1", "alpha", "Zeta"})
    ASSERT_TRUE(doc.insert_object(Pos{StoryRef::body(), {0}, 0}, InlineObject::BookmarkStart{std::string(name)}, CharProps{}));
  // Starting from an empty sheet leaves just the styles added below, and makes sure no "heading 1"
  // is there for the STYLEREF check.
  StyleSheet& sheet = doc.styles.mut();
  sheet.styles.clear();
  for (auto [name, kind, hidden] : std::vector<std::tuple<std::string, StyleKind, bool>>{
           {"Zeta", StyleKind::Paragraph, false},
           {"quote", StyleKind::Character, false},
           {"Quote", StyleKind::Paragraph, false},
           {"alpha", StyleKind::Paragraph, false},
           {"Hidden", StyleKind::Paragraph, true},
           {"Grid", StyleKind::Table, false},
           {"alpha", StyleKind::Paragraph, false}}) {
    Style st;
    st.id = name;
    st.name = name;
    st.kind = kind;
    st.hidden = hidden;
    sheet.styles.push_back(st);
  }
  FieldDialogState s = field_dialog_state(doc, {"City", "Name"});
  EXPECT_EQ(s.bookmarks, (std::vector<std::string>{"Zeta", "alpha"}));
  // Table and hidden styles are left out and the second alpha is merged. Sorting ignores case, yet
  // quote and Quote stay separate entries.
  EXPECT_EQ(s.styles, (std::vector<std::string>{"alpha", "quote", "Quote", "Zeta"}));
  EXPECT_EQ(s.category, "(All)");
  EXPECT_EQ(s.code, R"(DATE \@ "M/d/yyyy" \* MERGEFORMAT)");

  set_field_name(s, "TIME");
  EXPECT_EQ(s.date_format, "h:mm am/pm");
  set_field_name(s, "PAGE");
  EXPECT_EQ(s.date_format, "h:mm am/pm");  // other kinds keep the picture
  set_field_name(s, "SAVEDATE");
  EXPECT_EQ(s.date_format, "M/d/yyyy");
  s.number_format = "roman";
  s.switches = "n";
  // Picking the name already chosen still clears the number format and switches.
  set_field_name(s, "SAVEDATE");
  EXPECT_EQ(s.number_format, "");
  EXPECT_EQ(s.switches, "");
  set_field_name(s, "REF");
  EXPECT_EQ(s.argument, "Zeta");
  set_field_name(s, "MERGEFIELD");
  EXPECT_EQ(s.argument, "City");
  set_field_name(s, "SEQ");
  EXPECT_EQ(s.argument, "Figure");
  set_field_name(s, "STYLEREF");
  EXPECT_EQ(s.argument, "alpha");  // no "heading 1": the first style
  // Matched without regard to case, and preferred over the first style although it stands last.
  s.styles.push_back("HEADING 1");
  set_field_name(s, "STYLEREF");
  EXPECT_EQ(s.argument, "HEADING 1");
  s.styles.clear();
  set_field_name(s, "STYLEREF");
  EXPECT_EQ(s.argument, "Heading 1");
  // set_field_name also rebuilds the code, so it follows the new argument without a separate call.
  EXPECT_EQ(s.code, R"(STYLEREF "Heading 1" \* MERGEFORMAT)");
  // Names are matched with their case, which is why the "date" row above yields just the name and
  // MERGEFORMAT.
  EXPECT_EQ(field_kind("date"), FieldKind::Other);
}

}  // namespace
}  // namespace tavix::word::ui
