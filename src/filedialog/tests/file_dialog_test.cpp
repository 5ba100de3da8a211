/*
 * Checks the file dialogs from both ends: the exact command line or portal request that goes out,
 * and how an answer comes back as paths, as none or as a failure. Two fixtures stand in for the
 * desktop. One writes a shell script in place of zenity and points the bus address at nothing, so
 * that calls fall through to the script; the other starts a private D-Bus daemon and serves a
 * FileChooser object on it from a second thread. A test sets the answer first, then makes the
 * dialog call, and only then reads what was recorded.
 */
#include "src/filedialog/file_dialog.h"
#include "src/filedialog/editor_dialogs.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "src/filedialog/tests/private_bus.h"

extern char** environ;

namespace tavix::filedialog {
namespace {

using test::connect_to;
using test::PrivateBus;
using test::ServedConnection;

namespace fs = std::filesystem;

// The order of endings counts: "json" comes first in its filter, so it is the one added to a bare
// name when that filter is chosen. "DOC" is in capitals to show that the patterns come out as
// *.doc *.DOC whatever the case written here.
const std::vector<FileFilter> kFilters = {
    {"Documenti e cartelle", {"json", "xlsx"}},
    {"Word", {"docx", "DOC"}},
};

// Makes only the outer temporary folder and returns a path inside it that does not exist yet. The
// caller creates that path, and removes its parent_path() at the end so that the outer folder goes
// too.
fs::path fresh_folder(const char* name) {
  // mkdtemp writes the final name over the X's, so this has to be a writable array, not a pointer
  // to a literal.
  char templ[] = "/tmp/tavix-dialog-XXXXXX";
  const char* made = ::mkdtemp(templ);
  EXPECT_NE(made, nullptr);
  return fs::path(made) / name;
}

// An empty host and "localhost" both count as local; another host or scheme gives none. So does an
// escape that is cut short or not hexadecimal, and a NUL, whether escaped or raw. The raw case
// passes its length because a plain C string would end at the NUL: 16 is the 15 characters and the
// literal's own terminator.
TEST(FileUri, DecodesLocalPathsOnly) {
  expect_results<std::string, std::optional<std::string>>(path_from_file_uri, {
      {"file:///home/ada/a%20b.json", "/home/ada/a b.json"},
      {"file://localhost/tmp/x", "/tmp/x"},
      {"file:///tmp/%C3%A8.xlsx", "/tmp/\u00E8.xlsx"},
      {"file:///tmp/100%25", "/tmp/100%"},
      {"file://server/share/x", std::nullopt},
      {"https://example.org/x", std::nullopt},
      {"file:///tmp/%2", std::nullopt},
      {"file:///tmp/%zz", std::nullopt},
      {"file:///tmp/a%00b", std::nullopt},
      {std::string("file:///tmp/a\0b", 16), std::nullopt},
  });
}

TEST(Zenity, ArgumentsByKind) {
  DialogRequest open{DialogKind::Open, "Apri", kFilters, {}};
  EXPECT_EQ(zenity_arguments(open),
            (std::vector<std::string>{"--file-selection", "--title=Apri",
                                      "--file-filter=Documenti e cartelle | *.json *.JSON *.xlsx *.XLSX",
                                      "--file-filter=Word | *.docx *.DOCX *.doc *.DOC"}));
  // The proposed name holds a blank and a dash, yet stays one argument behind "--filename=", so
  // "-x" cannot be read as an option.
  DialogRequest save{DialogKind::Save, "Salva", {{"Documento Tavix", {"json"}}}, "conti -x.tvdoc.json"};
  EXPECT_EQ(zenity_arguments(save),
            (std::vector<std::string>{"--file-selection", "--title=Salva", "--save", "--confirm-overwrite",
                                      "--filename=conti -x.tvdoc.json",
                                      "--file-filter=Documento Tavix | *.json *.JSON"}));
  // An empty title and an empty filter list leave their arguments out altogether. The newline
  // separator matches the one path per line that run_dialog splits in SeveralFilesComeOnePerLine.
  DialogRequest many{DialogKind::OpenMany, "", {}, {}};
  EXPECT_EQ(zenity_arguments(many), (std::vector<std::string>{"--file-selection", "--multiple", "--separator=\n"}));
  // An Open in a folder: zenity opens in a name ending in "/".
  DialogRequest in_folder{DialogKind::Open, "", {}, "/home/anna/Lettere"};
  EXPECT_EQ(zenity_arguments(in_folder), (std::vector<std::string>{"--file-selection", "--filename=/home/anna/Lettere/"}));
}

// A stand-in zenity: writes its arguments, one per line, beside itself,
// prints what the test asks for and exits with the status asked for.
class ZenityStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fresh_folder("bin");
    fs::create_directories(folder);
    program = folder / "zenity";
    // The script finds its files through $0, so it needs no environment and works only when
    // started by its path. "args" is rewritten on each run; "answer" and "status" must exist
    // before the dialog call.
    std::ofstream(program) << "#!/bin/sh\n"
                              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n"
                              "cat \"$(dirname \"$0\")/answer\"\n"
                              "exit $(cat \"$(dirname \"$0\")/status\")\n";
    fs::permissions(program, fs::perms::owner_all);
    environment.zenity = program.string();
    // No portal: a bus address where nothing listens.
    environment.bus_address = "unix:path=" + (folder / "no-bus").string();
  }
  // `folder` is the "bin" inside the temporary folder, so its parent is what has to go.
  void TearDown() override { fs::remove_all(folder.parent_path()); }

  // Replaces both files, so one call sets the whole outcome of the next dialogs until it is called
  // again.
  void answer(std::string_view out, int status) {
    std::ofstream(folder / "answer") << out;
    std::ofstream(folder / "status") << status;
  }
  // Gives the arguments of the latest run only, each ended by a newline, which is why the tests
  // can search for "--multiple\n" as a whole argument.
  std::string arguments() const {
    std::ifstream in(folder / "args");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path folder;
  fs::path program;
  DialogEnvironment environment;
};

TEST_F(ZenityStandIn, TheChosenPathComesBackAsItIs) {
  // A path with blanks, quotes and a semicolon: it never meets a shell.
  answer("/tmp/a b/\"x\";rm -rf.json\n", 0);
  // Only the newline that ends zenity's output is dropped; the blanks, quotes and semicolon stay.
  EXPECT_EQ(open_file("Apri", kFilters, environment), "/tmp/a b/\"x\";rm -rf.json");
  EXPECT_EQ(arguments(), "--file-selection\n--title=Apri\n"
                         "--file-filter=Documenti e cartelle | *.json *.JSON *.xlsx *.XLSX\n"
                         "--file-filter=Word | *.docx *.DOCX *.doc *.DOC\n");
}

TEST_F(ZenityStandIn, CancelledFailedAndEmptyAnswersGiveNone) {
  // Only a dialog that could not be shown counts as failed: the window
  // says so, where a cancel needs no word.
  answer("", 1);
  EXPECT_EQ(open_file("Apri", kFilters, environment), std::nullopt);
  EXPECT_FALSE(last_dialog_failed());
  // A path was printed, but the status decides: with 255 the output is not used and the dialog
  // counts as failed.
  answer("/tmp/x.json\n", 255);
  EXPECT_EQ(open_file("Apri", kFilters, environment), std::nullopt);
  EXPECT_TRUE(last_dialog_failed());
  // Success with no output gives none without being a failure, the same result as a cancel.
  answer("", 0);
  EXPECT_EQ(save_file("Salva", kFilters, "x.json", environment), std::nullopt);
  EXPECT_FALSE(last_dialog_failed());
  environment.zenity = (folder / "missing-zenity").string();
  EXPECT_EQ(open_file("Apri", kFilters, environment), std::nullopt);
  EXPECT_TRUE(last_dialog_failed());
  // A good run after a failed one shows that the flag describes the latest dialog and does not
  // stick.
  answer("/tmp/x.json\n", 0);
  environment.zenity = program.string();
  EXPECT_EQ(open_file("Apri", kFilters, environment), "/tmp/x.json");
  EXPECT_FALSE(last_dialog_failed());
}

TEST_F(ZenityStandIn, SeveralFilesComeOnePerLine) {
  // The newline after the last path must not add an empty third entry.
  answer("/tmp/a.png\n/tmp/b c.png\n", 0);
  DialogRequest many{DialogKind::OpenMany, "Inserisci immagine", {{"Immagini", {"png"}}}, {}};
  EXPECT_EQ(run_dialog(many, environment), (std::vector<std::string>{"/tmp/a.png", "/tmp/b c.png"}));
}

// The portal's side of a FileChooser call: what it received, and what it
// answers.
struct PortalScript {
  // The fields down to `forger_address` are set by the test, the rest are filled in by
  // on_file_chooser on the portal's thread. There is no lock: a test writes before its dialog call
  // and reads after it returns, and the handler is done with the script once it has sent the
  // response.
  uint32_t code = 0;
  std::vector<std::string> uris;
  std::optional<std::string> current_filter;  // the filter the user chose, by name
  // Before answering, another program on the bus sends a forged Response
  // for the same request object.
  bool forge = false;
  std::string forger_address;

  std::string method;
  std::string title;
  std::string token;
  // Appended to and not cleared between calls, so a test that compares the filter names should
  // make a single dialog call.
  std::vector<std::string> filter_names;
  std::vector<std::string> first_patterns;
  std::string current_name;
  std::optional<std::string> current_folder;  // as sent, without its NUL
  bool multiple = false;
};

// Sends a Response with the body "ua{sv}": the code, then the options. Once a step fails, r is
// negative and the later steps are skipped, so a half-built message is not sent.
int emit_response(sd_bus* bus, const std::string& path, uint32_t code, const std::vector<std::string>& uris,
                  const std::optional<std::string>& current_filter = std::nullopt) {
  sd_bus_message* m = nullptr;
  int r = sd_bus_message_new_signal(bus, &m, path.c_str(), "org.freedesktop.portal.Request", "Response");
  if (r >= 0) r = sd_bus_message_append(m, "u", code);
  if (r >= 0) r = sd_bus_message_open_container(m, 'a', "{sv}");
  if (current_filter) {
    // (name, [(0, "*.docx")]), as a portal reports the filter chosen.
    if (r >= 0) r = sd_bus_message_open_container(m, 'e', "sv");
    if (r >= 0) r = sd_bus_message_append(m, "s", "current_filter");
    if (r >= 0) r = sd_bus_message_open_container(m, 'v', "(sa(us))");
    if (r >= 0) r = sd_bus_message_open_container(m, 'r', "sa(us)");
    if (r >= 0) r = sd_bus_message_append(m, "s", current_filter->c_str());
    // The pattern is *.docx whichever filter is named. The case that names "Documenti e cartelle"
    // and still expects .json thus shows that the filter is found by its name.
    if (r >= 0) r = sd_bus_message_append(m, "a(us)", 1, 0u, "*.docx");
    // Closes the struct, the variant and the dictionary entry, in that order; the options array
    // stays open for "uris".
    for (int i = 0; i < 3 && r >= 0; ++i) r = sd_bus_message_close_container(m);
  }
  if (r >= 0) r = sd_bus_message_open_container(m, 'e', "sv");
  if (r >= 0) r = sd_bus_message_append(m, "s", "uris");
  if (r >= 0) r = sd_bus_message_open_container(m, 'v', "as");
  if (r >= 0) r = sd_bus_message_open_container(m, 'a', "s");
  for (const std::string& u : uris)
    if (r >= 0) r = sd_bus_message_append(m, "s", u.c_str());
  // Four containers are open here: the string array, its variant, the entry and the options array.
  for (int i = 0; i < 4 && r >= 0; ++i) r = sd_bus_message_close_container(m);
  if (r >= 0) r = sd_bus_send(bus, m, nullptr);
  sd_bus_message_unref(m);
  return r;
}

// Plays one whole portal call: records the arguments, works out the request's object path, replies
// with it and at once sends the Response. Every container entered must be left again, or the reads
// after it would start in the wrong place.
int on_file_chooser(sd_bus_message* m, void* userdata, sd_bus_error*) {
  PortalScript& s = *static_cast<PortalScript*>(userdata);
  s.method = sd_bus_message_get_member(m);
  const char* parent = nullptr;
  const char* title = nullptr;
  sd_bus_message_read(m, "ss", &parent, &title);
  s.title = title;
  sd_bus_message_enter_container(m, 'a', "{sv}");
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    sd_bus_message_read(m, "s", &key);
    const std::string k = key;
    if (k == "handle_token" || k == "current_name") {
      const char* v = nullptr;
      sd_bus_message_read(m, "v", "s", &v);
      (k == "handle_token" ? s.token : s.current_name) = v;
    } else if (k == "current_folder") {
      sd_bus_message_enter_container(m, 'v', "ay");
      const void* bytes = nullptr;
      size_t size = 0;
      sd_bus_message_read_array(m, 'y', &bytes, &size);
      std::string folder(static_cast<const char*>(bytes), size);
      // The folder travels as bytes with a closing NUL, which is taken off so that tests can
      // compare plain paths.
      if (!folder.empty() && folder.back() == '\0') folder.pop_back();
      s.current_folder = folder;
      sd_bus_message_exit_container(m);
    } else if (k == "multiple") {
      // sd-bus stores a D-Bus boolean in an int, so reading into a bool would write past it.
      int v = 0;
      sd_bus_message_read(m, "v", "b", &v);
      s.multiple = v != 0;
    } else if (k == "filters") {
      sd_bus_message_enter_container(m, 'v', "a(sa(us))");
      sd_bus_message_enter_container(m, 'a', "(sa(us))");
      while (sd_bus_message_enter_container(m, 'r', "sa(us)") > 0) {
        const char* name = nullptr;
        sd_bus_message_read(m, "s", &name);
        // Taken before the name is added, so it is true for the first filter alone and the
        // patterns of later ones are read but not kept.
        const bool first = s.filter_names.empty();
        s.filter_names.emplace_back(name);
        sd_bus_message_enter_container(m, 'a', "(us)");
        uint32_t kind = 0;
        const char* glob = nullptr;
        while (sd_bus_message_read(m, "(us)", &kind, &glob) > 0)
          if (first) s.first_patterns.emplace_back(glob);
        sd_bus_message_exit_container(m);
        sd_bus_message_exit_container(m);
      }
      sd_bus_message_exit_container(m);
      sd_bus_message_exit_container(m);
    } else {
      // An option not handled above still has to be consumed, because sd-bus will not leave an
      // entry that has unread content.
      sd_bus_message_skip(m, "v");
    }
    sd_bus_message_exit_container(m);
  }
  sd_bus_message_exit_container(m);

  // The request path is built from the caller's unique name without its colon and with dots made
  // underscores, then the token: sender ":1.42" with token "t" gives ".../request/1_42/t". The
  // caller can work out the same path before it calls.
  std::string sender = sd_bus_message_get_sender(m) + 1;
  for (char& c : sender)
    if (c == '.') c = '_';
  const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + s.token;
  sd_bus* bus = sd_bus_message_get_bus(m);
  if (s.forge) {
    // A second connection has a unique name of its own, so the forged signal matches the real one
    // in path, interface and member and differs in its sender. It is flushed before the real
    // answer is sent.
    if (sd_bus* forger = connect_to(s.forger_address)) {
      emit_response(forger, path, 0, {"file:///tmp/forged.json"});
      sd_bus_flush(forger);
      sd_bus_flush_close_unref(forger);
    }
  }
  // The reply is sent before the signal on the same connection, so the caller receives them in
  // that order.
  sd_bus_reply_method_return(m, "o", path.c_str());
  emit_response(bus, path, s.code, s.uris, s.current_filter);
  return 1;
}

// Both methods share one handler, which records the member name so that a test can tell an open
// from a save.
const sd_bus_vtable kFileChooserVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("OpenFile", "ssa{sv}", "o", on_file_chooser, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SaveFile", "ssa{sv}", "o", on_file_chooser, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

// The stand-in portal: owns the portal's name on the private bus and serves
// FileChooser on a thread of its own until the test ends.
class StandInPortal : public ServedConnection {
 public:
  // The script is held by reference and handed to the handler as its userdata, so it must outlive
  // this object. The set-up runs before the serving thread starts, and ready() is false when the
  // name could not be taken.
  StandInPortal(const std::string& address, PortalScript& script)
      : ServedConnection(address, [&script](sd_bus* bus) {
          sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/portal/desktop",
                                   "org.freedesktop.portal.FileChooser", kFileChooserVtable, &script);
          return sd_bus_request_name(bus, "org.freedesktop.portal.Desktop", 0) >= 0;
        }) {}
};

// A private bus with the stand-in portal on it, serving `script` as the
// test sets it before start(); `env` reaches that bus.
class Portal : public ::testing::Test {
 protected:
  // The portal answers with `code`; whatever it answers is final, so the
  // fallback (zenity) must not be asked.
  void start_answering(uint32_t code) {
    script.code = code;
    // An ASSERT inside start() leaves only start(), so its callers need this wrapper to stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(start());
    env.zenity = "/nonexistent/zenity-must-not-run";
  }
  void start() {
    ASSERT_TRUE(bus.running());
    portal.emplace(bus.address(), script);
    ASSERT_TRUE(portal->ready());
    env.bus_address = bus.address();
  }

  // The order matters on destruction: `portal` goes first, joining its thread and closing its
  // connection, while the script it uses and the bus it is connected to still exist.
  PrivateBus bus;
  PortalScript script;
  std::optional<StandInPortal> portal;
  DialogEnvironment env;
};

TEST_F(Portal, NoBusOrNoPortalMeansTheFallback) {
  env.bus_address = "unix:path=/nonexistent/tavix-no-bus";
  EXPECT_EQ(portal_dialog({DialogKind::Open, "Apri", kFilters, {}}, env), std::nullopt);
  ASSERT_TRUE(bus.running());
  // The bus now answers but nobody owns the portal's name, since start() was not called; that must
  // give the same result as no bus at all.
  env.bus_address = bus.address();
  EXPECT_EQ(portal_dialog({DialogKind::Open, "Apri", kFilters, {}}, env), std::nullopt);
}

TEST_F(Portal, OpenSendsTitleAndFiltersAndReadsTheChosenFile) {
  script.uris = {"file:///tmp/Conti%20di%20casa.tvdoc.json"};
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(open_file("Apri", kFilters, env), "/tmp/Conti di casa.tvdoc.json");
  EXPECT_EQ(script.method, "OpenFile");
  EXPECT_EQ(script.title, "Apri");
  EXPECT_EQ(script.filter_names, (std::vector<std::string>{"Documenti e cartelle", "Word"}));
  EXPECT_EQ(script.first_patterns, (std::vector<std::string>{"*.json", "*.JSON", "*.xlsx", "*.XLSX"}));
  EXPECT_FALSE(script.multiple);
}

TEST_F(Portal, SaveProposesTheNameAndCancelGivesNone) {
  // A cancelled portal dialog is an answer: zenity is not asked.
  ASSERT_NO_FATAL_FAILURE(start_answering(1));
  EXPECT_EQ(save_file("Salva con nome", kFilters, "Bilancio.tvdoc.json", env), std::nullopt);
  EXPECT_EQ(script.method, "SaveFile");
  EXPECT_EQ(script.current_name, "Bilancio.tvdoc.json");
  EXPECT_FALSE(script.current_folder.has_value()) << "a bare name: the portal's own folder";
}

// A proposed path opens the dialog in the document's folder (issue 124).
TEST_F(Portal, SaveOfAProposedPathOpensInItsFolder) {
  ASSERT_NO_FATAL_FAILURE(start_answering(1));
  EXPECT_EQ(save_file("Salva con nome", kFilters, "/home/anna/Lettere/Invito.docx", env), std::nullopt);
  // The proposed path is split: its last part becomes the name, the rest the folder.
  EXPECT_EQ(script.current_name, "Invito.docx");
  EXPECT_EQ(script.current_folder, std::optional<std::string>("/home/anna/Lettere"));
}

TEST_F(Portal, OpenStartsInTheFolderAskedFor) {
  // The answer is a cancel because only the request matters here.
  ASSERT_NO_FATAL_FAILURE(start_answering(1));
  EXPECT_EQ(open_file("Apri", kFilters, env, "/home/anna/Lettere"), std::nullopt);
  EXPECT_EQ(script.method, "OpenFile");
  EXPECT_EQ(script.current_folder, std::optional<std::string>("/home/anna/Lettere"));
}

TEST_F(Portal, AResponseFromAnotherProgramIsIgnored) {
  script.forge = true;
  script.forger_address = bus.address();
  script.uris = {"file:///tmp/chosen.json"};
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(open_file("Apri", kFilters, env), "/tmp/chosen.json");
}

// The portal says which filter the user chose: a Save's name with no ending
// of any filter gets that filter's, as the built-in browser gives it; a
// name with one keeps it, and so does one whose other form is a file the
// dialog never offered to replace. An Open's name is never changed.
TEST_F(Portal, ASaveNameWithoutAnEndingTakesTheChosenFilters) {
  const fs::path dir = fresh_folder("portal-ending");
  fs::create_directories(dir);
  // With this file present, completing "esiste" to "esiste.docx" would silently name a file the
  // user was never asked about.
  std::ofstream(dir / "esiste.docx") << "x";
  struct Case {
    std::string typed;
    std::optional<std::string> chosen;
    std::string written;
  };
  const std::string d = dir.string() + "/";
  // "finale" is not an ending of any filter, so .docx is added after it, while .json is kept
  // although it belongs to the filter not chosen. No chosen filter, or a name that matches none,
  // leaves the typed name alone.
  const Case cases[] = {
      {"lettera", "Word", "lettera.docx"},
      {"lettera.finale", "Word", "lettera.finale.docx"},
      {"lettera.DOC", "Word", "lettera.DOC"},
      {"lettera.json", "Word", "lettera.json"},
      {"lettera", "Documenti e cartelle", "lettera.json"},
      {"lettera", std::nullopt, "lettera"},
      {"lettera", "Un filtro che non c'è", "lettera"},
      {"esiste", "Word", "esiste"},
  };
  ASSERT_NO_FATAL_FAILURE(start_answering(0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + " " + c.chosen.value_or("-"));
    // The path is not percent-encoded, so typed names must keep to characters that stand for
    // themselves in a URI.
    script.uris = {"file://" + d + c.typed};
    script.current_filter = c.chosen;
    EXPECT_EQ(save_file("Salva con nome", kFilters, "Documento1", env), d + c.written);
  }
  // The same answer that gave "lettera.docx" for a save must come back unchanged from an open.
  script.uris = {"file://" + d + "lettera"};
  script.current_filter = "Word";
  EXPECT_EQ(open_file("Apri", kFilters, env), d + "lettera");
  fs::remove_all(dir.parent_path());
}

// The editor asks through its host: each kind reaches the dialog with the
// editor's filters, and a choice, a cancel and a dialog that could not be
// shown come back as the editor tells them apart.
TEST_F(ZenityStandIn, TheEditorsDialogsAreTheApplicationsOwn) {
  EditorFileDialogs dialogs(environment);
  const std::vector<word::ui::FileFilter> filters = {{"Word", {"docx"}}, {"Testo", {"txt"}}};
  answer("/tmp/lettera.docx\n", 0);
  EXPECT_EQ(dialogs.open_file("Apri", filters), "/tmp/lettera.docx");
  EXPECT_FALSE(dialogs.last_failed());
  // The whole text is compared, which also shows that no --filename is passed while no start
  // folder is set.
  EXPECT_EQ(arguments(), "--file-selection\n--title=Apri\n--file-filter=Word | *.docx *.DOCX\n"
                         "--file-filter=Testo | *.txt *.TXT\n");
  answer("/tmp/a.docx\n/tmp/b c.docx\n", 0);
  EXPECT_EQ(dialogs.open_files("Aggiungi", filters), (std::vector<std::string>{"/tmp/a.docx", "/tmp/b c.docx"}));
  EXPECT_NE(arguments().find("--multiple\n"), std::string::npos);
  answer("/tmp/nuovo.docx\n", 0);
  EXPECT_EQ(dialogs.save_file("Salva con nome", filters, "Documento1.docx"), "/tmp/nuovo.docx");
  EXPECT_NE(arguments().find("--save\n--confirm-overwrite\n--filename=Documento1.docx\n"), std::string::npos);
  answer("", 1);
  EXPECT_EQ(dialogs.save_file("Salva con nome", filters, "Documento1.docx"), std::nullopt);
  EXPECT_FALSE(dialogs.last_failed());
  // The Open dialogs start in the folder the window gives, asked each time.
  std::string start = "/home/anna/Lettere";
  // The lambda captures `start` by reference, so the assignment further down changes the next
  // dialog's folder without another set_start_folder call.
  dialogs.set_start_folder([&start] { return start; });
  answer("/home/anna/Lettere/a.docx\n", 0);
  EXPECT_EQ(dialogs.open_file("Apri", filters), "/home/anna/Lettere/a.docx");
  EXPECT_NE(arguments().find("--filename=/home/anna/Lettere/\n"), std::string::npos) << arguments();
  start = "/tmp/altro";
  answer("/tmp/altro/b.png\n", 0);
  EXPECT_EQ(dialogs.open_files("Immagine", filters), (std::vector<std::string>{"/tmp/altro/b.png"}));
  EXPECT_NE(arguments().find("--filename=/tmp/altro/\n"), std::string::npos) << arguments();
  // Shares the bus address where nothing listens, so neither the portal nor zenity can show a
  // dialog.
  EditorFileDialogs missing(DialogEnvironment{environment.bus_address, 10.0, (folder / "missing-zenity").string()});
  EXPECT_EQ(missing.open_file("Apri", filters), std::nullopt);
  EXPECT_TRUE(missing.last_failed());
}

}  // namespace
}  // namespace tavix::filedialog
