#include "src/shell/system_clipboard.h"

#include <gtest/gtest.h>

#include "src/shell/tests/headless_ui.h"

namespace tavix {
namespace {

// The window's clipboard carries plain text only: a copy with richer
// flavours leaves its text there, and a paste offers no HTML or RTF it
// could not have read.
TEST(SystemClipboard, PlainTextTravelsAndRichFlavoursAreNotOffered) {
  test::HeadlessUi ui;
  ui.frame([] {
    SystemClipboard clipboard;
    word::ui::ClipboardData copy;
    copy.text = "Caro Mario,\nà presto 😀";
    copy.html = "<p>Caro Mario</p>";
    copy.rtf = "{\\rtf1 Caro Mario}";
    clipboard.write(copy);
    const word::ui::ClipboardData read = clipboard.read();
    EXPECT_EQ(read.text, "Caro Mario,\nà presto 😀");
    EXPECT_FALSE(read.html.has_value());
    EXPECT_FALSE(read.rtf.has_value());
    ImGui::SetClipboardText("da un altro programma");
    EXPECT_EQ(clipboard.read().text, "da un altro programma");
  });
}

}  // namespace
}  // namespace tavix
