// Every command id in registration order, and the ones whose families are
// not registered yet. Each family that lands takes its ids off the skip list.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "word/engine/command.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/command_records.h"

namespace tavix::word {
namespace {

// The expected table, id by id, in the order build_command_table must give. The whole list is
// compared with the table, so a command added, removed or moved there needs the same change here,
// and both counts in the first test follow the list's length. The numbered comments only divide
// the list: no test reads them, but an id's place across the groups counts.
const std::vector<std::string> kAllIds = {
    // 1
    "text.insert", "text.newParagraph", "text.lineBreak", "text.pageBreak", "text.columnBreak", "text.tab",
    "text.backTab", "text.backspace", "text.delete", "text.deleteWordBack", "text.deleteWordForward",
    "text.nbsp", "text.nbHyphen", "text.optionalHyphen", "text.toggleUnicode", "text.typeCode", "text.emDash",
    "text.copyright", "text.registered", "text.trademark", "text.ellipsis",
    // 2
    "caret.left", "caret.right", "caret.up", "caret.down", "caret.wordLeft", "caret.wordRight", "caret.home",
    "caret.end", "caret.paraUp", "caret.paraDown", "caret.docStart", "caret.docEnd", "caret.pageUp",
    "caret.pageDown", "caret.set", "select.all", "select.range", "select.word", "select.sentence",
    "select.paragraph", "select.dragUnit", "select.line", "select.text", "select.collapse",
    // 3
    "select.column",
    // 4
    "edit.undo", "edit.undoTo", "edit.undoHistory", "edit.redo", "edit.cut", "edit.copy", "edit.spike",
    "edit.insertSpike", "edit.paste", "edit.pasteText", "edit.pasteMerge", "edit.clipboardPane",
    "edit.clipboardItems", "edit.pasteClipboardItem", "edit.pasteAllClipboard", "edit.deleteClipboardItem",
    "edit.clearClipboard", "edit.find", "edit.advancedFind", "edit.findNext", "edit.findPrevious",
    "edit.replace", "edit.findReplace", "edit.replaceAll", "edit.goto", "edit.goBack", "edit.formatPainter",
    "edit.copyFormat", "edit.pasteFormat",
    // 5
    "edit.pasteSpecial",
    // 6
    "format.bold", "format.italic", "format.underline", "format.doubleUnderline", "format.wordUnderline",
    "format.strikethrough", "format.border", "format.doubleStrikethrough", "format.subscript",
    "format.superscript", "format.allCaps", "format.smallCaps", "format.hidden", "format.outline",
    "format.shadow", "format.emboss", "format.engrave", "format.font", "format.size", "format.growFont",
    "format.shrinkFont", "format.growFont1", "format.shrinkFont1", "format.color", "format.highlight",
    "format.shading", "format.changeCase", "format.clear", "format.resetChar", "format.spacing",
    "format.scale", "format.position", "format.charStyle", "format.set", "format.fontDialog",
    "format.enclose", "format.state",
    // 7
    "font.add", "font.list", "font.remove", "font.loadSystem",
    // 8
    "format.phonetic",
    // 9
    "para.alignLeft", "para.alignCenter", "para.alignRight", "para.justify", "para.distribute", "para.align",
    "para.rtl", "para.ltr", "para.indent", "para.outdent", "para.hangingIndent", "para.removeHanging",
    "para.indents", "para.lineSpacing", "para.single", "para.double", "para.oneAndHalf", "para.spacing",
    "para.addSpaceBefore", "para.removeSpaceAfter", "para.reset", "para.style", "para.normal",
    "para.heading1", "para.heading2", "para.heading3", "para.bullets", "para.numbering", "para.multilevel",
    "para.listLevel", "para.restartNumbering", "para.moveUp", "para.moveDown", "para.promote", "para.demote",
    "para.shading", "para.borders", "para.sort", "para.keepNext", "para.keepLines", "para.pageBreakBefore",
    "para.widowControl", "para.asianTypography", "para.tabs", "para.outlineLevel", "para.set", "para.dialog",
    "styles.create", "styles.modify", "styles.updateToMatch", "styles.delete", "styles.manage",
    "styles.setVisibility", "styles.list", "styles.pane", "styles.apply", "styles.addToGallery",
    // 10
    "list.define", "list.get", "list.multilevelPreset",
    // 11
    "styles.inspector", "styles.inspect", "styles.inspectorClear",
    // 12
    "view.marks", "view.printLayout", "view.webLayout", "view.draft", "view.outline", "view.readMode",
    "view.readColumnWidth", "view.readTextSize", "view.readLineSpacing", "view.hideWhiteSpace", "view.focus",
    "view.ruler", "view.gridlines", "table.viewGridlines", "view.navigationPane", "view.zoom", "view.zoom100",
    "view.zoomIn", "view.zoomOut", "view.onePage", "view.multiplePages", "view.pageWidth", "view.darkMode",
    "view.interfaceTheme", "view.stylesPane", "view.commentsPane", "view.accessibilityPane",
    "view.altTextPane", "view.newWindow", "view.split", "view.fullScreen", "view.state", "view.numeral",
    // 13
    "outline.promoteToHeading1", "outline.promote", "outline.demote", "outline.demoteToBody", "outline.level",
    "outline.moveUp", "outline.moveDown", "outline.expand", "outline.collapse", "outline.toggle",
    "outline.selectSubtree", "outline.showLevel", "outline.showLevel1", "outline.showLevel2",
    "outline.showLevel3", "outline.showLevel4", "outline.showLevel5", "outline.showLevel6",
    "outline.showLevel7", "outline.showLevel8", "outline.showLevel9", "outline.showAll",
    "outline.firstLineOnly", "outline.showFormatting", "outline.close", "outline.state",
    // 14
    "insert.pageBreak", "insert.blankPage", "insert.coverPage", "insert.table", "insert.picture",
    "insert.icon", "insert.shape", "insert.textBox", "insert.link", "link.targets", "insert.removeLink",
    "insert.bookmark", "insert.deleteBookmark", "insert.header", "insert.footer", "insert.pageNumber",
    "insert.editHeader", "insert.editFooter", "insert.createHeader", "insert.createFooter",
    "insert.closeHeader", "insert.removeEmptyHeaders", "insert.removeHeader", "insert.removeFooter",
    "insert.dateTime", "insert.symbol", "insert.field", "insert.dateField", "insert.timeField",
    "insert.pageField", "insert.dropCap", "insert.horizontalLine", "insert.textFromFile",
    // 15
    "insert.equation", "equation.edit", "equation.exit", "equation.type", "equation.insertStructure",
    "equation.insertSymbol", "equation.move", "equation.backspace", "equation.delete", "equation.enter",
    "equation.convert", "equation.inputFormat", "equation.normalText", "equation.display", "equation.justify",
    "equation.number", "equation.set", "equation.get", "equation.gallery", "equation.structureActions",
    "equation.structure",
    // 16
    "layout.margins", "layout.orientation", "layout.size", "layout.columns", "layout.break",
    "layout.lineNumbers", "layout.hyphenation", "layout.manualHyphenation", "layout.pageSetup",
    "layout.verticalAlign", "layout.sectionRtl", "layout.textDirection", "layout.differentFirstPage",
    "layout.differentOddEven", "layout.pageNumberFormat", "layout.documentGrid", "layout.section",
    // 17
    "table.insertRowAbove", "table.insertRowBelow", "table.insertColumnLeft", "table.insertColumnRight",
    "table.deleteRow", "table.deleteColumn", "table.deleteTable", "table.deleteCells", "table.merge",
    "table.split", "table.splitTable", "table.style", "table.look", "table.shading", "table.borders",
    "table.cellAlign", "table.textDirection", "table.autofit", "table.distributeColumns",
    "table.distributeRows", "table.columnWidth", "table.rowHeight", "table.repeatHeader", "table.altText",
    "table.sort", "table.toText", "table.formula", "table.selectTable", "table.selectRow",
    "table.selectColumn", "table.selectCell", "table.rtl", "table.properties", "table.fromText",
    "table.quick",
    // 18
    "table.newStyle", "table.modifyStyle", "table.deleteStyle",
    // 19
    "table.draw", "table.eraser", "table.resizeDrag",
    // 20
    "table.selectAt", "table.insertAt", "table.moveDrag", "table.fitColumn",
    // 21
    "review.newComment", "review.reply", "review.editComment", "review.deleteComment",
    "review.resolveComment", "review.nextComment", "review.previousComment", "review.comments",
    "review.trackChanges", "review.acceptAll", "review.rejectAll", "review.accept", "review.reject",
    "review.nextChange", "review.previousChange", "review.markup", "review.trackingOptions",
    "review.wordCount", "review.changes", "review.spelling", "review.issues", "review.suggestions",
    "review.addToDictionary", "review.ignoreAll", "review.applySuggestion", "review.proofing",
    "review.thesaurus",
    // 22
    "file.rename", "file.new", "file.open", "file.save", "file.saveAs", "file.encrypt", "file.exportPdf",
    "file.exportPng", "file.printMarkup", "file.printPdf", "file.print", "file.close", "file.properties",
    "file.info", "file.setAuthor", "file.privacyOptions", "file.privacy", "document.inspect", "document.text",
    "document.paragraph", "document.selection", "document.layout", "document.setText",
    // 23
    "file.options", "text.overtype",
    // 24
    "design.theme", "design.themeFonts", "design.themeColors", "design.styleSet", "design.paragraphSpacing",
    "design.watermark", "design.pageColor", "design.pageBorders", "design.setDefault", "design.themes",
    // 25
    "references.toc", "references.updateToc", "references.removeToc", "references.addText",
    "references.footnote", "references.endnote", "references.convertNotes", "references.nextFootnote",
    "references.notes", "references.caption", "references.updateFields",
    // 26
    "view.fieldCodes", "fields.toggleCode", "fields.setCode", "fields.unlink", "fields.lock", "fields.unlock",
    "fields.next", "fields.previous", "fields.selected",
    // 27
    "mailings.start", "mailings.recipients", "mailings.editRecipients", "mailings.filterRecipients",
    "mailings.sortRecipients", "mailings.insertField", "mailings.addressBlock", "mailings.greetingLine",
    "mailings.rules", "mailings.matchFields", "mailings.highlightFields", "mailings.preview", "mailings.next",
    "mailings.previous", "mailings.findRecipient", "mailings.checkErrors", "mailings.finish",
    "mailings.envelopes", "mailings.labels",
    // 28
    "references.sources", "references.citation", "references.citationStyle", "references.bibliography",
    "references.tableOfFigures", "references.updateFigures", "references.markCitation",
    "references.tableOfAuthorities", "references.updateAuthorities", "insert.crossReference",
    "references.noteOptions", "references.researcher",
    // 29
    "references.markEntry", "references.index", "references.updateIndex",
    // 30
    "picture.size", "picture.crop", "picture.altText", "object.altText", "picture.corrections",
    "picture.color", "picture.iconColor", "picture.effects", "picture.transparency",
    "picture.removeBackground", "picture.compress", "picture.reset", "picture.change", "picture.style",
    "picture.border", "arrange.rotate", "arrange.rotation", "arrange.wrap", "arrange.wrapText",
    "arrange.moveWithText", "arrange.position", "arrange.bringForward", "arrange.sendBackward",
    "arrange.align", "arrange.selectionPane", "arrange.bounds", "arrange.copyTo", "arrange.nudge",
    "arrange.group", "arrange.ungroup", "select.addObject", "select.objects", "shape.fill", "shape.outline",
    "shape.effects", "shape.change", "shape.textDirection", "shape.alignText", "shape.link",
    "shape.breakLink",
    // 31
    "insert.smartArt", "smartArt.items", "smartArt.textPane", "smartArt.addShape", "smartArt.promote",
    "smartArt.demote", "smartArt.layout", "smartArt.colors", "smartArt.reset",
    // 32
    "insert.chart", "chart.type", "chart.editData", "chart.title", "chart.legend", "chart.dataLabels",
    // 33
    "draw.select", "draw.lasso", "draw.lassoMove", "draw.lassoDelete", "draw.lassoColor", "draw.eraser",
    "draw.pen", "draw.pencil", "draw.highlighter", "draw.addPen", "draw.removePen", "draw.stroke",
    "draw.erase", "draw.inkToShape", "draw.convertInk", "draw.replay", "review.hideInk",
    // 34
    "insert.canvas", "canvas.fit", "canvas.expand", "canvas.scale", "canvas.member",
    // 35
    "insert.wordArt", "format.textEffects", "wordArt.style", "wordArt.textFill", "wordArt.textOutline",
    "wordArt.transform",
    // 36
    "shape.connect",
    // 37
    "edit.repeat", "tools.recordMacro", "tools.macros", "tools.autocorrect", "tools.customizeKeyboard",
    "tools.customizeRibbon", "tools.search", "review.compare", "review.combine", "file.accessibility",
    "file.inspect", "file.protect", "file.versions", "file.recover", "file.newFromTemplate",
    "file.saveTemplate", "file.autosave", "file.compatibility", "file.share", "insert.quickParts",
    "insert.autoText", "insert.docProperty", "insert.signatureLine", "insert.object", "insert.spreadsheet",
    "layout.linkToPrevious", "hf.next", "hf.previous", "hf.position", "table.cellMargins",
    "table.borderPainter", "para.setNumberingValue", "para.defineBullet", "para.defineNumber",
    "review.language", "review.showMarkup", "review.editor", "select.similar", "select.extend",
    "design.effects", "view.immersive", "view.vertical", "view.sideToSide",
    // 38
    "tools.templates", "tools.attachTemplate", "tools.detachTemplate", "tools.linkStyles",
    "tools.updateStyles", "styles.organizer", "styles.copyFrom", "styles.rename",
    // 39
    "review.restrict",
    // 40
    "review.readAloud", "readAloud.playPause", "readAloud.next", "readAloud.previous", "readAloud.stop",
    "readAloud.speed", "readAloud.skipCitations", "readAloud.status", "caret.pastCitation",
    // 41
    "developer.richText", "developer.plainText", "developer.picture", "developer.buildingBlock",
    "developer.checkBox", "developer.comboBox", "developer.dropDown", "developer.datePicker",
    "developer.repeatingSection", "developer.designMode", "developer.properties", "developer.control",
    "developer.toggleCheckBox", "developer.chooseItem", "developer.setDate", "developer.removeControl",
};

// Families not built yet (their ids, in table order).
TEST(CommandTable, AllIdsInRegistrationOrder) {
  // Checks the list itself before the table is compared with it. A wrong length stops the test
  // here, which also keeps the read of element 45 within bounds.
  ASSERT_EQ(kAllIds.size(), 633u);
  // A set drops repeats, so a size of 633 here as well means that no id stands twice. If one id
  // were overwritten by a copy of another, the vector would still hold 633 entries but the set
  // 632.
  ASSERT_EQ(std::set<std::string>(kAllIds.begin(), kAllIds.end()).size(), 633u);
  // Pins one position: group 1 holds 21 ids and group 2 holds 24, so the first id of group 3 has
  // the zero-based index 21 + 24 = 45. An id added to or taken from the first two groups moves it.
  EXPECT_EQ(kAllIds[45], "select.column");
  // Every command is registered, in this order.
  const std::vector<std::string> want(kAllIds.begin(), kAllIds.end());
  const CommandTable table = build_command_table();
  std::vector<std::string> got;
  // Takes the names in the order commands() yields them, so that a single comparison of two
  // vectors settles number, spelling and order.
  for (const CommandSpec& spec : table.commands()) got.emplace_back(spec.name);
  // EXPECT lets the test go on, so a wrong order does not hide ids that find cannot reach.
  EXPECT_EQ(got, want);
  // Being listed by commands() does not show that find reaches a command, so each id is looked up
  // too. The trace names the id that failed, which a null comparison alone would not tell.
  for (const std::string& id : kAllIds) {
    SCOPED_TRACE(id);
    EXPECT_NE(table.find(id), nullptr);
  }
}

// The lookup rules: an unknown id answers null, a known one its spec, and of two specs with the
// same id the later is found. The last rule needs a small table made for the case, because the
// full list has no repeats.
TEST(CommandTable, FindAndRepeatedIds) {
  const CommandTable table = build_command_table();
  // The empty id is treated like any other unknown one. A caller learns of a missing command from
  // the pointer alone and has to test it before reading the spec.
  EXPECT_EQ(table.find(""), nullptr);
  EXPECT_EQ(table.find("no.such"), nullptr);
  const CommandSpec* insert = table.find("text.insert");
  // Ends the test on null, because the two checks below read through the pointer.
  ASSERT_NE(insert, nullptr);
  EXPECT_EQ(insert->label, "Type Text");
  EXPECT_TRUE(insert->modifies);
  // A repeated id keeps the later position.
  const CommandTable twice({CommandSpec{"a.b", "First"}, CommandSpec{"a.b", "Second"}});
  ASSERT_NE(twice.find("a.b"), nullptr);
  // The label is what tells the two specs apart; "First" here would mean that the earlier entry
  // had won.
  EXPECT_EQ(twice.find("a.b")->label, "Second");
}

// The keys an argument description names as required: the keys of its
// outermost object written `"key":` rather than `"key"?:`, up to the
// answer ("→"). A description of several alternative objects names none.
std::vector<std::string> required_keys(std::string_view args) {
  // Cuts the description at the answer, so that keys of the returned object are not taken for
  // arguments. Without an arrow find gives npos, and substr(0, npos) keeps the whole text.
  args = args.substr(0, args.find("\u2192"));
  std::vector<std::string> keys;
  // The number of brackets open at the current character: 0 is outside the object, 1 directly
  // inside it, 2 or more within a nested value. In {"o": {"p": 1}} the quote of o is met at depth
  // 1 and that of p at depth 2, so o alone is taken.
  int depth = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const char c = args[i];
    // The three kinds of bracket share one counter, so in [{"a": 1}] the key lies at depth 2 and
    // does not count. The depth is updated before the tests below, which puts a bar that follows a
    // closing brace at depth 0.
    if (c == '{' || c == '[' || c == '(') ++depth;
    if (c == '}' || c == ']' || c == ')') --depth;
    // A bar outside all brackets separates whole alternative objects; the empty result also drops
    // the keys already gathered from the first one. A bar inside the object, as in {"a": x | y},
    // is met at depth 1 and merely separates values.
    if (c == '|' && depth == 0) return {};
    if (c != '"' || depth != 1) continue;
    // Quoted text at depth 1 may be a key or a string value, and what follows its closing quote
    // tells which. A quote without a partner ends the scan, and the keys found so far are still
    // returned.
    const std::size_t end = args.find('"', i + 1);
    if (end == std::string_view::npos) break;
    // A colon right after the closing quote marks a required key; an optional one has a question
    // mark there, and a quoted value is followed by something else. The length is tested first so
    // that a quote ending the text is not read past. In {"text": string} i is 1 and end is 6, so
    // substr(2, 4) gives text.
    if (end + 1 < args.size() && args[end + 1] == ':') keys.emplace_back(args.substr(i + 1, end - i - 1));
    // Moves to the closing quote, and the loop's ++i steps past it. Otherwise that quote would be
    // taken for an opening one and the pairs would be matched wrongly. Brackets inside the quoted
    // text are skipped too and leave the depth as it was.
    i = end;
  }
  return keys;
}

// A command called without an argument it requires either fails (with
// "bad parameters: …" when it says why) or opens its dialog to ask for
// it; it never answers as if it had done its work.
TEST(CommandTable, AMissingRequiredArgumentIsABadParameter) {
  // Tries the parser on known descriptions before the loop below relies on it. Here n is optional,
  // o counts although its value is an object, and p lies too deep.
  EXPECT_EQ(required_keys(R"({"text": string, "with": string, "n"?: number, "o": {"p": 1}})"),
            (std::vector<std::string>{"text", "with", "o"}));
  // The cut at the arrow leaves an object without keys, so the a of the answer is not required.
  EXPECT_EQ(required_keys(R"({} → {"a": bool})"), std::vector<std::string>{});
  // The key a is gathered first, then the bar at depth 0 discards it.
  EXPECT_EQ(required_keys(R"({"a": Pos} | {"b": Pos})"), std::vector<std::string>{});
  // Commands whose argument, though the description shows it plainly, has
  // an answer of its own when left out, each with what it does then.
  const std::map<std::string_view, std::string_view> own_default = {
      {"edit.replace", "the Find what and Replace with texts kept from the last search"},
      {"format.highlight", "yellow"},
      {"format.shading", "removes the character shading"},
      {"para.listLevel", "level 0"},
      {"para.shading", "removes the paragraph shading"},
      {"para.borders", "toggles the bottom border"},
      {"para.tabs", "`pos` belongs to a tab stop, not to the arguments; nothing given renews the stamps"},
      {"insert.table", "two rows and two columns"},
      {"insert.shape", "a rectangle"},
      {"equation.inputFormat", "keeps the input format and reports it"},
      {"layout.orientation", "toggles portrait and landscape"},
      {"layout.columns", "one column, or two for the left and right presets"},
      {"layout.break", "a page break"},
      {"layout.verticalAlign", "top"},
      {"review.newComment", "an empty comment, typed into its balloon"},
      {"document.paragraph", "the first block"},
      {"design.pageColor", "removes the page colour"},
      {"references.addText", "level 0: not shown in the table of contents"},
      {"mailings.start", "a letters merge"},
      {"mailings.rules", "the NEXT rule"},
      {"mailings.envelopes", "the current record's address, else the placeholder lines"},
      {"references.citationStyle", "APA"},
      {"insert.crossReference", "lists the headings it can point to"},
      {"file.protect", "read only"},
      {"insert.docProperty", "the Title"},
      {"para.defineBullet", "the bullet ★"},
      {"para.defineNumber", "decimal numbers"},
      {"wordArt.textFill", "removes the text fill"},
      {"wordArt.textOutline", "reads the whole arguments as the outline"},
  };
  const CommandTable table = build_command_table();
  // Gathers the offending ids instead of failing at the first, so that one run names them all.
  std::vector<std::string> silent;
  for (const CommandSpec& spec : table.commands()) {
    // A command that requires nothing may rightly succeed on empty arguments, and so may those in
    // own_default. A description of alternatives yields no keys, so such a command is not run here
    // either.
    if (required_keys(spec.args).empty() || own_default.contains(spec.name)) continue;
    // A new session for each command keeps the text, selection or settings changed by one out of
    // the result of the next.
    Session s;
    ASSERT_TRUE(s.insert_text("Hello world", false));
    // Any request found after the call must come from the command itself. One left over from the
    // setup would look like an opened dialog and hide a silent success.
    s.state().ui_requests.clear();
    // An empty object rather than null: the arguments have the right form, and just the keys are
    // absent.
    auto r = s.execute(spec.name, JsonValue::object());
    // Success without a request is the outcome ruled out, since the command neither failed nor
    // asked. Success with a request counts as having opened its dialog.
    if (r && s.ui_requests().empty()) silent.emplace_back(spec.name);
    // The wording is checked for failures of this kind alone. Any other kind passes as it is,
    // since a command may be refused because of the document's state instead of its arguments.
    if (!r && r.error().kind() == SessionError::Kind::bad_params) {
      // With position 0, rfind tries the match at the start only: 0 means that the text begins
      // with the prefix, and a later occurrence does not count.
      EXPECT_EQ(r.error().display().rfind("bad parameters: ", 0), 0u) << spec.name;
    }
  }
  std::string listed;
  for (const std::string& id : silent) listed += id + "\n";
  EXPECT_TRUE(silent.empty()) << listed;
  // Every command listed still takes an argument it may be given without.
  for (const auto& [id, answer] : own_default) {
    // Keeps the exemptions from going stale: an id no longer in the table fails the null check,
    // and one whose description names no required key any more fails the check after it. The text
    // beside each id appears in the failure message but is not compared with what the command
    // does.
    const CommandSpec* spec = table.find(id);
    ASSERT_NE(spec, nullptr) << id;
    EXPECT_FALSE(required_keys(spec->args).empty()) << id << ": " << answer;
  }
}

TEST(CommandTable, CatalogueLabelsShortcutsAndPlaces) {
  // Label, location and shortcut are compared as whole texts, so the alternatives in Print's
  // shortcut must match in order and separators. An empty shortcut demands that the command has
  // none. The last field, modifies, is left out and stays nullopt, which makes the helper skip it.
  const test::CommandRecord cases[] = {
      {"file.exportPdf", "Export PDF", "File › Export", ""},
      {"file.print", "Print", "File", "Mod+P / Mod+Shift+F12 / Mod+F2 / Mod+Alt+I"},
      {"file.printPdf", "Print to PDF", "File › Print", ""},
  };
  // The helper builds its own table. An id it cannot find ends the helper at that record, and the
  // records after it go unchecked in that run.
  test::expect_command_records(cases);
}

}  // namespace
}  // namespace tavix::word
