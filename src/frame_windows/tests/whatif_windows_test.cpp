// The what-if windows: the arguments each form gives its command (and what
// the form refuses before running), the engine's errors in the interface
// language, and the goal seek window filled and run through the pointer
// and the keyboard against a small workbook.
#include "src/frame_windows/whatif_windows.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <optional>
#include <string>

#include "sheet/formula/language.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "src/shell/tests/headless_ui.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

// Follows a what-if form from typed text to result: the *_call functions turn a form into a
// command with JSON arguments or an error, run_whatif_window runs it, and the outcome or the
// translated error ends up in app.whatif. The tests on this fixture call those functions directly,
// without a window. Those on WhatIfWindowTest run them against a small workbook, some through
// drawn frames, pointer and keyboard. The interface language is shared state that decides how
// numbers are read and messages worded, so it is set to Italian before and after each test here,
// since several switch to English.
class ItalianUi : public ::testing::Test {
 protected:
  void SetUp() override { set_ui_language(FormulaLang::It); }
  void TearDown() override { set_ui_language(FormulaLang::It); }
};

// The arguments as compact JSON, or the error prefixed with "error: ".
template <typename Result>
std::string shown(const Result& r) {
  // Errors and calls share one string form, so a test can compare either with a single EXPECT_EQ.
  if (!r) return "error: " + r.error();
  // The dump has no spaces and lists the keys in alphabetical order, so the expected texts below
  // must do the same, whatever order the form adds them in.
  return r->command + " " + r->args.dump();
}

// A form reads a number as a cell reads what is typed into it: in Italian
// the point groups thousands and is never silently a decimal point.
TEST_F(ItalianUi, FormNumbersReadAsTheGridReadsThem) {
  // The percent sign divides by 100, so "12,5%" gives 0.125. A point is accepted only between
  // groups of three digits: "1.234" is 1234, while "2.5" is no number at all.
  expect_results<const char*, std::optional<double>>(form_number, {
      {"25", 25},         {" 2,5 ", 2.5},    {"-1.234,5", -1234.5}, {"1.234", 1234}, {"1.000.000", 1e6},
      {"12,5%", 0.125},   {"1e3", 1000},     {"", std::nullopt},    {"abc", std::nullopt},
      {"1,2,3", std::nullopt}, {"12x", std::nullopt}, {"inf", std::nullopt},
      {"2.5", std::nullopt},  // refused, as the grid keeps it a text
  });
  // The two marks swap roles: "1,234" is now 1234 and "2,5" is refused.
  set_ui_language(FormulaLang::En);
  expect_results<const char*, std::optional<double>>(form_number, {
      {"2.5", 2.5}, {"1,234", 1234}, {"-1,234.5", -1234.5}, {"2,5", std::nullopt},
  });
}

TEST_F(ItalianUi, FormsGiveTheirCommandsArguments) {
  // Spaces around a reference are trimmed, and the typed "2,5" goes out as the JSON number 2.5.
  EXPECT_EQ(shown(goal_seek_call({" B5 ", "2,5", "B2"})),
            R"(data.goalSeek {"changing":"B2","set":"B5","to":2.5})");
  EXPECT_EQ(shown(goal_seek_call({"", "1", "B2"})), "error: Manca «Imposta la cella».");
  EXPECT_EQ(shown(goal_seek_call({"B5", "dieci", "B2"})), "error: «dieci» non è un numero.");
  // A field holding just a space counts as missing, like an empty one.
  EXPECT_EQ(shown(goal_seek_call({"B5", "1", " "})), "error: Manca «Cambiando la cella».");

  // An empty input cell leaves its key out of the arguments instead of sending an empty text; only
  // when both are empty is the form refused.
  EXPECT_EQ(shown(data_table_call({"D2:F5", "", "B2"})), R"(data.dataTable {"columnInput":"B2","range":"D2:F5"})");
  EXPECT_EQ(shown(data_table_call({"D2:F5", "B1", "B2"})),
            R"(data.dataTable {"columnInput":"B2","range":"D2:F5","rowInput":"B1"})");
  EXPECT_EQ(shown(data_table_call({"D2:F5", "", ""})),
            "error: Indica la cella di input per riga, per colonna o entrambe.");

  // Goal 2 is "value", which makes the 7,5 count, and method 1 is "simplex". The constraints are
  // split by line and trimmed, and the blank line is dropped, so four lines of text give two
  // entries.
  SolverForm solver{"B10", 2, "7,5", "B2:B4", "B2:B4 <= 10\n\n  B2 int \n", 1, false, true};
  EXPECT_EQ(shown(solver_call(solver)),
            R"(data.solver {"constraints":["B2:B4 <= 10","B2 int"],"goal":"value","method":"simplex",)"
            R"("nonNegative":false,"objective":"B10","reports":["answer"],"value":7.5,"variables":"B2:B4"})");
  solver.value = "";
  EXPECT_EQ(shown(solver_call(solver)), "error: Manca «Valore di».");
  // With goal 0 the empty value is no obstacle, so the complaint is about the missing variable
  // cells.
  EXPECT_EQ(shown(solver_call({"B10", 0, "", "", "", 0, true, false})), "error: Manca «Cambiando le celle variabili».");

  // Copying is off, so the "K1" left in the form is not sent, and the empty list range is left
  // out. With copying on, the same field becomes copyTo and may not be empty.
  EXPECT_EQ(shown(advanced_filter_call({"", "H1:I3", false, "K1", true})),
            R"(data.advancedFilter {"criteria":"H1:I3","unique":true})");
  EXPECT_EQ(shown(advanced_filter_call({"A1:C9", "H1:I3", true, "K1", false})),
            R"(data.advancedFilter {"copyTo":"K1","criteria":"H1:I3","range":"A1:C9","unique":false})");
  EXPECT_EQ(shown(advanced_filter_call({"A1:C9", "H1:I3", true, "", false})), "error: Manca «Copia in».");

  // The tools by their second range: none, bins (optional), X, variable 2.
  const auto tool = [](std::string_view id) {
    for (std::size_t i = 0; i < toolpak_entries().size(); ++i)
      if (toolpak_entries()[i].id == id) return i;
    // An index beyond the list is what the form refuses as no tool chosen, so a misspelt id shows
    // up as a failed comparison.
    return std::size_t(99);
  };
  EXPECT_EQ(shown(toolpak_call({tool("descriptive"), "A1:A20", "", true, ""})),
            R"(data.analysisToolPak {"input":"A1:A20","labels":true,"outputTo":"newSheet","tool":"descriptive"})");
  // The second range is sent under a name that depends on the tool, here "bins". An output cell
  // also turns outputTo from "newSheet" into "range".
  EXPECT_EQ(shown(toolpak_call({tool("histogram"), "A1:A20", "C1:C5", false, "E1"})),
            R"(data.analysisToolPak {"bins":"C1:C5","input":"A1:A20","labels":false,"output":"E1","outputTo":"range",)"
            R"("tool":"histogram"})");
  // For a regression the first range is Y and the second is X.
  EXPECT_EQ(shown(toolpak_call({tool("regression"), "A1:A20", "B1:C20", false, ""})),
            R"(data.analysisToolPak {"inputX":"B1:C20","inputY":"A1:A20","labels":false,"outputTo":"newSheet",)"
            R"("tool":"regression"})");
  // The paired test can't do without its second range, while the histogram's bins are optional.
  EXPECT_EQ(shown(toolpak_call({tool("tTestPaired"), "A1:A20", "", false, ""})),
            "error: Manca «Intervallo variabile 2».");
  EXPECT_EQ(shown(toolpak_call({99, "A1", "", false, ""})), "error: Scegli uno strumento di analisi.");

  // Values are separated by semicolons, because the comma is the Italian decimal mark: "10; 2,5;
  // testo" gives 10, 2.5 and a text. With no values typed the key is left out.
  EXPECT_EQ(shown(scenario_add_call({"Alto", "B2:B3", "10; 2,5; testo", ""})),
            R"(data.scenarioAdd {"changing":"B2:B3","name":"Alto","replace":true,"values":[10.0,2.5,"testo"]})");
  EXPECT_EQ(shown(scenario_add_call({"Alto", "B2", "", ""})),
            R"(data.scenarioAdd {"changing":"B2","name":"Alto","replace":true})");
  // The summary uses only the form's last field, so the scenario's name may be empty.
  EXPECT_EQ(shown(scenario_summary_call({"", "", "", "B5"})), R"(data.scenarioSummary {"resultCells":"B5"})");

  // Each line is one source, trimmed, and function 2 is "average". Lines of blanks give no source,
  // which the last case refuses.
  EXPECT_EQ(shown(consolidate_call({"Foglio2!A1:B4\n Foglio3!A1:B4 \n", "D1", 2, true, false})),
            R"(data.consolidate {"destination":"D1","function":"average","leftColumn":false,)"
            R"("sources":["Foglio2!A1:B4","Foglio3!A1:B4"],"topRow":true})");
  EXPECT_EQ(shown(consolidate_call({"\n \n", "", 0, false, false})), "error: Manca «Riferimenti da consolidare».");
}

TEST_F(ItalianUi, EngineErrorsShowInTheInterfaceLanguage) {
  // The command's name is dropped from the message, and the parts in backquotes, such as `B2:B3`,
  // are carried over between «».
  expect_results<const char*, const char*>(whatif_error_text, {
      {"Cell must contain a formula.", "La cella deve contenere una formula."},
      {"invalid parameters for `data.goalSeek`: missing `set`", "Argomenti non validi: manca «set»."},
      {"invalid parameters for `data.goalSeek`: `set` is not a cell: `B2:B3`",
       "Argomenti non validi: «B2:B3» non è una cella."},
      {"invalid parameters for `data.goalSeek`: no sheet named `Altro`",
       "Argomenti non validi: non c'è un foglio di nome «Altro»."},
      {"invalid parameters for `data.dataTable`: the table needs at least two rows and two columns",
       "Argomenti non validi: la tabella deve avere almeno due righe e due colonne."},
      // Texts the application gave already translated pass as they are.
      {"Seleziona prima una o più celle di un foglio.", "Seleziona prima una o più celle di un foglio."},
  });
  // In English the engine's own text is shown, while errors raised by the forms take their English
  // label.
  set_ui_language(FormulaLang::En);
  EXPECT_EQ(whatif_error_text("Cell must contain a formula."), "Cell must contain a formula.");
  EXPECT_EQ(shown(goal_seek_call({"", "1", "B2"})), "error: Missing «Set cell».");
  // The objective is added after the engine's message, with the decimal mark of the interface.
  EXPECT_EQ(whatif_outcome_text(WhatIfTool::Solver,
                                JsonValue{{"message", "Solver found an optimal solution. All constraints are satisfied."},
                                          {"objective", 12.5}}),
            "Solver found an optimal solution. All constraints are satisfied. Objective: 12.5.");
}

// A constraint's number bound is read in the interface's language and sent
// in the engine's form; shown again from the saved model with the
// interface's marks. Cells, "int" and "bin" go as typed.
TEST_F(ItalianUi, SolverConstraintBoundsInTheInterfaceLanguage) {
  // Sends one constraint through an otherwise complete form, so an error can only come from the
  // constraint itself.
  const auto sent = [](const char* typed) {
    const auto call = solver_call({"B10", 0, "", "B2:B4", typed, 1, true, false});
    if (!call) return "error: " + call.error();
    return call->args["constraints"][0].get<std::string>();
  };
  // A model without an objective gives no form, so objective and variables are filled in before
  // the result is dereferenced.
  const auto shown_back = [](const char* stored) {
    const JsonValue model{{"objective", "B10"}, {"variables", "B2"}, {"constraints", {stored}}};
    return solver_form_from_model(model)->constraints;
  };
  // The constraint is rebuilt with one space on each side of its sign, typed or not. In "B3 =
  // =1.000" the second equals sign is dropped and the bound read as 1000.
  expect_results<const char*, std::string>(sent, {
      {"B2 <= 2,5", "B2 <= 2.5"},      {"B2>=-1.234,5", "B2 >= -1234.5"}, {"B3 = =1.000", "B3 = 1000"},
      {"B2 \u2264 0,125", "B2 \u2264 0.125"}, {"B2:B4 <= C2:C4", "B2:B4 <= C2:C4"}, {"B2 int", "B2 int"},
      {"B2 <= 2.5", "error: «2.5» non è un numero."}, {"B2 <= 1,234,567", "error: «1,234,567» non è un numero."},
  });
  // Only the decimal mark changes on the way back: 1234.5 shows as 1234,5, without a thousands
  // point.
  expect_results<const char*, std::string>(shown_back, {
      {"B2 <= 2.5", "B2 <= 2,5"}, {"B2>=1234.5", "B2 >= 1234,5"}, {"B2 <= C2", "B2 <= C2"}, {"B2 bin", "B2 bin"},
  });
  set_ui_language(FormulaLang::En);
  expect_results<const char*, std::string>(sent, {
      {"B2 <= 2.5", "B2 <= 2.5"}, {"B2 <= 1,234.5", "B2 <= 1234.5"}, {"B2 <= 2,5", "B2 <= 2,5"},
  });
  expect_results<const char*, std::string>(shown_back, {{"B2 <= 2.5", "B2 <= 2.5"}});
}

TEST_F(ItalianUi, SolverFormFromASavedModel) {
  const JsonValue model{{"objective", "Foglio1!B10"}, {"goal", "value"},    {"value", 2.5},
                        {"variables", "B2:B4"},       {"method", "evolutionary"},
                        {"constraints", {"B2:B4 <= 10", "B2 int"}}, {"nonNegative", false}};
  // Names from the saved model become the form's list positions: "value" is goal 2 and
  // "evolutionary" is method 2. The constraints are joined with line breaks, with none after the
  // last.
  const std::optional<SolverForm> form = solver_form_from_model(model);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->objective, "Foglio1!B10");
  EXPECT_EQ(form->goal, 2);
  EXPECT_EQ(form->value, "2,5");
  EXPECT_EQ(form->constraints, "B2:B4 <= 10\nB2 int");
  EXPECT_EQ(form->method, 2);
  EXPECT_FALSE(form->non_negative);
  // The form gives the model back.
  EXPECT_EQ(shown(solver_call(*form)),
            R"(data.solver {"constraints":["B2:B4 <= 10","B2 int"],"goal":"value","method":"evolutionary",)"
            R"("nonNegative":false,"objective":"Foglio1!B10","value":2.5,"variables":"B2:B4"})");
  // Neither a null value nor a model that names no objective gives a form.
  EXPECT_FALSE(solver_form_from_model(JsonValue()));
  EXPECT_FALSE(solver_form_from_model(JsonValue{{"goal", "max"}}));
}

TEST_F(ItalianUi, SolverEvolutionarySettingsAndReportsGoIntoTheArguments) {
  SolverForm f;
  f.objective = "B10";
  f.variables = "B2:B4";
  f.method = 2;
  f.population_size = " 250 ";
  f.mutation_rate = "0,1";
  f.random_seed = "7";
  f.generations = "20";
  f.require_bounds = false;
  f.answer_report = true;
  f.limits_report = true;
  f.max_evaluations = "5000";
  // Numbers typed in the settings go out as JSON doubles, hence 250.0. The convergence was left
  // empty, so its key is absent and the engine gets no value for it.
  EXPECT_EQ(shown(solver_call(f)),
            R"(data.solver {"constraints":[],"generationsWithoutImprovement":20.0,"goal":"max","maxEvaluations":5000.0,)"
            R"("method":"evolutionary","mutationRate":0.1,"nonNegative":true,"objective":"B10","populationSize":250.0,)"
            R"("randomSeed":7.0,"reports":["answer","limits"],"requireBounds":false,"variables":"B2:B4"})");
  f.max_evaluations = "molte";
  EXPECT_EQ(shown(solver_call(f)), "error: «molte» non è un numero.");
  // Emptied again so that the next error can only come from the seed.
  f.max_evaluations = "";
  // A setting that is no number is refused before anything runs.
  f.random_seed = "sette";
  EXPECT_EQ(shown(solver_call(f)), "error: «sette» non è un numero.");
  // The settings belong to the Evolutionary method only.
  f.method = 0;
  f.answer_report = false;  // the seed "sette" is not read either
  // Method 0 is "grg": the population, mutation, seed, generations and bounds settings all stay
  // out of the arguments, though the form still holds them. The limits report remains asked for.
  EXPECT_EQ(shown(solver_call(f)),
            R"(data.solver {"constraints":[],"goal":"max","method":"grg","nonNegative":true,"objective":"B10",)"
            R"("reports":["limits"],"variables":"B2:B4"})");

  // A saved Evolutionary model gives its settings back to the form.
  const JsonValue model{{"objective", "B10"},      {"variables", "B2:B4"},  {"method", "evolutionary"},
                        {"populationSize", 250},   {"mutationRate", 0.1},   {"randomSeed", 7},
                        {"requireBounds", false}};
  const std::optional<SolverForm> back = solver_form_from_model(model);
  ASSERT_TRUE(back);
  // A whole number comes back without decimals, and 0.1 with the Italian comma. A setting the
  // model lacks, like the convergence, stays empty.
  EXPECT_EQ(back->population_size, "250");
  EXPECT_EQ(back->mutation_rate, "0,1");
  EXPECT_EQ(back->random_seed, "7");
  EXPECT_EQ(back->convergence, "");
  EXPECT_FALSE(back->require_bounds);
}

TEST_F(ItalianUi, RareToolPakAndSolverMessagesAreTranslated) {
  struct Case {
    const char* engine;
    const char* italian;
  } const cases[] = {
      {"The Limits report doesn't apply to models with integer or binary constraints.",
       "Il rapporto limiti non si applica ai modelli con vincoli intero o binario."},
      {"Too many constraints (at most 1000).", "Troppi vincoli (al massimo 1000)."},
      {"The X variables are collinear; the regression can't be computed.",
       "Le variabili X sono collineari: la regressione non si può calcolare."},
      {"Input X range must have 16 columns or fewer.", "L'intervallo X di input può avere al massimo 16 colonne."},
      {"The output range A1:C4 already holds data; pass overwrite: true to replace it.",
       "L'intervallo di output A1:C4 contiene già dati."},
      {"The criteria label `Regione` doesn't match a column of the list.",
       "L'etichetta dei criteri «Regione» non corrisponde a nessuna colonna dell'elenco."},
      {"A scenario named 'Alto' already exists on this sheet.", "Su questo foglio c'è già uno scenario di nome «Alto»."},
      {"invalid parameters for `data.analysisToolPak`: too many bins (100000 at most)",
       "Argomenti non validi: troppe classi (al massimo 100000)."},
      {"invalid parameters for `data.solver`: not a constraint: `B2 ~ 3`",
       "Argomenti non validi: «B2 ~ 3» non è un vincolo."},
      // A frame's two ends alone are not a message of it.
      {"The output range  already holds data; pass overwrite: true to replace it.",
       "The output range  already holds data; pass overwrite: true to replace it."},
  };
  for (const Case& c : cases) EXPECT_EQ(whatif_error_text(c.engine), c.italian) << c.engine;
  set_ui_language(FormulaLang::En);
  // English keeps the engine's text to the end, including the advice about overwrite that the
  // Italian sentence leaves out.
  EXPECT_EQ(whatif_error_text(cases[4].engine), cases[4].engine);
}

TEST_F(ItalianUi, OutcomesSayWhatWasFound) {
  // The value is what goal seek put in the changing cell, the result what the formula then gave.
  EXPECT_EQ(whatif_outcome_text(WhatIfTool::GoalSeek,
                                JsonValue{{"converged", true}, {"iterations", 3}, {"result", 25}, {"value", 2.5}}),
            "Soluzione trovata: valore 2,5, risultato 25.");
  // A result may be an error text instead of a number and is then shown as it is. Only an
  // unfinished search tells the number of tries.
  EXPECT_EQ(whatif_outcome_text(WhatIfTool::GoalSeek,
                                JsonValue{{"converged", false}, {"iterations", 100}, {"result", "#DIV/0!"}, {"value", 0}}),
            "Nessuna soluzione esatta dopo 100 prove: il valore più vicino è 0 (risultato #DIV/0!).");
  // A null objective adds nothing after the message.
  EXPECT_EQ(whatif_outcome_text(WhatIfTool::Solver,
                                JsonValue{{"message", "Solver could not find a solution that satisfies all constraints."},
                                          {"objective", nullptr}}),
            "Il Risolutore non ha trovato una soluzione che soddisfi tutti i vincoli.");
}

// Foglio1: B2 holds 2, B5 computes =B2*5; one block shows it.
class WhatIfWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_default_formula_language();
    set_ui_language(FormulaLang::It);
    // Rows and columns count from zero in the document calls: (1, 1) is B2 and (4, 1) is B5.
    ASSERT_TRUE(test::show_one_sheet(app, "Foglio1", "t", 6, 4));
    ASSERT_TRUE(app.document.set_cell("Foglio1", 1, 1, "2"));
    ASSERT_TRUE(app.document.set_cell("Foglio1", 4, 1, "=B2*5"));
    // Drops the steps that built the sheet, so an undo in a test can reach only the command that
    // the test ran.
    app.undo_stack.clear();
    // Selects B5, from which the windows fill in their first field when opened.
    app.sheet_selection = ActiveSelection{"Foglio1", 4, 1, 4, 1};
    app.sheet_active = true;
  }

  void frame() {
    // Dear ImGui needs a time step above zero on every frame after the first.
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ui.frame([&] { whatif_windows(app); });
  }
  // Moves the pointer over the window until item `id` is hovered.
  std::optional<ImVec2> find_item(ImGuiID id) {
    // Everything before "###" is left out of the ID, so the window is found whatever its
    // translated title.
    ImGuiWindow* w = ImGui::FindWindowByName("###whatif_window");
    if (w == nullptr) return std::nullopt;
    // A copy taken before the scan, so the area searched stays the same while frames are drawn.
    const ImRect r = w->Rect();
    EXPECT_GT(r.GetWidth(), 100) << "the window has no size yet";
    // Steps of 3 down and 12 across: an item smaller than that can slip between two points and be
    // taken as absent.
    for (float y = r.Min.y + 1; y < r.Max.y; y += 3)
      for (float x = r.Min.x + 4; x < r.Max.x; x += 12) {
        ImGui::GetIO().MousePos = ImVec2(x, y);
        frame();
        // HoveredId is known only once the frame is drawn with the pointer in its new place. The
        // pointer stays there afterwards.
        if (ImGui::GetCurrentContext()->HoveredId == id) return ImVec2(x, y);
      }
    return std::nullopt;
  }
  bool click_item(const char* label) {
    ImGuiWindow* w = ImGui::FindWindowByName("###whatif_window");
    if (w == nullptr) return false;
    // The label is hashed with the window's own ID, so this finds items drawn directly in the
    // window, not those under a pushed ID or inside a table.
    const std::optional<ImVec2> at = find_item(w->GetID(label));
    if (!at) return false;
    test::click(*at, [&] { frame(); });
    return true;
  }
  void type(const char* text) {
    // The characters go to the field that has the focus, so a click on it has to come first.
    ImGui::GetIO().AddInputCharactersUTF8(text);
    frame();
    frame();
  }
  double b2() { return app.document.find_sheet("Foglio1")->value_at(1, 1).as_number(); }

  test::HeadlessUi ui{1000, 700};
  Application app = test::quiet_app();
};

TEST_F(WhatIfWindowTest, GoalSeekFilledInTheWindowChangesTheInputCell) {
  open_whatif_window(app, WhatIfTool::GoalSeek);
  EXPECT_EQ(app.whatif.goal_seek.set, "B5");  // taken from the selection
  // The window needs these frames to get its size; find_item expects a width above 100 before it
  // scans.
  frame();
  frame();
  ASSERT_TRUE(click_item("##gs_to"));
  type("37,5");
  ASSERT_TRUE(click_item("##gs_changing"));
  type("B2");
  EXPECT_EQ(app.whatif.goal_seek.to, "37,5");
  EXPECT_EQ(app.whatif.goal_seek.changing, "B2");
  ASSERT_TRUE(click_item("###whatif_run"));
  // B5 is B2*5, so 37,5 needs 7.5 in B2. The search is iterative, hence the tolerance.
  EXPECT_NEAR(b2(), 7.5, 1e-3);
  EXPECT_TRUE(app.whatif.error.empty()) << app.whatif.error;
  // Searching backwards from position 0 tests for a prefix; the result after it may differ from
  // 37,5 in its last digits.
  EXPECT_EQ(app.whatif.outcome.rfind("Soluzione trovata: valore 7,5", 0), 0u) << app.whatif.outcome;
  EXPECT_TRUE(app.whatif.open);  // the user reads the outcome there
  // One undo takes back the whole search, however many values it tried.
  app.undo();
  EXPECT_EQ(b2(), 2);

  // A constant as the set cell: the engine refuses, the window says so.
  app.whatif.goal_seek.set = "B2";
  ASSERT_TRUE(click_item("###whatif_run"));
  EXPECT_EQ(app.whatif.error, "La cella deve contenere una formula.");
  EXPECT_EQ(app.status_text, "La cella deve contenere una formula.");
  // A refused command leaves the input cell alone, and the error goes both to the window and to
  // the status line.
  EXPECT_EQ(b2(), 2);
  ASSERT_TRUE(click_item("###whatif_close"));
  EXPECT_FALSE(app.whatif.open);
}

TEST_F(WhatIfWindowTest, DataTableAndAdvancedFilterRunFromTheirForms) {
  // A one-variable table: inputs down D2:D4, the formula in E1.
  ASSERT_TRUE(app.document.set_cell("Foglio1", 0, 4, "=B5"));
  // Fills D2, D3 and D4 with 1, 2 and 3.
  for (uint32_t r = 1; r <= 3; ++r) ASSERT_TRUE(app.document.set_cell("Foglio1", r, 3, std::to_string(r)));
  open_whatif_window(app, WhatIfTool::DataTable);
  app.whatif.data_table = {"D1:E4", "", "B2"};
  ASSERT_TRUE(run_whatif_window(app));
  // Once a data table has run, its window closes and the message goes to the status line; goal
  // seek keeps its window open for the outcome.
  EXPECT_FALSE(app.whatif.open);
  const Sheet& s = *app.document.find_sheet("Foglio1");
  // E4 is the formula with D4's 3 put in the place of B2: 3*5 = 15.
  EXPECT_EQ(s.value_at(3, 4).as_number(), 15);
  EXPECT_EQ(app.status_text, "Tabella dati calcolata.");

  // A criteria range that is not a range: the error of the engine, in Italian.
  open_whatif_window(app, WhatIfTool::AdvancedFilter);
  app.whatif.advanced_filter = {"D1:E4", "zz", false, "", false};
  // A failed run returns false and leaves the window open, so the form can be corrected.
  EXPECT_FALSE(run_whatif_window(app));
  EXPECT_TRUE(app.whatif.open);
  EXPECT_EQ(app.whatif.error, "Argomenti non validi: «zz» non è un intervallo.");
}

TEST_F(WhatIfWindowTest, SolverToolPakAndScenariosRunFromTheirForms) {
  // Maximise B5 = B2*5 with B2 <= 4: B2 becomes 4, the window says so.
  open_whatif_window(app, WhatIfTool::Solver);
  EXPECT_EQ(app.whatif.solver.objective, "B5");
  app.whatif.solver.variables = "B2";
  app.whatif.solver.constraints = "B2 <= 4";
  app.whatif.solver.method = 1;
  ASSERT_TRUE(run_whatif_window(app)) << app.whatif.error;
  EXPECT_NEAR(b2(), 4, 1e-9);
  // The objective is B5 at its best, 4*5 = 20.
  EXPECT_EQ(app.whatif.outcome,
            "Il Risolutore ha trovato una soluzione ottima. Tutti i vincoli sono soddisfatti. Obiettivo: 20.");
  EXPECT_TRUE(app.whatif.open);
  // The model is saved in the sheet: the window opened again shows it.
  app.whatif.solver = {};
  // With the form emptied and A1 selected, "B5" can come back only from the model saved in the
  // sheet.
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
  open_whatif_window(app, WhatIfTool::Solver);
  EXPECT_EQ(app.whatif.solver.objective, "B5");
  EXPECT_EQ(app.whatif.solver.variables, "B2");
  EXPECT_EQ(app.whatif.solver.constraints, "B2 <= 4");
  EXPECT_EQ(app.whatif.solver.method, 1);
  EXPECT_TRUE(app.document.engine.ui_requests.empty());

  // Descriptive statistics of B1:B5 on a new sheet.
  const std::size_t sheets = app.document.workbook().sheets.size();
  open_whatif_window(app, WhatIfTool::ToolPak);
  app.whatif.toolpak = {3, "B2:B5", "", false, ""};
  // The form above picks its tool by position, so this stops the test if the list's order changes.
  ASSERT_EQ(toolpak_entries()[3].id, "descriptive");
  ASSERT_TRUE(run_whatif_window(app)) << app.whatif.error;
  EXPECT_EQ(app.document.workbook().sheets.size(), sheets + 1);
  EXPECT_FALSE(app.whatif.open);
  // The report's sheet shows in the block, after Foglio1, as the current view.
  const doc::WorkbookBlock& block = *app.document.blocks[0].sheet();
  ASSERT_EQ(block.sheets.size(), 2u);
  EXPECT_EQ(block.active, 1u);
  EXPECT_EQ(block.sheets[1].name, app.document.workbook().sheets.back()->name);
  EXPECT_GE(block.sheets[1].rows, 13u);  // the fifteen statistics under their header

  // A scenario of B2, then its summary sheet.
  app.sheet_selection = ActiveSelection{"Foglio1", 1, 1, 1, 1};
  open_whatif_window(app, WhatIfTool::Scenarios);
  // The fields are the name, the changing cell, its value and the result cell used by the summary.
  app.whatif.scenario = {"Alto", "B2", "9", "B5"};
  ASSERT_TRUE(run_whatif_window(app)) << app.whatif.error;
  // This overload runs a given call instead of building one from the form, as showing a scenario
  // and making its summary need.
  ASSERT_TRUE(run_whatif_window(app, WhatIfCall{"data.scenarioShow", JsonValue{{"name", "Alto"}}}))
      << app.whatif.error;
  EXPECT_EQ(b2(), 9);
  ASSERT_TRUE(run_whatif_window(app, *scenario_summary_call(app.whatif.scenario))) << app.whatif.error;
  // One sheet from the statistics and one from the summary; with Foglio1 the block then shows
  // three.
  EXPECT_EQ(app.document.workbook().sheets.size(), sheets + 2);
  EXPECT_EQ(app.document.blocks[0].sheet()->sheets.size(), 3u);
  // A scenario that does not exist: the engine's refusal shows.
  EXPECT_FALSE(run_whatif_window(app, WhatIfCall{"data.scenarioShow", JsonValue{{"name", "Basso"}}}));
  EXPECT_FALSE(app.whatif.error.empty());
}

TEST_F(WhatIfWindowTest, SolverSeedRepeatsARunAndReportsComeAsSheets) {
  // Maximise B5 = B2*5 with 0 <= B2 <= 4 by the Evolutionary method with a
  // seed: the same seed gives the same value again.
  open_whatif_window(app, WhatIfTool::Solver);
  // A reference, so the changes below reach the form that the window draws and runs.
  SolverForm& f = app.whatif.solver;
  f.variables = "B2";
  f.constraints = "B2 <= 4\nB2 >= 0";
  f.method = 2;
  // Without a fixed seed the exact comparison of the two runs could not hold.
  f.random_seed = "3";
  f.population_size = "20";
  frame();
  frame();  // the settings show for the Evolutionary method
  ImGuiWindow* w = ImGui::FindWindowByName("###whatif_window");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(find_item(w->GetID("##sv_seed")));
  ASSERT_TRUE(run_whatif_window(app)) << app.whatif.error;
  const double first = b2();
  // A random search only comes near the bound of 4, so the tolerance is wider than for Simplex LP.
  EXPECT_NEAR(first, 4, 0.05);
  // Puts B2 back to 2, so that the second run starts from the same sheet as the first.
  app.undo();
  EXPECT_EQ(b2(), 2);
  ASSERT_TRUE(run_whatif_window(app)) << app.whatif.error;
  // Compared exactly: the same seed and the same start must repeat every step.
  EXPECT_EQ(b2(), first);
  // A limits report is not made for the Evolutionary method: the window
  // says why in Italian.
  f.limits_report = true;
  EXPECT_FALSE(run_whatif_window(app));
  EXPECT_EQ(app.whatif.error, "Il rapporto limiti è disponibile per Simplex LP e GRG non lineare.");

  // Simplex LP with both reports: two new sheets, named in the outcome.
  const std::size_t sheets = app.document.workbook().sheets.size();
  // The limits report asked for above is still on, and with Simplex LP it is accepted.
  f.method = 1;
  f.answer_report = true;
  ASSERT_TRUE(run_whatif_window(app)) << app.whatif.error;
  EXPECT_EQ(app.document.workbook().sheets.size(), sheets + 2);
  EXPECT_NE(app.whatif.outcome.find("Rapporti: Answer Report 1, Limits Report 1."), std::string::npos)
      << app.whatif.outcome;
  frame();
  EXPECT_FALSE(find_item(w->GetID("##sv_seed")));  // not for Simplex LP
}

TEST_F(WhatIfWindowTest, ConsolidationSumsItsSourcesIntoTheDestination) {
  ASSERT_TRUE(app.document.set_cell("Foglio1", 2, 1, "3"));
  open_whatif_window(app, WhatIfTool::Consolidate);
  EXPECT_EQ(app.whatif.consolidate.destination, "B5");  // from the selection
  // The same two cells are given twice and function 0 adds them up: D1 gets 2+2 = 4 and D2 gets
  // 3+3 = 6.
  app.whatif.consolidate = {"B2:B3\nB2:B3", "D1", 0, false, false};
  ASSERT_TRUE(run_whatif_window(app)) << app.whatif.error;
  const Sheet& s = *app.document.find_sheet("Foglio1");
  EXPECT_EQ(s.value_at(0, 3).as_number(), 4);
  EXPECT_EQ(s.value_at(1, 3).as_number(), 6);
  EXPECT_FALSE(app.whatif.open);
  EXPECT_EQ(app.status_text, "Dati consolidati.");
}

}  // namespace
}  // namespace tavix
