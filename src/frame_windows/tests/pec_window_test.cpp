// The certified-mail window: the provider choice and the download button's
// rule as plain decisions, and the window drawn without a display, clicked
// with the pointer.
#include "src/frame_windows/pec_window.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "src/app/app.h"
#include "src/app/translate.h"
#include "src/shell/tests/headless_ui.h"

namespace tavix {
namespace {

// Checks the certified-mail window first as plain decisions on a PecConfig, then as a drawn window
// whose items are found by ID and clicked. The fixture replaces the services with a password map
// in memory and a mailbox reading that ends with an empty import, so a click travels through app
// into these fakes and its effect is read back from app's fields. SetUp draws the first frame, and
// later frames pick up what a test changes in app or in the map.
TEST(PecForm, ProviderChoiceFollowsHostAndPort) {
  PecConfig config;
  config.host = "imap.example.net";
  EXPECT_EQ(pec_provider_shown(config), "Altro");
  choose_pec_provider(config, 0);
  EXPECT_EQ(config.host, "imaps.pec.aruba.it");
  EXPECT_EQ(config.port, 993);
  EXPECT_EQ(pec_provider_shown(config), "Aruba PEC (…@pec.it)");
  config.port = 995;
  EXPECT_EQ(pec_provider_shown(config), "Altro");
  choose_pec_provider(config, 1);
  EXPECT_EQ(pec_provider_shown(config), "Legalmail (InfoCert)");
  config.host = "MBOX.cert.legalmail.it";  // exact, letter case included
  EXPECT_EQ(pec_provider_shown(config), "Altro");
  choose_pec_provider(config, 2);  // "Altro": nothing changes
  EXPECT_EQ(config.host, "MBOX.cert.legalmail.it");
  choose_pec_provider(config, 9);
  EXPECT_EQ(config.host, "MBOX.cert.legalmail.it");
}

// Each row but the first breaks one condition: a host of blanks, a user of blanks and a tab, or a
// reading under way. Blank text therefore counts as missing.
TEST(PecForm, DownloadNeedsHostAddressAndNoRunningReading) {
  struct Case {
    const char* host;
    const char* user;
    bool busy;
    bool enabled;
  };
  for (const Case& c : {Case{"imaps.pec.aruba.it", "a@pec.it", false, true}, Case{"   ", "a@pec.it", false, false},
                        Case{"imaps.pec.aruba.it", " \t", false, false}, Case{"imaps.pec.aruba.it", "a@pec.it", true, false}}) {
    PecConfig config;
    config.host = c.host;
    config.user = c.user;
    EXPECT_EQ(pec_download_enabled(config, c.busy), c.enabled) << c.host << "|" << c.user << "|" << c.busy;
  }
}

class PecWindow : public ::testing::Test, protected test::WindowFrames {
 protected:
  // The callback uses app, a member built after this base, so no frame may be drawn before
  // construction ends; SetUp draws the first one.
  PecWindow() : WindowFrames("###pec", ImVec2(7, 5), [this] { pec_window(app); }) {}
  void SetUp() override {
    app.settings.pec.user = "azienda@pec.it";
    app.pec_open = true;
    frame();
  }

  AppServices services() {
    AppServices s;
    s.load_settings = [] { return AppSettings{}; };
    s.save_settings = [](const AppSettings&) {};
    s.load_pec_password = [this](std::string_view address) -> std::optional<std::string> {
      auto it = keys.find(std::string(address));
      if (it == keys.end()) return std::nullopt;
      return it->second;
    };
    s.has_pec_password = [this](std::string_view address) { return keys.contains(std::string(address)); };
    s.forget_pec_password = [this](std::string_view address) { keys.erase(std::string(address)); };
    // Counts the call and sends a single PecDone with an empty import, which ends the reading with
    // no invoice found.
    s.read_pec_mailbox = [this](const ricevute::MailboxConfig&, std::string,
                                const std::function<bool(ricevute::PecMessage)>& send, const std::function<void()>&) {
      ++readings;
      send(ricevute::PecDone{ricevute::ReceivedImport{}});
    };
    return s;
  }

  ImGuiID button(std::string_view italian) { return window()->GetID(translate_ui_text(italian).data()); }
  // The button sits inside "pec_grid", so its ID is hashed with the grid's ID as seed; button()
  // would give a different ID for the same label.
  ImGuiID forget_button() {
    return ImHashStr(translate_ui_text(std::string_view("Dimentica")).data(), 0, window()->GetID("pec_grid"));
  }

  // The map and the counter stand before app because the services given to app capture this and
  // use them: they are built first and destroyed last.
  std::map<std::string, std::string> keys;
  int readings = 0;
  Application app = Application::create(services(), std::nullopt);
};

TEST_F(PecWindow, DownloadStartsAReadingAndCloseClosesTheWindow) {
  ASSERT_NE(window(), nullptr);
  app.pec_password = "segreto";
  const std::optional<ImVec2> download = locate(button("📥 Scarica"));
  ASSERT_TRUE(download);
  click(*download);
  // Draws frames while the job still has something to deliver, at most 200, so a reading that does
  // not end fails the checks below instead of hanging.
  for (int i = 0; i < 200 && app.poll_pec_job(); ++i) frame();
  EXPECT_EQ(readings, 1);
  EXPECT_EQ(app.pec_status, "Nessuna fattura nella PEC negli ultimi 60 giorni.");
  const std::optional<ImVec2> close = locate(button("Chiudi"));
  ASSERT_TRUE(close);
  click(*close);
  EXPECT_FALSE(app.pec_open);
}

// A password typed and never used does not outlive the window: closed by
// its button or by its title bar's cross, the field is wiped.
TEST_F(PecWindow, ClosingTheWindowWipesATypedPassword) {
  for (const bool by_cross : {false, true}) {
    // The first pass leaves the window closed, so each pass opens it again.
    app.pec_open = true;
    frame();
    app.pec_password = "n0n-usat4";
    frame();
    if (by_cross) {
      // "#CLOSE" is the name Dear ImGui gives the title bar's cross, hashed with the window's ID.
      const std::optional<ImVec2> cross = locate(window()->GetID("#CLOSE"));
      ASSERT_TRUE(cross);
      click(*cross);
    } else {
      const std::optional<ImVec2> close = locate(button("Chiudi"));
      ASSERT_TRUE(close);
      click(*close);
    }
    EXPECT_FALSE(app.pec_open) << by_cross;
    EXPECT_TRUE(app.pec_password.empty()) << by_cross;
    // Looks through the whole capacity, past the string's end. The first letter is left out of the
    // search because clear() alone would overwrite just that one with the terminator and leave
    // "0n-usat4" behind it.
    EXPECT_EQ(std::string_view(app.pec_password.data(), app.pec_password.capacity()).find("0n-usat4"),
              std::string_view::npos)
        << by_cross;
    EXPECT_EQ(readings, 0);
  }
}

TEST_F(PecWindow, ForgetShowsOnlyForAStoredPassword) {
  EXPECT_FALSE(locate(forget_button())) << "no stored password, no button";
  keys["azienda@pec.it"] = "vecchia";
  frame();
  const std::optional<ImVec2> forget = locate(forget_button());
  ASSERT_TRUE(forget);
  click(*forget);
  EXPECT_TRUE(keys.empty());
  // An empty address never has a stored password.
  keys[""] = "x";
  app.settings.pec.user.clear();
  // The map now has an entry under the empty address, so has_pec_password would answer true; app
  // has to say no by itself.
  EXPECT_FALSE(app.pec_password_stored());
}

}  // namespace
}  // namespace tavix
