// A document holding a chart with a title and a process diagram, built
// through commands, saved and exported to PDF for the LibreOffice check
// (outside CI: TAVIX_OBJECTS_SAMPLE_OUT names the folder to write to).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "word/engine/tests/objects_fixture.h"

namespace tavix::word {
namespace {

using test::ObjectDoc;

TEST(ObjectsInterop, WritesTheChartAndDiagramSample) {
  const char* out = std::getenv("TAVIX_OBJECTS_SAMPLE_OUT");
  if (!out) GTEST_SKIP() << "TAVIX_OBJECTS_SAMPLE_OUT names the folder for the sample";
  const std::filesystem::path dir(out);
  ObjectDoc d("Primo paragrafo del campione.\nSecondo paragrafo.\nTerzo paragrafo.");
  d.caret(ObjectDoc::at(0, 0));
  d.ok("insert.chart",
       R"({"type": "column", "title": "Vendite annuali", "legend": "none", "width": 300, "height": 200,
           "data": {"categories": ["Nord", "Sud"], "series": [{"name": "Anno", "values": [4, 7]}]}})");
  d.caret(ObjectDoc::at(2, 0));
  d.ok("insert.smartArt", R"({"layout": "process", "items": ["Alfa", "Beta", "Gamma"], "width": 360, "height": 120})");
  d.ok("file.saveAs", JsonValue{{"path", (dir / "objects-sample.docx").string()}}.dump());
  d.ok("file.exportPdf", JsonValue{{"path", (dir / "objects-sample.pdf").string()}}.dump());
}

}  // namespace
}  // namespace tavix::word
