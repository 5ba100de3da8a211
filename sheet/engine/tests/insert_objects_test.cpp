/*
 * Runs the picture, shape, text box, link and symbol commands by id on the fixture's engine state,
 * then checks the returned JSON, the sheet's object lists, the undo steps and the requests queued
 * for the user interface. Pictures are built in memory, so a test can pair a readable header with
 * broken pixel data and tell which of the two a command looked at. Refused commands are checked by
 * their exact message, and several tests also confirm that nothing was edited. Engine state
 * carries over from one table row to the next within a test, so the order of rows and of commands
 * matters. The link classifier is the exception to running by id: it is called directly with a
 * workbook and a sheet index.
 */
#include "sheet/engine/cmd/insert_objects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/image/tests/test_png.h"
#include "common/text/tests/expect_results.h"
#include "sheet/engine/file_access.h"
#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/engine/tests/expect_each.h"

namespace tavix {
namespace {

// --- a PNG written by hand: signature, IHDR, one IDAT of stored (not
// compressed) zlib blocks, IEND.

// A grey picture of w x h pixels; with `damaged` the pixel data is cut
// short, so only the header can be read.
std::vector<uint8_t> make_png(uint32_t w, uint32_t h, bool damaged = false) {
  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  test_png::put32(ihdr, w);
  test_png::put32(ihdr, h);
  ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});  // 8-bit grey
  test_png::chunk(png, "IHDR", ihdr);
  std::vector<uint8_t> raw;
  if (!damaged) {
    // Each row is one filter byte followed by w grey bytes, so a 3 x 2 picture gives 2 * (1 + 3) =
    // 8 bytes of raw data.
    for (uint32_t y = 0; y < h; ++y) {
      raw.push_back(0);  // no filter
      raw.insert(raw.end(), w, 0x80);
    }
  } else {
    // Three bytes are too few for any size the tests ask for in damaged form; the smallest, 8193 x
    // 1, would need 8194.
    raw = {0, 1, 2};
  }
  test_png::chunk(png, "IDAT", test_png::stored_zlib(raw, !damaged));
  test_png::chunk(png, "IEND", {});
  return png;
}

std::string b64(const std::vector<uint8_t>& bytes) { return base64_encode(bytes); }

// gtest calls SetUp before each test, so the registration below is repeated for each of them.
class InsertObjects : public EditFixture {
protected:
  void SetUp() override {
    EditFixture::SetUp();
    // The insert family's catalogue places these records; the tests reach
    // them directly.
    for (CommandRecord& r : insert_object_records()) register_extra_command(std::move(r));
  }
  std::string picture_error(JsonValue params) {
    const std::string e = error_of("insert.picture", std::move(params));
    return e;
  }
};

// --- pictures

TEST_F(InsertObjects, FloatingPictureTakesItsSizeFromTheHeader) {
  // A 1280 x 960 picture comes in at half size, 640 x 480, while 300 x 200 is kept as it is. A
  // width given by the caller replaces only the width: with 100 the height stays 480 and is not
  // scaled to keep the proportions.
  struct Case {
    uint32_t w, h;
    JsonValue extra;
    float width, height;
  };
  const Case cases[] = {
      {1280, 960, JsonValue::object(), 640, 480},
      {300, 200, JsonValue::object(), 300, 200},
      {1280, 960, {{"width", 100}}, 100, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.extra.dump());
    JsonValue p = c.extra;
    // The damaged form shows that a floating picture is accepted on its header alone; a step that
    // decoded the pixels here would fail these cases.
    p["base64"] = b64(make_png(c.w, c.h, true));
    p["at"] = "C4";
    JsonValue r = run("insert.picture", p);
    const Image& image = sheet().images.back();
    EXPECT_EQ(r, (JsonValue{{"image", image.id}}));
    EXPECT_EQ(image.anchor.width, c.width);
    EXPECT_EQ(image.anchor.height, c.height);
    EXPECT_EQ(image.anchor.cell.to_a1(), "C4");
    // No mode is passed, so this is the default for pictures. Shapes default to MoveAndSize
    // instead.
    EXPECT_EQ(image.anchor.mode, AnchorMode::MoveOnly);
    EXPECT_EQ(image.mime, "image/png");
  }
}

TEST_F(InsertObjects, FloatingGifGetsTheDefaultSizeAndJpegType) {
  // Only the opening bytes of a GIF, with no image data. That is enough for a floating picture,
  // whereas the same bytes are refused as a cell picture in PictureRefusals.
  const std::vector<uint8_t> gif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
  // The source may be a whole data URL as well as bare base64. The type named in its prefix is not
  // what gets stored: it says image/gif and the image ends up as image/jpeg.
  run("insert.picture", {{"base64", "data:image/gif;base64," + b64(gif)}, {"mode", "Don't move or size with cells"}});
  const Image& image = sheet().images.back();
  EXPECT_EQ(image.mime, "image/jpeg");
  EXPECT_EQ(image.anchor.width, 320);
  EXPECT_EQ(image.anchor.height, 240);
  EXPECT_EQ(image.anchor.mode, AnchorMode::Absolute);
  // One undo takes it away again.
  run("edit.undo");
  EXPECT_TRUE(sheet().images.empty());
}

TEST_F(InsertObjects, PictureWithoutSourceAsksForTheDialog) {
  // With no picture data the command succeeds with a null result and queues a request that carries
  // the caller's parameters on, so the dialog knows the placement. No undo step may appear,
  // because nothing has been edited yet.
  EXPECT_TRUE(run("insert.picture", {{"placement", "cell"}}).is_null());
  ASSERT_EQ(state.ui_requests.size(), 1u);
  EXPECT_EQ(state.ui_requests[0].name, "insertPicture");
  EXPECT_EQ(state.ui_requests[0].args, (JsonValue{{"placement", "cell"}}));
  EXPECT_TRUE(window().undo.empty());
}

TEST_F(InsertObjects, PictureRefusals) {
  const std::string good = b64(make_png(4, 4));
  const std::vector<uint8_t> gif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
  struct Case {
    JsonValue params;
    const char* detail;
  };
  // Placement words are case-sensitive, so "Cell" is refused. The pixel limit is tested from both
  // sides: 8192 * 1954 = 16,007,168 is over 16 million and 8192 * 1953 = 15,998,976 is under. 8193
  // x 1 has few pixels but breaks the side limit, and 4000 x 4001 = 16,004,000 keeps to the side
  // limit but has too many pixels.
  const Case cases[] = {
      {{{"placement", "Cell"}, {"base64", good}}, "placement must be cell or overCells"},
      {{{"base64", "not*base64"}}, "invalid base64"},
      {{{"placement", "cell"}, {"base64", b64(gif)}}, "cell pictures support PNG and JPEG"},
      {{{"placement", "cell"}, {"base64", b64({1, 2, 3, 4})}}, "choose a valid PNG or JPEG picture"},
      // The pixel budget is judged from the header, before any decoding.
      {{{"placement", "cell"}, {"base64", b64(make_png(8192, 1954, true))}},
       "cell pictures are limited to 8192 pixels per side and 16 million pixels"},
      {{{"placement", "cell"}, {"base64", b64(make_png(8193, 1, true))}},
       "cell pictures are limited to 8192 pixels per side and 16 million pixels"},
      {{{"placement", "cell"}, {"base64", b64(make_png(4000, 4001, true))}},
       "cell pictures are limited to 8192 pixels per side and 16 million pixels"},
      // Just inside the budget: the header passes and the damaged data
      // fails the decode.
      {{{"placement", "cell"}, {"base64", b64(make_png(8192, 1953, true))}},
       "picture cannot be decoded within the 64 MiB limit"},
      {{{"placement", "cell"}, {"base64", good}, {"at", "not a cell"}}, "invalid cell address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    EXPECT_EQ(picture_error(c.params), invalid_params_error("insert.picture", c.detail));
  }
  // The cases share one sheet and nothing is reset between them, so checking once here catches an
  // edit left behind by any of them.
  EXPECT_TRUE(sheet().images.empty());
  EXPECT_TRUE(sheet().cell_pictures.empty());
  EXPECT_TRUE(window().undo.empty());
}

TEST_F(InsertObjects, CellPictureLandsInTheMergedAreaAndReadsAsValueError) {
  run("home.mergeCells", {{"range", "A1:C3"}});
  type("E1", "=A1+1");
  // B2 lies inside the merged area A1:C3, so the picture is stored at its top left cell, and the
  // result names A1 rather than the address passed in.
  JsonValue r = run("insert.picture", {{"placement", "cell"}, {"base64", b64(make_png(3, 2))}, {"at", "B2"}});
  EXPECT_EQ(r, (JsonValue{{"cell", "A1"}, {"placement", "cell"}}));
  ASSERT_EQ(sheet().cell_pictures.size(), 1u);
  EXPECT_EQ(sheet().cell_pictures.begin()->second->mime, "image/png");
  // E1 was typed before the picture arrived, so inserting must recalculate the formulas that read
  // the cell. After the undo A1 is blank again, counts as 0, and E1 shows 1.
  EXPECT_EQ(shown("E1"), "#VALUE!");
  run("edit.undo");
  EXPECT_TRUE(sheet().cell_pictures.empty());
  EXPECT_EQ(shown("E1"), "1");
}

TEST_F(InsertObjects, ProtectedSheetRefusesCellPicturesButNotFloatingOnes) {
  // The text box is made before the protection is set, because the setText refusal below needs the
  // id of an existing box.
  const uint32_t box = run("insert.textBox", {{"text", "a"}})["shape"].get<uint32_t>();
  // Protection is set straight on the sheet, not through a command. Its default settings are
  // enough to refuse both edits below.
  sheet_mut().protection = SheetProtection{};
  const std::string png = b64(make_png(2, 2));
  EXPECT_EQ(error_of("insert.picture", {{"placement", "cell"}, {"base64", png}, {"at", "B2"}}),
            "The cell you're trying to change is on a protected sheet.");
  EXPECT_EQ(error_of("shape.setText", {{"id", box}, {"text", "b"}}),
            "The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_TRUE(sheet().cell_pictures.empty());
  run("insert.picture", {{"base64", png}});
  EXPECT_EQ(sheet().images.size(), 1u);
}

// --- shapes, icons, text boxes

TEST_F(InsertObjects, ShapeKindsSizesAndColours) {
  struct Case {
    const char* id;
    JsonValue params;
    ShapeType kind;
    float w, h, dx;
    Color fill, line;
  };
  const Color theme4 = Color::from_theme(4, 0), theme4_dark = Color::from_theme(4, -250);
  // An unknown kind falls back to a rectangle instead of failing, and that includes "Ellipse",
  // since the word for an ellipse is "oval". A line gets height 0. insert.textBox ignores the kind
  // it is given. An icon's size is held between 8 and 1000, so 2 becomes 8 and 5000 becomes 1000.
  const Case cases[] = {
      {"insert.shape", {{"kind", "Hexagon"}}, ShapeType::Rectangle, 144, 96, 0, theme4, theme4_dark},
      {"insert.shape", {{"kind", "Ellipse"}}, ShapeType::Rectangle, 144, 96, 0, theme4, theme4_dark},
      {"insert.shape", {{"kind", "oval"}}, ShapeType::Ellipse, 144, 96, 0, theme4, theme4_dark},
      {"insert.shape", {{"kind", "line"}}, ShapeType::Line, 144, 0, 0, theme4, theme4_dark},
      {"insert.shape",
       {{"kind", "textBox"}},
       ShapeType::TextBox, 144, 96, 0, Color::from_rgb(0xFFFFFF), Color::from_rgb(0x808080)},
      {"insert.textBox",
       {{"kind", "arrow"}, {"width", 50}},
       ShapeType::TextBox, 50, 96, 0, Color::from_rgb(0xFFFFFF), Color::from_rgb(0x808080)},
      {"insert.icons", {{"size", 2}}, ShapeType::Icon, 8, 8, 4, Color::from_theme(1, 0), Color::automatic()},
      {"insert.icons", {{"size", 5000}}, ShapeType::Icon, 1000, 1000, 4, Color::from_theme(1, 0), Color::automatic()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.params.dump());
    JsonValue r = run(c.id, c.params);
    // New shapes go to the end of the list, so the last one belongs to this case even though
    // earlier cases left theirs on the sheet.
    const Shape& s = sheet().shapes.back();
    EXPECT_EQ(r, (JsonValue{{"shape", s.id}}));
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.anchor.width, c.w);
    EXPECT_EQ(s.anchor.height, c.h);
    EXPECT_EQ(s.anchor.dx, c.dx);
    EXPECT_EQ(s.fill, c.fill);
    EXPECT_EQ(s.line, c.line);
    EXPECT_EQ(s.anchor.mode, AnchorMode::MoveAndSize);
  }
  // The last case inserted an icon without naming one, so this is the default icon, and a shape of
  // kind Icon keeps its name in the text field.
  EXPECT_EQ(sheet().shapes.back().text, "check");
  // Ids follow one another across kinds.
  const uint32_t before = sheet().shapes.back().id;
  run("insert.picture", {{"base64", b64(make_png(2, 2))}});
  run("insert.textBox");
  // Images and shapes sit in separate lists but draw from one counter, so an id taken by a picture
  // is skipped by the next text box.
  EXPECT_EQ(sheet().images.back().id, before + 1);
  EXPECT_EQ(sheet().shapes.back().id, before + 2);
}

TEST_F(InsertObjects, TextBoxTextChecksAndCountsCharacters) {
  const uint32_t box = run("insert.textBox", {{"text", "a"}})["shape"].get<uint32_t>();
  const uint32_t rect = run("insert.shape")["shape"].get<uint32_t>();
  std::string e_acute;
  // Each character takes two bytes in UTF-8, so this string is exactly 32,767 characters but
  // 65,534 bytes. It must be accepted further down, which a limit counted in bytes would prevent.
  for (int i = 0; i < 32767; ++i) e_acute += "\xC3\xA9";
  // The id must fit an unsigned 32-bit number before any lookup: 4294967296 is one past the
  // largest and would turn into 0 if simply narrowed, and -1 would wrap round. 999 is in range and
  // so reaches the search, which gives a different message.
  expect_invalid_params("shape.setText", {
      {{{"id", -1}, {"text", "x"}}, "`id` must be a text box id"},
      {{{"id", 4294967296ull}, {"text", "x"}}, "`id` must be a text box id"},
      {{{"id", box}, {"text", 5}}, "`text` must be a string"},
      {{{"id", box}, {"text", e_acute + "x"}}, "`text` is longer than 32,767 characters"},
      {{{"id", 999}, {"text", "x"}}, "no such text box"},
      {{{"id", rect}, {"text", "x"}}, "the shape is not a text box"},
  });
  const std::size_t steps = window().undo.size();
  run("shape.setText", {{"id", box}, {"text", "a"}});  // unchanged: no edit
  EXPECT_EQ(window().undo.size(), steps);
  run("shape.setText", {{"id", box}, {"text", e_acute}});
  EXPECT_EQ(sheet().shapes[0].text, e_acute);
  // A single undo returns to "a", the text from before the long one was set.
  run("edit.undo");
  EXPECT_EQ(sheet().shapes[0].text, "a");
}

// --- drawing objects

TEST_F(InsertObjects, MoveDeleteAndAnchorMode) {
  const uint32_t id = run("insert.shape", {{"at", "B2"}})["shape"].get<uint32_t>();
  run("object.move", {{"kind", "shape"}, {"id", id}, {"dx", 5}, {"width", 0}, {"height", -3}});
  // dx is given as 5 a second time and stays 5, so it is an offset that replaces the old one, not
  // a distance added to it. Moving to D9 leaves the width and height from the first call alone.
  run("object.move", {{"kind", "shape"}, {"id", id}, {"dx", 5}, {"at", "D9"}});
  Anchor a = sheet().shapes[0].anchor;
  EXPECT_EQ(a.dx, 5);
  // Sizes out of range are corrected, not refused: width 0 is raised to 1 and height -3 to 0. The
  // limits differ because a horizontal line has no height. At the upper end 20000 becomes 10000.
  EXPECT_EQ(a.width, 1);
  EXPECT_EQ(a.height, 0);
  EXPECT_EQ(a.cell.to_a1(), "D9");
  run("object.move", {{"kind", "shape"}, {"id", id}, {"width", 20000}});
  EXPECT_EQ(sheet().shapes[0].anchor.width, 10000);

  // The dialog's label and the file-style names are accepted alike, and the result gives back one
  // canonical word for each mode.
  const struct {
    const char* mode;
    const char* result;
  } modes[] = {{"Move and size", "moveAndSize"}, {"two_cell", "moveAndSize"}, {"oneCell", "moveOnly"},
               {"Don't move or size with cells", "absolute"}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.mode);
    EXPECT_EQ(run("object.setAnchorMode", {{"kind", "shape"}, {"id", id}, {"mode", m.mode}}),
              (JsonValue{{"mode", m.result}}));
  }
  struct Bad {
    const char* command;
    JsonValue params;
    const char* detail;
  };
  // The kind chooses the list that is searched, so a shape's id under "chart" finds nothing. An id
  // of the wrong JSON type, such as the string "1", is reported as missing.
  const Bad bad[] = {
      {"object.move", {{"kind", "shape"}}, "missing `id`"},
      {"object.move", {{"kind", "chart"}, {"id", id}}, "no such object"},
      {"object.setAnchorMode", {{"kind", "slicer"}, {"id", id}, {"mode", "absolute"}},
       "kind must be chart, image or shape"},
      {"object.setAnchorMode", {{"kind", "shape"}, {"id", id}, {"mode", "move"}},
       "mode must be moveAndSize, moveOnly or absolute"},
      {"object.delete", {{"id", "1"}}, "missing `id`"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.detail);
    EXPECT_EQ(error_of(b.command, b.params), invalid_params_error(b.command, b.detail));
  }
  // "picture" is no list word: the shape of that id goes.
  run("object.delete", {{"kind", "picture"}, {"id", id + 100}});
  EXPECT_EQ(sheet().shapes.size(), 1u);
  run("object.delete", {{"kind", "picture"}, {"id", id}});
  EXPECT_TRUE(sheet().shapes.empty());
  run("edit.undo");
  EXPECT_EQ(sheet().shapes.size(), 1u);
}

// --- links

TEST_F(InsertObjects, LinkTargetsInsideAndOutside) {
  run("home.insertSheet", {{"name", "Sheet2"}});
  run("sheet.activate", {{"sheet", 0}});
  const auto external = [&](const char* target) { return is_external_link_target(*window().workbook, 0, target); };
  // The form of the target decides, not whether it exists: Missing!A1 counts as inside although
  // there is no such sheet. Sheet2!Z9x is outside because Z9x is not a cell address, and a/b!A1 is
  // outside although its ending looks like one.
  expect_results<const char*, bool>(external, {
      {"Sheet2!A1", false}, {"Missing!A1", false}, {"#Data", false}, {"A1:B3", false},
      {"Book.xlsx", true},  {"C:\\x.xlsx", true},  {"Sheet2!Z9x", true}, {"https://example.com", true},
      {"a/b!A1", true},
  });
}

TEST_F(InsertObjects, LinkWritesTextAndStyleAndRemoves) {
  run("insert.link", {{"cell", "A1"}, {"target", "https://example.com"}});
  // A1 was empty, so the target itself becomes the cell's text. B1 below already holds 5 and keeps
  // it.
  EXPECT_EQ(shown("A1"), "https://example.com");
  const Style& linked = window().workbook->styles->get(sheet().style_id_at(0, 0));
  EXPECT_EQ(linked.font.underline, Underline::Single);
  EXPECT_TRUE(sheet().hyperlinks.at(CellRef{0, 0}).external);

  type("B1", "5");
  run("insert.link", {{"cell", "B1"}, {"target", "Sheet1!C3"}, {"tooltip", "tip"}});
  EXPECT_EQ(shown("B1"), "5");
  EXPECT_FALSE(sheet().hyperlinks.at(CellRef{0, 1}).external);

  type("C1", "=1+1");
  run("insert.link", {{"cell", "C1"}, {"target", "x"}, {"text", "007"}});
  // Text passed with the link replaces what the cell held, here a formula. The leading zeros
  // survive, so the text was not turned into the number 7.
  EXPECT_EQ(input("C1"), "007");

  run("insert.link", {{"cell", "A1"}, {"remove", true}});
  EXPECT_FALSE(sheet().hyperlinks.contains(CellRef{0, 0}));
  // Removing the link leaves the text it had written into the cell.
  EXPECT_EQ(shown("A1"), "https://example.com");

  // With neither a target nor a removal the command asks for the dialog. The count of one also
  // shows that the calls above queued no request.
  EXPECT_TRUE(run("insert.link", {{"cell", "D1"}}).is_null());
  ASSERT_EQ(state.ui_requests.size(), 1u);
  EXPECT_EQ(state.ui_requests[0].name, "insertLink");
}

TEST_F(InsertObjects, OpenLinkAllowsOnlyWebAndMailAddresses) {
  // The refusal, or "" when the address goes out to be opened.
  const auto refusal = [&](const char* url) -> std::string {
    // Requests pile up in the shared state, so they are cleared first to make the count below
    // belong to this address alone.
    state.ui_requests.clear();
    CommandResult r = execute_command(state, "link.open", {{"url", url}});
    if (!r.has_value()) {
      EXPECT_TRUE(state.ui_requests.empty()) << url;
      return r.error();
    }
    EXPECT_EQ(state.ui_requests.size(), 1u) << url;
    // gtest's ASSERT macros return without a value and cannot be used in a lambda that returns a
    // string, so this test guards the indexing instead.
    if (state.ui_requests.size() == 1) {
      EXPECT_EQ(state.ui_requests[0].kind, UiRequest::Kind::OpenAddress) << url;
      // The address reported to the caller must be the very one sent out to be opened, after any
      // trimming.
      EXPECT_EQ(*state.ui_requests[0].text, (*r)["opened"].get<std::string>()) << url;
    }
    return "";
  };
  // Tabs at the ends are trimmed, but a tab or line break inside the address is refused; an inner
  // space is allowed. The scheme is compared without regard to case. A drive letter reads as a
  // scheme, so C:\x.xlsx is refused as "c:". Both kinds of slash are caught at the start of a
  // network path.
  expect_each(refusal, {
      {"https://example.com/a b", ""},
      {"HTTP://example.com", ""},
      {"\thttps://example.com\t", ""},
      {"mailto:someone", ""},
      {"ftp://host", "Links of type \"ftp:\" aren't opened. Only http, https and mailto links are allowed."},
      {"http:", "Links of type \"http:\" aren't opened. Only http, https and mailto links are allowed."},
      {"C:\\x.xlsx", "Links of type \"c:\" aren't opened. Only http, https and mailto links are allowed."},
      {"file:///etc/passwd", "Links of type \"file:\" aren't opened. Only http, https and mailto links are allowed."},
      {"javascript:alert(1)",
       "Links of type \"javascript:\" aren't opened. Only http, https and mailto links are allowed."},
      {"https://a\tb", "The link contains control characters."},
      {"https://a\nb", "The link contains control characters."},
      {"\\\\server\\share", "Links to network locations aren't opened."},
      {"//server/share", "Links to network locations aren't opened."},
  });
  // Without a url the command looks for a link in the named cell.
  EXPECT_EQ(error_of("link.open", {{"cell", "Z9"}}), "There's no hyperlink in this cell.");
}

TEST_F(InsertObjects, OpenInsideLinkGoesToTheCell) {
  run("home.insertSheet", {{"name", "Sheet2"}});
  // The first sheet is made active so that the jump to Sheet2 is a visible change; active_sheet
  // counts from 0, so Sheet2 is 1.
  run("sheet.activate", {{"sheet", 0}});
  run("link.open", {{"url", "#Sheet2!B5"}});
  EXPECT_EQ(window().workbook->active_sheet, 1u);
  EXPECT_EQ(window().active_cell.to_a1(), "B5");
}

// --- symbols

TEST_F(InsertObjects, SymbolIsTypedAtTheEndOfTheInput) {
  struct Case {
    const char* before;
    const char* ch;
    const char* after;
  };
  // The symbol is added to the cell's input and the whole is entered again as if typed. So =A1
  // followed by 1 becomes a formula reading A11, and 5 in an empty cell becomes a number, not
  // text.
  const Case cases[] = {{"Price", "\xE2\x82\xAC", "Price\xE2\x82\xAC"}, {"=A1", "1", "=A11"}, {"", "5", "5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    if (*c.before) type("B2", c.before);
    else run("edit.clearAll", {{"range", "B2"}});
    select("B2");
    run("insert.symbol", {{"char", c.ch}});
    EXPECT_EQ(input("B2"), c.after);
  }
  // Row 1, column 1 counted from 0 is B2, which still holds the result of the last case.
  EXPECT_TRUE(sheet().value_at(1, 1).is_number());
}

}  // namespace
}  // namespace tavix
