// The tools family's records, header and footer navigation, and its header,
// footer, table and list commands.
#include "word/engine/tests/tools_fixture.h"

#include "word/engine/detail/tools_commands.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using namespace tools_test;

TEST(ToolsFamily, RecordsInOrderWithTheirTexts) {
  struct Case {
    std::string_view id, label, location, shortcut;
    bool modifies;
  };
  // The order of the rows is part of the check, because they are compared by position with the
  // command table.
  const Case cases[] = {
      {"edit.repeat", "Repeat", "Quick Access Toolbar", "F4", false},
      {"tools.recordMacro", "Record Macro", "View › Macros", "", false},
      {"tools.macros", "Macros", "View › Macros", "Alt+F8", false},
      {"tools.autocorrect", "AutoCorrect Options", "File › Options › Proofing", "", false},
      {"tools.customizeKeyboard", "Customize Keyboard", "File › Options", "", false},
      {"tools.customizeRibbon", "Customize Ribbon", "File › Options", "", false},
      {"tools.search", "Search", "Title Bar", "Alt+Q", false},
      {"review.compare", "Compare", "Review › Compare", "", true},
      {"review.combine", "Combine", "Review › Compare", "", true},
      {"file.accessibility", "Check Accessibility", "Review › Accessibility", "", false},
      {"file.inspect", "Inspect Document", "File › Info", "", true},
      {"file.protect", "Protect Document", "File › Info", "", true},
      {"file.versions", "Version History", "File › Info", "", false},
      {"file.recover", "Recover Unsaved Documents", "File › Info", "", false},
      {"file.newFromTemplate", "New from Template", "File › New", "", false},
      {"file.saveTemplate", "Save as Template", "File › Save As", "", false},
      {"file.autosave", "AutoSave", "Quick Access Toolbar", "", false},
      {"file.compatibility", "Check Compatibility", "File › Info", "", false},
      {"file.share", "Share", "File", "", false},
      {"insert.quickParts", "Quick Parts", "Insert › Text", "", true},
      {"insert.autoText", "AutoText", "Insert › Text › Quick Parts", "Alt+F3", true},
      {"insert.docProperty", "Document Property", "Insert › Text › Quick Parts", "", true},
      {"insert.signatureLine", "Signature Line", "Insert › Text", "", true},
      {"insert.object", "Object", "Insert › Text", "", true},
      {"insert.spreadsheet", "Spreadsheet Table", "Insert › Tables", "", true},
      {"layout.linkToPrevious", "Link to Previous", "Header & Footer › Navigation", "Alt+Shift+R", true},
      {"hf.next", "Next Section", "Header & Footer › Navigation", "", false},
      {"hf.previous", "Previous Section", "Header & Footer › Navigation", "", false},
      {"hf.position", "Header/Footer Position", "Header & Footer › Position", "", true},
      {"table.cellMargins", "Cell Margins", "Table Layout › Alignment", "", true},
      {"table.borderPainter", "Border Painter", "Table Design › Borders", "", true},
      {"para.setNumberingValue", "Set Numbering Value", "Home › Paragraph › Numbering", "", true},
      {"para.defineBullet", "Define New Bullet", "Home › Paragraph › Bullets", "", true},
      {"para.defineNumber", "Define New Number Format", "Home › Paragraph › Numbering", "", true},
      {"review.language", "Language", "Review › Language", "", true},
      {"review.showMarkup", "Show Markup", "Review › Tracking", "", false},
      {"review.editor", "Editor", "Home › Editor", "", false},
      {"select.similar", "Select Text with Similar Formatting", "Home › Editing › Select", "", false},
      {"select.extend", "Extend Selection", "Editing › Selection", "F8", false},
      {"design.effects", "Effects", "Design › Document Formatting", "", true},
      {"view.immersive", "Immersive Reader", "View › Immersive", "", false},
      {"view.vertical", "Vertical", "View › Page Movement", "", false},
      {"view.sideToSide", "Side to Side", "View › Page Movement", "", false},
  };
  const CommandTable table = build_command_table();
  const auto& all = table.commands();
  // The family is found by its first record and read on from there. Commands before or after it
  // can change freely, but one inserted between its records shifts the later ones and fails the
  // test.
  auto first = std::find_if(all.begin(), all.end(), [](const CommandSpec& c) { return c.name == "edit.repeat"; });
  ASSERT_NE(first, all.end());
  // Indexing from `first` below would run past the end of the table if fewer records were left
  // than there are cases.
  ASSERT_GE(static_cast<std::size_t>(all.end() - first), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const CommandSpec& spec = first[static_cast<std::ptrdiff_t>(i)];
    SCOPED_TRACE(c.id);
    EXPECT_EQ(spec.name, c.id);
    EXPECT_EQ(spec.label, c.label);
    EXPECT_EQ(spec.location, c.location);
    EXPECT_EQ(spec.shortcut, c.shortcut);
    EXPECT_EQ(spec.modifies, c.modifies);
    // These commands carry no availability check in their record. A command that needs a certain
    // caret position, such as `hf.next`, reports that from its run function.
    EXPECT_EQ(spec.available, nullptr);
    EXPECT_NE(spec.run, nullptr);
    EXPECT_TRUE(spec.args.starts_with("{"));
  }
  // The loop only checks that the argument text opens with a brace; these three are compared in
  // full.
  EXPECT_EQ(table.find("tools.macros")->args,
            R"({"run"?: name, "define"?: {"name": string, "steps": [{"command", "params"}]}, "delete"?: name})");
  EXPECT_EQ(table.find("para.defineNumber")->args,
            R"({"format": "decimal|upperRoman|lowerLetter…", "text"?: "%1.", "start"?: n})");
  EXPECT_EQ(table.find("table.cellMargins")->args, R"({"top"?, "left"?, "bottom"?, "right"? (pt)})");
}

// Sections with their (default, first, even) header and footer ids.
struct SectionRefs {
  // In the tests' tables these hold indexes into the list of parts, not real ids. `sectioned`
  // replaces them once the parts exist.
  HeaderSet headers, footers;
};

// Builds one paragraph per section and `n_parts` parts of two paragraphs each, headers at even
// indexes and footers at odd ones. The new ids are appended to `parts`, which must come in empty
// for the indexes in `sections` to fit, and `n_parts` must exceed the highest index used.
Document sectioned(const std::vector<SectionRefs>& sections, std::vector<std::uint32_t>& parts, std::size_t n_parts) {
  std::string text;
  for (std::size_t i = 0; i < sections.size(); ++i) text += (i ? "\n" : "") + std::string("section ") + std::to_string(i);
  Document d = Document::from_plain_text(text);
  for (std::size_t i = 0; i < n_parts; ++i) {
    parts.push_back(d.add_part_id(i % 2 ? PartKind::footer : PartKind::header,
                                  Document::from_plain_text("part " + std::to_string(i) + "\nsecond line").body));
  }
  // Works on a copy of the set and swaps each index for the part's id. The test is for presence,
  // not for zero, so index 0 is resolved too, and an absent entry stays absent.
  auto resolve = [&parts](HeaderSet set) {
    for (auto* id : {&set.default_, &set.first, &set.even}) {
      if (*id) *id = parts[**id];
    }
    return set;
  };
  for (std::size_t i = 0; i < sections.size(); ++i) {
    SectionProps props;
    props.headers = resolve(sections[i].headers);
    props.footers = resolve(sections[i].footers);
    // The final section's properties belong to the document; an earlier section keeps its own on
    // the paragraph that ends it. Body blocks are held through shared handles, so `make_private`
    // comes before the write.
    if (i + 1 == sections.size()) d.last_section = props;
    else Block::make_private(d.body[i]).para()->section = props;
  }
  return d;
}

// The first paragraph of the part, offset 0, which is where navigation puts the caret.
Pos part_start(std::uint32_t part) { return Pos{StoryRef::of_part(part), {0}, 0}; }

TEST(HeaderFooterNavigation, CyclesThroughReferencedParts) {
  // Part indexes 0 and 2 are headers, 1 and 3 footers.
  struct Case {
    std::string_view name;
    std::vector<SectionRefs> sections;
    std::vector<std::size_t> cycle;  // indexes into the parts
  };
  // The expected order goes section by section, headers before footers, and default, first, even
  // within a set. In the second case section 0 gives 2 and 1, then section 1 gives 0, skips 2 as
  // already listed, and gives 3.
  const Case cases[] = {
      {"all sections share one header and footer",
       {{{0, {}, {}}, {1, {}, {}}}, {{0, {}, {}}, {1, {}, {}}}, {{0, {}, {}}, {1, {}, {}}}},
       {0, 1}},
      {"a header several sections use comes once, at its first reference",
       {{{2, {}, {}}, {1, {}, {}}}, {{0, 2, {}}, {3, {}, {}}}},
       {2, 1, 0, 3}},
      {"first-page and even-page references follow the default one",
       {{{0, {}, 2}, {3, 1, {}}}},
       {0, 2, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> parts;
    Session s(sectioned(c.sections, parts, 4));
    std::vector<std::uint32_t> want;
    for (std::size_t i : c.cycle) want.push_back(parts[i]);
    EXPECT_EQ(tools_cmd::header_footer_cycle(s.document()), want);
    // Forward around the cycle from the second line of the first part, and back.
    s.state().selection = Selection::collapsed_at(Pos{StoryRef::of_part(want[0]), {1}, 3});
    // The last round has k equal to the size, so `k % want.size()` is 0 and the step must wrap to
    // the first part. With two parts the targets are want[1], then want[0].
    for (std::size_t k = 1; k <= want.size(); ++k) {
      auto r = s.execute("hf.next", J(R"({"ignored": 1})"));
      ASSERT_TRUE(r) << r.error().display();
      EXPECT_EQ(s.selection(), Selection::collapsed_at(part_start(want[k % want.size()])));
      EXPECT_EQ(*r, s.selection_value());
    }
    // The caret is back in the first part here, so one step backwards must wrap to the last.
    ASSERT_TRUE(s.execute("hf.previous", JsonValue::object()));
    EXPECT_EQ(s.selection().focus, part_start(want.back()));
    // Moving between parts is no edit and leaves no undo step.
    EXPECT_TRUE(s.undo().empty());
  }
}

TEST(HeaderFooterNavigation, OnlyPartStaysAndBodyFails) {
  std::vector<std::uint32_t> parts;
  Session s(sectioned({{{0, {}, {}}, {}}}, parts, 1));
  // With a single part both directions wrap to that same part. The caret still moves, from the
  // second paragraph to the start, so the command is not a plain no-op.
  for (std::string_view id : {"hf.next", "hf.previous"}) {
    s.state().selection = Selection::collapsed_at(Pos{StoryRef::of_part(parts[0]), {1}, 2});
    ASSERT_TRUE(s.execute(id, JsonValue::object()));
    EXPECT_EQ(s.selection().focus, part_start(parts[0]));
  }
  // A header part that no section references starts the cycle at its first entry.
  const std::uint32_t loose = s.state().document.add_part_id(PartKind::header, Document::from_plain_text("loose").body);
  s.state().selection = Selection::collapsed_at(part_start(loose));
  ASSERT_TRUE(s.execute("hf.next", JsonValue::object()));
  EXPECT_EQ(s.selection().focus, part_start(parts[0]));
  // In the body, or in a footnote, the caret stays.
  const std::uint32_t note = s.state().document.add_part_id(PartKind::footnote, Document::from_plain_text("note").body);
  // A footnote also lives in a part of its own, so being outside the body is not enough; the part
  // has to be a header or footer.
  for (const Pos& where : {at(0, 3), part_start(note)}) {
    s.state().selection = Selection::collapsed_at(where);
    auto r = s.execute("hf.next", JsonValue::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "not available: edit a header or footer first");
    EXPECT_EQ(s.selection().focus, where);
  }
}

TEST(HeaderFooterCommands, LinkToPreviousAndPosition) {
  std::vector<std::uint32_t> parts;
  // The second section has its own header part for default and first pages and its own footer part
  // for default and even pages. Linking therefore has more than the default entry to clear.
  Session s(sectioned({{{0, {}, {}}, {1, {}, {}}}, {{2, 2, {}}, {3, {}, 3}}}, parts, 4));
  s.state().selection = Selection::collapsed_at(at(1, 0));  // the second (final) section
  // "yes" is not a boolean, so the command falls back to the header: the header set is emptied and
  // the footer references stay.
  ASSERT_TRUE(s.execute("layout.linkToPrevious", J(R"({"footer": "yes"})")));
  EXPECT_EQ(s.document().last_section.headers, HeaderSet{});
  EXPECT_EQ(s.document().last_section.footers.default_, parts[3]);
  auto linked = s.execute("layout.linkToPrevious", J(R"({"footer": true})"));
  ASSERT_TRUE(linked);
  EXPECT_EQ(*linked, J(R"({"linked": true})"));
  // Linked means that the section holds no references of its own, so all three entries must be
  // empty.
  EXPECT_EQ(s.document().last_section.footers, HeaderSet{});
  // The section before is only the one linked to; its own references must survive.
  EXPECT_EQ(s.document().body[0]->para()->section->headers.default_, parts[0]);

  struct Case {
    std::string_view args, result;
  };
  // The cases run in turn on one session, so a result carries over the values set before it, and
  // reordering them breaks the test. 500 is cut to 300 and -2 raised to 0. A string is ignored,
  // and so is 1e300, which is beyond the range of a float: the header stays 0 and does not go to
  // 300.
  const Case cases[] = {
      {R"({"header": 500})", R"({"header": 300, "footer": 36})"},
      {R"({"header": -2})", R"({"header": 0, "footer": 36})"},
      {R"({"footer": "20"})", R"({"header": 0, "footer": 36})"},
      {R"({"footer": 20.5, "header": 1e300})", R"({"header": 0, "footer": 20.5})"},
      {R"({})", R"({"header": 0, "footer": 20.5})"},
  };
  s.state().selection = Selection::collapsed_at(at(0, 0));  // the first section
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    auto r = s.execute("hf.position", J(c.args));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, J(c.result));
  }
  // 20.5 has an exact float value, so plain equality is enough here.
  EXPECT_EQ(s.document().body[0]->para()->section->footer, 20.5f);
  // Only the section with the caret changes; the final one keeps its 36.
  EXPECT_EQ(s.document().last_section.header, 36.0f);
}

// A body of "before", a 2 × 2 table whose first cell holds a nested table,
// and "after".
Document with_table() {
  // The table goes in at index 1, between the two paragraphs. A new cell already has one
  // paragraph, so the nested table becomes block 1 of the first cell and "x" block 2. The path {1,
  // 0, 0, 1, 0, 0, 0} then reads: body block, row, cell, block in the cell, and row, cell, block
  // of the nested table.
  Document d = Document::from_plain_text("before\nafter");
  Table t = Table::new_grid(2, 2, 300);
  t.rows[0].cells[0].blocks.push_back(Block::shared(Table::new_grid(1, 1, 100)));
  t.rows[0].cells[0].blocks.push_back(Block::shared(Paragraph::from_text("x", CharProps{})));
  // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
  // void.
  EXPECT_TRUE(d.insert_block(StoryRef::body(), {1}, Block(std::move(t))));
  return d;
}

TEST(TableCommands, CellMargins) {
  struct Case {
    std::string_view args;
    std::array<float, 4> margins;
  };
  // The array order is top, left, bottom, right, and a side without a usable value gets its
  // default of 0 or 5.4. 200 is cut to 144 and -1 raised to 0. 1e40 does not fit a float, so it
  // counts as unusable and gives 5.4, not 144.
  const Case cases[] = {
      {R"({})", {0, 5.4f, 0, 5.4f}},
      {R"({"left": 200})", {0, 144, 0, 5.4f}},
      {R"({"top": -1, "bottom": "3", "right": 7.25})", {0, 5.4f, 0, 7.25f}},
      {R"({"top": 2, "left": 3, "bottom": 4, "right": 1e40})", {2, 3, 4, 5.4f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s(with_table());
    // The caret is in the second row, while the nested table sits in the first, so the revision
    // checks below also cover a cell that the caret is not in.
    s.state().selection = Selection::collapsed_at(Pos{StoryRef::body(), {1, 1, 0, 0}, 0});
    const std::uint64_t nested_rev =
        s.document().paragraph_at_path(StoryRef::body(), {1, 0, 0, 1, 0, 0, 0})->rev;
    const std::uint64_t outside_rev = s.document().paragraph_at_path(StoryRef::body(), {0})->rev;
    auto r = s.execute("table.cellMargins", J(c.args));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, s.selection_value());
    EXPECT_EQ(s.document().table_at_path(StoryRef::body(), {1})->props.cell_margins, c.margins);
    // Margins belong to the table, yet a paragraph two tables deep must get a new revision,
    // because the space around it changed. The paragraph before the table keeps its revision.
    EXPECT_NE(s.document().paragraph_at_path(StoryRef::body(), {1, 0, 0, 1, 0, 0, 0})->rev, nested_rev);
    EXPECT_EQ(s.document().paragraph_at_path(StoryRef::body(), {0})->rev, outside_rev);
  }
  // In a nested table the innermost table is the one that changes.
  Session s(with_table());
  s.state().selection = Selection::collapsed_at(Pos{StoryRef::body(), {1, 0, 0, 1, 0, 0, 0}, 0});
  ASSERT_TRUE(s.execute("table.cellMargins", J(R"({"top": 9})")));
  EXPECT_EQ(s.document().table_at_path(StoryRef::body(), {1, 0, 0, 1})->props.cell_margins,
            (std::array<float, 4>{9, 5.4f, 0, 5.4f}));
  // The outer table must stay without margins of its own, which is different from holding the
  // default values.
  EXPECT_FALSE(s.document().table_at_path(StoryRef::body(), {1})->props.cell_margins);
  // Outside any table nothing changes.
  s.state().selection = Selection::collapsed_at(at(0, 2));
  // The edit of the nested table has already left undo steps, so the count is compared instead of
  // a check for an empty list.
  const std::size_t undo = s.undo().size();
  auto outside = s.execute("table.cellMargins", JsonValue::object());
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error().display(), "not available: not in a table");
  EXPECT_EQ(s.undo().size(), undo);
}

TEST(TableCommands, BorderPainterHandsItsBordersOn) {
  struct Case {
    std::string_view args, passed;
  };
  // The three keys are passed on in all cases, with an absent or wrongly typed one replaced by its
  // default. A missing color is handed over as an explicit null, and leaving the key out would
  // fail the comparison.
  const Case cases[] = {
      {R"({})", R"({"kind": "all", "width": 0.5, "color": null})"},
      {R"({"kind": "outside", "width": 2.25, "color": "FF0000"})", R"({"kind": "outside", "width": 2.25, "color": "FF0000"})"},
      {R"({"kind": 3, "width": "wide", "color": 7})", R"({"kind": "all", "width": 0.5, "color": null})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // The recorded calls are shared by all sessions. Creating a new one clears them, so the check
    // for exactly one call holds in each round.
    auto s = session_with_stand_ins("a");
    ASSERT_TRUE(s->execute("table.borderPainter", J(c.args)));
    ASSERT_NO_FATAL_FAILURE(expect_one_stand_in_call("table.borders", J(c.passed)));
  }
}

// Paragraphs numbered with list instance `num` at level 0, where `numbered` says.
Session numbered_session(const std::vector<bool>& numbered, std::uint32_t& num) {
  std::string text;
  for (std::size_t i = 0; i < numbered.size(); ++i) text += (i ? "\nitem " : "item ") + std::to_string(i + 1);
  Document d = Document::from_plain_text(text);
  num = *d.numbering.mut().add_list(ListTemplate{ListTemplate::Kind::Numbered});
  for (std::size_t i = 0; i < numbered.size(); ++i) {
    if (numbered[i]) Block::make_private(d.body[i]).para()->props.mut().numbering = NumRef{num, 0};
  }
  return Session(std::move(d));
}

// Gives 0 for a paragraph without numbering, so callers can compare plain numbers. That works as
// long as no list has the id 0. `block` must be a paragraph of the body.
std::uint32_t num_of(const Session& s, std::uint32_t block) {
  const auto& n = s.document().body[block]->para()->props->numbering;
  return n ? n->num : 0;
}

TEST(ListCommands, SetNumberingValueRestartsTheRunFromTheCaret) {
  struct Case {
    std::string_view args;
    std::uint32_t start;
  };
  // 0 is a valid start and 100000 the highest, so 250000 is cut to it. A negative value is not
  // raised to 0 but falls back to 1, like a missing or non-numeric one. Fractions are cut off: 2.9
  // gives 2.
  const Case cases[] = {
      {R"({"value": 0})", 0},      {R"({"value": 250000})", 100000}, {R"({"value": -3})", 1},
      {R"({})", 1},                {R"({"value": 2.9})", 2},         {R"({"value": "7"})", 1},
      {R"({"value": 100000})", 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::uint32_t old = 0;
    Session s = numbered_session({true, true, true, true, true}, old);
    s.state().selection = Selection::collapsed_at(at(1, 2));
    ASSERT_TRUE(s.execute("para.setNumberingValue", J(c.args)));
    // The caret is in the second paragraph. It and the three after it move to a new list instance,
    // while the first stays on the old one.
    const std::uint32_t fresh = num_of(s, 1);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(num_of(s, 0), old);
    for (std::uint32_t b = 1; b < 5; ++b) EXPECT_EQ(num_of(s, b), fresh);
    const Num* n = s.document().numbering->num(fresh);
    ASSERT_NE(n, nullptr);
    // Both instances share one abstract definition, so the number format stays the same and only
    // the start differs.
    EXPECT_EQ(n->abstract_id, s.document().numbering->num(old)->abstract_id);
    // The pair is level and start value, with the override on level 0 alone.
    EXPECT_EQ(n->start_overrides, (std::vector<std::pair<std::uint8_t, std::uint32_t>>{{0, c.start}}));
  }
  // An interruption ends the run that follows.
  std::uint32_t old = 0;
  // Blocks 1 and 2 move to the new instance. Block 3 has no number and ends the run, so 4 and 5
  // keep the old instance although they belonged to the same list.
  Session s = numbered_session({true, true, true, false, true, true}, old);
  s.state().selection = Selection::collapsed_at(at(1, 0));
  ASSERT_TRUE(s.execute("para.setNumberingValue", J(R"({"value": 5})")));
  const std::uint32_t fresh = num_of(s, 1);
  EXPECT_EQ(num_of(s, 2), fresh);
  EXPECT_EQ(num_of(s, 3), 0u);
  EXPECT_EQ(num_of(s, 4), old);
  EXPECT_EQ(num_of(s, 5), old);
  // Outside a list nothing changes.
  s.state().selection = Selection::collapsed_at(at(3, 0));
  // A copy taken by value, so the comparison would show a list instance left behind by the failed
  // command.
  const Numbering before = *s.document().numbering;
  auto r = s.execute("para.setNumberingValue", J(R"({"value": 5})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "not in a numbered list");
  EXPECT_EQ(*s.document().numbering, before);
}

TEST(ListCommands, DefineNumberAndBullet) {
  struct Case {
    std::string_view args;
    NumFormat format;
    std::string_view text;
    std::uint32_t start;
  };
  // An empty text is a valid string and is kept, while a number in its place gives "%1.". An
  // unknown or non-string format becomes decimal. A start of -1 falls back to 1, and 1e9 is cut to
  // 100000. The second case needs the `~` delimiter because its text contains `)"`, which would
  // end a plain raw string.
  const Case cases[] = {
      {R"({})", NumFormat::Decimal, "%1.", 1},
      {R"~({"format": "upperRoman", "text": "%1)", "start": 4})~", NumFormat::UpperRoman, "%1)", 4},
      {R"({"format": "noSuchFormat", "text": "", "start": -1})", NumFormat::Decimal, "", 1},
      {R"({"format": 3, "text": 4, "start": 1e9})", NumFormat::Decimal, "%1.", 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s(Document::from_plain_text("one\ntwo\nthree"));
    // The selection starts and ends inside words, but numbering applies to whole paragraphs: the
    // first two get it and the third does not.
    s.state().selection = Selection{at(0, 1), at(1, 1)};
    ASSERT_TRUE(s.execute("para.defineNumber", J(c.args)));
    const std::uint32_t num = num_of(s, 0);
    ASSERT_NE(num, 0u);
    // One definition serves the whole selection, so the paragraphs count on together; a list for
    // each would start both at the same number.
    EXPECT_EQ(num_of(s, 1), num);
    EXPECT_EQ(num_of(s, 2), 0u);
    EXPECT_EQ(s.document().body[1]->para()->props->style, "ListParagraph");
    EXPECT_EQ(s.document().body[1]->para()->props->numbering->level, 0);
    const AbstractNum* a = s.document().numbering->abstract_for(num);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->levels[0].format, c.format);
    EXPECT_EQ(a->levels[0].text, c.text);
    EXPECT_EQ(a->levels[0].start, c.start);
  }
  // The character is handed on as the bullet's `kind`. A missing or non-string one becomes the
  // star.
  for (auto [args, kind] : {std::pair{R"({})", "★"}, std::pair{R"({"char": "•"})", "•"},
                            std::pair{R"({"char": 9})", "★"}}) {
    auto s = session_with_stand_ins("a");
    ASSERT_TRUE(s->execute("para.defineBullet", J(args)));
    ASSERT_NO_FATAL_FAILURE(expect_one_stand_in_call("para.bullets", JsonValue{{"kind", kind}}));
  }
}

}  // namespace
}  // namespace tavix::word
