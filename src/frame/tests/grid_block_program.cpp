// The real program with one workbook block on its page, for the window
// tests: the start file is answered by a reader that builds the document
// through the document's own operations (a block showing Foglio1, 6 rows by
// 4 columns, under one paragraph), so the grid can be tried as a user meets
// it before the program can insert or read workbook blocks itself.
// With TAVIX_GRID_CHART set, the sheet holds four months of sales and a
// 300 x 110 column chart of them at D1, inserted by the engine's command.
// With TAVIX_GRID_FILTER set, A1:B6 holds names and regions under the
// column filter's buttons.
// With TAVIX_GRID_VALIDATION set, A1 holds a list validation (Nord, Sud,
// Centro) with its in-cell list and an input message.
// With TAVIX_GRID_FROZEN set, the block shows 120 rows, A1 holds "Titolo"
// and the panes are frozen below row 1.
// With TAVIX_GRID_OBJECTS set, the sheet holds a red rectangle (120 x 60 at
// D1) and an orange 40 x 30 picture (at B4), inserted by the engine's
// commands.
// With TAVIX_GRID_GOALSEEK set, B2 holds 2 and B5 computes =B2*5, for a
// goal seek from the Data tab.
// With TAVIX_GRID_PIVOT set, A1:C5 holds sales by zone and month (Zona,
// Mese, Importo) for a pivot table made from the window.
// Everything else (renderer choice, settings, fonts, loop) is the program's.
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <string>
#include <utility>

#include "src/shell/options.h"
#include "src/app/settings.h"
#include "src/shell/shell.h"
#include "src/shell/start.h"
#include "src/frame/tavix_app.h"

namespace {

// Every sheet view of every workbook block shows 6 rows by 8 columns, room
// for the objects placed next to the data.
void show_six_rows_by_eight_columns(tavix::doc::CompositeDocument& document) {
  for (tavix::doc::DocBlock& block : document.blocks)
    if (tavix::doc::WorkbookBlock* wb = block.sheet())
      for (tavix::doc::SheetView& view : wb->sheets) {
        view.rows = 6;
        view.cols = 8;
      }
}

}  // namespace

int main() {
  tavix::AppServices services = tavix::AppServices::standard();
  services.read_own_document = [](const std::string&) -> std::expected<tavix::OpenedDocument, std::string> {
    tavix::doc::CompositeDocument document = tavix::doc::CompositeDocument::new_empty();
    if (auto added = document.add_sheets(1, "Cartella", {"Foglio1"}, 6, 4); !added)
      return std::unexpected(added.error().italian);
    if (std::getenv("TAVIX_GRID_CHART") != nullptr) {
      const char* rows[][2] = {{"Mese", "Vendite"}, {"gen", "10"}, {"feb", "14"}, {"mar", "9"}, {"apr", "20"}};
      for (uint32_t r = 0; r < 5; ++r)
        for (uint32_t c = 0; c < 2; ++c) (void)document.set_cell("Foglio1", r, c, rows[r][c]);
      tavix::JsonValue chart = tavix::JsonValue::object();
      chart["type"] = "column";
      chart["at"] = "D1";
      chart["title"] = "Vendite";
      chart["width"] = 300;
      chart["height"] = 110;
      document.run_on_range("Foglio1", "A1:B5", "insert.chart", std::move(chart));
      show_six_rows_by_eight_columns(document);
    }
    if (std::getenv("TAVIX_GRID_FILTER") != nullptr) {
      // Names and regions under a header row, with the column filter on.
      const char* rows[][2] = {{"Nome", "Regione"}, {"Anna", "Sud"},  {"Bruno", "Nord"},
                               {"Carla", "Centro"}, {"Dario", "Sud"}, {"Elena", "Nord"}};
      for (uint32_t r = 0; r < 6; ++r)
        for (uint32_t c = 0; c < 2; ++c) (void)document.set_cell("Foglio1", r, c, rows[r][c]);
      document.run_on_range("Foglio1", "A1:B6", "data.filter", tavix::JsonValue{{"range", "A1:B6"}});
    }
    if (std::getenv("TAVIX_GRID_OBJECTS") != nullptr) {
      tavix::JsonValue shape = tavix::JsonValue::object();
      shape["kind"] = "rectangle";
      shape["at"] = "D1";
      shape["width"] = 120;
      shape["height"] = 60;
      shape["fill"] = "#C00000";
      document.run_on_range("Foglio1", "D1", "insert.shape", std::move(shape));
      tavix::JsonValue picture = tavix::JsonValue::object();
      picture["base64"] =
          "iVBORw0KGgoAAAANSUhEUgAAACgAAAAeCAIAAADRv8uKAAAAKklEQVR42u3NMQ0AAAgDsElGMlImA44m/ZudnIhYLBaLxWKxWCwWi//"
          "GBTfZJ1sT5Iz1AAAAAElFTkSuQmCC";
      picture["at"] = "B4";
      document.run_on_range("Foglio1", "B4", "insert.picture", std::move(picture));
      show_six_rows_by_eight_columns(document);
    }
    if (std::getenv("TAVIX_GRID_VALIDATION") != nullptr) {
      document.run_on_range("Foglio1", "A1", "data.validation",
                            tavix::JsonValue{{"range", "A1"},
                                             {"type", "list"},
                                             {"formula1", "Nord,Sud,Centro"},
                                             {"inputTitle", "Zona"},
                                             {"inputMessage", "Scegli la zona"}});
    }
    if (std::getenv("TAVIX_GRID_FROZEN") != nullptr) {
      (void)document.set_cell("Foglio1", 0, 0, "Titolo");
      document.run_on_range("Foglio1", "A2", "view.freezePanes", tavix::JsonValue{{"cell", "A2"}});
      for (tavix::doc::DocBlock& block : document.blocks)
        if (tavix::doc::WorkbookBlock* wb = block.sheet())
          for (tavix::doc::SheetView& view : wb->sheets) view.rows = 120;
    }
    if (std::getenv("TAVIX_GRID_GOALSEEK") != nullptr) {
      (void)document.set_cell("Foglio1", 1, 1, "2");
      (void)document.set_cell("Foglio1", 4, 1, "=B2*5");
    }
    if (std::getenv("TAVIX_GRID_PIVOT") != nullptr) {
      const char* rows[][3] = {{"Zona", "Mese", "Importo"}, {"Nord", "gen", "10"}, {"Sud", "feb", "5"},
                               {"Nord", "mar", "2"},        {"Centro", "apr", "4"}};
      for (uint32_t r = 0; r < 5; ++r)
        for (uint32_t c = 0; c < 3; ++c) (void)document.set_cell("Foglio1", r, c, rows[r][c]);
    }
    document.clear_engine_history();
    return tavix::OpenedDocument{std::move(document), false};
  };
  const tavix::Renderer renderer = tavix::renderer_from_env(std::getenv("TAVIX_OPENGL"));
  const tavix::RunResult result = tavix::run_window(
      "Tavix", tavix::build_native_options(renderer, tavix::load_settings().window),
      [&services](tavix::CreationContext& context) {
        return tavix::create_tavix_app(context, std::string("cartella.json"), std::move(services));
      });
  if (!result) {
    std::fprintf(stderr, "Tavix: %s\n", result.error().message.c_str());
    return 1;
  }
  return 0;
}
