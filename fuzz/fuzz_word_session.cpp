// Random command sequences on small documents through Session::execute:
// ids from the command table (and a few that are not there) with JSON
// arguments built from the input. Properties: no crash and no hang; the
// document's invariants hold after every step; a failed command changes
// nothing; and undoing every step, then redoing them all, gives back
// exactly the documents seen along the way.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/document_json.h"
#include "fuzz/fuzz_check.h"
#include "word/engine/detail/charts.h"
#include "word/engine/detail/smart_art.h"
#include "word/doc/drawing.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace {

using namespace tavix::word;
using tavix::JsonValue;
using tavix::fuzz::document_json_text;

struct Input {
  const std::uint8_t* p;
  std::size_t n;
  std::uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  bool done() const { return n == 0; }
};

[[noreturn]] void fail(const std::string& what) { tavix::fuzz::fail_in("fuzz_word_session", what.c_str()); }

JsonValue random_pos(Input& in) {
  JsonValue path = JsonValue::array();
  path.push_back(in.byte() % 6);
  if (in.byte() % 5 == 0) path.push_back(in.byte() % 3);
  return JsonValue{{"story", in.byte() % 7 ? JsonValue("body") : JsonValue{{"part", in.byte() % 3}}},
                   {"path", path},
                   {"off", in.byte() % 40}};
}

JsonValue random_value(Input& in) {
  static const char* const texts[] = {"a",     " ",      "\"",     "'",      "-",      "--",     "1.",
                                      "x y",   "\u05d0", "é",      "\t",     "\n",     "\r",     "\u2029",
                                      "ab\rcd", "\xef\xbf\xbc", "word ", ".", "0233", "ffff", "upper",
                                      "title", "toggle", "circle", "square", "enlarge", "FF0000", "auto",
                                      "yellow", "Strong", "\u30a2", "\u00df", "\u03a3",
                                      // AutoCorrect as you type
                                      "teh", "THe", "tHE", "1st", ":)", "...", "www.ab.com", "i.e.", "monday",
                                      "(c)", "1/2", "\u0130", "kana", "center",
                                      "^p", "<(*)>", "[!a]", "\\2\\1", "e{1,}", "main", "selection",
                                      // styles, design and templates
                                      "Heading1", "heading 1", "Normal", "Quote", "TableGrid", "Studio",
                                      "shaded", "open", "document", "characterFormatting", "t.dotx",
                                      // objects
                                      "offsetTop", "inFrontOfText", "flipH", "blur", "pixelate", "sepia", "shadow",
                                      "thickFrame", "bottomRight", "vert270", "ctr", "ellipse",
                                      // charts and SmartArt
                                      "pie", "scatter", "hierarchy", "radial", "accent3", "colorful", "\t\tsub",
                                      // content controls
                                      "2024-02-29", " 2023-02-29", "d MMMM yyyy", "agree", "X", "Name",
                                      // pictures, icons, headers and footers
                                      "iVBORw0KGgoAAAANSUhEUgAAAAQAAAACCAYAAAAAAAAA", "arrow-right", "Weather", "both", "x of y", "pageNumber"};
  switch (in.byte() % 8) {
    case 0: return texts[in.byte() % (sizeof texts / sizeof texts[0])];
    case 1: return in.byte() % 2 == 0;
    case 2: return static_cast<int>(in.byte()) - 64;
    case 3: return static_cast<double>(in.byte()) / 3.0;
    case 4: return random_pos(in);
    case 5:
      if (in.byte() % 2) return JsonValue{{"bold", in.byte() % 2 == 0}, {"size", in.byte() % 30}};
      return JsonValue::array({in.byte(), in.byte()});
    case 6: return JsonValue();
    default: return std::string(in.byte() % 5, static_cast<char>('a' + in.byte() % 26));
  }
}

JsonValue random_args(Input& in) {
  static const char* const keys[] = {"text",   "extend", "pos",     "anchor",  "focus", "raw",  "end",
                                     "whole",  "unit",   "start",   "occurrence", "page", "x", "y",
                                     "code",   "name",   "story",   "block",   "size",  "color", "mode",
                                     "shape",  "style",  "props",   "points",  "percent", "value", "eastAsia",
                                     "path",   "removeDateTime", "removePersonalInfo", "ruby", "align", "offset",
                                     "query",  "key",    "assign",  "layout",  "hide",  "newTab", "qatAdd",
                                     "run",    "delete", "save",    "insert",  "in",    "restore", "header",
                                     "footer", "top",    "left",    "char",    "format", "csv",   "signer",
                                     "kind",   "width",
                                     "with",   "wildcards", "regex", "highlight",
                                     "chr",    "para",   "next",    "basedOn", "fromSelection", "sort",
                                     "gallery", "hidden", "heading", "body",   "remove", "diagonal",
                                     "sides",  "applyTo", "level",  "styles",  "linkStyles", "update",
                                     "rows",   "columns", "cols",   "column",  "descending", "formula",
                                     "separator", "toX",  "toY",    "reach",   "ctrl",  "shift", "mergeFirst",
                                     // objects
                                     "wrap", "preset", "direction", "degrees", "flipH", "flipV", "shadow", "glow",
                                     "softEdge", "dir", "index", "objects", "height", "effect", "tolerance",
                                     "brightness", "contrast", "sharpen", "maxPixels", "original", "scale",
                                     "lockAspect", "decorative", "title", "side", "right", "bottom",
                                     // proofing and comparison
                                     "word", "showIn", "caseChanges", "whiteSpace", "formatting",
                                     // charts and SmartArt
                                     "type", "data", "items", "after", "below", "variant", "colors", "legend",
                                     "on", "position", "categories", "series",
                                     // citations and indexes
                                     "tag", "source", "pages", "add", "entry", "subentry", "crossReference",
                                     "bookmark", "all", "to", "target", "show", "label", "headings", "rightAlign",
                                     "tabLeader", "type", "bold", "italic",
                                     // mail merge
                                     "field", "fields", "rules", "rule", "delivery", "product", "single", "from", "to",
                                     // content controls
                                     "control", "at", "checked", "items", "date", "lockDelete", "lockEdit",
                                     "temporary", "multiLine", "placeholder", "checkedSymbol", "uncheckedSymbol",
                                     // pictures, icons, shapes, headers and properties
                                     "data", "id", "category", "fill", "stroke", "arrow", "position", "custom"};
  JsonValue args = JsonValue::object();
  const int count = in.byte() % 4;
  for (int i = 0; i < count; ++i) args[keys[in.byte() % (sizeof keys / sizeof keys[0])]] = random_value(in);
  return args;
}

// A command of the table that the fuzzer may run: files, the process-wide
// font list and the session-ending commands stay out of bounds (also as
// the steps of a macro); undo and redo run at the end.
bool may_run(const std::string& id) {
  static const char* const file_tools[] = {"file.privacy", "file.privacyOptions", "file.close", "file.protect",
                                           "file.versions", "file.recover", "file.autosave", "file.compatibility",
                                           "file.share", "file.inspect",
                                           "file.share", "file.properties", "file.info", "file.setAuthor"};
  bool allowed_file = false;
  for (const char* f : file_tools) allowed_file = allowed_file || id == f;
  return !((id.starts_with("file.") && !allowed_file) || id.starts_with("font.") || id == "edit.undo" ||
           id == "edit.redo" || id == "insert.textFromFile");
}

std::string pick_command(Input& in, const std::vector<CommandSpec>& commands) {
  const std::size_t pick = static_cast<std::size_t>(in.byte()) << 8 | in.byte();
  return std::string(commands[pick % commands.size()].name);
}

// {"name", "steps": [{"command", "params"}]} for tools.macros.
JsonValue random_definition(Input& in, const std::vector<CommandSpec>& commands) {
  JsonValue steps = JsonValue::array();
  const int count = in.byte() % 6;
  for (int i = 0; i < count; ++i) {
    const std::string id = pick_command(in, commands);
    if (may_run(id)) steps.push_back(JsonValue{{"command", id}, {"params", random_args(in)}});
  }
  return JsonValue{{"name", in.byte() % 2 ? "m" : "n"}, {"steps", steps}};
}

// The seed document: three paragraphs and, after the first, a 3 x 3 table
// with numbers, a merged pair and a nested table, for the table families.
Document seed_document_with_table() {
  Document doc = Document::from_plain_text("Uno due tre.\nSecondo paragrafo qui\n\nFine");
  Table t = Table::new_grid(3, 3, 300);
  const char* texts[] = {"Voce", "2", "3,5", "b", "10", "", "a", "(4)", "x"};
  for (std::uint32_t r = 0; r < 3; ++r) {
    for (std::uint32_t c = 0; c < 3; ++c) {
      t.rows[r].cells[c].blocks = BlockList{Block::shared(Paragraph::from_text(texts[r * 3 + c], CharProps{}))};
    }
  }
  t.rows[0].props.header = true;
  t.merge_row_cells(2, 1, 2);
  Cell& host = t.rows[1].cells[2];
  host.blocks.push_back(Block::shared(Table::new_grid(1, 2, 80)));
  host.blocks.push_back(Block::shared(Paragraph()));
  (void)doc.insert_block(StoryRef::body(), {1}, Block(std::move(t)));
  return doc;
}

// Objects in the seed document: a picture with real PNG bytes, a shape, a
// text box with its story and a drawing canvas holding a shape, so that the
// object commands find something to act on.
void add_seed_objects(Session& s) {
  static const std::uint8_t kPng[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x7f, 0xa8, 0x7d, 0x63, 0x00, 0x00, 0x00,
      0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x19, 0x33, 0xa0, 0x0b, 0x00,
      0x00, 0x0f, 0x21, 0x0f, 0xf1, 0x04, 0x37, 0xc6, 0x9f, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae,
      0x42, 0x60, 0x82};
  Document& doc = s.state().document;
  InlineObject::Image img;
  img.media = doc.add_media(std::vector<std::uint8_t>(std::begin(kPng), std::end(kPng)), "png");
  img.w = 40;
  img.h = 20;
  InlineObject::Shape rect;
  rect.w = 30;
  rect.h = 30;
  InlineObject::Shape box;
  box.kind = ShapeKind::TextBox;
  box.w = 80;
  box.h = 40;
  box.story = doc.add_part_id(PartKind::textBox, BlockList(Document::from_plain_text("Casella").body));
  InlineObject::Group canvas;
  canvas.w = canvas.h = canvas.ch_w = canvas.ch_h = 100;
  canvas.canvas = CanvasStyle{};
  canvas.children.push_back(GroupChild{10, 10, InlineObject(rect)});
  const CharProps plain;
  (void)doc.insert_object(Pos::body_start_of_block(0, 4), InlineObject(std::move(img)), plain);
  (void)doc.insert_object(Pos::body_start_of_block(2, 0), InlineObject(rect), plain);
  (void)doc.insert_object(Pos::body_start_of_block(2, 8), InlineObject(std::move(box)), plain);
  (void)doc.insert_object(Pos::body_start_of_block(4, 0), InlineObject(std::move(canvas)), plain);
}

// A chart and a SmartArt diagram made as the commands make them, so that
// the chart and SmartArt commands find one to change.
void add_seed_graphics(Session& s) {
  Document& doc = s.state().document;
  const auto& theme = doc.settings.theme_colors;
  InlineObject::Graphic chart;
  chart.w = 120;
  chart.h = 80;
  chart.graphic = SharedBox<Graphic>::make(build_chart_graphic(ChartSpec::sample(ChartKind::Column), theme, 120, 80));
  InlineObject::Graphic diagram;
  diagram.w = 120;
  diagram.h = 90;
  diagram.graphic = SharedBox<Graphic>::make(
      build_smart_art_graphic(SmartArtSpec::sample(SmartArtLayout::Hierarchy), theme, 120, 90));
  (void)doc.insert_object(Pos::body_start_of_block(3, 0), InlineObject(std::move(chart)), CharProps{});
  (void)doc.insert_object(Pos::body_start_of_block(4, 3), InlineObject(std::move(diagram)), CharProps{});
}

// Two bibliography sources, a citation of the first and an index entry, so
// that the citation and index commands find something to number and list.
void add_seed_citations(Session& s) {
  Source first;
  first.tag = "Ros20";
  first.author = "Rossi, Mario; Bianchi, Anna";
  first.title = "Uno";
  first.year = "2020";
  Source second;
  second.tag = "Ver19";
  second.author = "Verdi, Luca";
  second.title = "Due";
  second.journal = "Rivista";
  s.state().document.sources.mut().push_back(first);
  s.state().document.sources.mut().push_back(second);
  InlineObject::Field cite;
  cite.instr = "CITATION Ros20 \\p 4";
  InlineObject::Field entry;
  entry.instr = "XE \"Voce:Sotto\"";
  (void)s.state().document.insert_object(Pos::body_start_of_block(0, 0), InlineObject(std::move(cite)), CharProps{});
  (void)s.state().document.insert_object(Pos::body_start_of_block(0, 0), InlineObject(std::move(entry)), CharProps{});
}

// Ink in the seed document: a pen line and a highlighter stroke at the
// start of the last paragraph, and a lasso selection of both, so that the
// eraser, the lasso edits, replay and ink to shapes find something to work on.
void add_seed_ink(Session& s) {
  const auto stroke = [](InkTool tool, std::vector<Point> pts, std::uint32_t order) {
    InlineObject::Shape sh;
    sh.kind = ShapeKind::Freeform;
    sh.w = 200;
    sh.h = 20;
    sh.stroke = Rgb{0, 0, 0};
    sh.stroke_width = 1.5f;
    sh.float_.wrap = tool == InkTool::Highlighter ? WrapKind::BehindText : WrapKind::InFrontOfText;
    sh.float_.h_rel = sh.float_.v_rel = RelativeFrom::Page;
    sh.float_.x = 100;
    sh.float_.y = 90;
    Freeform f = Freeform::from_stroke(tool, std::move(pts), 200, 20);
    f.order = order;
    sh.freeform = SharedBox<Freeform>::make(std::move(f));
    return InlineObject(std::move(sh));
  };
  const std::uint32_t last = static_cast<std::uint32_t>(s.document().body.size() - 1);
  const Pos at = Pos::body_start_of_block(last, 0);
  if (!s.document().paragraph_at(at)) return;
  (void)s.state().document.insert_object(at, stroke(InkTool::Pen, {{0, 2}, {100, 4}, {200, 2}}, 1), CharProps{});
  (void)s.state().document.insert_object(at, stroke(InkTool::Highlighter, {{0, 10}, {10, 0}, {20, 20}}, 2), CharProps{});
  Pos second = at;
  second.off = 3;
  s.state().ink.lasso_selection = std::vector<Pos>{at, second};
  s.state().ink.lasso_stamp = s.change_counter();
}

// A mail merge: a merge field and a NEXT rule at the end of the last
// paragraph, and a recipient list of three records loaded into the session.
void add_seed_mail_merge(Session& s) {
  Document& doc = s.state().document;
  const std::uint32_t last = static_cast<std::uint32_t>(doc.body.size() - 1);
  const Pos end = doc.clamp_position(Pos::body_start_of_block(last, 1000));
  InlineObject::Field name;
  name.instr = "MERGEFIELD Name";
  InlineObject::Field next;
  next.instr = "NEXT";
  (void)doc.insert_object(end, InlineObject(std::move(name)), CharProps{});
  (void)doc.insert_object(Pos{end.story, end.path, end.off + 3}, InlineObject(std::move(next)), CharProps{});
  (void)s.execute("mailings.recipients", JsonValue{{"csv", "Name,City\nAda,Rome\nBo,Oslo\n,Pisa"}});
}

// Floating objects for grouping, moving and connectors: two shapes with
// ids and a straight connector glued to both.
void add_seed_connected_shapes(Session& s) {
  const auto floating = [](ShapeKind kind, float w, float h, float x, float y) {
    InlineObject::Shape sh;
    sh.kind = kind;
    sh.w = w;
    sh.h = h;
    sh.float_.wrap = WrapKind::InFrontOfText;
    sh.float_.x = x;
    sh.float_.y = y;
    return sh;
  };
  InlineObject::Shape a = floating(ShapeKind::Ellipse, 40, 30, 10, 0);
  a.extra = Boxed<ShapeExtra>::make();
  a.extra->id = 901;
  InlineObject::Shape b = floating(ShapeKind::Rectangle, 40, 30, 200, 20);
  b.extra = Boxed<ShapeExtra>::make();
  b.extra->id = 902;
  InlineObject::Shape wire = floating(ShapeKind::ElbowConnector, 150, 20, 50, 10);
  wire.extra = Boxed<ShapeExtra>::make();
  wire.extra->start = ConnEnd{901, 6};
  wire.extra->end = ConnEnd{902, 1};
  const CharProps plain;
  (void)s.state().document.insert_object(Pos::body_start_of_block(0, 0), InlineObject(std::move(wire)), plain);
  (void)s.state().document.insert_object(Pos::body_start_of_block(0, 0), InlineObject(std::move(b)), plain);
  (void)s.state().document.insert_object(Pos::body_start_of_block(0, 0), InlineObject(std::move(a)), plain);
}

// Content controls in the seed document: a check box tagged "agree" in the
// first paragraph and a drop-down list around the last one.
void add_seed_controls(Session& s) {
  s.set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 0)));
  (void)s.execute("developer.checkBox", JsonValue{{"tag", "agree"}});
  const std::uint32_t last = static_cast<std::uint32_t>(s.document().body.size() - 1);
  s.set_selection(Selection::collapsed_at(Pos::body_start_of_block(last, 0)));
  (void)s.execute("developer.dropDown", JsonValue{{"title", "Name"}, {"items", JsonValue::array({"A", "B"})}});
  s.set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 0)));
  s.clear_history();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  Input in{data, size};
  Session s(seed_document_with_table());
  add_seed_objects(s);
  add_seed_graphics(s);
  add_seed_citations(s);
  add_seed_ink(s);
  add_seed_mail_merge(s);
  add_seed_connected_shapes(s);
  add_seed_controls(s);
  s.state().speech.disabled = true;  // reading aloud runs its states without a speech program
  // Some inputs run with tracking on, or under protection (with an
  // editable region for everyone over "due tre").
  switch (in.byte() % 8) {
    case 1: s.state().document.settings.track_changes = true; break;
    case 2: s.state().document.settings.protection = "readOnly"; break;
    case 3: s.state().document.settings.protection = "comments"; break;
    case 4:
      // Under this protection the dispatcher turns tracking on before any
      // command runs, even one that then fails: start with it on, as the
      // document is after its first command.
      s.state().document.settings.protection = "trackedChanges";
      s.state().document.settings.track_changes = true;
      break;
    case 5:
      s.state().document.settings.protect_formatting = true;
      s.state().document.settings.protection = "none";
      break;
    case 6:
      s.set_selection(Selection{Pos{StoryRef::body(), {0}, 4}, Pos{StoryRef::body(), {0}, 11}});
      (void)s.execute("review.restrict", JsonValue{{"exception", "add"}});
      (void)s.execute("review.restrict", JsonValue{{"mode", "readOnly"}});
      s.clear_history();
      break;
    default: break;
  }
  const std::vector<CommandSpec>& commands = s.commands()->commands();
  std::vector<std::string> seen{document_json_text(s.document())};
  int steps = 0;
  while (!in.done() && steps < 64) {
    ++steps;
    std::string id = in.byte() == 255 ? std::string("no.such") : pick_command(in, commands);
    if (!may_run(id)) continue;
    JsonValue args = random_args(in);
    if (id == "mailings.finish") args.erase("path");  // the merged document is never saved
    if (id == "tools.macros" && in.byte() % 2) args["define"] = random_definition(in, commands);
    // A recording made while a macro runs holds its steps, so recording and
    // running by turns doubles a macro each time; a run stops at 10,000
    // steps, still too many for one input here.
    if (id == "tools.macros" && args.contains("run") && args["run"].is_string()) {
      auto macro = s.macros().find(args["run"].get<std::string>());
      if (macro != s.macros().end() && macro->second.size() > 256) continue;
    }
    const std::string before = document_json_text(s.document());
    const std::size_t undo_before = s.undo().size();
    const Selection sel_before = s.selection();
    auto r = s.execute(id, args);
    if (auto broken = check_document(s.document())) fail(id + " broke the document: " + *broken);
    // A macro stops at its first failing step and keeps the steps before
    // it, each with its own undo step; every other failure changes nothing.
    if (!r && id != "tools.macros") {
      if (document_json_text(s.document()) != before || s.undo().size() != undo_before || !(s.selection() == sel_before)) {
        fail(id + " failed but changed the session: " + r.error().display());
      }
      continue;
    }
    // seen[k] is the document at undo depth k: each step holds the one
    // that was current when it was pushed.
    const std::size_t depth = s.undo().size();
    seen.resize(depth + 1);
    for (std::size_t j = undo_before; j < depth; ++j) seen[j] = document_json_text(s.undo()[j]->document);
    seen[depth] = document_json_text(s.document());
  }
  // Walk back and forth.
  const std::size_t depth = s.undo().size();
  for (std::size_t i = depth; i-- > 0;) {
    if (auto u = s.execute("edit.undo", JsonValue::object()); !u) {
      // Undo never takes protection away: a step that set it stays.
      if (u.error().display().find("use Stop Protection") != std::string::npos) return 0;
      fail("undo failed: " + u.error().display());
    }
    if (document_json_text(s.document()) != seen[i]) fail("undo did not give back step " + std::to_string(i));
    if (auto broken = check_document(s.document())) fail("undo broke the document: " + *broken);
  }
  for (std::size_t i = 1; i <= depth; ++i) {
    if (auto u = s.execute("edit.redo", JsonValue::object()); !u) fail("redo failed: " + u.error().display());
    if (document_json_text(s.document()) != seen[i]) fail("redo did not give back step " + std::to_string(i));
  }
  return 0;
}
