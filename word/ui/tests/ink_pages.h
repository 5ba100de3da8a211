// A session shown as one page box for the canvas's ink and table tools,
// and the commands they ran through it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/ui/ink/ink_layer.h"

namespace tavix::word::ui::test {

struct InkPages {
  Session s;
  std::vector<InkPageBox> boxes;
  std::vector<float> widths;
  std::vector<std::pair<std::string, JsonValue>> sent;
  InkRun run = [this](std::string_view id, const JsonValue& args) {
    sent.emplace_back(std::string(id), args);
    return s.execute(id, args);
  };

  // `text` as the document, its first page shown with its top left corner
  // at (left, top) at `zoom`.
  void load(const std::string& text, float left, float top, float zoom) {
    s.load_document(Document::from_plain_text(text));
    const auto& page = s.layout()->pages[0];
    boxes.push_back({left, top, left + page.width * zoom, top + page.height * zoom});
    widths.push_back(page.width);
  }
  InkFrame frame() const { return {boxes, widths, 1}; }
};

}  // namespace tavix::word::ui::test
