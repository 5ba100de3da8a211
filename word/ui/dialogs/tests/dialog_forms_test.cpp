#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "word/doc/chart.h"
#include "word/engine/text_helpers.h"
#include "word/json/doc_json_value.h"
#include "word/ui/dialogs/dialog.h"
#include "word/ui/dialogs/dialog_forms.h"
#include "word/ui/dialogs/fields_dialog.h"
#include "word/ui/dialogs/detail/references_dialogs.h"
#include "word/ui/dialogs/detail/table_style_dialogs.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/canvas/menus.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"
#include "word/engine/tests/session_door.h"

namespace tavix::word::ui {
namespace {

using test::EditorFixture;
using test::FrameDriver;

// The codes of the fields of the first paragraph.
JsonValue field_codes(const Session& s) {
  JsonValue out = JsonValue::array();
  const Paragraph* p = s.document().paragraph_at(Pos::body_start_of_block(0, 0));
  if (p)
    for (std::size_t off : p->object_offsets())
      if (const auto* f = p->object_at(off)->as<InlineObject::Field>()) out.push_back(f->instr);
  return out;
}

// How many edges of the caret table's style's header row have a line.
int header_borders(const Session& s) {
  if (!current_table_style(s)) return 0;
  const auto form = table_style_form(*s.document().styles, *current_table_style(s));
  return int(std::count_if(form[1].borders.begin(), form[1].borders.end(), [](const auto& b) { return b.has_value(); }));
}

// The mail merge's list as it merges: the records in order and the one shown.
JsonValue merge_snapshot(const Session& s) {
  JsonValue records = JsonValue::array();
  for (const MergeRecord& r : s.merge().records) records.push_back(r);
  return JsonValue{{"fields", s.merge().fields}, {"records", std::move(records)}, {"current", s.merge().current},
                   {"preview", s.merge().preview}};
}

JsonValue ribbon_snapshot(const Session& s) {
  JsonValue hidden = JsonValue::array();
  for (const auto& t : s.ribbon().effective_tabs())
    if (t.hidden) hidden.push_back(t.name);
  return JsonValue{{"hidden", std::move(hidden)}, {"qat", s.ribbon().effective_qat()}};
}

JsonValue style_flags(const Session& s) {
  JsonValue out = JsonValue::object();
  for (const Style& st : s.document().styles->styles) out[st.id] = JsonValue::array({st.quick, st.hidden});
  return out;
}

// The categories and series of the first chart of the first paragraph.
JsonValue chart_snapshot(const Session& s) {
  const Paragraph* p = s.document().paragraph_at(Pos::body_start_of_block(0, 0));
  if (!p) return nullptr;
  for (std::size_t off : p->object_offsets())
    if (const auto* g = p->object_at(off)->as<InlineObject::Graphic>(); g && g->graphic && g->graphic->chart) {
      JsonValue series = JsonValue::array();
      for (const auto& one : g->graphic->chart->series) {
        JsonValue values = JsonValue::array();
        for (const auto& v : one.values) values.push_back(v ? JsonValue(*v) : JsonValue());
        series.push_back({{"name", one.name}, {"values", std::move(values)}});
      }
      return JsonValue{{"categories", g->graphic->chart->categories}, {"series", std::move(series)}};
    }
  return nullptr;
}

// What the document holds: its text, every body paragraph's own
// properties, the caret's section and the settings the dialogs change.
JsonValue form_snapshot(const Session& s) {
  JsonValue paras = JsonValue::array();
  for (const IndexPath& path : s.document().paragraph_paths(StoryRef::body()))
    if (const Paragraph* p = s.document().paragraph_at(Pos{StoryRef::body(), path, 0}))
      paras.push_back(serialize_para_props_value(*p->props));
  return JsonValue{{"text", s.document().story_text(StoryRef::body())},
                   {"paras", std::move(paras)},
                   {"section", serialize_section_props_value(s.caret_section_props())},
                   {"defaultTab", s.document().settings.default_tab},
                   {"bookmarks", s.document().bookmarks().size()},
                   {"markup", const_cast<Session&>(s).execute("review.trackingOptions", JsonValue::object()).value_or(JsonValue())},
                   {"keys", s.keyboard().to_json()},
                   {"styles", s.document().styles->styles.size()},
                   {"tableStyleHeaderBold", current_table_style(s) ? table_style_form(*s.document().styles, *current_table_style(s))[1].bold
                                                                   : false},
                   {"tableStyleHeaderBorders", header_borders(s)},
                   {"chars", const_cast<Session&>(s).execute("format.state", JsonValue::object()).value_or(JsonValue())},
                   {"table", const_cast<Session&>(s).execute("table.properties", JsonValue::object()).value_or(JsonValue())},
                   {"merge", merge_snapshot(s)},
                   {"ribbon", ribbon_snapshot(s)},
                   {"styleFlags", style_flags(s)},
                   {"chart", chart_snapshot(s)},
                   {"fields", field_codes(s)},
                   {"objects", s.document().paragraph_at(Pos::body_start_of_block(0, 0))
                                   ? s.document().paragraph_at(Pos::body_start_of_block(0, 0))->object_offsets().size()
                                   : 0}};
}

// The first table of the body.
const Table* first_table(const Session& s) {
  for (std::uint32_t b = 0; b < s.document().body.size(); ++b)
    if (const Table* t = s.document().table_at_path(StoryRef::body(), {b})) return t;
  return nullptr;
}

struct FormFixture : EditorFixture {
  FrameDriver d;
  // A document in an editor that measures in inches.
  void fresh(std::string_view text) {
    make(text);
    session().state().options.units = MeasureUnits::inches;
  }
  void SetUp() override {
    fresh("Ciao mondo");
    d.draw = [this](Ui& ui) { draw_dialog(ui, *editor, {{0, 0}, {1200, 900}}); };
  }
  bool open(std::string_view name) {
    auto answer = editor->run_command("ui.dialog", JsonValue{{"name", std::string(name)}});
    return answer && editor->dialog;
  }
  bool set(std::string_view key, JsonValue v) { return set_state_value(*editor->dialog, *editor, key, std::move(v)); }
  void click_text(std::string_view text) {
    auto at = d.text_at(text);
    ASSERT_TRUE(at) << text;
    d.click({at->x + 3, at->y + 3});
  }
};

// Each rebuilt dialog: opened on a document that has what it works on,
// one control changed, OK: the command it ran changed the document, the
// dialog closed and did not open again.
TEST_F(FormFixture, EachDialogConfirmsOneChangeIntoItsCommand) {
  struct Case {
    std::string_view name;
    std::function<void(Session&)> setup;
    std::string_view key;
    JsonValue value;
    std::function<void(const Session&)> check;
  };
  auto in_table = [](Session& s) {
    ASSERT_TRUE(s.execute("insert.table", JsonValue{{"rows", 2}, {"cols", 2}}));
  };
  auto para = [](const Session& s) { return s.document().styles->resolved_para_props_wrapper(*s.document().paragraph_at(s.selection().focus)->props); };
  auto select_all = [](Session& s) { ASSERT_TRUE(s.execute("select.all", JsonValue::object())); };
  auto with_chart = [](Session& s) { ASSERT_TRUE(s.execute("insert.chart", JsonValue{{"type", "column"}})); };
  auto with_field = [](Session& s) {
    ASSERT_TRUE(s.execute("insert.field", JsonValue{{"instr", "PAGE"}}));
    ASSERT_TRUE(s.execute("select.all", JsonValue::object()));
  };
  auto with_recipients = [](Session& s) {
    ASSERT_TRUE(s.execute("mailings.recipients",
                          JsonValue{{"fields", {"Nome", "Citt\u00E0"}},
                                    {"rows", JsonValue::array({JsonValue::array({"Anna", "Roma"}), JsonValue::array({"Bruno", "Milano"}),
                                                         JsonValue::array({"Carla", "Roma"})})}}));
  };
  auto select_first = [](Session& s) {
    s.set_selection(Selection{Pos::body_start_of_block(0, 0), Pos::body_start_of_block(0, 1)});
  };
  auto chars = [](const Session& s) {
    return const_cast<Session&>(s).execute("format.state", JsonValue::object()).value_or(JsonValue());
  };
  const Case cases[] = {
      {"font", select_all, "bold", true, [&](const Session& s) { EXPECT_EQ(chars(s)["bold"], true); }},
      {"font", select_all, "size", " 16 ", [&](const Session& s) { EXPECT_EQ(chars(s)["size"], 16.0); }},
      {"font", select_all, "color", "#1F4E79", [&](const Session& s) { EXPECT_EQ(chars(s)["color"], "1F4E79"); }},
      {"font", select_all, "kernMode", "0", [&](const Session& s) { EXPECT_EQ(chars(s)["kern"], 0.0); }},
      {"tocOptions", nullptr, "tcFields", true,
       [](const Session& s) {
         auto toc = find_body_field(s.document(), "TOC");
         ASSERT_TRUE(toc);
         EXPECT_TRUE(toc->has_switch("f"));
       }},
      {"tocStyles", nullptr, "levels", 5,
       [](const Session& s) {
         auto toc = find_body_field(s.document(), "TOC");
         ASSERT_TRUE(toc);
         EXPECT_EQ(toc->switch_arg("o").value_or(""), "1-5");
       }},
      {"newTableStyle", nullptr, "form/1/bold", true,
       [](const Session& s) {
         const Style* made = s.document().styles->find("Table Style 1");
         ASSERT_TRUE(made);
         EXPECT_TRUE(table_style_form(*s.document().styles, made->id)[1].bold);
       }},
      {"modifyTableStyle", in_table, "form/1/bold", true,
       [](const Session& s) {
         ASSERT_TRUE(current_table_style(s));
         EXPECT_TRUE(table_style_form(*s.document().styles, *current_table_style(s))[1].bold);
       }},
      {"phonetic", [](Session& s) { ASSERT_TRUE(s.execute("select.all", JsonValue::object())); }, "ruby", "chao",
       [](const Session& s) {
         auto g = const_cast<Session&>(s).execute("format.phonetic", JsonValue::object());
         ASSERT_TRUE(g);
         EXPECT_EQ((*g)["ruby"], "chao");
         EXPECT_EQ((*g)["existing"], true);
       }},
      {"paragraph", nullptr, "left", 1.0, [&](const Session& s) { EXPECT_FLOAT_EQ(para(s).indent_left, 72); }},
      {"paragraph", nullptr, "spaceAfter", 18.0, [&](const Session& s) { EXPECT_FLOAT_EQ(para(s).space_after, 18); }},
      {"paragraph", nullptr, "keepNext", true, [&](const Session& s) { EXPECT_TRUE(para(s).keep_next); }},
      {"asianTypography", nullptr, "kinsoku", false, [&](const Session& s) { EXPECT_FALSE(para(s).kinsoku); }},
      {"pageSetup", nullptr, "marginLeft", 2.0,
       [](const Session& s) { EXPECT_FLOAT_EQ(s.caret_section_props().margin_left, 144); }},
      {"pageSetup", nullptr, "orientation", "landscape",
       [](const Session& s) { EXPECT_GT(s.caret_section_props().page_w, s.caret_section_props().page_h); }},
      {"bookmark", nullptr, "name", "Inizio", [](const Session& s) { EXPECT_EQ(s.document().bookmarks().size(), 1u); }},
      {"symbol", nullptr, "code", "00A9",
       [](const Session& s) { EXPECT_NE(s.document().story_text(StoryRef::body()).find("\u00A9"), std::string::npos); }},
      {"field", nullptr, "name", "PAGE",
       [](const Session& s) { EXPECT_FALSE(s.document().paragraph_at(s.selection().focus)->object_offsets().empty()); }},
      {"tableProperties", in_table, "headerRow", true,
       [](const Session& s) {
         const Table* t = first_table(s);
         ASSERT_TRUE(t);
         EXPECT_TRUE(t->rows[0].props.header);
       }},
      {"tableCellMargins", in_table, "left", 0.5,
       [](const Session& s) {
         const Table* t = first_table(s);
         ASSERT_TRUE(t && t->props.cell_margins);
         EXPECT_FLOAT_EQ((*t->props.cell_margins)[1], 36);
       }},
      {"tabs", nullptr, "defaultTab", 1.0, [](const Session& s) { EXPECT_FLOAT_EQ(s.document().settings.default_tab, 72); }},
      {"borders", nullptr, "borderSetting", "box",
       [&](const Session& s) {
         ASSERT_TRUE(para(s).borders);
         EXPECT_TRUE(para(s).borders->top && para(s).borders->left);
       }},
      {"shading", nullptr, "shadingColor", "FFFF00",
       [&](const Session& s) {
         ASSERT_TRUE(para(s).shading);
         EXPECT_EQ(para(s).shading->to_hex(), "FFFF00");
       }},
      {"pageBorders", nullptr, "pageSetting", "box",
       [](const Session& s) { EXPECT_TRUE(s.caret_section_props().page_borders); }},
      {"defineList", nullptr, "levels/0/start", 5,
       [&](const Session& s) { EXPECT_TRUE(para(s).numbering); }},
      {"columns", nullptr, "count", 2, [](const Session& s) { EXPECT_EQ(s.caret_section_props().columns.count, 2u); }},
      {"dropCap", nullptr, "position", "dropped", [&](const Session& s) { EXPECT_GT(para(s).drop_cap, 0); }},
      {"trackChangesOptions", nullptr, "insertMark", "bold",
       [](const Session& s) {
         auto o = const_cast<Session&>(s).execute("review.trackingOptions", JsonValue::object());
         ASSERT_TRUE(o);
         EXPECT_EQ((*o)["insertMark"], "bold");
       }},
      {"customizeKeyboard", nullptr, "newKey", "Ctrl+Shift+F11",
       [](const Session& s) { EXPECT_FALSE(s.keyboard().to_json().dump().find("Shift+F11") == std::string::npos); }},
      {"customizeRibbon", nullptr, "tabs/1/shown", false,
       [](const Session& s) { EXPECT_TRUE(s.ribbon().effective_tabs()[1].hidden); }},
      {"customizeQuickAccess", nullptr, "qat/0/command", "format.italic",
       [](const Session& s) {
         const auto qat = s.ribbon().effective_qat();
         EXPECT_NE(std::find(qat.begin(), qat.end(), "format.italic"), qat.end());
       }},
      {"chartData", with_chart, "rows/0/0", " 42 ",
       [](const Session& s) { EXPECT_EQ(chart_snapshot(s)["series"][0]["values"][0], 42.0); }},
      {"chartData", with_chart, "series/0/name", "Vendite",
       [](const Session& s) { EXPECT_EQ(chart_snapshot(s)["series"][0]["name"], "Vendite"); }},
      {"fieldCode", nullptr, "code", "NUMPAGES",
       [](const Session& s) { EXPECT_EQ(field_codes(s), JsonValue::array({"NUMPAGES"})); }},
      {"editFieldCode", with_field, "options", "\\* ROMAN",
       [](const Session& s) { EXPECT_EQ(field_codes(s), JsonValue::array({"PAGE \\* ROMAN"})); }},
      {"insertMergeField", with_recipients, "field", "Citt\u00E0",
       [](const Session& s) { EXPECT_EQ(field_codes(s), JsonValue::array({"MERGEFIELD Citt\u00E0"})); }},
      {"findRecipient", with_recipients, "text", "bruno",
       [](const Session& s) { EXPECT_EQ(s.merge().current, 1u); }},
      {"enclose", select_first, "shape", "diamond",
       [](const Session& s) {
         const JsonValue codes = field_codes(s);
         ASSERT_EQ(codes.size(), 1u);
         EXPECT_NE(codes[0].get<std::string>().find("\u25C7"), std::string::npos);
       }},
      {"commands", select_all, "command", "format.bold", [&](const Session& s) { EXPECT_EQ(chars(s)["bold"], true); }},
      {"manageStyles", nullptr, "styles/0/hidden", true,
       [](const Session& s) {
         const auto list = const_cast<Session&>(s).execute("styles.manage", JsonValue::object());
         ASSERT_TRUE(list && !list->empty());
         EXPECT_EQ((*list)[0]["hidden"], true);
       }},
      {"recipientList", with_recipients, "sort", JsonValue::array({{{"field", "Nome"}, {"descending", true}}}),
       [](const Session& s) { EXPECT_EQ(s.merge().records[0][0], "Carla"); }},
      {"recipientList", with_recipients, "rules",
       JsonValue::array({{{"field", "Citt\u00E0"}, {"op", "equal"}, {"value", "Roma"}, {"join", "and"}}}),
       [](const Session& s) {
         ASSERT_EQ(s.merge().records.size(), 2u);
         EXPECT_EQ(s.merge().all_records.size(), 3u);
       }},
      {"modifyTableStyle", in_table, "form/1/edgeBottom", true,
       [](const Session& s) {
         ASSERT_TRUE(current_table_style(s));
         const auto b = table_style_form(*s.document().styles, *current_table_style(s))[1].borders[2];
         ASSERT_TRUE(b);
         EXPECT_EQ(b->style, BorderStyle::Single);
       }},
      {"newTableStyle", nullptr, "form/0/borderWidth", 2.25,
       [](const Session& s) {
         const Style* made = s.document().styles->find("Table Style 1");
         ASSERT_TRUE(made);
         const auto form = table_style_form(*s.document().styles, made->id);
         ASSERT_TRUE(form[0].borders[0]);
         EXPECT_FLOAT_EQ(form[0].borders[0]->width, 2.25);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::string(c.key));
    fresh("Ciao mondo");
    if (c.setup) c.setup(session());
    ASSERT_TRUE(open(c.name));
    const std::string opened = editor->dialog->name();
    const JsonValue before = form_snapshot(session());
    ASSERT_TRUE(set(c.key, c.value));
    auto answer = confirm_dialog(*editor);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_FALSE(editor->dialog && editor->dialog->name() == opened);
    EXPECT_NE(form_snapshot(session()), before);
    c.check(session());
  }
}

// The font dialog's character properties: kerning by its mode, the size
// and colour only when they read as such.
TEST(FontDialogProps, FollowTheDialogsValues) {
  struct Case {
    JsonValue values;
    std::string_view key;
    JsonValue want;  // null: the key is left out
  };
  const Case cases[] = {
      {{{"kernMode", 0}, {"kernThreshold", 12}}, "kern", 0},
      {{{"kernMode", 1}, {"kernThreshold", 24}}, "kern", 24.0},
      {{{"kernMode", 1}, {"kernThreshold", 2000}}, "kern", 1638.0},
      {{{"kernMode", 2}, {"kernThreshold", 24}}, "kern", nullptr},
      {{{"color", "#1F4E79"}}, "color", {{"Rgb", {31, 78, 121}}}},
      {{{"color", "AUTO"}}, "color", "Auto"},
      {{{"color", "red"}}, "color", nullptr},
      {{{"size", " 10.5 "}}, "size", 10.5},
      {{{"size", "dieci"}}, "size", nullptr},
      {{{"font", "  "}}, "font", nullptr},
      {{{"eastAsianFont", " SimSun "}}, "fontEa", "SimSun"},
      {{{"superscript", true}, {"subscript", true}}, "vertAlign", "superscript"},
      {{{"underline", false}}, "underline", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values.dump());
    const JsonValue props = font_dialog_props(c.values);
    if (c.want.is_null()) EXPECT_FALSE(props.contains(std::string(c.key)));
    else EXPECT_EQ(props.value(std::string(c.key), JsonValue()), c.want);
  }
}

// The font dialog opens on the selection's formatting and OK sends only
// what the user changed; with nothing changed it runs nothing.
TEST_F(FormFixture, TheFontDialogSendsWhatChanged) {
  fresh("Ciao \u4E16\u754C");
  ASSERT_TRUE(session().execute("select.all", JsonValue::object()));
  ASSERT_TRUE(session().execute("format.size", JsonValue{{"size", 10.5}}));
  ASSERT_TRUE(open("font"));
  const JsonValue& st = editor->dialog->state;
  EXPECT_EQ(st["size"], "10.5");
  EXPECT_EQ(st["showEastAsian"], true);  // the text holds CJK ideographs
  EXPECT_EQ(st["kernMode"], 1);  // Normal kerns from 1 point
  EXPECT_EQ(st["kernThreshold"], 1.0);
  auto calls = form_dialog_calls(*editor->dialog, *editor);
  ASSERT_TRUE(calls && *calls);
  EXPECT_TRUE((*calls)->empty());
  ASSERT_TRUE(set("italic", true));
  ASSERT_TRUE(set("color", ""));  // Automatic, as it already is
  calls = form_dialog_calls(*editor->dialog, *editor);
  ASSERT_TRUE(calls && *calls);
  ASSERT_EQ((*calls)->size(), 1u);
  EXPECT_EQ((**calls)[0].command, "format.set");
  EXPECT_EQ((**calls)[0].args, (JsonValue{{"props", {{"italic", true}}}}));
}

// The Italian interface writes the size with the decimal comma and reads it
// back with either mark; a size typed that way is set, not dropped.
TEST_F(FormFixture, TheFontDialogsSizeSpeaksTheInterfacesDecimalMark) {
  fresh("Ciao");
  ASSERT_TRUE(session().execute("select.all", JsonValue::object()));
  ASSERT_TRUE(session().execute("format.size", JsonValue{{"size", 10.5}}));
  set_current_language(italian());
  ASSERT_TRUE(open("font"));
  EXPECT_EQ(editor->dialog->state["size"], "10,5");
  auto calls = form_dialog_calls(*editor->dialog, *editor);
  ASSERT_TRUE(calls && *calls);
  EXPECT_TRUE((*calls)->empty());  // nothing changed: the comma reads as the size it shows
  for (const char* typed : {"12,5", " 12.5 "}) {
    SCOPED_TRACE(typed);
    ASSERT_TRUE(set("size", typed));
    calls = form_dialog_calls(*editor->dialog, *editor);
    ASSERT_TRUE(calls && *calls);
    ASSERT_EQ((*calls)->size(), 1u);
    EXPECT_EQ((**calls)[0].args, (JsonValue{{"props", {{"size", 12.5}}}}));
  }
  const JsonValue italian_props = font_dialog_props(JsonValue{{"size", "1,5,5"}});
  set_current_language(english());
  EXPECT_FALSE(italian_props.contains("size"));
  // The English interface reads the point alone.
  EXPECT_FALSE(font_dialog_props(JsonValue{{"size", "12,5"}}).contains("size"));
  EXPECT_EQ(font_dialog_props(JsonValue{{"size", "12.5"}})["size"], 12.5);
}

// Caption Numbering and New Label hand their values back to the caption
// dialog, whose OK inserts the caption numbered and labelled as chosen.
// The Language and Link dialogs speak the interface's language: no field is
// shown under its state key ("Lang", "No Proof", "Second").
TEST_F(FormFixture, LanguageAndLinkDialogsShowTheirOwnLabels) {
  set_current_language(italian());
  ASSERT_TRUE(open("language"));
  d.frame();
  for (std::string_view raw : {"Lang", "Detect", "No Proof", "Rileva", "Lingua:"}) EXPECT_FALSE(d.shows(raw)) << raw;
  EXPECT_TRUE(d.shows("Contrassegna il testo selezionato come"));
  EXPECT_TRUE(d.shows("Rileva automaticamente la lingua"));
  ASSERT_TRUE(d.shows("Non controllare ortografia e grammatica"));
  click_text("Non controllare ortografia e grammatica");
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->state["noProof"], true);
  ASSERT_TRUE(open("link"));
  d.frame();
  set_current_language(english());
  EXPECT_FALSE(d.shows("Second"));
  EXPECT_FALSE(editor->dialog->state.contains("second"));
}

// Columns, Watermark and Table of Contents from the ribbon (no arguments)
// open their dialogs instead of acting; what they then insert is in the
// interface's language.
TEST_F(FormFixture, RibbonCommandsThatAskFirstOpenTheirDialogs) {
  fresh("Capitolo uno");
  ASSERT_TRUE(session().execute("para.style", JsonValue{{"style", "Heading1"}}));
  const std::string before = session().document().story_text(StoryRef::body());
  set_current_language(italian());
  struct Case {
    std::string_view command, dialog;
  };
  for (const Case c : {Case{"layout.columns", "columns"}, Case{"design.watermark", "watermark"},
                       Case{"references.toc", "toc"}}) {
    SCOPED_TRACE(c.command);
    editor->dialog.reset();
    auto answer = editor->run_command(c.command, JsonValue::object());
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (JsonValue{{"pending", std::string(c.dialog)}}));
    ASSERT_TRUE(editor->dialog);
    EXPECT_EQ(editor->dialog->name(), c.dialog);
    EXPECT_EQ(session().document().story_text(StoryRef::body()), before) << "nothing changes before OK";
  }
  ASSERT_TRUE(open("watermark"));
  EXPECT_EQ(editor->dialog->state["text"], "BOZZA");
  ASSERT_TRUE(open("toc"));
  auto done = confirm_dialog(*editor);
  set_current_language(english());
  ASSERT_TRUE(done) << done.error();
  const std::string body = session().document().story_text(StoryRef::body());
  EXPECT_NE(body.find("Sommario"), std::string::npos) << body;
  EXPECT_EQ(body.find("Contents"), std::string::npos) << body;
}

// The watermark dialog's layout choice reaches the watermark: its setting
// was sent under a key the command does not read, so every watermark came
// out diagonal.
TEST_F(FormFixture, TheWatermarksLayoutChoiceReachesTheWatermark) {
  for (const bool diagonal : {false, true}) {
    SCOPED_TRACE(diagonal);
    fresh("Testo");
    ASSERT_TRUE(open("watermark"));
    EXPECT_EQ(editor->dialog->state["diagonal"], true) << "it opens across the page";
    editor->dialog->state["text"] = "RISERVATO";
    editor->dialog->state["diagonal"] = diagonal;
    auto done = confirm_dialog(*editor);
    ASSERT_TRUE(done) << done.error();
    const auto& mark = session().document().settings.watermark;
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->text, "RISERVATO");
    EXPECT_EQ(mark->diagonal, diagonal);
  }
}

// Dates the ribbon and the Field dialog insert follow the document's language.
TEST_F(FormFixture, DatesFollowTheDocumentsLanguage) {
  struct Case {
    std::string_view lang, date, time;
  };
  for (const Case c : {Case{"it-IT", "dd/MM/yyyy", "HH:mm"}, Case{"en-US", "M/d/yyyy", "h:mm am/pm"},
                       Case{"en-GB", "dd/MM/yyyy", "HH:mm"}, Case{"de-DE", "dd.MM.yyyy", "HH:mm"},
                       Case{"it", "dd/MM/yyyy", "HH:mm"}, Case{"xx-YY", "M/d/yyyy", "h:mm am/pm"}}) {
    SCOPED_TRACE(c.lang);
    EXPECT_EQ(short_date_pattern(c.lang), c.date);
    EXPECT_EQ(short_time_pattern(c.lang), c.time);
  }
  fresh("");
  ASSERT_TRUE(session().execute("review.language", JsonValue{{"lang", "it-IT"}, {"default", true}}));
  ASSERT_EQ(session().default_language(), "it-IT");
  // The ribbon's Date and Time offers its formats, the language's short
  // date first (issue 138: it inserted the date at once).
  ASSERT_TRUE(editor->run_command("insert.dateTime", JsonValue::object()));
  ASSERT_TRUE(editor->dialog && editor->dialog->kind == "dateTime");
  EXPECT_EQ(editor->dialog->state["format"], "dd/MM/yyyy");
  ASSERT_GE(editor->dialog->state["formats"].size(), 5u);
  EXPECT_EQ(editor->dialog->state["examples"].size(), editor->dialog->state["formats"].size());
  for (const auto& f : editor->dialog->state["formats"])
    EXPECT_EQ(f.get<std::string>().find("MMMM"), std::string::npos) << "no English month names in Italian";
  EXPECT_EQ(session().document().story_text(StoryRef::body()), "") << "nothing before OK";
  ASSERT_TRUE(confirm_dialog(*editor));
  const std::string text = session().document().story_text(StoryRef::body());
  ASSERT_GE(text.size(), 10u) << text;
  EXPECT_EQ(text[2], '/') << text;  // dd/MM/yyyy: two-digit day and month
  EXPECT_EQ(text[5], '/') << text;
  ASSERT_TRUE(open("field"));
  EXPECT_EQ(editor->dialog->state["dateFormat"], "dd/MM/yyyy");
  EXPECT_EQ(editor->dialog->state["code"], "DATE \\@ \"dd/MM/yyyy\" \\* MERGEFORMAT");
  ASSERT_TRUE(set("name", "TIME"));
  EXPECT_EQ(editor->dialog->state["dateFormat"], "HH:mm");
}

TEST_F(FormFixture, CaptionNumberingAndNewLabelReturnToTheCaption) {
  ASSERT_TRUE(open("captionNumbering"));
  EXPECT_EQ(dialog_controls(*editor->dialog, *editor).size(), 2u);  // no chapter controls yet
  ASSERT_TRUE(set("format", "ROMAN"));
  ASSERT_TRUE(set("includeChapter", true));
  EXPECT_EQ(dialog_controls(*editor->dialog, *editor).size(), 4u);
  ASSERT_TRUE(set("includeChapter", false));
  auto answer = confirm_dialog(*editor);
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->name(), "caption");
  EXPECT_EQ(editor->dialog->state["format"], "ROMAN");

  ASSERT_TRUE(open("newLabel"));
  ASSERT_TRUE(set("newLabel", "  Grafico "));
  answer = confirm_dialog(*editor);
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->name(), "caption");
  EXPECT_EQ(editor->dialog->state["label"], "Grafico");
  EXPECT_EQ(editor->caption_labels, std::vector<std::string>{"Grafico"});
  answer = confirm_dialog(*editor);  // the caption dialog's own OK
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_FALSE(editor->dialog);
  EXPECT_NE(session().document().story_text(StoryRef::body()).find("Grafico"), std::string::npos);
  // Opened again, the label is listed once.
  ASSERT_TRUE(open("newLabel"));
  const JsonValue& labels = editor->dialog->state["labels"];
  EXPECT_EQ(std::count(labels.begin(), labels.end(), JsonValue("Grafico")), 1);
}

// Manual hyphenation: OK puts an optional hyphen at the chosen point (the
// one proposed, or another picked in the list) and moves on to the next
// word; "do not hyphenate" moves on and changes nothing.
TEST_F(FormFixture, ManualHyphenationHyphenatesOrSkipsAndMovesOn) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "a hyphenation representation ";
  enum class Choice { skip, proposed, picked };
  for (Choice how : {Choice::skip, Choice::proposed, Choice::picked}) {
    const bool skip = how == Choice::skip;
    SCOPED_TRACE(skip ? "skip" : how == Choice::proposed ? "proposed" : "picked");
    fresh(text);
    ASSERT_TRUE(open("manualHyphenation"));
    const JsonValue first = editor->dialog->state;
    ASSERT_EQ(first["done"], false);
    const std::string word = first["word"].get<std::string>();
    const auto controls = dialog_controls(*editor->dialog, *editor);
    ASSERT_EQ(controls.size(), 1u);
    ASSERT_EQ(controls[0].choices.size(), first["points"].size() + 1);
    const std::string shown = controls[0].choices.back().second;
    EXPECT_EQ(shown.size(), word.size() + 1);
    EXPECT_NE(shown.find('-'), std::string::npos);
    if (skip) ASSERT_TRUE(set("suggestion", "0"));
    if (how == Choice::picked) {
      // Another break point than the one proposed, chosen as the list sets it.
      ASSERT_GE(first["points"].size(), 2u);
      const JsonValue other = first["points"][0] == first["suggestion"] ? first["points"][1] : first["points"][0];
      ASSERT_TRUE(set("suggestion", controls[0].choices[1 + (other == first["points"][0] ? 0 : 1)].first));
      ASSERT_EQ(editor->dialog->state["suggestion"], other);
    }
    const std::uint64_t at = editor->dialog->state["suggestion"].get<std::uint64_t>();
    auto answer = confirm_dialog(*editor);
    ASSERT_TRUE(answer) << answer.error();
    const std::string body = session().document().story_text(StoryRef::body());
    if (skip) {
      EXPECT_EQ(body.find("\u00AD"), std::string::npos);
    } else {
      const std::size_t off = first["pos"]["off"].get<std::size_t>();
      EXPECT_EQ(body.substr(off, at), word.substr(0, at));
      EXPECT_EQ(body.substr(off + at, 2), "\u00AD");
    }
    // The next word is proposed, or the walk ended.
    if (editor->dialog) {
      EXPECT_EQ(editor->dialog->name(), "manualHyphenation");
      EXPECT_NE(editor->dialog->state["pos"], first["pos"]);
    }
  }
}

// Match Fields and Check for Errors show what the mail merge found, opened
// by name or after their commands ran; OK only closes them.
TEST_F(FormFixture, TheMailMergeResultDialogsShowWhatWasFound) {
  ASSERT_TRUE(session().execute(
      "mailings.recipients", JsonValue{{"rows", JsonValue::array()}, {"fields", {"First Name", "Citt\u00E0", "City"}}}));
  ASSERT_TRUE(session().execute("mailings.insertField", JsonValue{{"field", "Cognome"}}));
  struct Case {
    std::string_view how, command, dialog, key;
    JsonValue want;
  };
  const Case cases[] = {
      {"name", "", "matchFields", "address/firstName", "First Name"},
      {"command", "mailings.matchFields", "matchFields", "address/city", "City"},
      {"name", "", "checkErrors", "unknownList", "Cognome"},
      {"command", "mailings.checkErrors", "checkErrors", "records", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + " by " + std::string(c.how));
    editor->dialog.reset();
    if (c.command.empty()) ASSERT_TRUE(open(c.dialog));
    else ASSERT_TRUE(editor->run_command(c.command, JsonValue::object()));
    ASSERT_TRUE(editor->dialog);
    EXPECT_EQ(editor->dialog->name(), c.dialog);
    EXPECT_EQ(state_value(editor->dialog->state, c.key), c.want);
    bool shown = false;
    for (const DialogControl& ctl : dialog_controls(*editor->dialog, *editor)) shown = shown || ctl.key == c.key;
    EXPECT_TRUE(shown);
    const auto change = session().change_counter();
    ASSERT_TRUE(confirm_dialog(*editor));
    EXPECT_FALSE(editor->dialog);
    EXPECT_EQ(session().change_counter(), change);
  }
  EXPECT_FALSE(mail_merge_result_dialog("mailings.preview", JsonValue::object()));
}

// The commands OK sends carry only what changed, in points.
TEST_F(FormFixture, OkSendsOnlyTheChangedValues) {
  ASSERT_TRUE(open("paragraph"));
  ASSERT_TRUE(set("firstLine", 0.5));
  auto calls = form_dialog_calls(*editor->dialog, *editor);
  ASSERT_TRUE(calls && *calls);
  ASSERT_EQ((*calls)->size(), 1u);
  EXPECT_EQ((**calls)[0].command, "para.set");
  EXPECT_EQ((**calls)[0].args, (JsonValue{{"props", {{"indentFirst", 36.0}}}}));
  // Unchanged, OK runs nothing and closes.
  fresh("Ciao mondo");
  ASSERT_TRUE(open("tableProperties") == false);  // outside a table: none
  ASSERT_TRUE(open("pageSetup"));
  const auto change = session().change_counter();
  ASSERT_TRUE(confirm_dialog(*editor));
  EXPECT_FALSE(editor->dialog);
  EXPECT_EQ(session().change_counter(), change);
}

// A refusal keeps the dialog open with what the user typed and shows the
// command's message in it, through each family's confirmation and the
// plain one.
TEST_F(FormFixture, ARefusedCommandKeepsTheDialogWithItsValues) {
  struct Case {
    std::string_view name, key;
    JsonValue value;
  };
  const Case cases[] = {
      {"pageSetup", "marginLeft", 8.0},     // margins leave no room for text
      {"bookmark", "name", "1 bad name"},   // not a bookmark name
      {"field", "code", ""},                // no field code
      {"renameDocument", "name", ""},       // the plain form: an empty name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    fresh("Ciao mondo");
    ASSERT_TRUE(open(c.name));
    if (is_form_dialog(c.name)) ASSERT_TRUE(set(c.key, c.value));
    else editor->dialog->state[std::string(c.key)] = c.value;
    const JsonValue before = form_snapshot(session());
    d.frame();
    click_text("OK");
    ASSERT_TRUE(editor->dialog) << "closed";
    EXPECT_EQ(editor->dialog->name(), c.name);
    EXPECT_EQ(state_value(editor->dialog->state, c.key), c.value);
    const std::string error = editor->dialog->state.value("error", std::string());
    EXPECT_FALSE(error.empty());
    d.frame();
    EXPECT_TRUE(d.shows(error)) << error;
    EXPECT_EQ(form_snapshot(session()), before);
  }
}

// The dialogs that offer a choice (issue 138): Symbol waits for one before
// its OK can be pressed (it answered "bad parameters: char: 1–64
// characters"); Caption shows the caption as it will read ("Figura 1",
// then "Figura 2"); Language lists languages by their names; Date and Time
// shows each format as today's date in it.
TEST_F(FormFixture, DialogsThatChooseOfferTheirChoices) {
  set_current_language(italian());
  // Symbol, nothing used before: OK is greyed and does nothing.
  ASSERT_TRUE(open("symbol"));
  ASSERT_TRUE(set("symbolFont", "Symbol"));
  const JsonValue before = form_snapshot(session());
  d.frame();
  click_text("OK");
  ASSERT_TRUE(editor->dialog) << "OK waits for a symbol";
  EXPECT_EQ(editor->dialog->state.value("error", std::string()), "");
  EXPECT_EQ(form_snapshot(session()), before);
  // Enter cannot confirm it either, and a confirmation by other means says
  // what is missing in the interface's words.
  auto refused = confirm_dialog(*editor);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Scegli prima un simbolo.");
  ASSERT_TRUE(set("code", "00A9"));
  d.frame();
  click_text("OK");
  EXPECT_FALSE(editor->dialog);
  EXPECT_NE(session().document().story_text(StoryRef::body()).find("\u00A9"), std::string::npos);

  // Caption: the label and its next number, as the caption will read.
  make("Ciao mondo", "it");
  ASSERT_TRUE(open("caption"));
  EXPECT_EQ(editor->dialog->state["shown"], "Figura 1");
  d.frame();
  EXPECT_TRUE(d.shows("Figura 1"));
  ASSERT_TRUE(set("text", "Un gatto"));
  EXPECT_EQ(editor->dialog->state["shown"], "Figura 1: Un gatto");
  ASSERT_TRUE(set("format", "ROMAN"));
  EXPECT_EQ(editor->dialog->state["shown"], "Figura I: Un gatto");
  ASSERT_TRUE(set("format", "ARABIC"));
  ASSERT_TRUE(confirm_dialog(*editor));
  ASSERT_TRUE(open("caption"));
  EXPECT_EQ(editor->dialog->state["shown"], "Figura 2") << "one caption of the label before";
  editor->dialog.reset();

  // Language: the names, the tag kept in the state.
  ASSERT_TRUE(open("language"));
  d.frame();
  EXPECT_FALSE(d.shows("en-US"));
  ASSERT_TRUE(d.shows("Inglese (Stati Uniti)"));
  click_text("Inglese (Stati Uniti)");
  d.frame();
  click_text("Italiano (Italia)");
  EXPECT_EQ(editor->dialog->state["lang"], "it-IT");
  editor->dialog.reset();

  // Date and Time: today's date in each format.
  ASSERT_TRUE(editor->run_command("insert.dateTime", JsonValue::object()));
  ASSERT_TRUE(editor->dialog);
  d.frame();
  const JsonValue examples = editor->dialog->state["examples"];
  ASSERT_GE(examples.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(d.shows(examples[i].get<std::string>())) << examples[i];
  const JsonValue formats = editor->dialog->state["formats"];
  EXPECT_NE(std::find(formats.begin(), formats.end(), JsonValue("h:mm:ss am/pm")), formats.end()) << formats;
  EXPECT_TRUE(d.shows("Aggiorna automaticamente"));
  set_current_language(english());
}

// A number typed outside its range, or as no number, is refused before
// anything runs.
TEST_F(FormFixture, ANumberOutOfRangeRunsNothing) {
  for (JsonValue v : {JsonValue(2000.0), JsonValue("due")}) {
    fresh("Ciao mondo");
    ASSERT_TRUE(open("paragraph"));
    editor->dialog->state["spaceBefore"] = v;
    const JsonValue before = form_snapshot(session());
    EXPECT_FALSE(confirm_dialog(*editor));
    ASSERT_TRUE(editor->dialog);
    EXPECT_NE(editor->dialog->state.value("error", std::string()).find("must be a number from"), std::string::npos);
    EXPECT_EQ(form_snapshot(session()), before);
  }
}

// Cancel and Escape change nothing, whatever was edited.
TEST_F(FormFixture, CancelAndEscapeChangeNothing) {
  for (std::string_view name : {"paragraph", "borders", "defineList", "customizeKeyboard", "pageSetup", "tabs"}) {
    for (bool escape : {false, true}) {
      SCOPED_TRACE(std::string(name));
      fresh("Ciao mondo");
      ASSERT_TRUE(open(name));
      const JsonValue before = form_snapshot(session());
      const auto controls = dialog_controls(*editor->dialog, *editor);
      for (const DialogControl& c : controls)
        if (c.kind == ControlKind::check) {
          (void)set(c.key, !state_value(editor->dialog->state, c.key).get<bool>());
          break;
        }
      d.frame();
      if (escape) {
        d.input.escape = true;
        d.frame();
      } else {
        click_text("Cancel");
      }
      EXPECT_FALSE(editor->dialog);
      EXPECT_EQ(form_snapshot(session()), before);
    }
  }
}

// A command that opened its dialog for lack of arguments gets them from OK
// and does not open the dialog again.
TEST_F(FormFixture, ADialogACommandOpenedDoesNotReopenOnOk) {
  struct Case {
    std::string_view command, key;
    JsonValue value;
  };
  const Case cases[] = {{"insert.bookmark", "name", "Segno"},
                        {"insert.symbol", "code", "2014"},
                        {"insert.field", "name", "DATE"},
                        {"para.tabs", "defaultTab", 0.75},
                        {"review.trackingOptions", "deleteMark", "hidden"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command));
    fresh("Ciao mondo");
    auto pending = editor->run_command(c.command, JsonValue::object());
    ASSERT_TRUE(pending);
    ASSERT_TRUE(editor->dialog);
    const std::string name = editor->dialog->name();
    ASSERT_TRUE(set(c.key, c.value));
    auto answer = confirm_dialog(*editor);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_FALSE(answer->contains("pending"));
    EXPECT_FALSE(editor->dialog && editor->dialog->name() == name);
  }
  // A plain dialog whose OK still lacks a value stays open and says so.
  fresh("Ciao mondo");
  ASSERT_TRUE(editor->run_command("insert.chart", JsonValue::object()));
  if (editor->dialog) {
    editor->dialog->state = JsonValue::object();
    EXPECT_FALSE(confirm_dialog(*editor));
    ASSERT_TRUE(editor->dialog);
    EXPECT_FALSE(editor->dialog->state.value("error", std::string()).empty());
  }
}

// The states open as the editor's state says.
TEST_F(FormFixture, StatesOpenFromTheDocument) {
  // The bookmark that holds the caret is preselected; names with "_" never.
  session().set_selection(Selection{Pos::body_start_of_block(0, 0), Pos::body_start_of_block(0, 10)});
  ASSERT_TRUE(session().execute("insert.bookmark", JsonValue{{"name", "Tutto"}}));
  session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 3)));
  EXPECT_EQ(caret_bookmark_name(session()), "Tutto");
  ASSERT_TRUE(open("bookmark"));
  EXPECT_EQ(editor->dialog->state["name"], "Tutto");
  // A table at 50 % of a 468 pt text width: 234 pt, 3.25 in.
  fresh("");
  ASSERT_TRUE(session().execute("insert.table", JsonValue{{"rows", 1}, {"cols", 2}}));
  ASSERT_TRUE(session().execute("table.properties", JsonValue{{"widthPct", 50}}));
  ASSERT_TRUE(open("tableProperties"));
  const SectionProps sp = session().caret_section_props();
  EXPECT_NEAR(editor->dialog->state["width"].get<double>(), (sp.page_w - sp.margin_left - sp.margin_right - sp.gutter) / 2 / 72,
              1e-3);
  EXPECT_TRUE(editor->dialog->state["widthSet"].get<bool>());
  // Cell margins show in the unit, at most 144 pt (2 in).
  ASSERT_TRUE(session().execute("table.cellMargins", JsonValue{{"top", 200}}));
  ASSERT_TRUE(open("tableCellMargins"));
  EXPECT_NEAR(editor->dialog->state["top"].get<double>(), 2.0, 1e-3);
  EXPECT_NEAR(editor->dialog->state["left"].get<double>(), 5.4 / 72, 1e-3);
  // Exact line spacing opens as a multiple of 1; three paragraphs with one
  // different space after leave it mixed.
  fresh("uno");
  ASSERT_TRUE(session().execute("para.lineSpacing", JsonValue{{"exactly", 14}}));
  ASSERT_TRUE(open("paragraph"));
  EXPECT_EQ(editor->dialog->state["lineMultiple"], 1.0);
  fresh("uno");
  for (const char* more : {"due", "tre"}) {
    ASSERT_TRUE(session().execute("text.newParagraph", JsonValue::object()));
    ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", more}}));
  }
  session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(1, 0)));
  ASSERT_TRUE(session().execute("para.spacing", JsonValue{{"after", 30}}));
  session().set_selection(Selection{Pos::body_start_of_block(0, 0), Pos::body_start_of_block(2, 3)});
  ASSERT_TRUE(open("paragraph"));
  const JsonValue& mixed = editor->dialog->state["initialMixed"];
  EXPECT_EQ(mixed, JsonValue::array({"spaceAfter"}));
  EXPECT_FALSE(editor->dialog->state["initialCommon"].contains("spaceAfter"));
  EXPECT_TRUE(editor->dialog->state["initialCommon"].contains("spaceBefore"));
  // A right-aligned right-to-left paragraph names the left side.
  fresh("riga");
  ASSERT_TRUE(session().execute("para.rtl", JsonValue{{"value", true}}));
  ASSERT_TRUE(session().execute("para.set", JsonValue{{"props", {{"align", "right"}}}}));
  ASSERT_TRUE(open("paragraph"));
  EXPECT_EQ(editor->dialog->state["align"], "left");
}

// Picking another field name resets its options and rebuilds the code;
// the category lists its fields.
TEST_F(FormFixture, TheFieldDialogBuildsItsCode) {
  ASSERT_TRUE(open("field"));
  EXPECT_EQ(editor->dialog->state["code"], "DATE \\@ \"M/d/yyyy\" \\* MERGEFORMAT");
  // Every field of the dialog under its name, the names of its category beside them.
  std::vector<std::string> keys;
  for (const auto& [key, value] : editor->dialog->state.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"argument", "bookmarks", "category", "code", "dateFormat", "lang", "mergeFields",
                                            "name", "names", "numberFormat", "preserveFormatting", "styles",
                                            "switches"}));
  EXPECT_TRUE(editor->dialog->state["preserveFormatting"].get<bool>());
  EXPECT_EQ(editor->dialog->state["bookmarks"], JsonValue::array());
  ASSERT_TRUE(set("category", "Numbering"));
  EXPECT_EQ(editor->dialog->state["names"], JsonValue::array({"PAGE", "SECTION", "SECTIONPAGES", "SEQ"}));
  EXPECT_EQ(editor->dialog->state["name"], "PAGE");
  ASSERT_TRUE(set("numberFormat", "ROMAN"));
  EXPECT_EQ(editor->dialog->state["code"], "PAGE \\* ROMAN \\* MERGEFORMAT");
  ASSERT_TRUE(set("preserveFormatting", false));
  EXPECT_EQ(editor->dialog->state["code"], "PAGE \\* ROMAN");
  auto calls = form_dialog_calls(*editor->dialog, *editor);
  ASSERT_TRUE(calls && *calls);
  EXPECT_EQ((**calls)[0].args, (JsonValue{{"instr", "PAGE \\* ROMAN"}}));
}

// The customise keyboard dialog lists a tab's commands by label and shows
// the keys of the chosen one.
TEST_F(FormFixture, TheKeyboardDialogFollowsItsCategory) {
  ASSERT_TRUE(open("customizeKeyboard"));
  JsonValue& st = editor->dialog->state;
  EXPECT_EQ(st["category"], st["categories"][0]);
  ASSERT_TRUE(set("category", "Home"));
  ASSERT_FALSE(st["commands"].empty());
  EXPECT_EQ(st["command"], st["commands"][0]);
  for (std::size_t i = 1; i < st["commandLabels"].size(); ++i) {
    std::string a = st["commandLabels"][i - 1].get<std::string>(), b = st["commandLabels"][i].get<std::string>();
    for (char& ch : a) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    for (char& ch : b) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_LE(a, b);
  }
  ASSERT_TRUE(set("command", "format.bold"));
  EXPECT_NE(st["currentKeys"].get<std::string>().find("Ctrl+B"), std::string::npos);  // the primary modifier by its key's name
  EXPECT_EQ(st["currentKeys"].get<std::string>().find("Mod"), std::string::npos);
  // A chord typed with Ctrl is the one the Ctrl key makes.
  ASSERT_TRUE(set("newKey", " ctrl+Alt+J "));
  ASSERT_TRUE(confirm_dialog(*editor));
  const CommandSpec* bound = session().keyboard().command_for_key(*session().commands(), "Mod+Alt+J");
  ASSERT_TRUE(bound);
  EXPECT_EQ(bound->name, "format.bold");
}

// Frames: the tabbed dialogs show their pages and the controls of the
// chosen one; a click on a tab turns the page; a drop-down opens and picks.
TEST_F(FormFixture, TabbedDialogsDrawTheirPages) {
  struct Case {
    std::string_view name, first_page, on_first, second_page, on_second;
  };
  const Case cases[] = {
      {"paragraph", "Indents and Spacing", "First line", "Line and Page Breaks", "Keep with next"},
      {"borders", "Borders", "Between", "Shading", "Fill"},
      {"customizeRibbon", "Customize Ribbon", "Main Tabs", "Quick Access Toolbar", "Choose commands from"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    fresh("Ciao mondo");
    ASSERT_TRUE(open(c.name));
    d.frame();
    EXPECT_TRUE(d.shows(c.first_page));
    EXPECT_TRUE(d.shows(c.second_page));
    EXPECT_TRUE(d.shows(c.on_first));
    EXPECT_FALSE(d.shows(c.on_second));
    click_text(c.second_page);
    d.frame();
    EXPECT_TRUE(d.shows(c.on_second));
    EXPECT_FALSE(d.shows(c.on_first));
  }
}

TEST_F(FormFixture, ParagraphFrameEditsAndConfirms) {
  ASSERT_TRUE(open("paragraph"));
  d.frame();
  EXPECT_TRUE(d.shows("Preview"));
  // The alignment drop-down opens and picks.
  click_text("Left");
  d.frame();
  ASSERT_TRUE(d.shows("Centered"));
  click_text("Centered");
  EXPECT_EQ(editor->dialog->state["align"], "center");
  // The spinner steps the number.
  const auto plus = [&] {
    std::vector<ImVec2> at;
    for (const auto& call : d.painter.calls)
      if (call.kind == "text" && call.text == "+") at.push_back(call.rect.min);
    return at;
  };
  d.frame();
  ASSERT_GE(plus().size(), 1u);
  d.click({plus()[0].x + 2, plus()[0].y + 2});  // Left + 0.1
  EXPECT_NEAR(editor->dialog->state["left"].get<double>(), 0.1, 1e-9);
  click_text("OK");
  EXPECT_FALSE(editor->dialog);
  const auto r = session().document().styles->resolved_para_props_wrapper(*session().document().paragraph_at(session().selection().focus)->props);
  EXPECT_EQ(r.align, Align::Center);
  EXPECT_NEAR(r.indent_left, 7.2, 1e-3);
}

TEST_F(FormFixture, DefineListFrameShowsTheChosenLevel) {
  ASSERT_TRUE(open("defineList"));
  d.frame();
  EXPECT_TRUE(d.shows("Number style"));
  EXPECT_TRUE(d.shows("Preview"));
  ASSERT_TRUE(set("level", "2"));
  EXPECT_EQ(editor->dialog->state["level"], 2);
  const auto controls = dialog_controls(*editor->dialog, *editor);
  EXPECT_EQ(controls[1].key, "levels/2/format");
  ASSERT_TRUE(set("levels/2/text", "(%3)"));
  auto calls = form_dialog_calls(*editor->dialog, *editor);
  ASSERT_TRUE(calls && *calls);
  ASSERT_EQ((*calls)->size(), 1u);
  EXPECT_EQ((**calls)[0].args["levels"][2]["text"], "(%3)");
  EXPECT_EQ((**calls)[0].args["levels"].size(), 9u);
}

TEST_F(FormFixture, KeyboardFrameListsCommandsAndTakesAKey) {
  ASSERT_TRUE(open("customizeKeyboard"));
  d.frame();
  EXPECT_TRUE(d.shows("Categories"));
  EXPECT_TRUE(d.shows("Press new shortcut key"));
  // The first category's first command is shown by its label.
  const std::string label = editor->dialog->state["commandLabels"][0].get<std::string>();
  EXPECT_TRUE(d.shows(label));
}

// The tab stop list: Add, Remove and the selected row's fields.
TEST_F(FormFixture, TabStopsAreAnEditableList) {
  ASSERT_TRUE(open("tabs"));
  d.frame();
  click_text("New");
  ASSERT_EQ(editor->dialog->state["tabs"].size(), 1u);
  EXPECT_EQ(editor->dialog->state["selected"], 0);
  ASSERT_TRUE(set("tabs/0/pos", 2.0));
  ASSERT_TRUE(set("tabs/0/align", "right"));
  d.frame();
  click_text("New");
  ASSERT_EQ(editor->dialog->state["tabs"].size(), 2u);
  click_text("Delete");
  ASSERT_EQ(editor->dialog->state["tabs"].size(), 1u);
  click_text("OK");
  EXPECT_FALSE(editor->dialog);
  const auto r = session().document().styles->resolved_para_props_wrapper(*session().document().paragraph_at(session().selection().focus)->props);
  ASSERT_EQ(r.tabs.size(), 1u);
  EXPECT_FLOAT_EQ(r.tabs[0].pos, 144);
  EXPECT_EQ(r.tabs[0].align, TabAlign::Right);
}

// Every name opens (or is refused as its rules say), lists its controls
// and confirms without opening itself again.
TEST_F(FormFixture, EveryDialogNameOpensAndConfirmsWithoutReopening) {
  for (std::string_view name : dialog_names()) {
    SCOPED_TRACE(std::string(name));
    fresh("Ciao mondo");
    if (name == "tableProperties" || name == "tableCellMargins" || name == "tableFormula" || name == "tableSort" ||
        name == "splitCells") {
      ASSERT_TRUE(session().execute("insert.table", JsonValue{{"rows", 2}, {"cols", 2}}));
    }
    if (name == "controlProperties") {
      ASSERT_TRUE(session().execute("developer.richText", JsonValue::object()));
    }
    if (name == "pictureSize") {
      ASSERT_TRUE(session().execute("insert.shape", JsonValue{{"kind", "rectangle"}}));
    }
    if (name == "restrictEditing" || name == "modifyStyle" || name == "discardRecovery" || name == "saveChanges" ||
        name == "password" || name == "selectTable" || name == "changeChartType")
      continue;  // opened by their own roads
    if (name == "chartData") {
      ASSERT_TRUE(session().execute("insert.chart", JsonValue{{"type", "pie"}}));
    }
    editor->dialog = open_dialog(name, *editor);
    if (!editor->dialog) {
      // The builders that find nothing to work on open nothing.
      EXPECT_TRUE(name == "editFieldCode" || name == "manualHyphenation" ||
                  name == "modifyTableStyle" || name == "dropCap")
          << "did not open";
      continue;
    }
    const std::string opened = editor->dialog->name();
    // Cross-reference and Mark Entry stay open to insert another.
    const bool stays = opened == "crossReference" || opened == "markEntry";
    if (is_form_dialog(opened)) {
      EXPECT_FALSE(dialog_controls(*editor->dialog, *editor).empty());
    }
    d.frame();
    (void)confirm_dialog(*editor);
    EXPECT_FALSE(!stays && editor->dialog && editor->dialog->name() == opened && !editor->dialog->state.contains("error"))
        << "reopened";
  }
}

// In the Italian interface the form dialogs speak Italian: pages, labels,
// choices and units, every label of every form dialog from the catalogue.
TEST_F(FormFixture, TheFormDialogsAreItalianInItalian) {
  make("Ciao mondo", "it");
  session().state().options.units = MeasureUnits::inches;
  ASSERT_TRUE(open("paragraph"));
  d.frame();
  EXPECT_TRUE(d.shows("Rientri e spaziatura"));
  EXPECT_TRUE(d.shows("Distribuzione testo"));
  EXPECT_TRUE(d.shows("Anteprima"));
  EXPECT_FALSE(d.shows("Indents and Spacing"));
  const Catalogue& it = italian().catalogue();
  for (std::string_view name : {"font", "captionNumbering", "newLabel", "tocOptions", "tocStyles", "newTableStyle", "manualHyphenation", "phonetic", "matchFields", "checkErrors", "paragraph", "pageSetup", "bookmark", "symbol", "field", "tabs", "borders", "defineList",
                                "columns", "dropCap", "trackChangesOptions", "customizeKeyboard", "customizeRibbon",
                                "about", "fieldCode", "insertMergeField", "findRecipient", "enclose", "commands",
                                "manageStyles", "recipientList", "wordCount", "caption", "crossReference", "markEntry",
                                "toc", "organizer", "autoCorrect", "customizeQuickAccess"}) {
    SCOPED_TRACE(std::string(name));
    ASSERT_TRUE(open(name));
    for (const DialogControl& c : dialog_controls(*editor->dialog, *editor)) {
      EXPECT_TRUE(it.plain.contains(c.label)) << c.label;
      if (!c.page.empty()) EXPECT_TRUE(it.plain.contains(c.page)) << c.page;
    }
  }
  // The lists of the customise and field dialogs: the field categories,
  // the tabs a command is chosen from, every tab's commands, the main
  // tabs and the quick access toolbar's commands.
  ASSERT_TRUE(open("field"));
  for (const DialogControl& c : dialog_controls(*editor->dialog, *editor))
    for (const auto& [value, label] : c.choices) EXPECT_TRUE(it.plain.contains(label)) << label;
  auto label_of = [&](std::string_view id) -> std::string {
    for (const auto& spec : session().commands()->commands())
      if (spec.name == id) return std::string(spec.label);
    return std::string(id);
  };
  for (std::string_view name : {"customizeKeyboard", "customizeRibbon", "customizeQuickAccess"}) {
    SCOPED_TRACE(std::string(name));
    ASSERT_TRUE(open(name));
    const JsonValue cats = editor->dialog->state["categories"], shown = editor->dialog->state["categoryLabels"];
    ASSERT_GT(cats.size(), 5u);
    ASSERT_EQ(shown.size(), cats.size());
    for (std::size_t i = 0; i < cats.size(); ++i) {
      const std::string cat = cats[i].get<std::string>();
      ASSERT_TRUE(it.plain.contains(cat)) << cat;
      EXPECT_EQ(shown[i], it.plain.find(cat)->second);
      ASSERT_TRUE(set("category", cat));
      for (const JsonValue& id : editor->dialog->state["commands"]) {
        const std::string label = label_of(id.get<std::string>());
        EXPECT_TRUE(it.plain.contains(label)) << cat << ": " << label;
      }
    }
    for (const JsonValue& t : editor->dialog->state["tabs"])
      EXPECT_EQ(t["label"], it.plain.contains(t["name"].get<std::string>()) ? JsonValue(it.plain.find(t["name"].get<std::string>())->second) : t["name"]);
    for (const JsonValue& q : editor->dialog->state["qat"]) {
      const std::string label = label_of(q["command"].get<std::string>());
      ASSERT_TRUE(it.plain.contains(label)) << label;
      EXPECT_EQ(q["label"], it.plain.find(label)->second);
    }
  }
  // The customise dialog as drawn: its tabs and its list's buttons.
  ASSERT_TRUE(open("customizeRibbon"));
  d.frame();
  for (std::string_view shown : {"Schede principali", "Inserisci", "Nuovo", "Elimina", "Su"})
    EXPECT_TRUE(d.shows(shown)) << shown;
  EXPECT_FALSE(d.shows("Insert"));
  EXPECT_FALSE(d.shows("Remove"));
  // Borders and shading: the Shadow setting reads Ombra (Ombreggiatura is
  // no setting of it), a single line Linea singola.
  ASSERT_TRUE(open("borders"));
  d.frame();
  EXPECT_EQ(tr("Shadow"), "Ombra");
  EXPECT_TRUE(d.shows("Linea singola"));
  EXPECT_FALSE(d.shows("Etichetta singola"));
  // The multilevel list's "(no style)".
  ASSERT_TRUE(open("defineList"));
  EXPECT_EQ(editor->dialog->state["styleNames"][0], "(nessuno stile)");
}

// The rule dialogs pick a merge field of the source and send it with the
// rule's keyword; SKIPIF has no texts to insert.
TEST_F(FormFixture, TheRuleDialogsSendTheirFieldAndKeyword) {
  ASSERT_TRUE(
      session().execute("mailings.recipients", JsonValue{{"rows", JsonValue::array()}, {"fields", {"Nome", "Citt\u00E0"}}}));
  struct Case {
    std::string_view name, keyword;
    bool texts;
  };
  for (const Case& c : {Case{"ruleIf", "IF", true}, Case{"ruleSkipIf", "SKIPIF", false}}) {
    SCOPED_TRACE(std::string(c.name));
    ASSERT_TRUE(open(c.name));
    EXPECT_EQ(editor->dialog->name(), c.name);
    EXPECT_EQ(editor->dialog->state["field"], "Nome");
    ASSERT_TRUE(set("field", "Citt\u00E0"));
    ASSERT_TRUE(set("value", "Roma"));
    if (c.texts) ASSERT_TRUE(set("then", "vicino"));
    auto calls = form_dialog_calls(*editor->dialog, *editor);
    ASSERT_TRUE(calls && *calls);
    JsonValue want{{"rule", c.keyword}, {"field", "Citt\u00E0"}, {"value", "Roma"}};
    if (c.texts) {
      want["then"] = "vicino";
      want["else"] = "";
    }
    EXPECT_EQ((**calls)[0].command, "mailings.rules");
    EXPECT_EQ((**calls)[0].args, want);
  }
}

// The recipient list without a source opens on the five default fields and
// one empty row, is edited row by row, and OK makes it the source; with a
// source it shows the source's rows and OK sends the edited ones.
TEST_F(FormFixture, TheRecipientListIsAnEditableTable) {
  ASSERT_TRUE(open("recipientList"));
  EXPECT_EQ(editor->dialog->name(), "recipientList");
  EXPECT_EQ(editor->dialog->state["fields"],
            JsonValue::array({"First Name", "Last Name", "Address", "City", "Postal Code"}));
  ASSERT_EQ(editor->dialog->state["rows"].size(), 1u);
  ASSERT_TRUE(set("rows/0/0", "Anna"));
  ASSERT_TRUE(set("rows/0/3", "Roma"));
  d.frame();
  click_text("New");
  ASSERT_EQ(editor->dialog->state["rows"].size(), 2u);
  ASSERT_TRUE(set("rows/1/0", "Bruno"));
  auto answer = confirm_dialog(*editor);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_FALSE(editor->dialog);
  ASSERT_EQ(session().merge().fields.size(), 5u);
  ASSERT_EQ(session().merge().all_records.size(), 2u);
  EXPECT_EQ(session().merge().all_records[0][3], "Roma");
  // Opened again, it shows the source and sends the edited rows.
  ASSERT_TRUE(open("recipientList"));
  EXPECT_EQ(editor->dialog->state["rows"][1]["0"], "Bruno");
  ASSERT_TRUE(set("rows/1/0", "Carla"));
  answer = confirm_dialog(*editor);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(session().merge().all_records[1][0], "Carla");
}

// Edit Field Code opens on the selection's first field and OK sets its
// code; without a field there is no dialog.
TEST_F(FormFixture, EditFieldCodeOpensOnTheSelectedField) {
  EXPECT_FALSE(open("editFieldCode"));
  ASSERT_TRUE(session().execute("insert.field", JsonValue{{"instr", "PAGE"}}));
  session().set_selection(Selection{Pos::body_start_of_block(0, 0),
                                    session().document().clamp_position(Pos::body_start_of_block(0, 64))});
  ASSERT_TRUE(open("editFieldCode"));
  EXPECT_EQ(editor->dialog->state["code"], "PAGE");
  editor->dialog->state["code"] = "NUMPAGES";
  auto answer = confirm_dialog(*editor);
  ASSERT_TRUE(answer) << answer.error();
  auto fields = session().execute("fields.selected", JsonValue::object());
  ASSERT_TRUE(fields && !fields->empty());
  EXPECT_EQ((*fields)[0]["instr"], "NUMPAGES");
}

// About shows the program, the people who worked on the document (author,
// last saver, comment and change authors, each once) and the document
// models, each name on its own page; OK changes nothing.
TEST_F(FormFixture, AboutShowsTheProgramThePeopleAndTheModels) {
  session().state().document.core.creator = "Carla";
  session().state().document.core.last_modified_by = " Carla ";
  ASSERT_TRUE(session().execute("select.all", JsonValue::object()));
  ASSERT_TRUE(session().execute("review.newComment", JsonValue{{"text", "nota"}}));
  struct Case {
    std::string_view name;
    int page;
    std::string_view shown;
  };
  for (const Case& c : {Case{"about", 0, "Pennavelo"}, Case{"contributors", 1, "Carla"}, Case{"models", 2, "Letter"}}) {
    SCOPED_TRACE(std::string(c.name));
    ASSERT_TRUE(open(c.name));
    EXPECT_EQ(editor->dialog->name(), c.name);
    EXPECT_EQ(editor->dialog->state["page"], c.page);
    const JsonValue& people = editor->dialog->state["contributors"];
    ASSERT_GE(people.size(), 2u);
    EXPECT_EQ(people[0], "Carla");
    EXPECT_EQ(std::count(people.begin(), people.end(), JsonValue("Carla")), 1);
    d.frame();
    EXPECT_TRUE(d.shows(c.shown));
    const JsonValue before = form_snapshot(session());
    click_text("OK");
    EXPECT_FALSE(editor->dialog);
    EXPECT_EQ(form_snapshot(session()), before);
  }
}

// A value of the chart data that is not a number keeps the dialog with the
// message; an emptied one becomes a gap.
TEST_F(FormFixture, ChartDataRefusesAValueThatIsNoNumber) {
  EXPECT_FALSE(open("chartData"));  // no chart selected
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, "Select a chart first.");
  ASSERT_TRUE(session().execute("insert.chart", JsonValue{{"type", "column"}}));
  ASSERT_TRUE(open("chartData"));
  const JsonValue before = form_snapshot(session());
  ASSERT_TRUE(set("rows/1/0", "dodici"));
  EXPECT_FALSE(confirm_dialog(*editor));
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->state["error"], "dodici is not a number.");
  EXPECT_EQ(form_snapshot(session()), before);
  ASSERT_TRUE(set("rows/1/0", ""));
  ASSERT_TRUE(confirm_dialog(*editor));
  EXPECT_TRUE(chart_snapshot(session())["series"][0]["values"][1].is_null());
}

// The chart data shows a value as it reads one: "2,5" in the Italian
// interface (it once showed "2.5"), "2.5" in English, and reads back the
// same number.
TEST_F(FormFixture, ChartDataShowsValuesWithTheInterfaceDecimalMark) {
  struct Case {
    std::string_view language, typed, shown;
    double value;
  };
  const Case cases[] = {{"it", "2,5", "2,5", 2.5},      {"it", "1234,125", "1234,125", 1234.125},
                        {"it", "-0,75", "-0,75", -0.75}, {"en", "2.5", "2.5", 2.5},
                        {"en", "1234.125", "1234.125", 1234.125}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::string(c.typed));
    make("Ciao mondo", c.language);
    ASSERT_TRUE(session().execute("insert.chart", JsonValue{{"type", "column"}}));
    ASSERT_TRUE(open("chartData"));
    ASSERT_TRUE(set("rows/0/0", std::string(c.typed)));
    ASSERT_TRUE(confirm_dialog(*editor));
    EXPECT_EQ(chart_snapshot(session())["series"][0]["values"][0], c.value);
    ASSERT_TRUE(open("chartData"));
    EXPECT_EQ(editor->dialog->state["rows"][0]["0"], c.shown);
    ASSERT_TRUE(confirm_dialog(*editor));
    EXPECT_EQ(chart_snapshot(session())["series"][0]["values"][0], c.value);
  }
}

// Enclose opens on the enclosed characters at the caret; the style None
// takes the enclosure away.
TEST_F(FormFixture, EncloseOpensOnTheEnclosedCharacters) {
  session().set_selection(Selection{Pos::body_start_of_block(0, 0), Pos::body_start_of_block(0, 1)});
  ASSERT_TRUE(session().execute("format.enclose", JsonValue{{"shape", "triangle"}, {"style", "enlarge"}}));
  // A selection wider than the enclosed characters is not them, as for the
  // command itself.
  session().set_selection(Selection{Pos::body_start_of_block(0, 0), Pos::body_start_of_block(0, 4)});
  ASSERT_TRUE(open("enclose"));
  EXPECT_EQ(editor->dialog->state["existing"], false);
  session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 0)));
  ASSERT_TRUE(open("enclose"));
  EXPECT_EQ(editor->dialog->state["text"], "C");
  EXPECT_EQ(editor->dialog->state["shape"], "triangle");
  EXPECT_EQ(editor->dialog->state["style"], "enlarge");
  // Unchanged, OK runs nothing.
  auto calls = form_dialog_calls(*editor->dialog, *editor);
  ASSERT_TRUE(calls && *calls);
  EXPECT_TRUE((*calls)->empty());
  ASSERT_TRUE(set("style", "none"));
  ASSERT_TRUE(confirm_dialog(*editor));
  EXPECT_TRUE(field_codes(session()).empty());
  EXPECT_EQ(session().document().story_text(StoryRef::body()), "Ciao mondo");
}

// The command search lists what the words find, only what can run when
// asked, and runs the chosen command.
TEST_F(FormFixture, TheCommandSearchFindsAndRuns) {
  ASSERT_TRUE(open("commands"));
  EXPECT_TRUE(editor->dialog->state["matches"].empty());
  ASSERT_TRUE(set("filter", "chart type"));
  const JsonValue matches = editor->dialog->state["matches"];
  EXPECT_EQ(std::find(matches.begin(), matches.end(), JsonValue("chart.type")), matches.end());  // no chart
  ASSERT_TRUE(set("enabledOnly", false));
  const JsonValue all = editor->dialog->state["matches"];
  EXPECT_NE(std::find(all.begin(), all.end(), JsonValue("chart.type")), all.end());
  ASSERT_TRUE(set("filter", "word count"));
  EXPECT_EQ(editor->dialog->state["command"], "review.wordCount");
  d.frame();
  EXPECT_TRUE(d.shows("Word Count"));
  ASSERT_TRUE(confirm_dialog(*editor));
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->name(), "wordCount");  // the command's own dialog
}

// In the Italian interface the search finds the commands by the words the
// window shows (label, tab and group in Italian) as well as by the English
// ones, in the order of the command table.
TEST_F(FormFixture, TheCommandSearchFindsItalianWords) {
  make("Ciao mondo", "it");
  ASSERT_TRUE(open("commands"));
  ASSERT_TRUE(set("enabledOnly", false));
  const auto found = [&](std::string_view filter) {
    EXPECT_TRUE(set("filter", std::string(filter)));
    return editor->dialog->state["matches"];
  };
  const auto has = [](const JsonValue& ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), JsonValue(std::string(id))) != ids.end();
  };
  EXPECT_TRUE(has(found("tastiera"), "tools.customizeKeyboard"));
  EXPECT_TRUE(has(found("TASTIERA personalizza"), "tools.customizeKeyboard"));  // any order, any case
  EXPECT_TRUE(has(found("keyboard"), "tools.customizeKeyboard"));
  EXPECT_TRUE(has(found("grassetto"), "format.bold"));
  EXPECT_TRUE(has(found("format.bold"), "format.bold"));  // the id still finds it
  const JsonValue labels = editor->dialog->state["matchLabels"];
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels[0], "Grassetto");
  EXPECT_TRUE(found("   ").empty());
  EXPECT_TRUE(found("tastiera zzzz").empty());
}

// The recipient list's Sort and Filter pages: rows added with their
// fields, sent with the list's filter command.
TEST_F(FormFixture, TheRecipientListSortsAndFilters) {
  ASSERT_TRUE(session().execute("mailings.recipients",
                                JsonValue{{"fields", {"Nome", "Citt\u00E0"}},
                                          {"rows", JsonValue::array({JsonValue::array({"Anna", "Roma"}), JsonValue::array({"Bruno", "Milano"}),
                                                         JsonValue::array({"Carla", "Roma"})})}}));
  ASSERT_TRUE(session().execute("mailings.sortRecipients", JsonValue{{"field", "Nome"}, {"descending", true}}));
  ASSERT_TRUE(open("recipientList"));
  EXPECT_EQ(editor->dialog->state["sort"], JsonValue::array({{{"field", "Nome"}, {"descending", true}}}));
  EXPECT_EQ(editor->dialog->state["filtered"], true);
  d.frame();
  click_text("Filter");
  d.frame();
  click_text("New");
  ASSERT_EQ(editor->dialog->state["rules"].size(), 1u);
  EXPECT_EQ(editor->dialog->state["ruleSelected"], 0);
  ASSERT_TRUE(set("rules/0/value", "Anna"));
  ASSERT_TRUE(set("rules/0/op", "notEqual"));
  auto calls = form_dialog_calls(*editor->dialog, *editor);
  ASSERT_TRUE(calls && *calls);
  ASSERT_EQ((*calls)->size(), 1u);
  EXPECT_EQ((**calls)[0].command, "mailings.filterRecipients");
  ASSERT_TRUE(confirm_dialog(*editor));
  ASSERT_EQ(session().merge().records.size(), 2u);
  EXPECT_EQ(session().merge().records[0][0], "Carla");  // still sorted, descending
}

// The dialogs drawn by the plain drawer are flat: each field it shows is a
// flag, a number or a text; lists and nested records belong to the form
// dialogs, whose controls edit them.
TEST_F(FormFixture, ThePlainDrawerKeepsNoOpaqueMember) {
  for (std::string_view name : dialog_names()) {
    SCOPED_TRACE(std::string(name));
    fresh("Ciao mondo");
    if (name == "tableFormula" || name == "tableSort" || name == "splitCells")
      ASSERT_TRUE(session().execute("insert.table", JsonValue{{"rows", 2}, {"cols", 2}}));
    if (name == "controlProperties") ASSERT_TRUE(session().execute("developer.richText", JsonValue::object()));
    if (name == "pictureSize") ASSERT_TRUE(session().execute("insert.shape", JsonValue{{"kind", "rectangle"}}));
    // Find, Replace, Go To and Paste Special have drawers of their own.
    if (is_form_dialog(name) || name == "find" || name == "replace" || name == "goto" || name == "pasteSpecial")
      continue;
    editor->dialog = open_dialog(name, *editor);
    if (!editor->dialog) continue;
    for (auto it = editor->dialog->state.begin(); it != editor->dialog->state.end(); ++it)
      if (!it.key().starts_with("initial") && it.key() != "args")
        EXPECT_TRUE(it->is_boolean() || it->is_number() || it->is_string() || it->is_null()) << it.key();
    EXPECT_FALSE(editor->dialog->nested) << "nested";
  }
}

// Paragraph leads on to Tabs, Customize Ribbon to the keyboard.
TEST_F(FormFixture, DialogsLeadOnToTheirNeighbours) {
  for (auto [from, button, to] : {std::tuple{"paragraph", "Tabs\u2026", "tabs"},
                                  std::tuple{"customizeRibbon", "Keyboard shortcuts: Customize\u2026", "customizeKeyboard"}}) {
    SCOPED_TRACE(from);
    ASSERT_TRUE(open(from));
    d.frame();
    click_text(button);
    ASSERT_TRUE(editor->dialog);
    EXPECT_EQ(editor->dialog->name(), to);
  }
}

// The symbol grid offers no control character: DEL and the C1 controls
// leave their cells empty, and their codes typed in select nothing.
TEST_F(FormFixture, TheSymbolGridOffersNoControlCharacters) {
  ASSERT_TRUE(open("symbol"));
  editor->dialog->state["gridStart"] = 0x70;
  d.frame();
  EXPECT_TRUE(d.shows("~"));
  EXPECT_TRUE(d.shows("\u00A1"));
  EXPECT_FALSE(d.shows("\x7F"));
  for (std::uint32_t cp = 0x80; cp <= 0x9F; ++cp) {
    std::string glyph;
    append_utf8(glyph, char32_t(cp));
    EXPECT_FALSE(d.shows(glyph)) << cp;
  }
  EXPECT_FALSE(d.painter.calls.empty());
  ASSERT_TRUE(set("code", "41"));
  EXPECT_EQ(editor->dialog->state["selected"], 0x41);
  for (std::string_view code : {"7F", "1B", "85"}) {
    ASSERT_TRUE(set("code", std::string(code)));
    EXPECT_EQ(editor->dialog->state["selected"], 0x41) << code;
  }
}

// A list level whose number is a Symbol-font private-use bullet shows the
// bullet it stands for in the dialog, and keeps the stored character.
TEST_F(FormFixture, TheDefineListDialogShowsASymbolFontBulletAsABullet) {
  ASSERT_TRUE(open("defineList"));
  ASSERT_TRUE(set("levels/0/format", "bullet"));
  ASSERT_TRUE(set("levels/0/text", "\uF0B7"));
  ASSERT_TRUE(set("levels/0/font", "Symbol"));
  d.frame();
  EXPECT_TRUE(d.shows("\u2022"));
  EXPECT_FALSE(d.shows("\uF0B7"));
  EXPECT_EQ(editor->dialog->state["levels"][0]["text"], "\uF0B7");
}

// Whether a state path leads to a member (its value may be null).
bool holds_path(const JsonValue& state, std::string_view path) {
  const JsonValue* at = &state;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string part(path.substr(0, slash));
    if (at->is_object()) {
      auto it = at->find(part);
      if (it == at->end()) return false;
      at = &*it;
    } else if (at->is_array() && !part.empty() && std::all_of(part.begin(), part.end(), ::isdigit) &&
               std::stoul(part) < at->size()) {
      at = &(*at)[std::stoul(part)];
    } else {
      return false;
    }
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return true;
}

// Every control of the dialog edits a member its state holds; a list's
// source is a list of the state, a list of rows names the rows' members.
void expect_controls_name_the_state(const EditorDialog& dialog, const Editor& editor) {
  for (const DialogControl& c : dialog_controls(dialog, editor)) {
    SCOPED_TRACE(c.key);
    if (c.kind == ControlKind::info) continue;  // a line of text, no member
    EXPECT_TRUE(holds_path(dialog.state, c.key)) << dialog.state.dump();
    if (c.kind == ControlKind::pick) EXPECT_TRUE(state_value(dialog.state, c.source).is_array()) << c.source;
    if (c.kind == ControlKind::rows) {
      for (const JsonValue& row : state_value(dialog.state, c.key))
        for (const std::string& column : c.columns) EXPECT_TRUE(row.contains(column)) << column << " " << row.dump();
      if (c.fresh.is_object())
        for (const std::string& column : c.columns) EXPECT_TRUE(c.fresh.contains(column)) << column << " " << c.fresh.dump();
    }
  }
}

// The Field dialog of each kind of field: its controls edit the members of
// its state, and OK inserts exactly the code they build.
TEST_F(FormFixture, TheFieldDialogsControlsAndCodeForEachKindOfField) {
  struct Case {
    std::string_view name, key;
    JsonValue value;
    std::vector<std::string> controls;
    std::string instr;
  };
  const Case cases[] = {
      {"DATE", "dateFormat", "yyyy", {"category", "name", "dateFormat", "preserveFormatting", "code"},
       "DATE \\@ \"yyyy\" \\* MERGEFORMAT"},
      {"PAGE", "numberFormat", "roman", {"category", "name", "numberFormat", "preserveFormatting", "code"},
       "PAGE \\* roman \\* MERGEFORMAT"},
      {"REF", "preserveFormatting", false, {"category", "name", "argument", "preserveFormatting", "code"},
       "REF Inizio \\h"},
      {"SEQ", "argument", "Tabella", {"category", "name", "numberFormat", "argument", "preserveFormatting", "code"},
       "SEQ Tabella \\* MERGEFORMAT"},
      {"MERGEFIELD", "argument", "Last Name", {"category", "name", "argument", "preserveFormatting", "code"},
       "MERGEFIELD \"Last Name\" \\* MERGEFORMAT"},
      {"STYLEREF", "switches", "wn", {"category", "name", "argument", "switches", "preserveFormatting", "code"},
       "STYLEREF \"Heading 1\" \\n \\w \\* MERGEFORMAT"},
      {"TOC", "code", "TOC \\o \"1-2\"", {"category", "name", "preserveFormatting", "code"}, "TOC \\o \"1-2\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    fresh("Ciao mondo");
    ASSERT_TRUE(session().execute("insert.bookmark", JsonValue{{"name", "Inizio"}}));
    ASSERT_TRUE(session().execute("caret.set", JsonValue{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}}));
    ASSERT_TRUE(open("field"));
    ASSERT_TRUE(set("name", std::string(c.name)));
    ASSERT_TRUE(set(c.key, c.value));
    std::vector<std::string> keys;
    for (const DialogControl& control : dialog_controls(*editor->dialog, *editor)) keys.push_back(control.key);
    EXPECT_EQ(keys, c.controls);
    expect_controls_name_the_state(*editor->dialog, *editor);
    EXPECT_EQ(editor->dialog->state["code"], c.instr);
    auto calls = form_dialog_calls(*editor->dialog, *editor);
    ASSERT_TRUE(calls && *calls);
    ASSERT_EQ((*calls)->size(), 1u);
    EXPECT_EQ((**calls)[0].command, "insert.field");
    EXPECT_EQ((**calls)[0].args, (JsonValue{{"instr", c.instr}}));
    auto answer = confirm_dialog(*editor);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(field_codes(session()), JsonValue::array({c.instr}));
  }
}

// The tab stops' list: its rows and the row New adds hold a stop's members,
// and OK sends the moved stop whole with the old position cleared.
TEST_F(FormFixture, TheTabsDialogSendsEachStopWhole) {
  ASSERT_TRUE(session().execute("para.tabs", JsonValue{{"tabs", JsonValue::array({{{"pos", 72}, {"align", "center"},
                                                                                   {"leader", "dot"}}})}}));
  ASSERT_TRUE(open("tabs"));
  EXPECT_EQ(editor->dialog->state["tabs"], JsonValue::array({{{"pos", 1.0}, {"align", "center"}, {"leader", "dot"}}}));
  expect_controls_name_the_state(*editor->dialog, *editor);
  const std::vector<DialogControl> controls = dialog_controls(*editor->dialog, *editor);
  ASSERT_FALSE(controls.empty());
  EXPECT_EQ(controls[0].fresh, (JsonValue{{"pos", 1.5}, {"align", "left"}, {"leader", "none"}}));
  ASSERT_TRUE(set("tabs/0/pos", 2.0));
  ASSERT_TRUE(set("tabs/0/leader", "hyphen"));
  auto calls = form_dialog_calls(*editor->dialog, *editor);
  ASSERT_TRUE(calls && *calls);
  ASSERT_EQ((*calls)->size(), 1u);
  EXPECT_EQ((**calls)[0].command, "para.tabs");
  EXPECT_EQ((**calls)[0].args,
            (JsonValue{{"tabs", JsonValue::array({{{"pos", 144.0}, {"align", "center"}, {"leader", "hyphen"}}})},
                       {"clear", JsonValue::array({72.0})}}));
  ASSERT_TRUE(confirm_dialog(*editor));
  const auto r = session().document().styles->resolved_para_props_wrapper(
      *session().document().paragraph_at(session().selection().focus)->props);
  ASSERT_EQ(r.tabs.size(), 1u);
  EXPECT_FLOAT_EQ(r.tabs[0].pos, 144);
  EXPECT_EQ(r.tabs[0].align, TabAlign::Center);
  EXPECT_EQ(r.tabs[0].leader, TabLeader::Hyphen);
}

// Columns of their own widths: the rows hold a column's members, and OK
// sends each column's width and spacing as the rows hold them.
TEST_F(FormFixture, TheColumnsDialogSendsTheWidthsOfItsRows) {
  ASSERT_TRUE(open("columns"));
  ASSERT_TRUE(set("count", 2));
  ASSERT_TRUE(set("equalWidth", false));
  ASSERT_TRUE(set("columns/0/width", 2.0));
  ASSERT_TRUE(set("columns/0/spacing", 0.75));
  expect_controls_name_the_state(*editor->dialog, *editor);
  const JsonValue& st = editor->dialog->state;
  const double second = st["columns"][1]["width"].get<double>();
  EXPECT_GT(second, 1.0);
  auto calls = form_dialog_calls(*editor->dialog, *editor);
  ASSERT_TRUE(calls && *calls);
  ASSERT_EQ((*calls)->size(), 1u);
  EXPECT_EQ((**calls)[0].command, "layout.columns");
  EXPECT_EQ((**calls)[0].args["widths"], JsonValue::array({JsonValue::array({144.0, 54.0}),
                                                          JsonValue::array({second * 72, 0.0})}));
  EXPECT_EQ((**calls)[0].args["count"], 2.0);
  ASSERT_TRUE(confirm_dialog(*editor));
  const SectionProps sp = session().caret_section_props();
  ASSERT_EQ(sp.columns.widths.size(), 2u);
  EXPECT_FLOAT_EQ(sp.columns.widths[0].first, 144);
  EXPECT_FLOAT_EQ(sp.columns.widths[0].second, 54);
}

// Every form dialog, as it opens: each control edits a member its state
// holds (a key the dialog's record does not have would edit nothing).
TEST_F(FormFixture, EveryFormDialogsControlsEditMembersOfItsState) {
  for (std::string_view name : dialog_names()) {
    SCOPED_TRACE(std::string(name));
    fresh("Ciao mondo");
    if (name.starts_with("table") || name == "splitCells" || name == "modifyTableStyle")
      ASSERT_TRUE(session().execute("insert.table", JsonValue{{"rows", 2}, {"cols", 2}}));
    if (name == "controlProperties") ASSERT_TRUE(session().execute("developer.richText", JsonValue::object()));
    if (name == "pictureSize") ASSERT_TRUE(session().execute("insert.shape", JsonValue{{"kind", "rectangle"}}));
    if (name == "chartData") ASSERT_TRUE(session().execute("insert.chart", JsonValue{{"type", "pie"}}));
    if (name == "restrictEditing") continue;  // a pane
    editor->dialog = open_dialog(name, *editor);
    if (!editor->dialog || !is_form_dialog(editor->dialog->name())) continue;
    expect_controls_name_the_state(*editor->dialog, *editor);
  }
}

// Insert ▸ Link, the context menu's Link… and Ctrl+K open one dialog, and
// its own OK makes the link: over the selected word with its text, or at a
// caret with the address as the text when no text is given.
TEST_F(FormFixture, TheLinkDialogsOkMakesTheLink) {
  set_current_language(italian());
  struct Road {
    std::string_view name;
    std::function<bool()> open_dialog;
  };
  const Road roads[] = {
      {"ribbon", [&] { return open("link"); }},
      {"keys", [&] {
         auto answer = editor->run_command("insert.link", JsonValue::object());
         return answer && editor->dialog && editor->dialog->name() == "link";
       }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(std::string(road.name));
    fresh("Ciao mondo");
    session().set_selection(Selection{Pos::body_start_of_block(0, 5), Pos::body_start_of_block(0, 10)});
    ASSERT_TRUE(road.open_dialog());
    EXPECT_EQ(editor->dialog->state["text"], "mondo");
    ASSERT_TRUE(set("address", " https://example.org/a "));
    d.frame();
    click_text("OK");
    EXPECT_FALSE(editor->dialog) << editor->dialog->state.value("error", std::string());
    const Paragraph& p = *session().document().paragraph_at(Pos::body_start_of_block(0, 0));
    EXPECT_EQ(p.text, "Ciao mondo");
    EXPECT_FALSE(p.char_props_at(5).link);
    ASSERT_TRUE(p.char_props_at(7).link);
    EXPECT_EQ(*p.char_props_at(7).link, "https://example.org/a");
  }
  // At a caret, from the context menu: an empty display text shows the address.
  fresh("Ciao");
  session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 4)));
  const auto entries = context_menu_entries(*editor);
  const auto link = std::find_if(entries.begin(), entries.end(), [](const ContextEntry& e) { return e.label == "Link…"; });
  ASSERT_NE(link, entries.end());
  ASSERT_TRUE(editor->run_command(link->command, link->args));
  ASSERT_TRUE(editor->dialog);
  ASSERT_TRUE(set("address", "https://example.org"));
  ASSERT_TRUE(set("text", ""));
  d.frame();
  click_text("OK");
  EXPECT_FALSE(editor->dialog);
  const Paragraph& p = *session().document().paragraph_at(Pos::body_start_of_block(0, 0));
  EXPECT_EQ(p.text, "Ciaohttps://example.org");
  ASSERT_TRUE(p.char_props_at(6).link);
  EXPECT_EQ(*p.char_props_at(6).link, "https://example.org");
  set_current_language(english());
}

}  // namespace
}  // namespace tavix::word::ui
