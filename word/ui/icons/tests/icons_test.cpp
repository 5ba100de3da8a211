/*
 * Paints command icons into a recorder instead of a window and compares the recorded calls: their
 * kind, rectangle, colour and text. A name goes through paint_command_icon into a
 * RecordingPainter, directly or behind an OverlayPainter, and the tests read the calls back or
 * turn them into strings with drawing_of, so that whole drawings compare with ==. Many checks go
 * by position in the list, so the order of an icon's calls matters too. The last tests check the
 * outline point functions alone, then that the icons' lines follow those points.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "word/ui/icons/detail/icon_canvas.h"
#include "word/ui/icons/icons.h"
#include "word/ui/widgets.h"
#include "word/ui/tests/harness.h"

namespace tavix::word::ui {
namespace {

using test::RecordingPainter;

// The two colours differ, so a recorded call can be told to be ink or accent by its colour alone,
// and neither is 0, which the empty rectangle test takes for invisible.
constexpr ImU32 kInk = IM_COL32(10, 10, 10, 255);
constexpr ImU32 kAccent = IM_COL32(0, 90, 200, 255);

TEST(CommandIcons, FallbackBoxAndLetter) {
  struct Case {
    std::string_view name, letter;
  };
  // Lookup is exact, so "Bold", "zoomin" and "rectangle" fall back although "bold", "zoomIn" and
  // "shape.rectangle" have drawings. An ASCII first letter is shown in upper case, "é" comes
  // through whole and unchanged, and an empty name gets the box with no text call.
  const Case cases[] = {{"Bold", "B"},       {"line", "L"},   {"shape.nothing", "S"},
                        {"éclair", "é"},     {"zz", "Z"},     {"", ""},
                        {"rectangle", "R"},  {"shape.", "S"}, {"zoomin", "Z"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPainter p;
    paint_command_icon(p, {{0, 0}, {20, 20}}, c.name, kInk, kAccent);
    ASSERT_EQ(p.count("stroke"), 1u);
    // The box is recorded before the letter, hence calls[0] here and calls[1] below. It is inset
    // by 12% of the side: 0.12 * 20 = 2.4, and 20 - 2.4 = 17.6.
    EXPECT_FLOAT_EQ(p.calls[0].rect.min.x, 2.4f);
    EXPECT_FLOAT_EQ(p.calls[0].rect.max.y, 17.6f);
    EXPECT_EQ(p.count("text"), c.letter.empty() ? 0u : 1u);
    if (!c.letter.empty()) {
      EXPECT_EQ(p.calls[1].text, c.letter);
      EXPECT_EQ(p.calls[1].colour, kAccent);
    }
  }
}

// The names of the painter's catalogue, by family.
const std::vector<std::string_view>& catalogue_names() {
  // Built once, on first use. The views point at string literals, which live as long as the
  // program, so the returned reference and its elements stay valid.
  static const std::vector<std::string_view> names = {
     "bold", "italic", "underline", "strike", "case", "grow", "shrink", "clear", "fonts", "symbol", "pilcrow",
     "equation", "formula", "subscript", "superscript", "fontcolor", "textFill", "textOutline", "enclose", "effects",
     "wordArt", "charborder", "phonetic", "language", "translate", "hyphenation", "replace", "endnote", "footnote",
     "nextFootnote", "citation", "wordCount", "styles", "stylesPane", "transform", "inkToMath", "readAloud",
     "textDirection", "sort", "help", "editor", "spelling", "dropCap", "preview", "textBox", "thesaurus", "rules",
     "mergeField", "matchFields", "addressBlock", "greetingLine", "highlightFields", "numbering", "multilevel",
     "lineNumbers", "alignLeft", "alignCenter", "alignRight", "draft", "justify", "columns", "bullets", "outline",
     "indent", "outdent", "demote", "promote", "lineSpacing", "paraSpacing", "indentLeft", "spaceAfter",
     "spaceBefore", "indentRight", "textLtr", "textRtl", "outlineUp", "outlineDown", "outlineTop", "outlineBody",
     "outlineDemote", "outlinePromote", "addText", "position", "wrapText", "shading", "borders", "toc", "file",
     "size", "header", "footer", "breaks", "finish", "markup", "reviewingPane", "accept", "reject", "export",
     "margins", "compare", "combine", "onePage", "vertical", "crossRef", "docPrefs", "coverPage", "blankPage",
     "watermark", "pageColor", "showNotes", "pageNumber", "prevChange", "nextChange", "sideToSide", "multiplePages",
     "pageBorders", "orientation", "checkErrors", "printLayout", "trackChanges", "closeOutline", "pageWidth",
     "tableOfFigures", "recover", "index", "markEntry", "markCitation", "tableOfAuthorities", "documentTemplate",
     "pageBreak", "table", "drawTable", "chartData", "insertAbove", "insertBelow", "insertLeft", "insertRight",
     "deleteTable", "cellMargins", "selectTable", "splitCells", "splitTable", "split", "merge", "autofit",
     "colWidth", "rowHeight", "distributeRows", "distributeCols", "repeatHeader", "gridlines", "labels",
     "quickParts", "addins", "ruler", "cellAlign", "alignText", "navPane", "showComments", "interfaceTheme",
     "arrangeAll", "sideBySide", "syncScroll", "switchWindows", "newWindow", "fullScreen", "screenshot", "textPane",
     "readMode", "immersive", "webLayout", "darkMode", "zoom", "zoomIn", "zoomOut", "zoom100", "focus",
     "selectionPane", "toText", "ccRepeat", "ccGallery", "ccComboBox", "ccDropDown", "ccCheckBox", "ccDate",
     "ccPicture", "ccRichText", "ccPlainText", "designMode", "dateTime", "shape.line", "shape.star", "shape.arrow",
     "shape.heart", "shape.ellipse", "shape.diamond", "shape.triangle", "shape.rectangle", "shape.roundedRectangle",
     "shape.straightConnector", "shape.elbowConnector", "shape.curvedConnector", "shape.straightArrowConnector",
     "shape.elbowArrowConnector", "shape.curvedArrowConnector", "pen", "pencil", "addPen", "eraser", "lasso", "crop",
     "hideInk", "inkToShape", "draw", "borderPainter", "highlight", "painter", "thickness", "signature", "canvas",
     "replay", "replayPlay", "replayPause", "replayRewind", "replayForward", "picture", "onlinePicture", "icons",
     "chart", "video", "shapes", "smartArt", "addShape", "smartArtColors", "models3d", "caption", "altText",
     "changeChartType", "chartTitle", "dataLabels", "legend", "effectsDesign", "shapeEffects", "resetGraphic",
     "group", "align", "rotate", "bringForward", "sendBackward", "object", "themes", "colors", "comment",
     "newComment", "addNote", "deleteComment", "prevComment", "nextComment", "resolve", "protect", "restrict",
     "blockAuthors", "accessibility", "mailMerge", "recipients", "editRecipients", "envelope", "next", "last",
     "first", "previous", "chevronUp", "chevronDown", "chevronLeft", "chevronRight", "chevronDoubleRight",
     "dropdown", "launcher", "fontdialog", "mediaPlay", "mediaStop", "mediaPrev", "mediaNext", "mediaPause",
     "outlineExpand", "outlineCollapse", "plus", "minus", "close", "check", "more", "setDefault", "undo", "redo",
     "save", "saveAs", "open", "folder", "homeFolder", "print", "share", "copy", "cut", "paste", "find", "search",
     "researcher", "options", "info", "properties", "user", "discord", "link", "unlinkCitations", "bookmark",
     "sources", "bibliography", "pastCitation", "textBoxLink", "textBoxUnlink", "dictate", "pin", "update",
     "updateTable", "select", "macros"};
  return names;
}

// The window loads its interface font larger than it shows it; a letter
// icon drawn through the frame's painter is measured in the font's own
// units and keeps its size on the grid (the bold B stood at a third of its
// height in the window's ribbon).
TEST(CommandIcons, LettersKeepTheirSizeThroughTheFramesPainter) {
  // A font that measures half as high as the size asked for: to stand 15 high the letter has to be
  // set at 30, since 0.5 * 30 = 15.
  struct DoubleSizeFont : RecordingPainter {
    ImVec2 sized_text_size(std::string_view t, float size) override {
      return ImVec2(0.25f * size * float(t.size()), 0.5f * size);
    }
  };
  DoubleSizeFont window;
  // The icon is painted through the wrapper but the calls are read from the window, so the wrapper
  // has to pass on both the text measure and the draw call.
  OverlayPainter frame(window);
  paint_command_icon(frame, {{0, 0}, {20, 20}}, "bold", kInk, kAccent);
  const auto b = std::find_if(window.calls.begin(), window.calls.end(),
                              [](const RecordingPainter::Call& c) { return c.kind == "text" && c.text == "B"; });
  ASSERT_NE(b, window.calls.end());
  EXPECT_FLOAT_EQ(b->size, 30.f);  // 15 units of the grid, 15 pixels on screen
}

// A semi-bold label is set once in the window's semi-bold face when it has
// one, through the frame's painter; without one the plain face is set
// twice, a hair apart.
TEST(CommandIcons, SemiBoldLabelsUseTheSemiBoldFaceWhenThereIsOne) {
  // The override of semibold_text records no call, so a label set in the semi-bold face lands in
  // semibold_texts only and doesn't add to the count of plain "B" calls.
  struct Window : RecordingPainter {
    bool semibold = false;
    std::vector<std::string> semibold_texts;
    bool has_semibold() override { return semibold; }
    void semibold_text(ImVec2, std::string_view t, ImU32, float) override { semibold_texts.emplace_back(t); }
  };
  for (const bool has : {true, false}) {
    SCOPED_TRACE(has);
    Window window;
    window.semibold = has;
    OverlayPainter frame(window);
    paint_command_icon(frame, {{0, 0}, {20, 20}}, "bold", kInk, kAccent);
    const auto plain = std::count_if(window.calls.begin(), window.calls.end(),
                                     [](const RecordingPainter::Call& c) { return c.kind == "text" && c.text == "B"; });
    EXPECT_EQ(window.semibold_texts, has ? std::vector<std::string>{"B"} : std::vector<std::string>{});
    EXPECT_EQ(plain, has ? 0 : 2);
  }
}

TEST(CommandIcons, EveryCatalogueNameIsDrawnInTheCentredSquare) {
  for (std::string_view name : catalogue_names()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(has_command_icon(name));
    RecordingPainter p;
    // A 40 by 20 rectangle holds a 20-pixel square centred at x = 10 to 30, so one grid unit is
    // one pixel and the limits below are the square's edges.
    paint_command_icon(p, {{0, 0}, {40, 20}}, name, kInk, kAccent);
    ASSERT_FALSE(p.calls.empty());
    // Paths stay on the 20-unit square (the fallback's box would not: it
    // spans the whole rectangle); a stroke's corner joins reach half its
    // width (0.625 units) past the path.
    for (const auto& c : p.calls) {
      if (c.kind == "text") continue;  // measured by the recorder, not the icon
      // A recorded line keeps its start in min and its end in max, so either may be the smaller;
      // min and max are sorted here before comparing. The slack of 0.63 is just over the 0.625 of
      // a join.
      EXPECT_GE(std::min(c.rect.min.x, c.rect.max.x), 10.f - 0.63f);
      EXPECT_LE(std::max(c.rect.min.x, c.rect.max.x), 30.f + 0.63f);
      EXPECT_GE(std::min(c.rect.min.y, c.rect.max.y), 0.f - 0.63f);
      EXPECT_LE(std::max(c.rect.min.y, c.rect.max.y), 20.f + 0.63f);
    }
  }
}

// Issue 104: most of the editor's ribbon showed a letter in a frame.
TEST(CommandIcons, EveryNameTheEditorShowsHasADrawing) {
  const std::vector<std::string> used = editor_icon_names();
  EXPECT_GT(used.size(), 200u);
  for (const std::string& name : used) EXPECT_TRUE(has_command_icon(name)) << name;
  // A list that is long enough but lacks one of these still fails. insertRowAbove is absent from
  // catalogue_names, which has insertAbove; the next test holds the two to one drawing.
  for (std::string_view name : {"paste", "fontcolor", "replayRewind", "textPane", "insertRowAbove", "save"})
    EXPECT_NE(std::find(used.begin(), used.end(), name), used.end()) << name;
}

// Gives one string a call: kind, corners, colour, then text, separated by single spaces. A call
// without text therefore ends in a space, which same_but_colour relies on. The text's size is left
// out, and coordinates count to the six decimals std::to_string writes.
std::vector<std::string> drawing_of(std::string_view name, ImU32 accent = kAccent) {
  RecordingPainter p;
  paint_command_icon(p, {{0, 0}, {20, 20}}, name, kInk, accent);
  std::vector<std::string> out;
  for (const auto& c : p.calls)
    out.push_back(c.kind + " " + std::to_string(c.rect.min.x) + "," + std::to_string(c.rect.min.y) + " " +
                  std::to_string(c.rect.max.x) + "," + std::to_string(c.rect.max.y) + " " + std::to_string(c.colour) +
                  " " + c.text);
  return out;
}

TEST(CommandIcons, NamesOfOneRowShareItsDrawing) {
  const std::vector<std::vector<std::string_view>> groups = {
      {"editor", "spelling"},
      {"language", "translate"},
      {"draft", "justify"},
      {"splitCells", "splitTable"},
      {"autofit", "colWidth", "rowHeight", "distributeRows", "distributeCols"},
      {"sideBySide", "syncScroll", "switchWindows"},
      {"zoom", "zoomIn"},
      {"info", "properties"},
      {"update", "updateTable"},
      {"sources", "bibliography"},
      {"mailMerge", "recipients", "editRecipients"},
      {"next", "last"},
      {"first", "previous"},
      {"index", "markEntry"},
      {"markCitation", "tableOfAuthorities"},
      {"protect", "restrict", "blockAuthors"},
      {"indentLeft", "spaceBefore", "spaceAfter"},
      {"rules", "mergeField", "matchFields", "addressBlock", "greetingLine", "highlightFields"},
      // The ribbon's own command names beside the catalogue's.
      {"strike", "strikethrough"},
      {"painter", "formatPainter"},
      {"insertAbove", "insertRowAbove"},
      {"prevComment", "previousComment"},
  };
  for (const auto& group : groups) {
    SCOPED_TRACE(std::string(group[0]));
    // The first name is the reference and is compared with itself too, so painting a name twice
    // must give the same calls. Two empty drawings would be equal, so an empty one is ruled out
    // first.
    const std::vector<std::string> first = drawing_of(group[0]);
    ASSERT_FALSE(first.empty());
    for (std::string_view other : group) EXPECT_EQ(drawing_of(other), first) << other;
  }
}

TEST(CommandIcons, VariantsDifferInTheirOneDetail) {
  // Two drawings that differ in the colour of some items only.
  auto same_but_colour = [](std::string_view a, std::string_view b) {
    std::vector<std::string> x = drawing_of(a), y = drawing_of(b);
    // Wholly equal drawings give false as well, so each pair below must really differ.
    if (x.size() != y.size() || x == y) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
      if (x[i].substr(0, x[i].rfind(' ', x[i].size() - 2)) != y[i].substr(0, y[i].rfind(' ', y[i].size() - 2)))
        return false;
    return true;
  };
  EXPECT_TRUE(same_but_colour("check", "setDefault"));
  EXPECT_TRUE(same_but_colour("chevronRight", "next"));
  EXPECT_TRUE(same_but_colour("rotate", "update"));
  EXPECT_TRUE(same_but_colour("pen", "pencil"));

  // The disc of indentRight at the right, of the others at the left.
  auto disc_x = [](std::string_view name) {
    // Takes the middle of the first accent polygon. With none the result is -1, far from both 15
    // and 5, so the checks fail.
    RecordingPainter p;
    paint_command_icon(p, {{0, 0}, {20, 20}}, name, kInk, kAccent);
    for (const auto& c : p.calls)
      if (c.kind == "polygon" && c.colour == kAccent) return (c.rect.min.x + c.rect.max.x) / 2;
    return -1.f;
  };
  EXPECT_NEAR(disc_x("indentRight"), 15, 0.01);
  EXPECT_NEAR(disc_x("indentLeft"), 5, 0.01);

  // textBoxUnlink is textBoxLink and one stroke more; outlineCollapse the
  // expanding disc without its vertical bar.
  std::vector<std::string> link = drawing_of("textBoxLink"), unlink = drawing_of("textBoxUnlink");
  // Asserted first, because std::equal with three iterators reads as many elements from unlink as
  // link has. The extra stroke must also come last, after the calls the two share.
  ASSERT_EQ(unlink.size(), link.size() + 1);
  EXPECT_TRUE(std::equal(link.begin(), link.end(), unlink.begin()));
  EXPECT_EQ(drawing_of("outlineExpand").size(), drawing_of("outlineCollapse").size() + 1);
}

TEST(CommandIcons, ShapeNamesAreLookedUpFirstAndOnlyWhole) {
  for (std::string_view name : {"shape.line", "shape.heart", "shape.curvedArrowConnector", "shape.roundedRectangle"})
    EXPECT_TRUE(has_command_icon(name)) << name;
  // Nothing is trimmed or folded: a missing prefix, another case, a trailing space or a different
  // prefix is no match.
  for (std::string_view name : {"line", "heart", "shape.Line", "shape.line ", "shapes.line"})
    EXPECT_FALSE(has_command_icon(name)) << name;
  // The closed shapes are filled at a quarter of the accent.
  RecordingPainter p;
  paint_command_icon(p, {{0, 0}, {20, 20}}, "shape.triangle", kInk, kAccent);
  ASSERT_GE(p.calls.size(), 2u);
  // The fill is the first call, so whatever follows is painted over it. Alpha is scaled with the
  // colour: blue 200 becomes 50 and alpha 255 becomes 64 (63.75 rounded).
  EXPECT_EQ(p.calls[0].kind, "polygon");
  EXPECT_EQ(p.calls[0].colour, scale_colour(kAccent, 0.25f));
}

TEST(CommandIcons, OnlinePictureIsThePictureAtFourFifthsWithABadge) {
  RecordingPainter whole, small;
  paint_command_icon(whole, {{0, 0}, {20, 20}}, "onlinePicture", kInk, kAccent);
  // Four fifths of 20 is 16. Both rectangles start at the origin, so the coordinates compare with
  // no offset.
  paint_command_icon(small, {{0, 0}, {16, 16}}, "picture", kInk, kAccent);
  ASSERT_GT(whole.calls.size(), small.calls.size());
  for (std::size_t i = 0; i < small.calls.size(); ++i) {
    EXPECT_EQ(whole.calls[i].kind, small.calls[i].kind);
    EXPECT_FLOAT_EQ(whole.calls[i].rect.max.x, small.calls[i].rect.max.x);
  }
}

TEST(CommandIcons, StrokesScaleWithTheRectangle) {
  // A 40-pixel square doubles every coordinate of the 20-pixel drawing.
  RecordingPainter one, two;
  paint_command_icon(one, {{0, 0}, {20, 20}}, "table", kInk, kAccent);
  paint_command_icon(two, {{0, 0}, {40, 40}}, "table", kInk, kAccent);
  ASSERT_EQ(one.calls.size(), two.calls.size());
  for (std::size_t i = 0; i < one.calls.size(); ++i) {
    EXPECT_FLOAT_EQ(two.calls[i].rect.min.x, 2 * one.calls[i].rect.min.x);
    EXPECT_FLOAT_EQ(two.calls[i].rect.max.y, 2 * one.calls[i].rect.max.y);
  }
}

TEST(CommandIcons, ZoomOutLacksTheVerticalBar) {
  RecordingPainter in, out;
  paint_command_icon(in, {{0, 0}, {20, 20}}, "zoomIn", kInk, kAccent);
  paint_command_icon(out, {{0, 0}, {20, 20}}, "zoomOut", kInk, kAccent);
  EXPECT_EQ(in.count("line"), out.count("line") + 1);
}

TEST(CommandIcons, EmptyRectangleShowsNothing) {
  RecordingPainter p;
  paint_command_icon(p, {{5, 5}, {5, 5}}, "bold", kInk, kAccent);
  paint_command_icon(p, {{5, 5}, {5, 5}}, "alignLeft", kInk, kAccent);
  // Calls may still be recorded for an empty rectangle; lines and strokes just have to come with
  // colour 0, fully transparent. Text calls are not looked at.
  for (const auto& c : p.calls)
    if (c.kind == "line" || c.kind == "stroke") EXPECT_EQ(c.colour, 0u);
}

TEST(CommandIcons, ScaledAccentScalesEveryChannel) {
  // Alpha shows the rounding: 255 * 0.5 = 127.5 becomes 128.
  EXPECT_EQ(scale_colour(IM_COL32(200, 100, 50, 255), 0.5f), IM_COL32(100, 50, 25, 128));
}

// The star, heart and arch outlines in the icon grid.
TEST(IconOutlines, StarHeartAndArchPoints) {
  // The arguments are a half-open range of point numbers, so 0 to 10 gives ten points. y grows
  // downwards: point 0 is 8 above the centre (10, 10.8), and point 1 is an inner corner 3.3 from
  // it.
  const auto star = star_icon_points(0, 10);
  ASSERT_EQ(star.size(), 10u);
  EXPECT_NEAR(star[0][0], 10, 1e-4);
  EXPECT_NEAR(star[0][1], 2.8, 1e-4);  // the top tip
  EXPECT_NEAR(std::hypot(star[1][0] - 10, star[1][1] - 10.8f), 3.3, 1e-4);
  EXPECT_GT(star[1][0], 10);  // clockwise on screen
  EXPECT_EQ(star_icon_points(3, 5).size(), 2u);
  // A partial range keeps the numbering of the whole: its first point is point 3 of the full star.
  EXPECT_NEAR(star_icon_points(3, 5)[0][0], star[3][0], 1e-6);

  // Half-open as well. Point 16, half way round, has the largest y, as y grows downwards. The last
  // point doesn't repeat the first, so a caller that wants a closed heart has to join them itself.
  const auto heart = heart_icon_points(0, 32);
  ASSERT_EQ(heart.size(), 32u);
  EXPECT_NEAR(heart[0][0], 10, 1e-4);
  EXPECT_NEAR(heart[0][1], 7.4, 1e-4);  // the notch
  EXPECT_NEAR(heart[16][0], 10, 1e-4);
  for (const auto& p : heart) EXPECT_LE(p[1], heart[16][1] + 1e-4);  // the bottom tip is lowest
  EXPECT_NE(heart.back()[1], heart.front()[1]);                       // not closed by a repeat

  // Unlike the other two, the arch includes its last point: 0 to 12 gives 13 points, the ends of
  // 12 segments, from (2.5, 15) to (17.5, 15).
  const auto arch = arch_icon_points(0, 12);
  ASSERT_EQ(arch.size(), 13u);
  EXPECT_NEAR(arch[0][0], 2.5, 1e-4);
  EXPECT_NEAR(arch[0][1], 15, 1e-4);
  EXPECT_NEAR(arch[6][0], 10, 1e-4);
  EXPECT_NEAR(arch[6][1], 6, 1e-4);  // the apex: an ellipse 9 high, 7.5 wide
  EXPECT_NEAR(arch[12][0], 17.5, 1e-4);
  for (std::size_t i = 0; i < 13; ++i) {
    // Points i and 12 - i mirror each other about x = 10: for i = 0 both sides are -7.5 (2.5 - 10
    // and 10 - 17.5).
    EXPECT_NEAR(arch[i][0] - 10, 10 - arch[12 - i][0], 1e-4);
    EXPECT_NEAR(arch[i][1], arch[12 - i][1], 1e-4);
  }
  EXPECT_TRUE(star_icon_points(4, 4).empty());
  EXPECT_TRUE(heart_icon_points(5, 2).empty());
  EXPECT_TRUE(arch_icon_points(3, 2).empty());
}

// The icons draw those outlines: each line of the star, heart and
// transform icons starts at the next outline point.
TEST(IconOutlines, TheIconsDrawTheirOutlines) {
  struct Case {
    std::string_view name;
    std::vector<std::array<float, 2>> points;
    ImU32 colour;
  };
  const Case cases[] = {{"shape.star", star_icon_points(0, 10), kInk},
                        {"shape.heart", heart_icon_points(0, 32), kInk},
                        {"transform", arch_icon_points(0, 12), kAccent}};
  const Rect rect{{0, 0}, {40, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPainter p;
    paint_command_icon(p, rect, c.name, kInk, kAccent);
    RecordingPainter unused;
    // Only the mapping from grid to pixels is needed, so this painter receives no icon. A unit is
    // two pixels here: the arch's first point (2.5, 15) maps to (5, 30).
    const IconCanvas grid = icon_canvas(unused, rect, kInk, kAccent);
    std::vector<ImVec2> starts;
    for (const auto& call : p.calls)
      if (call.kind == "line" && call.colour == c.colour) starts.push_back(call.rect.min);
    // An open outline of n points has n - 1 lines, and its last point is only an end. Other lines
    // of the same colour may follow the outline, but none may come before it.
    ASSERT_GE(starts.size(), c.points.size() - 1);
    for (std::size_t i = 0; i + 1 < c.points.size(); ++i) {
      const ImVec2 want = grid.at(c.points[i][0], c.points[i][1]);
      EXPECT_NEAR(starts[i].x, want.x, 1e-3) << i;
      EXPECT_NEAR(starts[i].y, want.y, 1e-3) << i;
    }
  }
}

}  // namespace
}  // namespace tavix::word::ui
