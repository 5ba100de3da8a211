// Information functions: the type tests on values as given, parity, the
// TYPE and ERROR.TYPE codes, N, INFO's fixed answers, HYPERLINK's shown
// value, percent-encoding, and the inert web and cube functions.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "sheet/functions/registry.h"
#include "sheet/functions/tests/text_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

// The arguments are tested as they stand, with no conversion: "1" is not a number and "TRUE" is
// not a logical value. A literal "" is text, so ISBLANK gives FALSE and ISTEXT gives TRUE, while
// cell(blank()) is a reference to an empty cell and counts as blank. An error is classified
// instead of passed on, so ISNONTEXT of #N/A is TRUE. ISERR leaves #N/A out and ISERROR takes it
// in.
TEST(Information, TypeTests) {
  run_cases({
      {"ISBLANK", {""}, B(false)},
      {"ISBLANK", {cell(blank())}, B(true)},
      {"ISNONTEXT", {cell(blank())}, B(true)},
      {"ISNONTEXT", {NA}, B(true)},
      {"ISNONTEXT", {"x"}, B(false)},
      {"ISERR", {NA}, B(false)},
      {"ISERR", {DIV0}, B(true)},
      {"ISERROR", {NA}, B(true)},
      {"ISNA", {VAL}, B(false)},
      {"ISNA", {NA}, B(true)},
      {"ISNUMBER", {"1"}, B(false)},
      {"ISNUMBER", {1}, B(true)},
      {"ISTEXT", {""}, B(true)},
      {"ISLOGICAL", {B(false)}, B(true)},
      {"ISLOGICAL", {"TRUE"}, B(false)},
  });
  // Lifted over a range: one answer per cell.
  expect_same(call("ISBLANK", {range({{1, blank(), "a"}, {NA, blank(), ""}})}),
              arr({{B(false), B(true), B(false)}, {B(false), B(true), B(false)}}));
}

// The number is cut toward zero before its parity is read: -3.7 becomes -3, which is odd, where
// rounding down would give the even -4. Text that reads as a number is converted and a blank cell
// counts as 0, but booleans give #VALUE!. The two large cases bracket the upper limit:
// 9007199254740992 (2 to the power 53) is still answered, 1e16 is #NUM!.
TEST(Information, Parity) {
  run_cases({
      {"ISEVEN", {B(true)}, VAL},
      {"ISODD", {B(false)}, VAL},
      {"ISEVEN", {"4"}, B(true)},
      {"ISEVEN", {cell(blank())}, B(true)},
      {"ISODD", {-3.7}, B(true)},
      {"ISEVEN", {2.5}, B(true)},
      {"ISEVEN", {1e16}, NUM},
      {"ISEVEN", {9007199254740992.0}, B(true)},
      {"ISODD", {"x"}, VAL},
      {"ISODD", {REF}, REF},
  });
}

// TYPE reports an error argument as 16 and does not return the error, whereas N hands #REF! back.
// ERROR.TYPE answers #N/A for a value that is no error, and over a range it answers per cell:
// #DIV/0! and 1 give 2 and #N/A. N does not lift that way, since the range 1, 2 gives a single 0.
// It also does not convert text, so "7" gives 0.
TEST(Information, TypeAndErrorType) {
  run_cases({
      {"TYPE", {cell(blank())}, 1},
      {"TYPE", {DIV0}, 16},
      {"TYPE", {arr({{1, 2}})}, 64},
      {"TYPE", {cell("a")}, 2},
      {"TYPE", {range({{"a"}})}, 2},  // a one-cell range read through a reference
      {"TYPE", {arr({{"a"}})}, 64},   // a literal array, even of one element
      {"TYPE", {range({{1, 2}})}, 64},
      {"TYPE", {B(true)}, 4},
      {"ERROR.TYPE", {E(CellError::Calc)}, 14},
      {"ERROR.TYPE", {E(CellError::Circ)}, 15},
      {"ERROR.TYPE", {E(CellError::Null)}, 1},
      {"ERROR.TYPE", {E(CellError::GettingData)}, 8},
      {"ERROR.TYPE", {5}, NA},
      {"ERROR.TYPE", {range({{DIV0, 1}})}, arr({{2, NA}})},
      {"NA", {}, NA},
      {"N", {"7"}, 0},
      {"N", {B(true)}, 1},
      {"N", {REF}, REF},
      {"N", {range({{1, 2}})}, 0},
      {"N", {4.5}, 4.5},
      {"N", {cell(blank())}, 0},
  });
}

// The name is matched without regard to case but is not trimmed, so "System" is found and "
// system" is #VALUE!. A number or a name without an answer is #VALUE! too, while an error argument
// comes back unchanged.
TEST(Information, Info) {
  run_cases({
      {"INFO", {"SYSTEM"}, "pcdos"},
      {"INFO", {"System"}, "pcdos"},
      {"INFO", {" system"}, VAL},
      {"INFO", {"numfile"}, 1},
      {"INFO", {"directory"}, "/"},
      {"INFO", {"osversion"}, "Tabellium"},
      {"INFO", {"origin"}, "$A:$A$1"},
      {"INFO", {"recalc"}, "Automatic"},
      {"INFO", {"release"}, "16.0"},
      {"INFO", {"memavail"}, VAL},
      {"INFO", {1}, VAL},
      {"INFO", {NA}, NA},
  });
}

// A bare blank() is an omitted second argument, but cell(blank()) is one that was given and refers
// to an empty cell, so it shows 0. ENCODEURL works on the UTF-8 bytes: C3 A9 is one letter and
// becomes two escapes. Letters, digits and - . _ ~ stay as they are. A space becomes %20, not +,
// and a % is itself escaped to %25, so text that is already encoded gets encoded a second time.
TEST(Information, HyperlinkAndEncodeUrl) {
  run_cases({
      {"HYPERLINK", {"http://x", ""}, ""},
      {"HYPERLINK", {"http://x", blank()}, "http://x"},  // omitted: the link shows
      {"HYPERLINK", {"http://x", cell(blank())}, 0},
      {"HYPERLINK", {"http://x", "go"}, "go"},
      {"HYPERLINK", {NA}, NA},
      {"HYPERLINK", {5}, 5},
      {"HYPERLINK", {cell(blank())}, blank()},
      {"ENCODEURL", {"a b/\xC3\xA9"}, "a%20b%2F%C3%A9"},
      {"ENCODEURL", {"Az09-._~"}, "Az09-._~"},
      {"ENCODEURL", {12}, "12"},
      {"ENCODEURL", {"%+?&="}, "%25%2B%3F%26%3D"},
      {"ENCODEURL", {DIV0}, DIV0},
  });
}

// The answer does not depend on the arguments: WEBSERVICE turns even #N/A into #VALUE!, so errors
// must not be passed on here as they are by most other functions.
TEST(Information, WebAndCubeFunctionsDoNothing) {
  run_cases({
      {"WEBSERVICE", {"http://localhost/"}, VAL},
      {"WEBSERVICE", {NA}, VAL},
      {"FILTERXML", {"<a>1</a>", "/a"}, VAL},
      {"CUBEVALUE", {NA, REF, "x", 1}, NA},
      {"CUBEMEMBER", {"c", "m"}, NA},
      {"CUBESETCOUNT", {"s"}, NA},
      {"CUBEKPIMEMBER", {"c", "k", 1}, NA},
      {"CUBEMEMBERPROPERTY", {"c", "m", "p"}, NA},
      {"CUBERANKEDMEMBER", {"c", "s", 1}, NA},
      {"CUBESET", {"c", "s"}, NA},
  });
}

// Names are compared position by position, so adding, removing or moving a catalogue entry needs
// the same change in the list here.
TEST(Information, CataloguesInTheirOrder) {
  const std::vector<FunctionSpec> info = information_catalogue();
  const char* const info_names[] = {
      "ISBLANK", "ISERR", "ISERROR", "ISNA", "ISNUMBER", "ISTEXT", "ISNONTEXT", "ISLOGICAL",
      "ISEVEN", "ISODD", "TYPE", "ERROR.TYPE", "NA", "N", "INFO", "AND", "OR", "XOR", "NOT",
      "TRUE", "FALSE", "IF", "IFS", "IFERROR", "IFNA", "SWITCH", "CHOOSE", "HYPERLINK",
      "ENCODEURL", "WEBSERVICE", "FILTERXML", "CUBEKPIMEMBER", "CUBEMEMBER",
      "CUBEMEMBERPROPERTY", "CUBERANKEDMEMBER", "CUBESET", "CUBESETCOUNT", "CUBEVALUE"};
  // This has to stop the test on failure, because the loop below runs to info.size() and would
  // read past the end of info_names if the catalogue were longer.
  ASSERT_EQ(info.size(), std::size(info_names));
  for (size_t i = 0; i < info.size(); ++i) EXPECT_EQ(info[i].name, info_names[i]);

  const std::vector<FunctionSpec> text = text_catalogue();
  const char* const text_names[] = {
      "CONCATENATE", "CONCAT", "TEXTJOIN", "LEFT", "LEFTB", "RIGHT", "RIGHTB", "MID", "MIDB",
      "LEN", "LENB", "LOWER", "UPPER", "PROPER", "TRIM", "CLEAN", "SUBSTITUTE", "REPLACE",
      "REPLACEB", "REPT", "FIND", "FINDB", "SEARCH", "SEARCHB", "EXACT", "CHAR", "CODE",
      "UNICHAR", "UNICODE", "VALUE", "NUMBERVALUE", "FIXED", "DOLLAR", "USDOLLAR", "BAHTTEXT",
      "T", "TEXTBEFORE", "TEXTAFTER", "TEXTSPLIT", "VALUETOTEXT", "ARRAYTOTEXT", "REGEXTEST",
      "REGEXEXTRACT", "REGEXREPLACE", "ASC", "DBCS", "JIS", "PHONETIC"};
  ASSERT_EQ(text.size(), std::size(text_names));
  for (size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(text[i].name, text_names[i]);
    // USDOLLAR is the one text function filed under another category, so a new exception has to be
    // added to this condition.
    EXPECT_EQ(text[i].category, text[i].name == "USDOLLAR" ? FunctionCategory::Compatibility
                                                           : FunctionCategory::Text);
    EXPECT_FALSE(text[i].is_volatile);
  }
  // Every name is found in the process-wide registry.
  for (const char* name : info_names) EXPECT_NE(lookup_function(name), nullptr) << name;
  for (const char* name : text_names) EXPECT_NE(lookup_function(name), nullptr) << name;
}

}  // namespace
}  // namespace tavix
