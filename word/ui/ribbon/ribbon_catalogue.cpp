/*
 * Turns two sources into the ribbon's lists: a constant table of catalogue rows, filtered by tab,
 * and the engine's command table, whose ribbon locations are cut at a separator into tab and
 * group. The catalogue lookups build on one another: ribbon_catalogue filters the rows,
 * flatten_ribbon_catalogue reduces them to label and command pairs, and ribbon_slot searches those
 * pairs, so an index means the same slot in all three. ribbon_entry_command turns an entry into a
 * command that can be run. Nothing here keeps state; each call builds its answer anew.
 */
#include "word/ui/ribbon/ribbon_catalogue.h"

#include <algorithm>
#include <array>
#include <optional>

#include "word/engine/ribbon.h"
#include "word/ui/dialog_lists/orders.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace {

// One control of the catalogue. The views refer to string literals, so entries copied out of the
// table stay valid for the program's whole run. How `target` is read depends on `action`: Bold
// holds the command id "format.bold", Replace the dialog name "replace".
struct Row {
  // Compared byte for byte with the tab asked for, so the rows of a tab must spell it alike; a row
  // with another spelling would make a tab of its own in ribbon_catalogue_tabs.
  std::string_view tab;
  RibbonAction action;
  std::string_view target;
  std::string_view label;
};

// 200 entries over twelve tabs, each tab's entries in slot order.
constexpr Row kCatalogue[] = {
    // Home
    {"Home", RibbonAction::command, "edit.paste", "Paste"},
    {"Home", RibbonAction::command, "edit.cut", "Cut"},
    {"Home", RibbonAction::command, "edit.copy", "Copy"},
    {"Home", RibbonAction::command, "edit.formatPainter", "Format Painter"},
    {"Home", RibbonAction::command, "format.bold", "Bold"},
    {"Home", RibbonAction::command, "format.italic", "Italic"},
    {"Home", RibbonAction::command, "format.underline", "Underline"},
    {"Home", RibbonAction::command, "format.strikethrough", "Strikethrough"},
    {"Home", RibbonAction::command, "format.subscript", "Subscript"},
    {"Home", RibbonAction::command, "format.superscript", "Superscript"},
    {"Home", RibbonAction::command, "format.outline", "Text Effects and Typography"},
    {"Home", RibbonAction::command, "format.highlight", "Text Highlight Color"},
    {"Home", RibbonAction::command, "format.color", "Font Color"},
    {"Home", RibbonAction::command, "para.bullets", "Bullets"},
    {"Home", RibbonAction::command, "para.numbering", "Numbering"},
    {"Home", RibbonAction::command, "para.multilevel", "Multilevel List"},
    {"Home", RibbonAction::command, "para.outdent", "Decrease Indent"},
    {"Home", RibbonAction::command, "para.indent", "Increase Indent"},
    {"Home", RibbonAction::command, "para.sort", "Sort"},
    {"Home", RibbonAction::command, "view.marks", "Show/Hide ¶"},
    {"Home", RibbonAction::command, "para.alignLeft", "Align Left"},
    {"Home", RibbonAction::command, "para.alignCenter", "Center"},
    {"Home", RibbonAction::command, "para.alignRight", "Align Right"},
    {"Home", RibbonAction::command, "para.justify", "Justify"},
    {"Home", RibbonAction::command, "para.lineSpacing", "Line and Paragraph Spacing"},
    {"Home", RibbonAction::command, "para.shading", "Shading"},
    {"Home", RibbonAction::command, "para.borders", "Borders"},
    {"Home", RibbonAction::command, "edit.find", "Find"},
    {"Home", RibbonAction::dialog, "replace", "Replace"},
    {"Home", RibbonAction::command, "select.all", "Select"},
    {"Home", RibbonAction::command, "tools.dictate", "Dictate"},
    {"Home", RibbonAction::command, "review.spelling", "Editor"},
    // Insert
    {"Insert", RibbonAction::command, "insert.coverPage", "Cover Page"},
    {"Insert", RibbonAction::command, "insert.blankPage", "Blank Page"},
    {"Insert", RibbonAction::command, "insert.pageBreak", "Page Break"},
    {"Insert", RibbonAction::command, "insert.table", "Table"},
    {"Insert", RibbonAction::command, "insert.picture", "Pictures"},
    {"Insert", RibbonAction::command, "insert.shape", "Shapes"},
    {"Insert", RibbonAction::command, "insert.icon", "Icons"},
    {"Insert", RibbonAction::command, "insert.smartArt", "SmartArt"},
    {"Insert", RibbonAction::command, "insert.chart", "Chart"},
    {"Insert", RibbonAction::dialog, "link", "Link"},
    {"Insert", RibbonAction::dialog, "bookmark", "Bookmark"},
    {"Insert", RibbonAction::command, "insert.crossReference", "Cross-reference"},
    {"Insert", RibbonAction::command, "review.newComment", "Comment"},
    {"Insert", RibbonAction::command, "insert.header", "Header"},
    {"Insert", RibbonAction::command, "insert.footer", "Footer"},
    {"Insert", RibbonAction::command, "insert.pageNumber", "Page Number"},
    {"Insert", RibbonAction::command, "insert.textBox", "Text Box"},
    {"Insert", RibbonAction::command, "insert.quickParts", "Quick Parts"},
    {"Insert", RibbonAction::command, "insert.wordArt", "WordArt"},
    {"Insert", RibbonAction::command, "insert.dropCap", "Drop Cap"},
    {"Insert", RibbonAction::command, "insert.signatureLine", "Signature Line"},
    {"Insert", RibbonAction::command, "insert.dateTime", "Date & Time"},
    {"Insert", RibbonAction::command, "insert.object", "Object"},
    {"Insert", RibbonAction::command, "insert.equation", "Equation"},
    {"Insert", RibbonAction::command, "insert.symbol", "Symbol"},
    // Draw
    {"Draw", RibbonAction::command, "draw.select", "Select"},
    {"Draw", RibbonAction::command, "draw.lasso", "Lasso"},
    {"Draw", RibbonAction::command, "draw.eraser", "Eraser"},
    {"Draw", RibbonAction::command, "draw.pen", "Pen"},
    {"Draw", RibbonAction::command, "draw.pencil", "Pencil"},
    {"Draw", RibbonAction::command, "draw.highlighter", "Highlighter"},
    {"Draw", RibbonAction::command, "draw.addPen", "Add Pen"},
    {"Draw", RibbonAction::command, "draw.inkToShape", "Ink to Shape"},
    {"Draw", RibbonAction::command, "draw.inkToMath", "Ink to Math"},
    {"Draw", RibbonAction::command, "insert.canvas", "Drawing Canvas"},
    {"Draw", RibbonAction::command, "draw.replay", "Ink Replay"},
    // Design
    {"Design", RibbonAction::command, "design.theme", "Themes"},
    {"Design", RibbonAction::command, "design.themeColors", "Theme Colors"},
    {"Design", RibbonAction::command, "design.themeFonts", "Theme Fonts"},
    {"Design", RibbonAction::command, "design.paragraphSpacing", "Paragraph Spacing"},
    {"Design", RibbonAction::command, "design.effects", "Effects"},
    {"Design", RibbonAction::command, "design.setDefault", "Set as Default"},
    {"Design", RibbonAction::command, "design.watermark", "Watermark"},
    {"Design", RibbonAction::command, "design.pageColor", "Page Color"},
    {"Design", RibbonAction::command, "design.pageBorders", "Page Borders"},
    // Layout
    {"Layout", RibbonAction::command, "layout.textDirection", "Text Direction"},
    {"Layout", RibbonAction::command, "layout.margins", "Margins"},
    {"Layout", RibbonAction::command, "layout.orientation", "Orientation"},
    {"Layout", RibbonAction::command, "layout.size", "Size"},
    {"Layout", RibbonAction::command, "layout.columns", "Columns"},
    {"Layout", RibbonAction::command, "layout.break", "Breaks"},
    {"Layout", RibbonAction::command, "layout.lineNumbers", "Line Numbers"},
    {"Layout", RibbonAction::command, "layout.hyphenation", "Hyphenation"},
    {"Layout", RibbonAction::command, "arrange.position", "Position"},
    {"Layout", RibbonAction::command, "arrange.wrap", "Wrap Text"},
    {"Layout", RibbonAction::command, "arrange.bringForward", "Bring Forward"},
    {"Layout", RibbonAction::command, "arrange.sendBackward", "Send Backward"},
    {"Layout", RibbonAction::command, "arrange.selectionPane", "Selection Pane"},
    {"Layout", RibbonAction::command, "arrange.align", "Align"},
    {"Layout", RibbonAction::command, "arrange.group", "Group"},
    {"Layout", RibbonAction::command, "arrange.rotate", "Rotate"},
    // References
    {"References", RibbonAction::command, "references.toc", "Table of Contents"},
    {"References", RibbonAction::command, "references.addText", "Add Text"},
    {"References", RibbonAction::command, "references.updateToc", "Update Table"},
    {"References", RibbonAction::command, "references.footnote", "Insert Footnote"},
    {"References", RibbonAction::command, "references.endnote", "Insert Endnote"},
    {"References", RibbonAction::command, "references.nextFootnote", "Next Footnote"},
    {"References", RibbonAction::command, "references.notes", "Show Notes"},
    {"References", RibbonAction::command, "references.researcher", "Researcher"},
    {"References", RibbonAction::command, "references.citation", "Insert Citation"},
    {"References", RibbonAction::command, "references.sources", "Manage Sources"},
    {"References", RibbonAction::command, "references.citationStyle", "Citation Style"},
    {"References", RibbonAction::command, "references.bibliography", "Bibliography"},
    {"References", RibbonAction::command, "references.caption", "Insert Caption"},
    {"References", RibbonAction::command, "references.tableOfFigures", "Insert Table of Figures"},
    {"References", RibbonAction::command, "references.updateFigures", "Update Table"},
    {"References", RibbonAction::command, "insert.crossReference", "Cross-reference"},
    {"References", RibbonAction::command, "references.markEntry", "Mark Entry"},
    {"References", RibbonAction::command, "references.index", "Insert Index"},
    {"References", RibbonAction::command, "references.updateIndex", "Update Index"},
    {"References", RibbonAction::command, "references.markCitation", "Mark Citation"},
    {"References", RibbonAction::command, "references.tableOfAuthorities", "Insert Table of Authorities"},
    // Mailings
    {"Mailings", RibbonAction::command, "mailings.envelopes", "Envelopes"},
    {"Mailings", RibbonAction::command, "mailings.labels", "Labels"},
    {"Mailings", RibbonAction::command, "mailings.start", "Start Mail Merge"},
    {"Mailings", RibbonAction::command, "mailings.recipients", "Select Recipients"},
    {"Mailings", RibbonAction::command, "mailings.editRecipients", "Edit Recipient List"},
    {"Mailings", RibbonAction::command, "mailings.highlightFields", "Highlight Merge Fields"},
    {"Mailings", RibbonAction::command, "mailings.addressBlock", "Address Block"},
    {"Mailings", RibbonAction::command, "mailings.greetingLine", "Greeting Line"},
    {"Mailings", RibbonAction::command, "mailings.insertField", "Insert Merge Field"},
    {"Mailings", RibbonAction::command, "mailings.rules", "Rules"},
    {"Mailings", RibbonAction::command, "mailings.matchFields", "Match Fields"},
    {"Mailings", RibbonAction::command, "mailings.preview", "Preview Results"},
    {"Mailings", RibbonAction::command, "mailings.previous", "Previous Record"},
    {"Mailings", RibbonAction::command, "mailings.next", "Next Record"},
    {"Mailings", RibbonAction::command, "mailings.findRecipient", "Find Recipient"},
    {"Mailings", RibbonAction::command, "mailings.checkErrors", "Check for Errors"},
    {"Mailings", RibbonAction::command, "mailings.finish", "Finish & Merge"},
    // Review
    {"Review", RibbonAction::command, "review.spelling", "Spelling & Grammar"},
    {"Review", RibbonAction::command, "review.thesaurus", "Thesaurus"},
    {"Review", RibbonAction::dialog, "wordCount", "Word Count"},
    {"Review", RibbonAction::command, "review.readAloud", "Read Aloud"},
    {"Review", RibbonAction::command, "file.accessibility", "Check Accessibility"},
    {"Review", RibbonAction::command, "review.translate", "Translate"},
    {"Review", RibbonAction::command, "review.language", "Language"},
    {"Review", RibbonAction::command, "review.newComment", "New Comment"},
    {"Review", RibbonAction::command, "review.deleteComment", "Delete"},
    {"Review", RibbonAction::command, "review.previousComment", "Previous"},
    {"Review", RibbonAction::command, "review.nextComment", "Next"},
    {"Review", RibbonAction::command, "view.commentsPane", "Show Comments"},
    {"Review", RibbonAction::command, "review.trackChanges", "Track Changes"},
    {"Review", RibbonAction::command, "review.markup", "Display for Review"},
    {"Review", RibbonAction::command, "review.changes", "Reviewing Pane"},
    {"Review", RibbonAction::command, "review.accept", "Accept"},
    {"Review", RibbonAction::command, "review.reject", "Reject"},
    {"Review", RibbonAction::command, "review.previousChange", "Previous"},
    {"Review", RibbonAction::command, "review.nextChange", "Next"},
    {"Review", RibbonAction::command, "review.compare", "Compare"},
    {"Review", RibbonAction::command, "review.blockAuthors", "Block Authors"},
    {"Review", RibbonAction::command, "review.restrict", "Restrict Editing"},
    {"Review", RibbonAction::command, "review.hideInk", "Hide Ink"},
    // View
    {"View", RibbonAction::command, "view.readMode", "Read Mode"},
    {"View", RibbonAction::command, "view.printLayout", "Print Layout"},
    {"View", RibbonAction::command, "view.webLayout", "Web Layout"},
    {"View", RibbonAction::command, "view.outline", "Outline"},
    {"View", RibbonAction::command, "view.draft", "Draft"},
    {"View", RibbonAction::command, "view.focus", "Focus"},
    {"View", RibbonAction::command, "view.immersive", "Immersive Reader"},
    {"View", RibbonAction::command, "view.vertical", "Vertical"},
    {"View", RibbonAction::command, "view.sideToSide", "Side to Side"},
    {"View", RibbonAction::dialog, "zoom", "Zoom"},
    {"View", RibbonAction::command, "view.zoom100", "100%"},
    {"View", RibbonAction::command, "view.onePage", "One Page"},
    {"View", RibbonAction::command, "view.multiplePages", "Multiple Pages"},
    {"View", RibbonAction::command, "view.pageWidth", "Page Width"},
    {"View", RibbonAction::command, "view.darkMode", "Switch Modes"},
    {"View", RibbonAction::command, "view.newWindow", "New Window"},
    {"View", RibbonAction::command, "view.arrangeAll", "Arrange All"},
    {"View", RibbonAction::command, "view.split", "Split"},
    {"View", RibbonAction::command, "view.fullScreen", "Full Screen"},
    {"View", RibbonAction::command, "tools.macros", "Macros"},
    // Help
    {"Help", RibbonAction::dialog, "about", "Help"},
    {"Help", RibbonAction::command, "ui.discord", "Community Discord"},
    {"Help", RibbonAction::dialog, "commands", "Commands"},
    // Table Design
    {"Table Design", RibbonAction::command, "table.shading", "Shading"},
    {"Table Design", RibbonAction::command, "table.borders", "Borders"},
    {"Table Design", RibbonAction::command, "table.borderPainter", "Border Painter"},
    // Table Layout
    {"Table Layout", RibbonAction::command, "table.selectCell", "Select"},
    {"Table Layout", RibbonAction::command, "table.viewGridlines", "View Gridlines"},
    {"Table Layout", RibbonAction::command, "table.properties", "Properties"},
    {"Table Layout", RibbonAction::command, "table.draw", "Draw Table"},
    {"Table Layout", RibbonAction::command, "table.eraser", "Eraser"},
    {"Table Layout", RibbonAction::command, "table.deleteCells", "Delete"},
    {"Table Layout", RibbonAction::command, "table.insertRowAbove", "Insert Above"},
    {"Table Layout", RibbonAction::command, "table.insertRowBelow", "Insert Below"},
    {"Table Layout", RibbonAction::command, "table.insertColumnLeft", "Insert Left"},
    {"Table Layout", RibbonAction::command, "table.insertColumnRight", "Insert Right"},
    {"Table Layout", RibbonAction::command, "table.merge", "Merge Cells"},
    {"Table Layout", RibbonAction::command, "table.split", "Split Cells"},
    {"Table Layout", RibbonAction::command, "table.splitTable", "Split Table"},
    {"Table Layout", RibbonAction::command, "table.autofit", "AutoFit"},
    {"Table Layout", RibbonAction::command, "table.distributeRows", "Distribute Rows"},
    {"Table Layout", RibbonAction::command, "table.distributeColumns", "Distribute Columns"},
    {"Table Layout", RibbonAction::command, "table.sort", "Sort"},
    {"Table Layout", RibbonAction::command, "table.repeatHeader", "Repeat Header Rows"},
    {"Table Layout", RibbonAction::command, "table.toText", "Convert to Text"},
    {"Table Layout", RibbonAction::command, "table.formula", "Formula"},
    // Picture Format, while a picture is selected
    {"Picture Format", RibbonAction::command, "picture.removeBackground", "Remove Background"},
    {"Picture Format", RibbonAction::command, "picture.corrections", "Corrections"},
    {"Picture Format", RibbonAction::command, "picture.color", "Color"},
    {"Picture Format", RibbonAction::command, "picture.effects", "Artistic Effects"},
    {"Picture Format", RibbonAction::command, "picture.transparency", "Transparency"},
    {"Picture Format", RibbonAction::command, "picture.compress", "Compress Pictures"},
    {"Picture Format", RibbonAction::command, "picture.change", "Change Picture"},
    {"Picture Format", RibbonAction::command, "picture.reset", "Reset Picture"},
    {"Picture Format", RibbonAction::command, "picture.style", "Picture Styles"},
    {"Picture Format", RibbonAction::command, "picture.border", "Picture Border"},
    {"Picture Format", RibbonAction::command, "picture.altText", "Alt Text"},
    {"Picture Format", RibbonAction::command, "picture.size", "Size"},
    {"Picture Format", RibbonAction::command, "ui.crop", "Crop"},
    // Shape Format, while a shape, a text box or a drawing canvas is selected
    {"Shape Format", RibbonAction::command, "shape.change", "Change Shape"},
    {"Shape Format", RibbonAction::command, "shape.connect", "Connect Shapes"},
    {"Shape Format", RibbonAction::command, "shape.fill", "Shape Fill"},
    {"Shape Format", RibbonAction::command, "shape.outline", "Shape Outline"},
    {"Shape Format", RibbonAction::command, "shape.effects", "Shape Effects"},
    {"Shape Format", RibbonAction::command, "wordArt.style", "WordArt Styles"},
    {"Shape Format", RibbonAction::command, "wordArt.textFill", "Text Fill"},
    {"Shape Format", RibbonAction::command, "wordArt.textOutline", "Text Outline"},
    {"Shape Format", RibbonAction::command, "wordArt.transform", "Transform"},
    {"Shape Format", RibbonAction::command, "shape.textDirection", "Text Direction"},
    {"Shape Format", RibbonAction::command, "shape.alignText", "Align Text"},
    {"Shape Format", RibbonAction::command, "ui.linkTextBox", "Create Link"},
    {"Shape Format", RibbonAction::command, "shape.breakLink", "Break Link"},
    {"Shape Format", RibbonAction::command, "object.altText", "Alt Text"},
    {"Shape Format", RibbonAction::command, "canvas.fit", "Fit"},
    {"Shape Format", RibbonAction::command, "canvas.expand", "Expand"},
    {"Shape Format", RibbonAction::command, "canvas.scale", "Scale Drawing"},
};

// A space, the angle mark and a space. The mark takes three bytes in UTF-8, so the separator is
// five bytes long, and code that steps over it must add its size() and not 3.
constexpr std::string_view kSeparator = " \u203a ";

}  // namespace

// Picks the rows of one tab and drops the tab's name. The index in the answer is the slot: on
// Home, Paste is 0, Cut is 1 and Bold is 4. Adding, moving or removing a row shifts the slots
// after it, and with them the key tips made from slots.
std::vector<RibbonEntry> ribbon_catalogue(std::string_view tab) {
  std::vector<RibbonEntry> out;
  // The whole table is scanned, so the rows of a tab need not stand together; their order among
  // themselves is what fixes the slots.
  for (const Row& row : kCatalogue)
    if (row.tab == tab) out.push_back({row.action, row.target, row.label});
  return out;
}

// Keeps each tab's name where it first occurs, which gives Home, Insert, Draw and so on. File,
// Developer and Zotero have no rows in the table, so they are not in the answer.
std::vector<std::string_view> ribbon_catalogue_tabs() {
  std::vector<std::string_view> out;
  // The names already taken are searched again for each row, which is cheap because that list
  // stays short.
  for (const Row& row : kCatalogue)
    if (std::find(out.begin(), out.end(), row.tab) == out.end()) out.push_back(row.tab);
  return out;
}

// Keeps the number and order of the entries, so index i here is slot i of ribbon_catalogue. Dialog
// entries lose their target: Link and Bookmark on Insert both become "ui.dialog" and differ by
// label alone.
std::vector<std::pair<std::string_view, std::string_view>> flatten_ribbon_catalogue(std::string_view tab) {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  // The views put into `out` outlive the entries made for this loop, because they refer to the
  // table's literals. The table holds command and dialog rows; the "ui.tab" branch serves a row
  // that would switch tabs.
  for (const RibbonEntry& e : ribbon_catalogue(tab))
    out.emplace_back(e.label, e.action == RibbonAction::command ? e.target
                              : e.action == RibbonAction::dialog ? std::string_view("ui.dialog")
                                                                 : std::string_view("ui.tab"));
  return out;
}

// Tries three searches from the strictest to the loosest, each over the whole tab before the next
// begins, so a loose match early in the tab can't beat an exact one further on. The id comes first
// because labels repeat: on References `references.updateToc` is slot 2 and
// `references.updateFigures` slot 14, both labelled Update Table.
std::optional<std::size_t> ribbon_slot(std::string_view tab, std::string_view command, std::string_view label) {
  const auto pairs = flatten_ribbon_catalogue(tab);
  // "ui.dialog" would match the first dialog entry whatever was meant: on Insert that is Link in
  // slot 9, even when the control is Bookmark in slot 10. For dialogs the label has to decide.
  if (command != "ui.dialog")
    for (std::size_t i = 0; i < pairs.size(); ++i)
      if (pairs[i].second == command) return i;
  // The labels compared are the catalogue's English ones, so `label` must not be translated. Where
  // two entries share a label the first wins: Previous on Review gives slot 9, the comment's, and
  // not slot 17, the change's.
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (pairs[i].first == label) return i;
  // Accepts a longer label that begins with a catalogue label: "Paste Special" on Home starts with
  // "Paste" and gives slot 0. The first such row wins, not the longest, so the order of the rows
  // counts here as well.
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (label.starts_with(pairs[i].first)) return i;
  // Reached for a tab without rows too, since there are then no pairs to search. An empty label
  // ends here as well, because no catalogue label is empty.
  return std::nullopt;
}

// Copies the names into strings and JSON of its own, so the answer may be kept after the entry is
// gone. Word Count gives "ui.dialog" with {"name": "wordCount"}; Bold gives "format.bold" with an
// empty object.
std::pair<std::string, JsonValue> ribbon_entry_command(const RibbonEntry& entry) {
  switch (entry.action) {
    case RibbonAction::dialog:
      return {"ui.dialog", JsonValue{{"name", std::string(entry.target)}}};
    case RibbonAction::tab:
      return {"ui.tab", JsonValue{{"tab", std::string(entry.target)}}};
    // Leaves the switch so that the return after it serves commands. There is no default case,
    // which lets a compiler that warns about unhandled enumerators point here when a new action is
    // added.
    case RibbonAction::command:
      break;
  }
  // The arguments are an empty object and not null, so a caller can add members or hand them on as
  // they are.
  return {std::string(entry.target), JsonValue::object()};
}

// Returns a view into `location`, which must outlive it. "Home › Font" gives "Home", and text
// without a separator is taken whole as the tab. Empty text gives an empty view, which the list
// functions below take as a command with no place on the ribbon.
std::string_view location_tab(std::string_view location) {
  const auto at = location.find(kSeparator);
  return at == std::string_view::npos ? location : location.substr(0, at);
}

// Skips the first segment and stops at the next separator. In "Home › Font › Bold" the first
// separator is at 4, the rest starts at 4 + 5 = 9, and the second separator ends the group after
// "Font". The answer is a view into `location`, as with location_tab.
std::string_view location_group(std::string_view location) {
  const auto at = location.find(kSeparator);
  // A tab name alone has no group. The empty answer is what makes ribbon_groups put such a control
  // into the group before it.
  if (at == std::string_view::npos) return {};
  std::string_view rest = location.substr(at + kSeparator.size());
  const auto next = rest.find(kSeparator);
  // With just two segments there is no second separator, and the group runs to the end of the
  // text.
  return next == std::string_view::npos ? rest : rest.substr(0, next);
}

// Gathers the tabs from the commands' locations and not from the catalogue, so a tab is named as
// soon as one command lives on it. Built-in names are ticked off as flags and the others are
// collected aside, because the two parts are put in order by different rules.
std::vector<std::string> ribbon_tab_names(const Editor& editor) {
  // One flag for each built-in tab, at the same index as its name in kBuiltinTabs. The empty
  // braces set them to false; without them they would start with undefined values.
  std::array<bool, tavix::word::kBuiltinTabs.size()> present{};
  std::vector<std::string> others;
  for (const auto& spec : editor.session->commands()->commands()) {
    const std::string_view tab = location_tab(spec.location);
    // Without this a command that has no ribbon place would add a tab with an empty name to the
    // list.
    if (tab.empty()) continue;
    // Points at the end when the name is not built in; otherwise its distance from the start is
    // the index of the flag.
    const auto* b = std::find(tavix::word::kBuiltinTabs.begin(), tavix::word::kBuiltinTabs.end(), tab);
    if (b != tavix::word::kBuiltinTabs.end()) {
      // Several commands share a tab, and setting the flag again changes nothing, so this side
      // needs no test for duplicates. The other names have no flag and are searched for before
      // they are added.
      present[std::size_t(b - tavix::word::kBuiltinTabs.begin())] = true;
    } else if (std::find(others.begin(), others.end(), tab) == others.end()) {
      // Copied into a string of its own, so the answer does not depend on the command's location
      // text after the call.
      others.emplace_back(tab);
    }
  }
  // Compares plain bytes: capitals come before small letters, so "Zebra" stands before "apple",
  // and letters outside ASCII come after both.
  std::sort(others.begin(), others.end());
  std::vector<std::string> out;
  // Walks the flags and not the commands, which gives the fixed order of kBuiltinTabs however the
  // commands were registered.
  for (std::size_t i = 0; i < present.size(); ++i)
    if (present[i]) out.emplace_back(tavix::word::kBuiltinTabs[i]);
  out.insert(out.end(), others.begin(), others.end());
  return out;
}

// Collects the commands whose location lies on `tab` and returns name and label pairs in reading
// order. `tab` is compared with the location itself, so it must be the untranslated name.
std::vector<std::pair<std::string, std::string>> ribbon_tab_commands(const Editor& editor, std::string_view tab) {
  // By label ignoring case, then by name.
  std::vector<NamedEntry> entries;
  // A command without a ribbon place has an empty tab, so an empty `tab` would match it; the
  // second test makes that case an empty list. The label is translated before it is stored,
  // because the sort must follow the text the user sees.
  for (const auto& spec : editor.session->commands()->commands())
    if (location_tab(spec.location) == tab && !tab.empty())
      entries.push_back({std::string(tr(spec.label)), std::string(spec.name)});
  // Sorted while the labels are still the leading part of each entry, before the pairs are turned
  // round below.
  sort_named_entries(entries);
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(entries.size());
  // The entries were filled label first for the sort, while the answer has the command's name
  // first, so the two change places here. Moving leaves the entries' strings unspecified, and they
  // are not read again.
  for (NamedEntry& e : entries) out.emplace_back(std::move(e.secondary), std::move(e.primary));
  return out;
}

}  // namespace tavix::word::ui
