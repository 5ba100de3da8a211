/*
 * Checks how a tab-separated translation catalogue is parsed, how messages are looked up and
 * filled in, and how the interface language is chosen. Catalogue text goes through
 * parse_catalogue, which returns the accepted entries and a list of errors side by side, so one
 * bad line does not stop the rest. The built-in Italian text is parsed the same way and then
 * compared with the command table. Lookups through tr depend on a process-wide current language,
 * and detection depends on environment variables, so those tests must leave both in a usable
 * state.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "word/engine/command.h"
#include "word/ui/i18n/texts.h"

namespace tavix::word::ui {
namespace {

TEST(Catalogue, LinesAndTheirErrors) {
  const std::string text =
      "# a comment\n"
      " # not a comment\n"
      "   \t \n"
      "\tOne\n"
      "\tA\tB\tC\n"
      "\tTabs\xE2\x80\xA6\tTabulazioni\xE2\x80\xA6\r\n"
      "\tKeep\\\\\tTieni\\\\\n"
      "\tBad\\x\tX\n"
      "\tEnd\\\tX\n"
      "\t\tX\n"
      "Preview\tTitle\tTitre\n"
      "\t{a} {b}\t{b} {a}\n"
      "\t{a}\t{a} {a}\n"
      "\tDots\xE2\x80\xA6\tPunti...\n"
      "\tTabs\xE2\x80\xA6\tAltro\xE2\x80\xA6\n"
      "preview\tTitle\tTitre\n"
      "\tLast\tUltimo\r";
  ParsedCatalogue parsed = parse_catalogue(text);
  const std::vector<std::string> expected = {
      "line 2: expected `context<TAB>source<TAB>translation`",
      "line 4: expected `context<TAB>source<TAB>translation`",
      "line 5: expected `context<TAB>source<TAB>translation`",
      "line 8: unknown escape \\x; use \\n, \\t or \\\\",
      "line 9: trailing backslash; use \\\\ for a literal backslash",
      "line 10: source and translation must be nonempty",
      "line 11: unknown context \"Preview\"; use one of [\"preview\", \"template\"] or leave the first column empty",
      "line 13: placeholders differ from the English source",
      "line 14: trailing ellipsis differs from the English source",
      "line 15: duplicate key \"\" / \"Tabs\xE2\x80\xA6\"",
  };
  EXPECT_EQ(parsed.errors, expected);
  const auto& plain = parsed.catalogue.plain;
  EXPECT_EQ(plain.at("Tabs\xE2\x80\xA6"), "Tabulazioni\xE2\x80\xA6");  // the first stays, no CR
  EXPECT_EQ(plain.at("Keep\\"), "Tieni\\");
  EXPECT_EQ(plain.at("{a} {b}"), "{b} {a}");
  EXPECT_EQ(plain.at("Last"), "Ultimo\r");  // a final CR without a line feed is text
  EXPECT_EQ(parsed.catalogue.with_context.size(), 1u);
  EXPECT_FALSE(plain.contains("Title"));
}

// A context the reader cannot see in the message (a control character, a
// zero-width space pasted with it) is named escaped.
TEST(Catalogue, AnUnknownContextIsShownWithItsHiddenCharactersEscaped) {
  // The hex escape ends at the v, which is not a hex digit; a following letter from a to f would
  // be absorbed into it.
  const ParsedCatalogue parsed = parse_catalogue("pre\x01view\xE2\x80\x8B\tTitle\tTitre\n");
  ASSERT_EQ(parsed.errors.size(), 1u);
  EXPECT_EQ(parsed.errors[0],
            "line 1: unknown context \"pre\\u{1}view\\u{200b}\"; use one of [\"preview\", \"template\"] or leave the "
            "first column empty");
}

TEST(Catalogue, PlaceholderScan) {
  // Names come back sorted, not in order of appearance. An unclosed brace yields no name, and an
  // empty pair yields an empty one.
  EXPECT_EQ(placeholder_names("{b} x {a}"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(placeholder_names("{a} {b"), (std::vector<std::string>{"a"}));
  EXPECT_EQ(placeholder_names("{}"), (std::vector<std::string>{""}));
}

TEST(Catalogue, TheItalianCatalogueHasNoRejectedLine) {
  ParsedCatalogue parsed = parse_catalogue(italian_catalogue_text());
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(parsed.errors.empty()) << parsed.errors.front();
  EXPECT_GT(parsed.catalogue.plain.size(), 200u);
  for (const char* key : {"Paste", "Undo", "Bold", "Italic", "Cut", "Copy"})
    EXPECT_TRUE(parsed.catalogue.plain.contains(key)) << key;
}

TEST(Translation, ItalianEnglishAndFallback) {
  set_current_language(italian());
  EXPECT_EQ(tr("Paste"), "Incolla");
  EXPECT_EQ(tr("Undo"), "Annulla");
  EXPECT_EQ(tr("Bold"), "Grassetto");
  EXPECT_EQ(tr("paste"), "paste");   // letter case matters
  EXPECT_EQ(tr("Paste "), "Paste ");  // so does a trailing space
  EXPECT_EQ(tr_path("Home \xE2\x80\xBA Paste"), "Home \xE2\x80\xBA Incolla");
  EXPECT_EQ(tr_fill(tr("Page {page} of {pages}"), {{"page", "3"}, {"pages", "12"}}), "Pagina 3 di 12");
  set_current_language(*language_by_tag("de"));  // no catalogue: English
  EXPECT_EQ(tr("Paste"), "Paste");
  // Ending on English also keeps the Italian setting from carrying over into later tests in the
  // same process.
  set_current_language(english());
  EXPECT_EQ(tr("Paste"), "Paste");
  // Comparing addresses requires a reference to the shared language object, not an equal copy.
  EXPECT_EQ(&language_for_application("EN"), &english());
  EXPECT_EQ(&language_for_application("it"), &italian());
  EXPECT_EQ(&language_for_application(""), &italian());
}

TEST(Translation, Fill) {
  EXPECT_EQ(tr_fill("{n} of {total}", {{"n", "3"}}), "3 of {total}");
  EXPECT_EQ(tr_fill("a {b", {{"b", "x"}}), "a {b");
  // Doubled braces are not an escape: they are neither collapsed nor filled.
  EXPECT_EQ(tr_fill("{{n}}", {{"n", "x"}}), "{{n}}");
  // An inserted value is not scanned again, so a value that looks like a placeholder stays as
  // text.
  EXPECT_EQ(tr_fill("{n}", {{"n", "{n}"}}), "{n}");
}

TEST(Languages, PickAndCanonical) {
  struct Case {
    std::string_view tag;
    std::string_view code;  // empty: none
  };
  // Encoding suffixes are ignored and underscores work like hyphens. Chinese regions select a
  // script, as zh_TW gives zh-hant, but pt_PT finds nothing rather than falling back to pt-br.
  for (const Case& c : {Case{"zh_TW.UTF-8", "zh-hant"}, Case{"zh_CN", "zh-hans"}, Case{"zh", "zh-hans"},
                        Case{"zh-Hant-HK", "zh-hant"}, Case{"pt_BR.UTF-8", "pt-br"}, Case{"pt_PT", ""},
                        Case{"sr_RS@latin", "sr"}, Case{"sr-Latn", "sr-latn"}, Case{"C", "en"},
                        Case{"POSIX", "en"}, Case{"it_IT.UTF-8", "it"}, Case{"xx", ""}}) {
    SCOPED_TRACE(c.tag);
    const UiLanguage* found = pick_language(c.tag);
    if (c.code.empty()) EXPECT_EQ(found, nullptr);
    else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->code, c.code);
    }
  }
  // A setting is matched without regard to case but must otherwise be exact: pt_BR is refused here
  // although pick_language accepts it as a locale.
  EXPECT_EQ(canonical_language_setting("ZH-HANS"), "zh-hans");
  EXPECT_EQ(canonical_language_setting("AUTO"), "auto");
  EXPECT_EQ(canonical_language_setting("pt_BR"), std::nullopt);
  EXPECT_EQ(ui_languages().size(), 23u);
  // This pins the list order too; a language added before Italian moves this index.
  EXPECT_EQ(ui_languages()[16].native_name, "Italiano");
}

TEST(Languages, Detection) {
  auto keep = [](const char* name) {
    const char* v = std::getenv(name);
    // The value is copied because later setenv calls may invalidate the pointer from getenv. An
    // unset variable stays distinct from one set to empty.
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const char* names[] = {"PENNAVELO_LANGUAGE", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved;
  for (const char* n : names) saved.push_back(keep(n));
  for (const char* n : names) unsetenv(n);

  setenv("LANG", "de_DE.UTF-8", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_EQ(detect_language().code, "en");
  unsetenv("LC_ALL");
  setenv("LANGUAGE", "xx:fr:de", 1);
  EXPECT_EQ(detect_language().code, "fr");
  // Candidates keep unsupported tags such as xx, which detection then skips to reach fr. LANG
  // comes after LANGUAGE, with its encoding removed and de_DE written as de-DE.
  EXPECT_EQ(locale_candidates(), (std::vector<std::string>{"xx", "fr", "de", "de-DE"}));
  setenv("PENNAVELO_LANGUAGE", "it", 1);
  EXPECT_EQ(detect_language().code, "it");
  // The value auto hands the choice back to the locale variables, so the result is fr again.
  setenv("PENNAVELO_LANGUAGE", "auto", 1);
  EXPECT_EQ(detect_language().code, "fr");

  // The checks above are EXPECT, not ASSERT, so a failure still reaches this restore.
  for (std::size_t i = 0; i < std::size(names); ++i) {
    if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
    else unsetenv(names[i]);
  }
}

// Every place a ribbon command names in its hint ("View › Page Movement")
// and every group the ribbon shows reads in Italian: the ribbon groups are
// made from these places.
TEST(Catalogue, EveryRibbonPlaceIsTranslated) {
  const ParsedCatalogue parsed = parse_catalogue(italian_catalogue_text());
  // Names that read the same in Italian.
  const std::set<std::string, std::less<>> same = {"Zoom", "Macro", "Editor", "PDF", "Zotero", "SmartArt",
                                                   "WordArt", "Web", "Developer"};
  std::set<std::string> missing;
  const CommandTable table = build_command_table();
  for (const CommandSpec& spec : table.commands()) {
    std::string_view location = spec.location;
    static constexpr std::string_view sep = " \xE2\x80\xBA ";
    while (!location.empty()) {
      const std::size_t next = location.find(sep);
      const std::string_view piece = location.substr(0, next);
      if (!piece.empty() && !parsed.catalogue.plain.contains(std::string(piece)) && !same.contains(piece))
        missing.insert(std::string(piece));
      // Leave before the removal below: npos plus the separator length would wrap to a small
      // number and cut into the last piece. For "View › Page Movement", the separator is at 4 and
      // takes 5 bytes, so 9 bytes go and "Page Movement" is left for the final pass.
      if (next == std::string_view::npos) break;
      location.remove_prefix(next + sep.size());
    }
  }
  std::string list;
  for (const std::string& m : missing) list += "\n" + m;
  EXPECT_TRUE(missing.empty()) << missing.size() << " places without Italian:" << list;
}

}  // namespace
}  // namespace tavix::word::ui
