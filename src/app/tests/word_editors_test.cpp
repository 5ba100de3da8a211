// The Word blocks' live editors: commands reach the active block, every
// copy of a block reads its session's document (an unedited one keeps its
// bytes), each step is undone by the engine that made it, a Word file
// opened is saved back to its file as DOCX (encrypted when it was), and
// unsaved Word edits hold a file action behind the save prompt.
#include "src/app/tests/quiet_app.h"
#include "src/app/word_editors.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <string>
#include <vector>

#include "src/app/doc_files.h"
#include "src/doc/tests/word_docx_fixture.h"
#include "src/doc/word_blocks.h"
#include "src/doc/tests/test_folder.h"
#include "word/docx/docx_writer.h"
#include "word/docx/encrypted_package.h"
#include "word/formats/formats.h"
#include "word/engine/session.h"

namespace tavix {
namespace {

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string body_text(const word::Document& document) { return document.story_text(word::StoryRef::body()); }

class WordEditorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = doc::testing::fresh_test_folder("word-editors");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  AppServices services() {
    AppServices s = test::quiet_services();
    s.choose_save_path = [this](std::string_view proposed) {
      proposed_names.emplace_back(proposed);
      return save_answer;
    };
    s.choose_export_path = [this](const filedialog::FileFilter&, std::string_view) { return export_answer; };
    s.open_with_default_program = [this](const std::string& target) { printed = target; };
    return s;
  }

  // A page of two Word blocks read from the same bytes, a paragraph between.
  void two_blocks(const std::vector<uint8_t>& bytes) {
    app.document.blocks.clear();
    app.document.blocks.push_back(doc::DocBlock{doc::word_block_from_docx(bytes, true)});
    app.document.blocks.push_back(doc::DocBlock::paragraph("fra i due"));
    app.document.blocks.push_back(doc::DocBlock{doc::word_block_from_docx(bytes, true)});
  }
  const doc::WordBlock& word_at(std::size_t i) const { return std::get<doc::WordBlock>(app.document.blocks[i].data); }

  // A Word file holding "Testo riservato", protected by "Segreto-56".
  std::string protected_docx() const {
    const auto package = write_docx_for_app(word::Document::from_plain_text("Testo riservato"));
    const auto encrypted = package ? encrypt_package_with_spin_count(*package, "Segreto-56", 1000)
                                   : std::expected<std::string, DocxError>(std::unexpected(package.error()));
    EXPECT_TRUE(encrypted) << "the protected fixture";
    const std::string locked = path("segreto.docx");
    std::ofstream(locked, std::ios::binary) << encrypted.value_or(std::string());
    return locked;
  }
  // The body text Word bytes open to with `password`, or the kind of failure.
  static std::string opened_text(std::string_view bytes, std::optional<std::string_view> password) {
    std::expected<FormatRead, ReadError> read = read_document("blocco.docx", bytes, ReadOptions{password});
    if (!read) return read.error().kind == ReadErrorKind::PasswordRequired ? "password required"
                      : read.error().kind == ReadErrorKind::WrongPassword  ? "wrong password"
                                                                           : "error: " + read.error().text;
    return body_text(read->document);
  }

  std::filesystem::path dir_;
  std::vector<std::string> proposed_names;
  std::optional<std::string> export_answer, printed, save_answer;
  Application app = Application::create(services(), std::nullopt);
};

// Text typed in a Word block that its block has not taken yet keeps the
// document modified when an undo brings the rest back to the saved state.
TEST_F(WordEditorsTest, AnUndoNeverHidesWordEditsNotWrittenBack) {
  const std::vector<uint8_t> bytes = read_bytes(TAVIX_WORD_FIXTURES "/writer-features.docx");
  ASSERT_FALSE(bytes.empty());
  two_blocks(bytes);
  app.mark_saved();
  app.snapshot_for_edit();  // a step whose undo brings the saved blocks back
  const uint64_t edited = word_at(2).id;
  ASSERT_TRUE(run_word_command(app, edited, "text.insert", JsonValue{{"text", "Aggiunto in Tavix "}}));
  ASSERT_TRUE(word_edits_pending(app));
  app.undo();
  ASSERT_TRUE(word_edits_pending(app)) << "the editor keeps its text";
  EXPECT_TRUE(app.modified) << "never unmodified with edits pending";
}

TEST_F(WordEditorsTest, OnlyEditedBlocksAreWrittenAnewAndAnUneditedOneKeepsItsBytes) {
  const std::vector<uint8_t> bytes = read_bytes(TAVIX_WORD_FIXTURES "/writer-features.docx");
  ASSERT_FALSE(bytes.empty());
  two_blocks(bytes);
  const uint64_t kept = word_at(0).id, edited = word_at(2).id;
  ASSERT_NE(ensure_word_editor(app, word_at(0)), nullptr);
  EXPECT_FALSE(word_edits_pending(app)) << "an editor alone changes nothing";
  EXPECT_FALSE(word_at(0).edited());
  ASSERT_TRUE(run_word_command(app, edited, "text.insert", JsonValue{{"text", "Aggiunto in Tavix "}}));
  EXPECT_TRUE(word_edits_pending(app));

  // The unedited block: its document and bytes as read, byte for byte.
  ASSERT_EQ(word_at(0).id, kept);
  auto kept_bytes = doc::word_block_docx(word_at(0));
  ASSERT_TRUE(kept_bytes.has_value());
  EXPECT_TRUE(*kept_bytes == bytes);
  // The edited one reads its session's document, with nothing copied back,
  // and is written anew.
  ASSERT_EQ(word_at(2).id, edited);
  EXPECT_TRUE(word_at(2).edited());
  EXPECT_EQ(word_at(2).document().get(), &word_editor(app, edited)->session->document());
  auto written = doc::word_block_docx(word_at(2));
  ASSERT_TRUE(written.has_value());
  const doc::WordBlock reread = doc::word_block_from_docx(*written, true);
  ASSERT_TRUE(reread.document());
  EXPECT_TRUE(body_text(*reread.document()).starts_with("Aggiunto in Tavix ")) << body_text(*reread.document());

  // Saved: the edits are no longer pending, the block still writes them.
  word_blocks_saved(app);
  EXPECT_FALSE(word_edits_pending(app));
  EXPECT_TRUE(word_at(2).edited());
}

// Every copy of a block (the undo records, taken before its editor was
// made or after) reads the one document its session holds.
TEST_F(WordEditorsTest, EveryCopyOfABlockReadsItsSessionsDocument) {
  two_blocks(doc::testing::docx_of({"Testo"}));
  const doc::WordBlock before_editor = word_at(0);
  const uint64_t id = word_at(0).id;
  const uint64_t version = word_at(0).version();
  ASSERT_TRUE(run_word_command(app, id, "text.insert", JsonValue{{"text", "Uno "}}));
  const doc::WordBlock after_edit = word_at(0);
  EXPECT_NE(word_at(0).version(), version);
  ASSERT_TRUE(run_word_command(app, id, "text.insert", JsonValue{{"text", "Due "}}));
  for (const doc::WordBlock* copy : {&before_editor, &after_edit, &word_at(0)}) {
    ASSERT_TRUE(copy->document());
    EXPECT_EQ(body_text(*copy->document()), "Uno Due Testo");
    EXPECT_EQ(doc::word_block_text(*copy), "Uno Due Testo");
  }
  EXPECT_EQ(before_editor, word_at(0)) << "the same block: the Word edit is its session's step, not the page's";
}

// One history for the window, each step undone by the engine that made it:
// the Word blocks' sessions their own, the page its snapshots, in the order
// the user made them; a block's own undo takes its step off the window's list.
TEST_F(WordEditorsTest, EachStepIsUndoneAndRedoneByTheEngineThatMadeIt) {
  two_blocks(doc::testing::docx_of({"Testo"}));
  const uint64_t first = word_at(0).id, second = word_at(2).id;
  auto text = [&](std::size_t i) { return doc::word_block_text(word_at(i)); };
  ASSERT_TRUE(run_word_command(app, first, "text.insert", JsonValue{{"text", "Uno "}}));
  app.push_undo(app.document_snapshot());
  app.document.blocks[1].text()->text = "cambiato";
  ASSERT_TRUE(run_word_command(app, second, "text.insert", JsonValue{{"text", "Due "}}));
  ASSERT_EQ(app.undo_stack.size(), 3u);
  EXPECT_EQ(app.undo_stack[0].word_block, std::optional<uint64_t>(first));
  EXPECT_FALSE(app.undo_stack[1].is_word());
  EXPECT_EQ(app.undo_stack[2].word_block, std::optional<uint64_t>(second));

  struct Step {
    bool undo;
    std::string first, middle, second, status;
  };
  const Step steps[] = {
      {true, "Uno Testo", "cambiato", "Testo", "Annullato nel documento Word."},
      {true, "Uno Testo", "fra i due", "Testo", "Annullato."},
      {true, "Testo", "fra i due", "Testo", "Annullato nel documento Word."},
      {false, "Uno Testo", "fra i due", "Testo", "Ripristinato nel documento Word."},
      {false, "Uno Testo", "cambiato", "Testo", "Ripristinato."},
      {false, "Uno Testo", "cambiato", "Due Testo", "Ripristinato nel documento Word."},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.status + " " + step.second);
    if (step.undo) app.undo(); else app.redo();
    EXPECT_EQ(text(0), step.first);
    EXPECT_EQ(app.document.blocks[1].text()->text, step.middle);
    EXPECT_EQ(text(2), step.second);
    EXPECT_EQ(app.status_text, step.status);
  }
  EXPECT_EQ(app.undo_stack.size(), 3u);
  EXPECT_TRUE(app.redo_stack.empty());

  // The block's own undo (its Ctrl+Z with the focus) takes its newest step
  // off the window's list, past the page's step; a new edit there ends it.
  ASSERT_TRUE(run_word_command(app, first, "edit.undo"));
  EXPECT_EQ(text(0), "Testo");
  ASSERT_EQ(app.undo_stack.size(), 2u);
  EXPECT_FALSE(app.undo_stack[0].is_word());
  ASSERT_EQ(app.redo_stack.size(), 1u);
  ASSERT_TRUE(run_word_command(app, first, "text.insert", JsonValue{{"text", "Tre "}}));
  EXPECT_TRUE(app.redo_stack.empty()) << "the session can no longer redo it";
  ASSERT_EQ(app.undo_stack.size(), 3u);
  app.undo();
  EXPECT_EQ(text(0), "Testo");
  EXPECT_EQ(text(2), "Due Testo");
}

TEST_F(WordEditorsTest, AnEditOnAnotherPageIsReadOnThatPage) {
  two_blocks(doc::testing::docx_of({"Prima"}));
  const uint64_t id = word_at(0).id;
  ASSERT_TRUE(run_word_command(app, id, "text.insert", JsonValue{{"text", "Nuovo "}}));
  // The block's page is no longer the active one.
  app.document.pages.push_back(doc::Page{"Altra", {}});
  std::swap(app.document.pages.back().blocks, app.document.blocks);
  const auto& block = std::get<doc::WordBlock>(app.document.pages.back().blocks[0].data);
  ASSERT_TRUE(block.document());
  EXPECT_EQ(body_text(*block.document()), "Nuovo Prima");
}

TEST_F(WordEditorsTest, CommandsReachOnlyTheActiveBlockOffTheSheet) {
  two_blocks(doc::testing::docx_of({"Testo"}));
  const uint64_t id = word_at(0).id;
  ASSERT_NE(ensure_word_editor(app, word_at(0)), nullptr);
  const JsonValue text{{"text", "X"}};

  EXPECT_FALSE(run_word_command(app, "text.insert", text)) << "no Word block is active";
  EXPECT_EQ(active_word_editor(app), nullptr);

  enter_word_block(app, id);
  app.sheet_active = true;
  EXPECT_FALSE(run_word_command(app, "text.insert", text)) << "the keyboard is on a sheet";
  EXPECT_EQ(active_word_editor(app), nullptr);

  app.sheet_active = false;
  ASSERT_EQ(active_word_editor(app), word_editor(app, id));
  EXPECT_TRUE(run_word_command(app, "text.insert", text));
  EXPECT_EQ(body_text(word_editor(app, id)->session->document()), "XTesto");
  EXPECT_TRUE(word_editor(app, id)->canvas.focus_request) << "the canvas takes the keys back";

  // A failing command: taken, its error in the status line, nothing changed.
  app.status_text.clear();
  EXPECT_TRUE(run_word_command(app, "text.insert", JsonValue::object()));
  EXPECT_FALSE(app.status_text.empty());
  EXPECT_EQ(body_text(word_editor(app, id)->session->document()), "XTesto");

  leave_word_block(app);
  EXPECT_EQ(active_word_editor(app), nullptr);
  EXPECT_FALSE(run_word_command(app, 987654321u, "text.insert", text)) << "no such block";
}

TEST_F(WordEditorsTest, ANewWordPageTakesThePageSetup) {
  struct Case {
    bool landscape;
    float width, height;
  };
  for (const Case& c : {Case{false, 595.3f, 841.9f}, Case{true, 841.9f, 595.3f}}) {
    SCOPED_TRACE(c.landscape);
    PageGeometry page;  // A4 with 72-pixel margins
    page.landscape = c.landscape;
    const word::Document document = new_word_page_document(page);
    EXPECT_NEAR(document.last_section.page_w, c.width, 0.1);
    EXPECT_NEAR(document.last_section.page_h, c.height, 0.1);
    EXPECT_FLOAT_EQ(document.last_section.margin_left, 54);
    EXPECT_FLOAT_EQ(document.last_section.margin_top, 54);
  }
}

TEST_F(WordEditorsTest, AFileThatIsNoWordPackageGivesNoBlock) {
  const std::string text = "solo testo, non un pacchetto";
  EXPECT_FALSE(word_block_from_docx(app, std::vector<uint8_t>(text.begin(), text.end())).has_value());
  EXPECT_TRUE(app.word_editors.empty());
  const std::optional<doc::WordBlock> block = word_block_from_docx(app, doc::testing::docx_of({"Uno"}));
  ASSERT_TRUE(block.has_value());
  EXPECT_NE(word_editor(app, block->id), nullptr);
}

TEST_F(WordEditorsTest, AnOpenedWordFileIsSavedBackAsDocxAndReopensWithTheEdit) {
  const std::vector<uint8_t> bytes = read_bytes(TAVIX_WORD_FIXTURES "/writer-features.docx");
  const std::string file = path("lettera.docx");
  write_bytes(file, bytes);
  app.open_path(file);
  ASSERT_EQ(app.word_file_path, file);
  const uint64_t id = std::get<doc::WordBlock>(app.document.blocks[0].data).id;
  // The block's editor is named after the file: its recovery copies are
  // listed as "lettera", not as a new document.
  ASSERT_NE(ensure_word_editor(app, std::get<doc::WordBlock>(app.document.blocks[0].data)), nullptr);
  EXPECT_EQ(word_editor(app, id)->session->document_name(), std::optional<std::string>("lettera"));
  EXPECT_EQ(word_editor(app, id)->document_base_name(), "lettera");

  // Saved without an edit: the file's own bytes.
  ASSERT_TRUE(app.save());
  EXPECT_TRUE(read_bytes(file) == bytes);

  ASSERT_TRUE(run_word_command(app, id, "text.insert", JsonValue{{"text", "Modificato "}}));
  // The save prompt covers the Word edit: a new document waits for it.
  app.request_file_action(PendingAction{PendingKind::New});
  EXPECT_TRUE(app.pending_action.has_value());
  app.pending_action.reset();

  ASSERT_TRUE(app.save());
  EXPECT_TRUE(proposed_names.empty()) << "saved to its own file, no dialog";
  EXPECT_FALSE(app.modified);
  EXPECT_FALSE(word_edits_pending(app));

  Application again = Application::create(services(), std::nullopt);
  again.open_path(file);
  ASSERT_EQ(again.document.blocks.size(), 2u);
  const auto& block = std::get<doc::WordBlock>(again.document.blocks[0].data);
  ASSERT_TRUE(block.document());
  EXPECT_TRUE(body_text(*block.document()).starts_with("Modificato ")) << body_text(*block.document());
}

// A Word block's recovery copy goes when the application saves the
// document, and when the program ends in the ordinary way with the block
// edited and unsaved (only a crash leaves a copy for the next start).
TEST_F(WordEditorsTest, TheApplicationsSaveAndAnOrdinaryEndDropTheBlocksRecoveryCopy) {
  namespace fs = std::filesystem;
  const fs::path copies = dir_ / "recovery";
  const std::string file = path("lettera.docx");
  write_bytes(file, read_bytes(TAVIX_WORD_FIXTURES "/writer-features.docx"));
  auto count = [&] {
    std::error_code ec;
    return std::distance(fs::directory_iterator(copies, ec), fs::directory_iterator());
  };
  {
    Application local = Application::create(services(), std::nullopt);
    local.word_recovery_folder = copies;
    local.open_path(file);
    ASSERT_EQ(local.word_file_path, file);
    const uint64_t id = std::get<doc::WordBlock>(local.document.blocks[0].data).id;
    ASSERT_TRUE(run_word_command(local, id, "text.insert", JsonValue{{"text", "Modificato "}}));
    word::ui::Editor* editor = word_editor(local, id);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->session->recovery());
    double now = 1'000;
    editor->clock = [&] { return now; };
    // Frames until the worker has done what was asked.
    auto settle = [&](auto done) {
      for (int i = 0; i < 500 && !done(); ++i) {
        editor->tick_recovery();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    };
    auto copy = [&] {
      editor->tick_recovery();
      now += 70'000;
      settle([&] { return editor->session->recovery()->own_copy_id && !editor->session->recovery()->busy; });
      ASSERT_EQ(count(), 1);
    };
    copy();
    ASSERT_TRUE(local.save());
    settle([&] { return !editor->session->recovery()->own_copy_id && !editor->session->recovery()->busy; });
    EXPECT_FALSE(editor->session->modified());
    EXPECT_EQ(count(), 0) << "saved: the copy goes";

    ASSERT_TRUE(run_word_command(local, id, "text.insert", JsonValue{{"text", "Ancora "}}));
    copy();
    EXPECT_TRUE(word_edits_pending(local)) << "edited again, not saved";
  }
  EXPECT_EQ(count(), 0) << "the program ended: the copy went with it";
}

// A password-protected Word file opened in the window stays protected:
// Ctrl+S and Salva con nome write it encrypted with the password that
// opened it, its editor keeps no recovery copy in the clear, and the next
// file opened has no password.
TEST_F(WordEditorsTest, AProtectedWordFileIsSavedEncryptedAndKeepsNoCopyInTheClear) {
  namespace fs = std::filesystem;
  const fs::path copies = dir_ / "recovery";
  auto copies_kept = [&] {
    std::error_code ec;
    return std::distance(fs::directory_iterator(copies, ec), fs::directory_iterator());
  };
  auto read_file = [](const std::string& p) {
    const std::vector<uint8_t> b = read_bytes(p);
    return std::string(b.begin(), b.end());
  };
  auto is_compound_file = [&](const std::string& p) { return read_file(p).starts_with("\xD0\xCF\x11\xE0"); };
  auto file_text = [&](const std::string& p, std::optional<std::string_view> password) {
    return opened_text(read_file(p), password);
  };
  const std::string locked = protected_docx();

  app.word_recovery_folder = copies;
  app.open_path(locked);
  ASSERT_TRUE(app.word_password.has_value());
  app.word_password->typed = "Segreto-56";
  app.open_path(locked);
  ASSERT_EQ(app.status_text, "Aperto " + locked);
  ASSERT_EQ(app.word_file_path, locked) << "Ctrl+S writes the file back";
  const uint64_t id = std::get<doc::WordBlock>(app.document.blocks[0].data).id;
  ASSERT_TRUE(run_word_command(app, id, "text.insert", JsonValue{{"text", "Modificato "}}));

  // AutoRecover's time passes with the document edited: no copy.
  word::ui::Editor* editor = word_editor(app, id);
  ASSERT_NE(editor, nullptr);
  double now = 1'000;
  editor->clock = [&] { return now; };
  for (int i = 0; i < 40; ++i) {
    editor->tick_recovery();
    now += 70'000;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(copies_kept(), 0) << "a recovery copy of a protected document";
  EXPECT_FALSE(editor->recovery_wait_ms().has_value());

  // Ctrl+S: over its own file, encrypted, no dialog.
  ASSERT_TRUE(app.save());
  EXPECT_TRUE(proposed_names.empty());
  EXPECT_FALSE(app.modified);
  EXPECT_TRUE(is_compound_file(locked));
  EXPECT_EQ(file_text(locked, std::nullopt), "password required");
  EXPECT_EQ(file_text(locked, "segreto-56"), "wrong password");
  EXPECT_EQ(file_text(locked, "Segreto-56"), "Modificato Testo riservato");

  // Salva con nome to another Word file: protected too.
  const std::string copy = path("copia.docx");
  ASSERT_TRUE(app.save_to(copy));
  EXPECT_TRUE(is_compound_file(copy));
  EXPECT_EQ(file_text(copy, "Segreto-56"), "Modificato Testo riservato");
  EXPECT_EQ(app.word_file_path, copy);

  // The next file opened has no password: its saves are plain packages.
  const std::string plain = path("aperto.docx");
  const std::vector<uint8_t> plain_bytes = doc::testing::docx_of({"Aperto"});
  std::ofstream(plain, std::ios::binary)
      .write(reinterpret_cast<const char*>(plain_bytes.data()), static_cast<std::streamsize>(plain_bytes.size()));
  app.open_path(plain);
  ASSERT_EQ(app.status_text, "Aperto " + plain);
  EXPECT_FALSE(std::get<doc::WordBlock>(app.document.blocks[0].data).password.has_value());
  const uint64_t next = std::get<doc::WordBlock>(app.document.blocks[0].data).id;
  ASSERT_TRUE(run_word_command(app, next, "text.insert", JsonValue{{"text", "Nuovo "}}));
  ASSERT_TRUE(app.save());
  EXPECT_TRUE(read_file(plain).starts_with("PK\x03\x04"));
  EXPECT_EQ(file_text(plain, std::nullopt), "Nuovo Aperto");
}

// A protected Word file that gains other blocks is saved as the own
// document: its Word block goes into it encrypted with the file's password,
// never as a plain package, and stays so through the next open and save.
// A password given in one Word block's editor of a composite document
// protects that block, the one with the focus, and no other.
TEST_F(WordEditorsTest, APasswordGivenInABlocksEditorProtectsThatBlock) {
  const std::vector<uint8_t> bytes = read_bytes(TAVIX_WORD_FIXTURES "/writer-features.docx");
  ASSERT_FALSE(bytes.empty());
  two_blocks(bytes);
  app.active_word_block = word_at(2).id;
  WordFileRequests requests;
  requests.protect(std::string("Segreto-56"));
  run_word_file_requests(app, requests);
  EXPECT_EQ(word_at(2).password, std::optional<std::string>("Segreto-56"));
  EXPECT_FALSE(word_at(0).password);
  EXPECT_TRUE(app.modified);
}

TEST_F(WordEditorsTest, AProtectedWordBlockInACompositeDocumentIsSavedEncrypted) {
  const std::string locked = protected_docx();
  app.open_path(locked);
  ASSERT_TRUE(app.word_password.has_value());
  app.word_password->typed = "Segreto-56";
  app.open_path(locked);
  ASSERT_EQ(app.status_text, "Aperto " + locked);
  const uint64_t id = std::get<doc::WordBlock>(app.document.blocks[0].data).id;
  ASSERT_TRUE(run_word_command(app, id, "text.insert", JsonValue{{"text", "Modificato "}}));
  // A paragraph beside the Word block: the document is no longer one Word file.
  app.document.blocks.push_back(doc::DocBlock::paragraph("Una nota"));
  ASSERT_FALSE(app.is_word_file());

  // The block's package as the own file stores it, and what it opens to.
  auto stored_block = [](const std::string& file) -> std::optional<doc::WordBlock> {
    const std::vector<uint8_t> bytes = read_bytes(file);
    auto read = doc::CompositeDocument::from_json(std::string(bytes.begin(), bytes.end()));
    if (!read) return std::nullopt;
    for (const doc::DocBlock& b : read->blocks)
      if (const auto* w = std::get_if<doc::WordBlock>(&b.data)) return *w;
    return std::nullopt;
  };
  auto opens_to = [](const std::vector<uint8_t>& bytes, std::optional<std::string_view> password) {
    return opened_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), password);
  };

  const std::string own = path("composto.tvdoc.json");
  save_answer = own;
  ASSERT_TRUE(app.save()) << app.status_text;
  ASSERT_EQ(app.file_path, own);
  std::optional<doc::WordBlock> stored = stored_block(own);
  ASSERT_TRUE(stored.has_value());
  ASSERT_TRUE(stored->original);
  const std::vector<uint8_t> first = *stored->original;
  EXPECT_TRUE(std::string(first.begin(), first.end()).starts_with("\xD0\xCF\x11\xE0")) << "a compound file";
  EXPECT_FALSE(std::string(first.begin(), first.end()).starts_with("PK")) << "never the plain package";
  ASSERT_TRUE(stored->unreadable.has_value());
  EXPECT_EQ(stored->unreadable->kind, DocxErrorKind::PasswordRequired);
  EXPECT_EQ(opens_to(first, std::nullopt), "password required");
  EXPECT_EQ(opens_to(first, "Segreto-56"), "Modificato Testo riservato");

  // Opened again, the document asks for the block's password, as the Word
  // file did; a wrong one opens nothing.
  app.run_file_action(PendingAction{PendingKind::New});
  app.open_path(own);
  ASSERT_TRUE(app.word_password.has_value());
  EXPECT_EQ(app.word_password->path, own);
  EXPECT_FALSE(app.word_password->wrong);
  EXPECT_NE(app.file_path, own) << "nothing opened meanwhile";
  app.word_password->typed = "segreto-56";
  app.open_path(own);
  ASSERT_TRUE(app.word_password.has_value());
  EXPECT_TRUE(app.word_password->wrong);
  app.word_password->typed = "Segreto-56";
  app.open_path(own);
  ASSERT_EQ(app.status_text, "Aperto " + own);
  EXPECT_FALSE(app.word_password.has_value());
  const auto& reopened = std::get<doc::WordBlock>(app.document.blocks[0].data);
  EXPECT_EQ(doc::word_block_text(reopened), "Modificato Testo riservato");
  EXPECT_EQ(reopened.password, std::optional<std::string>("Segreto-56"));

  // Saved again: the protected bytes go back as they are.
  app.document.blocks.push_back(doc::DocBlock::paragraph("Un'altra nota"));
  ASSERT_TRUE(app.save()) << app.status_text;
  stored = stored_block(own);
  ASSERT_TRUE(stored.has_value() && stored->original);
  EXPECT_EQ(*stored->original, first);
}

TEST_F(WordEditorsTest, AWorkbookOpenedAsADocumentShowsItsSheetsAsTablesInAWordBlock) {
  const std::string workbook = TAVIX_XLSX_FIXTURES "/libreoffice.xlsx";
  app.open_path_as_document(workbook);
  ASSERT_EQ(app.status_text, "Aperto " + workbook);
  ASSERT_FALSE(app.document.blocks.empty());
  const auto* block = std::get_if<doc::WordBlock>(&app.document.blocks[0].data);
  ASSERT_NE(block, nullptr);
  ASSERT_TRUE(block->document());
  EXPECT_NE(body_text(*block->document()).find("Label"), std::string::npos) << body_text(*block->document());
  EXPECT_TRUE(app.word_view_visible);
  EXPECT_FALSE(app.word_file_path.has_value()) << "no DOCX to save back to";
  EXPECT_FALSE(app.file_path.has_value());

  // A damaged workbook opens nothing and says so.
  const std::string text = path("rotto.xlsx");
  std::ofstream(text, std::ios::binary) << std::string("PK\x03\x04", 4) << "non un pacchetto intero";
  const auto kept = app.document.blocks.size();
  app.open_path_as_document(text);
  EXPECT_TRUE(app.status_text.starts_with("Impossibile aprire " + text)) << app.status_text;
  EXPECT_EQ(app.document.blocks.size(), kept);
}

// A deleted block's edits hold no save prompt: they left with the block.
TEST_F(WordEditorsTest, EditsOfADeletedBlockAreNotPending) {
  two_blocks(doc::testing::docx_of({"Testo"}));
  ASSERT_TRUE(run_word_command(app, word_at(2).id, "text.insert", JsonValue{{"text", "X"}}));
  ASSERT_TRUE(word_edits_pending(app));
  app.document.blocks.pop_back();
  EXPECT_FALSE(word_edits_pending(app));
  EXPECT_EQ(app.document.blocks.size(), 2u);
}

TEST_F(WordEditorsTest, ReplacingTheDocumentDropsItsEditors) {
  two_blocks(doc::testing::docx_of({"Testo"}));
  ASSERT_TRUE(run_word_command(app, word_at(0).id, "text.insert", JsonValue{{"text", "X"}}));
  enter_word_block(app, word_at(0).id);
  app.run_file_action(PendingAction{PendingKind::New});
  EXPECT_TRUE(app.word_editors.empty());
  EXPECT_FALSE(app.active_word_block.has_value());
  EXPECT_FALSE(word_edits_pending(app));
}

// Every way the document leaves the program sees what the editor holds,
// not the block as it was read: each export kind, the print page and the
// save all write the edit typed a moment before.
TEST_F(WordEditorsTest, EveryExportPrintAndSaveSeesTheEditorsDocument) {
  const std::string source = path("lettera.docx");
  write_bytes(source, doc::testing::docx_of({"Cara Anna"}));
  app.open_path(source);
  ASSERT_TRUE(app.word_file_path.has_value()) << app.status_text;
  const uint64_t id = std::get<doc::WordBlock>(app.document.blocks[0].data).id;

  struct Case {
    const char* kind;
    const char* file;
  };
  int n = 0;
  for (const Case& c : {Case{"docx", "uscita.docx"}, Case{"docx-page", "pagina.docx"}, Case{"rtf", "uscita.rtf"},
                        Case{"txt", "uscita.txt"}}) {
    SCOPED_TRACE(c.kind);
    const std::string marker = "Riga" + std::to_string(++n) + " ";
    ASSERT_TRUE(run_word_command(app, id, "text.insert", JsonValue{{"text", marker}}));
    export_answer = path(c.file);
    app.export_document(c.kind);
    auto read = read_document_file(*export_answer);
    ASSERT_TRUE(read.has_value()) << app.status_text;
    EXPECT_NE(body_text(read->document).find(marker), std::string::npos) << body_text(read->document);
  }

  // The print page draws the block's pages from the edited document.
  ASSERT_TRUE(run_word_command(app, id, "text.insert", JsonValue{{"text", "Stampata "}}));
  app.print_document();
  ASSERT_TRUE(printed.has_value()) << app.status_text;
  ASSERT_TRUE(std::get<doc::WordBlock>(app.document.blocks[0].data).document());
  EXPECT_NE(body_text(*std::get<doc::WordBlock>(app.document.blocks[0].data).document()).find("Stampata "),
            std::string::npos);

  ASSERT_TRUE(run_word_command(app, id, "text.insert", JsonValue{{"text", "Salvata "}}));
  ASSERT_TRUE(app.save()) << app.status_text;
  auto saved = read_document_file(source);
  ASSERT_TRUE(saved.has_value());
  EXPECT_NE(body_text(saved->document).find("Salvata "), std::string::npos);
}

// The locale the sessions take from the window: the interface language,
// the system's territory only when the system speaks that language.
TEST_F(WordEditorsTest, TheSessionsLocaleFollowsTheInterfaceLanguageThenTheSystem) {
  struct Case {
    FormulaLang language;
    const char* system;
    const char* tag;
  };
  for (const Case& c : {Case{FormulaLang::It, "", "it-IT"}, Case{FormulaLang::It, "en_US.UTF-8", "it-IT"},
                        Case{FormulaLang::It, "it_CH.UTF-8", "it-CH"}, Case{FormulaLang::En, "", "en-US"},
                        Case{FormulaLang::En, "en_GB.UTF-8", "en-GB"}, Case{FormulaLang::En, "it_IT", "en-US"}}) {
    SCOPED_TRACE(std::string(c.system) + " " + c.tag);
    app.formula_lang = c.language;
    const word::LocaleInfo locale = interface_locale(app, c.system);
    EXPECT_EQ(locale_tag(locale), c.tag);
    word::Session session{word::Document{}};
    apply_interface_locale(session, locale);
    EXPECT_EQ(session.default_language(), std::optional<std::string>(c.tag));
    // A new document of the session: the territory's paper, its language.
    const word::Document fresh = session.new_document();
    const bool letter = std::string_view(c.tag).ends_with("US");
    EXPECT_NEAR(fresh.last_section.page_w, letter ? 612.0 : 595.3, 0.5);
    EXPECT_EQ(fresh.styles->default_chr.lang, std::optional<std::string>(c.tag));
  }
}

// Another page opens at its own top with the window's ribbon: the Word
// block that had the keys stays on the page left behind.
TEST_F(WordEditorsTest, AnotherPageOpensAtItsTopWithoutTheWordBlocksFocus) {
  two_blocks(doc::testing::docx_of({"Prima"}));
  const uint64_t id = word_at(0).id;
  ASSERT_NE(ensure_word_editor(app, word_at(0)), nullptr);
  ASSERT_TRUE(app.document.add_page("Seconda").has_value());
  app.document.switch_page(0);  // back on the block's page
  ASSERT_EQ(app.document.pages.size(), 2u);
  enter_word_block(app, id);
  ASSERT_NE(active_word_editor(app), nullptr);
  app.scroll_page_to_top = false;
  app.switch_page(1);
  EXPECT_EQ(active_word_editor(app), nullptr) << "the window's ribbon, not the editor's of a page not shown";
  EXPECT_FALSE(app.word_canvas_focus);
  EXPECT_TRUE(app.scroll_page_to_top) << "the page starts at its top, not where the last one was scrolled";
  app.scroll_page_to_top = false;
  app.switch_page(0);
  EXPECT_TRUE(app.scroll_page_to_top);
  EXPECT_NE(word_editor(app, id), nullptr) << "the block keeps its editor and its edits";
}

}  // namespace
}  // namespace tavix
