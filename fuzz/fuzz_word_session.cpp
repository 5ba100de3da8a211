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

#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/json/doc_json_records.h"

namespace {

using namespace tavix::word;
using tavix::JsonValue;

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

std::string json_text(const Document& doc) {
  auto json = document_to_json(doc);
  return json ? *json : std::string("<unwritable>");
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_word_session: %s\n", what.c_str());
  std::abort();
}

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
  Document& doc = s.document;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  Input in{data, size};
  Session s(seed_document_with_table());
  add_seed_objects(s);
  s.speech.disabled = true;  // reading aloud runs its states without a speech program
  // Some inputs run with tracking on, or under protection (with an
  // editable region for everyone over "due tre").
  switch (in.byte() % 8) {
    case 1: s.document.settings.track_changes = true; break;
    case 2: s.document.settings.protection = "readOnly"; break;
    case 3: s.document.settings.protection = "comments"; break;
    case 4:
      // Under this protection the dispatcher turns tracking on before any
      // command runs, even one that then fails: start with it on, as the
      // document is after its first command.
      s.document.settings.protection = "trackedChanges";
      s.document.settings.track_changes = true;
      break;
    case 5:
      s.document.settings.protect_formatting = true;
      s.document.settings.protection = "none";
      break;
    case 6:
      s.selection = Selection{Pos{StoryRef::body(), {0}, 4}, Pos{StoryRef::body(), {0}, 11}};
      (void)s.execute("review.restrict", JsonValue{{"exception", "add"}});
      (void)s.execute("review.restrict", JsonValue{{"mode", "readOnly"}});
      s.clear_history();
      break;
    default: break;
  }
  const std::vector<CommandSpec>& commands = s.commands->commands();
  std::vector<std::string> seen{json_text(s.document)};
  int steps = 0;
  while (!in.done() && steps < 64) {
    ++steps;
    std::string id = in.byte() == 255 ? std::string("no.such") : pick_command(in, commands);
    if (!may_run(id)) continue;
    JsonValue args = random_args(in);
    if (id == "tools.macros" && in.byte() % 2) args["define"] = random_definition(in, commands);
    // A recording made while a macro runs holds its steps, so recording and
    // running by turns doubles a macro each time; a run stops at 10,000
    // steps, still too many for one input here.
    if (id == "tools.macros" && args.contains("run") && args["run"].is_string()) {
      auto macro = s.macros.find(args["run"].get<std::string>());
      if (macro != s.macros.end() && macro->second.size() > 256) continue;
    }
    const std::string before = json_text(s.document);
    const std::size_t undo_before = s.undo.size();
    const Selection sel_before = s.selection;
    auto r = s.execute(id, args);
    if (auto broken = check_document(s.document)) fail(id + " broke the document: " + *broken);
    // A macro stops at its first failing step and keeps the steps before
    // it, each with its own undo step; every other failure changes nothing.
    if (!r && id != "tools.macros") {
      if (json_text(s.document) != before || s.undo.size() != undo_before || !(s.selection == sel_before)) {
        fail(id + " failed but changed the session: " + r.error().display());
      }
      continue;
    }
    // seen[k] is the document at undo depth k: each step holds the one
    // that was current when it was pushed.
    const std::size_t depth = s.undo.size();
    seen.resize(depth + 1);
    for (std::size_t j = undo_before; j < depth; ++j) seen[j] = json_text(s.undo[j]->document);
    seen[depth] = json_text(s.document);
  }
  // Walk back and forth.
  const std::size_t depth = s.undo.size();
  for (std::size_t i = depth; i-- > 0;) {
    if (auto u = s.execute("edit.undo", JsonValue::object()); !u) {
      // Undo never takes protection away: a step that set it stays.
      if (u.error().display().find("use Stop Protection") != std::string::npos) return 0;
      fail("undo failed: " + u.error().display());
    }
    if (json_text(s.document) != seen[i]) fail("undo did not give back step " + std::to_string(i));
    if (auto broken = check_document(s.document)) fail("undo broke the document: " + *broken);
  }
  for (std::size_t i = 1; i <= depth; ++i) {
    if (auto u = s.execute("edit.redo", JsonValue::object()); !u) fail("redo failed: " + u.error().display());
    if (json_text(s.document) != seen[i]) fail("redo did not give back step " + std::to_string(i));
  }
  return 0;
}
