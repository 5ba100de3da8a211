/*
 * Checks the interface's Italian-to-English text table and the lookups built on it. One test reads
 * the raw table line by line, others compare its pairs with what translate_ui_text returns, and
 * the rest cover the editor's InterfaceTexts and the parsing of argument lists. The language is
 * one setting shared by the whole process, so each test sets it before looking anything up and the
 * fixture puts it back afterwards.
 */
#include "src/app/translate.h"
#include "common/text/tests/expect_results.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tavix {
namespace {

// Both views point into the text ui_text_table() returns, so entries hold no copies and are usable
// only as long as that text lives.
struct Entry {
  std::string_view italian;
  std::string_view english;
};

// The table's lines as written, checked for the shape the lookup relies on.
std::vector<Entry> table_entries() {
  std::vector<Entry> entries;
  std::string_view table = ui_text_table();
  while (!table.empty()) {
    const std::size_t end = table.find('\n');
    const std::string_view line = table.substr(0, end);
    // Without a final newline, end is npos and end + 1 would wrap to 0, removing nothing and
    // looping forever; taking table.size() instead ends the loop.
    table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
    const std::size_t tab = line.find('\t');
    // A line without a tab is dropped silently here; TableIsWellFormed compares the counts to
    // catch that.
    if (tab == std::string_view::npos) continue;
    entries.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return entries;
}

// Restores Italian after each test: the language is process-wide.
class Translation : public ::testing::Test {
 protected:
  void TearDown() override { set_ui_language(FormulaLang::It); }
};

TEST_F(Translation, TableIsWellFormed) {
  const std::string_view table = ui_text_table();
  ASSERT_FALSE(table.empty());
  EXPECT_TRUE(table.ends_with('\n'));
  std::set<std::string_view> seen;
  std::size_t lines = 0;
  for (std::string_view rest = table; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    ++lines;
    SCOPED_TRACE(std::string(line));
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 1) << "one tab per line";
    // Lines are split on '\n' alone, so a CRLF ending would leave '\r' at the end of the English
    // text.
    EXPECT_EQ(line.find('\r'), std::string_view::npos);
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    EXPECT_GT(tab, 0u) << "empty Italian text";
    // For "a\t" the tab is at 1 and the size is 2, so 2 < 2 fails: nothing follows the tab.
    EXPECT_LT(tab + 1, line.size()) << "empty English text";
    // insert reports false for a key already in the set, so a repeated Italian text fails even
    // when both English texts agree.
    EXPECT_TRUE(seen.insert(line.substr(0, tab)).second) << "Italian text twice";
  }
  EXPECT_EQ(table_entries().size(), lines);
}

TEST_F(Translation, EveryEntryShowsInEnglishAndStaysItalianInItalian) {
  const auto entries = table_entries();
  set_ui_language(FormulaLang::En);
  for (const Entry& e : entries) {
    const std::string italian(e.italian);
    const std::string_view shown = translate_ui_text(italian);
    EXPECT_EQ(shown, e.english) << e.italian;
    // The table's own text, NUL-terminated for the widgets' C interface.
    EXPECT_EQ(shown.data()[shown.size()], '\0') << e.italian;
    const char* shown_c = translate_ui_text(italian.c_str());
    // Compares addresses, not characters: both overloads must return the same stored English text.
    EXPECT_EQ(shown_c, shown.data()) << e.italian;
  }
  set_ui_language(FormulaLang::It);
  for (const Entry& e : entries) {
    // A copy of the text: the result must be the caller's bytes, not the table's.
    const std::string italian(e.italian);
    const std::string_view shown = translate_ui_text(italian);
    EXPECT_EQ(shown.data(), italian.data());
    EXPECT_EQ(shown.size(), italian.size());
  }
}

TEST_F(Translation, KnownPairsAndExactMatching) {
  set_ui_language(FormulaLang::En);
  // The parameter type selects the string_view overload; the const char* one is checked separately
  // below.
  const auto english = [](std::string_view italian) { return translate_ui_text(italian); };
  // Each pair is the input and the expected result. The last one gives its length as 8 to keep the
  // trailing NUL, which makes it a different key from the 7-byte "Annulla".
  expect_results<std::string_view, std::string_view>(english, {
      {"Generale", "General"},
      {"Annulla", "Cancel"},
      {"Annulla (Ctrl+Z)", "Undo (Ctrl+Z)"},
      {"Copiato.", "Copied."},
      {"Nuovo documento. Gli esempi sono in File ▸ Esempi.", "New document. The samples are in File ▸ Samples."},
      {"Collegamento alla fonte in corso…", "Connecting to the source…"},
      {"Scrivi la password.", "Enter the password."},
      {"Interfaccia e formule in inglese.", "Interface and formulas in English."},
      {"{n} di {}", "{n} of {}"},
      {"num1; [num2]; ...", "number1; [number2]; ..."},
      // No trimming, case folding or normalisation: these stay as they are.
      {"annulla", "annulla"},
      {"Annulla ", "Annulla "},
      {" Annulla", " Annulla"},
      {"Copiato", "Copiato"},
      {"Testo che non è nella tabella", "Testo che non è nella tabella"},
      {"", ""},
      {std::string_view("Annulla\0", 8), std::string_view("Annulla\0", 8)},
  });

  const std::string_view unknown = "Testo sconosciuto";
  // Equal addresses show that an unknown text comes back as the caller's own bytes even in
  // English.
  EXPECT_EQ(translate_ui_text(unknown).data(), unknown.data());

  EXPECT_STREQ(translate_ui_text("Annulla (Ctrl+Z)"), "Undo (Ctrl+Z)");
  const char* unknown_c = "Testo sconosciuto";
  EXPECT_EQ(translate_ui_text(unknown_c), unknown_c);
  EXPECT_EQ(translate_ui_text(static_cast<const char*>(nullptr)), nullptr);

  // Switching back shows Italian at once.
  set_ui_language(FormulaLang::It);
  EXPECT_EQ(ui_language(), FormulaLang::It);
  const char* cancel = "Annulla";
  EXPECT_EQ(translate_ui_text(cancel), cancel);
  EXPECT_EQ(translate_ui_text(std::string_view("Annulla")), "Annulla");
}

// The map is built on the first English lookup; threads that race to it all
// get the same answers. Run as its own process, so this is the first lookup.
// The editor reads the language and the window's words through its host.
TEST_F(Translation, TheEditorsTextsFollowTheSwitch) {
  // Built once, before the switch: the same object must answer "it" and then "en", so it cannot
  // keep the language it was created under.
  const InterfaceTexts texts;
  EXPECT_EQ(texts.language(), "it");
  EXPECT_EQ(texts.translate("Pagina {} di {}"), "Pagina {} di {}");
  set_ui_language(FormulaLang::En);
  EXPECT_EQ(texts.language(), "en");
  EXPECT_EQ(texts.translate("Pagina {} di {}"), translate_ui_text("Pagina {} di {}"));
  // Without this check the comparison above would also pass if both sides returned the Italian
  // text untouched.
  EXPECT_NE(texts.translate("Pagina {} di {}"), "Pagina {} di {}");
  EXPECT_EQ(texts.translate("testo senza traduzione"), "testo senza traduzione");
}

TEST_F(Translation, ConcurrentFirstLookups) {
  const auto entries = table_entries();
  // Set before the threads start, so they only read the language.
  set_ui_language(FormulaLang::En);
  // One counter per thread: each writes only its own slot, so no lock is needed, and the slots are
  // read after the joins.
  std::vector<int> wrong(8, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < wrong.size(); ++t) {
    // t is captured by value because the loop goes on changing it while the threads run; the rest
    // is shared by reference and outlives them.
    threads.emplace_back([&, t] {
      for (const Entry& e : entries)
        if (translate_ui_text(e.italian) != e.english) ++wrong[t];
      if (translate_ui_text(std::string_view("non tradotto")) != "non tradotto") ++wrong[t];
    });
  }
  for (auto& thread : threads) thread.join();
  for (int w : wrong) EXPECT_EQ(w, 0);
}

TEST_F(Translation, ArgumentLists) {
  struct Case {
    FormulaLang language;
    std::string_view text;
    ArgumentList expected;
  };
  // Each expected list holds the arguments with their optional flag, then whether a "..." part was
  // found. Parts are split at ';' and trimmed outside only, so "[ num_caratteri ]" keeps its
  // brackets and inner spaces. Blank parts vanish, "..." counts even in the middle, and "...." is
  // an ordinary argument.
  const Case cases[] = {
      {FormulaLang::En, "num1; [num2]; ...", {{{"number1", false}, {"[number2]", true}}, true}},
      {FormulaLang::It, "num1; [num2]; ...", {{{"num1", false}, {"[num2]", true}}, true}},
      {FormulaLang::It, "", {{}, false}},
      {FormulaLang::It, " ; ;  ", {{}, false}},
      {FormulaLang::It, "testo;  [ num_caratteri ] ", {{{"testo", false}, {"[ num_caratteri ]", true}}, false}},
      {FormulaLang::It, "valore;...;extra", {{{"valore", false}, {"extra", false}}, true}},
      {FormulaLang::It, "....", {{{"....", false}}, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    set_ui_language(c.language);
    // The text goes in as Italian in every case; "number1" in the first one shows that the parser
    // translates before it splits.
    const ArgumentList list = parse_argument_list(c.text);
    EXPECT_EQ(list, c.expected);
  }
}

}  // namespace
}  // namespace tavix
