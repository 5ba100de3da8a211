// The number fields of the dialogs: what they read from the keys typed and
// how they show a value, in each interface language.
#include <gtest/gtest.h>

#include <regex>

#include "word/engine/editor_options.h"
#include "word/json/doc_json_value.h"
#include "word/ui/dialogs/dialog.h"
#include "word/ui/dialogs/dialog_forms.h"
#include "word/ui/field_numbers.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"

namespace tavix::word::ui {
namespace {

using test::EditorFixture;
using test::FrameDriver;

struct NumberFields : EditorFixture {
  FrameDriver d;
  void SetUp() override {
    make("Ciao mondo", "it");
    session().state().options.units = MeasureUnits::centimeters;
    d.draw = [this](Ui& ui) { draw_dialog(ui, *editor, {{0, 0}, {1200, 900}}); };
  }
  bool open(std::string_view name) {
    auto answer = editor->run_command("ui.dialog", JsonValue{{"name", std::string(name)}});
    return answer && editor->dialog;
  }
  // Shows the page of a control and gives its field the typing.
  void focus(const DialogControl& c) {
    const auto pages = dialog_pages(dialog_controls(*editor->dialog, *editor));
    for (std::size_t i = 0; i < pages.size(); ++i)
      if (pages[i] == c.page) editor->dialog->state["page"] = int(i);
    d.frame();
    d.memory.focused_field = "form:" + c.key;
  }
  // Keys pressed one a frame, as a user types them.
  void keys(std::string_view text) {
    for (char ch : text) d.type(std::string(1, ch));
  }
  void clear_field() {
    for (int i = 0; i < 24; ++i) {
      d.input.backspace = true;
      d.frame();
    }
  }
};

TEST(DialogNumbers, ReadAndShownInTheInterfaceLanguage) {
  struct Case {
    const char* language;
    const char* typed;
    std::optional<double> read;
  };
  const Case cases[] = {
      {"it", "1,5", 1.5},   {"it", "1.5", 1.5},     {"it", " -0,25 ", -0.25}, {"it", "+2", 2},
      {"it", "1,5,2", {}},  {"it", "1.000,5", 1000.5}, {"it", "1 5", {}},     {"it", "", {}},
      {"it", "abc", {}},    {"en", "1.5", 1.5},     {"en", "1,5", {}},        {"en", "1e3", 1000},
      // Thousands separators of the language, in groups of three.
      {"it", "-1.234.567,25", -1234567.25}, {"it", "1.234", 1234}, {"it", "0.125", 0.125},
      {"it", "1.2.3", {}},  {"it", "1.23,4", {}},   {"en", "1,234.5", 1234.5}, {"en", "-12,345", -12345},
      {"en", "1,23", {}},   {"en", "1.234,5", {}},
      // The field has its unit: none typed beside the number.
      {"it", "2,5cm", {}},  {"it", "50%", {}},      {"it", "€5", {}},         {"en", "1,000$", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " '" + c.typed + "'");
    set_current_language(std::string_view(c.language) == "it" ? italian() : english());
    const auto n = parse_dialog_number(c.typed);
    ASSERT_EQ(n.has_value(), c.read.has_value());
    if (n) EXPECT_DOUBLE_EQ(*n, *c.read);
  }
  struct Shown {
    const char* language;
    double value;
    int decimals;
    const char* text;
  };
  const Shown shown[] = {
      {"it", 1.149999976158142, 2, "1,15"}, {"it", 0.30000000000000004, 2, "0,3"}, {"it", 2.0003, 2, "2"},
      {"it", 1.2506, 2, "1,25"},            {"it", -55.88, 2, "-55,88"},           {"it", -0.001, 2, "0"},
      {"en", 1.149999976158142, 2, "1.15"}, {"en", 12.5, 0, "13"},                 {"en", 1584, 2, "1584"},
  };
  for (const Shown& s : shown) {
    SCOPED_TRACE(std::string(s.language) + " " + std::to_string(s.value));
    set_current_language(std::string_view(s.language) == "it" ? italian() : english());
    EXPECT_EQ(dialog_number_text(s.value, s.decimals), s.text);
  }
  set_current_language(english());
}

// Paragraph's Left typed key by key as "1,5" and as "1.5" is 1.5 cm, not
// 15; Line spacing shows 1,15 for the float the document keeps.
TEST_F(NumberFields, ParagraphReadsTheDecimalCommaKeyByKey) {
  for (const char* typed : {"1,5", "1.5"}) {
    SCOPED_TRACE(typed);
    ASSERT_TRUE(open("paragraph"));
    const auto controls = dialog_controls(*editor->dialog, *editor);
    const auto left = std::find_if(controls.begin(), controls.end(), [](auto& c) { return c.key == "left"; });
    ASSERT_NE(left, controls.end());
    EXPECT_EQ(left->unit, " cm");
    editor->dialog->state["lineMultiple"] = 1.149999976158142;
    focus(*left);
    clear_field();
    keys(typed);
    EXPECT_TRUE(d.shows(typed));
    EXPECT_TRUE(d.shows("1,15"));
    EXPECT_FALSE(d.shows("1.149999976158142"));
    ASSERT_TRUE(confirm_dialog(*editor));
    const auto r = session().document().styles->resolved_para_props_wrapper(
        *session().document().paragraph_at(session().selection().focus)->props);
    EXPECT_NEAR(r.indent_left, 1.5 * 72 / 2.54, 1e-3);
  }
}

// A value outside the range is refused with the range in the field's unit,
// written with the decimal comma.
TEST_F(NumberFields, TheRangeIsInTheFieldsUnitAndComma) {
  ASSERT_TRUE(open("paragraph"));
  const auto controls = dialog_controls(*editor->dialog, *editor);
  const auto left = std::find_if(controls.begin(), controls.end(), [](auto& c) { return c.key == "left"; });
  ASSERT_NE(left, controls.end());
  focus(*left);
  clear_field();
  keys("999");
  const auto refused = confirm_dialog(*editor);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Sinistra deve essere un numero da " + dialog_number_text(left->min) + " cm a " +
                                 dialog_number_text(left->max) + " cm.");
  EXPECT_NE(refused.error().find(','), std::string::npos);
}

// Every number field of every form dialog: a value the document keeps as a
// float shows rounded, never as raw digits, and "1,5" (or "2" in a count)
// typed key by key reads as that number.
TEST_F(NumberFields, EveryNumberFieldOfEveryDialog) {
  const std::regex raw(R"(\d[.,]\d{3,})");
  int seen = 0;
  for (std::string_view name : dialog_names()) {
    if (!is_form_dialog(name)) continue;
    make("Ciao mondo", "it");
    session().state().options.units = MeasureUnits::centimeters;
    if (name.starts_with("table") || name == "splitCells")
      ASSERT_TRUE(session().execute("insert.table", JsonValue{{"rows", 2}, {"cols", 2}}));
    if (name == "pictureSize") ASSERT_TRUE(session().execute("insert.shape", JsonValue{{"kind", "rectangle"}}));
    if (name == "chartData") ASSERT_TRUE(session().execute("insert.chart", JsonValue{{"type", "pie"}}));
    editor->dialog = open_dialog(name, *editor);
    if (!editor->dialog || !is_form_dialog(editor->dialog->name())) continue;
    const std::vector<DialogControl> controls = dialog_controls(*editor->dialog, *editor);
    for (const DialogControl& c : controls) {
      if (c.kind != ControlKind::number) continue;
      SCOPED_TRACE(std::string(name) + " " + c.key);
      ++seen;
      editor->dialog = open_dialog(name, *editor);
      ASSERT_TRUE(editor->dialog);
      const bool count = c.unit.empty() && c.step == std::floor(c.step) && c.min == std::floor(c.min);
      const double inside = count ? std::clamp(2.0, c.min, c.max) : std::clamp(1.5, c.min, c.max);
      if (!set_state_value(*editor->dialog, *editor, c.key, JsonValue(inside + 1e-7))) continue;
      focus(c);
      d.frame();
      for (const auto& call : d.painter.calls)
        if (call.kind == "text") EXPECT_FALSE(std::regex_search(call.text, raw)) << call.text;
      clear_field();
      keys(count ? "2" : "1,5");
      const JsonValue now = state_value(editor->dialog->state, c.key);
      ASSERT_TRUE(now.is_number()) << now.dump();
      EXPECT_DOUBLE_EQ(now.get<double>(), count ? 2.0 : 1.5);
      d.memory.focused_field.clear();
    }
  }
  EXPECT_GT(seen, 40);
}

}  // namespace
}  // namespace tavix::word::ui
